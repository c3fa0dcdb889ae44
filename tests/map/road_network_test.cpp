// road_network_test.cpp -- the triangulation on plain data: circumcircles, cavity edges, ridges,
// reachability, and a new triangulation that keeps nothing of the last.
#include <gtest/gtest.h>

#include <cmath>

#include "map/map_test_support.h"
#include "map/random.h"

namespace {

// Checks the road graph from its smallest pieces upwards: circles and cavity edges on hand-made
// triangles, then ridges and reachability on a few placed sites, then whole generated maps. The
// small helpers place sites and test geometry independently of the code under test. The last test
// loads a fixture catalogue, which is global state, so the fixture class empties it after each
// test.
class RoadNetwork : public FreshCatalogue<> {};

// Refills the site slots from 0 and sets index to the slot number. Roads are left as they were, so
// a map used twice keeps the roads set in between.
void put_sites(WorldMap& map, std::initializer_list<std::pair<int, int>> positions) {
  map.site_count = 0;
  for (auto [x, y] : positions) {
    map.sites[map.site_count].x = x;
    map.sites[map.site_count].y = y;
    map.sites[map.site_count].index = map.site_count;
    ++map.site_count;
  }
}

// Compares floats exactly, which works because the tests pass small whole numbers that a float
// holds without rounding.
bool has_vertex(const Triangle& t, float x, float y) {
  auto at = [&](Point p) { return p.x == x && p.y == y; };
  return at(t.p0) || at(t.p1) || at(t.p2);
}

// Signed area test: true when segments p1-p2 and q1-q2 cross.
bool segments_cross(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy) {
  // Cross product whose sign tells on which side of the line p-q the point r lies: (0,0), (8,0)
  // and (0,6) give 8 * 6 - 0 = 48. Segments cross when the ends of each lie on opposite sides of
  // the other, so both products are negative. An end that merely touches gives 0 and does not
  // count.
  auto side = [](float px, float py, float qx, float qy, float rx, float ry) {
    return (qx - px) * (ry - py) - (qy - py) * (rx - px);
  };
  return side(ax, ay, bx, by, cx, cy) * side(ax, ay, bx, by, dx, dy) < 0 &&
         side(cx, cy, dx, dy, ax, ay) * side(cx, cy, dx, dy, bx, by) < 0;
}

TEST_F(RoadNetwork, Circumcircle) {
  struct Row {
    const char* what;
    Triangle t;
    Circle expected;
  } rows[] = {
      {"right triangle", {{0, 0}, {8, 0}, {0, 6}}, {4, 3, 5}},
      {"collinear: radius 0 at the first vertex", {{0, 0}, {5, 5}, {10, 10}}, {0, 0, 0}},
      {"collinear, first vertex at the end", {{10, 10}, {0, 0}, {5, 5}}, {10, 10, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Circle c = circumcircle(row.t);
    EXPECT_FLOAT_EQ(c.cx, row.expected.cx);
    EXPECT_FLOAT_EQ(c.cy, row.expected.cy);
    EXPECT_FLOAT_EQ(c.r, row.expected.r);
  }
}

// The right triangle's circle has centre (4, 3) and radius 5. Site (8, 6) is at squared distance
// 16 + 9 = 25, on the circle, and counts as held; (9, 6) gives 25 + 9 = 34 and does not. A
// collinear triangle has radius 0 at its first vertex, so a site on another vertex leaves it
// alone.
TEST_F(RoadNetwork, InsertingASiteRemovesTheTrianglesWhoseCircleHoldsIt) {
  struct Row {
    const char* what;
    Triangle t;
    int x, y;
    bool removed;
  } rows[] = {
      {"exactly on the circle", {{0, 0}, {8, 0}, {0, 6}}, 8, 6, true},
      {"just outside", {{0, 0}, {8, 0}, {0, 6}}, 9, 6, false},
      {"inside", {{0, 0}, {8, 0}, {0, 6}}, 4, 3, true},
      {"collinear, site on the first vertex", {{0, 0}, {5, 5}, {10, 10}}, 0, 0, true},
      {"collinear, site on another vertex", {{0, 0}, {5, 5}, {10, 10}}, 5, 5, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::vector<Triangle> after = insert_site({row.t}, row.x, row.y);
    if (row.removed) {
      ASSERT_EQ(after.size(), 3u);  // the three edges of the hole joined to the site
      for (const Triangle& t : after) EXPECT_TRUE(has_vertex(t, row.x, row.y));
    } else {
      ASSERT_EQ(after.size(), 1u);  // kept as it was
      EXPECT_EQ(after[0].p0.x, row.t.p0.x);
      EXPECT_EQ(after[0].p1.y, row.t.p1.y);
      EXPECT_EQ(after[0].p2.x, row.t.p2.x);
    }
  }
}

TEST_F(RoadNetwork, CavityEdgeMetAgainSwappedCountsTwice) {
  std::vector<CavityEdge> edges;
  add_cavity_edge(edges, {1, 2}, {3, 4});
  add_cavity_edge(edges, {3.05f, 4}, {1, 1.95f});  // swapped, within the 0.1 tolerance
  add_cavity_edge(edges, {1, 2}, {3.2f, 4});       // 0.2 away is another point
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(edges[0].uses, 2);
  EXPECT_EQ(edges[1].uses, 1);
  EXPECT_FLOAT_EQ(edges[1].b.x, 3.2f);
}

TEST_F(RoadNetwork, SameEdgeEitherDirection) {
  EXPECT_TRUE(same_edge(1, 2, 3, 4, 1, 2, 3, 4));
  EXPECT_TRUE(same_edge(3, 4, 1, 2, 1, 2, 3, 4));
  EXPECT_FALSE(same_edge(1, 2, 3, 5, 1, 2, 3, 4));
  EXPECT_FALSE(same_edge(1, 2, 1, 2, 1, 2, 3, 4));
}

TEST_F(RoadNetwork, IsConnected) {
  WorldMap map;
  put_sites(map, {{200, 100}});
  EXPECT_TRUE(map.is_connected()) << "a single site";
  put_sites(map, {{200, 100}, {400, 100}, {300, 300}});
  // Roads are kept in both directions of the table, so a road set by hand has to be written twice.
  map.roads[0][1].road = map.roads[1][0].road = 1;
  EXPECT_FALSE(map.is_connected()) << "site 2 has no road";
  // There is still no direct road 0-2, so this passes only if the search goes on from site 1.
  map.roads[2][1].road = map.roads[1][2].road = 1;
  EXPECT_TRUE(map.is_connected()) << "reached through site 1";
}

TEST_F(RoadNetwork, TriangulationJoinsNeighboursWithRidgesAcrossTheirRoads) {
  WorldMap map;
  put_sites(map, {{200, 100}, {600, 120}, {400, 400}, {390, 200}});
  map.triangulate();
  // Site 3 lies inside the triangle of the other three: six roads, all of them.
  EXPECT_EQ(road_count(map), 6);
  // Runs over the whole table, not just the four sites, so that unused slots are checked for
  // symmetry too.
  for (int a = 0; a < MAX_SITES; ++a) {
    EXPECT_FALSE(map.roads[a][a].road);
    for (int b = 0; b < MAX_SITES; ++b) {
      ASSERT_EQ(map.roads[a][b].road, map.roads[b][a].road);
      ASSERT_EQ(map.roads[a][b].ridge, map.roads[b][a].ridge);
      if (!map.roads[a][b].road) continue;
      const Ridge* r = map.roads[a][b].ridge;
      // Asserts rather than expects, because the lines below read through the pointer.
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->x1, std::floor(r->x1));
      EXPECT_EQ(r->y2, std::floor(r->y2));
      EXPECT_TRUE(segments_cross(r->x1, r->y1, r->x2, r->y2, map.sites[a].x, map.sites[a].y,
                                 map.sites[b].x, map.sites[b].y))
          << "ridge of road " << a << "-" << b;
    }
  }
  EXPECT_TRUE(map.is_connected());
}

TEST_F(RoadNetwork, RidgeNeedsExactlyTwoTriangles) {
  WorldMap map;
  // Sites 0 and 1 are the ends of the shared edge; site 2 is the far corner of one triangle and
  // site 3 of the other. The two triangles list that edge in opposite directions, and the ridge
  // must be found all the same.
  put_sites(map, {{10, 10}, {40, 10}, {25, 40}, {26, 2}});
  const Triangle upper = {{10, 10}, {40, 10}, {25, 40}};
  const Triangle lower = {{40, 10}, {10, 10}, {26, 2}};
  EXPECT_EQ(map.make_ridge({upper}, 0, 1), nullptr);
  const auto ridge = map.make_ridge({upper, lower}, 0, 1);
  ASSERT_NE(ridge, nullptr);
  // Integer centroids, the division truncating: (10 + 40 + 25) / 3 = 25 and (10 + 10 + 40) / 3 = 20
  // above; 76 / 3 = 25 and 22 / 3 = 7 below.
  EXPECT_EQ(ridge->x1, 25);
  EXPECT_EQ(ridge->y1, 20);
  EXPECT_EQ(ridge->x2, 25);
  EXPECT_EQ(ridge->y2, 7);
  // The first triangle in the list gives the first end.
  const auto swapped = map.make_ridge({lower, upper}, 1, 0);
  ASSERT_NE(swapped, nullptr);
  EXPECT_EQ(swapped->y1, 7);
  EXPECT_EQ(swapped->y2, 20);
  EXPECT_EQ(map.make_ridge({upper, lower, upper}, 0, 1), nullptr) << "three triangles";
}

TEST_F(RoadNetwork, SecondSmallerTriangulationKeepsNothingOfTheFirst) {
  use_fixture_catalogue("places.xml");
  // Two seeds give two different maps in the same object, first 20 sites and then 8, so slots 8 to
  // 19 have held roads that must be gone.
  seed_random(77);
  WorldMap map;
  build_graph(map, 20, 75);
  seed_random(78);
  build_graph(map, 8, 150);

  WorldMap fresh;
  fresh.site_count = 8;
  // Copying the sites gives both maps the same positions, so any difference that remains must come
  // from what the used map kept.
  for (int i = 0; i < 8; ++i) fresh.sites[i] = map.sites[i];
  fresh.triangulate();
  // build_graph has already thinned this map's roads to a tree; triangulating again restores the
  // full set, which is what fresh holds.
  map.triangulate();
  for (int a = 0; a < MAX_SITES; ++a) {
    for (int b = 0; b < MAX_SITES; ++b) {
      SCOPED_TRACE(std::to_string(a) + "-" + std::to_string(b));
      ASSERT_EQ(map.roads[a][b].road, fresh.roads[a][b].road);
      // Compares whether a ridge exists, not the pointers, since each map makes its own ridge
      // objects.
      ASSERT_EQ(map.roads[a][b].ridge == nullptr, fresh.roads[a][b].ridge == nullptr);
      if (!fresh.roads[a][b].ridge) continue;
      EXPECT_EQ(map.roads[a][b].ridge->x1, fresh.roads[a][b].ridge->x1);
      EXPECT_EQ(map.roads[a][b].ridge->y2, fresh.roads[a][b].ridge->y2);
    }
  }
}

}  // namespace
