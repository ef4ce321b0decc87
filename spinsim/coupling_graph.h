// cVoKgraph: a small undirected graph over the spin groups of one system, an edge joining two
// coupled groups. The splitting of spin systems uses it to find connected components and to
// grow a second graph whose cells hold the coupling distance of every pair up to an order.
//
// Cells: the lower triangle with the diagonal, cell (i, j) for i >= j at i(i+1)/2 + j. Off the
// diagonal a cell holds the pair's label (AddEdge), on the diagonal the vertex degree.
#pragma once

#include "runtime/vo_types.h"

class cVoKgraph {
 public:
  enum : u32 { COMPLETE = 4 };  // flags bit 2: an expansion added nothing, or a vertex reaches all

  cVoKgraph() = default;
  virtual ~cVoKgraph();
  cVoKgraph(const cVoKgraph&) = delete;
  cVoKgraph& operator=(const cVoKgraph&) = delete;

  void Reset();
  // n vertices and no edges; n = 0 leaves the graph empty.
  ErrorCode Init(u32 n);
  // Label 1 counts repeated edges in the cell; any other label multiplies the cell by it (sets
  // it when 0), so a pair joined with labels 2 and 3 holds 6. 23 without cells, 26 for an
  // index of n or more; label 0 or i = j adds nothing.
  ErrorCode AddEdge(u32 i, u32 j, u32 label);
  // Label 1: the cell (the degree for i = j); another label: 1 when the cell is divisible by it
  // (0 counts as divisible), else 0. 23 without cells, 0 for label 0, -26 for a bad index.
  i32 Query(u32 i, u32 j, u32 label) const;
  u32 ComponentCount(u32 label);
  void FindComponents(u32 label);
  // One more step of coupling distance on this graph (H) grown from `base` (G).
  ErrorCode Expand(const cVoKgraph& base);

  static u64 CellIndex(u32 i, u32 j);
  u32 Cell(u32 i, u32 j) const { return cells[CellIndex(i, j)]; }
  bool IsComplete() const { return (flags & COMPLETE) != 0; }

  u32 flags = 0;
  u32 vertexCount = 0;
  u32 edgeCount = 0;
  u32* cells = nullptr;
  u32 order = 0;           // expansion order, 0 before the first expansion
  u32 componentCount = 0;  // 0 = not computed
  u32* componentSizes = nullptr;
  u32* componentOf = nullptr;  // component (0-based) of each vertex
};
