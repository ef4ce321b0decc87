// Intrusive list containers: cVoListItem (the base of every object that can sit in a list),
// cVoList (a doubly linked list that owns its items), cVoTreeNode (an item with a parent and
// a child list) and cVoForest (a list of top-level trees with pre-order walks).
//
// The links live inside the items, so no list operation allocates. Every item sits on two
// chains that hold the same items in the same order (the order of appending): the first
// chain, walked backwards by DeleteAll and FindItem, and the walking chain used by First,
// Next and Previous.
#pragma once

#include "runtime/vo_types.h"

class cVoList;

// Item flag bits that the list code reads.
enum : u32 {
  VO_ITEM_NOT_OWNED = 0x80000000u,     // a list never destroys the item, it only unlinks it
  VO_ITEM_NEVER_UNLINKED = 0x40000000u,  // cVoListItem::Unlink leaves the item where it is
};

// Status of a list operation refused because the item carries the never-unlinked mark while
// it sits in a list: relinking or destroying it would leave its old chain pointing at it.
inline constexpr ErrorCode VO_LIST_ITEM_PINNED = VO_ERR_IMPOSSIBLE_TASK;

class VO_CLASS cVoListItem {
 public:
  explicit cVoListItem(u32 itemFlags = 0);
  virtual ~cVoListItem();

  // Links identify a position in one list: copying them would corrupt that list.
  cVoListItem(const cVoListItem&) = delete;
  cVoListItem& operator=(const cVoListItem&) = delete;

  void ResetLinks(u32 itemFlags);
  void Unlink();
  cVoListItem* NextLink() const;
  cVoListItem* Next() const;
  cVoListItem* Previous() const;

  u32 flags;
  cVoListItem* next;          // first chain
  cVoListItem* previous;      // first chain
  cVoListItem* walkNext;      // walking chain
  cVoListItem* walkPrevious;  // walking chain
  u32 id;                     // serial number from the owner list, all ones when in no list
  cVoList* owner;

 private:
  friend class cVoList;
  void DetachFromOwner();
};

class VO_CLASS cVoList {
 public:
  using Predicate = bool (*)(cVoListItem* item, void* context);

  cVoList();
  virtual ~cVoList();

  cVoList(const cVoList&) = delete;
  cVoList& operator=(const cVoList&) = delete;

  u32 Append(cVoListItem* item);
  u32 DeleteItem(cVoListItem* item);
  u32 DeleteAll(bool resetCounters);
  cVoListItem* FindItem(Predicate predicate, void* context) const;
  cVoListItem* First() const;

  u32 count;
  u32 serialCounter;
  u32 removalCounter;
  cVoListItem* first;      // first chain
  cVoListItem* last;       // first chain
  cVoListItem* walkFirst;  // walking chain
  cVoListItem* walkLast;   // walking chain

 private:
  friend class cVoListItem;
};

class VO_CLASS cVoTreeNode : public cVoListItem {
 public:
  using Predicate = u32 (*)(cVoTreeNode* node, void* context);

  explicit cVoTreeNode(cVoTreeNode* parentNode);
  ~cVoTreeNode() override;

  virtual u32 Command(u32 command, u64 argument);

  cVoTreeNode* FirstChild() const;
  cVoTreeNode* NextSibling() const;
  cVoTreeNode* NextInPreorder(cVoTreeNode* root);
  cVoTreeNode* FindInSubtree(Predicate predicate, void* context);

  cVoTreeNode* parent;
  cVoList children;  // holds cVoTreeNode items only
};

class VO_CLASS cVoForest : public cVoList {
 public:
  using NodeCallback = u32 (*)(cVoTreeNode* node, void* context);

  cVoForest();
  ~cVoForest() override;

  u32 ForEachNode(NodeCallback callback, void* context, cVoTreeNode* start);
  u32 BroadcastCommand(u32 command, u64 argument, cVoTreeNode* start);
};
