// hero_screen.cpp -- before every battle: choose the party member who fights, then set the sizes
// of that hero's adjustable dice on the equip grid.
#include <allegro.h>

#include "media/media.h"
#include "media/sound.h"
#include "screens/screens.h"

namespace {

constexpr int LABEL_HEIGHT = 30;
constexpr int DONE_TEXT_HEIGHT = 32;
// The "Hero" label: above the biography while choosing; right of the size choices while
// equipping, where the choices of the first die would cover it.
constexpr int HERO_LABEL_X_CHOOSING = 500;
constexpr int HERO_LABEL_X_EQUIPPING = 715;
constexpr int HERO_LABEL_Y = 350;

void begin_battle() {
  start_battle(battle);
  play_battle_events(battle);
  enter_screen(BattleScreen);
}

// Steps through the party, wrapping at both ends, and sends the new member into battle.
void step_party(int step) {
  int count = static_cast<int>(shell.party.size());
  if (count == 0) return;
  int index = shell.party_index + step;
  if (index >= count) index = 0;
  if (index < 0) index = count - 1;
  shell.party_index = index;
  battle.hero = shell.party[index];
}

// A click on a drawn choice box sets that box's size for that box's die; anywhere else, nothing.
void equip_click(const FrameInput& input) {
  if (!battle.hero) return;
  int slot = 0, choice = 0;
  if (!panel_choice_at(HERO_PANEL_X, HERO_PANEL_Y, *battle.hero, input.mouse_x, input.mouse_y, slot, choice)) return;
  DieSpec& die = battle.hero->dice[slot];
  int choices[MAX_SIZE_CHOICES];
  die_size_choices(die, choices);
  die.size = choices[choice];
}

void draw_hero_picture(BITMAP* buffer) {
  bool choosing = shell.hero_screen_mode == Choose;
  if (backdrop) blit(backdrop, buffer, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
  const char* heading = choosing ? "Choose A  Hero" : "Equip Hero";
  draw_screen_heading(buffer, heading);
  int gold = gold_text.packed();
  int white = white_text.packed();

  if (battle.enemy) draw_fighter_panel(buffer, ENEMY_PANEL_X, ENEMY_PANEL_Y, *battle.enemy, true, false);
  ttf_set_height(heading_font, LABEL_HEIGHT);
  ttf_draw_centred(buffer, heading_font, "Opponent", 500, 120, gold);
  if (battle.enemy) {
    const TextBoxPlace& box = ENEMY_BIO_BOX;
    ttf_set_height(body_font, box.height);
    draw_text_box(buffer, body_font, battle.enemy->bio.c_str(), box.left, box.top, box.right, SCREEN_HEIGHT, white);
  }
  rectfill(buffer, 250, 340, 750, 345, gold);

  if (battle.hero) draw_fighter_panel(buffer, HERO_PANEL_X, HERO_PANEL_Y, *battle.hero, true, !choosing);
  ttf_set_height(heading_font, LABEL_HEIGHT);
  ttf_draw_centred(buffer, heading_font, "Hero", choosing ? HERO_LABEL_X_CHOOSING : HERO_LABEL_X_EQUIPPING,
                   HERO_LABEL_Y, gold);
  if (choosing) {
    const TextBoxPlace& box = HERO_BIO_BOX;
    ttf_set_height(body_font, box.height);
    if (battle.hero) draw_text_box(buffer, body_font, battle.hero->bio.c_str(), box.left, box.top, box.right, box.bottom, white);
    next_button->draw(buffer, body_font);
    prev_button->draw(buffer, body_font);
  }
  ttf_set_height(body_font, DONE_TEXT_HEIGHT);
  done_button->draw(buffer, body_font);
}

// Nothing on the hero screen moves: it changes with the mode, the two fighters, their dice sizes
// and the buttons under the mouse.
PictureKey hero_picture_key() {
  PictureKey key;
  key.add(backdrop).add(static_cast<int>(shell.hero_screen_mode));
  for (const Fighter* fighter : {battle.enemy, battle.hero}) {
    add_panel_key(key, fighter);
    if (fighter) key.add(fighter->bio);
  }
  for (const TextButton* button : {next_button, prev_button, done_button}) key.add(button->hovered);
  return key;
}

StillPicture hero_picture;

}  // namespace

void draw_hero_screen(BITMAP* buffer) { draw_still_picture(hero_picture, hero_picture_key(), buffer, draw_hero_picture); }

void handle_hero_input(const FrameInput& input) {
  if (!input.keys.empty()) {
    // The battle has begun and its dice are rolled: this frame's click must change nothing.
    begin_battle();
    return;
  }
  if (!fresh_click()) return;
  const bool choosing = shell.hero_screen_mode == Choose;  // Prev and Next show in that mode only
  if (done_button->hovered || (choosing && (next_button->hovered || prev_button->hovered))) play_sound(SoundId::Click);
  if (shell.hero_screen_mode == Choose) {
    if (next_button->hovered) {
      step_party(+1);
    } else if (prev_button->hovered) {
      step_party(-1);
    } else if (done_button->hovered) {
      shell.hero_screen_mode = Equip;
    }
    return;
  }
  // A click on Done only presses Done: the grid must not resize a die that was just rolled.
  if (done_button->hovered) {
    begin_battle();
    return;
  }
  equip_click(input);
}
