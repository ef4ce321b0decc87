/*
 * Maps a grid name to its type: after leading blanks and tabs, each table word is tried as a
 * case-insensitive prefix, so "Logarithmic" or "lin2" match and trailing text is ignored.
 */
#include "framework/data/grid_parameter.h"

#include "realarray/grids.h"
#include "runtime/chars.h"

namespace {

struct GridWord {
  const char* upper;
  u64 type;
};

// Upper-case forms of the grid names the grid routines know.
constexpr GridWord kGridWords[] = {
    {"LIN", GRID_LIN}, {"REGULAR", GRID_LIN}, {"LOG", GRID_LOG}, {"INVERSE", GRID_INVERSE}, {"SQUARE", GRID_SQUARE},
};

bool StartsWithIgnoringCase(const char* text, const char* upperPrefix) {
  // Compares only as far as the prefix goes; a text that ends first, such as an empty value,
  // matches no word.
  for (; *upperPrefix; ++text, ++upperPrefix)
    if (!*text || vo::ToUpper(*text) != *upperPrefix) return false;
  return true;
}

}  // namespace

u64 vo::GridTypeOfName(const char* name) {
  if (!name) return GRID_LIN;
  while (*name == ' ' || *name == '\t') ++name;
  for (const GridWord& word : kGridWords)
    if (StartsWithIgnoringCase(name, word.upper)) return word.type;
  return GRID_LIN;
}

u64 vo::GridTypeOfParameter(const cVoAsciPars& parameters, const char* key) {
  char value[cVoAsciPars::kReadLimit + 1];
  if (parameters.FindKey(key, value, nullptr) == VO_ALL) return GRID_LIN;
  return GridTypeOfName(value);
}
