// shell_fixture.cpp -- builds the headless world the shell's tests play in.
#include "shell/shell_fixture.h"

#include <allegro.h>

#include "map/random.h"
#include "media/media.h"

namespace {

// Puts known, hand-made data into the shell's globals before each test and puts the previous
// contents back afterwards. SetUp moves the live rosters, catalogue and pictures into saved
// members, fills the globals with flat-coloured bitmaps and fixed places, and resets input and the
// random seed. A test then adds fighters with use_rosters or sites with make_map, and drives the
// loop through frame. TearDown swaps everything back, so the two must handle the same globals.
BITMAP* filled_bitmap(int w, int h, Paint colour) {
  BITMAP* bitmap = create_bitmap(w, h);
  clear_to_color(bitmap, makecol(colour.r, colour.g, colour.b));
  return bitmap;
}

// The shell's own resources; made once, as start-up would, and kept for the whole test run.
void make_shell_resources() {
  // Each pointer is tested first because this runs before every test, while the bitmaps outlive
  // them.
  if (!back_buffer) back_buffer = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  if (!cursor_arrow) cursor_arrow = filled_bitmap(16, 16, {1, 2, 3});
  if (!cursor_blocked) cursor_blocked = filled_bitmap(16, 16, {4, 5, 6});
  if (!marker) marker = filled_bitmap(50, 50, {255, 0, 255});
  create_text_buttons();
}

BattleImages fixture_battle_images() {
  BattleImages images;
  images.battle_background = filled_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT, {10, 10, 10});
  images.target_mark = filled_bitmap(16, 16, {200, 0, 0});
  images.die_icon_normal = filled_bitmap(64, 64, {220, 220, 220});
  images.die_icon_captured = filled_bitmap(64, 64, {90, 90, 90});
  images.die_icon_selected = filled_bitmap(64, 64, {250, 250, 120});
  images.text_picked = makecol(255, 255, 0);
  images.text_captured = makecol(128, 128, 128);
  return images;
}

PanelImages fixture_panel_images() {
  PanelImages images;
  images.small_die = filled_bitmap(50, 50, {230, 230, 230});
  images.small_die_alt = filled_bitmap(50, 50, {180, 230, 230});
  images.text_gold = makecol(255, 200, 50);
  return images;
}

// Builds 22 places whose kinds cycle through 0, 1 and 2: Ashford gets 0, Briar Hollow 1, Cinder
// Keep 2, and Dunmere 0 again.
std::vector<Location> fixture_catalogue() {
  std::vector<Location> places;
  const char* names[] = {"Ashford", "Briar Hollow", "Cinder Keep", "Dunmere", "Elmstead",
                         "Fallow Reach", "Gloam Ruins", "Harrowgate", "Ivy Crossing", "Juniper Vale",
                         "Kestrel Tor", "Lanthorn", "Mirewood", "Northwatch", "Oakhaven",
                         "Pale Barrow", "Quarry End", "Rookby", "Saltmarsh", "Thornwick",
                         "Umber Fen", "Vesper Hill"};
  int i = 0;
  for (const char* name : names) {
    Location place;
    place.name = name;
    place.kind = static_cast<LocationKind>(i++ % 3);
    place.description = std::string("A quiet place called ") + name + ".";
    places.push_back(place);
  }
  return places;
}

}  // namespace

// Searches upwards for the first r whose scaled value falls in slot k, so a test can feed a chosen
// outcome to the random source. With k = 2 and n = 5, r = 13106 still gives 1 and r = 13107 gives
// 2. The result is -1 when no r up to RANDOM_MAX fits, as with a negative k.
int r_for_index(int k, int n) {
  for (int r = 0; r <= RANDOM_MAX; ++r) {
    // The product needs 64 bits: 13107 * 32769 * 5 is 2147516415, already past a 32-bit int.
    long long scaled = static_cast<long long>(r) * 32769 * n;
    if ((scaled >> 30) == k) return r;
  }
  return -1;
}

Fighter* make_fighter(const std::string& name, Paint colour) {
  Fighter* fighter = new Fighter{};
  fighter->name = name;
  fighter->bio = name + " has a short story.";
  for (DieSpec& die : fighter->dice) {
    die.sides = 6;
    die.size = 6;
  }
  fighter->portrait = filled_bitmap(200, 200, colour);
  return fighter;
}

void ShellTest::SetUp() {
  ASSERT_TRUE(load_test_fonts());
  make_shell_resources();
  // A new frame, the last test's cursor taken off: no screen takes what another test left in
  // back_buffer for its own last frame.
  begin_frame_changes();
  frame_changes_only();
  saved_heroes.swap(hero_roster);
  saved_enemies.swap(enemy_roster);
  saved_parade.swap(title.parade);
  saved_catalogue.swap(location_catalogue);
  saved_icons.swap(location_icons);
  saved_mountains = mountain_strip;
  saved_backdrop = backdrop;
  static BITMAP* plain_backdrop = filled_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT, {20, 40, 60});
  backdrop = plain_backdrop;
  saved_images = battle_images;
  saved_panel_images = panel_images;
  saved_images_loaded = battle.images_loaded;

  location_catalogue = fixture_catalogue();
  for (Paint colour : {Paint{0, 120, 0}, Paint{120, 120, 120}, Paint{160, 80, 20}})
    location_icons.push_back(filled_bitmap(128, 64, colour));
  mountain_strip = filled_bitmap(96, 15, {100, 90, 80});
  battle_images = fixture_battle_images();
  panel_images = fixture_panel_images();
  battle.images_loaded = true;

  shell = ShellState{};
  set_previous_frame_buttons(0);
  shell.cursor_image = cursor_arrow;
  shell.current_site = &world_map.sites[0];
  title = TitleState{};
  battle.hero = battle.enemy = nullptr;
  for (TextButton* button : button_registry) button->hovered = false;
  clear_keys();
  set_mouse(0, 0, 0);
  seed_random(1234);
}

void ShellTest::TearDown() {
  clear_keys();
  set_mouse(0, 0, 0);
  hero_roster.swap(saved_heroes);
  enemy_roster.swap(saved_enemies);
  title.parade.swap(saved_parade);
  location_catalogue.swap(saved_catalogue);
  location_icons.swap(saved_icons);
  mountain_strip = saved_mountains;
  backdrop = saved_backdrop;
  battle_images = saved_images;
  panel_images = saved_panel_images;
  battle.images_loaded = saved_images_loaded;
  battle.hero = battle.enemy = nullptr;
  shell = ShellState{};
  set_previous_frame_buttons(0);
  shell.current_site = &world_map.sites[0];
}

// Adds to the rosters rather than replacing them, so a second call in one test must clear them
// first. The same pointer goes into the test's list and the roster, which lets tests compare
// fighters by address.
void ShellTest::use_rosters(int hero_count, int enemy_count) {
  for (int i = 0; i < hero_count; ++i) {
    // Green rises by 40 per fighter to tell portraits apart: 30, 70, 110. It stays within 255 up
    // to i = 5.
    heroes.push_back(make_fighter("Hero" + std::to_string(i), {200, 30 + 40 * i, 10}));
    hero_roster.push_back(heroes.back());
  }
  for (int i = 0; i < enemy_count; ++i) {
    enemies.push_back(make_fighter("Enemy" + std::to_string(i), {10, 30 + 40 * i, 200}));
    enemy_roster.push_back(enemies.back());
  }
}

// Clears every road in the table first, as an earlier map may have left some between the same
// slots. Site 0 starts unexplored here, unlike in a new game, and slots past the count keep their
// old contents.
void ShellTest::make_map(const std::vector<Point>& points, const std::vector<std::pair<int, int>>& roads) {
  for (auto& row : world_map.roads)
    for (RoadCell& cell : row) cell.road = 0;
  world_map.site_count = static_cast<int>(points.size());
  for (int i = 0; i < world_map.site_count; ++i) {
    MapSite& site = world_map.sites[i];
    site.name = "Site" + std::to_string(i);
    site.description = "The place numbered " + std::to_string(i) + ".";
    site.x = static_cast<int>(points[i].x);
    site.y = static_cast<int>(points[i].y);
    site.index = i;
    site.explored = 0;
  }
  // Roads are stored in both directions, so a listed pair can be walked either way.
  for (auto [a, b] : roads) world_map.roads[a][b].road = world_map.roads[b][a].road = 1;
}

// The mouse is set before the pass so that the loop sees it. A fresh click takes two calls, one
// with the button up and one with it down.
void ShellTest::frame(int x, int y, int buttons) {
  set_mouse(x, y, buttons);
  run_frame();
}
