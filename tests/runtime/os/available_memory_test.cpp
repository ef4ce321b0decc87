// The memory a process may take now: MemAvailable of /proc/meminfo, and less where a control
// group of version 1 or 2 leaves less room below its limit at any level of its path (its file
// cache counted as free); the test hook that answers in the system's place.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "runtime/os/process.h"

namespace {

using vo::os::AvailableMemoryFrom;

// The answer when no file bounds the memory, as in the "nothing to read" row.
constexpr u64 kAll = ~u64{0};
constexpr u64 kMiB = u64{1} << 20;

// The files the reading sees, by path.
std::map<std::string, std::string> gFiles;

// Serves each path from gFiles; a path not in it reads as an absent file.
std::optional<std::string> FakeRead(const std::string& path) {
  const auto found = gFiles.find(path);
  if (found == gFiles.end()) return std::nullopt;
  return found->second;
}

// 4194304 kB × 1024 is 4 GiB. Only the MemAvailable line is used, and "MemAvailableX" in another
// row does not count.
const std::string kMeminfo = "MemTotal:       24682156 kB\nMemFree:         1000000 kB\n"
                             "MemAvailable:    4194304 kB\nBuffers:          100 kB\n";  // 4 GiB

// 1 GiB limit − (256 MiB used − 128 MiB inactive_file) = 896 MiB. A child with "max" leaves the
// parent's 512 − 256 = 256 MiB. Usage over the limit gives 0. In version 1, only
// total_inactive_file is subtracted: 4 GiB − (3 GiB − 512 MiB) = 1536 MiB. A limit of
// 9223372036854771712 at every level leaves MemAvailable.
TEST(AvailableMemory, IsMemAvailableLessWhatAControlGroupLeaves) {
  const struct {
    const char* what;
    std::map<std::string, std::string> files;
    u64 bytes;
  } cases[] = {
      {"nothing to read", {}, kAll},
      {"MemAvailable alone", {{"/proc/meminfo", kMeminfo}}, u64{4} << 30},
      {"meminfo without MemAvailable", {{"/proc/meminfo", "MemTotal: 100 kB\nMemAvailableX: 5 kB\n"}}, kAll},
      {"a version 2 group with room to spare",
       {{"/proc/meminfo", kMeminfo},
        {"/proc/self/cgroup", "0::/user/app\n"},
        {"/sys/fs/cgroup/user/app/memory.max", "17179869184\n"},
        {"/sys/fs/cgroup/user/app/memory.current", "1048576\n"}},
       u64{4} << 30},
      {"a version 2 group of 1 GiB, 256 MiB used, 128 MiB of them file cache",
       {{"/proc/meminfo", kMeminfo},
        {"/proc/self/cgroup", "0::/user/app\n"},
        {"/sys/fs/cgroup/user/app/memory.max", "1073741824\n"},
        {"/sys/fs/cgroup/user/app/memory.current", "268435456\n"},
        {"/sys/fs/cgroup/user/app/memory.stat", "anon 134217728\ninactive_file 134217728\nactive_file 0\n"}},
       896 * kMiB},
      {"a version 2 group without a limit, its parent with one",
       {{"/proc/meminfo", kMeminfo},
        {"/proc/self/cgroup", "0::/user/app\n"},
        {"/sys/fs/cgroup/user/app/memory.max", "max\n"},
        {"/sys/fs/cgroup/user/app/memory.current", "100\n"},
        {"/sys/fs/cgroup/user/memory.max", "536870912\n"},
        {"/sys/fs/cgroup/user/memory.current", "268435456\n"}},
       256 * kMiB},
      {"a version 2 group over its limit",
       {{"/proc/self/cgroup", "0::/app\n"},
        {"/sys/fs/cgroup/app/memory.max", "1000\n"},
        {"/sys/fs/cgroup/app/memory.current", "2000\n"}},
       0},
      {"a version 1 memory group among others",
       {{"/proc/meminfo", kMeminfo},
        {"/proc/self/cgroup", "9:name=systemd:/\n4:cpu,memory:/jobs/one\n0::/\n"},
        {"/sys/fs/cgroup/memory/jobs/one/memory.limit_in_bytes", "4294967296\n"},
        {"/sys/fs/cgroup/memory/jobs/one/memory.usage_in_bytes", "3221225472\n"},
        {"/sys/fs/cgroup/memory/jobs/one/memory.stat", "cache 5\ninactive_file 1\ntotal_inactive_file 536870912\n"}},
       1536 * kMiB},
      {"a version 1 group without a limit under a root without one",
       {{"/proc/meminfo", kMeminfo},
        {"/proc/self/cgroup", "4:memory:/jobs/one\n"},
        {"/sys/fs/cgroup/memory/jobs/one/memory.limit_in_bytes", "9223372036854771712\n"},
        {"/sys/fs/cgroup/memory/jobs/one/memory.usage_in_bytes", "5185536\n"},
        {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"},
        {"/sys/fs/cgroup/memory/memory.usage_in_bytes", "3140456448\n"}},
       u64{4} << 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gFiles = c.files;
    EXPECT_EQ(AvailableMemoryFrom(FakeRead), c.bytes);
  }
  // Emptied so no later test sees these files.
  gFiles.clear();
}

// The machine's own answer is some memory, never more than it has; the hook answers in its
// place until it is cleared.
TEST(AvailableMemory, TheSystemsAnswerAndTheTestHook) {
  const u64 now = vo::os::AvailableMemoryBytes();
  EXPECT_GT(now, 0u);
  EXPECT_LE(now, vo::os::PhysicalMemoryBytes());
  vo::os::SetAvailableMemoryForTesting(12345);
  EXPECT_EQ(vo::os::AvailableMemoryBytes(), 12345u);
  // 0 is kept as an answer and does not clear the hook; only ClearAvailableMemoryForTesting gives
  // the system's answer back.
  vo::os::SetAvailableMemoryForTesting(0);
  EXPECT_EQ(vo::os::AvailableMemoryBytes(), 0u);
  vo::os::ClearAvailableMemoryForTesting();
  EXPECT_LE(vo::os::AvailableMemoryBytes(), vo::os::PhysicalMemoryBytes());
}

}  // namespace
