// platform.h -- the game's seam to the platform: the window and its scale, presenting what a frame
// changed, the frame clock, the X-event runner, the input latches, the exit signals and the sound
// device. It knows nothing of screens, game state or settings: a scale change is reported to its
// caller, and the game keys are named here but acted on above. Allegro's private structures stay
// behind this folder (allegro_private.h, checked against Allegro's version).
#pragma once

#include <time.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "media/picture.h"  // the game picture's size, a still picture's key, the clock's rate

struct BITMAP;

constexpr int COLOUR_DEPTH = 32;

// The frame every screen draws into (made by start-up); presenting sends what changed of it.
extern BITMAP* back_buffer;

// ---- The window ----------------------------------------------------------------------------

// The window scales a player can choose, smallest first.
constexpr double window_scales[] = {1.0, 1.5, 2.0, 2.5, 3.0, 4.0};
constexpr int WINDOW_SCALE_COUNT = sizeof window_scales / sizeof window_scales[0];
bool is_window_scale(double scale);

// Sets the window title, class and icon and opens the window at its scale (or the full-screen
// picture on the desktop's own resolution, no mode switch); false if it can't, or if the display
// has fewer than MIN_DISPLAY_DEPTH bits of colour. remembered_scale is the scale the player chose
// last time (0 for none), used when --scale was not given and it fits.
// Full screen shows the sharp picture when sharp_fullscreen (change_fullscreen_picture), else the
// filled one.
bool open_game_window(bool fullscreen, double remembered_scale, bool sharp_fullscreen = false);
// The one console line that refuses a display of fewer than MIN_DISPLAY_DEPTH bits ("the display
// shows 8-bit colour ..."), or "" when the display's depth will do (after allegro_init).
constexpr int MIN_DISPLAY_DEPTH = 15;
std::string display_depth_problem();
// The scale --scale asked for this run (before open_game_window); else the remembered one, else
// the largest that fits the work area.
void ask_window_scale(double scale);
// The window's scale now (1 in the headless tests).
double window_scale();

// Changes the window's scale by step places in window_scales, keeping it within what the
// desktop's work area holds (Ctrl+Plus and Ctrl+Minus); true when the scale changed, so the
// caller can remember the choice (window_scale() is the new one).
bool change_window_scale(int step);
// Full screen only: switches between the sharp picture (the largest whole scale, centred) and the
// filled one (the largest 4:3, filtered); true when it switched (F11), so the caller can remember
// the choice (fullscreen_picture_sharp() is the new one).
bool change_fullscreen_picture();
bool fullscreen_picture_sharp();
// The game pixel under a window pixel: every window pixel inside a game pixel's block maps to it.
void window_to_game(int window_x, int window_y, int& game_x, int& game_y);
// Lets Allegro's mouse cover the whole window, not only its first 800×600 (after install_mouse).
void fit_mouse_to_window();
// The game's icon as _NET_WM_ICON wants it: width, height, then that many 0xAARRGGBB pixels, for
// each size (window_icon.cpp, made from packaging/icons by tools/make-icons.sh).
const std::vector<long>& window_icon_cardinals();

// The arithmetic behind them (window_layout.cpp), on plain numbers.
struct WorkArea {
  int x = 0, y = 0, w = 0, h = 0;  // the desktop less its panels (_NET_WORKAREA), else the screen
};
struct WindowPlace {
  int x, y;
};
// The window's size and where the 800×600 picture stands in it; black around it.
struct PictureLayout {
  int window_w, window_h;
  int x, y, w, h;
  bool sharp;  // a whole scale: each game pixel a block of window pixels; else filtered
};
// The largest of window_scales whose window fits the area; the smallest when none does.
double largest_fitting_scale(int area_w, int area_h);
// --scale when given (one of window_scales), else the remembered scale when it fits, else the
// largest that fits.
double starting_window_scale(double asked, double remembered, const WorkArea& area);
// The scale step places up or down window_scales from current; a larger one only if it fits.
double stepped_window_scale(double current, int step, const WorkArea& area);
PictureLayout window_layout(double scale);
// Full screen, centred: sharp_picture, the largest whole scale the screen holds (at least 1×, a
// screen smaller than 800×600 shows its top left); else the largest 4:3 picture, sharp only when
// its scale is whole, filtered otherwise.
PictureLayout fullscreen_layout(int screen_w, int screen_h, bool sharp_picture = false);
WindowPlace centred_window(const PictureLayout& layout, const WorkArea& area);
// Clamped to the picture: a pixel on the black around it is the nearest edge's game pixel.
void layout_to_game(const PictureLayout& layout, int window_x, int window_y, int& game_x, int& game_y);

// ---- Input ----------------------------------------------------------------------------------

// The game's own keys: taken out of Allegro's key queue as they arrive, so they never count as
// the "any key" that starts a battle or leaves the outcome screen.
enum class GameKey { ScaleUp, ScaleDown, ToggleSound, TogglePace, Rules, FullScreenPicture, ToggleHeroScreenKeys };
constexpr GameKey LAST_GAME_KEY = GameKey::ToggleHeroScreenKeys;

// Everything one frame reads of the player and the clock, read once at the start of the frame.
struct FrameInput {
  int ticks = 0;                  // retrace ticks since the previous frame's input
  int mouse_x = 0, mouse_y = 0;   // in game pixels: the window's scale is taken off
  int mouse_b = 0;
  int presses = 0;                // presses of the left button the latch counted since then
  std::vector<int> keys;          // keys that entered Allegro's queue since then (readkey values)
  std::vector<GameKey> game_keys;
  bool escape = false;            // Escape held now, or tapped since then
  bool close = false;             // the window's close button
  bool operator==(const FrameInput& o) const {
    return ticks == o.ticks && mouse_x == o.mouse_x && mouse_y == o.mouse_y && mouse_b == o.mouse_b &&
           presses == o.presses && keys == o.keys && game_keys == o.game_keys && escape == o.escape &&
           close == o.close;
  }
};

// The input of the frame being run: screens read the pointer and buttons here, never from
// Allegro's mouse_x, mouse_y and mouse_b (which move on in the background and are in window pixels).
const FrameInput& frame_input();
// Reads the live devices (or, in the headless tests, what they wrote into Allegro's variables and
// key queue).
FrameInput read_live_input();
// Where each frame's input comes from and where it goes: a replay gives recorded frames instead of
// the live devices (and then moves retrace_count by their ticks, which the press quiet counts),
// a recording is given every frame's input. Null restores the live devices / records nothing.
using InputSource = bool (*)(FrameInput& input);  // false: no more input, the game ends
using InputRecorder = void (*)(const FrameInput& input);
void set_input_source(InputSource source);
void set_input_recorder(InputRecorder recorder);
// Whether the frames' input comes from a source (a replay) rather than the live devices.
bool input_replayed();
// Takes the next frame's input from the source and makes it the frame's input.
bool take_frame_input();
// Makes input the frame's input as a replay would: its ticks move the frames' own clock, never
// Allegro's retrace_count (the headless runs and the tests use it).
void play_frame_input(const FrameInput& input);
// The keys a frame's screens see: gather_waiting_keys puts the keys an earlier frame left before
// the frame's own, drop_waiting_key uses up the first, and leave_waiting_keys keeps the rest for
// the next frame. The frame's keys come from the latches or a recording only: nothing is put into
// Allegro's queue.
void gather_waiting_keys();
void drop_waiting_key();
void leave_waiting_keys();
const std::vector<int>& keys_left_for_next_frame();
void forget_waiting_keys();
// For runs with no devices (tests, tools): the pointer and buttons of the frame being run.
void set_frame_pointer(int x, int y, int buttons);
// A second press this soon after the first and this near it (game pixels, across and down) makes
// a double click with it.
constexpr int DOUBLE_CLICK_TICKS = ticks_from_ms(250);
constexpr int DOUBLE_CLICK_DISTANCE = 6;
// Drops the frame's press, the button held now until it is let go, and the second press of a
// double click whose first press this is (enter_screen). Any other press acts at once, however
// soon after.
void drop_frame_presses();
// Forgets the frame's input, the latches' counts and any press held back (a replay's start, tests).
void reset_frame_input();
// The game key that a key entering Allegro's queue (a readkey value) makes with the modifier keys
// held (Allegro's key_shifts), or false when it is a key the screens read.
bool game_key_of(int key, int shifts, GameKey& game_key);

// A fresh click: bit 0 of mouse_b set now and clear at the end of the previous frame, or a press
// that the mouse latch saw since the previous frame, also one released before this frame.
bool fresh_click();
// The buttons held at the end of the previous frame, as the frame loop noted them when its frame
// was done (fresh_click compares with them when no latch counts presses).
int previous_frame_buttons();
void set_previous_frame_buttons(int buttons);
// The latches behind fresh_click and Escape: Allegro's mouse callback counts every press of the
// left button and its key callback notes Escape entering the key queue, so a press shorter than a
// frame still counts once. Installed by start_up; without them the frame loop reads states only.
// The key latch keeps every key out of Allegro's queue: it reaches the screens with the frame
// that reads it, so a key typed while a frame runs acts in the next frame, live and in a replay alike.
void install_input_latches();
void remove_input_latches();
// The window's close button, noted for the frame loop (with the latches, or alone in a replay,
// where it stops the replay).
void install_close_button();

// Allegro's background functions (the X events) run on the game's own thread, which sleeps
// until the X connection has something to read instead of waking every millisecond. Installed by
// start_up before allegro_init; the headless tests keep Allegro's own.
void install_quiet_background();
bool quiet_background_in_use();  // whether Allegro took it (checked once started)
// Runs the X event handler at once when the game's own X calls (a flush, a blit) left events in
// Xlib's queue, where they do not wake the runner: the frame loop calls it before its input step.
void run_queued_x_events();
// Tells the runner the window is open (open_game_window): until then it reads nothing of Allegro's
// X record, which the frame loop's thread is still making, and X requests are not flushed.
void watch_x_connection();
// Sends the requests waiting in Xlib's buffer to the X server without waiting for an answer.
void flush_x_requests();
// The X server's death ends the game at once with status 1 and one console line, from the thread
// that noticed it, instead of Xlib's exit() racing the frame loop. Installed with the window.
void install_lost_display_handler();
// What the game does as the display goes, before the process ends (it keeps the run in progress);
// called from whichever thread noticed, once.
void set_last_words(void (*last_words)());

// Ctrl-C, SIGTERM, SIGHUP (a desktop logging out) and Ctrl-\: installed by start_up after allegro_init (whose own handlers crash
// while shutting down); the frame loop then ends the process with 128 + the signal number, and a
// start-up still loading stops at its next check. The crash signals keep the handlers the process
// started with.
void install_exit_signals();
int pending_exit_signal();  // the signal that asked the game to end, or 0
// The window's close button, from whichever thread heard it: a replay or a start-up then stops,
// and every wait of the frame loop ends at once.
void note_window_close();
bool window_close_pressed();
void forget_window_close();  // a replay's start and the tests
// An exit signal or the close button is pending: a wait that sees it ends.
bool stop_pending();
// Readable once a stop was asked since forget_stop_wakes (a wait polls it beside its timeout).
int stop_wake_fd();
void forget_stop_wakes();


// ---- Presenting -----------------------------------------------------------------------------

// A rectangle of the frame, in game pixels.
struct FrameRect {
  int x, y, w, h;
  bool operator==(const FrameRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// What a frame changed (frame_changes.cpp). A screen's drawing changes the whole of back_buffer
// unless it says otherwise: a screen that keeps its picture from frame to frame calls
// frame_changes_only() and then frame_changed() for each rectangle it drew into; present_frame
// then sends the display those rectangles and the cursor's old and new places, or nothing.
// frame_number() counts draw_screen calls: a screen that drew frame_number() - 1 into back_buffer
// finds it as it left it (the cursor is taken off before each draw).
void begin_frame_changes();
unsigned long frame_number();
void frame_changes_only();
void frame_changed(int x, int y, int w, int h);
// A changed rectangle whose changed pixels all lie in its parts (a sprite's silhouette where it
// was and where it is, band by band): a display that clips one copy to many boxes (XRender,
// pixman, the memory display) writes only the parts; Allegro's blit at 1× sends the rectangle,
// one request costing less there than many.
void frame_changed_in_parts(const FrameRect& bounds, const std::vector<FrameRect>& parts);
bool frame_changed_whole();
// Puts the cursor on the buffer, keeping the picture under it for the next begin_frame_changes.
void put_cursor_on(BITMAP* buffer, BITMAP* image, int x, int y);
// Sends what changed since the last call from back_buffer to the display.
void show_frame_changes();

bool rects_overlap(const FrameRect& a, const FrameRect& b);
// The part of r inside the 800×600 frame (w or h 0 when none is).
FrameRect clipped_to_frame(const FrameRect& r);
// Drops empty rectangles and joins two that overlap into their bounding box where the box is no
// larger than the two together (a cursor's old and new places, a cursor over a changed band), so
// each pixel is sent once and in as few requests as that allows.
void join_overlapping(std::vector<FrameRect>& rects);
// The boxes that hold every pixel where two pictures of one size differ, at most `most` of them
// (bands of differing rows, each as wide as its differences); none where they are the same.
std::vector<FrameRect> changed_boxes(BITMAP* before, BITMAP* after, int most);
// Where masked_blit draws the first w × h pixels of sprite (every pixel not its mask colour): for
// each band of `rows` rows, the box from the leftmost to the rightmost such pixel, relative to the
// sprite's corner; no box for a band with none.
std::vector<FrameRect> drawn_boxes(BITMAP* sprite, int w, int h, int rows);
// Every pixel draw puts on a picture of the frame's size, as the smallest rectangle holding them
// (w 0 when it draws nothing): measured by drawing onto two blank pictures of opposite colours, so a
// translucent edge that leaves one of them as it was still counts. It costs two frame-sized
// pictures: for drawings that change rarely (a label in each of its colours).
FrameRect measured_drawing_area(const std::function<void(BITMAP*)>& draw);
// Joins boxes of the same rows that overlap or touch into one, leaving them sorted by row then
// column (the boxes of a few sprites' bands, before and after a move).
void join_boxes_in_rows(std::vector<FrameRect>& boxes);

// A screen where nothing moves: drawn whole when what it shows changes, and kept (nothing drawn,
// nothing sent to the display) while its key stays the same.
struct StillPicture {
  PictureKey key;
  unsigned long drawn_frame = 0;
  unsigned long compared_frame = 0;  // the last frame that drew it and compared the result
  bool drawn = false;
};
// How often a kept still picture is drawn again and compared with what shows, so that a value the
// drawing reads and its key forgot cannot stay wrong on the display: once a second of frames.
constexpr unsigned long STILL_PICTURE_CHECK_FRAMES = TICKS_PER_SECOND;
void draw_still_picture(StillPicture& still, PictureKey key, BITMAP* buffer, void (*draw)(BITMAP*));
// Makes the copy of the frame that still pictures keep to find what they changed, ahead of the
// first still screen: made and first written by that screen, its pages cost its first frame 1.5 ms.
void prepare_still_pictures();

// The display the frames go to, as the few things presenting asks of it. Two fill it in: the
// game's window (window_display.cpp), where the X server scales the 1× rectangles (XRender; where
// the server lacks it, pixman scales them in the game), and a memory bitmap of the game's size
// (frame_display.cpp) that then holds exactly the 1× pixels sent to it, for headless runs and the
// tests that compare it with a whole redraw.
struct FrameDisplay {
  bool (*open)();
  // Sends rectangle r of frame, in game pixels; where parts is given, only they hold its changed
  // pixels, and a display that can clip sends the parts alone.
  void (*send)(BITMAP* frame, const FrameRect& r, const std::vector<FrameRect>* parts);
  // Whether the display lost what it showed (a new scale, a new path): the next frame goes whole.
  bool (*needs_whole_frame)();
};
const FrameDisplay& window_frame_display();
// Makes display the one the frames go to (the window's until told otherwise).
void use_frame_display(const FrameDisplay& display);
// The memory display over memory, or the window again for null.
void use_memory_display(BITMAP* memory);
bool display_open();  // the display the frames go to is there
// Sends one rectangle of frame, in game pixels, to the display (show_frame_changes' only way out).
void display_rectangle(BITMAP* frame, int x, int y, int w, int h);
// Sends the rectangle bounds of frame where only its parts hold changed pixels (see
// frame_changed_in_parts): the parts alone where the display can clip, else all of bounds.
void display_parts(BITMAP* frame, const FrameRect& bounds, const std::vector<FrameRect>& parts);
// Whether the display lost what it showed: the next frame goes whole.
bool display_needs_whole_frame();
// How the window's pixels are made: Allegro's own blit at 1×, the X server's XRender, or pixman.
enum class ScalePath { AllegroBlit, ServerScaled, GameScaled };
ScalePath window_scale_path();
// The window now shows the picture as layout says (window.cpp calls it when the scale changes);
// false when its pixels are not the frame's 32-bit rows, so it can show only an unscaled picture.
bool set_window_presenting(const PictureLayout& layout);
// The fallback scaler: the window rectangle (x, y, w, h), relative to the picture's corner, of
// frame scaled as layout says, written into pixels (layout.w × layout.h, 0xRRGGBB).
void scale_with_pixman(BITMAP* frame, const PictureLayout& layout, int x, int y, int w, int h, uint32_t* pixels);

// The frame clock: retrace_count counts TICKS_PER_SECOND ticks a second from start_frame_clock (start_up), and
// wait_for_retrace sends the last frame's pictures to the X server, sleeps until the next tick
// and moves the counter there (by more than one after a long frame). Only the game moves it.
// A key or a click that arrives while it sleeps (wake_frame_clock, called by the input callbacks)
// ends the sleep at once, leaving the counter where it is: at most one such early frame a tick.
// A moving pointer (wake_frame_clock_for_motion) wakes it at most once a tick: its first move
// brings the next tick's frame forward, moving the counter, so frames stay at one a tick.
// In a replay the recording moves the counter: wait_for_retrace then only sends the pictures,
// and a replay in a window keeps the recorded pace with wait_until_tick.
void start_frame_clock();
void wait_for_retrace();
void wake_frame_clock();
void wake_frame_clock_for_motion();
bool motion_wakes_frame_clock();  // whether a move now would wake it (the X-event runner asks)
unsigned long early_frames();  // how many waits a key or a click ended early, since the program started
unsigned long frames_brought_forward();  // how many frames a move (or a late key) brought forward
// Sleeps until the frame clock reaches tick (counted from start_frame_clock); retrace_count stays.
// False when a stop (stop_pending) ended it first: it wakes for one within a few milliseconds.
bool wait_until_tick(long long tick);
// Sleeps until the moment (CLOCK_MONOTONIC), ending early for a stop; false when one came. Every
// 40 ms it hands the X events Xlib has queued to Allegro, so the close button is heard meanwhile.
bool sleep_unless_stopped(const timespec& until);

// ---- Sound ----------------------------------------------------------------------------------

// Loads the data folder's sounds and makes play_sound (media/sound.h) play them through Allegro's digital
// driver to the desktop's default device. The driver is installed, on a thread of its own, as soon
// as a sound may come (idle_sound told so) and removed SOUND_QUIET_SECONDS after the last input and
// the last sound, so a still screen wakes no mixer; a sound that finds the device closed installs
// it at once. Without a device, one console line and the game plays silent. Needs allegro_init.
void install_sound_card_player();
bool sound_device_open();
// While on, the background runner calls Allegro's background functions every few milliseconds,
// as the digital driver needs to be fed; off, it sleeps until the X connection speaks.
void hurry_background(bool on);
