// The data tree: every value the library holds for an application lives in cVoData nodes
// hanging from the context's data root. The root's children are data sets, a set's children
// its blocks (or zones holding blocks). A node holds parameters, axis information and a
// matrix of rows x points values with per-row result slots and row and point flags.
//
// A block that holds a signal has row 0 (the x axis), row 1 (real part) and row 2
// (imaginary part); rows 1 and 2 lie back to back and form one spectral array.
#pragma once

#include <functional>

#include "framework/data/asci_pars.h"
#include "graphics/display_axis.h"
#include "runtime/lists.h"
#include "runtime/vo_types.h"

// Data-type codes of a node's source.
enum : u64 {
  DATA_TYPE_TEXT = 1,
  DATA_TYPE_JSON = 2,
  DATA_TYPE_XML = 3,
  DATA_TYPE_JCAMP = 4,
  DATA_TYPE_STELAR = 5,
  DATA_TYPE_RS = 6,
  DATA_TYPE_OXFORD = 7,
  DATA_TYPE_BRUKER = 8,
  DATA_TYPE_VARIAN = 9,
  DATA_TYPE_EXCEL = 10,
  DATA_TYPE_CLIPBOARD = 11,
  DATA_TYPE_SIMULATION = 12,
  DATA_TYPE_RELAXCURVE = 14,
  DATA_TYPE_FFCPROFILE = 15,
};

// Row flag of a row that holds a computed curve the next result of its kind may overwrite.
inline constexpr u32 ROW_RESULT = 2;

// The result slots of a row (cVoData::kResultSlots of them). Slots 0 to 2 hold what steps
// store; the others cVoData::GetResult computes on demand.
enum : u32 {
  SLOT_STEP_RESULT_0 = 0,
  SLOT_STEP_RESULT_1 = 1,
  SLOT_STEP_RESULT_2 = 2,
  SLOT_NOISE = 3,            // noise of the row (Savitzky-Golay estimate)
  SLOT_MEAN = 4,
  SLOT_MIN = 5,              // smallest value
  SLOT_MAX = 6,              // largest value
  SLOT_MAX_MAGNITUDE = 7,    // largest magnitude of the complex row pair
  SLOT_MAX_POWER = 8,        // largest power of the complex row pair
  SLOT_AMPLITUDE_SCALE = 9,  // factor that gives the row its original amplitude; 1.0 when unset
};

class VO_CLASS cVoData : public cVoListItem, public cVoList {
 public:
  static constexpr u32 kResultSlots = 10;
  static constexpr u32 kStepParameters = 20;

  explicit cVoData(u32 flags = 0);
  // An empty parameter set, then a deep copy of the source (the older link of a root is
  // not followed: the copy's older is null).
  cVoData(const cVoData& source);
  cVoData& operator=(const cVoData& source);
  ~cVoData() override;

  // Deletes the children and empties every field; the older node stays.
  void Clear();
  // Deep copy of every field and every child. The older node of a non-root source is copied
  // too; a root's older chain is not. Raises std::bad_alloc when memory runs out, leaving
  // what was copied so far.
  void CopyFrom(const cVoData& source);
  // A deep copy like the copy constructor's, except that every node of the copy borrows the
  // matrix of its source node instead of copying it (matrixBorrowed), and shares its point
  // flags. The snapshot before a
  // script run is made this way: most steps overwrite the values anyway, and one that only
  // reads its blocks before it replaces them (the VIZA step) never needs a copy of them.
  // Raises std::bad_alloc as the copy does.
  static cVoData* NewBorrowingCopy(const cVoData& source);
  // Point flags of the node's own, copied from those it shares with a snapshot (see
  // pointFlags), before they are written; 0x80001 when memory runs out.
  ErrorCode OwnPointFlags();
  // Gives every node of this subtree (with the attached nodes) that borrows its matrix a copy
  // of its own; 0x80001 when memory runs out, the nodes not yet copied still borrowing.
  ErrorCode OwnMatrices();

  // The type code and an owned copy of its name.
  void SetType(u64 code);

  // The display transform of the x axis with its unit text (borrowed from the node).
  vo::DisplayAxis XDisplay() const { return {displayScale, displayOffset, xUnit}; }
  // Takes the transform and a copy of the unit text; a null unit leaves the node without one.
  void SetXDisplay(const vo::DisplayAxis& axis);

  // ---- Tree --------------------------------------------------------------------------
  void AddChild(cVoData* child);
  u64 ChildCount() const;
  cVoData* FirstChild() const;
  cVoData* LastChild() const;
  cVoData* ChildAt(u64 i) const;  // null when i is not below the count
  cVoData* NextSibling() const;
  cVoData* FindParent() const;    // null for the root
  cVoData* FindRoot(u64* depth = nullptr);
  u64 Depth() const;              // number of ancestors
  u64 SiblingCount() const;       // child count of the parent, 0 for the root
  u64 IndexAmongSiblings() const;
  u64 Height() const;             // 0 without children, else 1 + the largest child height
  // The node itself or its nearest ancestor whose parameter set holds a key.
  cVoData* FindWithParameters();
  void SetFlags(u32 bits, bool intoSubtree);
  void ClearFlags(u32 bits, bool intoSubtree);
  u32 TestFlags(u32 bits) const { return dataFlags & bits; }
  // Number of children having any of the bits; *all (when given) says whether every child
  // has them.
  u64 CountFlagged(u32 bits, u8* all) const;

  // ---- Matrix, rows and result slots ------------------------------------------------
  ErrorCode Allocate(u64 newPoints, u64 newRows, u64 grid, f64 start, f64 end);
  // Allocate with a matrix block that the caller made (NewMatrixBlock, NewSharedBlocks) for at
  // least newRows x newPoints values and hands over with its hold: its contents stay as they
  // are. The block is released when the other arrays cannot be made.
  ErrorCode AllocateOn(f64* block, u64 newPoints, u64 newRows, u64 grid, f64 start, f64 end);
  ErrorCode AllocateStorage();
  void FreeMatrix();
  // Row 0 (the axis) := the values, points of them. Where the matrix was made to share its axis
  // (NewMatrixBlock), the row lies on the pages of every node's axis of the same values: the
  // axes of the 128 rows of a diffusion dimension take the memory of one.
  void PutAxisRow(const f64* values);
  // Row 0 := what `fill` writes at the address it gets (points values), shared as PutAxisRow
  // shares it.
  void FillAxisRow(const std::function<void(f64*)>& fill);
  // Row 0 to read: where it lies on shared pages, their one copy (SharedBytesToRead), which
  // reading the row in this node would map again; null without a matrix.
  const f64* AxisToRead() const;
  f64* RowPointer(u64 r) const;
  f64 MatrixValue(u64 point, u64 row, bool scaled);
  ErrorCode SetRow(const f64* values, u64 n, u64 r);
  ErrorCode AppendRow(const f64* values, u64 n, u64* outRow);
  ErrorCode GrowRows(u64 n);
  ErrorCode SetResultRow(const f64* values);
  ErrorCode RowToRArr(f64** out, u64* outCount, u64 r, f64 factor) const;
  ErrorCode RowsToSArr(f64** out, u64* outCount, u64 r, f64 factor) const;
  ErrorCode ComputeResult(u64 row, u32 slot, u64 first, u64 last);
  f64 GetResult(u64 row, u32 slot);
  // GetResult of slots SLOT_MIN and SLOT_MAX of the row (both stored as it stores them), from
  // one pass over the row.
  void GetRowRange(u64 row, f64* smallest, f64* largest);
  cVoData* ChildWithLargestResult(u32 slot) const;
  ErrorCode StoreAttachedCurve(const f64* x, const f64* y, u64 n);
  ErrorCode ResizePoints(u32 doublings, u64 newPoints);
  // The bytes of the arrays of a node of rows x points (matrix, result slots, row and point
  // flags), saturating at all ones, which never fits the memory.
  static u64 ArraysBytes(u64 rows, u64 points);

  // ---- Fields ------------------------------------------------------------------------
  u32 dataFlags = 0;  // node flags (kind bits of the steps, bits of the application)
  char* typeName = nullptr;  // owned copy of DataTypeName(type)
  u64 type = 0;
  char* experiment = nullptr;
  u64 sourceWord = VO_ALL;
  u64 processingState = VO_ALL;
  wch* fileName = nullptr;  // with extension, without folder
  wch* folder = nullptr;
  wch* path = nullptr;
  wch* exportName = nullptr;
  cVoAsciPars parameters;
  char* storedScript = nullptr;
  u64 gridType = 0;  // 1 Lin, 2 Log, 3 Inverse, 4 Square, 0 none
  f64 xStart = 1.0;
  f64 xEnd = 1.0;
  f64 displayScale = 1.0;
  f64 displayOffset = 0.0;
  char* xUnit = nullptr;
  u64 rows = 0;
  u64 points = 0;
  // rows x points, row r from r x points: a shared block (NewMatrixBlock) that the node holds;
  // the plots that draw its rows hold it too, so that they may outlive the node.
  f64* matrix = nullptr;
  // The matrix is the block of the corresponding node of an older snapshot, lent for a script
  // run: it is read, never written through this node. Steps that write their data in place
  // run only after OwnMatrices; one that writes a new matrix from the borrowed one (the
  // normalisation) puts its own in its place. A finished run owns all its matrices again.
  bool matrixBorrowed = false;
  // One word per point, in a shared block that a snapshot made for a script run shares, and
  // that stays shared after the run; a node writes its flags only after OwnPointFlags.
  u32* pointFlags = nullptr;
  f64* results = nullptr;     // kResultSlots per row, NaN until computed
  u32* rowFlags = nullptr;    // one word per row
  f64 stepParameters[kStepParameters];
  // On the root: the next older snapshot. On any other node: an attached result node.
  cVoData* older = nullptr;

 private:
  void ClearFields();
  void CopyFrom(const cVoData& source, bool borrowMatrices);
  void CopyArraysFrom(const cVoData& source, bool borrowMatrix);
};

namespace vo {

// The static name of a data-type code, null for 13 and every code without a name.
const char* DataTypeName(u64 code);

// A block for a node's matrix of `cells` values: a shared block (runtime/shared_blocks.h) with
// one holder, zero with zeroed, otherwise unset; null when memory runs out. Snapshots and
// plots that show its rows hold it too; ReleaseSharedBlock lets go of it. Its first `sharedAxis`
// values (row 0, the axis) are meant to be shared with other nodes (PutAxisRow): a block of a
// large set then keeps them on pages of their own, and its other rows on huge pages.
f64* NewMatrixBlock(u64 cells, bool zeroed, u64 sharedAxis = 0);
// A copy of a matrix block of `cells` values in a block of its own, which shows the axis the
// source shows shared without reading it; null when memory runs out.
f64* CopyMatrixBlock(const f64* source, u64 cells);
// The axis of a matrix block of rows of `points` values := what `fill` writes, shared where the
// block was made to share it (cVoData::FillAxisRow).
void FillAxisOf(f64* matrix, u64 points, const std::function<void(f64*)>& fill);

// A zero block for a node's point flags, shared as the matrix is; null when memory runs out.
u32* NewPointFlagsBlock(u64 points);

// A new block of n zero bytes (NewByteArray with fill 0).
u8* NewZeroedBytes(u32* status, u64 n);

}  // namespace vo
