// frame_input.cpp -- what each frame reads of the player: the pointer, the buttons, the presses and
// keys the latches saw since the last frame, the game's own keys, Escape and the close button; read
// once at the start of the frame, from the live devices or from a recording; when a screen is
// entered, the press that led there (held on, or doubled) is held back: a press acts only on the
// screen where it began.
#include <allegro.h>

#include <atomic>
#include <cstdlib>

#include "media/media.h"  // cancel_start_up: the close button stops a start-up still loading
#include "platform/platform.h"

namespace {

// A queue from Allegro's input thread (the callbacks) to the frame loop.
template <typename T, int Size>
struct InputLog {
  T items[Size];
  std::atomic<unsigned> written{0};
  unsigned read = 0;
  void push(T item) {
    unsigned at = written.load(std::memory_order_relaxed);
    if (at - read >= Size) return;  // a frame that never came for this many keys loses the rest
    items[at % Size] = item;
    written.store(at + 1, std::memory_order_release);
  }
  void drain_into(std::vector<T>& out) {
    for (unsigned end = written.load(std::memory_order_acquire); read != end; ++read) out.push_back(items[read % Size]);
  }
  void clear() { read = written.load(); }
};

std::atomic<int> left_presses{0};
std::atomic<bool> escape_queued{false};
InputLog<int, 64> queued_keys;
InputLog<GameKey, 16> game_keys;
bool latches_installed = false;

FrameInput current;
// Whether current.presses came from a latch (or a recording of one); without, a fresh click is a
// change of mouse_b since the last frame.
bool presses_latched = false;
int last_input_tick = 0;
// The ticks of every frame taken, live or replayed: the presses are timed on it, so a replay gives
// the frames and nothing else (Allegro's retrace_count stays the live clock's).
long long frame_clock = 0;
InputSource input_source = nullptr;
InputRecorder input_recorder = nullptr;

// The buttons at the end of the previous frame, as the frame loop noted them.
int previous_buttons = 0;

// After a screen is entered, the button held since before acts only once it has been let go, and
// the second press of a double click whose first press led here is dropped with it.
bool held_from_before = false;
struct PressPlace {
  bool known = false;
  long long tick = 0;
  int x = 0, y = 0;
};
PressPlace last_press;  // the latest press of the left button, dropped or not
PressPlace door_press;  // the press that led to the screen, while a second press may follow it

bool near_door_press(const FrameInput& input) {
  return std::abs(input.mouse_x - door_press.x) <= DOUBLE_CLICK_DISTANCE &&
         std::abs(input.mouse_y - door_press.y) <= DOUBLE_CLICK_DISTANCE;
}

// A button change wakes the frame clock, so the next picture shows it at once; a move wakes it at
// most once a tick, so a pointer that never rests costs no more frames than one at rest.
constexpr int BUTTON_FLAGS = MOUSE_FLAG_LEFT_DOWN | MOUSE_FLAG_LEFT_UP | MOUSE_FLAG_RIGHT_DOWN | MOUSE_FLAG_RIGHT_UP |
                             MOUSE_FLAG_MIDDLE_DOWN | MOUSE_FLAG_MIDDLE_UP;
void count_press(int flags) {
  if (flags & MOUSE_FLAG_LEFT_DOWN) left_presses.fetch_add(1);
  if (flags & BUTTON_FLAGS)
    wake_frame_clock();
  else
    wake_frame_clock_for_motion();
}
END_OF_STATIC_FUNCTION(count_press)

// Sees every key as it enters the queue, also one released before a frame looks at key[]: notes
// Escape, keeps the game's own keys out of the queue, and logs the rest for a recording.
int note_key(int key) {
  wake_frame_clock();
  GameKey game_key;
  if (game_key_of(key, key_shifts, game_key)) {
    game_keys.push(game_key);
    return 0;
  }
  if ((key >> 8) == KEY_ESC) escape_queued = true;
  queued_keys.push(key);
  return 0;  // it enters the queue with the frame that reads it (take_frame_input)
}
END_OF_STATIC_FUNCTION(note_key)

// Also while the game is still loading: start-up then stops at its next check.
void request_close() { note_window_close(); }

void hold_back_presses(FrameInput& input) {
  if (held_from_before && !(input.mouse_b & 1)) held_from_before = false;
  const bool pressed = input.presses > 0 || ((input.mouse_b & 1) && !(previous_buttons & 1));
  if (door_press.known && frame_clock - door_press.tick >= DOUBLE_CLICK_TICKS) door_press.known = false;
  if (pressed && door_press.known) {
    if (near_door_press(input)) held_from_before = true;  // dropped, and held on it waits for the release
    door_press.known = false;
  }
  if (pressed) last_press = {true, frame_clock, input.mouse_x, input.mouse_y};
  if (!held_from_before) return;
  input.presses = 0;
  input.mouse_b &= ~1;
}

}  // namespace

void install_input_latches() {
  LOCK_VARIABLE(left_presses);
  LOCK_VARIABLE(escape_queued);
  LOCK_FUNCTION(count_press);
  LOCK_FUNCTION(note_key);
  left_presses = 0;
  escape_queued = false;
  queued_keys.clear();
  game_keys.clear();
  mouse_callback = count_press;
  keyboard_callback = note_key;
  install_close_button();
  latches_installed = true;
}

void install_close_button() {
  set_close_button_callback(request_close);
}

void remove_input_latches() {
  mouse_callback = nullptr;
  keyboard_callback = nullptr;
  latches_installed = false;
  current.presses = 0;
}

FrameInput read_live_input() {
  FrameInput input;
  input.ticks = retrace_count - last_input_tick;
  window_to_game(mouse_x, mouse_y, input.mouse_x, input.mouse_y);
  input.mouse_b = mouse_b;
  if (latches_installed) {
    input.presses = left_presses.exchange(0);
    queued_keys.drain_into(input.keys);
    game_keys.drain_into(input.game_keys);
  } else if (keyboard_driver) {
    while (keypressed()) input.keys.push_back(readkey());  // the headless runs type into Allegro's queue
  }
  input.escape = key[KEY_ESC] || escape_queued.exchange(false);
  input.close = window_close_pressed();
  return input;
}

void set_input_source(InputSource source) { input_source = source; }
void set_input_recorder(InputRecorder recorder) { input_recorder = recorder; }

bool input_replayed() { return input_source != nullptr; }

bool take_frame_input() {
  FrameInput input;
  if (input_source) {
    if (window_close_pressed() || !input_source(input)) return false;  // the replay's window was closed
    play_frame_input(input);
    return true;
  }
  input = read_live_input();
  last_input_tick = retrace_count;
  frame_clock += input.ticks;
  if (input_recorder) input_recorder(input);
  presses_latched = latches_installed;
  current = input;
  hold_back_presses(current);
  return true;
}

void play_frame_input(const FrameInput& input) {
  frame_clock += input.ticks;
  if (input_recorder) input_recorder(input);
  presses_latched = true;
  current = input;
  hold_back_presses(current);
}

const FrameInput& frame_input() { return current; }

namespace {
std::vector<int> keys_left;  // keys a frame left for the next one, oldest first
}  // namespace

void gather_waiting_keys() {
  if (!keys_left.empty()) current.keys.insert(current.keys.begin(), keys_left.begin(), keys_left.end());
  keys_left.clear();
}

void drop_waiting_key() {
  if (!current.keys.empty()) current.keys.erase(current.keys.begin());
}

void leave_waiting_keys() {
  keys_left.swap(current.keys);
  current.keys.clear();
}

const std::vector<int>& keys_left_for_next_frame() { return keys_left; }

void forget_waiting_keys() {
  keys_left.clear();
  current.keys.clear();
}

void set_frame_pointer(int x, int y, int buttons) {
  current.mouse_x = x;
  current.mouse_y = y;
  current.mouse_b = buttons;
  if (!presses_latched) current.presses = 0;
}

bool fresh_click() {
  if (presses_latched) return current.presses > 0;
  return (current.mouse_b & 1) && !(previous_buttons & 1);
}

int previous_frame_buttons() { return previous_buttons; }
void set_previous_frame_buttons(int buttons) { previous_buttons = buttons; }

void drop_frame_presses() {
  const bool pressing = (current.mouse_b & 1) != 0 || current.presses > 0;
  held_from_before = pressing;
  door_press = pressing ? last_press : PressPlace{};
  current.presses = 0;
  current.mouse_b &= ~1;
}

void reset_frame_input() {
  current = FrameInput{};
  keys_left.clear();
  presses_latched = false;
  held_from_before = false;
  last_press = {};
  door_press = {};
  last_input_tick = retrace_count;
  left_presses = 0;
  escape_queued = false;
  forget_window_close();
  queued_keys.clear();
  game_keys.clear();
}
