// Number parsing: every reader of the 8-bit and wide families on any text. What must hold:
// a reader never claims more characters than the text has; the wide twin reads an ASCII
// text exactly as the 8-bit form does; a plain decimal real reads as the correctly rounded
// value (checked against std::from_chars); the range tests answer 0 only for a value in range.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

#include "fuzz/harness.h"
#include "runtime/number_parse.h"
#include "runtime/numflags.h"

namespace {

bool IsAscii(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) > 127) return false;
  return true;
}

std::u16string Widened(const std::string& text) {
  std::u16string wide;
  for (char c : text) wide += static_cast<char16_t>(static_cast<signed char>(c));
  return wide;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// [+-] digits [. digits] [(e|E) [+-] digits], with at least one digit before the exponent.
bool IsPlainDecimal(const std::string& t) {
  size_t i = 0, digits = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t exponent = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == t.size();
}

template <typename T, typename Narrow, typename Wide>
void Twins(const std::string& text, const std::u16string& wide, bool ascii, u32 options, Narrow narrow, Wide widef,
           const char* name) {
  u32 flags = options, wideFlags = options;
  u64 used = 0, wideUsed = 0;
  const T value = narrow(text.c_str(), &flags, &used, 0);
  const T wideValue = widef(wide.c_str(), &wideFlags, &wideUsed, 0);
  FUZZ_CHECK(used <= text.size(), "%s consumed %llu of %zu", name, (unsigned long long)used, text.size());
  if (!ascii) return;
  FUZZ_CHECK(flags == wideFlags && used == wideUsed, "%s twins differ: flags %x/%x, used %llu/%llu", name, flags,
             wideFlags, (unsigned long long)used, (unsigned long long)wideUsed);
  if constexpr (std::is_floating_point_v<T>) {
    FUZZ_CHECK(SameBits(value, wideValue) || (std::isnan(value) && std::isnan(wideValue)), "%s twins differ", name);
  } else {
    FUZZ_CHECK(value == wideValue, "%s twins differ", name);
  }
}

template <typename T, typename Narrow, typename Wide>
void StrictTwins(const std::string& text, const std::u16string& wide, bool ascii, u32 options, Narrow narrow,
                 Wide widef, const char* name) {
  Twins<T>(text, wide, ascii, options, [&](const char* t, u32* f, u64* u, u32) { return narrow(t, f, u); },
           [&](const wch* t, u32* f, u64* u, u32) { return widef(t, f, u); }, name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the option bits, the rest is the text (up to its first NUL).
  const u32 options = data[0] & (NUM_ACCEPTPREFIX | NUM_KEEPTRUNCATED);
  std::string text(fuzz::Bytes(data + 1, size - 1));
  text = text.substr(0, text.find('\0'));
  const std::u16string wide = Widened(text);
  const bool ascii = IsAscii(text);

  Twins<f64>(text, wide, ascii, options, StringToRealA, StringToReal, "StringToReal");
  Twins<u32>(text, wide, ascii, options, StringToDwordA, StringToDword, "StringToDword");
  Twins<i32>(text, wide, ascii, options, StringToLongA, StringToLong, "StringToLong");
  Twins<i64>(text, wide, ascii, options, StringToQlongA, StringToQlong, "StringToQlong");
  Twins<u64>(text, wide, ascii, options, StringToQwordA, StringToQword, "StringToQword");
  StrictTwins<u64>(text, wide, ascii, options, StringToQwordStrictA, StringToQwordStrict, "StringToQwordStrict");
  StrictTwins<i64>(text, wide, ascii, options, StringToQlongStrictA, StringToQlongStrict, "StringToQlongStrict");
  StrictTwins<u32>(text, wide, ascii, options, StringToDwordStrictA, StringToDwordStrict, "StringToDwordStrict");
  StrictTwins<i32>(text, wide, ascii, options, StringToLongStrictA, StringToLongStrict, "StringToLongStrict");

  u64 used = 0;
  const u64 items = NumberOfRealItemsInStringA(text.c_str(), &used);
  FUZZ_CHECK(used <= text.size() && items <= text.size(), "NumberOfRealItemsInStringA: %llu items in %llu",
             (unsigned long long)items, (unsigned long long)used);
  if (ascii) {
    u64 wideUsed = 0;
    FUZZ_CHECK(NumberOfRealItemsInString(wide.c_str(), &wideUsed) == items && wideUsed == used,
               "NumberOfRealItemsInString twins differ");
  }

  // A plain decimal, blanks around it, reads as the correctly rounded real.
  u64 first = 0, last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
  const std::string word = text.substr(first, last - first);
  if (IsPlainDecimal(word)) {
    double expected = 0.0;
    const char* begin = word.c_str() + (word[0] == '+' ? 1 : 0);
    const auto result = std::from_chars(begin, word.c_str() + word.size(), expected);
    if (result.ec == std::errc() && result.ptr == word.c_str() + word.size()) {
      u32 flags = 0;
      const f64 value = StringToRealA(text.c_str(), &flags, &used, 0);
      FUZZ_CHECK(SameBits(value, expected), "StringToRealA(%s) = %.17g, expected %.17g", word.c_str(), value,
                 expected);
      // Blanks after the number are not read; they count as characters after it.
      const bool trailing = last < text.size();
      FUZZ_CHECK(used == last && !(flags & NUM_UNDEFINED) && bool(flags & NUM_ILLEGALCHAR) == trailing,
                 "StringToRealA(%s): used %llu, flags %x", word.c_str(), (unsigned long long)used, flags);
    }
  }

  // The range tests: 0 only for a value inside the range.
  f64 real = 0.0;
  if (StringTestForRealA(text.c_str(), -1e3, 1e3, &real) == 0)
    FUZZ_CHECK(real >= -1e3 && real <= 1e3, "StringTestForRealA gave %.17g", real);
  i64 qlong = 0;
  if (StringTestForQlongA(text.c_str(), -1000, 1000, &qlong) == 0)
    FUZZ_CHECK(qlong >= -1000 && qlong <= 1000, "StringTestForQlongA gave %lld", (long long)qlong);
  u32 dword = 0;
  if (StringTestForDwordA(text.c_str(), 5, 50, &dword) == 0)
    FUZZ_CHECK(dword >= 5 && dword <= 50, "StringTestForDwordA gave %u", dword);
  return 0;
}
