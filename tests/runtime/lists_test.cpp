/*
 * Checks the intrusive list and tree runtime. cVoList links, numbers and owns cVoListItem objects,
 * and cVoForest holds cVoTreeNode roots whose children sit in each node's own list. Item and Node
 * push their name into a shared Log when destroyed, so each case can assert both link order and
 * destruction order. Names and NamesBackwards read a list through First/Next and
 * walkLast/Previous, so both directions of the chain are checked. ForestFixture builds one fixed
 * forest before each tree case and deletes it afterwards unless the case already did.
 */
#include "runtime/lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Items and nodes that write their name into a shared log when destroyed.
struct Log {
  // Names in the order their destructors ran. Node::Command also appends here, so a case clears it
  // before reading only one kind of entry.
  std::vector<std::string> destroyed;
};

struct Item : cVoListItem {
  // itemFlags goes straight to the base, so a case can mark an item with VO_ITEM_NOT_OWNED or
  // VO_ITEM_NEVER_UNLINKED at construction.
  Item(Log* log, std::string name, u32 itemFlags = 0) : cVoListItem(itemFlags), log(log), name(std::move(name)) {}
  // Runs before the base destructor, so the log records this name before the item leaves its list.
  // The Log must outlive every Item.
  ~Item() override { log->destroyed.push_back(name); }
  Log* log;
  std::string name;
};

struct Node : cVoTreeNode {
  // A non-null parent appends the node to that parent's children. A null parent leaves it free for
  // cVoForest::Append.
  Node(Log* log, std::string name, cVoTreeNode* parent) : cVoTreeNode(parent), log(log), name(std::move(name)) {}
  ~Node() override { log->destroyed.push_back(name); }
  u32 Command(u32 command, u64 argument) override {
    log->destroyed.push_back("cmd " + name);  // reused as a visit log
    // Answers command + argument only when answerFor equals the node's own name, and 0 otherwise.
    // With command 5 and argument 1 that is 6, the value BroadcastCommand returns once a2 answers.
    return name == answerFor ? command + u32(argument) : 0;
  }
  Log* log;
  std::string name;
  std::string answerFor;
};

std::vector<std::string> Names(const cVoList& list) {
  std::vector<std::string> names;
  // The static_cast assumes every item in the list is an Item.
  for (cVoListItem* i = list.First(); i; i = i->Next()) names.push_back(static_cast<Item*>(i)->name);
  return names;
}

std::vector<std::string> NamesBackwards(const cVoList& list) {
  std::vector<std::string> names;
  // Walks back from walkLast through Previous, so a broken back link shows up as a mismatch with
  // Names.
  for (cVoListItem* i = list.walkLast; i; i = i->Previous()) names.push_back(static_cast<Item*>(i)->name);
  return names;
}

using Names_t = std::vector<std::string>;

TEST(VoList, AppendKeepsOrderAndNumbersFromOne) {
  Log log;
  {
    cVoList list;
    auto* a = new Item(&log, "a");
    // An unlinked item carries id 0xFFFFFFFF. Append returns status 0 and numbers items from 1.
    EXPECT_EQ(a->id, 0xFFFFFFFFu);
    EXPECT_EQ(list.Append(a), 0u);
    list.Append(new Item(&log, "b"));
    list.Append(new Item(&log, "c"));
    EXPECT_EQ(Names(list), (Names_t{"a", "b", "c"}));
    EXPECT_EQ(NamesBackwards(list), (Names_t{"c", "b", "a"}));
    EXPECT_EQ(list.count, 3u);
    EXPECT_EQ(a->id, 1u);
    EXPECT_EQ(list.First()->Next()->id, 2u);
    EXPECT_EQ(a->owner, &list);
    // Appending null is accepted with status 0 and changes nothing.
    EXPECT_EQ(list.Append(nullptr), 0u);
    EXPECT_EQ(list.count, 3u);
    EXPECT_TRUE(log.destroyed.empty());
  }
  // The list owns its items and destroys them from the last appended to the first.
  EXPECT_EQ(log.destroyed, (Names_t{"c", "b", "a"}));
}

TEST(VoList, DeleteAllContinuesOrRestartsNumbering) {
  Log log;
  cVoList list;
  list.Append(new Item(&log, "a"));
  list.Append(new Item(&log, "b"));
  // DeleteAll(false) destroys the items but keeps counting. removalCounter records the two
  // removals and the next id continues the serial count, so c gets 3.
  EXPECT_EQ(list.DeleteAll(false), 0u);
  EXPECT_EQ(list.count, 0u);
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.removalCounter, 2u);
  auto* c = new Item(&log, "c");
  list.Append(c);
  EXPECT_EQ(c->id, 3u);
  // DeleteAll(true) also resets serialCounter and removalCounter, so numbering restarts at 1 for
  // d.
  list.DeleteAll(true);
  EXPECT_EQ(list.serialCounter, 0u);
  EXPECT_EQ(list.removalCounter, 0u);
  auto* d = new Item(&log, "d");
  list.Append(d);
  EXPECT_EQ(d->id, 1u);
  // d is still linked here and is destroyed with the list only after this check.
  EXPECT_EQ(log.destroyed, (Names_t{"b", "a", "c"}));
}

TEST(VoList, ReappendMovesToEndWithNewId) {
  Log log;
  cVoList list;
  auto* a = new Item(&log, "a");
  list.Append(a);
  list.Append(new Item(&log, "b"));
  // Appending an item already in the list unlinks it, which counts one removal. It is then
  // relinked at the end with a fresh serial: 3, after a=1 and b=2.
  list.Append(a);
  EXPECT_EQ(Names(list), (Names_t{"b", "a"}));
  EXPECT_EQ(NamesBackwards(list), (Names_t{"a", "b"}));
  EXPECT_EQ(list.count, 2u);
  EXPECT_EQ(list.serialCounter, 3u);
  EXPECT_EQ(list.removalCounter, 1u);
  EXPECT_EQ(a->id, 3u);
}

TEST(VoList, AppendMovesItemBetweenLists) {
  Log log;
  cVoList one, two;
  auto* a = new Item(&log, "a");
  one.Append(new Item(&log, "x"));
  one.Append(a);
  one.Append(new Item(&log, "y"));
  // Moving to another list counts as a removal in one and a new serial in two, so a's id restarts
  // from two's counter at 1.
  two.Append(a);
  EXPECT_EQ(Names(one), (Names_t{"x", "y"}));
  EXPECT_EQ(NamesBackwards(one), (Names_t{"y", "x"}));
  EXPECT_EQ(one.count, 2u);
  EXPECT_EQ(one.removalCounter, 1u);
  EXPECT_EQ(a->owner, &two);
  EXPECT_EQ(a->id, 1u);
  EXPECT_EQ(two.count, 1u);
}

TEST(VoList, DeleteItemStatuses) {
  Log log;
  cVoList one, two;
  auto* a = new Item(&log, "a");
  auto* free = new Item(&log, "free");
  one.Append(a);
  EXPECT_EQ(one.DeleteItem(nullptr), 0u);
  // Status 12 comes back both for an item of another list and for a free item. Neither one is
  // destroyed or unlinked.
  EXPECT_EQ(two.DeleteItem(a), 12u);
  EXPECT_EQ(two.DeleteItem(free), 12u);
  EXPECT_EQ(one.count, 1u);
  EXPECT_TRUE(log.destroyed.empty());
  EXPECT_EQ(one.DeleteItem(a), 0u);
  EXPECT_EQ(log.destroyed, (Names_t{"a"}));
  EXPECT_EQ(one.count, 0u);
  // free was never linked, so the case deletes it itself.
  delete free;
}

TEST(VoList, NotOwnedItemsStayAlive) {
  Log log;
  // VO_ITEM_NOT_OWNED marks an item the list never deletes. The extra flag bits check that flags
  // survive removal untouched.
  Item kept(&log, "kept", VO_ITEM_NOT_OWNED | 0x5);
  {
    cVoList list;
    list.Append(new Item(&log, "owned"));
    list.Append(&kept);
    // DeleteItem on a not-owned item only unlinks it: owner becomes null and id returns to
    // 0xFFFFFFFF, but the object stays alive.
    EXPECT_EQ(list.DeleteItem(&kept), 0u);
    EXPECT_EQ(kept.owner, nullptr);
    EXPECT_EQ(kept.id, 0xFFFFFFFFu);
    EXPECT_EQ(kept.flags, VO_ITEM_NOT_OWNED | 0x5u);
    EXPECT_EQ(list.count, 1u);
    // Relinked so that the list's destructor has to deal with it.
    list.Append(&kept);
  }
  // Destroying the list unlinked the kept item and destroyed only the owned one.
  EXPECT_EQ(log.destroyed, (Names_t{"owned"}));
  EXPECT_EQ(kept.owner, nullptr);
}

TEST(VoList, DestroyedItemUnlinksItself) {
  Log log;
  cVoList list;
  auto* a = new Item(&log, "a");
  auto* b = new Item(&log, "b");
  auto* c = new Item(&log, "c");
  list.Append(a);
  list.Append(b);
  list.Append(c);
  // Deleting b directly unlinks it from both directions of the chain and lowers count.
  delete b;
  EXPECT_EQ(Names(list), (Names_t{"a", "c"}));
  EXPECT_EQ(NamesBackwards(list), (Names_t{"c", "a"}));
  EXPECT_EQ(list.count, 2u);
  delete a;
  delete c;
  // After the last item goes, every head and tail pointer, including first and last, is null.
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.walkLast, nullptr);
  EXPECT_EQ(list.first, nullptr);
  EXPECT_EQ(list.last, nullptr);
}

TEST(VoList, FindItemReturnsLatestMatch) {
  Log log;
  cVoList list;
  list.Append(new Item(&log, "x"));
  auto* first = new Item(&log, "m");
  auto* second = new Item(&log, "m");
  list.Append(first);
  list.Append(second);
  list.Append(new Item(&log, "y"));
  // The predicate gets the item and the context pointer passed to FindItem. Here the context is
  // the name to match.
  auto isM = [](cVoListItem* i, void* ctx) { return static_cast<Item*>(i)->name == *static_cast<std::string*>(ctx); };
  std::string m = "m", z = "z";
  // Two items match, and FindItem returns the one appended later.
  EXPECT_EQ(list.FindItem(isM, &m), second);
  EXPECT_EQ(list.FindItem(isM, &z), nullptr);
}

// The never-unlinked mark: Unlink leaves such an item alone, and the list refuses to relink
// or destroy it while it is linked, so no chain is left pointing at a moved or freed item.
TEST(VoList, NeverUnlinkedItemsAreRefusedNotDangling) {
  Log log;
  auto* one = new cVoList;
  cVoList two;
  auto* pinned = new Item(&log, "pinned");
  one->Append(new Item(&log, "a"));
  one->Append(pinned);
  // The mark is set after linking, so pinned is already in one's chain.
  pinned->flags |= VO_ITEM_NEVER_UNLINKED;
  // Unlink leaves a marked item in place, with owner still one.
  pinned->Unlink();
  EXPECT_EQ(pinned->owner, one);
  // Appending to either list is refused with VO_LIST_ITEM_PINNED, and both lists stay as they
  // were.
  EXPECT_EQ(two.Append(pinned), VO_LIST_ITEM_PINNED);
  EXPECT_EQ(one->Append(pinned), VO_LIST_ITEM_PINNED);
  EXPECT_EQ(two.count, 0u);
  EXPECT_EQ(one->DeleteItem(pinned), VO_LIST_ITEM_PINNED);
  // DeleteAll destroys the other item, a, but returns VO_LIST_ITEM_PINNED and keeps pinned linked.
  EXPECT_EQ(one->DeleteAll(false), VO_LIST_ITEM_PINNED);
  EXPECT_EQ(Names(*one), (Names_t{"pinned"}));
  EXPECT_EQ(log.destroyed, (Names_t{"a"}));
  delete one;  // the owned pinned item is detached and destroyed with its list
  EXPECT_EQ(log.destroyed, (Names_t{"a", "pinned"}));

  // A pinned item that is destroyed still leaves its list.
  cVoList three;
  auto* p = new Item(&log, "p", VO_ITEM_NEVER_UNLINKED);
  three.Append(new Item(&log, "q"));
  three.Append(p);
  // Destroying a marked item still takes it out of the chain and lowers count.
  delete p;
  EXPECT_EQ(Names(three), (Names_t{"q"}));
  EXPECT_EQ(three.count, 1u);
}

// A three-level tree:   r1 -> (a -> (a1, a2), b)     r2 -> (c)
struct ForestFixture : ::testing::Test {
  Log log;
  // Allocated with new so DestructionOrder can delete it early and null the pointer before
  // TearDown runs.
  cVoForest* forest = new cVoForest;
  Node *r1, *a, *a1, *a2, *b, *r2, *c;
  // Ids are per children list: a1 and a2 get 1 and 2 within a's children.
  void SetUp() override {
    r1 = new Node(&log, "r1", nullptr);
    forest->Append(r1);
    a = new Node(&log, "a", r1);
    a1 = new Node(&log, "a1", a);
    a2 = new Node(&log, "a2", a);
    b = new Node(&log, "b", r1);
    r2 = new Node(&log, "r2", nullptr);
    forest->Append(r2);
    c = new Node(&log, "c", r2);
  }
  void TearDown() override { delete forest; }

  // Follows NextInPreorder from the start node. root bounds the walk to that subtree, and null
  // lets it continue through the following roots of the forest.
  Names_t Walk(cVoTreeNode* from, cVoTreeNode* root) {
    Names_t names;
    for (cVoTreeNode* n = from; n; n = n->NextInPreorder(root)) names.push_back(static_cast<Node*>(n)->name);
    return names;
  }
};

TEST_F(ForestFixture, PreorderWalks) {
  EXPECT_EQ(Walk(r1, nullptr), (Names_t{"r1", "a", "a1", "a2", "b", "r2", "c"}));
  // Bounded by r1, the walk stops after b instead of going on to r2.
  EXPECT_EQ(Walk(r1, r1), (Names_t{"r1", "a", "a1", "a2", "b"}));
  EXPECT_EQ(Walk(a, a), (Names_t{"a", "a1", "a2"}));  // b, a's sibling, is outside the walk
  EXPECT_EQ(b->NextInPreorder(b), nullptr);           // childless root
  // a2 is a's last descendant, so a walk bounded by a ends there.
  EXPECT_EQ(a2->NextInPreorder(a), nullptr);
  EXPECT_EQ(a->parent, r1);
  EXPECT_EQ(r1->FirstChild(), a);
  EXPECT_EQ(a1->id, 1u);
  EXPECT_EQ(a2->id, 2u);
}

TEST_F(ForestFixture, ForEachNodeAndFind) {
  Names_t seen;
  // A visitor that returns 0 lets ForEachNode go on. It visits in the same preorder as Walk.
  auto record = [](cVoTreeNode* n, void* ctx) -> u32 {
    static_cast<Names_t*>(ctx)->push_back(static_cast<Node*>(n)->name);
    return 0;
  };
  EXPECT_EQ(forest->ForEachNode(record, &seen, nullptr), 0u);
  EXPECT_EQ(seen, (Names_t{"r1", "a", "a1", "a2", "b", "r2", "c"}));
  seen.clear();
  // A start node limits the visit to that node's subtree.
  forest->ForEachNode(record, &seen, a);
  EXPECT_EQ(seen, (Names_t{"a", "a1", "a2"}));

  auto stopAtFirst = [](cVoTreeNode*, void*) -> u32 { return 7; };
  // A nonzero visitor result becomes ForEachNode's result.
  EXPECT_EQ(forest->ForEachNode(stopAtFirst, nullptr, nullptr), 7u);

  auto named = [](cVoTreeNode* n, void* ctx) -> u32 {
    return static_cast<Node*>(n)->name == static_cast<const char*>(ctx);
  };
  // FindInSubtree treats a nonzero predicate as a match, includes the start node itself, and stays
  // inside its subtree.
  EXPECT_EQ(r1->FindInSubtree(named, (void*)"a2"), a2);
  EXPECT_EQ(r1->FindInSubtree(named, (void*)"r1"), r1);
  EXPECT_EQ(r1->FindInSubtree(named, (void*)"c"), nullptr);  // another tree
  EXPECT_EQ(a->FindInSubtree(named, (void*)"b"), nullptr);

  cVoForest empty;
  bool called = false;
  auto mark = [](cVoTreeNode*, void* ctx) -> u32 { *static_cast<bool*>(ctx) = true; return 1; };
  // An empty forest never calls the visitor and returns 0.
  EXPECT_EQ(empty.ForEachNode(mark, &called, nullptr), 0u);
  EXPECT_FALSE(called);
}

TEST_F(ForestFixture, BroadcastCommand) {
  // When no node answers, the command reaches every node in preorder and the result is 0.
  EXPECT_EQ(forest->BroadcastCommand(5, 1, nullptr), 0u);
  EXPECT_EQ(log.destroyed, (Names_t{"cmd r1", "cmd a", "cmd a1", "cmd a2", "cmd b", "cmd r2", "cmd c"}));
  log.destroyed.clear();
  a2->answerFor = "a2";
  // The first nonzero answer, a2's 5+1, ends the broadcast, so b, r2 and c are never asked.
  EXPECT_EQ(forest->BroadcastCommand(5, 1, nullptr), 6u);
  EXPECT_EQ(log.destroyed, (Names_t{"cmd r1", "cmd a", "cmd a1", "cmd a2"}));
  cVoTreeNode plain(nullptr);
  // The base Command answers 0.
  EXPECT_EQ(plain.Command(1, 2), 0u);
}

TEST_F(ForestFixture, DestructionOrder) {
  // A node's own destructor body runs first, then its children go (the last appended
  // first), then the node leaves r1's children.
  delete a;
  // a's children go as a2 then a1, the last appended first.
  EXPECT_EQ(log.destroyed, (Names_t{"a", "a2", "a1"}));
  EXPECT_EQ(r1->FirstChild(), b);
  EXPECT_EQ(r1->children.count, 1u);
  log.destroyed.clear();
  delete forest;
  forest = nullptr;
  // Forest roots also go last appended first: r2 and its child before r1 and b. a is already gone.
  EXPECT_EQ(log.destroyed, (Names_t{"r2", "c", "r1", "b"}));
}

}  // namespace
