// What the harnesses share: the libFuzzer entry points, a check that stops the run with a
// message when a property breaks, a scratch folder of the process's own, and the splitting
// of one input into several named parts.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// A broken property: the message goes to standard error and the run stops, which libFuzzer
// reports as a crash with the input and the replay driver as a failed test.
#define FUZZ_CHECK(condition, ...)                                                 \
  do {                                                                             \
    if (!(condition)) {                                                            \
      std::fprintf(stderr, "%s:%d: broken: %s\n  ", __FILE__, __LINE__, #condition); \
      std::fprintf(stderr, __VA_ARGS__);                                           \
      std::fprintf(stderr, "\n");                                                  \
      std::abort();                                                                \
    }                                                                              \
  } while (0)

namespace fuzz {

namespace fs = std::filesystem;

inline std::string_view Bytes(const uint8_t* data, size_t size) {
  return size ? std::string_view(reinterpret_cast<const char*>(data), size) : std::string_view();
}

// An empty folder of this process under the temporary folder ($TMPDIR, else /tmp), emptied
// again at every call. fuzz/run points $TMPDIR at a folder of its own, in memory (/dev/shm)
// where the system has it, so that the flushes of the file writers cost nothing.
inline fs::path FreshScratch(const char* name) {
  static const fs::path base = fs::temp_directory_path() / ("velmora_fuzz_" + std::to_string(::getpid()));
  static const bool cleanUp = [] {
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(base, ignored);
    });
    return true;
  }();
  (void)cleanUp;
  const fs::path folder = base / name;
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  return folder;
}

inline void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Parts of an input: each begins with a line "=== <name>" and runs up to the line feed in
// front of the next such line, or to the end. Text before the first part is kept under the
// name "".
inline std::map<std::string, std::string> SplitParts(std::string_view input) {
  constexpr std::string_view kMark = "=== ";
  constexpr std::string_view kNextMark = "\n=== ";
  std::map<std::string, std::string> parts;
  std::string name;
  size_t at = 0;
  size_t mark = input.substr(0, kMark.size()) == kMark ? 0 : input.find(kNextMark);
  for (;;) {
    const size_t end = mark == std::string_view::npos ? input.size() : mark;
    if (end > at || !parts.count(name)) parts[name] += std::string(input.substr(at, end > at ? end - at : 0));
    if (mark == std::string_view::npos) break;
    const size_t nameStart = mark + (input[mark] == '\n' ? kNextMark.size() : kMark.size());
    const size_t lineEnd = input.find('\n', nameStart);
    name = std::string(input.substr(nameStart, (lineEnd == std::string_view::npos ? input.size() : lineEnd) - nameStart));
    if (lineEnd == std::string_view::npos) {
      parts[name];
      break;
    }
    at = lineEnd + 1;
    mark = input.find(kNextMark, lineEnd);
  }
  return parts;
}

}  // namespace fuzz
