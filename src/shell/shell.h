// shell.h -- the game shell: start-up, the frame loop and its screen table, the title, hero,
// map and outcome screens, the text button, and the party's progress from encounter to encounter.
// It owns every long-lived resource; the other subsystems are called from its screens.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "characters/characters.h"
#include "map/world_map.h"
#include "media/media.h"
#include "shell/display.h"

struct BITMAP;
struct TtfFont;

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
  int prev_mouse_x = 0, prev_mouse_y = 0;  // where the pointer was in the previous frame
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
void enter_title_screen();
void advance_title_strip(int elapsed);
void draw_title_screen(BITMAP* buffer);
// Draws the title's kept picture ahead (start-up), so that the first frame only shows it.
void prepare_title_screen();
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
constexpr int SITE_NAME_CENTRE_X = SCREEN_CENTRE_X;
constexpr int SITE_NAME_HEIGHT = 30;
constexpr int SITE_NAME_ROOM = 2 * SITE_NAME_CENTRE_X - 4;

void draw_hero_screen(BITMAP* buffer);
void handle_hero_input();

// ---- Map screen ----------------------------------------------------------------------------

void draw_map_screen(BITMAP* buffer);
// Makes the map's kept picture and renders the glyphs of its progress line and Quit button ahead
// (start-up), so that the first map's frame only draws.
void prepare_map_screen();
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
// Where the installed tree keeps the game's folder, from the executable's folder
// ("../share/pipwold", or "../share/games/pipwold" for programs in /usr/games).
const char* installed_game_folder_from_bin();
// Changes to find_game_folder(executable_directory()), so "gamedata/..." is found from any working
// directory; false when there is no such folder.
bool change_to_executable_directory();
// Makes dir (a modder's gamedata folder, as the player typed it) the data folder, as an absolute
// path since start-up changes the working directory; false with one console line when it is
// missing or not a folder.
bool use_data_folder_given(const std::string& dir);
// Opens the display and loads everything; false with one line on the console naming what failed.
// The random source starts from seed when one is given, else from the clock. Without live input
// (a replay in a window) neither keyboard nor mouse is installed: only the close button is heard.
bool start_up(bool fullscreen, const unsigned* seed = nullptr, bool live_input = true);
// The game without a window (a headless replay): memory bitmaps in the window's channel order.
bool start_up_headless(const unsigned* seed);
// The part of start-up after the display is open (also used by the headless tests): everything.
bool load_game_resources(const unsigned* seed = nullptr);
// A start-up in a window loads only what the title's first frame needs (the same steps in the same
// order, less the others) and leaves later screens' resources to the next two: the next one (false
// when none is left), run in an idle frame of the title, and all that are left, before any other
// screen or the rules page opens.
bool load_first_frame_resources(const unsigned* seed = nullptr);
bool load_one_later_resource();
void load_later_resources();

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
  bool data_dir_given = false;  // --data DIR: a modder's gamedata folder, read where it is
  std::string data_dir;
  bool scale_given = false;  // --scale S: the window's scale, one of 1, 1.5, 2, 2.5, 3, 4
  double scale = 1.0;
  bool mute = false;  // --mute: start with sound off
  bool record_given = false;  // --record FILE: write the game's input into FILE
  std::string record_file;
  bool replay_given = false;  // --replay FILE: play a recording back
  std::string replay_file;
  bool headless = false;  // --headless, only with --replay: no window
  std::string error;  // what was wrong, when action is Invalid
};

// Reads the options with getopt_long (unambiguous abbreviations, --name=value, "--" ends the
// options); the first bad one, a stray word or a forbidden pair (--record with --replay,
// --headless without --replay) makes the whole line Invalid. --help wins over --version, which
// wins over --check.
CommandLine parse_command_line(int argc, const char* const argv[]);
std::string usage_text(const char* program);  // one line, "Usage: pipwold [--seed N] ..."
std::string help_text(const char* program);   // the usage line and every option with its meaning
std::string version_text();  // "Pipwold 1.0.0", then the copyright and licence lines
// Writes text to out and flushes it; false when any of it could not be written (a full disk,
// a closed pipe), so --help and --version can end with a failure status.
bool write_whole_text(const std::string& text, FILE* out);
std::string game_version();  // "1.0.0": a recording names the version that made it

// A screen where nothing moves: drawn whole when what it shows changes, and kept (nothing drawn,
// nothing sent to the display) while its key stays the same.
struct StillPicture {
  PictureKey key;
  unsigned long drawn_frame = 0;
  bool drawn = false;
};
void draw_still_picture(StillPicture& still, PictureKey key, BITMAP* buffer, void (*draw)(BITMAP*));
// Makes the copy of the frame that still pictures keep to find what they changed, ahead of the
// first still screen: made and first written by that screen, its pages cost its first frame 1.5 ms.
void prepare_still_pictures();

// ---- Over every screen ---------------------------------------------------------------------

// A short note that answers a game key ("Sound off (M)"), shown for 1.5 s in a corner that the
// current screen leaves empty; the picture under it is put back before the next frame is drawn.
void show_note(const char* text);
const char* note_text();  // the note showing now, or null
void hide_note();
void take_note_off(BITMAP* buffer);
void put_note_on(BITMAP* buffer);
// The rules page (F1): drawn instead of the current screen while open; any key or click closes it
// and the screen comes back as it was, its clocks held while the page was open.
bool rules_page_open();
void open_rules_page();
void close_rules_page();
void draw_rules_page(BITMAP* buffer);
void hold_clocks_under_rules();
// The game keys' actions: each changes the settings file too.
void apply_sound_settings();
void toggle_sound();
void toggle_fast_pace();
void toggle_rules_page();
// The one way the current screen changes: the new screen's entry work (the title highlights the
// row under the pointer, the map forgets the hovered site, the hero screen opens on Choose), and
// the press that led here dropped, with presses ignored for the next 250 ms, so that a held or
// double click acts only on the screen where it began.
void enter_screen(GameScreen screen);

// Whether a frame may bring a sound soon, so the sound device is opened ahead of it: the player
// moved the pointer, pressed a button or a key since the previous frame, or the opponent is
// playing its turn (its steps sound with no input at all).
bool frame_may_bring_sound(const FrameInput& input, int previous_mouse_x, int previous_mouse_y,
                           bool opponent_moving);

void draw_screen();
void present_frame();
void handle_input();
void advance_clock();
void run_frame();  // one pass of the loop: tick, input, hover, key discard, Escape, clock, draw, present
[[noreturn]] void run_main_loop();
