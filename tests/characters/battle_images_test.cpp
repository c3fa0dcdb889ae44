// battle_images_test.cpp -- the battle's pictures and colours, without the game's art files.
#include <allegro.h>
#include <gtest/gtest.h>

#include "battle/battle.h"
#include "media/media.h"
#include "support/headless.h"

namespace {

TEST(BattleImages, ColoursFlagAndEveryPicture) {
  Battle battle;
  load_battle_images(battle);
  EXPECT_TRUE(battle.images_loaded);
  EXPECT_EQ(panel_images.text_gold, makecol(252, 224, 62));
  EXPECT_EQ(battle_images.text_picked, makecol(190, 255, 163));
  EXPECT_EQ(battle_images.text_captured, makecol(50, 50, 50));
  // Every picture exists, so nothing that draws them needs to check (a missing JPEG is 0×0).
  BITMAP* const pictures[] = {battle_images.battle_background, battle_images.die_icon_normal,
                              battle_images.die_icon_captured, battle_images.die_icon_selected,
                              panel_images.small_die,           panel_images.small_die_alt};
  for (BITMAP* picture : pictures) EXPECT_NE(picture, nullptr);

  ASSERT_NE(battle_images.target_mark, nullptr);

  // Asked again (another battle state): the flag is set, the same pictures are kept.
  BITMAP* const mark = battle_images.target_mark;
  Battle second;
  load_battle_images(second);
  EXPECT_TRUE(second.images_loaded);
  EXPECT_EQ(battle_images.target_mark, mark);
}

// Without a usable targetmark.bmp the player must still see which dice can be taken: the game
// draws its own 28×28 reticle, a ring with four ticks round an empty centre, masked around it.
TEST(BattleImages, MissingTargetMarkIsDrawn) {
  for (const char* path : {"gamedata/no_such_mark.bmp", PIPWOLD_FIXTURES "/characters/bad_header.bmp"}) {
    BITMAP* mark = load_target_mark(path);
    ASSERT_NE(mark, nullptr) << path;
    EXPECT_EQ(mark->w, 28);
    EXPECT_EQ(mark->h, 28);
    EXPECT_TRUE(is_mask_colour(mark, 0, 0));
    EXPECT_TRUE(is_mask_colour(mark, 27, 27));
    EXPECT_TRUE(is_mask_colour(mark, 14, 14)) << "the centre shows the die's face";
    EXPECT_EQ(pixel_at(mark, 14, 2), (Rgb{255, 220, 0})) << "the ring";
    EXPECT_EQ(pixel_at(mark, 14, 7), (Rgb{255, 220, 0})) << "a tick";
    EXPECT_EQ(pixel_at(mark, 14, 1), (Rgb{0, 0, 0})) << "the ring's outline";
    EXPECT_TRUE(is_mask_colour(mark, 9, 9)) << "between the ticks";
    destroy_bitmap(mark);
  }
}

// The committed mark is the one the game draws: tools/art/make_target_mark.py and the game agree.
TEST(BattleImages, TheCommittedMarkIsTheDrawnMark) {
  BITMAP* file = load_target_mark("gamedata/targetmark.bmp");
  BITMAP* drawn = load_target_mark("gamedata/no_such_mark.bmp");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->w, drawn->w);
  ASSERT_EQ(file->h, drawn->h);
  for (int y = 0; y < file->h; ++y)
    for (int x = 0; x < file->w; ++x) ASSERT_EQ(pixel_at(file, x, y), pixel_at(drawn, x, y)) << x << "," << y;
  destroy_bitmap(file);
  destroy_bitmap(drawn);
}

}  // namespace
