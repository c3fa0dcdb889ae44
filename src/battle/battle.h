// battle.h -- the dice duel: the one battle state, its rules (first mover, the three attacks,
// captures and passes), the opponent's exhaustive move search and timed steps, and the battle
// screen with its pictures. Nothing here plays a sound: the rules, the search and the screen note
// events, which the game's screens turn into sounds; the screen takes each frame's input (pointer,
// presses, keys, ticks).
#pragma once

#include <vector>

#include "characters/characters.h"

struct BITMAP;

enum BattleResult { InProgress = 0, Won = 1, Lost = 2, Draw = 3 };

constexpr int MESSAGE_TICKS = 140;  // how long a flash message shows
constexpr int STEP_TICKS = 70;      // the opponent's wait before each step of its turn
constexpr int BATTLE_TEXT_BYTES = 1024;
constexpr int TUMBLE_TICKS = 21;     // a rolled die shows changing faces for about 300 ms
constexpr int TUMBLE_FACE_TICKS = 3; // each face of the tumble shows this long
constexpr int END_HOLD_TICKS = 70;   // the board with the last move stays this long before the result
constexpr int FAST_PACE_FACTOR = 4;  // the fast pace runs the battle's timers four times as fast

// What happened in the battle, in order: the rules and the opponent note each thing they do, the
// battle screen turns the notes into sounds (and empties the list) once a frame.
enum class BattleEvent {
  Roll,             // dice rolled: the first roll, the attackers after a capture, the picks after a pass
  Pick,             // the player picks a die
  PutBack,          // the player puts a picked die back
  StrengthCapture,  // one die captures by strength
  ShadowCapture,    // one shadow die captures
  SpeedCapture,     // two or more dice capture by their sum
  Pass,             // either side passes
  OpponentStep,     // the opponent picks an attacker or aims
  Won,
  Lost,
  Draw,
};
constexpr int BATTLE_EVENT_COUNT = static_cast<int>(BattleEvent::Draw) + 1;
// The capture made by count dice, one of them a shadow die when any_shadow.
BattleEvent capture_event(int count, bool any_shadow);

// What one frame brings the battle's input step, taken from the frame's input by the screen that
// runs the battle: the pointer in game pixels and its buttons, whether the left button was pressed
// since the last frame, the keys typed (readkey values) and the ticks since the last frame.
struct BattleInput {
  int mouse_x = 0, mouse_y = 0;
  int mouse_b = 0;
  int presses = 0;
  std::vector<int> keys;
  int ticks = 0;
};

struct BattlePointer {
  int x = 0, y = 0;
  int buttons = 0;
};

struct Battle {
  Fighter* hero = nullptr;
  Fighter* enemy = nullptr;
  bool player_turn = false;
  bool pass_pending = false;
  char message[BATTLE_TEXT_BYTES] = {};
  int message_ticks = 0;
  char prompt[BATTLE_TEXT_BYTES] = {};
  // Where the pointer was at the last update and which buttons were down, in game pixels.
  BattlePointer pointer;
  // False until the first update after the battle starts: the timers count the ticks from then.
  bool timers_running = false;
  int trial_marks[DICE_PER_FIGHTER] = {};
  int plan_marks[DICE_PER_FIGHTER] = {};
  int best_worth = 0;
  int best_headroom = 0;
  bool has_plan = false;
  int plan_target = 0;
  bool aiming = false;
  int step_ticks = 0;
  char plan_message[BATTLE_TEXT_BYTES] = {};
  bool images_loaded = false;
  // The player's pace: the opponent's waits, the messages and the end's hold at a quarter.
  bool fast_pace = false;
  // Once the battle is decided it holds for END_HOLD_TICKS with the board as it ended.
  BattleResult ending = InProgress;
  int end_ticks = 0;
  // Why the last click on an enemy die captured nothing, in the words of the rules; shown beside
  // the prompt until the next click or the end of the turn. Empty: no refusal.
  char refusal[BATTLE_TEXT_BYTES] = {};
  std::vector<BattleEvent> events;  // since the game's screens last turned them into sounds
  // Winning this battle explores the map's last site: its win then sounds as the whole map's.
  bool wins_the_map = false;
  // Keyboard play: the die the arrows and Tab have moved to, shown framed; Enter acts on it as a
  // click would. 0-4 are the hero's dice, 5-9 the enemy's; NO_FOCUS until a key moves it or after
  // a click.
  int focus = -1;
};

constexpr int NO_FOCUS = -1;
enum class FocusMove { Left, Right, Up, Down, Next };
// Where a move takes the focus: along its row or to the nearest die of the other row, or on in
// Tab's order (the hero's dice, then the enemy's, round again), passing over captured dice; a move
// with nowhere to go stays. With no focus (or a captured die focused) any move shows it on the
// first die in Tab's order from there.
int moved_focus(const Battle& battle, int focus, FocusMove move);

// ---- Rules ---------------------------------------------------------------------------------

void set_battle_hero(Battle& battle, Fighter* fighter);   // and rolls its dice
void set_battle_enemy(Battle& battle, Fighter* fighter);  // and rolls its dice
void start_battle(Battle& battle);
// The three attacks: one die by strength (≥), one shadow die (≤), two or more by speed (sum =).
bool capture_allowed(int count, int total, bool any_shadow, int target_value);
// Why count picked dice of that total (a shadow die among them when any_shadow) cannot capture a
// die showing target_value, in the words of the rules; empty when they can or nothing is picked.
void compose_refusal(char (&out)[BATTLE_TEXT_BYTES], int count, int total, bool any_shadow, int target_value);
void end_player_turn(Battle& battle);
void flash_battle_message(Battle& battle, const char* text);
// Composes format (one %s for name, then at most one %d for number) into a 1024-byte battle
// text. A name too long for the buffer is cut, at a whole UTF-8 character, so the rest of the
// sentence always fits.
void compose_battle_text(char (&out)[BATTLE_TEXT_BYTES], const char* format, const char* name,
                         int number = 0);
// The player's moves. player_pass returns Draw when it answers a pass, else InProgress.
void player_capture(Battle& battle, int enemy_slot);
BattleResult player_pass(Battle& battle);
// Lost when no hero die is left, else Won when no enemy die is left, else InProgress.
BattleResult battle_outcome(const Battle& battle);
// The clock the rules stamp a roll with, so the screen can tumble it: the ticks the battle's
// input steps were given.
int battle_clock();
void advance_battle_clock(int ticks);
// Rolls the die and stamps the roll.
void roll_battle_die(DieSpec& die);
void roll_battle_fighter(Fighter& fighter);

// ---- The opponent --------------------------------------------------------------------------

void plan_opponent_move(Battle& battle);
void enumerate_attacks(Battle& battle, int n);
void evaluate_attack(Battle& battle);
void consider_target(Battle& battle, int j);
// One step of the opponent's turn; Draw when its pass answers a pass, else InProgress.
BattleResult opponent_step(Battle& battle);

// ---- Pictures and colours ------------------------------------------------------------------

struct BattleImages {
  BITMAP* battle_background = nullptr;
  BITMAP* target_mark = nullptr;
  BITMAP* die_icon_normal = nullptr;
  BITMAP* die_icon_captured = nullptr;
  BITMAP* die_icon_selected = nullptr;
  int text_picked = 0;
  int text_captured = 0;
};

extern BattleImages battle_images;

// Everything draw_battle reads, for a screen that keeps the battle's picture while it holds.
void add_battle_picture_key(PictureKey& key, const Battle& battle);

// Loads the seven pictures and makes the three colours, the panel's two small dice and its gold
// (characters' panel_images) among them; sets battle.images_loaded.
void load_battle_images(Battle& battle);
// The target mark from a BMP file, or a drawn mark when the file is missing or malformed.
BITMAP* load_target_mark(const char* path);

// ---- The screen ----------------------------------------------------------------------------

void draw_battle(Battle& battle, BITMAP* buffer);
// The tumble's own source of faces; start-up seeds it from the clock.
void seed_tumble(unsigned seed);
// The face a die shows now: its value, or a passing face of its own source while it tumbles.
int shown_face(const DieSpec& die);
// The battle's input step: a press (input.presses > 0) picks or captures, Space passes, and the
// timers count input.ticks.
BattleResult update_battle(Battle& battle, const BattleInput& input);
void draw_battle_die(BITMAP* buffer, int x, int y, DieSpec& die);
// The slot of the fighter's die whose drawn picture (as last drawn) shows at (x, y), or -1.
int battle_die_at(const Fighter& fighter, int x, int y);
void draw_attack_path(BITMAP* buffer, int x0, int y0, int x1, int y1, int colour, float progress);
