#include "framework/data/vo_data.h"

#include <cstring>
#include <memory>
#include <new>

#include "integer/int_arrays.h"
#include "runtime/memory.h"
#include "runtime/os/pages.h"
#include "runtime/shared_blocks.h"
#include "runtime/strings.h"
#include "runtime/special_reals.h"

using namespace vo;

namespace {

// A copy of a text field: a missing text stays missing.
template <typename C>
C* CopyText(const C* text) {
  return text ? vo::NewCopyStr<C>(text) : nullptr;
}

bool AllBytesZero(const void* block, u64 bytes) {
  const auto* p = static_cast<const u8*>(block);
  u64 i = 0;
  for (; i + sizeof(u64) <= bytes; i += sizeof(u64)) {
    u64 word;
    std::memcpy(&word, p + i, sizeof word);
    if (word != 0) return false;
  }
  for (; i < bytes; ++i)
    if (p[i] != 0) return false;
  return true;
}

// A block of zeros (the point and row flags of most nodes) is copied as a new zero block, which
// the zeroing allocator does not write: a snapshot then takes no memory for them. Any other
// block shows a non-zero word at once, so the test costs next to nothing.
template <typename T>
T* CopyBlock(const T* source, u64 n) {
  if (!source || n == 0) return nullptr;
  if (AllBytesZero(source, n * sizeof(T))) return static_cast<T*>(vo::AllocateZeroedBytes(n, sizeof(T)));
  T* block = static_cast<T*>(vo::AllocateBytes(n * sizeof(T)));
  vo::os::TakePagesForWriting(block, n * sizeof(T));
  std::memcpy(block, source, n * sizeof(T));
  return block;
}

// A copy of a node's point flags in a shared block of its own, as CopyBlock copies; null when
// memory runs out.
u32* CopyPointFlags(const u32* source, u64 n) {
  u32* block = NewPointFlagsBlock(n);
  if (block && !AllBytesZero(source, n * sizeof(u32))) std::memcpy(block, source, n * sizeof(u32));
  return block;
}

// A copy of a matrix in a block of its own, as CopyBlock copies; null when memory runs out. A
// matrix that shares its axis is copied with the axis shared (and not read, so not tested).
f64* CopyMatrix(const f64* source, u64 n) {
  if (!SharedBlockHead(source) && AllBytesZero(source, n * sizeof(f64))) return NewMatrixBlock(n, true);
  return CopyMatrixBlock(source, n);
}

struct TypeNameRow {
  u64 code;
  const char* name;
};

constexpr TypeNameRow kTypeNames[] = {
    {DATA_TYPE_TEXT, "TEXT"},           {DATA_TYPE_JSON, "JSON"},
    {DATA_TYPE_XML, "XML"},             {DATA_TYPE_JCAMP, "JCAMP"},
    {DATA_TYPE_STELAR, "STELAR"},       {DATA_TYPE_RS, "RS"},
    {DATA_TYPE_OXFORD, "OXFORD"},       {DATA_TYPE_BRUKER, "BRUKER"},
    {DATA_TYPE_VARIAN, "VARIAN"},       {DATA_TYPE_EXCEL, "EXCEL"},
    {DATA_TYPE_CLIPBOARD, "CLIPBOARD"}, {DATA_TYPE_SIMULATION, "SIMULATION"},
    {DATA_TYPE_RELAXCURVE, "RELAXCURVE"}, {DATA_TYPE_FFCPROFILE, "FFCPROFILE"},
};

bool IsInSubtreeOf(const cVoData* node, const cVoData* top) {
  for (const cVoData* n = node; n; n = n->FindParent())
    if (n == top) return true;
  return false;
}

}  // namespace

const char* vo::DataTypeName(u64 code) {
  for (const TypeNameRow& row : kTypeNames)
    if (row.code == code) return row.name;
  return nullptr;
}

// ---- Construction, copying, destruction ----------------------------------------------------

cVoData::cVoData(u32 flags) : cVoListItem(0), cVoList() {
  ClearFields();
  dataFlags = flags;
}

// A constructor that throws runs no destructor of its own, so what the copy had already
// taken is given back here before the allocation failure travels on.
cVoData::cVoData(const cVoData& source) : cVoListItem(0), cVoList() {
  ClearFields();
  try {
    CopyFrom(source);
  } catch (...) {
    Clear();
    DeleteAndNull(&older);
    throw;
  }
}

// Clearing deletes this node's children, so a source inside this subtree is copied aside
// first rather than read after it was destroyed.
cVoData& cVoData::operator=(const cVoData& source) {
  if (this == &source) return *this;
  if (IsInSubtreeOf(&source, this)) {
    cVoData aside(source);
    Clear();
    CopyFrom(aside);
    DeleteAndNull(&older);  // the aside copy has no parent: its attached node moves over here
    older = aside.older;
    aside.older = nullptr;
    return *this;
  }
  Clear();
  CopyFrom(source);
  return *this;
}

cVoData::~cVoData() {
  Clear();
  DeleteAndNull(&older);
}

void cVoData::ClearFields() {
  dataFlags = 0;
  type = 0;
  sourceWord = VO_ALL;
  processingState = VO_ALL;
  gridType = 0;
  xStart = 1.0;
  xEnd = 1.0;
  displayScale = 1.0;
  displayOffset = 0.0;
  for (f64& p : stepParameters) p = ___NAN;
}

void cVoData::Clear() {
  DeleteAll(true);
  parameters.Clear();
  FreeMatrix();
  Kill(typeName);
  Kill(experiment);
  Kill(fileName);
  Kill(folder);
  Kill(path);
  Kill(exportName);
  Kill(storedScript);
  Kill(xUnit);
  ClearFields();
}

void cVoData::SetXDisplay(const vo::DisplayAxis& axis) {
  displayScale = axis.scale;
  displayOffset = axis.offset;
  if (axis.unit) StringReplaceA(&xUnit, axis.unit);
  else Kill(xUnit);
}

void cVoData::SetType(u64 code) {
  type = code;
  Kill(typeName);
  typeName = CopyText(DataTypeName(code));
}

void cVoData::CopyArraysFrom(const cVoData& source, bool borrowMatrix) {
  FreeMatrix();
  rows = source.rows;
  points = source.points;
  if (!source.matrix) return;
  try {
    // A borrowed matrix is lent on only by its owner; the borrower holds the block as well.
    if (borrowMatrix && !source.matrixBorrowed) {
      matrix = static_cast<f64*>(HoldSharedBlock(source.matrix));
      matrixBorrowed = true;
    } else {
      matrix = CopyMatrix(source.matrix, rows * points);
      if (!matrix) throw std::bad_alloc();
    }
    results = CopyBlock(source.results, rows * kResultSlots);
    rowFlags = CopyBlock(source.rowFlags, rows);
    // A borrowing copy shares the point flags too; the node that writes them first takes a
    // copy of its own (OwnPointFlags).
    if (source.pointFlags && borrowMatrix) {
      pointFlags = static_cast<u32*>(HoldSharedBlock(source.pointFlags));
    } else if (source.pointFlags) {
      pointFlags = CopyPointFlags(source.pointFlags, points);
      if (!pointFlags) throw std::bad_alloc();
    }
  } catch (...) {
    FreeMatrix();  // the four arrays exist together or not at all
    throw;
  }
}

void cVoData::CopyFrom(const cVoData& source) { CopyFrom(source, false); }

cVoData* cVoData::NewBorrowingCopy(const cVoData& source) {
  std::unique_ptr<cVoData> copy(new cVoData(0));
  copy->CopyFrom(source, true);
  return copy.release();
}

void cVoData::CopyFrom(const cVoData& source, bool borrowMatrices) {
  if (&source == this) return;
  dataFlags = source.dataFlags;
  type = source.type;
  Kill(typeName);
  typeName = CopyText(source.typeName);
  Kill(experiment);
  experiment = CopyText(source.experiment);
  sourceWord = source.sourceWord;
  processingState = source.processingState;
  Kill(fileName);
  fileName = CopyText(source.fileName);
  Kill(folder);
  folder = CopyText(source.folder);
  Kill(path);
  path = CopyText(source.path);
  Kill(exportName);
  exportName = CopyText(source.exportName);
  parameters = source.parameters;
  Kill(storedScript);
  storedScript = CopyText(source.storedScript);
  gridType = source.gridType;
  xStart = source.xStart;
  xEnd = source.xEnd;
  displayScale = source.displayScale;
  displayOffset = source.displayOffset;
  Kill(xUnit);
  xUnit = CopyText(source.xUnit);
  CopyArraysFrom(source, borrowMatrices);
  std::memcpy(stepParameters, source.stepParameters, sizeof stepParameters);

  for (cVoData* child = source.FirstChild(); child; child = child->NextSibling())
    AddChild(borrowMatrices ? NewBorrowingCopy(*child) : new cVoData(*child));

  // A root's older link is its snapshot chain, which a copy never shares or duplicates: from
  // a root nothing is taken and this node keeps its own link. Any other node's older link is
  // its attached result node, which goes with the data.
  if (source.FindParent()) {
    DeleteAndNull(&older);
    if (source.older) older = borrowMatrices ? NewBorrowingCopy(*source.older) : new cVoData(*source.older);
  }
}

ErrorCode cVoData::OwnMatrices() {
  if (matrixBorrowed) {
    f64* own = CopyMatrixBlock(matrix, rows * points);
    if (!own) return VO_ERR_ALLOC;
    ReleaseSharedBlock(matrix);
    matrix = own;
    matrixBorrowed = false;
  }

  // As in a copy: the older link of a node in a tree is its attached node; a root's is its
  // snapshot chain, which is not this tree's.
  if (older && FindParent())
    if (ErrorCode status = older->OwnMatrices()) return status;
  for (cVoData* child = FirstChild(); child; child = child->NextSibling())
    if (ErrorCode status = child->OwnMatrices()) return status;
  return 0;
}

// ---- Tree ------------------------------------------------------------------------------------

void cVoData::AddChild(cVoData* child) {
  if (child && child != this) Append(child);
}

u64 cVoData::ChildCount() const { return count; }

cVoData* cVoData::FirstChild() const { return static_cast<cVoData*>(First()); }

cVoData* cVoData::LastChild() const { return static_cast<cVoData*>(walkLast); }

cVoData* cVoData::ChildAt(u64 i) const {
  if (i >= count) return nullptr;
  cVoData* child = FirstChild();
  for (; child && i; --i) child = child->NextSibling();
  return child;
}

cVoData* cVoData::NextSibling() const { return static_cast<cVoData*>(Next()); }

// Only cVoData nodes append children to a cVoData, but an item may sit in some other list.
cVoData* cVoData::FindParent() const { return dynamic_cast<cVoData*>(owner); }

cVoData* cVoData::FindRoot(u64* depth) {
  u64 steps = 0;
  cVoData* node = this;
  for (cVoData* parent = node->FindParent(); parent; parent = node->FindParent()) {
    node = parent;
    ++steps;
  }
  if (depth) *depth = steps;
  return node;
}

u64 cVoData::Depth() const {
  u64 depth = 0;
  for (cVoData* parent = FindParent(); parent; parent = parent->FindParent()) ++depth;
  return depth;
}

u64 cVoData::SiblingCount() const {
  const cVoData* parent = FindParent();
  return parent ? parent->ChildCount() : 0;
}

u64 cVoData::IndexAmongSiblings() const {
  u64 index = 0;
  for (cVoListItem* before = Previous(); before; before = before->Previous()) ++index;
  return index;
}

u64 cVoData::Height() const {
  u64 height = 0;
  for (cVoData* child = FirstChild(); child; child = child->NextSibling()) {
    const u64 h = child->Height() + 1;
    if (h > height) height = h;
  }
  return height;
}

cVoData* cVoData::FindWithParameters() {
  for (cVoData* node = this; node; node = node->FindParent())
    if (node->parameters.KeyCount() > 0) return node;
  return nullptr;
}

void cVoData::SetFlags(u32 bits, bool intoSubtree) {
  dataFlags |= bits;
  if (!intoSubtree) return;
  for (cVoData* child = FirstChild(); child; child = child->NextSibling()) child->SetFlags(bits, true);
}

void cVoData::ClearFlags(u32 bits, bool intoSubtree) {
  dataFlags &= ~bits;
  if (!intoSubtree) return;
  for (cVoData* child = FirstChild(); child; child = child->NextSibling()) child->ClearFlags(bits, true);
}

u64 cVoData::CountFlagged(u32 bits, u8* all) const {
  if (all) *all = 1;
  u64 flagged = 0;
  for (cVoData* child = FirstChild(); child; child = child->NextSibling()) {
    if (child->TestFlags(bits)) ++flagged;
    else if (all) *all = 0;
  }
  return flagged;
}
