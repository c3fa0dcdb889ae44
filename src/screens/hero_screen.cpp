// hero_screen.cpp -- before every battle: choose the party member who fights, then set the sizes
// of that hero's adjustable dice on the equip grid; by the mouse, or with the hero screen's keys
// on, by the arrows, Tab and Enter, with B to start the battle.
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

// ---- The keyboard's focus ------------------------------------------------------------------------

// What the focus stands on: Prev, Next, Done, or a size choice (slot, choice) of the equip grid.
constexpr int FOCUS_PREV = 0, FOCUS_NEXT = 1, FOCUS_DONE = 2, FOCUS_FIRST_CHOICE = 3;
int choice_item(int slot, int choice) { return FOCUS_FIRST_CHOICE + slot * MAX_SIZE_CHOICES + choice; }

struct FocusRect {
  int left, top, right, bottom;
};

FocusRect button_rect(const TextButton& button) { return {button.left, button.top, button.right, button.bottom}; }

FocusRect item_rect(int item) {
  if (item == FOCUS_PREV) return button_rect(*prev_button);
  if (item == FOCUS_NEXT) return button_rect(*next_button);
  if (item == FOCUS_DONE) return button_rect(*done_button);
  const int slot = (item - FOCUS_FIRST_CHOICE) / MAX_SIZE_CHOICES, choice = (item - FOCUS_FIRST_CHOICE) % MAX_SIZE_CHOICES;
  const PanelBox box = panel_choice_box(HERO_PANEL_X, HERO_PANEL_Y, slot, choice);
  return {box.left, box.top, box.left + box.size - 1, box.top + box.size - 1};
}

void play_button_click() { play_sound(SoundId::Click); }

// Enter on the focused item does what a click on it does.
void act_on_item(int item) {
  const bool choosing = shell.hero_screen_mode == Choose;
  if (item == FOCUS_PREV || item == FOCUS_NEXT) {
    play_button_click();
    step_party(item == FOCUS_NEXT ? +1 : -1);
  } else if (item == FOCUS_DONE) {
    play_button_click();
    if (choosing)
      shell.hero_screen_mode = Equip;  // the focus stays on Done: Enter again starts the battle
    else
      begin_battle();
  } else if (battle.hero) {
    const int slot = (item - FOCUS_FIRST_CHOICE) / MAX_SIZE_CHOICES, choice = (item - FOCUS_FIRST_CHOICE) % MAX_SIZE_CHOICES;
    DieSpec& die = battle.hero->dice[slot];
    int choices[MAX_SIZE_CHOICES];
    die_size_choices(die, choices);
    die.size = choices[choice];
  }
}

int index_of(const std::vector<int>& items, int item) {
  for (size_t k = 0; k < items.size(); ++k)
    if (items[k] == item) return static_cast<int>(k);
  return -1;
}

constexpr int BEGIN_BATTLE_SCANCODE = KEY_B;  // the one key that starts the battle with the screen's keys on

void handle_screen_key(int key) {
  if ((key >> 8) == BEGIN_BATTLE_SCANCODE) {
    begin_battle();
    return;
  }
  const std::vector<int> items = hero_focus_items();
  FocusMove move;
  if (focus_move_of_key(key, move)) {
    std::vector<FocusSpot> spots;
    for (int item : items) {
      const FocusRect r = item_rect(item);
      spots.push_back({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    const int to = moved_focus_among(spots, index_of(items, shell.hero_focus), move);
    shell.hero_focus = to < 0 ? -1 : items[to];
  } else if (is_enter_key(key) && index_of(items, shell.hero_focus) >= 0) {
    act_on_item(shell.hero_focus);
  }
}

void draw_hero_focus(BITMAP* buffer) {
  const std::vector<int> items = hero_focus_items();
  if (index_of(items, shell.hero_focus) < 0) return;
  const FocusRect r = item_rect(shell.hero_focus);
  draw_focus_frame(buffer, r.left, r.top, r.right, r.bottom);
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
  if (settings.hero_screen_keys) draw_corner_hint(buffer, "B: start the battle");
  draw_hero_focus(buffer);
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
  key.add(shell.hero_focus).add(settings.hero_screen_keys);
  return key;
}

StillPicture hero_picture;

}  // namespace

void draw_hero_screen(BITMAP* buffer) { draw_still_picture(hero_picture, hero_picture_key(), buffer, draw_hero_picture); }

std::vector<int> hero_focus_items() {
  std::vector<int> items;
  if (shell.hero_screen_mode == Choose) return {FOCUS_PREV, FOCUS_NEXT, FOCUS_DONE};
  if (battle.hero) {
    int choices[MAX_SIZE_CHOICES];
    for (int slot = 0; slot < DICE_PER_FIGHTER; ++slot)
      for (int c = 0, count = die_size_choices(battle.hero->dice[slot], choices); c < count; ++c)
        items.push_back(choice_item(slot, c));
  }
  items.push_back(FOCUS_DONE);
  return items;
}

void handle_hero_input(const FrameInput& input) {
  if (!input.keys.empty() && settings.hero_screen_keys) {
    handle_screen_key(input.keys.front());  // one key a frame: the frame loop uses it up
    if (shell.current_screen != HeroScreen) return;
  } else if (!input.keys.empty()) {
    // The battle has begun and its dice are rolled: this frame's click must change nothing.
    begin_battle();
    return;
  }
  if (!fresh_click()) return;
  shell.hero_focus = -1;  // the mouse takes over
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
