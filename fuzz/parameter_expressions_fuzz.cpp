// Parameter text and its expressions: any text taken as a node's parameter lines, every key
// read as text, as a real (expressions over other keys included) and as numbers; the text
// also evaluated as one expression on its own, with two names and a function. What must
// hold: every reading ends (reference chains and repeated references are bounded); a key
// set with SetKey reads back as set while every other key keeps its value; a copy reads
// like the original.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/data/asci_pars.h"
#include "framework/data/expression.h"
#include "fuzz/harness.h"

namespace {

struct Reading {
  std::string key, value, value2;
  double real;
};

bool SameReal(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

std::vector<Reading> ReadAll(const cVoAsciPars& pars) {
  std::vector<Reading> readings;
  static char key[cVoAsciPars::kReadLimit + 1], value[cVoAsciPars::kLongReadLimit + 1],
      value2[cVoAsciPars::kReadLimit + 1];
  u64 at = 0, steps = 0;
  while ((at = pars.NextKey(at, key, value, value2)) != VO_ALL) {
    FUZZ_CHECK(++steps <= pars.Length() + 1, "NextKey does not advance");
    readings.push_back({key, value, value2, pars.GetReal(key)});
    pars.GetQword(key);
    double three[3];
    pars.GetReals(key, 3, three);
  }
  return readings;
}

f64 NameValue(const char* name, u64) { return std::strcmp(name, "A") == 0 ? 2.0 : std::strcmp(name, "B") == 0 ? -0.5 : NAN; }
u32 NameDefined(const char* name, u64) { return std::strcmp(name, "A") == 0 || std::strcmp(name, "B") == 0 ? 0 : 9; }
f64 Hypot(const f64* a) { return std::sqrt(a[0] * a[0] + a[1] * a[1]); }
const VoExprFunction kHypot{2, Hypot};
const VoExprFunction* Function(const char* name, u64) { return std::strcmp(name, "hyp") == 0 ? &kHypot : nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(fuzz::Bytes(data, size));
  text = text.substr(0, text.find('\0'));

  // The text on its own as one expression.
  {
    cVoExpression expression(0, NameValue, NameDefined, Function, 256, nullptr, nullptr);
    const char* at = text.c_str();
    expression.Evaluate(&at);
    FUZZ_CHECK(at >= text.c_str() && at <= text.c_str() + text.size(), "Evaluate moved outside the text");
  }

  // The text as parameter lines: line feeds become the carriage returns that end a line.
  std::string lines = text;
  for (char& c : lines)
    if (c == '\n') c = '\r';
  cVoAsciPars pars;
  if (pars.AppendLine(lines.c_str()) != 0) return 0;
  const std::vector<Reading> before = ReadAll(pars);

  const cVoAsciPars copy(pars);
  FUZZ_CHECK(std::strcmp(copy.Text() ? copy.Text() : "", pars.Text() ? pars.Text() : "") == 0, "copy differs");

  // SetKey on a key of the text (or a new one): that key reads back as set, no other changes.
  const std::string key = before.empty() ? std::string("NEW") : before[size % before.size()].key;
  if (key.empty() || key.size() > 100) return 0;
  const std::string value = "12.5";
  if (pars.SetKey(key.c_str(), value.c_str()) != 0) return 0;
  char read[cVoAsciPars::kReadLimit + 1];
  FUZZ_CHECK(pars.FindKey(key.c_str(), read, nullptr) != VO_ALL && value == read, "SetKey(%s) reads back as \"%s\"",
             key.c_str(), read);
  FUZZ_CHECK(pars.GetReal(key.c_str()) == 12.5, "SetKey(%s) reads back as a real %.17g", key.c_str(),
             pars.GetReal(key.c_str()));
  for (const Reading& r : before) {
    if (r.key == key || r.key.empty()) continue;
    // The first line of a key is the one readers find; a key that stood twice keeps its first.
    char other[cVoAsciPars::kReadLimit + 1];
    if (copy.FindKey(r.key.c_str(), other, nullptr) == VO_ALL) continue;
    char now[cVoAsciPars::kReadLimit + 1];
    FUZZ_CHECK(pars.FindKey(r.key.c_str(), now, nullptr) != VO_ALL && std::strcmp(now, other) == 0,
               "SetKey(%s) changed key %s from \"%s\" to \"%s\"", key.c_str(), r.key.c_str(), other, now);
    // A value that is an expression may name the key that was set, so only plain values
    // must read the same real.
    if (!std::strchr(other, '(')) {
      FUZZ_CHECK(SameReal(pars.GetReal(r.key.c_str()), copy.GetReal(r.key.c_str())), "SetKey(%s) changed the real of %s",
                 key.c_str(), r.key.c_str());
    }
  }
  return 0;
}
