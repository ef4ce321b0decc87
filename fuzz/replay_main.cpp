// The ordinary driver of a harness: replays the committed inputs of one harness, the seeds
// under <fuzz folder>/corpus/<name> and the once-failing inputs under
// <fuzz folder>/regressions/<name>, each through LLVMFuzzerTestOneInput, in name order. A
// harness reports a broken property by aborting, which fails the test. Usage:
//   replay_<name> <fuzz folder> <name>       or     replay_<name> --files <file>...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FilesUnder(const fs::path& folder) {
  std::vector<fs::path> files;
  if (!fs::is_directory(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

bool Replay(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    return false;
  }
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::fprintf(stderr, "replaying %s (%zu bytes)\n", file.c_str(), bytes.size());
  // A copy of exactly the input's size, as libFuzzer gives it, so that a read past the end
  // is seen by AddressSanitizer.
  std::vector<uint8_t> input(bytes.begin(), bytes.end());
  LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  std::vector<fs::path> files;
  if (argc >= 2 && std::strcmp(argv[1], "--files") == 0) {
    files.assign(argv + 2, argv + argc);
  } else if (argc == 3) {
    for (const char* kind : {"corpus", "regressions"}) {
      std::vector<fs::path> found = FilesUnder(fs::path(argv[1]) / kind / argv[2]);
      files.insert(files.end(), found.begin(), found.end());
    }
  } else {
    std::fprintf(stderr, "usage: %s <fuzz folder> <harness name> | --files <file>...\n", argv[0]);
    return 2;
  }
  if (files.empty()) {
    std::fprintf(stderr, "no inputs to replay\n");
    return 1;
  }
  for (const fs::path& file : files)
    if (!Replay(file)) return 1;
  std::printf("replayed %zu inputs\n", files.size());
  return 0;
}
