// battle_screen.cpp -- draws the battle, turns the frame's clicks and keys into moves, runs the timers
// on the frame's ticks and plays the sounds of what happened.
#include <allegro.h>

#include <algorithm>
#include <cstdio>

#include "battle/battle.h"
#include "media/media.h"

namespace {

constexpr int ENEMY_DICE_X = 70;
constexpr int HERO_DICE_X = 300;
constexpr int DIE_SPACING = 90;
constexpr int ENEMY_DICE_Y = 100;
constexpr int HERO_DICE_Y = 420;
constexpr int PICK_LIFT = 10;
constexpr int PATH_Y = 190;
constexpr int PATH_X_SEVERAL = 295;  // the path's start when the opponent attacks with several dice
constexpr int LINE_HEIGHT = 30;

// The reason a click captured nothing, in the open space right of the hero's name, between the
// announcement's band and the hero's dice.
constexpr int REFUSAL_X = 525;
constexpr int REFUSAL_Y = 330;
constexpr int REFUSAL_HEIGHT = 24;
constexpr int REFUSAL_COLOUR[3] = {255, 170, 90};
// The fast pace's mark, in the empty top-left corner above the enemy's dice.
constexpr const char* FAST_PACE_TEXT = "Fast pace (F)";
constexpr int FAST_PACE_X = 12;
constexpr int FAST_PACE_Y = 8;
constexpr int FAST_PACE_HEIGHT = 22;
constexpr int FAST_PACE_COLOUR[3] = {150, 220, 255};

constexpr const char* PROMPT_NONE_PICKED = "Select dice to attack with (or SPACE to pass).";
constexpr const char* PROMPT_ONE_SHADOW =
    "Attack with SHADOW ATTACK, or pick more dice for SPEED ATTACK";
constexpr const char* PROMPT_ONE_PLAIN =
    "Attack with STRENGTH ATTACK, pick more dice for SPEED ATTACK";
constexpr const char* PROMPT_SPEED = "SPEED ATTACK (%d): Attack now or add dice.";
constexpr const char* PROMPT_OPPONENT = "%s is making his move...";
// Once the keys move a focus over the dice, the player's prompts name the keys.
constexpr const char* KEY_PROMPT_NONE_PICKED = "Arrows or Tab: choose a die, Enter: pick it, SPACE: pass";
constexpr const char* KEY_PROMPT_ONE_SHADOW = "Enter on a marked die: SHADOW ATTACK, or pick more dice";
constexpr const char* KEY_PROMPT_ONE_PLAIN = "Enter on a marked die: STRENGTH ATTACK, or pick more dice";
constexpr const char* KEY_PROMPT_SPEED = "SPEED ATTACK (%d): Enter on a marked die, or pick more";
// While the decided battle holds, the prompt says how it ended, in the colour of the result.
constexpr const char* PROMPT_WON = "%s wins the battle!";  // the hero's name
constexpr const char* PROMPT_LOST = "%s wins the battle!";  // the enemy's name
constexpr const char* PROMPT_DRAW = "A pass answers a pass: the battle is a draw.";
constexpr int PLAYER_PROMPT_COLOUR[3] = {0, 255, 0};
constexpr int OPPONENT_PROMPT_COLOUR[3] = {255, 0, 0};
constexpr int DRAW_PROMPT_COLOUR[3] = {252, 224, 62};

struct Pick {
  int count = 0;
  int total = 0;
  bool any_shadow = false;
};

// ---- Drawing -------------------------------------------------------------------------------

void draw_text_aa(BITMAP* buffer, int height, const char* text, int x, int y, int colour) {
  if (!body_font) return;
  ttf_set_height(body_font, height);
  ttf_draw_centred(buffer, body_font, text, x, y, colour);
}

void draw_text_mono(BITMAP* buffer, const char* text, int x, int y, int colour) {
  if (!body_font) return;
  ttf_set_height(body_font, LINE_HEIGHT);
  ttf_draw_mono_centred(buffer, body_font, text, x, y, colour);
}

int text_width(int height, const char* text) {
  if (!body_font) return 0;
  ttf_set_height(body_font, height);
  return ttf_text_width(body_font, text);
}

void blit_icon(BITMAP* icon, BITMAP* buffer, int x, int y, int w, int h) {
  if (icon) masked_blit(icon, buffer, 0, 0, x, y, w, h);
}

// The mark on a die that may be captured is centred here from the die's place, whatever its size;
// it is part of the die's picture. Without its picture a small disc stands in.
constexpr int MARK_CENTRE_DX = 40, MARK_CENTRE_DY = 78, MARK_DISC_SIZE = 16;

struct MarkPlace {
  int left, top, w, h;
};

MarkPlace mark_place(const DieSpec& die) {
  const BITMAP* mark = battle_images.target_mark;
  const int w = mark ? mark->w : MARK_DISC_SIZE, h = mark ? mark->h : MARK_DISC_SIZE;
  return {die.screen_x + MARK_CENTRE_DX - w / 2, die.screen_y + MARK_CENTRE_DY - h / 2, w, h};
}

void draw_target_mark(BITMAP* buffer, const DieSpec& die) {
  const MarkPlace at = mark_place(die);
  if (battle_images.target_mark) {
    masked_blit(battle_images.target_mark, buffer, 0, 0, at.left, at.top, at.w, at.h);
  } else {
    circlefill(buffer, at.left + at.w / 2, at.top + at.h / 2, at.w / 2 - 1, makecol(255, 100, 50));
  }
}

bool mark_drawn_at(const DieSpec& die, int x, int y) {
  if (!die.targeted || die.captured) return false;
  const MarkPlace at = mark_place(die);
  const int px = x - at.left, py = y - at.top;
  if (px < 0 || py < 0 || px >= at.w || py >= at.h) return false;
  BITMAP* mark = battle_images.target_mark;
  return !mark || getpixel(mark, px, py) != bitmap_mask_color(mark);
}

void draw_fighters(Battle& battle, BITMAP* buffer) {
  if (battle.hero) draw_fighter_panel(buffer, 50, 350, *battle.hero, false, false);
  if (battle.enemy) draw_fighter_panel(buffer, 550, 50, *battle.enemy, false, false);
}

// Draws the ten dice; returns the number of picked enemy dice and the x of the last one.
int draw_all_dice(Battle& battle, BITMAP* buffer, int& last_picked_x) {
  int picked = 0;
  for (int k = 0; k < DICE_PER_FIGHTER; ++k) {
    int x = ENEMY_DICE_X + DIE_SPACING * k;
    if (battle.enemy) {
      DieSpec& die = battle.enemy->dice[k];
      draw_battle_die(buffer, x, ENEMY_DICE_Y, die);
      if (die.selected) {
        ++picked;
        last_picked_x = x;
      }
    }
    if (battle.hero) draw_battle_die(buffer, x + (HERO_DICE_X - ENEMY_DICE_X), HERO_DICE_Y, battle.hero->dice[k]);
  }
  return picked;
}

// The announcement stands in the open middle of the field, below the enemy's dice and portrait and
// above the hero's name, where it covers no name, portrait, die or prompt. A dark band behind it
// keeps it readable over the picture, and its fade from bright magenta stops at a shade still far
// lighter than the band.
constexpr int MESSAGE_X = SCREEN_CENTRE_X;
constexpr int MESSAGE_Y = 262;
constexpr int MESSAGE_BAND_MARGIN = 10;
constexpr int MESSAGE_BAND_COLOUR[3] = {16, 8, 16};
constexpr int MESSAGE_BRIGHT[3] = {255, 90, 255};  // a fresh message
constexpr int MESSAGE_DIM[3] = {200, 80, 200};     // its last tick

int message_colour(int ticks) {
  int t = std::clamp(ticks, 0, MESSAGE_TICKS);
  int part[3];
  for (int i = 0; i < 3; ++i)
    part[i] = MESSAGE_DIM[i] + (MESSAGE_BRIGHT[i] - MESSAGE_DIM[i]) * t / MESSAGE_TICKS;
  return makecol(part[0], part[1], part[2]);
}

void draw_flash_message(const Battle& battle, BITMAP* buffer) {
  if (battle.message_ticks <= 0 || !body_font) return;
  const int half = text_width(LINE_HEIGHT, battle.message) / 2;
  rectfill(buffer, MESSAGE_X - half - MESSAGE_BAND_MARGIN, MESSAGE_Y - 2, MESSAGE_X + half + MESSAGE_BAND_MARGIN,
           MESSAGE_Y + LINE_HEIGHT + 4,
           makecol(MESSAGE_BAND_COLOUR[0], MESSAGE_BAND_COLOUR[1], MESSAGE_BAND_COLOUR[2]));
  draw_text_mono(buffer, battle.message, MESSAGE_X, MESSAGE_Y, message_colour(battle.message_ticks));
}

// The tumble's faces come from a source of their own, never the game's: a hash of the die's place
// on the screen, its roll and the moment, so a frame drawn twice shows the same face, and a replay
// (in another process, with the dice at other addresses) the faces of its recording.
unsigned tumble_seed = 0x9e3779b9u;

int tumbling_face(const DieSpec& die, int phase) {
  uint32_t h = tumble_seed;
  for (uint32_t part : {static_cast<uint32_t>(die.screen_x), static_cast<uint32_t>(die.screen_y),
                        static_cast<uint32_t>(die.rolled_at), static_cast<uint32_t>(phase)}) {
    h = (h ^ part) * 0x45d9f3bu;
    h ^= h >> 16;
  }
  return die.size > 0 ? 1 + static_cast<int>(h % static_cast<uint32_t>(die.size)) : die.value;
}


void draw_text_left(BITMAP* buffer, int height, const char* text, int x, int y, const int (&rgb)[3]) {
  if (!body_font) return;
  ttf_set_height(body_font, height);
  ttf_draw(buffer, body_font, text, x, y, makecol(rgb[0], rgb[1], rgb[2]));
}

void draw_refusal(const Battle& battle, BITMAP* buffer) {
  if (!battle.refusal[0] || !body_font) return;
  ttf_set_height(body_font, REFUSAL_HEIGHT);
  ttf_draw_centred(buffer, body_font, battle.refusal, REFUSAL_X, REFUSAL_Y,
                   makecol(REFUSAL_COLOUR[0], REFUSAL_COLOUR[1], REFUSAL_COLOUR[2]));
}

int rgb_colour(const int (&rgb)[3]) { return makecol(rgb[0], rgb[1], rgb[2]); }

int prompt_colour(const Battle& battle) {
  if (battle.ending == Won) return rgb_colour(PLAYER_PROMPT_COLOUR);
  if (battle.ending == Lost) return rgb_colour(OPPONENT_PROMPT_COLOUR);
  if (battle.ending == Draw) return rgb_colour(DRAW_PROMPT_COLOUR);
  return rgb_colour(battle.player_turn ? PLAYER_PROMPT_COLOUR : OPPONENT_PROMPT_COLOUR);
}

// ---- Input ---------------------------------------------------------------------------------

bool dice_tumbling(const Battle& battle) {
  for (const Fighter* fighter : {battle.hero, battle.enemy})
    for (const DieSpec& die : fighter->dice) {
      const int since = battle_clock() - die.rolled_at;
      if (!die.captured && since >= 0 && since < TUMBLE_TICKS) return true;
    }
  return false;
}


Pick current_pick(const Fighter& hero) {
  Pick pick;
  for (const DieSpec& die : hero.dice) {
    if (!die.selected) continue;
    ++pick.count;
    pick.total += die.value;
    pick.any_shadow = pick.any_shadow || die.shadow;
  }
  return pick;
}

void compose_player_prompt(Battle& battle, const Pick& pick) {
  const bool keys = battle.focus != NO_FOCUS;
  if (pick.count == 0) {
    compose_battle_text(battle.prompt, "%s", keys ? KEY_PROMPT_NONE_PICKED : PROMPT_NONE_PICKED);
  } else if (pick.count == 1) {
    const char* prompt = pick.any_shadow ? (keys ? KEY_PROMPT_ONE_SHADOW : PROMPT_ONE_SHADOW)
                                         : (keys ? KEY_PROMPT_ONE_PLAIN : PROMPT_ONE_PLAIN);
    compose_battle_text(battle.prompt, "%s", prompt);
  } else {
    snprintf(battle.prompt, sizeof battle.prompt, keys ? KEY_PROMPT_SPEED : PROMPT_SPEED, pick.total);
  }
}

void mark_targets(Battle& battle, const Pick& pick) {
  for (int k = 0; k < DICE_PER_FIGHTER; ++k) {
    battle.hero->dice[k].targeted = 0;
    DieSpec& die = battle.enemy->dice[k];
    die.targeted = 0;
    if (!die.captured && capture_allowed(pick.count, pick.total, pick.any_shadow, die.value)) {
      die.targeted = 1;
    }
  }
}

// Picks or puts back a hero's die, or captures a marked enemy die; an enemy die the pick cannot
// take is refused with the reason. A captured die does nothing.
void act_on_die(Battle& battle, bool hero_side, int k, const Pick& pick) {
  DieSpec& die = (hero_side ? battle.hero : battle.enemy)->dice[k];
  if (die.captured) return;
  if (hero_side) {
    die.selected = die.selected ? 0 : 1;
    battle.events.push_back(die.selected ? BattleEvent::Pick : BattleEvent::PutBack);
  } else if (die.targeted) {
    player_capture(battle, k);
  } else {
    compose_refusal(battle.refusal, pick.count, pick.total, pick.any_shadow, die.value);
  }
}

// A click acts on the die drawn under the pointer; it also ends the keyboard's focus.
void handle_player_click(Battle& battle, const Pick& pick) {
  battle.refusal[0] = '\0';  // a refusal stands until the next click
  battle.focus = NO_FOCUS;
  const BattlePointer& at = battle.pointer;
  if (int k = battle_die_at(*battle.hero, at.x, at.y); k >= 0) {
    act_on_die(battle, true, k, pick);
  } else if (int j = battle_die_at(*battle.enemy, at.x, at.y); j >= 0) {
    act_on_die(battle, false, j, pick);
  }
}

// ---- Keyboard play -------------------------------------------------------------------------

constexpr int FOCUS_SLOTS = 2 * DICE_PER_FIGHTER;

const DieSpec& focused_die(const Battle& battle, int focus) {
  return focus < DICE_PER_FIGHTER ? battle.hero->dice[focus] : battle.enemy->dice[focus - DICE_PER_FIGHTER];
}

bool focusable(const Battle& battle, int focus) {
  return focus >= 0 && focus < FOCUS_SLOTS && !focused_die(battle, focus).captured;
}

int focus_centre_x(int focus) {
  return focus < DICE_PER_FIGHTER ? HERO_DICE_X + DIE_SPACING * focus
                                  : ENEMY_DICE_X + DIE_SPACING * (focus - DICE_PER_FIGHTER);
}

int next_in_tab_order(const Battle& battle, int from) {
  for (int step = 1; step <= FOCUS_SLOTS; ++step) {
    const int focus = (from + step) % FOCUS_SLOTS;
    if (focusable(battle, focus)) return focus;
  }
  return NO_FOCUS;
}

int along_row(const Battle& battle, int focus, int step) {
  const int row_start = focus < DICE_PER_FIGHTER ? 0 : DICE_PER_FIGHTER;
  for (int f = focus + step; f >= row_start && f < row_start + DICE_PER_FIGHTER; f += step)
    if (focusable(battle, f)) return f;
  return focus;
}

int to_row(const Battle& battle, int focus, bool enemy_row) {
  if ((focus >= DICE_PER_FIGHTER) == enemy_row) return focus;
  const int row_start = enemy_row ? DICE_PER_FIGHTER : 0;
  int best = focus, best_distance = 1 << 30;
  for (int f = row_start; f < row_start + DICE_PER_FIGHTER; ++f) {
    const int distance = std::abs(focus_centre_x(f) - focus_centre_x(focus));
    if (focusable(battle, f) && distance < best_distance) best = f, best_distance = distance;
  }
  return best;
}

struct FocusKey {
  int scancode;
  FocusMove move;
};
constexpr FocusKey FOCUS_KEYS[] = {
    {KEY_LEFT, FocusMove::Left}, {KEY_RIGHT, FocusMove::Right}, {KEY_UP, FocusMove::Up},
    {KEY_DOWN, FocusMove::Down}, {KEY_TAB, FocusMove::Next},
};

// The arrows and Tab move the focus; Enter acts on the focused die in the player's turn.
void handle_player_keys(Battle& battle, const BattleInput& input) {
  for (int key_value : input.keys) {
    const int scancode = key_value >> 8;
    for (const FocusKey& key : FOCUS_KEYS)
      if (key.scancode == scancode) battle.focus = moved_focus(battle, battle.focus, key.move);
    const bool enter = scancode == KEY_ENTER || scancode == KEY_ENTER_PAD;
    if (!enter || !battle.player_turn || !focusable(battle, battle.focus)) continue;
    battle.refusal[0] = '\0';
    const Pick pick = current_pick(*battle.hero);
    mark_targets(battle, pick);
    const bool hero_side = battle.focus < DICE_PER_FIGHTER;
    act_on_die(battle, hero_side, hero_side ? battle.focus : battle.focus - DICE_PER_FIGHTER, pick);
  }
}

// The ticks the timers count: none before the battle's first update (its start may lie a screen
// ago), four times as many at the fast pace.
int elapsed_ticks(const Battle& battle, int ticks) {
  if (!battle.timers_running || ticks < 0) return 0;
  return battle.fast_pace ? ticks * FAST_PACE_FACTOR : ticks;
}

void count_down(int& ticks, int elapsed) { ticks = ticks > elapsed ? ticks - elapsed : 0; }

// Counts the timers down; returns Draw when the opponent's step answers a pass with a pass.
BattleResult run_timers(Battle& battle, int elapsed) {
  if (battle.message_ticks > 0) count_down(battle.message_ticks, elapsed);
  if (!battle.player_turn && battle.step_ticks > 0) {
    battle.step_ticks -= elapsed;
    // One step however long the gap: the countdown restarts from the step time.
    if (battle.step_ticks <= 0) {
      battle.step_ticks = 0;
      if (opponent_step(battle) == Draw) return Draw;
    }
  }
  return InProgress;
}

// The decided battle holds with its board as it ended; input is ignored.
BattleResult hold_the_end(Battle& battle, int ticks) {
  const int elapsed = elapsed_ticks(battle, ticks);
  if (battle.message_ticks > 0) count_down(battle.message_ticks, elapsed);
  count_down(battle.end_ticks, elapsed);
  battle.timers_running = true;
  return battle.end_ticks > 0 ? InProgress : battle.ending;
}

bool space_pressed(const BattleInput& input) {
  return std::any_of(input.keys.begin(), input.keys.end(), [](int key_value) { return key_value >> 8 == KEY_SPACE; });
}

BattleEvent ending_event(BattleResult result) {
  if (result == Won) return BattleEvent::Won;
  return result == Lost ? BattleEvent::Lost : BattleEvent::Draw;
}

void compose_result_prompt(Battle& battle, BattleResult result) {
  if (result == Won) {
    compose_battle_text(battle.prompt, PROMPT_WON, battle.hero->name.c_str());
  } else if (result == Lost) {
    compose_battle_text(battle.prompt, PROMPT_LOST, battle.enemy->name.c_str());
  } else {
    compose_battle_text(battle.prompt, "%s", PROMPT_DRAW);
  }
}

BattleResult begin_the_end(Battle& battle, BattleResult result) {
  compose_result_prompt(battle, result);
  battle.ending = result;
  battle.end_ticks = END_HOLD_TICKS;
  battle.timers_running = true;
  battle.events.push_back(ending_event(result));
  return InProgress;
}


}  // namespace

void seed_tumble(unsigned seed) { tumble_seed = seed; }

int shown_face(const DieSpec& die) {
  const int since = battle_clock() - die.rolled_at;
  if (die.captured || since < 0 || since >= TUMBLE_TICKS) return die.value;
  return tumbling_face(die, since / TUMBLE_FACE_TICKS);
}

namespace {

// A number on a die, from the die's place: its centre's x, its top and its height. A shadow die's
// face is smaller, so the bar under it stays on the face above the target mark.
struct DieNumber {
  int dx, dy, height;
};
constexpr DieNumber PLAIN_FACE = {40, 3, 80};
constexpr DieNumber SHADOW_FACE = {40, 8, 60};
constexpr DieNumber DIE_SIZE_NUMBER = {40, -12, 27};

void draw_die_number(BITMAP* buffer, int x, int y, const DieNumber& number, const char* text, bool shadow,
                     int colour) {
  draw_text_aa(buffer, number.height, text, x + number.dx, y + number.dy, colour);
  if (shadow)
    draw_shadow_bar(buffer, x + number.dx, shadow_bar_top(y + number.dy, number.height),
                    text_width(number.height, text), shadow_bar_thickness(number.height), colour);
}

// A die's picture and where it lies from the die's place: the one rectangle the die is drawn in
// and answers a click in.
struct DiePicture {
  BITMAP* icon;
  int dx, dy, w, h;
};

DiePicture die_picture(const DieSpec& die) {
  if (die.captured) return {battle_images.die_icon_captured, -8, -14, 100, 150};
  return {die.selected ? battle_images.die_icon_selected : battle_images.die_icon_normal, -8, -20, 100, 100};
}

// Whether (x, y) shows the die: on its target mark, or inside its picture's rectangle and, where
// the picture has a mask, on a pixel of the die rather than the mask. Without a picture the whole rectangle answers.
bool die_drawn_at(const DieSpec& die, int x, int y) {
  if (mark_drawn_at(die, x, y)) return true;
  const DiePicture picture = die_picture(die);
  const int px = x - (die.screen_x + picture.dx);
  const int py = y - (die.screen_y + picture.dy);
  if (px < 0 || py < 0 || px >= picture.w || py >= picture.h) return false;
  if (!picture.icon) return true;
  if (px >= picture.icon->w || py >= picture.icon->h) return false;
  return getpixel(picture.icon, px, py) != bitmap_mask_color(picture.icon);
}

}  // namespace

int moved_focus(const Battle& battle, int focus, FocusMove move) {
  if (!battle.hero || !battle.enemy) return NO_FOCUS;
  if (!focusable(battle, focus)) return next_in_tab_order(battle, focus < 0 ? FOCUS_SLOTS - 1 : focus);
  switch (move) {
    case FocusMove::Left: return along_row(battle, focus, -1);
    case FocusMove::Right: return along_row(battle, focus, 1);
    case FocusMove::Up: return to_row(battle, focus, true);
    case FocusMove::Down: return to_row(battle, focus, false);
    case FocusMove::Next: return next_in_tab_order(battle, focus);
  }
  return focus;
}

namespace {

// The focused die is framed in white round its picture, a black line outside the white.
constexpr int FOCUS_FRAME_GAP = 2, FOCUS_FRAME_WIDTH = 3;

void draw_focus(const Battle& battle, BITMAP* buffer) {
  if (!battle.hero || !battle.enemy || !focusable(battle, battle.focus)) return;
  const DieSpec& die = focused_die(battle, battle.focus);
  const DiePicture picture = die_picture(die);
  const int left = die.screen_x + picture.dx - FOCUS_FRAME_GAP, top = die.screen_y + picture.dy - FOCUS_FRAME_GAP;
  const int right = left + picture.w - 1 + 2 * FOCUS_FRAME_GAP, bottom = top + picture.h - 1 + 2 * FOCUS_FRAME_GAP;
  for (int k = 0; k <= FOCUS_FRAME_WIDTH; ++k)
    rect(buffer, left - k, top - k, right + k, bottom + k, k == FOCUS_FRAME_WIDTH ? makecol(0, 0, 0) : makecol(255, 255, 255));
}

}  // namespace

int battle_die_at(const Fighter& fighter, int x, int y) {
  for (int k = DICE_PER_FIGHTER - 1; k >= 0; --k)  // a later die is drawn over an earlier one
    if (die_drawn_at(fighter.dice[k], x, y)) return k;
  return -1;
}

void draw_battle_die(BITMAP* buffer, int x, int y, DieSpec& die) {
  int colour = panel_images.text_gold;
  if (die.captured) {
    colour = battle_images.text_captured;
  } else if (die.selected) {
    colour = battle_images.text_picked;
    y -= PICK_LIFT;
  }
  die.screen_x = x;
  die.screen_y = y;

  const DiePicture picture = die_picture(die);
  blit_icon(picture.icon, buffer, x + picture.dx, y + picture.dy, picture.w, picture.h);

  char text[16];
  if (!die.captured) {
    snprintf(text, sizeof text, "%d", shown_face(die));
    const DieNumber& face = die.shadow ? SHADOW_FACE : PLAIN_FACE;
    draw_die_number(buffer, x, y, face, text, die.shadow, colour);
  }
  snprintf(text, sizeof text, "%d", static_cast<int>(die.size));
  draw_die_number(buffer, x, y, DIE_SIZE_NUMBER, text, die.shadow, colour);

  if (die.targeted && !die.captured) draw_target_mark(buffer, die);
}

void draw_attack_path(BITMAP* buffer, int x0, int y0, int x1, int y1, int colour, float progress) {
  int r = getr(colour) - 50;
  int g = getg(colour) - 50;
  int b = getb(colour) - 50;
  int edge = makecol(r < 0 ? 0 : r, g < 0 ? 0 : g, b < 0 ? 0 : b);
  if (progress <= 0) return;
  // Single-precision steps: the tenth sum of 0.1 lies just above 1, so at most ten dots.
  for (float t = 0.0f; t < progress; t += 0.1f) {
    int px = static_cast<int>(x0 + (x1 - x0) * t);
    int py = static_cast<int>(y0 + (y1 - y0) * t);
    circlefill(buffer, px, py, 10, edge);
    circlefill(buffer, px, py, 8, colour);
  }
}

void draw_battle(Battle& battle, BITMAP* buffer) {
  if (!battle.images_loaded) load_battle_images(battle);
  if (battle_images.battle_background) blit(battle_images.battle_background, buffer, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
  draw_fighters(battle, buffer);

  int last_picked_x = 0;
  int picked = draw_all_dice(battle, buffer, last_picked_x);

  draw_focus(battle, buffer);
  draw_text_mono(buffer, battle.prompt, SCREEN_CENTRE_X, 550, prompt_colour(battle));
  draw_flash_message(battle, buffer);
  draw_refusal(battle, buffer);
  if (battle.fast_pace) draw_text_left(buffer, FAST_PACE_HEIGHT, FAST_PACE_TEXT, FAST_PACE_X, FAST_PACE_Y, FAST_PACE_COLOUR);

  if (!battle.player_turn && battle.has_plan && battle.aiming && battle.hero) {
    const DieSpec& target = battle.hero->dice[battle.plan_target];
    int x0 = picked == 1 ? last_picked_x : PATH_X_SEVERAL;
    float progress = 1.0f - static_cast<float>(battle.step_ticks) / STEP_TICKS;
    draw_attack_path(buffer, x0, PATH_Y, target.screen_x + 40, target.screen_y - 20, makecol(255, 100, 50),
                     progress);
  }
}

void add_battle_picture_key(PictureKey& key, const Battle& battle) {
  const BattleImages& images = battle_images;
  key.add(battle.images_loaded).add(images.battle_background).add(images.target_mark);
  key.add(images.die_icon_normal).add(images.die_icon_captured).add(images.die_icon_selected);
  key.add(images.text_picked).add(images.text_captured);
  for (const Fighter* fighter : {battle.hero, battle.enemy}) {
    add_panel_key(key, fighter);
    if (!fighter) continue;
    // A tumbling face hashes the die's place, which the drawing writes (a picked die rises): with
    // the place in the key, a picture drawn after the die moved is never kept with the faces of
    // its old place.
    for (const DieSpec& die : fighter->dice)
      key.add(shown_face(die)).add(die.captured).add(die.selected).add(die.targeted).add(die.screen_x).add(die.screen_y);
  }
  key.add(battle.focus);
  key.add_text(battle.prompt).add(prompt_colour(battle)).add(battle.fast_pace).add_text(battle.refusal);
  key.add(battle.message_ticks > 0);
  if (battle.message_ticks > 0) key.add_text(battle.message).add(message_colour(battle.message_ticks));
  const bool aiming = !battle.player_turn && battle.has_plan && battle.aiming && battle.hero;
  key.add(aiming);
  if (aiming) key.add(battle.plan_target).add(battle.step_ticks);
}

namespace {

BattleResult step_battle(Battle& battle, const BattleInput& input) {
  if (battle.ending != InProgress) return hold_the_end(battle, input.ticks);

  if (space_pressed(input) && battle.player_turn && player_pass(battle) == Draw) return begin_the_end(battle, Draw);

  battle.pointer = {input.mouse_x, input.mouse_y, input.mouse_b};
  const bool click = input.presses > 0;

  const bool players_turn = battle.player_turn;
  if (players_turn) {
    Pick pick = current_pick(*battle.hero);
    if (dice_tumbling(battle))
      battle.prompt[0] = '\0';  // the player's prompt waits until the dice can be read
    else
      compose_player_prompt(battle, pick);
    mark_targets(battle, pick);
    if (click) handle_player_click(battle, pick);
  } else if (click) {
    battle.focus = NO_FOCUS;
  }
  handle_player_keys(battle, input);
  if (!players_turn) {
    compose_battle_text(battle.prompt, PROMPT_OPPONENT, battle.enemy->name.c_str());
  }

  if (run_timers(battle, elapsed_ticks(battle, input.ticks)) == Draw) return begin_the_end(battle, Draw);
  battle.timers_running = true;
  const BattleResult result = battle_outcome(battle);
  return result == InProgress ? InProgress : begin_the_end(battle, result);
}

}  // namespace

BattleResult update_battle(Battle& battle, const BattleInput& input) {
  advance_battle_clock(input.ticks);
  if (!battle.hero || !battle.enemy) return InProgress;
  return step_battle(battle, input);
}
