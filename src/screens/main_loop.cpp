// main_loop.cpp -- the frame loop: wait for the retrace tick, read the frame's input, handle the
// game's own keys and the current screen's input, refresh the buttons, discard a key, end on
// Escape, advance the animation clock, then draw the current screen and show it.
#include <allegro.h>
#include <sched.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "media/sound.h"
#include "screens/screens.h"

namespace {

// False while the frame's input step changes the game; what another thread may read as the display goes.
std::atomic<bool> state_steady{true};

// The battle is drawn again only when something it shows has changed: a pick, a capture, the
// prompt, the fading message or the growing attack path.
StillPicture battle_picture;
void draw_battle_picture(BITMAP* buffer) { draw_battle(battle, buffer); }
void draw_battle_screen(BITMAP* buffer) {
  PictureKey key;
  add_battle_picture_key(key, battle);
  draw_still_picture(battle_picture, std::move(key), buffer, draw_battle_picture);
}

// The keys that arrived with the frame (the waiting keys of the other screens may hold one an
// earlier frame left).
std::vector<int> keys_arrived;

// Whether winning the battle now fought explores the last site the map has left.
bool battle_wins_the_map() {
  if (!shell.target_site || shell.target_site->explored) return false;
  for (int i = 0; i < world_map.site_count && i < MAX_SITES; ++i)
    if (!world_map.sites[i].explored && &world_map.sites[i] != shell.target_site) return false;
  return true;
}

void handle_battle_input(const FrameInput& input) {
  battle.fast_pace = settings.fast_pace;
  battle.wins_the_map = battle_wins_the_map();
  BattleInput battle_input;
  battle_input.mouse_x = input.mouse_x;
  battle_input.mouse_y = input.mouse_y;
  battle_input.mouse_b = input.mouse_b;
  battle_input.presses = fresh_click() ? 1 : 0;  // the press the frame loop counts, with its latch or without
  battle_input.keys = keys_arrived;  // the battle acts on each key of its frame
  battle_input.ticks = input.ticks;
  BattleResult result = update_battle(battle, battle_input);
  play_battle_events(battle);
  if (result == InProgress) return;
  shell.battle_result = result;
  apply_battle_result(result);
  enter_screen(OutcomeScreen);
}

struct ScreenHandlers {
  void (*draw)(BITMAP* buffer);
  void (*input)(const FrameInput& input);
  void (*enter)();  // the screen's entry work, or null
  bool uses_a_key;  // its input step acts on the first waiting key, and uses it up
};

// A site of the last map must not show, nor the focus on a site the party has left.
void enter_map_screen() {
  shell.hovered_site = nullptr;
  shell.map_focus = -1;
}
void enter_hero_screen() {
  shell.hero_screen_mode = Choose;
  shell.hero_focus = -1;
}

// Indexed by GameScreen.
constexpr ScreenHandlers screen_table[] = {
    {draw_title_screen, handle_title_input, enter_title_screen, true},
    {draw_map_screen, handle_map_input, enter_map_screen, true},
    {draw_battle_screen, handle_battle_input, nullptr, false},
    {draw_hero_screen, handle_hero_input, enter_hero_screen, false},
    {draw_outcome_screen, handle_outcome_input, nullptr, false},
};
constexpr int SCREEN_COUNT = sizeof screen_table / sizeof screen_table[0];

bool opponent_moving() {
  return shell.current_screen == BattleScreen && battle.ending == InProgress && !battle.player_turn;
}

const ScreenHandlers* current_handlers() {
  int index = shell.current_screen;
  return index >= 0 && index < SCREEN_COUNT ? &screen_table[index] : nullptr;
}

}  // namespace

void pass_screen_door() { drop_frame_presses(); }

namespace {
std::vector<LaterPiece> pieces_left;
size_t next_piece_left = 0;
}  // namespace

void leave_for_idle_frames(const std::vector<LaterPiece>& pieces) {
  pieces_left = pieces;
  next_piece_left = 0;
}

bool do_one_piece_left() {
  if (next_piece_left >= pieces_left.size()) return false;
  pieces_left[next_piece_left++]();
  return true;
}

void do_all_pieces_left() {
  while (do_one_piece_left()) {
  }
}

void enter_screen(GameScreen screen_entered) {
  do_all_pieces_left();
  shell.current_screen = screen_entered;
  pass_screen_door();
  if (const ScreenHandlers* handlers = current_handlers(); handlers && handlers->enter) handlers->enter();
  keep_run_now();  // at most the screen being left is lost to a crash
}

void draw_screen() {
  begin_frame_changes();
  take_note_off(back_buffer);
  if (rules_page_open())
    draw_rules_page(back_buffer);
  else if (const ScreenHandlers* handlers = current_handlers())
    handlers->draw(back_buffer);
  put_note_on(back_buffer);
}

void draw_whole_screen(BITMAP* buffer) {
  if (rules_page_open())
    draw_rules_page(buffer);
  else if (const ScreenHandlers* handlers = current_handlers())
    handlers->draw(buffer);
  put_note_on(buffer);
}

void present_frame() {
  put_cursor_on(back_buffer, shell.cursor_image, frame_input().mouse_x, frame_input().mouse_y);
  if (!screen) {  // no window: the headless tests run frames into memory, or a memory display
    show_frame_changes();
    return;
  }
  show_frame_changes();  // only what changed
  flush_x_requests();    // on its way to the X server now, not at the next frame's wait
  sched_yield();  // gives the rest of the time slice back; Allegro's rest(0) sleeps a microsecond
}

bool frame_may_bring_sound(const FrameInput& input, int previous_mouse_x, int previous_mouse_y,
                           bool opponent_moving) {
  const bool moved = input.mouse_x != previous_mouse_x || input.mouse_y != previous_mouse_y;
  return opponent_moving || moved || input.mouse_b || input.presses || !input.keys.empty() ||
         !input.game_keys.empty() || input.escape;
}

void handle_input(const FrameInput& input) {
  const ScreenHandlers* handlers = current_handlers();
  if (!handlers) return;
  handlers->input(input);  // may enter another screen
  if (handlers->uses_a_key) drop_waiting_key();
}

void advance_clock(int ticks, bool held) {
  const bool started = shell.clock != 0;
  shell.clock += ticks;
  if (!started) return;  // the first frame moves nothing
  if (shell.run_active && shell.current_screen != TitleScreen) shell.figures.ticks_played += ticks;
  shell.float_sin = static_cast<float>(sin(shell.clock * 0.05));
  shell.float_cos = static_cast<float>(cos(shell.clock * 0.05));
  if (!held) advance_title_strip(ticks);
}

namespace {

// Half the names the panels keep: the names a battle has just drawn are never pushed out by these.
constexpr size_t NAMES_PREPARED = PANEL_NAMES_KEPT / 2;

// The k-th fighter whose name is made ahead: the heroes, then the enemies.
const Fighter* fighter_to_prepare(size_t k) {
  if (k < hero_roster.size()) return hero_roster[k];
  k -= hero_roster.size();
  return k < enemy_roster.size() ? enemy_roster[k] : nullptr;
}

// What later screens' first frames would otherwise pay, done one piece a frame in the frames after
// the first that enter no screen: the title has little to draw, and before the first frame the
// pieces would hold back the game's start. The resources a start-up in a window left (the battle's
// and the map's pictures), the copy of the frame that still pictures keep, then the fighters' names.
void prepare_ahead(bool screen_entered) {
  static size_t frames = 0, pieces = 0;
  if (++frames < 2 || screen_entered || pieces > NAMES_PREPARED || !back_buffer) return;
  if (do_one_piece_left()) return;
  if (pieces == 0)
    prepare_still_pictures();
  else if (const Fighter* fighter = fighter_to_prepare(pieces - 1))
    prepare_panel_name(*fighter, bitmap_color_depth(back_buffer));
  ++pieces;
}

}  // namespace

// Input is read right after the retrace tick and drawn in the same frame, so what the player
// does shows in the next picture rather than one frame later.
void run_frame() {
  const GameScreen screen_before = shell.current_screen;
  if (screen) {
    wait_for_retrace();
    run_queued_x_events();
  }
  // Before the frame's input is taken: a recording then ends with the last frame it drew.
  if (int signo = pending_exit_signal()) exit(128 + signo);
  // A replay that has run out ends like Quit; one stopped in a recorded frame's wait, by the signal.
  if (!take_frame_input()) exit(pending_exit_signal() ? 128 + pending_exit_signal() : 0);
  const FrameInput& input = frame_input();
  // Escape and the close button end the game before any screen takes them for its "any key".
  if (input.escape || input.close) exit(0);
  state_steady = false;
  const bool player_acted = frame_may_bring_sound(input, shell.prev_mouse_x, shell.prev_mouse_y, false);
  keys_arrived.assign(input.keys.begin(), input.keys.end());
  gather_waiting_keys();
  pass_note_time(input.ticks);
  handle_game_keys(input);
  // The rules page takes the frame's input itself while it is open, and holds the clocks below.
  const bool under_rules = rules_page_open();
  if (under_rules)
    handle_rules_page_input(input);
  else
    handle_input(input);
  idle_sound(player_acted || opponent_moving());
  for (TextButton* button : button_registry) button->update_hover(input);
  drop_waiting_key();  // a key no screen used is discarded, one a frame
  leave_waiting_keys();
  set_previous_frame_buttons(input.mouse_b);
  shell.prev_mouse_x = input.mouse_x;
  shell.prev_mouse_y = input.mouse_y;
  advance_clock(input.ticks, under_rules);
  state_steady = true;
  draw_screen();
  present_frame();
  prepare_ahead(shell.current_screen != screen_before);
}

bool game_state_steady() { return state_steady; }

void run_main_loop() {
  for (;;) run_frame();
}
