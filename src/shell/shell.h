// shell.h -- the game shell: start-up, the frame loop and its screen table, the title, hero,
// map and outcome screens, the text button, and the party's progress from encounter to encounter.
// It owns every long-lived resource; the other subsystems are called from its screens.
#pragma once

#include <string>
#include <vector>

#include "battle/battle.h"
#include "characters/characters.h"
#include "map/world_map.h"
#include "media/media.h"

struct BITMAP;
struct TtfFont;

constexpr int SCREEN_WIDTH = 800;
constexpr int SCREEN_HEIGHT = 600;
constexpr int COLOUR_DEPTH = 32;

enum GameScreen { TitleScreen = 0, MapScreen = 1, BattleScreen = 2, HeroScreen = 3, OutcomeScreen = 4 };
enum HeroScreenMode { Choose = 0, Equip = 1 };

struct ShellState {
  GameScreen current_screen = TitleScreen;
  HeroScreenMode hero_screen_mode = Choose;
  std::vector<Fighter*> party;
  int party_index = 0;
  MapSite* current_site = nullptr;
  MapSite* hovered_site = nullptr;
  MapSite* target_site = nullptr;
  BattleResult battle_result = InProgress;
  std::string outcome_message;
  Fighter* recruit = nullptr;
  bool map_explored = false;
  float float_sin = 0.0f;
  float float_cos = 0.0f;
  int last_retrace = 0;
  int prev_mouse_b = 0;
  BITMAP* cursor_image = nullptr;
};

extern ShellState shell;

// Resources made at start-up and kept until the process ends.
extern BITMAP* back_buffer;
extern BITMAP* cursor_arrow;
extern BITMAP* cursor_blocked;
extern BITMAP* backdrop;
extern BITMAP* marker;
extern WorldMap world_map;
extern Battle battle;

// ---- Colours and headings -------------------------------------------------------------------

struct ShellColour {
  int r, g, b;
  int packed() const;  // makecol of the three parts
};

constexpr ShellColour gold_text{255, 200, 50};
constexpr ShellColour dim_gold_text{200, 150, 50};
constexpr ShellColour shadow_text{30, 30, 60};
constexpr ShellColour white_text{255, 255, 255};

// The heading of the hero and outcome screens: heading_font at height 50, gold over a dark shadow
// 3 pixels right of and below it.
void draw_screen_heading(BITMAP* buffer, const char* text);

// ---- Text button ---------------------------------------------------------------------------

// A clickable label; brighter while the mouse is strictly inside its rectangle.
class TextButton {
 public:
  int left, top, right, bottom;
  int colour;
  std::string text;
  bool hovered = false;

  TextButton(const char* text, int x, int y, int width, int height, int colour);
  void update_hover();
  void draw(BITMAP* bitmap, TtfFont* font) const;
  int hover_colour() const;  // each component + 20, capped at 255
};

extern std::vector<TextButton*> button_registry;
extern TextButton* quit_button;
extern TextButton* next_button;
extern TextButton* prev_button;
extern TextButton* done_button;

void create_text_buttons();

// ---- Title screen --------------------------------------------------------------------------

struct SizeChoice {
  const char* text;
  int site_count;        // 0 for "Quit"
  float min_distance;
};

struct TitleState {
  std::vector<Fighter*> parade;
  int menu_index = 0;
  int strip_first = 0;
  float strip_offset = 0.0f;
  // Where the mouse was at the last input step: only a pointer that moves onto a row highlights
  // it, so a still pointer never undoes Up and Down.
  int pointer_x = -1;
  int pointer_y = -1;
};

// The rectangle of a menu row, from the numbers that draw it: centred on x 400, rows one heading
// line (30) apart from y 200. Its edges count as inside.
struct MenuRowBox {
  int left, top, right, bottom;
};
constexpr int MENU_ROWS = 4;
MenuRowBox menu_row_box(int row);
// The row under a point, or -1.
int menu_row_at(int x, int y);

extern TitleState title;

void build_parade();
void advance_title_strip(int elapsed);
void draw_title_screen(BITMAP* buffer);
void handle_title_input();
// Generates a map and a one-hero party; false (with a message) when no game can start.
bool start_new_game(int site_count, float min_distance);

// ---- Hero screen ---------------------------------------------------------------------------

// Where the hero's panel stands: its drawing and the equip grid's clicks both use it.
constexpr int HERO_PANEL_X = 30;
constexpr int HERO_PANEL_Y = 370;
constexpr int ENEMY_PANEL_X = 30;
constexpr int ENEMY_PANEL_Y = 120;

// A box of wrapped text as a screen draws it (body_font at `height`, lines broken at right - left);
// the data checker warns of a text whose lines run past `bottom`.
struct TextBoxPlace {
  int left, top, right, bottom, height;
};
constexpr TextBoxPlace HERO_BIO_BOX{350, 380, 650, 545, 30};   // ends above Prev and Next
constexpr TextBoxPlace ENEMY_BIO_BOX{350, 150, 650, 340, 30};  // ends at the gold rule
constexpr TextBoxPlace SITE_TEXT_BOX{200, 530, 600, 600, 20};  // the map's description, to the bottom
// The widest fighter name every panel shows whole: the hero screen's panels stand nearest an edge.
constexpr int PANEL_NAME_ROOM = 2 * ((HERO_PANEL_X < ENEMY_PANEL_X ? HERO_PANEL_X : ENEMY_PANEL_X) + PANEL_NAME_CENTRE_X);
// The map's hovered site name: centred on x 400 in body_font at height 30, with a 4-pixel outline.
constexpr int SITE_NAME_CENTRE_X = 400;
constexpr int SITE_NAME_HEIGHT = 30;
constexpr int SITE_NAME_ROOM = 2 * SITE_NAME_CENTRE_X - 4;

void draw_hero_screen(BITMAP* buffer);
void handle_hero_input();

// ---- Map screen ----------------------------------------------------------------------------

void draw_map_screen(BITMAP* buffer);
void handle_map_input();

// ---- Outcome -------------------------------------------------------------------------------

// The party's progress (party_progress.cpp, plain rules): a win moves the party and recruits,
// a loss costs the hero who fought, a draw changes nothing; each composes outcome_message.
void apply_battle_result(BattleResult result);
void draw_outcome_screen(BITMAP* buffer);
void handle_outcome_input();

// ---- Start-up and the frame loop -----------------------------------------------------------

// Whether path names a directory.
bool is_directory(const std::string& path);
// The folder the running executable lives in; empty when the system can't tell.
std::string executable_directory();
// The folder whose "gamedata" the game reads, for an executable in executable_dir: that folder
// itself when gamedata stands beside the executable (a build folder), else the installed tree's
// data folder (executable_dir/../share/pipwold); empty when neither holds a gamedata folder.
std::string find_game_folder(const std::string& executable_dir);
// Changes to find_game_folder(executable_directory()), so "gamedata/..." is found from any working
// directory; false when there is no such folder.
bool change_to_executable_directory();
// Opens the display and loads everything; false with one line on the console naming what failed.
// The random source starts from seed when one is given, else from the clock.
bool start_up(bool fullscreen, const unsigned* seed = nullptr);
// Sets the window title and opens the 800×600, 32-bit window (or full screen); false if it can't.
bool open_game_window(bool fullscreen);
// The part of start-up after the display is open (also used by the headless tests).
bool load_game_resources(const unsigned* seed = nullptr);

// ---- Start-up failure ----------------------------------------------------------------------

// Prints why start-up cannot go on as one console line and keeps it for the window; false.
bool fail_start_up(const std::string& message);
// What the failure window says: the kept message, then every load problem that stops the game.
std::vector<std::string> start_up_failure_lines();
// Draws the failure screen: a heading, the lines wrapped to the screen, and how to close it;
// with body_font when it loaded, else with Allegro's built-in font.
void draw_start_up_failure(BITMAP* buffer, const std::vector<std::string>& lines);
// Shows the failure screen in the game's window (opening one when start-up had not got that far)
// until a key, a click or the window's close button; returns at once when no window can open.
void show_start_up_failure(bool fullscreen);
// Ends the process when start-up failed because it was asked to stop: 128 + the signal, or 0 for
// the window's close button. Returns otherwise.
void exit_if_start_up_stopped();

// A fresh click: bit 0 of mouse_b set now and clear at the end of the previous frame, or a press
// that the mouse latch saw since the previous frame, also one released before this frame.
bool fresh_click();
// The latches behind fresh_click and Escape: Allegro's mouse callback counts every press of the
// left button and its key callback notes Escape entering the key queue, so a press shorter than a
// frame still counts once. Installed by start_up; without them the frame loop reads states only.
void install_input_latches();
void remove_input_latches();

// Allegro's background functions (the X events) run on the game's own thread, which sleeps
// until the X connection has something to read instead of waking every millisecond. Installed by
// start_up before allegro_init; the headless tests keep Allegro's own.
void install_quiet_background();
bool quiet_background_in_use();  // whether Allegro took it (checked once started)
// Runs the X event handler at once when the game's own X calls (a flush, a blit) left events in
// Xlib's queue, where they do not wake the runner: the frame loop calls it before its input step.
void run_queued_x_events();
// Sends the requests waiting in Xlib's buffer to the X server without waiting for an answer.
void flush_x_requests();
// The X server's death ends the game at once with status 1 and one console line, from the thread
// that noticed it, instead of Xlib's exit() racing the frame loop. Installed with the window.
void install_lost_display_handler();

// Ctrl-C and SIGTERM: installed by start_up after allegro_init (whose own handlers crash while
// shutting down); the frame loop then ends the process with 128 + the signal number.
void install_exit_signals();
int pending_exit_signal();  // the signal that asked the game to end, or 0

// pipwold --check [GAMEDATA_DIR]: runs every loader the game runs at start-up, without a window,
// prints each problem and a summary; 0 when the data is clean, 1 when the game would run with
// repairs, 2 when it could not start.
int run_data_check(const char* gamedata_dir);

// ---- Command line --------------------------------------------------------------------------

enum class CommandAction { Play, Help, Version, Check, Invalid };

struct CommandLine {
  CommandAction action = CommandAction::Play;
  bool seed_given = false;
  unsigned seed = 0;
  bool check_dir_given = false;
  std::string check_dir;
  std::string error;  // what was wrong, when action is Invalid
};

// Reads the options; the first bad one makes the whole line Invalid. --help wins over --version,
// which wins over --check.
CommandLine parse_command_line(int argc, const char* const argv[]);
std::string usage_text(const char* program);  // one line, "Usage: pipwold [--seed N] ..."
std::string help_text(const char* program);   // the usage line and every option with its meaning
std::string version_text();                   // "Pipwold 1.0.0"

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
bool frame_changed_whole();
// Puts the cursor on the buffer, keeping the picture under it for the next begin_frame_changes.
void put_cursor_on(BITMAP* buffer, BITMAP* image, int x, int y);
// Copies what changed since the last call from back_buffer to the display.
void show_frame_changes(BITMAP* display);
// A screen where nothing moves: drawn whole when what it shows changes, and kept (nothing drawn,
// nothing sent to the display) while its key stays the same.
struct StillPicture {
  PictureKey key;
  unsigned long drawn_frame = 0;
  bool drawn = false;
};
void draw_still_picture(StillPicture& still, PictureKey key, BITMAP* buffer, void (*draw)(BITMAP*));

// The frame clock: retrace_count counts 70 ticks a second from start_frame_clock (start_up), and
// wait_for_retrace sends the last frame's pictures to the X server, sleeps until the next tick
// and moves the counter there (by more than one after a long frame). Only the game moves it.
void start_frame_clock();
void wait_for_retrace();

void draw_screen();
void present_frame();
void handle_input();
void advance_clock();
void run_frame();  // one pass of the loop: draw, present, input, hover, key discard, Escape, clock
[[noreturn]] void run_main_loop();
