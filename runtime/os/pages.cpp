#include "runtime/os/pages.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Linux 5.14 and later; older systems answer EINVAL, which leaves the faults to come.
#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;
#endif


// Below this a request costs more than the faults it saves.
constexpr u64 kSmallestBlock = 256 * 1024;

// The whole pages inside [block, block + bytes): [start, end), empty when end <= start.
struct WholePages {
  uintptr_t start, end;
};

WholePages Inside(const void* block, u64 bytes) {
  static const uintptr_t page = vo::os::PageSize();
  const uintptr_t first = reinterpret_cast<uintptr_t>(block);
  return {(first + page - 1) & ~(page - 1), (first + bytes) & ~(page - 1)};
}

std::atomic<vo::os::GiveBackAnswer> giveBackAnswer{nullptr};

// Whether the system took back the whole pages [start, end). A private anonymous page given back
// with MADV_DONTNEED reads as zero afterwards; locked pages (mlock, mlockall) are refused with
// EINVAL, and keep what they held.
bool PagesGivenBack(uintptr_t start, uintptr_t end) {
  if (const vo::os::GiveBackAnswer answer = giveBackAnswer.load())
    return answer(reinterpret_cast<void*>(start), end - start);
  return madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED) == 0;
}

}  // namespace

void vo::os::SetGiveBackForTesting(GiveBackAnswer answer) { giveBackAnswer.store(answer); }

void vo::os::TakePagesForWriting(void* block, u64 bytes) {
  if (!block || bytes < kSmallestBlock) return;
  const WholePages pages = Inside(block, bytes);
  if (pages.end > pages.start)
    madvise(reinterpret_cast<void*>(pages.start), pages.end - pages.start, MADV_POPULATE_WRITE);
}

void vo::os::ClearBlock(void* block, u64 bytes) {
  if (!block || bytes == 0) return;
  auto* first = static_cast<u8*>(block);
  const auto [start, end] = Inside(block, bytes);
  // The pages lie wholly inside the block, so nothing of the allocator's around it is touched.
  if (bytes < kSmallestReleasedBlock || end <= start || !PagesGivenBack(start, end)) {
    std::memset(first, 0, bytes);
    return;
  }
  std::memset(first, 0, start - reinterpret_cast<uintptr_t>(first));
  std::memset(reinterpret_cast<u8*>(end), 0, reinterpret_cast<uintptr_t>(first) + bytes - end);
}

u64 vo::os::PageSize() {
  static const u64 page = static_cast<u64>(sysconf(_SC_PAGESIZE));
  return page;
}

// ---- Huge pages ------------------------------------------------------------------------------

namespace {

// The first line of a file of the system's settings; empty when there is none.
std::string SettingOf(const char* path) {
  std::FILE* file = std::fopen(path, "r");
  if (!file) return {};
  char line[256] = {};
  const bool read = std::fgets(line, sizeof line, file) != nullptr;
  std::fclose(file);
  return read ? std::string(line) : std::string();
}

}  // namespace

u64 vo::os::HugePageSize() {
  static const u64 size = [] {
    const std::string text = SettingOf("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size");
    const u64 bytes = text.empty() ? 0 : std::strtoull(text.c_str(), nullptr, 10);
    return bytes >= PageSize() ? bytes : u64{2} << 20;
  }();
  return size;
}

// The setting names its choice in brackets: "always [madvise] never".
bool vo::os::HugePagesOnRequest() {
  static const bool on = [] {
    const std::string mode = SettingOf("/sys/kernel/mm/transparent_hugepage/enabled");
    return mode.find("[always]") != std::string::npos || mode.find("[madvise]") != std::string::npos;
  }();
  return on;
}

void vo::os::AskForHugePages(void* block, u64 bytes) {
  const WholePages pages = Inside(block, bytes);
  if (block && pages.end > pages.start)
    madvise(reinterpret_cast<void*>(pages.start), pages.end - pages.start, MADV_HUGEPAGE);
}

bool vo::os::HugePagesByDefault() {
  static const bool always = SettingOf("/sys/kernel/mm/transparent_hugepage/enabled").find("[always]") != std::string::npos;
  return always;
}

void vo::os::AvoidHugePages(void* block, u64 bytes) {
  const WholePages pages = Inside(block, bytes);
  if (block && pages.end > pages.start)
    madvise(reinterpret_cast<void*>(pages.start), pages.end - pages.start, MADV_NOHUGEPAGE);
}

void* vo::os::ReserveAddressSpace(u64 bytes, u64 alignment) {
  if (bytes == 0 || alignment < PageSize() || bytes > ~u64{0} - alignment) return nullptr;
  void* area = mmap(nullptr, bytes + alignment, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                    -1, 0);
  if (area == MAP_FAILED) return nullptr;
  const auto raw = reinterpret_cast<uintptr_t>(area);
  const uintptr_t start = (raw + alignment - 1) & ~(alignment - 1);
  if (start > raw) munmap(area, start - raw);
  if (raw + alignment > start) munmap(reinterpret_cast<void*>(start + bytes), raw + alignment - start);
  return reinterpret_cast<void*>(start);
}

void vo::os::ReleaseAddressSpace(void* start, u64 bytes) {
  if (start && bytes) munmap(start, bytes);
}

namespace {

std::atomic<vo::os::PagesInMemoryAnswer> pagesInMemoryAnswer{nullptr};

}  // namespace

void vo::os::SetPagesInMemoryForTesting(PagesInMemoryAnswer answer) { pagesInMemoryAnswer.store(answer); }

bool vo::os::PagesInMemory(const void* at, u64 bytes, u8* resident) {
  if (!at || reinterpret_cast<uintptr_t>(at) % PageSize() || bytes % PageSize()) return false;
  if (const PagesInMemoryAnswer answer = pagesInMemoryAnswer.load()) return answer(at, bytes, resident);
  if (mincore(const_cast<void*>(at), bytes, resident) != 0) return false;
  for (u64 i = 0; i < bytes / PageSize(); ++i) resident[i] &= 1;
  return true;
}

bool vo::os::GiveBackPages(void* block, u64 bytes, u64 unit) {
  const uintptr_t first = reinterpret_cast<uintptr_t>(block);
  const uintptr_t start = (first + unit - 1) & ~(unit - 1), end = (first + bytes) & ~(unit - 1);
  return !block || end <= start || PagesGivenBack(start, end);
}

// ---- Pages shown in many places --------------------------------------------------------------

vo::os::PageSource::~PageSource() { Close(); }

void vo::os::PageSource::Close() {
  if (view_) munmap(const_cast<void*>(view_), bytes_);
  if (handle_ >= 0) close(handle_);
  handle_ = -1;
  bytes_ = 0;
  view_ = nullptr;
}

// The contents live in a file in memory (no path, gone with its last mapping); its length is
// a whole number of pages, so the last page reads as zeros past the contents.
bool vo::os::PageSource::Create(const void* contents, u64 bytes, u64 length) {
  Close();
  const int fd = memfd_create("velmora-pages", MFD_CLOEXEC);
  if (fd < 0) return false;
  const u64 page = PageSize();
  const u64 padded = ((length > bytes ? length : bytes) + page - 1) / page * page;
  const auto* p = static_cast<const u8*>(contents);
  bool written = ftruncate(fd, static_cast<off_t>(padded)) == 0;
  for (u64 done = 0; written && done < bytes;) {
    const ssize_t n = pwrite(fd, p + done, bytes - done, static_cast<off_t>(done));
    if (n <= 0) written = false;
    else done += static_cast<u64>(n);
  }
  void* view = written ? mmap(nullptr, padded, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
  if (view == MAP_FAILED) {
    close(fd);
    return false;
  }
  handle_ = fd;
  bytes_ = padded;
  view_ = view;
  return true;
}

bool vo::os::PageSource::MapCopy(void* at, u64 bytes) const {
  const u64 page = PageSize();
  if (handle_ < 0 || !at || bytes == 0 || bytes > bytes_ || bytes % page || reinterpret_cast<uintptr_t>(at) % page)
    return false;
  if (mmap(at, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, handle_, 0) == at) return true;
  // A failed fixed mapping may have taken the old pages away: ordinary ones take their place.
  DropPageCopy(at, bytes);
  return false;
}

bool vo::os::DropPageCopy(void* at, u64 bytes) {
  if (!at || bytes == 0) return true;
  return mmap(at, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0) == at;
}

// /proc/self/pagemap holds a word per page: bit 63 present, bit 62 swapped, bit 61 a page of a
// file (or shared), which a page of the source stays until written; written, it is the block's
// own anonymous page. A page not present was never touched and shows the source when read.
bool vo::os::PagesShowSourceStill(const void* at, u64 bytes) {
  static const int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  const u64 page = PageSize();
  if (pagemap < 0 || !at || reinterpret_cast<uintptr_t>(at) % page || bytes % page) return false;
  constexpr u64 kPresent = u64{1} << 63, kSwapped = u64{1} << 62, kFilePage = u64{1} << 61;
  constexpr u64 kBatch = 512;
  u64 words[kBatch];
  const u64 first = reinterpret_cast<uintptr_t>(at) / page, count = bytes / page;
  for (u64 done = 0; done < count;) {
    const u64 n = count - done < kBatch ? count - done : kBatch;
    const ssize_t got = pread(pagemap, words, n * sizeof(u64), static_cast<off_t>((first + done) * sizeof(u64)));
    if (got != static_cast<ssize_t>(n * sizeof(u64))) return false;
    for (u64 i = 0; i < n; ++i)
      if ((words[i] & kSwapped) || ((words[i] & kPresent) && !(words[i] & kFilePage))) return false;
    done += n;
  }
  return true;
}
