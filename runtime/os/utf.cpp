#include "runtime/os/utf.h"

#include "runtime/strings.h"

namespace vo::os {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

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

// Length of the sequence a lead byte starts (0 for a byte that cannot start one).
int SequenceLength(unsigned char b) {
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

std::u16string Utf8To16(const char* s, size_t n) {
  std::u16string out;
  out.reserve(n);
  for (size_t i = 0; i < n;) {
    auto b = static_cast<unsigned char>(s[i]);
    int len = SequenceLength(b);
    if (len == 0 || i + len > n) {
      AppendUtf16(out, kReplacement);
      ++i;
      continue;
    }
    char32_t cp = len == 1 ? b : b & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    const char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (!ok || cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
      AppendUtf16(out, kReplacement);
      ++i;
      continue;
    }
    AppendUtf16(out, cp);
    i += len;
  }
  return out;
}

}  // namespace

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
