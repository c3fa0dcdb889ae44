// no_game_test.cpp -- when no game can start the title says why in the window, in a band that
// nothing else draws in; a failed picture leaves black, not the screen before it.
#include <allegro.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "shell/shell_fixture.h"

namespace {

constexpr Rgb refusal_colour = {255, 120, 90};

// Rows of the title in which any pixel differs between two pictures, as [first, last]; -1 if none.
std::pair<int, int> differing_rows(BITMAP* a, BITMAP* b) {
  int first = -1, last = -1;
  for (int y = 0; y < a->h; ++y)
    for (int x = 0; x < a->w; ++x)
      if (getpixel(a, x, y) != getpixel(b, x, y)) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  return {first, last};
}

bool has_colour_in_rows(BITMAP* b, Rgb colour, int top, int bottom) {
  for (int y = top; y <= bottom; ++y)
    for (int x = 0; x < b->w; ++x)
      if (pixel_at(b, x, y) == colour) return true;
  return false;
}

class NoGame : public ShellTest {
 protected:
  BITMAP* draw_title() {
    BITMAP* copy = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    draw_title_screen(copy);
    return copy;
  }
};

TEST_F(NoGame, EmptyRosterIsSaidOnTheTitleWhereNothingElseIsDrawn) {
  use_rosters(2, 2);
  BITMAP* playable = draw_title();
  for (Roster* emptied : {&hero_roster, &enemy_roster}) {
    Roster kept;
    kept.swap(*emptied);
    BITMAP* refused = draw_title();
    auto [top, bottom] = differing_rows(playable, refused);
    EXPECT_TRUE(has_colour_in_rows(refused, refusal_colour, top, bottom));
    // The reason keeps to the band between the title's shadow and the menu's first row...
    EXPECT_GE(top, 160);
    EXPECT_LE(bottom, 199);
    // ...where the playable title draws nothing but the backdrop.
    for (int y = top; y <= bottom; ++y)
      for (int x = 0; x < SCREEN_WIDTH; ++x)
        ASSERT_EQ(pixel_at(playable, x, y), backdrop_colour()) << x << "," << y;
    kept.swap(*emptied);
    destroy_bitmap(refused);
  }
  destroy_bitmap(playable);
}

TEST_F(NoGame, PlayableTitleSaysNothing) {
  use_rosters(1, 1);
  BITMAP* title_picture = draw_title();
  EXPECT_FALSE(has_colour_in_rows(title_picture, refusal_colour, 0, SCREEN_HEIGHT - 1));
  destroy_bitmap(title_picture);
}

// A catalogue without places is found only when a game is asked for: Enter then stays on the
// title, and the title says why.
TEST_F(NoGame, CatalogueWithoutPlacesIsSaidAfterEnter) {
  use_rosters(1, 1);
  location_catalogue.clear();
  char home[PATH_MAX];
  ASSERT_NE(getcwd(home, sizeof home), nullptr);
  std::string empty_dir = testing::TempDir() + "pipwold-no-places-" + std::to_string(getpid());
  ASSERT_EQ(mkdir(empty_dir.c_str(), 0700), 0);
  ASSERT_EQ(chdir(empty_dir.c_str()), 0);
  title.menu_index = 0;
  queue_key(KEY_ENTER, 13);
  testing::internal::CaptureStdout();
  frame(0, 0, 0);
  std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(chdir(home), 0);
  rmdir(empty_dir.c_str());
  EXPECT_EQ(shell.current_screen, TitleScreen);
  EXPECT_NE(console.find("gamedata/maplocs.xml: no place could be read"), std::string::npos) << console;
  frame(0, 0, 0);
  EXPECT_TRUE(has_colour_in_rows(back_buffer, refusal_colour, 160, 199));
  location_catalogue.clear();
}

TEST_F(NoGame, MapWithoutItsPictureIsDrawnOnBlack) {
  use_rosters(1, 1);
  make_map({{300, 300}, {400, 300}}, {{0, 1}});
  shell.party = {heroes[0]};
  BITMAP* saved = world_map.bitmap;
  world_map.bitmap = create_bitmap(0, 0);
  clear_to_color(back_buffer, makecol(200, 10, 10));  // the screen before
  shell.current_screen = MapScreen;
  draw_screen();
  EXPECT_EQ(pixel_at(back_buffer, 700, 300), (Rgb{0, 0, 0}));
  destroy_bitmap(world_map.bitmap);
  world_map.bitmap = saved;
}

}  // namespace
