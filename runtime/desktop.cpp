#include "runtime/desktop.h"

#include <new>
#include <string>
#include <string_view>

#include "runtime/errors.h"
#include "runtime/os/last_error.h"
#include "runtime/os/ui_hooks.h"
#include "runtime/os/utf.h"

namespace {

ErrorCode ShellOpenUtf8(const std::string& target) {
  ClearOsLastError();
  // An empty target never reaches the hook; it is reported as file-not-found instead. The 8-bit
  // entry point and OpenUrl turn a null target into an empty one before calling here.
  const u32 osError = target.empty() ? OS_ERROR_FILE_NOT_FOUND : vo::os::ShellOpen("open", target);
  if (osError == 0) return 0;
  SetOsLastError(osError);
  return VO_ERR_SHELL_COMMAND;
}

// 8-bit texts are UTF-8 at the system boundary.
std::string Utf8Of(const std::u16string& text) { return vo::os::ToUtf8(text); }
std::string Utf8Of(const std::string& text) { return text; }

template <typename C>
std::basic_string<C> Ascii(std::string_view text) {
  return std::basic_string<C>(text.begin(), text.end());
}

template <typename C>
bool IsLetter(C c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// "scheme://" at the start, the scheme a letter followed by letters, digits, '+', '-' or '.'.
template <typename C>
bool NamesScheme(const std::basic_string<C>& address) {
  u64 n = 0;
  while (n < address.size()) {
    const C c = address[n];
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!IsLetter(c) && !(n > 0 && other)) break;
    ++n;
  }
  // n never passes the size, so compare is given a valid position and does not throw.
  return n > 0 && address.compare(n, 3, Ascii<C>("://")) == 0;
}

// "http://" goes in front of an address without a scheme only: another scheme behind it
// would make an address that opens nothing.
template <typename C>
ErrorCode OpenUrl(const C* address) {
  try {
    std::basic_string<C> text = address ? address : Ascii<C>("");
    if (!NamesScheme(text)) text.insert(0, Ascii<C>("http://"));
    return ShellOpenUtf8(Utf8Of(text));
  } catch (const std::bad_alloc&) {
    return VO_ERR_ALLOC;
  }
}

template <typename C>
ErrorCode MailTo(const C* address, const C* subject) {
  if (!address || !*address) return VO_ERR_MISSING_ARGUMENT;
  try {
    std::basic_string<C> text = address;
    const std::basic_string<C> scheme = Ascii<C>("mailto:");
    if (text.compare(0, scheme.size(), scheme) != 0) text.insert(0, scheme);
    // An empty subject adds nothing, so no bare "?subject=" is produced.
    if (subject && *subject) {
      text += Ascii<C>("?subject=");
      text += subject;
    }
    return ShellOpenUtf8(Utf8Of(text));
  } catch (const std::bad_alloc&) {
    return VO_ERR_ALLOC;
  }
}

}  // namespace

VO_API ErrorCode OsShellOpen(const wch* target) { return ShellOpenUtf8(vo::os::ToUtf8(target)); }

VO_API ErrorCode OsShellOpenA(const char* target) { return ShellOpenUtf8(target ? target : ""); }

VO_API ErrorCode OsOpenUrl(const wch* address) { return OpenUrl(address); }

VO_API ErrorCode OsOpenUrlA(const char* address) { return OpenUrl(address); }

VO_API ErrorCode OsMailTo(const wch* address, const wch* subject) { return MailTo(address, subject); }

VO_API ErrorCode OsMailToA(const char* address, const char* subject) { return MailTo(address, subject); }

VO_API bool OsNoEmailsToMs(const wch*) {
  SetOsLastError(OS_ERROR_MOD_NOT_FOUND);
  return false;
}
