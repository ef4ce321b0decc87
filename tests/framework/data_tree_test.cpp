/*
 * Tests the data-tree node type and the snapshot chain built on it: node defaults, type names,
 * tree-shape queries, flags, clearing, copying and assignment, then plain and borrowing snapshot
 * pushes, pops and the depth bound, and finally the undo, close and copy-from-older commands run
 * through LibCommand. BuildTree makes the fixed two-set tree that most tests start from.
 * ExpectSameNode compares two trees field by field and also requires that no text or block pointer
 * is shared. The command fixture records events through the global gEvents, which SetUp points at
 * the fixture's vector and TearDown resets, so CountingCallback may only push while a fixture is
 * alive.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/commands/lib_command.h"
#include "framework/data/snapshots.h"
#include "framework/data/vo_data.h"
#include "runtime/memory.h"
#include "runtime/shared_blocks.h"
#include "runtime/special_reals.h"
#include "runtime/strings.h"

using namespace vo;

namespace {

// ---- A data tree built by hand ---------------------------------------------------------------

// Bits equal means the same value, NaN included.
bool SameReal(f64 a, f64 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Two null pointers pass and a single null fails through EXPECT_EQ. Otherwise the pointers must
// differ and the contents match, so a shallow copy with equal text still fails.
template <typename C>
void ExpectSameText(const C* a, const C* b, const char* field) {
  if (!a || !b) {
    EXPECT_EQ(a, b) << field;
    return;
  }
  EXPECT_NE(a, b) << field << ": a copy must own its text";
  EXPECT_EQ(std::basic_string<C>(a), std::basic_string<C>(b)) << field;
}

// The same rule as for texts, but for n elements compared byte by byte with memcmp, so NaN entries
// with equal bits count as equal.
template <typename T>
void ExpectSameBlock(const T* a, const T* b, u64 n, const char* field) {
  if (!a || !b) {
    EXPECT_EQ(a, b) << field;
    return;
  }
  EXPECT_NE(a, b) << field << ": a copy must own its block";
  EXPECT_EQ(std::memcmp(a, b, n * sizeof(T)), 0) << field;
}

// Every field of two nodes and of their subtrees (and attached nodes) is equal, and nothing
// is shared between them.
void ExpectSameNode(const cVoData& a, const cVoData& b, bool followOlder) {
  EXPECT_EQ(a.dataFlags, b.dataFlags);
  ExpectSameText(a.typeName, b.typeName, "type name");
  EXPECT_EQ(a.type, b.type);
  ExpectSameText(a.experiment, b.experiment, "experiment");
  EXPECT_EQ(a.sourceWord, b.sourceWord);
  EXPECT_EQ(a.processingState, b.processingState);
  ExpectSameText(a.fileName, b.fileName, "file name");
  ExpectSameText(a.folder, b.folder, "folder");
  ExpectSameText(a.path, b.path, "path");
  ExpectSameText(a.exportName, b.exportName, "export name");
  EXPECT_EQ(a.parameters.KeyCount(), b.parameters.KeyCount());
  ExpectSameText(a.parameters.Text(), b.parameters.Text(), "parameters");
  ExpectSameText(a.storedScript, b.storedScript, "stored script");
  EXPECT_EQ(a.gridType, b.gridType);
  EXPECT_TRUE(SameReal(a.xStart, b.xStart));
  EXPECT_TRUE(SameReal(a.xEnd, b.xEnd));
  EXPECT_TRUE(SameReal(a.displayScale, b.displayScale));
  EXPECT_TRUE(SameReal(a.displayOffset, b.displayOffset));
  ExpectSameText(a.xUnit, b.xUnit, "x unit");
  // These are ASSERTs because the block sizes below are computed from a's dimensions; a mismatch
  // returns from this helper before any memcmp could read past the shorter block.
  ASSERT_EQ(a.rows, b.rows);
  ASSERT_EQ(a.points, b.points);
  ExpectSameBlock(a.matrix, b.matrix, a.rows * a.points, "matrix");
  // The results block holds kResultSlots entries per row, so its length is rows times
  // kResultSlots.
  ExpectSameBlock(a.results, b.results, a.rows * cVoData::kResultSlots, "results");
  ExpectSameBlock(a.rowFlags, b.rowFlags, a.rows, "row flags");
  // Point flags stay shared between a script run's tree and its snapshot until one writes them.
  if (a.pointFlags && a.pointFlags == b.pointFlags)
    EXPECT_GE(vo::SharedBlockHolders(a.pointFlags), 2u) << "point flags are shared only as a shared block";
  else
    ExpectSameBlock(a.pointFlags, b.pointFlags, a.points, "point flags");
  // Compared by bytes so that the NaN defaults of the step parameters compare equal, which ==
  // would not do.
  EXPECT_EQ(std::memcmp(a.stepParameters, b.stepParameters, sizeof a.stepParameters), 0);
  ASSERT_EQ(a.ChildCount(), b.ChildCount());
  // The loop stops at the shorter child list, but the child counts were asserted equal just above.
  // Children are always compared with followOlder true, so attached nodes such as a block's curve
  // are checked too.
  for (cVoData *x = a.FirstChild(), *y = b.FirstChild(); x && y; x = x->NextSibling(), y = y->NextSibling()) {
    EXPECT_NE(x, y);
    ExpectSameNode(*x, *y, true);
  }
  // Only the top call may skip older: for a root, older is the snapshot chain, which a copy does
  // not take along.
  if (followOlder) {
    ASSERT_EQ(a.older == nullptr, b.older == nullptr);
    if (a.older) {
      EXPECT_NE(a.older, b.older);
      ExpectSameNode(*a.older, *b.older, true);
    }
  }
}

// Three rows of four points. Row 0 holds 0..3, and row r>0 holds seed + 10r + p; with seed 101,
// row 1 is 111, 112, 113, 114. The ASSERT stops the fill if Allocate does not answer 0.
void FillBlock(cVoData* block, f64 seed) {
  ASSERT_EQ(block->Allocate(4, 3, 1, 0.0, 3.0), 0u);
  for (u64 r = 0; r < 3; ++r)
    for (u64 p = 0; p < 4; ++p) block->RowPointer(r)[p] = r == 0 ? static_cast<f64>(p) : seed + 10.0 * r + p;
  // Row 1's first step-result slot lies at index kResultSlots + SLOT_STEP_RESULT_0 of the flat
  // results block.
  block->results[1 * cVoData::kResultSlots + SLOT_STEP_RESULT_0] = seed;  // a stored result
  block->rowFlags[2] = ROW_RESULT;
  block->pointFlags[3] = 0x11;
  block->dataFlags = 0x1000000;
  block->stepParameters[0] = seed;
}

// A root with two sets of three blocks each; the sets carry texts and parameters, one block an
// attached curve.
cVoData* BuildTree() {
  auto* root = new cVoData(0);
  for (int s = 0; s < 2; ++s) {
    // The two sets get data flags 0x10 and 0x11, so the sets differ even in their flags.
    auto* set = new cVoData(0x10u + s);
    set->SetType(DATA_TYPE_BRUKER);
    set->experiment = NewCopyStringA(s ? "ledbpgp2s" : "stebpgp1s", 0, VO_ALL);
    set->fileName = NewCopyString(u"ser", 0, VO_ALL);
    set->folder = NewCopyString(u"/data/viza/", 0, VO_ALL);
    set->path = NewCopyString(u"/data/viza/ser", 0, VO_ALL);
    set->exportName = NewCopyString(u"/tmp/out.csv", 0, VO_ALL);
    set->storedScript = NewCopyStringA("#FOURIER, 1, 0, 1,,\r\n", 0, VO_ALL);
    set->xUnit = NewCopyStringA("Hz", 0, VO_ALL);
    set->sourceWord = 5 + s;
    set->processingState = 0;
    set->gridType = 2;
    set->xStart = 0.001;
    set->xEnd = 0.5 + s;
    set->displayScale = 2.0;
    set->displayOffset = -1.0;
    // The sets carry parameters and the blocks carry none, which FindWithParameters relies on
    // later.
    set->parameters.AppendKey("BINI", "0.001", nullptr);
    set->parameters.AppendKey("BEND", s ? "0.7" : "0.5", nullptr);
    set->parameters.AppendKey("NBLK", "3", nullptr);
    root->AddChild(set);
    for (int b = 0; b < 3; ++b) {
      auto* block = new cVoData(0);
      // Seeds 0, 1, 2 in set 0 and 100, 101, 102 in set 1, so no two blocks hold the same numbers.
      FillBlock(block, 100.0 * s + b);
      set->AddChild(block);
    }
  }
  // The last block of set 0 receives the attached curve, which the later tests find in that
  // block's older field.
  cVoData* curveHolder = root->FirstChild()->LastChild();
  const f64 x[] = {1, 2, 3}, y[] = {4, 5, 6};
  // A NaN in a step parameter makes the copies show that bit-equal NaNs survive the deep copy.
  curveHolder->stepParameters[0] = ___NAN;
  // The three x and y values become an attached node; the copy test later expects it to have 3
  // points.
  EXPECT_EQ(curveHolder->StoreAttachedCurve(x, y, 3), 0u);
  return root;
}

// ---- Construction and tree operations -----------------------------------------------------

TEST(DataNode, EmptyNodeFields) {
  cVoData node(0x42);
  EXPECT_EQ(node.dataFlags, 0x42u);
  // The list item's flags start at 0 even though the constructor argument 0x42 went into
  // dataFlags.
  EXPECT_EQ(node.flags, 0u);  // the list item's own flags stay apart from the node flags
  EXPECT_EQ(node.type, 0u);
  EXPECT_EQ(node.typeName, nullptr);
  EXPECT_EQ(node.sourceWord, VO_ALL);
  EXPECT_EQ(node.processingState, VO_ALL);
  EXPECT_EQ(node.gridType, 0u);
  EXPECT_EQ(node.xStart, 1.0);
  EXPECT_EQ(node.xEnd, 1.0);
  EXPECT_EQ(node.displayScale, 1.0);
  EXPECT_EQ(node.displayOffset, 0.0);
  EXPECT_EQ(node.rows, 0u);
  EXPECT_EQ(node.matrix, nullptr);
  // Every step parameter of a fresh node is NaN.
  for (f64 p : node.stepParameters) EXPECT_TRUE(rIsNAN(p));
  EXPECT_EQ(node.older, nullptr);
}

TEST(DataNode, TypeNames) {
  // Codes 0, 13, 16 and VO_ALL have no name, and DataTypeName answers null for them instead of a
  // text.
  const std::pair<u64, const char*> cases[] = {
      {1, "TEXT"},    {2, "JSON"},       {3, "XML"},         {4, "JCAMP"},       {5, "STELAR"},
      {6, "RS"},      {7, "OXFORD"},     {8, "BRUKER"},      {9, "VARIAN"},      {10, "EXCEL"},
      {11, "CLIPBOARD"}, {12, "SIMULATION"}, {14, "RELAXCURVE"}, {15, "FFCPROFILE"}, {0, nullptr},
      {13, nullptr},  {16, nullptr},     {VO_ALL, nullptr}};
  for (const auto& [code, name] : cases) {
    if (name) EXPECT_STREQ(DataTypeName(code), name) << code;
    else EXPECT_EQ(DataTypeName(code), nullptr) << code;
  }
  cVoData node;
  node.SetType(DATA_TYPE_JCAMP);
  ASSERT_NE(node.typeName, nullptr);
  EXPECT_STREQ(node.typeName, "JCAMP");
  EXPECT_NE(node.typeName, DataTypeName(DATA_TYPE_JCAMP));  // an owned copy
}

TEST(DataNode, TreeShapeQueries) {
  // Height counts the levels below a node and Depth counts the levels above it: a block is at
  // height 0 and depth 2.
  cVoData* root = BuildTree();
  cVoData* set1 = root->ChildAt(1);
  ASSERT_NE(set1, nullptr);
  cVoData* block = set1->ChildAt(2);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(root->ChildAt(2), nullptr);
  EXPECT_EQ(set1->ChildAt(3), nullptr);
  EXPECT_EQ(root->Height(), 2u);
  EXPECT_EQ(set1->Height(), 1u);
  EXPECT_EQ(block->Height(), 0u);
  EXPECT_EQ(block->Depth(), 2u);
  EXPECT_EQ(root->Depth(), 0u);
  // steps is preset to 99 to show that FindRoot always writes the step count, including 0 for the
  // root itself.
  u64 steps = 99;
  EXPECT_EQ(block->FindRoot(&steps), root);
  EXPECT_EQ(steps, 2u);
  EXPECT_EQ(root->FindRoot(&steps), root);
  EXPECT_EQ(steps, 0u);
  EXPECT_EQ(block->FindParent(), set1);
  EXPECT_EQ(root->FindParent(), nullptr);
  // SiblingCount counts every child of the parent, the node included; a root without a parent
  // answers 0.
  EXPECT_EQ(block->SiblingCount(), 3u);
  EXPECT_EQ(root->SiblingCount(), 0u);
  EXPECT_EQ(block->IndexAmongSiblings(), 2u);
  EXPECT_EQ(set1->IndexAmongSiblings(), 1u);
  EXPECT_EQ(set1->FirstChild(), set1->ChildAt(0));
  EXPECT_EQ(set1->LastChild(), block);
  EXPECT_EQ(block->FindWithParameters(), set1);  // blocks have none, their set has
  EXPECT_EQ(root->FindWithParameters(), nullptr);
  // Adding a null child is ignored and leaves the count at 2.
  root->AddChild(nullptr);
  EXPECT_EQ(root->ChildCount(), 2u);
  delete root;
}

TEST(DataNode, FlagsIntoSubtreeAndCounting) {
  cVoData* root = BuildTree();
  cVoData* set0 = root->FirstChild();
  // With false, the flag goes on this node only; with true, it also goes into the subtree.
  set0->SetFlags(0x100, false);
  EXPECT_EQ(set0->TestFlags(0x100), 0x100u);
  EXPECT_EQ(set0->FirstChild()->TestFlags(0x100), 0u);
  set0->SetFlags(0x200, true);
  // all is preset to 9 so the test shows that CountFlagged writes it, as 1 when all three blocks
  // carry the flag and as 0 once one does not.
  u8 all = 9;
  EXPECT_EQ(set0->CountFlagged(0x200, &all), 3u);
  EXPECT_EQ(all, 1);
  set0->ChildAt(1)->ClearFlags(0x200, false);
  EXPECT_EQ(set0->CountFlagged(0x200, &all), 2u);
  EXPECT_EQ(all, 0);
  set0->ClearFlags(0x200, true);
  // Null is accepted for the all pointer. Clearing 0x200 through the subtree leaves the set's
  // separate 0x100 in place.
  EXPECT_EQ(set0->CountFlagged(0x200 | 0x100, nullptr), 0u);
  EXPECT_EQ(set0->TestFlags(0x100), 0x100u);
  delete root;
}

TEST(DataNode, ClearEmptiesEverythingButTheOlderNode) {
  cVoData* root = BuildTree();
  cVoData* set0 = root->FirstChild();
  cVoData* holder = set0->LastChild();
  cVoData* attached = holder->older;
  ASSERT_NE(attached, nullptr);
  // Clear empties the matrix and size and resets dataFlags to 0, but keeps older, so the attached
  // curve stays linked to the holder.
  holder->Clear();
  EXPECT_EQ(holder->older, attached);
  EXPECT_EQ(holder->rows, 0u);
  EXPECT_EQ(holder->matrix, nullptr);
  EXPECT_EQ(holder->dataFlags, 0u);
  // Clearing a set removes its children and returns the counter, the parameters, the texts, the
  // state and xStart to the constructor's values.
  set0->Clear();
  EXPECT_EQ(set0->ChildCount(), 0u);
  EXPECT_EQ(set0->serialCounter, 0u);
  EXPECT_EQ(set0->parameters.KeyCount(), 0u);
  EXPECT_EQ(set0->experiment, nullptr);
  EXPECT_EQ(set0->typeName, nullptr);
  EXPECT_EQ(set0->processingState, VO_ALL);
  EXPECT_EQ(set0->xStart, 1.0);
  delete root;
}

// ---- Copies --------------------------------------------------------------------------------

TEST(DataNode, DeepCopyOfARootHasTheSameShapeAndNoOlderChain) {
  cVoData* root = BuildTree();
  // A root's older is its snapshot chain. This node is attached only to show that copy
  // construction leaves it behind.
  root->older = new cVoData(0);  // pretend a snapshot lies behind it
  // The copy starts with a null older, so the comparison below is made with followOlder false.
  cVoData copy(*root);
  EXPECT_EQ(copy.older, nullptr);
  ExpectSameNode(copy, *root, false);
  EXPECT_EQ(copy.Height(), 2u);
  // The attached curve of a block travels with the copy.
  ASSERT_NE(copy.FirstChild()->LastChild()->older, nullptr);
  EXPECT_EQ(copy.FirstChild()->LastChild()->older->points, 3u);
  delete root;
}

TEST(DataNode, CopyKeepsASizeWithoutStorage) {
  cVoData node;
  ASSERT_EQ(node.Allocate(0, 3, 1, 0.0, 1.0), 0u);  // three rows of no points: no arrays
  cVoData copy(node);
  EXPECT_EQ(copy.rows, 3u);
  EXPECT_EQ(copy.points, 0u);
  EXPECT_EQ(copy.matrix, nullptr);
  EXPECT_EQ(copy.results, nullptr);
}

TEST(DataNode, AssignmentReplacesTheContentAndKeepsThePlaceInTheTree) {
  cVoData* root = BuildTree();
  cVoData* set0 = root->ChildAt(0);
  cVoData* set1 = root->ChildAt(1);
  *set1 = *set0;
  EXPECT_EQ(root->ChildAt(1), set1);
  EXPECT_EQ(set1->FindParent(), root);
  ExpectSameNode(*set1, *set0, true);
  *set1 = *set1;  // self-assignment changes nothing
  ExpectSameNode(*set1, *set0, true);
  delete root;
}

// A node assigned from one of its own descendants: the source is copied before the clear
// would destroy it.
TEST(DataNode, AssignmentFromADescendant) {
  cVoData* root = BuildTree();
  cVoData* set0 = root->FirstChild();
  // The reference is taken first because after the assignment the last child no longer exists in
  // the tree.
  cVoData reference(*set0->LastChild());
  *set0 = *set0->LastChild();
  ExpectSameNode(*set0, reference, true);
  EXPECT_EQ(set0->FindParent(), root);
  delete root;
}

// ---- Snapshots -----------------------------------------------------------------------------

TEST(Snapshots, PushThenPopGivesTheFirstRootBack) {
  cVoData* first = BuildTree();
  cVoData* root = first;
  // Push makes root point at a deep copy whose older is the previous root, and answers that copy.
  cVoData* copy = PushDataSnapshot(&root);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(root, copy);
  EXPECT_EQ(copy->older, first);
  EXPECT_EQ(SnapshotDepth(root), 1u);
  ExpectSameNode(*copy, *first, false);
  // Pop sets root back to the older node and answers it.
  EXPECT_EQ(PopDataSnapshot(&root), first);
  EXPECT_EQ(root, first);
  // At the bottom of the chain, pop answers null and leaves root unchanged. A null root, or a null
  // pointer to a root, makes push and pop answer null.
  EXPECT_EQ(PopDataSnapshot(&root), nullptr);  // nothing older
  EXPECT_EQ(root, first);
  cVoData* none = nullptr;
  EXPECT_EQ(PushDataSnapshot(&none), nullptr);
  EXPECT_EQ(PopDataSnapshot(&none), nullptr);
  EXPECT_EQ(PushDataSnapshot(nullptr), nullptr);
  delete root;
}

// Walks two trees of one shape node by node, attached nodes included, and calls visit on
// each pair.
template <typename Visit>
void ForEachPair(const cVoData& a, const cVoData& b, Visit visit) {
  visit(a, b);
  for (cVoData *x = a.FirstChild(), *y = b.FirstChild(); x && y; x = x->NextSibling(), y = y->NextSibling())
    ForEachPair(*x, *y, visit);
  // Attached nodes are followed only below the root, because a root's older is its snapshot chain,
  // not an attached curve.
  if (a.FindParent() && a.older && b.older) ForEachPair(*a.older, *b.older, visit);
}

// The snapshot of a script run lends its matrices to the new root: every node of the root
// reads its twin's matrix until it is given its own, and the lender is neither freed nor
// written through the borrower, whether the borrower is kept (and owns its matrices) or
// dropped again.
TEST(Snapshots, BorrowingPushLendsTheMatricesUntilTheRootOwnsThem) {
  cVoData* first = BuildTree();
  // An independent deep copy, used at the end to show that the lender was never written through a
  // borrower.
  const cVoData original(*first);
  cVoData* root = first;
  ASSERT_NE(PushBorrowingSnapshot(&root), nullptr);
  EXPECT_EQ(root->older, first);
  u64 borrowed = 0;
  ForEachPair(*root, *first, [&](const cVoData& borrower, const cVoData& lender) {
    EXPECT_EQ(borrower.matrix, lender.matrix);
    // A node is marked as borrowing exactly when its twin has a matrix to lend; sets and the root
    // hold none.
    EXPECT_EQ(borrower.matrixBorrowed, lender.matrix != nullptr);
    EXPECT_FALSE(lender.matrixBorrowed);
    if (lender.results) {
      EXPECT_NE(borrower.results, lender.results) << "only the matrix is lent";
    }
    borrowed += borrower.matrixBorrowed;
  });
  // Seven borrowers: the six blocks and the curve attached to set 0's last block.
  EXPECT_EQ(borrowed, 7u) << "six blocks and the attached curve";

  // A copy of a borrowing tree owns what it holds; it does not lend on.
  {
    const cVoData copy(*root);
    ForEachPair(copy, *first, [](const cVoData& c, const cVoData&) { EXPECT_FALSE(c.matrixBorrowed); });
    ExpectSameNode(copy, *first, false);
  }

  // OwnMatrices answers 0 on success. Afterwards no node in the tree borrows, yet every value
  // still equals the lender's.
  ASSERT_EQ(root->OwnMatrices(), 0u);
  ForEachPair(*root, *first, [](const cVoData& own, const cVoData&) { EXPECT_FALSE(own.matrixBorrowed); });
  ExpectSameNode(*root, *first, false);  // equal values, no matrix shared
  // These writes go into the matrices the root now owns. The final comparison with original shows
  // they never reach first.
  root->FirstChild()->FirstChild()->RowPointer(1)[0] = -1.0;
  root->FirstChild()->LastChild()->older->RowPointer(1)[0] = -1.0;
  // The point flags are shared still: a node writes them only once they are its own.
  cVoData* flagged = root->FirstChild()->FirstChild();
  EXPECT_EQ(flagged->pointFlags, first->FirstChild()->FirstChild()->pointFlags);
  // OwnPointFlags answers 0 and gives the node its own copy with the same contents, which still
  // holds FillBlock's 0x11. Only after this may the node write its flags.
  ASSERT_EQ(flagged->OwnPointFlags(), 0u);
  EXPECT_NE(flagged->pointFlags, first->FirstChild()->FirstChild()->pointFlags);
  EXPECT_EQ(flagged->pointFlags[3], 0x11u);
  flagged->pointFlags[3] = 0x22;
  ExpectSameNode(*first, original, false);

  // Dropped before it owns anything, the borrower leaves the lender whole.
  ASSERT_EQ(PopDataSnapshot(&root), first);
  ASSERT_NE(PushBorrowingSnapshot(&root), nullptr);
  ASSERT_EQ(PopDataSnapshot(&root), first);
  ExpectSameNode(*first, original, false);
  EXPECT_EQ(PushBorrowingSnapshot(nullptr), nullptr);
  // After the pops, root equals first again, so deleting first releases the whole remaining tree.
  delete first;
}

// The chain keeps kMaxSnapshotDepth older snapshots: each push beyond that drops the oldest
// one above the bottom, so the data as loaded (state 0) can always be restored.
TEST(Snapshots, ChainDepthIsBoundedByDroppingTheOldestAboveTheBottom) {
  cVoData* root = new cVoData(0);
  root->processingState = 0;
  // Five pushes past the limit, so the oldest non-bottom snapshot is dropped five times.
  const u64 pushes = kMaxSnapshotDepth + 5;
  for (u64 i = 1; i <= pushes; ++i) {
    ASSERT_NE(PushDataSnapshot(&root), nullptr);
    root->processingState = i;
    // The depth rises by one per push until it reaches kMaxSnapshotDepth, then stays there.
    EXPECT_EQ(SnapshotDepth(root), i < kMaxSnapshotDepth ? i : kMaxSnapshotDepth);
  }
  // From newest to oldest: pushes, pushes - 1, ..., pushes - kMaxSnapshotDepth + 1, then 0.
  u64 expected = pushes;
  const cVoData* node = root;
  // Walking kMaxSnapshotDepth nodes from the root reads states pushes down to 6, because pushes
  // minus kMaxSnapshotDepth plus 1 equals 6. Next comes the bottom node with state 0.
  for (u64 k = 0; k < kMaxSnapshotDepth; ++k, node = node->older) EXPECT_EQ(node->processingState, expected--);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->processingState, 0u);
  EXPECT_EQ(node->older, nullptr);
  // Popping until null leaves the bottom node, the data as loaded, as the root.
  while (PopDataSnapshot(&root)) {
  }
  EXPECT_EQ(root->processingState, 0u);
  delete root;
}

// ---- Snapshot commands ---------------------------------------------------------------------

std::vector<u32>* gEvents = nullptr;

u64 CountingCallback(u32 event, AppContext*) {
  // Begin and end events are left out, so a test sees only the events a command reports about the
  // data.
  if (gEvents && event != EV_COMMAND_BEGIN && event != EV_COMMAND_END) gEvents->push_back(event);
  return 0;
}

class SnapshotCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    gEvents = &events;
    // LC_CREATE with a null context answers a new context.
    context = LibCommand(LC_CREATE, nullptr);
    ASSERT_NE(context, nullptr);
    context->callback = CountingCallback;
    context->dataRoot = BuildTree();
  }
  void TearDown() override {
    LibCommand(LC_FREE, context);
    gEvents = nullptr;
  }
  // The events are cleared before each command, so a test's expectations cover only that one
  // command.
  u64 Command(u32 code, u64 argument = 0) {
    events.clear();
    context->argument = argument;
    LibCommand(code, context);
    return context->result;
  }
  std::vector<u32> events;
  AppContext* context = nullptr;
};

// A snapshot pushed, the copy changed in every way a step might change it, and undo brings
// back the original exactly.
TEST_F(SnapshotCommands, UndoRestoresTheOriginalExactly) {
  // The reference is copied before the push, so it holds the tree undo must bring back.
  const cVoData reference(*context->dataRoot);
  ASSERT_NE(PushDataSnapshot(&context->dataRoot), nullptr);
  cVoData* current = context->dataRoot;
  cVoData* set0 = current->FirstChild();
  set0->processingState = 1;
  set0->parameters.SetKey("BEND", "0.9");
  cVoData* block = set0->FirstChild();
  block->RowPointer(1)[2] = -7.5;
  block->results[5] = 3.25;
  // Each following line changes the copy in a different way: the size, the children, the text
  // ownership and a text's contents.
  block->ResizePoints(1, 0);
  delete set0->LastChild();
  set0->AddChild(new cVoData(0x4000000));
  Kill(set0->experiment);
  current->ChildAt(1)->xUnit[0] = 'k';

  // Undo answers 1, sends EV_UNDONE exactly once, and leaves a root with no older snapshot.
  EXPECT_EQ(Command(LC_UNDO), 1u);
  EXPECT_EQ(context->status, 0u);
  EXPECT_EQ(events, std::vector<u32>{EV_UNDONE});
  ASSERT_NE(context->dataRoot, nullptr);
  EXPECT_EQ(context->dataRoot->older, nullptr);
  ExpectSameNode(*context->dataRoot, reference, false);

  // A second undo finds no snapshot, answers 0 and sends nothing.
  EXPECT_EQ(Command(LC_UNDO), 0u);  // nothing left
  EXPECT_EQ(context->status, 0u);
  EXPECT_TRUE(events.empty());
}

TEST_F(SnapshotCommands, UndoWithoutDataAnswersZero) {
  LibCommand(LC_CLOSE_DATA, context);
  // The result is preset to 55 so that a zero answer shows undo wrote it even without data.
  context->result = 55;
  EXPECT_EQ(Command(LC_UNDO), 0u);
  EXPECT_TRUE(events.empty());
}

// The processing-state word travels with its snapshot: undo brings the earlier state back.
TEST_F(SnapshotCommands, ProcessingStateTravelsWithTheSnapshot) {
  cVoData*& root = context->dataRoot;
  root->ChildAt(0)->processingState = 0;
  PushDataSnapshot(&root);
  root->ChildAt(0)->processingState = 1;  // after FID processing
  PushDataSnapshot(&root);
  root->ChildAt(0)->processingState = 2;  // after the VIZA transform
  // Two undos restore the states in reverse order, 1 and then 0; a third finds no snapshot.
  const u64 expected[] = {1, 0};
  for (u64 state : expected) {
    EXPECT_EQ(Command(LC_UNDO), 1u);
    EXPECT_EQ(root->ChildAt(0)->processingState, state);
  }
  EXPECT_EQ(Command(LC_UNDO), 0u);
}

TEST_F(SnapshotCommands, CloseDataReleasesEverythingAndTellsOnce) {
  for (int i = 0; i < 3; ++i) PushDataSnapshot(&context->dataRoot);
  EXPECT_EQ(SnapshotDepth(context->dataRoot), 3u);
  // Closing releases the root together with its three snapshots and sends EV_DATA_CLOSED once.
  // Closing again with no data sends nothing and sets no error.
  Command(LC_CLOSE_DATA);
  EXPECT_EQ(context->dataRoot, nullptr);
  EXPECT_EQ(events, std::vector<u32>{EV_DATA_CLOSED});
  Command(LC_CLOSE_DATA);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(context->status, 0u);
}

TEST_F(SnapshotCommands, QuietCloseSendsNothing) {
  // CTX_QUIET keeps the close from sending its event.
  context->flags = CTX_QUIET;
  Command(LC_CLOSE_DATA);
  EXPECT_EQ(context->dataRoot, nullptr);
  EXPECT_TRUE(events.empty());
}

TEST_F(SnapshotCommands, CopyFromOlderTakesTheNextOlderSet) {
  cVoData*& root = context->dataRoot;
  // Copied before the push, so it equals the set as it lies in the older snapshot.
  const cVoData before(*root->ChildAt(1));
  PushDataSnapshot(&root);
  root->ChildAt(1)->processingState = 1;
  root->ChildAt(1)->FirstChild()->RowPointer(1)[0] = 1e9;
  cVoData* set = root->ChildAt(1);
  // The argument is the set index. The set keeps its place and pointer, takes the content of its
  // twin in the next older snapshot, and the chain is left as it was.
  Command(LC_COPY_FROM_OLDER, 1);
  EXPECT_EQ(context->status, 0u);
  EXPECT_EQ(root->ChildAt(1), set);
  ExpectSameNode(*set, before, true);
  EXPECT_EQ(SnapshotDepth(root), 1u);  // the chain is kept
  // A set index with no such set changes nothing and sets no error.
  Command(LC_COPY_FROM_OLDER, 7);       // no such set: nothing
  EXPECT_EQ(context->status, 0u);
}

TEST_F(SnapshotCommands, CopyFromOldestAfterThreeRunsRestoresTheSetBeforeTheFirst) {
  cVoData*& root = context->dataRoot;
  const cVoData before(*root->ChildAt(0));
  for (u64 run = 1; run <= 3; ++run) {
    PushDataSnapshot(&root);
    root->ChildAt(0)->processingState = run;
    root->ChildAt(0)->parameters.SetKey("RUN", run == 1 ? "1" : run == 2 ? "2" : "3");
  }
  // After three runs, the oldest snapshot holds set 0 as it was before the first run.
  Command(LC_COPY_FROM_OLDEST, 0);
  ExpectSameNode(*root->ChildAt(0), before, true);
  EXPECT_EQ(SnapshotDepth(root), 3u);
  // Without older snapshots there is nothing to take.
  LibCommand(LC_CLOSE_DATA, context);
  // A fresh tree has no snapshots, so copying from the oldest leaves state 9 in place.
  context->dataRoot = BuildTree();
  context->dataRoot->ChildAt(0)->processingState = 9;
  Command(LC_COPY_FROM_OLDEST, 0);
  EXPECT_EQ(context->dataRoot->ChildAt(0)->processingState, 9u);
}

}  // namespace
