// Stand-in for the system's page services: taking the pages of a block that is about to be
// written from end to end in one request, and clearing a large block by giving its pages back.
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
// neither a pass of writes nor memory. The bytes at either end are written.
void ClearBlock(void* block, u64 bytes);

}  // namespace vo::os
