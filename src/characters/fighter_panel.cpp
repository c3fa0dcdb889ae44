// fighter_panel.cpp -- a fighter as the screens show it: portrait, outlined name, list of dice.
#include <allegro.h>

#include <cstdio>

#include "battle/battle.h"
#include "characters/characters.h"
#include "media/media.h"

namespace {

constexpr int CARD_SIZE = 200;
constexpr int NAME_HEIGHT = 30;
constexpr int OUTLINE_SPAN = 5;     // the name's black outline is a 5×5 block of copies
constexpr int NUMBER_HEIGHT = 45;
constexpr int ALT_NUMBER_HEIGHT = 25;
constexpr int ROW_STEP = 45;
constexpr int BOX_SIZE = 50;
constexpr int CHOICE_STEP = 60;
constexpr int CHOICE_RING_RADIUS = 30;

int black() { return makecol(0, 0, 0); }

void draw_small_die(BITMAP* buffer, BITMAP* picture, int left, int top) {
  if (picture && picture->w > 0) masked_blit(picture, buffer, 0, 0, left, top, BOX_SIZE, BOX_SIZE);
}

// A number of the list: black at (x + 2, y_black), then gold at (x, y_gold).
void draw_list_text(BITMAP* buffer, const char* text, int x, int y_black, int y_gold) {
  if (!body_font) return;
  ttf_draw_centred(buffer, body_font, text, x + 2, y_black, black());
  ttf_draw_centred(buffer, body_font, text, x, y_gold, battle_images.text_gold);
}

void draw_list_number(BITMAP* buffer, int number, int x, int y_black, int y_gold) {
  char text[16];
  snprintf(text, sizeof text, "%d", number);
  draw_list_text(buffer, text, x, y_black, y_gold);
}

void set_number_height(int height) {
  if (body_font) ttf_set_height(body_font, height);
}

void draw_name(BITMAP* buffer, int x, int y, const Fighter& fighter) {
  if (!heading_font) return;
  const char* name = fighter.name.c_str();
  ttf_set_height(heading_font, NAME_HEIGHT);
  for (int i = 0; i < OUTLINE_SPAN; ++i)
    for (int j = 0; j < OUTLINE_SPAN; ++j)
      ttf_draw_mono_centred(buffer, heading_font, name, x + 98 + i, y - 32 + j, black());
  ttf_draw_centred(buffer, heading_font, name, x + 100, y - 30, battle_images.text_gold);
}

// The die as it stands: its faces (both sets for an alternative-size die) or "X".
void draw_die_at_rest(BITMAP* buffer, int x, int r, const DieSpec& die) {
  if (die.alt_sides != 0) {
    draw_small_die(buffer, battle_images.small_die_alt, x + 200, r - 2);
    set_number_height(ALT_NUMBER_HEIGHT);
    draw_list_number(buffer, die.sides, x + 225, r - 1, r - 2);
    draw_list_number(buffer, die.alt_sides, x + 225, r + 24, r + 23);
    return;
  }
  draw_small_die(buffer, battle_images.small_die, x + 200, r - 2);
  set_number_height(NUMBER_HEIGHT);
  if (die.sides == X_DIE_SIDES)
    draw_list_text(buffer, "X", x + 225, r, r - 2);
  else
    draw_list_number(buffer, die.size, x + 225, r, r - 2);
}

void draw_choice(BITMAP* buffer, int cx, int r, int number, const DieSpec& die) {
  if (number == die.size) circlefill(buffer, cx, r + 23, CHOICE_RING_RADIUS, makecol(0, 255, 0));
  draw_small_die(buffer, battle_images.small_die, cx - 25, r - 2);
  set_number_height(NUMBER_HEIGHT);
  draw_list_number(buffer, number, cx, r, r - 2);
}

// The die's current size, then every size the player may pick for it.
void draw_die_choices(BITMAP* buffer, int x, int r, const DieSpec& die) {
  draw_small_die(buffer, battle_images.small_die, x + 200, r - 2);
  set_number_height(NUMBER_HEIGHT);
  draw_list_number(buffer, die.size, x + 225, r, r - 2);

  int choices[8];
  static_assert(sizeof x_die_sizes / sizeof x_die_sizes[0] <= 8, "choices must hold every X size");
  int count = 0;
  if (die.sides == X_DIE_SIDES) {
    for (int k = 0; x_die_sizes[k] != 0; ++k) choices[count++] = x_die_sizes[k];
  } else if (die.alt_sides != 0) {
    choices[count++] = die.sides;
    choices[count++] = die.alt_sides;
  }
  for (int c = 0; c < count; ++c) draw_choice(buffer, x + 295 + CHOICE_STEP * c, r, choices[c], die);
}

}  // namespace

void draw_fighter_panel(BITMAP* buffer, int x, int y, const Fighter& fighter, bool show_dice,
                        bool choosing) {
  if (fighter.portrait) masked_blit(fighter.portrait, buffer, 0, 0, x, y, CARD_SIZE, CARD_SIZE);
  draw_name(buffer, x, y, fighter);
  if (!show_dice) return;
  for (int k = 0; k < DICE_PER_FIGHTER; ++k) {
    const int r = y - 18 + ROW_STEP * k;
    if (choosing)
      draw_die_choices(buffer, x, r, fighter.dice[k]);
    else
      draw_die_at_rest(buffer, x, r, fighter.dice[k]);
  }
}
