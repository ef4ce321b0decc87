/*
 * Implements intrusive doubly linked lists whose items carry their own links, plus trees built
 * from those lists. Each item is linked into two chains of its owner list at once, the first chain
 * and the walking chain, and UnlinkFromChain and AppendToChain serve both through member pointers
 * so that the chains always change together. An item sits in at most one list: Append unlinks it
 * from any previous owner first, and DetachFromOwner is the one path that takes an item out,
 * updating the counters and clearing its links. Tree nodes keep their children in a member list,
 * and pre-order walks follow the walking chain of whichever list holds a node, so a forest's
 * top-level trees are walked in turn.
 */
#include "runtime/lists.h"

namespace {

// This is the id of an item that is in no list.
constexpr u32 kNoId = 0xFFFFFFFFu;

// Removes `item` from one chain given by member pointers, fixing the list's two ends.
void UnlinkFromChain(cVoListItem* item, cVoListItem* cVoListItem::*nextOf, cVoListItem* cVoListItem::*previousOf,
                     cVoListItem*& listFirst, cVoListItem*& listLast) {
  // There are four cases. With both neighbours present, they are linked around the item. With only
  // one neighbour the item was an end, so that neighbour becomes the new end. With none it was the
  // only item, and the list empties. The item's own links are left for ResetLinks.
  cVoListItem* after = item->*nextOf;
  cVoListItem* before = item->*previousOf;
  if (after && before) {
    before->*nextOf = after;
    after->*previousOf = before;
  } else if (after) {
    after->*previousOf = nullptr;
    listFirst = after;
  } else if (before) {
    before->*nextOf = nullptr;
    listLast = before;
  } else {
    listFirst = nullptr;
    listLast = nullptr;
  }
}

void AppendToChain(cVoListItem* item, cVoListItem* cVoListItem::*nextOf, cVoListItem* cVoListItem::*previousOf,
                   cVoListItem*& listFirst, cVoListItem*& listLast) {
  // The item is appended at the tail in constant time; an empty list, with no last item, also gets
  // the item as its first.
  item->*previousOf = listLast;
  item->*nextOf = nullptr;
  if (listLast) listLast->*nextOf = item;
  else listFirst = item;
  listLast = item;
}

bool IsPinnedInList(const cVoListItem* item) {
  // The mark pins an item only while that item is owned, so a loose item that carries it can still
  // be appended.
  return item->owner && (item->flags & VO_ITEM_NEVER_UNLINKED);
}

}  // namespace

// ---- cVoListItem ------------------------------------------------------------------------

cVoListItem::cVoListItem(u32 itemFlags) { ResetLinks(itemFlags); }

// A destroyed item must never stay on a chain, so the destructor takes it out even when it
// carries the never-unlinked mark.
cVoListItem::~cVoListItem() { DetachFromOwner(); }

void cVoListItem::ResetLinks(u32 itemFlags) {
  // The flags are replaced as well, so DetachFromOwner passes the current flags to keep them.
  flags = itemFlags;
  next = previous = walkNext = walkPrevious = nullptr;
  id = kNoId;
  owner = nullptr;
}

void cVoListItem::Unlink() {
  // Pinned items stay where they are, and for an item in no list DetachFromOwner does nothing.
  if (flags & VO_ITEM_NEVER_UNLINKED) return;
  DetachFromOwner();
}

void cVoListItem::DetachFromOwner() {
  // owner is read before ResetLinks clears it. Both chains are unlinked together; otherwise walks
  // and deletions would disagree about the list's contents.
  cVoList* list = owner;
  if (!list) return;
  UnlinkFromChain(this, &cVoListItem::next, &cVoListItem::previous, list->first, list->last);
  UnlinkFromChain(this, &cVoListItem::walkNext, &cVoListItem::walkPrevious, list->walkFirst, list->walkLast);
  ++list->removalCounter;
  --list->count;
  ResetLinks(flags);
}

cVoListItem* cVoListItem::NextLink() const { return walkNext; }

// Next and NextLink both follow the walking chain.
cVoListItem* cVoListItem::Next() const { return NextLink(); }

cVoListItem* cVoListItem::Previous() const { return walkPrevious; }

// ---- cVoList ----------------------------------------------------------------------------

cVoList::cVoList()
    : count(0), serialCounter(0), removalCounter(0), first(nullptr), last(nullptr), walkFirst(nullptr),
      walkLast(nullptr) {}

// Items that refused deletion (never-unlinked ones) are detached by force so none is left
// pointing at a list that no longer exists; owned ones are then destroyed as usual.
cVoList::~cVoList() {
  DeleteAll(true);
  // Only pinned items survive DeleteAll, and each pass removes the current last item, so the loop
  // ends.
  while (last) {
    cVoListItem* item = last;
    item->DetachFromOwner();
    if (!(item->flags & VO_ITEM_NOT_OWNED)) delete item;
  }
}

u32 cVoList::Append(cVoListItem* item) {
  if (!item) return 0;
  // A pinned item is refused, even when this list is its owner.
  if (IsPinnedInList(item)) return VO_LIST_ITEM_PINNED;
  // Re-appending an item that is already in this list moves it to the end with a new id.
  item->Unlink();
  AppendToChain(item, &cVoListItem::next, &cVoListItem::previous, first, last);
  AppendToChain(item, &cVoListItem::walkNext, &cVoListItem::walkPrevious, walkFirst, walkLast);
  item->owner = this;
  ++count;
  // Ids start at 1 and are not reused until DeleteAll resets the counter.
  item->id = ++serialCounter;
  return 0;
}

u32 cVoList::DeleteItem(cVoListItem* item) {
  if (!item) return 0;
  if (item->owner != this) return VO_ERR_NOT_THIS_ITEM;
  if (item->flags & VO_ITEM_NEVER_UNLINKED) return VO_LIST_ITEM_PINNED;
  item->Unlink();
  // Not-owned items are only unlinked, and the caller keeps them.
  if (!(item->flags & VO_ITEM_NOT_OWNED)) delete item;
  return 0;
}

u32 cVoList::DeleteAll(bool resetCounters) {
  u32 result = 0;
  for (cVoListItem* item = last; item;) {
    cVoListItem* before = item->previous;  // read before the item may be destroyed
    // Refusals are ORed into result, so pinned items stay in place and the call reports a nonzero
    // status while the other items are gone.
    result |= DeleteItem(item);
    item = before;
  }
  // count is not touched here, because it already dropped with each removal.
  if (resetCounters) {
    serialCounter = 0;
    removalCounter = 0;
  }
  return result;
}

cVoListItem* cVoList::First() const { return walkFirst; }

cVoListItem* cVoList::FindItem(Predicate predicate, void* context) const {
  if (!predicate) return nullptr;
  // The search runs from the newest item back, so when A and then B were appended and both match,
  // B is returned.
  for (cVoListItem* item = last; item; item = item->previous)
    if (predicate(item, context)) return item;
  return nullptr;
}

// ---- cVoTreeNode ------------------------------------------------------------------------

cVoTreeNode::cVoTreeNode(cVoTreeNode* parentNode) : cVoListItem(0), parent(parentNode) {
  // Flags 0 make the node owned and unpinned, so the parent's child list destroys it along with
  // the parent. A null parent leaves the node in no list.
  if (parent) parent->children.Append(this);
}

// The child list (a member) is destroyed before the item base, so every child subtree goes
// first and the node then leaves the list that holds it.
cVoTreeNode::~cVoTreeNode() = default;

// ForEachNode treats 0 as "go on", so the default never stops a broadcast.
u32 cVoTreeNode::Command(u32, u64) { return 0; }

cVoTreeNode* cVoTreeNode::FirstChild() const { return static_cast<cVoTreeNode*>(children.First()); }

cVoTreeNode* cVoTreeNode::NextSibling() const { return static_cast<cVoTreeNode*>(Next()); }

cVoTreeNode* cVoTreeNode::NextInPreorder(cVoTreeNode* root) {
  // The order is child first, then the next sibling, then the nearest ancestor's sibling. The root
  // checks keep the walk inside root's subtree, and a null root lets it run across all top-level
  // siblings.
  if (cVoTreeNode* child = FirstChild()) return child;
  if (this == root) return nullptr;
  if (cVoTreeNode* sibling = NextSibling()) return sibling;
  for (cVoTreeNode* node = parent; node && node != root; node = node->parent)
    if (cVoTreeNode* sibling = node->NextSibling()) return sibling;
  return nullptr;
}

cVoTreeNode* cVoTreeNode::FindInSubtree(Predicate predicate, void* context) {
  if (!predicate) return nullptr;
  // A nonzero answer from the predicate counts as a match, and the starting node is tested first.
  for (cVoTreeNode* node = this; node; node = node->NextInPreorder(this))
    if (predicate(node, context)) return node;
  return nullptr;
}

// ---- cVoForest --------------------------------------------------------------------------

cVoForest::cVoForest() = default;

cVoForest::~cVoForest() = default;

u32 cVoForest::ForEachNode(NodeCallback callback, void* context, cVoTreeNode* start) {
  if (!callback) return 0;
  // Without a start node the walk covers the whole forest, since NextInPreorder(nullptr) steps
  // across top-level trees; with one it covers only that subtree. The first nonzero answer stops
  // the walk and is returned.
  cVoTreeNode* node = start ? start : static_cast<cVoTreeNode*>(First());
  for (; node; node = node->NextInPreorder(start))
    if (u32 answer = callback(node, context)) return answer;
  return 0;
}

namespace {
// Carries both command values through the single context pointer that the callback takes.
struct CommandMessage {
  u32 command;
  u64 argument;
};

u32 SendCommand(cVoTreeNode* node, void* context) {
  auto* message = static_cast<CommandMessage*>(context);
  return node->Command(message->command, message->argument);
}
}  // namespace

u32 cVoForest::BroadcastCommand(u32 command, u64 argument, cVoTreeNode* start) {
  CommandMessage message{command, argument};
  return ForEachNode(SendCommand, &message, start);
}
