// road_network.cpp -- the roads of a map: an incremental Delaunay triangulation of the sites, the
// ridge each road carries, reachability along roads, and the thinning of the roads to a tree.
#include <algorithm>
#include <cmath>
#include <utility>

#include "map/random.h"
#include "map/world_map.h"

namespace {

// Two triangles that split the whole picture along its diagonal hold every site.
const std::vector<Triangle> PICTURE_TRIANGLES = {
    {{0, 0}, {MAP_WIDTH, 0}, {MAP_WIDTH, MAP_HEIGHT}},
    {{0, 0}, {0, MAP_HEIGHT}, {MAP_WIDTH, MAP_HEIGHT}},
};

constexpr double FLAT_TRIANGLE = 0.000001;
constexpr float SAME_POINT = 0.1f;

bool close_points(Point p, Point q) {
  return std::fabs(p.x - q.x) < SAME_POINT && std::fabs(p.y - q.y) < SAME_POINT;
}

bool edge_joins(Point p, Point q, const MapSite& a, const MapSite& b) {
  return same_edge(static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(q.x),
                   static_cast<int>(q.y), a.x, a.y, b.x, b.y);
}

bool holds_road(const Triangle& t, const MapSite& a, const MapSite& b) {
  return edge_joins(t.p0, t.p1, a, b) || edge_joins(t.p1, t.p2, a, b) || edge_joins(t.p2, t.p0, a, b);
}

// Whole-number centroid, from the truncated vertices.
Point centroid(const Triangle& t) {
  const int x = (static_cast<int>(t.p0.x) + static_cast<int>(t.p1.x) + static_cast<int>(t.p2.x)) / 3;
  const int y = (static_cast<int>(t.p0.y) + static_cast<int>(t.p1.y) + static_cast<int>(t.p2.y)) / 3;
  return {static_cast<float>(x), static_cast<float>(y)};
}

}  // namespace

Circle circumcircle(const Triangle& t) {
  const double x0 = t.p0.x, y0 = t.p0.y, x1 = t.p1.x, y1 = t.p1.y, x2 = t.p2.x, y2 = t.p2.y;
  const double d = 2 * (x0 * (y1 - y2) + x1 * (y2 - y0) + x2 * (y0 - y1));
  if (std::fabs(d) < FLAT_TRIANGLE) return {t.p0.x, t.p0.y, 0.0f};
  const double s0 = x0 * x0 + y0 * y0, s1 = x1 * x1 + y1 * y1, s2 = x2 * x2 + y2 * y2;
  const double cx = (s0 * (y1 - y2) + s1 * (y2 - y0) + s2 * (y0 - y1)) / d;
  const double cy = (s0 * (x2 - x1) + s1 * (x0 - x2) + s2 * (x1 - x0)) / d;
  const double r = std::sqrt((cx - x0) * (cx - x0) + (cy - y0) * (cy - y0));
  return {static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(r)};
}

void add_cavity_edge(std::vector<CavityEdge>& edges, Point a, Point b) {
  for (CavityEdge& e : edges) {
    if ((close_points(e.a, a) && close_points(e.b, b)) || (close_points(e.a, b) && close_points(e.b, a))) {
      ++e.uses;
      return;
    }
  }
  edges.push_back({a, b, 1});
}

bool same_edge(int px, int py, int qx, int qy, int ax, int ay, int bx, int by) {
  return (px == ax && py == ay && qx == bx && qy == by) || (px == bx && py == by && qx == ax && qy == ay);
}

// Every triangle whose circumcircle holds the site goes; the border of the hole they leave is
// joined to the site. A site exactly on a circle removes that triangle too.
std::vector<Triangle> insert_site(const std::vector<Triangle>& triangles, int x, int y) {
  std::vector<CavityEdge> edges;
  std::vector<Triangle> next;
  next.reserve(triangles.size() + 2);
  for (const Triangle& t : triangles) {
    const Circle c = circumcircle(t);
    const double dx = x - static_cast<double>(c.cx), dy = y - static_cast<double>(c.cy);
    if (std::sqrt(dy * dy + dx * dx) > c.r) {
      next.push_back(t);
      continue;
    }
    add_cavity_edge(edges, t.p0, t.p1);
    add_cavity_edge(edges, t.p1, t.p2);
    add_cavity_edge(edges, t.p2, t.p0);
  }
  const Point site = {static_cast<float>(x), static_cast<float>(y)};
  for (const CavityEdge& e : edges) {
    if (e.uses == 1) next.push_back({site, e.a, e.b});
  }
  return next;
}

int WorldMap::used_sites() const { return std::clamp(site_count, 0, MAX_SITES); }

void WorldMap::clear_roads() {
  for (auto& row : roads) {
    for (RoadCell& cell : row) cell = RoadCell{};
  }
  owned_ridges.clear();
}

void WorldMap::triangulate() {
  // The whole table is cleared, not only the current map's part, so nothing of a larger
  // earlier map survives.
  clear_roads();
  std::vector<Triangle> triangles = PICTURE_TRIANGLES;
  const int n = used_sites();
  for (int i = 0; i < n; ++i) triangles = insert_site(triangles, sites[i].x, sites[i].y);
  mark_roads(triangles);
}

// The slot at a vertex; the highest slot wins, the picture's corners match none.
int WorldMap::site_at(Point vertex) const {
  const int x = static_cast<int>(vertex.x), y = static_cast<int>(vertex.y);
  for (int i = used_sites() - 1; i >= 0; --i) {
    if (sites[i].x == x && sites[i].y == y) return i;
  }
  return -1;
}

void WorldMap::mark_roads(const std::vector<Triangle>& triangles) {
  auto link = [&](int a, int b) {
    if (a < 0 || b < 0 || a == b) return;
    roads[a][b].road = roads[b][a].road = 1;
    if (roads[a][b].ridge) return;
    std::unique_ptr<Ridge> ridge = make_ridge(triangles, a, b);
    if (!ridge) return;
    roads[a][b].ridge = roads[b][a].ridge = ridge.get();
    owned_ridges.push_back(std::move(ridge));
  };
  for (const Triangle& t : triangles) {
    const int a = site_at(t.p0), b = site_at(t.p1), c = site_at(t.p2);
    link(a, b);
    link(b, c);
    link(c, a);
  }
}

std::unique_ptr<Ridge> WorldMap::make_ridge(const std::vector<Triangle>& triangles, int a, int b) const {
  if (a < 0 || b < 0 || a >= MAX_SITES || b >= MAX_SITES) return nullptr;
  const Triangle* sides[2] = {nullptr, nullptr};
  int holding = 0;
  for (const Triangle& t : triangles) {
    if (!holds_road(t, sites[a], sites[b])) continue;
    if (holding < 2) sides[holding] = &t;
    ++holding;
  }
  if (holding != 2) return nullptr;
  const Point first = centroid(*sides[0]), second = centroid(*sides[1]);
  return std::make_unique<Ridge>(Ridge{first.x, first.y, second.x, second.y});
}

// Depth-first from site 0; a site is marked when it is popped.
bool WorldMap::is_connected() const {
  const int n = used_sites();
  if (n == 0) return true;
  bool visited[MAX_SITES] = {};
  std::vector<int> stack = {0};
  while (!stack.empty()) {
    const int a = stack.back();
    stack.pop_back();
    if (visited[a]) continue;  // its neighbours were pushed when it was first popped
    visited[a] = true;
    for (int i = 0; i < n; ++i) {
      if (roads[a][i].road && !visited[i]) stack.push_back(i);
    }
  }
  return std::all_of(visited, visited + n, [](bool v) { return v; });
}

namespace {

// The roads whose loss would cut a connected map in two (bridges, found from the depth-first
// order and the lowest order each subtree reaches), all at once instead of one search per road.
struct BridgeSearch {
  const WorldMap& map;
  int n;
  int order[MAX_SITES] = {};
  int low[MAX_SITES] = {};
  int visited = 0;
  bool bridge[MAX_SITES][MAX_SITES] = {};

  void visit(int a, int parent) {
    order[a] = low[a] = ++visited;
    for (int b = 0; b < n; ++b) {
      if (b == a || !map.roads[a][b].road) continue;
      if (!order[b]) {
        visit(b, a);
        low[a] = std::min(low[a], low[b]);
        if (low[b] > order[a]) bridge[a][b] = bridge[b][a] = true;
      } else if (b != parent) {
        low[a] = std::min(low[a], order[b]);
      }
    }
  }
};

}  // namespace

// Any road whose loss keeps every site reachable may go; one is picked at random, and the
// candidates are gathered afresh after every removal, until only a tree is left.
void WorldMap::prune_to_tree(const std::function<void(int j, int k)>& on_road_removed) {
  const int n = used_sites();
  std::vector<std::pair<int, int>> candidates;
  for (;;) {
    candidates.clear();
    if (n == 0 || !is_connected()) return;  // no loss can keep a cut map whole
    BridgeSearch search{*this, n};
    search.visit(0, -1);
    for (int j = 1; j < n; ++j) {
      for (int k = 0; k < j; ++k) {
        if (roads[j][k].road && !search.bridge[j][k]) candidates.emplace_back(j, k);
      }
    }
    if (candidates.empty()) return;
    const auto [j, k] = candidates[random_index(static_cast<int>(candidates.size()))];
    roads[j][k].road = roads[k][j].road = 0;
    if (on_road_removed) on_road_removed(j, k);
  }
}
