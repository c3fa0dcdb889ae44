// world_map.h -- the world: the catalogue of named places, and a generated map of sites placed
// apart and joined by a Delaunay triangulation thinned at random to a tree of roads.
// The graph part (placement, triangulation, pruning, reachability) draws nothing; painting the
// picture (mountains, roads, icons) lives in map_painting.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/media.h"

struct BITMAP;

enum LocationKind { Forest = 0, Ruins = 1, Town = 2 };

struct Location {
  std::string name;
  LocationKind kind = Forest;
  int x = 0, y = 0;
  std::string description;
  int index = 0;
  int explored = 0;
};

// A placed site is a catalogue record completed with its position, slot and explored flag.
using MapSite = Location;

extern std::vector<Location> location_catalogue;
extern std::vector<BITMAP*> location_icons;  // forest, ruins, town strips of 64×64 frames
extern BITMAP* mountain_strip;               // six 16×15 sprites side by side

void load_location_catalogue(const std::string& path);
// Reads the game's catalogue with its icon strips and decodes the map's background picture, so that
// the first new game finds them ready (start-up calls it; generate reads whatever is still missing).
void load_map_resources();
// Decodes gamedata/map.jpg once for the maps to come (map_painting.cpp).
void prepare_map_background();
// Empties the catalogue and frees the icon strips and the mountain strip, so that the next
// generate (or a test) loads a catalogue afresh.
void reset_location_catalogue();

constexpr int MAX_SITES = 30;
constexpr int MAP_WIDTH = SCREEN_WIDTH, MAP_HEIGHT = SCREEN_HEIGHT;  // the map fills the screen

// Sites keep their centres in this field, so that icons and roads stay on the picture.
constexpr int SITE_MIN_X = 170, SITE_END_X = 678;  // x in 170..677
constexpr int SITE_MIN_Y = 75, SITE_END_Y = 450;   // y in 75..449

// Placement gives up on one site after this many failed draws and starts again from site 1;
// after this many fresh starts each site takes the best-spaced of its draws instead.
constexpr int PLACEMENT_DRAWS_PER_SITE = 5000;
constexpr int PLACEMENT_RESTARTS = 20;

struct Ridge {
  float x1, y1, x2, y2;  // centroids of the two triangles on either side of a road
};

struct RoadCell {
  unsigned char road = 0;
  Ridge* ridge = nullptr;  // shared by cells (i, j) and (j, i); owned by the map
};

struct Point {
  float x, y;
};

struct Triangle {
  Point p0, p1, p2;
};

struct CavityEdge {
  Point a, b;
  int uses;
};

struct Circle {
  float cx, cy, r;
};

class WorldMap {
 public:
  BITMAP* bitmap = nullptr;
  unsigned picture_serial = 0;  // rises with every new picture, for drawings kept from the last one
  RoadCell roads[MAX_SITES][MAX_SITES];
  MapSite sites[MAX_SITES];
  int site_count = 0;
  // How the last placement went: fresh starts, and sites accepted closer than min_distance.
  int placement_restarts = 0;
  int placement_fallbacks = 0;
  // What the last generate was asked and the random source's state as it began: generating again
  // from them gives the same sites, roads and picture.
  int asked_count = 0;
  float asked_min_distance = 0.0f;
  uint64_t made_from_random = 0;

  // Replaces the whole map. False (with a console message) when no map can be made,
  // for instance from an empty catalogue; the map then holds no sites.
  bool generate(int count, float min_distance);
  // Makes the memory for the first map's picture ahead and touches it (start-up), so the first
  // generate paints into memory already in use; the map still has no picture until then.
  void reserve_picture();

  // The graph steps of generate, usable without any picture:
  void choose_locations(int count);
  void place_sites(int count, float min_distance);
  void triangulate();
  // Removes random roads while all sites stay reachable; reports each removed pair in order.
  void prune_to_tree(const std::function<void(int j, int k)>& on_road_removed);
  bool is_connected() const;
  std::unique_ptr<Ridge> make_ridge(const std::vector<Triangle>& triangles, int a, int b) const;

 private:
  std::vector<std::unique_ptr<Ridge>> owned_ridges;  // every ridge of the current triangulation
  BITMAP* reserved_picture = nullptr;  // for the first map's picture (reserve_picture)
  bool place_sites_from(int first, int count, float min_distance, bool accept_best);
  int used_sites() const;  // site_count kept within the tables
  void clear_roads();
  void mark_roads(const std::vector<Triangle>& triangles);
  int site_at(Point vertex) const;
  // The picture steps of generate (map_painting.cpp).
  BITMAP* start_picture();  // a fresh background; returns its untouched copy
  void paint_chain(int j, int k);
  void paint_roads(BITMAP* clean);
  void finish_picture(BITMAP* clean);  // icons, then the copy is freed
};

// One step of the incremental triangulation: the triangles after inserting the site (x, y).
std::vector<Triangle> insert_site(const std::vector<Triangle>& triangles, int x, int y);

Circle circumcircle(const Triangle& triangle);
void add_cavity_edge(std::vector<CavityEdge>& edges, Point a, Point b);
bool same_edge(int px, int py, int qx, int qy, int ax, int ay, int bx, int by);

// Painting (map_painting.cpp). Nothing is drawn on a missing or empty picture, but the random
// numbers are drawn all the same, so a map comes out alike with or without its pictures.
void draw_road(BITMAP* dst, BITMAP* clean, int x0, int y0, int x1, int y1);
void draw_mountain_chain(BITMAP* dst, BITMAP* strip, int x0, int y0, int x1, int y1);
// One icon frame per site, at random when the strip holds several; a missing strip draws
// nothing and takes no random number.
void draw_site_icons(BITMAP* dst, const MapSite* sites, int count);
