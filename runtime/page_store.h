// The page store: storage on whole pages for large blocks (a node's matrix, the rows of a
// transform, a step's scratch), taken from the system in large pieces of address space and kept
// when let go, for the next block of any size.
//
// Memory fresh from the system costs a fault per page at its first touch, and on a virtual
// machine a fault costs more than writing the page many times over: on small pages about 7 ms per
// MiB on the machine this was measured on, on huge pages 0.1 ms per MiB (2 ms where the host has
// to find the memory first). So storage lies on huge pages where the system gives them on
// request, blocks lie back to back in it (a block of 3 MiB alone on huge pages would take 4),
// and storage let go of is handed out again whatever the size asked for next: a step that frees
// the blocks of a set for blocks of twice the size (zero filling) writes half of those into the
// memory of the first.
//
// Storage that is mostly left unwritten and seldom read in full (the zero rows and flags of a
// node) lies on small pages of its own, where only the pages written take memory: a huge page
// takes 2 MiB for a single value.
#pragma once

#include "runtime/vo_types.h"

namespace vo {

// What a piece of storage is for.
enum class PageUse : u8 {
  kWritten,  // written from end to end soon: huge pages; holds whatever its memory held
  kZeroed,   // written in part and read in full: huge pages, zero throughout
  kSparse,   // mostly left unwritten: small pages, zero throughout
};

// `bytes` of storage, a whole number of pages, starting on a multiple of `alignment` (a power of
// two from a page to a huge page; a page for less); null when the system gives no more address
// space. The first `head` bytes of written storage are not written but given back (a block's
// head): the store puts written storage it kept past them.
void* TakeStorePages(u64 bytes, PageUse use, u64 alignment = 0, u64 head = 0);
// Hands storage that TakeStorePages gave back to the store, with the same size and use. Storage
// on huge pages is kept for the next request; beyond the store's budget its pages go back to the
// system. Sparse storage goes back to the system at once, pages shown from a source
// (os::PageSource) with it, and is left as fresh address space.
void ReturnStorePages(void* start, u64 bytes, PageUse use);
// Whether storage of the use lies on huge pages.
bool StorePagesAreHuge(PageUse use);
// The budget of storage on huge pages kept with what was written into it: an eighth of the
// machine's memory, at most 1 GiB.
u64 StoreKeptBudget();
// The bytes of storage kept so.
u64 StoreKeptBytes();
// Gives the pages of all kept storage back to the system, and address space that holds no
// block at all.
void ReleaseStoreKeptPages();

}  // namespace vo
