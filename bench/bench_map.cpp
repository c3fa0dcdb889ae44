// bench_map.cpp -- how long a map generation takes for the three map sizes, the graph steps
// alone, and the painting of roads and mountains on an 800×600 picture.
#include <benchmark/benchmark.h>

#include <allegro.h>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "map/random.h"
#include "map/world_map.h"
#include "media/media.h"

namespace {

// Allegro without a display, and a catalogue even when gamedata has none.
void prepare_map_bench() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  if (!system_driver) {
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_depth(32);
  }
  if (location_catalogue.empty()) load_location_catalogue("gamedata/maplocs.xml");
  for (int i = static_cast<int>(location_catalogue.size()); i < 40; ++i) {
    Location place;
    place.name = "Bench place " + std::to_string(i);
    place.kind = static_cast<LocationKind>(i % 3);
    location_catalogue.push_back(place);
  }
  if (!mountain_strip) {
    mountain_strip = create_bitmap(96, 15);
    clear_to_color(mountain_strip, makecol(90, 90, 90));
  }
}

// Chosen and placed sites from the benchmark's arguments: count, then min_distance.
void place_bench_sites(WorldMap& map, const benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  map.site_count = count;
  map.choose_locations(count);
  map.place_sites(count, static_cast<float>(state.range(1)));
}

void BM_MapGenerate(benchmark::State& state) {
  prepare_map_bench();
  static WorldMap map;
  const int count = static_cast<int>(state.range(0));
  const float min_distance = static_cast<float>(state.range(1));
  seed_random(1);
  for (auto _ : state) map.generate(count, min_distance);
}

void BM_MapGraphOnly(benchmark::State& state) {
  prepare_map_bench();
  static WorldMap map;
  seed_random(1);
  for (auto _ : state) {
    place_bench_sites(map, state);
    map.triangulate();
    map.prune_to_tree([](int, int) {});
    benchmark::DoNotOptimize(map.roads[0][1].road);
  }
}

void BM_MapTriangulate(benchmark::State& state) {
  prepare_map_bench();
  static WorldMap map;
  seed_random(1);
  place_bench_sites(map, state);
  for (auto _ : state) map.triangulate();
}

// Every road of a triangulation painted, and a mountain chain across each.
void BM_MapPaintRoadsAndChains(benchmark::State& state) {
  prepare_map_bench();
  static WorldMap map;
  const int count = static_cast<int>(state.range(0));
  seed_random(1);
  place_bench_sites(map, state);
  map.triangulate();
  BITMAP* picture = create_bitmap(800, 600);
  BITMAP* clean = create_bitmap(800, 600);
  clear_to_color(clean, makecol(120, 160, 80));
  int roads = 0;
  for (auto _ : state) {
    blit(clean, picture, 0, 0, 0, 0, 800, 600);
    roads = 0;
    for (int a = 0; a < count; ++a) {
      for (int b = 0; b < a; ++b) {
        if (!map.roads[a][b].road) continue;
        ++roads;
        const Ridge* r = map.roads[a][b].ridge;
        if (r) draw_mountain_chain(picture, mountain_strip, int(r->x1), int(r->y1), int(r->x2), int(r->y2));
        draw_road(picture, clean, map.sites[a].x, map.sites[a].y, map.sites[b].x, map.sites[b].y);
      }
    }
  }
  state.counters["roads"] = roads;
  destroy_bitmap(picture);
  destroy_bitmap(clean);
}

// The background picture, read and decoded afresh by every generation.
void BM_MapBackgroundLoad(benchmark::State& state) {
  prepare_map_bench();
  for (auto _ : state) destroy_bitmap(load_jpeg_masked("gamedata/map.jpg", 0));
}

}  // namespace

// Small, Large and Huge maps, and the map screen's N key.
BENCHMARK(BM_MapGenerate)->Args({8, 150})->Args({15, 100})->Args({20, 75})->Args({15, 75})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapGraphOnly)->Args({8, 150})->Args({15, 100})->Args({20, 75})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapTriangulate)->Args({8, 150})->Args({20, 75})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapBackgroundLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapPaintRoadsAndChains)->Args({8, 150})->Args({20, 75})->Unit(benchmark::kMillisecond);
