// battle_images.cpp -- the battle's pictures and text colours, made once for the whole run.
#include <allegro.h>

#include <cstdlib>

#include "battle/battle.h"
#include "media/media.h"

BattleImages battle_images;

namespace {

struct JpegImage {
  BITMAP** slot;
  const char* file;  // inside the data folder
  int tolerance;
  const PictureUse* use;
};

constexpr const char* TARGET_MARK_FILE = "targetmark.bmp";
constexpr int TARGET_MARK_SIZE = 28;

// In loading order; the target mark (a BMP) comes between the background and the icons.
// The two small dice are the fighter panel's (characters), loaded here with the rest of the set.
const JpegImage BACKGROUND = {&battle_images.battle_background, "bg_temp.jpg", 0, &SCREEN_PICTURE};
const JpegImage ICONS[] = {
    {&battle_images.die_icon_normal, "diceicon_normal.jpg", 80, &DICE_PICTURE},
    {&battle_images.die_icon_captured, "diceicon_dead.jpg", 80, &DICE_PICTURE},
    {&battle_images.die_icon_selected, "diceicon_sel.jpg", 80, &DICE_PICTURE},
    {&panel_images.small_die, "dice_sm.jpg", 80, &DICE_PICTURE},
    {&panel_images.small_die_alt, "dice_sm_swing.jpg", 80, &DICE_PICTURE},
};

void load_jpeg_image(const JpegImage& image, const char* consequence) {
  const std::string path = data_path(image.file);
  BITMAP* picture = load_jpeg_for(path.c_str(), image.tolerance, *image.use);
  *image.slot = picture;
  if (!picture || picture->w == 0) report_load_problem(path, 0, last_picture_problem(), consequence);
}

// A plain black background, so the battle never shows the screen before it.
void use_plain_background() {
  BITMAP*& background = battle_images.battle_background;
  if (background && background->w > 0) return;
  if (background) destroy_bitmap(background);
  background = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  if (background) clear_to_color(background, makecol(0, 0, 0));
}

// The mark's colour at (x, y): a yellow ring with four ticks pointing at its empty centre, outlined
// in black, told by its shape as well as its colours. tools/art/make_target_mark.py writes the
// same mark into targetmark.bmp; measured in half pixels from the centre.
int target_mark_pixel(int x, int y, int yellow, int black, int mask) {
  const int dx = 2 * x + 1 - TARGET_MARK_SIZE, dy = 2 * y + 1 - TARGET_MARK_SIZE;
  const int d2 = dx * dx + dy * dy, ax = std::abs(dx), ay = std::abs(dy);
  const bool tick = (ax <= 2 && ay >= 10 && ay <= 19) || (ay <= 2 && ax >= 10 && ax <= 19);
  const bool tick_edge = (ax <= 4 && ay >= 8 && ay <= 19) || (ay <= 4 && ax >= 8 && ax <= 19);
  if ((d2 >= 19 * 19 && d2 <= 25 * 25) || tick) return yellow;
  if ((d2 >= 17 * 17 && d2 <= 27 * 27) || tick_edge) return black;
  return mask;
}

// Without the file the player would not see which dice can be taken, so the game draws the mark.
BITMAP* drawn_target_mark() {
  BITMAP* mark = create_bitmap(TARGET_MARK_SIZE, TARGET_MARK_SIZE);
  if (!mark) return nullptr;
  const int yellow = makecol(255, 220, 0), black = makecol(0, 0, 0), mask = mask_colour();
  for (int y = 0; y < TARGET_MARK_SIZE; ++y)
    for (int x = 0; x < TARGET_MARK_SIZE; ++x) putpixel(mark, x, y, target_mark_pixel(x, y, yellow, black, mask));
  return mark;
}

}  // namespace

// The mark from the BMP file, or a drawn one when the file is missing or malformed.
BITMAP* load_target_mark(const char* path) {
  BITMAP* mark = load_bmp_checked(path);
  if (!mark) report_load_problem(path, 0, last_picture_problem(), "a drawn mark is used");
  return mark ? mark : drawn_target_mark();
}

void load_battle_images(Battle& battle) {
  static bool made = false;  // several Battle states may ask; the set is made only once
  battle.images_loaded = true;
  if (made) return;
  made = true;
  load_jpeg_image(BACKGROUND, "the battle is drawn on black");
  use_plain_background();
  battle_images.target_mark = load_target_mark(data_path(TARGET_MARK_FILE).c_str());
  for (const JpegImage& image : ICONS) load_jpeg_image(image, "the dice are drawn without it");
  panel_images.text_gold = makecol(252, 224, 62);
  battle_images.text_picked = makecol(190, 255, 163);
  battle_images.text_captured = makecol(50, 50, 50);
}
