#include "spinsim/coupling_graph.h"

#include <algorithm>

#include "runtime/memory.h"
#include "spinsim/spin_memory.h"

using vo::spin::NewBlock;

cVoKgraph::~cVoKgraph() { Reset(); }

void cVoKgraph::Reset() {
  Kill(cells);
  Kill(componentSizes);
  Kill(componentOf);
  flags = 0;
  vertexCount = 0;
  edgeCount = 0;
  order = 0;
  componentCount = 0;
}

u64 cVoKgraph::CellIndex(u32 i, u32 j) {
  const u64 a = std::max(i, j), b = std::min(i, j);
  return a * (a + 1) / 2 + b;
}

ErrorCode cVoKgraph::Init(u32 n) {
  Reset();
  if (n == 0) return VO_OK;
  ErrorCode status = VO_OK;
  cells = NewBlock<u32>(&status, u64{n} * (u64{n} + 1) / 2, true);
  if (!cells) return status;
  vertexCount = n;
  return VO_OK;
}

ErrorCode cVoKgraph::AddEdge(u32 i, u32 j, u32 label) {
  if (!cells) return VO_ERR_MISSING_DATA_OBJECT;
  if (label == 0 || i == j) return VO_OK;
  const u32 a = std::max(i, j), b = std::min(i, j);
  if (a >= vertexCount) return VO_ERR_ILLEGAL_ARGUMENT;
  u32& cell = cells[CellIndex(a, b)];
  if (label == 1) cell += 1;
  else cell = cell == 0 ? label : cell * label;
  ++edgeCount;
  ++cells[CellIndex(a, a)];
  ++cells[CellIndex(b, b)];
  componentCount = 0;  // the cached components no longer hold
  return VO_OK;
}

i32 cVoKgraph::Query(u32 i, u32 j, u32 label) const {
  if (!cells) return static_cast<i32>(VO_ERR_MISSING_DATA_OBJECT);
  if (label == 0) return 0;
  if (i >= vertexCount || j >= vertexCount) return -static_cast<i32>(VO_ERR_ILLEGAL_ARGUMENT);
  const u32 cell = Cell(i, j);
  if (label == 1) return static_cast<i32>(cell);
  return cell % label == 0 ? 1 : 0;
}

u32 cVoKgraph::ComponentCount(u32 label) {
  if (componentCount == 0) FindComponents(label);
  return componentCount;
}

// Depth-first marking from the lowest unmarked vertex; components are numbered in the order
// of their lowest vertex.
void cVoKgraph::FindComponents(u32 label) {
  if (!cells || label == 0) return;
  const u32 n = vertexCount;
  ErrorCode status = VO_OK;
  u32* mark = NewBlock<u32>(&status, n, true);
  u32* stack = NewBlock<u32>(&status, n, false);
  u32* sizes = nullptr;
  if (mark && stack) {
    u32 count = 0;
    for (u32 v = 0; v < n; ++v) {
      if (mark[v]) continue;
      mark[v] = ++count;
      u32 top = 0;
      stack[top++] = v;
      while (top > 0) {
        const u32 u = stack[--top];
        for (u32 w = v + 1; w < n; ++w) {
          if (mark[w] || Query(u, w, label) == 0) continue;
          mark[w] = count;
          stack[top++] = w;
        }
      }
    }
    sizes = NewBlock<u32>(&status, count, true);
    if (sizes) {
      for (u32 v = 0; v < n; ++v) {
        mark[v] -= 1;
        ++sizes[mark[v]];
      }
      Kill(componentSizes);
      Kill(componentOf);
      componentSizes = sizes;
      componentOf = mark;
      mark = nullptr;
      componentCount = count;
    }
  }
  Kill(mark);
  Kill(stack);
}

// After k expansions the cell of a pair holds the length (at most k) of its shortest coupling
// path, or 0 when it is farther; the diagonal holds how many vertices lie within k steps.
ErrorCode cVoKgraph::Expand(const cVoKgraph& base) {
  if (IsComplete() || base.vertexCount == 0) return VO_OK;
  const u32 n = base.vertexCount;
  u64 added = 0;
  if (order == 0) {
    if (const ErrorCode status = Init(n)) return status;
    // The degree is the number of distinct neighbours: the base graph's diagonal counts every
    // AddEdge call, twice for a pair coupled by both a scalar and a second coupling.
    for (u32 i = 1; i < n; ++i) {
      for (u32 j = 0; j < i; ++j) {
        if (base.Cell(i, j) == 0) continue;
        cells[CellIndex(i, j)] = 1;
        ++cells[CellIndex(i, i)];
        ++cells[CellIndex(j, j)];
        ++added;
      }
    }
  } else {
    if (n != vertexCount) return VO_ERR_SIZE_MISMATCH;
    ErrorCode status = VO_OK;
    u32* grown = vo::spin::NewCopy(&status, cells, u64{n} * (u64{n} + 1) / 2);
    if (!grown) return status;
    for (u32 i = 1; i < n; ++i) {
      for (u32 j = 0; j < i; ++j) {
        if (Cell(i, j) != 0) continue;
        for (u32 k = 0; k < n; ++k) {
          if (k == i || k == j || Cell(i, k) != order || base.Cell(k, j) == 0) continue;
          grown[CellIndex(i, j)] = order + 1;
          ++grown[CellIndex(i, i)];
          ++grown[CellIndex(j, j)];
          ++added;
          break;
        }
      }
    }
    Kill(cells);
    cells = grown;
  }
  componentCount = 0;
  if (added == 0) {
    flags |= COMPLETE;
    return VO_OK;
  }
  ++order;
  for (u32 i = 0; i < n; ++i)
    if (Cell(i, i) == n - 1) flags |= COMPLETE;
  return VO_OK;
}
