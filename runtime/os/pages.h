// Stand-in for the system's page services: taking the pages of a block that is about to be
// written from end to end in one request, clearing a large block by giving its pages back, and
// showing the same pages in many places at once, each place copied only where it is written.
#pragma once

#include "runtime/vo_types.h"

namespace vo::os {

// Asks the system to back the whole pages inside [block, block + bytes) with memory now. A
// block fresh from the system otherwise takes one page fault per page on its first write,
// and on a virtual machine a fault costs more than writing the page; one request for all of
// them costs a third less. Only a hint: nothing changes when the system cannot do it, and
// the contents are not touched. Small blocks are left alone (they are seldom fresh).
void TakePagesForWriting(void* block, u64 bytes);

// From this size on ClearBlock gives the pages back; a smaller block is written.
inline constexpr u64 kSmallestReleasedBlock = 128 * 1024;

// Sets every byte of [block, block + bytes) to 0. The whole pages inside a large block are
// given back to the system, which hands out a zero page on the next touch of each: a block
// that is cleared and then mostly left unwritten (the zero rows of a large data node) takes
// neither a pass of writes nor memory. The bytes at either end are written, and so is the
// whole block where the system keeps its pages (locked in memory).
void ClearBlock(void* block, u64 bytes);

// The size of a page of memory.
u64 PageSize();

// The size of a huge page (2 MiB where the system does not say otherwise).
u64 HugePageSize();
// Whether a block asked for huge pages (AskForHugePages) gets them: the system has transparent
// huge pages for every block or for blocks that ask. A fault then takes a whole huge page at
// once, zeroed by the system, instead of one page per fault; a block written from end to end,
// or read in full later, costs a few hundred faults fewer per megabyte, which on a virtual
// machine weighs more than the writing itself.
bool HugePagesOnRequest();
// Asks for huge pages for the whole pages inside the block: the system then backs with a huge
// page every whole huge page of the block's pages, and of those of a neighbour asked for alike
// (the request covers the pages, not only whole huge pages, so that two requests that meet
// leave one range of memory). Only a hint.
void AskForHugePages(void* block, u64 bytes);

// Whether the system backs memory with huge pages without being asked ("always"): storage meant
// for small pages then says so (AvoidHugePages).
bool HugePagesByDefault();
// Asks for small pages for the whole pages inside the block; only a hint.
void AvoidHugePages(void* block, u64 bytes);
// `bytes` of fresh address space on a multiple of `alignment` (a power of two, at least a
// page), readable and writable, whose pages take memory only once touched; null when the system
// has none. ReleaseAddressSpace gives it back.
void* ReserveAddressSpace(u64 bytes, u64 alignment);
void ReleaseAddressSpace(void* start, u64 bytes);
// Whether the pages of [at, at + bytes) (whole pages) hold memory: resident[i] for page i, false
// for a page never touched or given back, and for a page written and then moved out to swap,
// whose values come back at its next touch: no proof that a page reads as zero. False (and
// nothing told) where the system does not tell.
bool PagesInMemory(const void* at, u64 bytes, u8* resident);
// Test hook: `answer` tells in place of the system whether pages hold memory (a page written and
// moved out to swap, which no test machine may have); null gives the question back to the system.
using PagesInMemoryAnswer = bool (*)(const void* at, u64 bytes, u8* resident);
void SetPagesInMemoryForTesting(PagesInMemoryAnswer answer);
// Gives the whole units (pages or huge pages) inside [block, block + bytes) back to the system;
// they read as zero afterwards. Giving back a part of a huge page would split it. False when the
// system refused (pages locked in memory are never given back): they may then hold what they
// held, and a caller that needs zeros writes them.
[[nodiscard]] bool GiveBackPages(void* block, u64 bytes, u64 unit);
// Test hook: `answer` tells in place of the system whether it took back the pages of
// [start, start + bytes) (and takes them back itself if it says so), for GiveBackPages and
// ClearBlock alike; null gives the question back to the system.
using GiveBackAnswer = bool (*)(void* start, u64 bytes);
void SetGiveBackForTesting(GiveBackAnswer answer);

// Pages whose contents many blocks show at once: each copy is a private mapping of the same
// pages, which costs neither memory nor writes until a block writes into its copy, and then
// only the pages written get copies of their own (the system's copy-on-write); reading a copy
// maps the source's pages a group at a time. The source holds its contents on whole pages,
// the last one padded with zeros.
class PageSource {
 public:
  PageSource() = default;
  ~PageSource();
  PageSource(const PageSource&) = delete;
  PageSource& operator=(const PageSource&) = delete;

  // Takes a copy of the bytes, followed by zeros up to `length` bytes in all (at least
  // `bytes`); false (and no source) when the system offers none.
  bool Create(const void* contents, u64 bytes, u64 length = 0);
  bool Valid() const { return handle_ >= 0; }
  // The contents, to read (compare) in one place of their own; null without a source.
  const void* Contents() const { return view_; }
  // The length in bytes, a whole number of pages.
  u64 Length() const { return bytes_; }
  // Puts a copy of the source's first `bytes` bytes, a whole number of pages, at `at`, which
  // lies on a page boundary inside a block of the caller's own. False when that cannot be
  // done; the pages at `at` then hold zeros or what they held, and the caller writes the copy
  // itself.
  bool MapCopy(void* at, u64 bytes) const;

 private:
  void Close();

  int handle_ = -1;
  u64 bytes_ = 0;
  const void* view_ = nullptr;
};

// Turns the whole pages [at, at + bytes) that MapCopy filled back into ordinary memory (zero
// pages, fresh address space with none of the requests above), before their block goes back to
// its allocator; pages that showed no source are given back alike. False when the system
// refused: the pages are then still a copy, which a cleared block could show again, and the
// block must not be handed out again.
bool DropPageCopy(void* at, u64 bytes);

// Whether the whole pages [at, at + bytes), which MapCopy filled, still show the source: no page
// of them was written since (a page written is a copy of the block's own). Asks the system's page
// table, without reading the pages (a read would map them in this place). False where the system
// does not tell.
bool PagesShowSourceStill(const void* at, u64 bytes);

}  // namespace vo::os
