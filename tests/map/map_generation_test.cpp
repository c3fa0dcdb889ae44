// map_generation_test.cpp -- whole generations: many seeds for each caller's arguments, the choice
// of places, spacing and its bounded retries, a golden map, and maps made without their pictures.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "map/map_test_support.h"
#include "map/random.h"
#include "media/media.h"
#include "support/headless.h"

#include <allegro.h>

namespace {

// Generates maps from seeded or fed random numbers and checks their sites, roads, random draws and
// painted pixels. generate does the whole job, pictures and painting included, while build_graph
// does just the graph steps; from one seed both must give the same map. Place names come from the
// global location_catalogue and numbers from one shared random source, so a test sets up the
// catalogue first and seeds last, right before generating. Maps are often reused for several
// generations, which shows whether anything of an earlier map is left over.
class MapGeneration : public FreshCatalogue<> {};

// The number of sites and the smallest distance in pixels allowed between two of them.
struct MapArgs {
  int count;
  float min_distance;
};

// The four callers: Small, Large, Huge, and the map screen's N key.
constexpr MapArgs CALLERS[] = {{8, 150}, {15, 100}, {20, 75}, {15, 75}};

// Checks the rules a finished map keeps. Pass false for spacing_kept when sites had to be placed
// too close, and the distances are not checked. A failed ASSERT leaves just this function, so a
// caller that loops has to ask HasFatalFailure.
void expect_sound_map(const WorldMap& map, int count, float min_distance, bool spacing_kept) {
  ASSERT_EQ(map.site_count, count);
  // A connected map with one road fewer than sites has no loops: 8 sites need exactly 7 roads.
  // Neither this check nor the next proves a tree without the other.
  EXPECT_EQ(road_count(map), count - 1);
  EXPECT_TRUE(map.is_connected());
  std::set<std::string> names;
  // Goes over the whole table and not just the first count rows, so a road left from a larger
  // earlier map is found.
  for (int a = 0; a < MAX_SITES; ++a) {
    ASSERT_FALSE(map.roads[a][a].road) << "diagonal " << a;
    for (int b = 0; b < MAX_SITES; ++b) {
      ASSERT_EQ(map.roads[a][b].road, map.roads[b][a].road) << a << "-" << b;
      if (a >= count || b >= count) {
        ASSERT_FALSE(map.roads[a][b].road) << a << "-" << b;
      }
    }
  }
  for (int i = 0; i < count; ++i) {
    const MapSite& s = map.sites[i];
    EXPECT_EQ(s.index, i);
    EXPECT_EQ(s.explored, 0);
    // These limits are inclusive. The draws run from 170 up to but not including 678, and from 75
    // up to but not including 450.
    EXPECT_TRUE(s.x >= 170 && s.x <= 677 && s.y >= 75 && s.y <= 449) << s.x << "," << s.y;
    names.insert(s.name);
    for (int k = 0; k < i && spacing_kept; ++k) {
      EXPECT_GE(std::hypot(s.x - map.sites[k].x, s.y - map.sites[k].y), min_distance) << i << "," << k;
    }
  }
  // A name used twice is stored once in the set and makes it smaller than count.
  EXPECT_EQ(names.size(), static_cast<size_t>(count)) << "the catalogue has enough names";
  // Slots past the last site must be empty again when the map held more sites before.
  for (int i = count; i < MAX_SITES; ++i) EXPECT_TRUE(map.sites[i].name.empty()) << "slot " << i;
}

// TEST_P needs a fixture that carries a parameter, so the catalogue fixture is built on
// TestWithParam here.
class MapGenerationCallers : public FreshCatalogue<testing::TestWithParam<MapArgs>> {};

TEST_P(MapGenerationCallers, EverySeedGivesASpacedSpanningTree) {
  const MapArgs args = GetParam();
  use_fixture_catalogue("places.xml");
  constexpr int SEEDS = 300;
  int restarted = 0, fallbacks = 0;
  WorldMap map;  // one map for all seeds, as in the game
  for (int seed = 1; seed <= SEEDS; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Seeding inside the loop lets a failing seed be run again without those before it.
    seed_random(seed);
    build_graph(map, args.count, args.min_distance);
    // Counts maps that started over at least once, however often they did; the next line adds up
    // single sites.
    restarted += map.placement_restarts > 0;
    fallbacks += map.placement_fallbacks;
    expect_sound_map(map, args.count, args.min_distance, map.placement_fallbacks == 0);
    // Stops at the first broken map, since later ones would probably repeat the same failure.
    if (HasFatalFailure()) return;
  }
  printf("(%d, %.0f): %d of %d placements started over, %d sites placed too close\n", args.count,
         args.min_distance, restarted, SEEDS, fallbacks);
  // Small maps box themselves in about one time in ten; starting over always found room.
  EXPECT_EQ(fallbacks, 0);
  // The limit is 60 of the 300 maps, about twice the rate given above for small maps.
  EXPECT_LT(restarted, SEEDS / 5);
}

INSTANTIATE_TEST_SUITE_P(Callers, MapGenerationCallers, testing::ValuesIn(CALLERS));

TEST_F(MapGeneration, GenerateDrawsLikeTheGraphSteps) {
  use_fixture_catalogue("places.xml");
  OwnedMap painted;
  WorldMap plain;
  seed_random(4242);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(painted.generate(15, 100));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "allLocs size 36\n");
  // The same seed again: if generate took a draw before or between the graph steps, the two
  // descriptions would differ.
  seed_random(4242);
  build_graph(plain, 15, 100);
  EXPECT_EQ(describe_map(painted), describe_map(plain));
  ASSERT_NE(painted.bitmap, nullptr);
}

TEST_F(MapGeneration, FixedSeedsGiveTheCheckedInMaps) {
  use_fixture_catalogue("places.xml");
  std::string text;
  OwnedMap map;
  for (const MapArgs& args : CALLERS) {
    // Seeding again for each caller keeps the maps independent: a change in how many numbers one
    // takes does not alter the next.
    seed_random(2024);
    testing::internal::CaptureStdout();
    map.generate(args.count, args.min_distance);
    testing::internal::GetCapturedStdout();
    text += describe_map(map);
  }
  // If this file can't be opened, the expected text is empty and the comparison fails.
  std::ifstream file(fixture_path("map/seed_2024.txt"));
  std::stringstream expected;
  expected << file.rdbuf();
  EXPECT_EQ(text, expected.str()) << "this run's maps are in seed_2024.actual.txt";
  // Written to the current directory, and only on a mismatch, so the two files can be compared.
  if (text != expected.str()) std::ofstream("seed_2024.actual.txt") << text;
}

TEST_F(MapGeneration, SingleEntryCatalogueRepeatsAfterAHundredDraws) {
  use_fixture_catalogue("single_place.xml");
  WorldMap map;
  // The counter keeps running across tests, so only differences mean anything.
  const long long before = random_draw_count();
  map.choose_locations(8);
  // The first site takes its name with one draw. Each of the other seven draws 100 times, finds
  // the name in use every time, and then accepts the repeat: 1 + 700 = 701 draws.
  EXPECT_EQ(random_draw_count() - before, 1 + 7 * 100);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(map.sites[i].name, "Lonely Tor");
    EXPECT_EQ(map.sites[i].kind, Ruins);
    EXPECT_EQ(map.sites[i].index, i);
  }
}

TEST_F(MapGeneration, CatalogueOfExactlyCountGivesEveryPlaceOnce) {
  use_fixture_catalogue("eight_places.xml");
  WorldMap map;
  // For the last site just one of the eight places is still free, so repeats are drawn again many
  // times. A fixed seed keeps the outcome the same from run to run.
  seed_random(5);
  map.choose_locations(8);
  std::set<std::string> names;
  for (int i = 0; i < 8; ++i) names.insert(map.sites[i].name);
  EXPECT_EQ(names.size(), 8u);
}

TEST_F(MapGeneration, SpacingDropsCloseDrawsInPairs) {
  struct Row {
    const char* what;
    float min_distance;
    int rejected_x, rejected_y, kept_x, kept_y;
  } rows[] = {
      // Site 0 at (200, 100); (289, 220) is 149.4 away, (290, 220) exactly 150.
      {"exactly min_distance apart is accepted", 150, 289, 220, 290, 220},
      // Whatever spacing is asked for, two sites never share a spot.
      {"no spacing asked: the same spot is still dropped", 0, 200, 100, 201, 100},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    WorldMap map;
    // r_for gives the raw number that turns into the wanted value in a range. Fed in order are x
    // and y of site 0, then the pair to be dropped, then the pair to be kept.
    feed_random({r_for(170, 678, 200), r_for(75, 450, 100), r_for(170, 678, row.rejected_x),
                 r_for(75, 450, row.rejected_y), r_for(170, 678, row.kept_x), r_for(75, 450, row.kept_y)});
    const long long before = random_draw_count();
    map.place_sites(2, row.min_distance);
    // Three pairs make six draws: a dropped spot costs both of its numbers, and x is never kept
    // while y is drawn again.
    EXPECT_EQ(random_draw_count() - before, 6);
    EXPECT_EQ(map.sites[1].x, row.kept_x);
    EXPECT_EQ(map.sites[1].y, row.kept_y);
  }
}

TEST_F(MapGeneration, ImpossibleSpacingStillEndsWithATree) {
  use_fixture_catalogue("places.xml");
  seed_random(9);
  WorldMap map;
  build_graph(map, 20, 1000);
  // Sites lie within 507 by 374 pixels, so no two can be more than about 630 apart and a spacing
  // of 1000 never fits. All restarts are used up, and then every site but the first falls back: 19
  // of 20.
  EXPECT_EQ(map.placement_restarts, PLACEMENT_RESTARTS);
  EXPECT_EQ(map.placement_fallbacks, 19);
  expect_sound_map(map, 20, 1000, false);
  // The fallback takes the best-spaced draw, so no two sites share a spot.
  for (int i = 0; i < 20; ++i) {
    for (int k = 0; k < i; ++k)
      EXPECT_FALSE(map.sites[i].x == map.sites[k].x && map.sites[i].y == map.sites[k].y);
  }
}

// Runs a generation in an empty directory: no gamedata at all.
class MapGenerationWithoutGamedata : public FreshCatalogue<> {
 protected:
  // Paths such as gamedata/map.jpg are relative, so changing to an empty directory hides all game
  // files. The old directory is noted first for the way back. mkdtemp writes the final name into
  // its argument, which is why pattern is an array and not a literal.
  void SetUp() override {
    ASSERT_NE(getcwd(home, sizeof home), nullptr);
    char pattern[] = "/tmp/pipwold-map-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    empty_dir = pattern;
    ASSERT_EQ(chdir(empty_dir.c_str()), 0);
  }
  // Returns home first, because later tests use relative paths too. rmdir removes only an empty
  // directory, so a test that creates files here has to delete them itself.
  void TearDown() override {
    EXPECT_EQ(chdir(home), 0);
    rmdir(empty_dir.c_str());
    FreshCatalogue::TearDown();
  }
  char home[PATH_MAX] = {};
  std::string empty_dir;
};

TEST_F(MapGenerationWithoutGamedata, EmptyCatalogueRefusesTheMap) {
  reset_location_catalogue();
  OwnedMap map;
  seed_random(3);
  build_graph(map, 8, 150);  // an earlier map...
  testing::internal::CaptureStdout();
  EXPECT_FALSE(map.generate(8, 150));
  // Every file that fails says so, and what the game does instead.
  const std::string unreadable = ": missing or not a readable picture \xe2\x80\x94 ";
  // The text is compared whole, so the order counts as well: background, places, the icons by
  // kind, mountains, and last the refusal.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "gamedata/map.jpg" + unreadable + "the map is drawn on black, its sites found by pointing\n"
            "ERR! Can't load gamedata/maplocs.xml\n"
            "gamedata/maplocs.xml: missing or unreadable \xe2\x80\x94 no places read from it\n"
            "gamedata/mapicon_forest.bmp" + unreadable + "its sites are not drawn on the map\n"
            "gamedata/mapicon_ruins.bmp" + unreadable + "its sites are not drawn on the map\n"
            "gamedata/mapicon_town.bmp" + unreadable + "its sites are not drawn on the map\n"
            "gamedata/map_mtns.bmp" + unreadable + "the map shows no mountains\n"
            "allLocs size 0\nERR! No places to put on a map\n"
            "gamedata/maplocs.xml: no place could be read \xe2\x80\x94 no map can be made, so no game can start\n");
  EXPECT_EQ(map.site_count, 0);  // ...is gone entirely
  EXPECT_EQ(road_count(map), 0);
  EXPECT_TRUE(map.sites[0].name.empty());
  EXPECT_EQ(map.roads[1][0].road, 0);
}

TEST_F(MapGenerationWithoutGamedata, MissingPicturesStillGiveTheSameMap) {
  use_fixture_catalogue("places.xml");
  // Makes sure of the starting point: a slot exists for each kind, but no picture was found for
  // it.
  ASSERT_EQ(location_icons.size(), 3u);
  ASSERT_EQ(location_icons[0], nullptr);
  ASSERT_EQ(mountain_strip, nullptr);
  OwnedMap map;
  WorldMap plain;
  seed_random(11);
  long long start = random_draw_count();
  testing::internal::CaptureStdout();
  ASSERT_TRUE(map.generate(20, 75));
  testing::internal::GetCapturedStdout();
  const long long generate_draws = random_draw_count() - start;
  // No background: a 0×0 picture with nothing drawn on it.
  ASSERT_NE(map.bitmap, nullptr);
  EXPECT_EQ(map.bitmap->w, 0);

  // The same draws as the graph steps and the roads' painting: missing icons draw none.
  seed_random(11);
  start = random_draw_count();
  build_graph(plain, 20, 75);
  for (int a = 0; a < 20; ++a) {
    // A road is stored in both directions, so b stays below a and each road is painted once.
    for (int b = 0; b < a; ++b) {
      if (plain.roads[a][b].road)
        draw_road(nullptr, nullptr, plain.sites[a].x, plain.sites[a].y, plain.sites[b].x, plain.sites[b].y);
    }
  }
  EXPECT_EQ(random_draw_count() - start, generate_draws);
  EXPECT_EQ(describe_map(map), describe_map(plain));
}

}  // namespace

namespace {

// Missing pictures never count as the same, not even two of them, so a failed load can't pass for
// a match.
bool same_pixels(BITMAP* a, BITMAP* b) {
  if (!a || !b || a->w != b->w || a->h != b->h) return false;
  for (int y = 0; y < a->h; ++y)
    for (int x = 0; x < a->w; ++x)
      if (getpixel(a, x, y) != getpixel(b, x, y)) return false;
  return true;
}

// The next generate changes the map's own picture, so one needed later is copied first. The caller
// destroys the copy.
BITMAP* copy_of(BITMAP* picture) {
  BITMAP* copy = create_bitmap(picture->w, picture->h);
  blit(picture, copy, 0, 0, 0, 0, picture->w, picture->h);
  return copy;
}

}  // namespace

// The background is decoded once and copied for every map: painting one map leaves nothing on the
// next, and a changed file is decoded again.
TEST_F(MapGenerationWithoutGamedata, BackgroundDecodedOnceStaysCleanAndFollowsTheFile) {
  ASSERT_EQ(mkdir("gamedata", 0700), 0);
  const std::string game = std::string(home) + "/gamedata/";
  // Replaces the background under the same name. Both streams close when the lambda returns, so
  // the file is complete before a map reads it.
  auto use_background = [&](const char* name) {
    std::ifstream in(game + name, std::ios::binary);
    std::ofstream out("gamedata/map.jpg", std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
  };
  use_background("map.jpg");
  use_fixture_catalogue("places.xml");
  OwnedMap map;
  seed_random(11);
  map.generate(8, 150);
  BITMAP* first = copy_of(map.bitmap);
  seed_random(12);
  map.generate(20, 75);
  // A different map in between must look different. This also shows that the comparison can tell
  // two maps apart.
  EXPECT_FALSE(same_pixels(first, map.bitmap));
  seed_random(11);
  map.generate(8, 150);
  EXPECT_TRUE(same_pixels(first, map.bitmap)) << "the second map's roads stayed on the background";

  use_background("blank.jpg");
  // The first entry is the access time and the second the modification time, set five seconds
  // ahead. The file's time then differs from the first copy's even when both were written within
  // the same second.
  struct timespec later[2] = {{0, UTIME_NOW}, {time(nullptr) + 5, 0}};
  utimensat(AT_FDCWD, "gamedata/map.jpg", later, 0);
  BITMAP* blank = load_jpeg_masked("gamedata/map.jpg", 0);
  seed_random(11);
  map.generate(8, 150);
  // A pixel near the corner, far from the area of the sites, which begins at (170, 75), shows the
  // bare background.
  EXPECT_EQ(getpixel(map.bitmap, 2, 2), getpixel(blank, 2, 2));
  // The two backgrounds differ at this pixel, so the old one could not have passed the check
  // above.
  EXPECT_NE(getpixel(first, 2, 2), getpixel(blank, 2, 2));
  destroy_bitmap(first);
  destroy_bitmap(blank);
  // The folder has to be empty before it can be removed, and so does the one around it in
  // TearDown.
  unlink("gamedata/map.jpg");
  rmdir("gamedata");
}

namespace {

// A background the game can't use is told once, not at every map (every game, every N): again
// only when the file changes.
TEST_F(MapGenerationWithoutGamedata, AnUnusableBackgroundIsToldOnceForEachStateOfTheFile) {
  ASSERT_EQ(mkdir("gamedata", 0700), 0);
  {
    std::ifstream in(fixture_path("jpeg/progressive_8192.jpg"), std::ios::binary);
    std::ofstream out("gamedata/map.jpg", std::ios::binary);
    out << in.rdbuf();
  }
  use_fixture_catalogue("places.xml");
  OwnedMap map;
  auto told_after = [&](int maps) {
    testing::internal::CaptureStdout();
    for (int i = 0; i < maps; ++i) map.generate(8, 150);
    const std::string out = testing::internal::GetCapturedStdout();
    int told = 0;
    for (size_t at = out.find("gamedata/map.jpg: JPEG"); at != std::string::npos; at = out.find("gamedata/map.jpg: JPEG", at + 1))
      ++told;
    return told;
  };
  seed_random(11);
  EXPECT_EQ(told_after(3), 1);
  struct timespec later[2] = {{0, UTIME_NOW}, {time(nullptr) + 5, 0}};
  utimensat(AT_FDCWD, "gamedata/map.jpg", later, 0);
  EXPECT_EQ(told_after(2), 1) << "a changed file is told again";
  unlink("gamedata/map.jpg");
  rmdir("gamedata");
}

}  // namespace
