#include "spinsim/coupling_graph.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A graph of n vertices with the edges, all of label 2 (a scalar coupling).
struct Graph : cVoKgraph {
  Graph(u32 n, const std::vector<std::pair<u32, u32>>& edges) {
    EXPECT_EQ(Init(n), VO_OK);
    for (auto [i, j] : edges) EXPECT_EQ(AddEdge(i, j, 2), VO_OK);
  }
};

TEST(CouplingGraph, LabelsMultiplyAndQueriesTestDivisibility) {
  cVoKgraph g;
  EXPECT_EQ(g.AddEdge(0, 1, 2), VO_ERR_MISSING_DATA_OBJECT);
  EXPECT_EQ(g.Query(0, 1, 1), static_cast<i32>(VO_ERR_MISSING_DATA_OBJECT));
  ASSERT_EQ(g.Init(5), VO_OK);
  EXPECT_EQ(g.AddEdge(3, 1, 2), VO_OK);
  EXPECT_EQ(g.AddEdge(1, 3, 3), VO_OK);
  EXPECT_EQ(g.Cell(3, 1), 6u);
  EXPECT_EQ(g.edgeCount, 2u);
  struct {
    u32 i, j, label;
    i32 answer;
  } queries[] = {
      {1, 3, 2, 1}, {1, 3, 3, 1}, {1, 3, 5, 0}, {1, 3, 1, 6},  // labels 2 and 3 give 6
      {3, 3, 1, 2}, {1, 1, 1, 2},                                // the degrees
      {0, 2, 7, 1},                                              // an empty cell is divisible by anything
      {1, 3, 0, 0}, {5, 1, 1, -26}, {1, 9, 2, -26},              // label 0, bad indices
  };
  for (const auto& q : queries) EXPECT_EQ(g.Query(q.i, q.j, q.label), q.answer) << q.i << "," << q.j << "," << q.label;
  // Label 1 counts repeated edges; label 0 and loops add nothing; an index of n is refused.
  EXPECT_EQ(g.AddEdge(4, 0, 1), VO_OK);
  EXPECT_EQ(g.AddEdge(0, 4, 1), VO_OK);
  EXPECT_EQ(g.Cell(4, 0), 2u);
  EXPECT_EQ(g.AddEdge(2, 0, 0), VO_OK);
  EXPECT_EQ(g.AddEdge(2, 2, 2), VO_OK);
  EXPECT_EQ(g.Cell(2, 0), 0u);
  EXPECT_EQ(g.Cell(2, 2), 0u);
  EXPECT_EQ(g.AddEdge(5, 0, 2), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(g.edgeCount, 4u);
}

TEST(CouplingGraph, ComponentsAreNumberedByTheirLowestVertex) {
  Graph g(5, {{3, 2}, {0, 4}});
  ASSERT_EQ(g.ComponentCount(1), 3u);
  const u32 of[] = {0, 1, 2, 2, 0}, sizes[] = {2, 1, 2};  // vertex 1 stands alone
  for (u32 v = 0; v < 5; ++v) EXPECT_EQ(g.componentOf[v], of[v]) << v;
  for (u32 c = 0; c < 3; ++c) EXPECT_EQ(g.componentSizes[c], sizes[c]) << c;
  // A new edge invalidates the counted components.
  EXPECT_EQ(g.AddEdge(1, 2, 2), VO_OK);
  EXPECT_EQ(g.AddEdge(4, 1, 2), VO_OK);
  EXPECT_EQ(g.ComponentCount(1), 1u);
  EXPECT_EQ(g.componentSizes[0], 5u);
}

TEST(CouplingGraph, ExpansionHoldsTheShortestCouplingDistance) {
  // Chain 0-1-2-3: the first expansion labels the edges 1, the second 0-2 and 1-3 with 2 and
  // completes the graph, vertex 1 reaching the other three.
  const Graph chain(4, {{0, 1}, {1, 2}, {2, 3}});
  cVoKgraph h;
  ASSERT_EQ(h.Expand(chain), VO_OK);
  EXPECT_EQ(h.order, 1u);
  EXPECT_FALSE(h.IsComplete());
  EXPECT_EQ(h.Cell(1, 0), 1u);
  EXPECT_EQ(h.Cell(2, 0), 0u);
  ASSERT_EQ(h.Expand(chain), VO_OK);
  EXPECT_EQ(h.order, 2u);
  EXPECT_TRUE(h.IsComplete());
  EXPECT_EQ(h.Cell(2, 0), 2u);
  EXPECT_EQ(h.Cell(3, 1), 2u);
  EXPECT_EQ(h.Cell(3, 0), 0u);
  EXPECT_EQ(h.Cell(1, 1), 3u);
  // Complete: further expansions change nothing.
  ASSERT_EQ(h.Expand(chain), VO_OK);
  EXPECT_EQ(h.Cell(3, 0), 0u);

  // A longer chain keeps growing until some vertex reaches every other.
  const Graph six(6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}});
  cVoKgraph h6;
  for (u32 k = 1; k <= 2; ++k) ASSERT_EQ(h6.Expand(six), VO_OK);
  EXPECT_FALSE(h6.IsComplete());
  EXPECT_EQ(h6.Cell(5, 3), 2u);
  EXPECT_EQ(h6.Cell(5, 2), 0u);
  ASSERT_EQ(h6.Expand(six), VO_OK);
  EXPECT_TRUE(h6.IsComplete());  // vertex 2 reaches 5 in three steps

  cVoKgraph other;
  ASSERT_EQ(other.Expand(chain), VO_OK);
  EXPECT_EQ(other.Expand(six), VO_ERR_SIZE_MISMATCH);
}

// A pair joined by a scalar and a second coupling counts twice in the coupling graph's degree;
// the distance graph counts each partner once, so a vertex that reaches all others is seen.
TEST(CouplingGraph, DoublyCoupledPairsCountOnceInTheReach) {
  Graph g(4, {{0, 1}, {0, 2}, {0, 3}});
  EXPECT_EQ(g.AddEdge(0, 1, 3), VO_OK);
  EXPECT_EQ(g.Query(0, 0, 1), 4);
  cVoKgraph h;
  ASSERT_EQ(h.Expand(g), VO_OK);
  EXPECT_EQ(h.Cell(0, 0), 3u);
  EXPECT_TRUE(h.IsComplete());
}

TEST(CouplingGraph, EdgelessAndEmptyGraphs) {
  cVoKgraph empty;
  EXPECT_EQ(empty.Init(0), VO_OK);
  EXPECT_EQ(empty.cells, nullptr);
  EXPECT_EQ(empty.ComponentCount(1), 0u);
  Graph none(3, {});
  EXPECT_EQ(none.ComponentCount(1), 3u);  // each vertex its own component
  cVoKgraph h;
  ASSERT_EQ(h.Expand(none), VO_OK);
  EXPECT_TRUE(h.IsComplete());  // nothing was added
  EXPECT_EQ(h.order, 0u);
}

}  // namespace
