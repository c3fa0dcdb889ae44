// screens.h -- what the player sees and does: the screen table that enters, draws and handles
// input for the title, hero, map, battle and outcome screens, the rules page and notes over them,
// the text button, and the frame that runs them. Screens draw into back_buffer and say what
// changed; they never talk to the display (only present_frame sends a frame, through the platform).
#pragma once

#include <string>
#include <vector>

#include "game/game.h"
#include "media/media.h"
#include "platform/platform.h"

struct BITMAP;
struct TtfFont;

// Resources made at start-up and kept until the process ends.
extern BITMAP* cursor_arrow;
extern BITMAP* cursor_blocked;
extern BITMAP* backdrop;
extern BITMAP* marker;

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
  void update_hover(const FrameInput& input);
  void draw(BITMAP* bitmap, TtfFont* font) const;
  int hover_colour() const;  // each component + 20, capped at 255
};

extern std::vector<TextButton*> button_registry;
extern TextButton* quit_button;
extern TextButton* next_button;
extern TextButton* prev_button;
extern TextButton* done_button;

void create_text_buttons();

// ---- The keyboard's focus -----------------------------------------------------------------

// The centre of a place the keyboard's focus can stand on.
struct FocusSpot {
  int x, y;
};
// The focus move a key makes (the arrows, Tab), or false.
bool focus_move_of_key(int key, FocusMove& move);
bool is_enter_key(int key);  // Enter or the keypad's Enter
// Where a move takes the focus among spots in Tab order: Tab to the next (wrapping round), an arrow
// to the nearest spot ahead of it (one straight ahead before one off to the side), or nowhere when
// none lies ahead. From no focus (-1), any move shows it on the first spot; -1 when there are none.
int moved_focus_among(const std::vector<FocusSpot>& spots, int from, FocusMove move);
// The focus's frame round the rectangle (left, top)-(right, bottom): white, a black line outside.
void draw_focus_frame(BITMAP* buffer, int left, int top, int right, int bottom);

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
// "Continue" is one more row, one line above the map sizes, shown while a run waits to go on.
constexpr int CONTINUE_ROW = MENU_ROWS;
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
void handle_title_input(const FrameInput& input);
// Whether the title offers "Continue": runs are kept and one is in progress or saved.
bool continue_offered();
// Reads the save (start-up of a game the player plays): a run that can go on is offered on the
// title, its row highlighted; an unusable save is reported and set aside.
void offer_saved_run();
// Generates a map and a one-hero party (three heroes with the gentle start); false (with a
// message) when no game can start.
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
void handle_hero_input(const FrameInput& input);
// What the hero screen's keyboard focus moves over, in Tab order (shell.hero_focus holds one):
// Prev, Next and Done while choosing; the equip grid's size choices, die by die, then Done.
std::vector<int> hero_focus_items();

// ---- Battle sounds -------------------------------------------------------------------------

enum class SoundId;

// Plays the sound of each event the battle noted since the last call, in order, and forgets them.
// The battle screen's input step calls it after each update; so does whoever starts a battle.
void play_battle_events(Battle& battle);
SoundId battle_event_sound(BattleEvent event);
// The sound an event of this battle makes: battle_event_sound's, but the map's own for the win
// that explores the last site.
SoundId battle_sound(const Battle& battle, BattleEvent event);

// ---- Map screen ----------------------------------------------------------------------------

void draw_map_screen(BITMAP* buffer);
// Makes the map's kept picture and renders the glyphs of its progress line and Quit button ahead
// (start-up), so that the first map's frame only draws.
void prepare_map_screen();
void handle_map_input(const FrameInput& input);
// Where a move takes the map's focus from the site slot focused (or -1): over the sites joined to
// the party's by a road, in the order of their slots for Tab; -1 when none is joined.
int moved_map_focus(int focused, FocusMove move);


// ---- Outcome -------------------------------------------------------------------------------

void draw_outcome_screen(BITMAP* buffer);
void handle_outcome_input(const FrameInput& input);

// ---- Over every screen ---------------------------------------------------------------------

// A short note that answers a game key ("Sound off (M)"), shown for 1.5 s in a corner that the
// current screen leaves empty; the picture under it is put back before the next frame is drawn.
void show_note(const char* text);
const char* note_text();  // the note showing now, or null
void hide_note();
// The note's clock: it shows for NOTE_TICKS of the frames' ticks.
void pass_note_time(int ticks);
void take_note_off(BITMAP* buffer);
void put_note_on(BITMAP* buffer);
// The rules page (F1): drawn instead of the current screen while open; any key or click closes it
// and the screen comes back as it was, its clocks held while the page was open.
bool rules_page_open();
void open_rules_page();
void close_rules_page();
// The page's input step: any key or fresh click closes it.
void handle_rules_page_input(const FrameInput& input);
void draw_rules_page(BITMAP* buffer);
// The game keys' actions: each changes the settings file too.
// The game keys of the frame, each acted on (game_key_actions.cpp): the scale, sound, pace and the
// rules page.
void handle_game_keys(const FrameInput& input);
void apply_sound_settings();
void toggle_sound();
void toggle_fast_pace();
void toggle_hero_screen_keys();
void toggle_rules_page();
// "F1: rules and keys", in the top right corner of the map, and of the title below its gentle line.
constexpr int CORNER_HINT_TOP = 14;
void draw_rules_hint(BITMAP* buffer, int top = CORNER_HINT_TOP);
// A key's hint in that corner, in dim gold (the hero screen's "B: start the battle").
void draw_corner_hint(BITMAP* buffer, const char* hint, int top = CORNER_HINT_TOP);
// The one way the current screen changes: the new screen's entry work (the title highlights the
// row under the pointer, the map forgets the hovered site, the hero screen opens on Choose), and
// the press that led here dropped, held on or doubled, so that it acts only on the screen where it
// began; any press begun here acts at once.
void enter_screen(GameScreen screen);
// The entry rules every change of what takes the input follows (a screen, the rules page): the
// press that led there is dropped until the button's release, and so is a second press of it
// as a double click.
void pass_screen_door();

// Work a start-up in a window leaves for later (the battle's and the map's pictures): one piece is
// done in each idle frame of the title, before what later screens' first frames would pay, and all
// that are left before any other screen, a new game or the rules page opens. Replaces what was
// left before.
using LaterPiece = void (*)();
void leave_for_idle_frames(const std::vector<LaterPiece>& pieces);
// Does the next piece left; false when none is left.
bool do_one_piece_left();
void do_all_pieces_left();

// Whether a frame may bring a sound soon, so the sound device is opened ahead of it: the player
// moved the pointer, pressed a button or a key since the previous frame, or the opponent is
// playing its turn (its steps sound with no input at all).
bool frame_may_bring_sound(const FrameInput& input, int previous_mouse_x, int previous_mouse_y,
                           bool opponent_moving);

void draw_screen();
// The frame drawn afresh into buffer (not back_buffer), as draw_screen would draw it whole: what a
// kept frame must equal (the tests compare them), the cursor aside.
void draw_whole_screen(BITMAP* buffer);
void present_frame();
void handle_input(const FrameInput& input);
// Moves the game's clock on by the frame's ticks: the token circles, and the title's strip moves
// unless the rules page held the screen below (held).
void advance_clock(int ticks, bool held = false);
void run_frame();  // one pass of the loop: tick, input, hover, key discard, Escape, clock, draw, present
// Whether the game's state stands between two frames' changes (drawing, presenting, waiting).
bool game_state_steady();
[[noreturn]] void run_main_loop();
