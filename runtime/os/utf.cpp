/*
 * Converts text between UTF-16 and UTF-8 by way of code points: DecodeUtf8 alone decides what
 * counts as valid UTF-8, and AppendUtf8 and AppendUtf16 encode one code point each. A lone
 * surrogate or malformed bytes become U+FFFD. IsUtf8 relies on this by checking for an unchanged
 * round trip, and the New* functions copy the result into library strings.
 */
#include "runtime/os/utf.h"

#include "runtime/strings.h"

namespace vo::os {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Expects cp at most 0x10FFFF; for example U+20AC gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += char16_t(cp);
  } else {
    // For example U+1F600 leaves 0xF600, which gives the pair D83D and DE00.
    cp -= 0x10000;
    out += char16_t(0xD800 + (cp >> 10));
    out += char16_t(0xDC00 + (cp & 0x3FF));
  }
}

std::string Utf16To8(const char16_t* s, size_t n) {
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    char32_t u = s[i];
    // A high surrogate joins the next unit only if that unit is a low surrogate.
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u < 0xE000) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::u16string Utf8To16(const char* s, size_t n) {
  std::u16string out;
  // Each byte yields at most one UTF-16 unit, so n units are always enough.
  out.reserve(n);
  for (size_t i = 0; i < n;) {
    size_t used;
    AppendUtf16(out, DecodeUtf8(s + i, n - i, &used));
    // used is at least 1, so the loop always advances, even on bad bytes.
    i += used;
  }
  return out;
}

}  // namespace

int Utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // C0 and C1 are left out because they could only start overlong two-byte forms.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

char32_t DecodeUtf8(const char* s, size_t n, size_t* used) {
  *used = 1;
  if (n == 0) return kReplacement;
  const auto lead = static_cast<unsigned char>(s[0]);
  const int len = Utf8SequenceLength(lead);
  if (len == 0 || static_cast<size_t>(len) > n) return kReplacement;
  // The mask keeps the lead's payload bits: 5 for two bytes, 4 for three and 3 for four.
  char32_t cp = len == 1 ? lead : lead & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(s[k]);
    if ((c & 0xC0) != 0x80) return kReplacement;
    cp = (cp << 6) | (c & 0x3F);
  }
  constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), values past 0x10FFFF and
  // surrogates.
  if (cp < kMinimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return kReplacement;
  *used = static_cast<size_t>(len);
  return cp;
}

std::string ToUtf8(const wch* text) {
  if (!text) return {};
  return Utf16To8(text, std::char_traits<char16_t>::length(text));
}

std::string ToUtf8(const std::u16string& text) { return Utf16To8(text.data(), text.size()); }

std::u16string ToUtf16(const char* text) {
  if (!text) return {};
  return Utf8To16(text, std::char_traits<char>::length(text));
}

std::u16string ToUtf16(const std::string& text) { return Utf8To16(text.data(), text.size()); }

// Bad bytes come back as EF BF BD, so the text differs.
bool IsUtf8(const std::string& text) { return ToUtf8(ToUtf16(text)) == text; }

wch* NewWideFromUtf8(const std::string& text) {
  std::u16string wide = ToUtf16(text);
  wch* s = NewString(wide.size(), 0);
  for (size_t i = 0; i < wide.size(); ++i) s[i] = wide[i];
  s[wide.size()] = 0;
  return s;
}

char* NewNarrowFromUtf8(const std::string& text) {
  char* s = NewStringA(text.size(), 0);
  for (size_t i = 0; i < text.size(); ++i) s[i] = text[i];
  s[text.size()] = 0;
  return s;
}

}  // namespace vo::os
