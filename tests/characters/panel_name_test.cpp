// panel_name_test.cpp -- the panel's outlined name, drawn from its kept picture, is pixel for pixel
// the name drawn copy by copy, over any background and wherever the clip rectangle cuts it.
#include <allegro.h>
#include <gtest/gtest.h>

#include <string>

#include "characters/characters.h"
#include "media/media.h"
#include "support/headless.h"

namespace {

// A background with no two neighbouring pixels alike.
BITMAP* busy_background() {
  BITMAP* b = create_bitmap(400, 120);
  for (int y = 0; y < b->h; ++y)
    for (int x = 0; x < b->w; ++x) putpixel(b, x, y, makecol((x * 7) & 255, (y * 13) & 255, (x * y) & 255));
  return b;
}

// The name as the panel drew it before it kept pictures: 25 black one-bit copies, then gold.
void draw_copy_by_copy(BITMAP* b, const std::string& name, int x, int y, int gold) {
  ttf_set_height(heading_font, 30);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j)
      ttf_draw_mono_centred(b, heading_font, name.c_str(), x + 98 + i, y - 32 + j, makecol(0, 0, 0));
  ttf_draw_centred(b, heading_font, name.c_str(), x + 100, y - 30, gold);
}

}  // namespace

TEST(PanelName, KeptPictureIsTheNameDrawnCopyByCopy) {
  ASSERT_TRUE(load_test_fonts());
  panel_images.text_gold = makecol(252, 224, 62);
  struct Row {
    const char* name;
    int y;                    // the panel's top; the name's block starts 32 rows above
    int clip_top, clip_right;  // a clip rectangle cutting into the name, or the whole bitmap
  } rows[] = {
      {"Idra of the Moths", 60, 0, 399},
      {"Wolf Rider", 60, 0, 399},
      {"Wolf Rider", 60, 40, 399},   // the clip cuts the name's top rows
      {"Wolf Rider", 60, 0, 180},    // and its right end
      {"W", 34, 0, 399},             // the name's block touches the top edge
      {"", 60, 0, 399},
      // a 100-byte name, wider than the bitmap at both ends
      {"Wanderer Wanderer Wanderer Wanderer Wanderer Wanderer Wanderer Wanderer Wanderer Wanderer Wanderer W",
       60, 0, 399},
  };
  for (const Row& row : rows) {
    Fighter fighter{};
    fighter.name = row.name;
    fighter.portrait = nullptr;
    BITMAP* kept = busy_background();
    BITMAP* copies = busy_background();
    for (BITMAP* b : {kept, copies}) set_clip_rect(b, 0, row.clip_top, row.clip_right, 119);
    draw_fighter_panel(kept, 0, row.y, fighter, false, false);
    draw_fighter_panel(kept, 0, row.y, fighter, false, false);  // the second time from the picture
    draw_copy_by_copy(copies, row.name, 0, row.y, panel_images.text_gold);
    int differing = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 400; ++x) differing += getpixel(kept, x, y) != getpixel(copies, x, y);
    EXPECT_EQ(differing, 0) << row.name << " clip " << row.clip_top << "," << row.clip_right;
    destroy_bitmap(kept);
    destroy_bitmap(copies);
  }
}
