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
// draws a 16×16 mark of its own, a ring with a dot, masked around it.
TEST(BattleImages, MissingTargetMarkIsDrawn) {
  for (const char* path : {"gamedata/no_such_mark.bmp", PIPWOLD_FIXTURES "/characters/bad_header.bmp"}) {
    BITMAP* mark = load_target_mark(path);
    ASSERT_NE(mark, nullptr) << path;
    EXPECT_EQ(mark->w, 16);
    EXPECT_EQ(mark->h, 16);
    EXPECT_TRUE(is_mask_colour(mark, 0, 0));
    EXPECT_TRUE(is_mask_colour(mark, 15, 15));
    EXPECT_FALSE(is_mask_colour(mark, 8, 8));
    EXPECT_FALSE(is_mask_colour(mark, 8, 2));
    EXPECT_FALSE(is_mask_colour(mark, 14, 8));
    EXPECT_TRUE(is_mask_colour(mark, 8, 5));
    destroy_bitmap(mark);
  }
}

}  // namespace
