// overlays.cpp -- what the game shows over any screen: the short note that answers a game key
// (sound on or off, the pace) and the rules page that F1 opens; and the game keys' actions.
#include <allegro.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "media/sound.h"
#include "screens/screens.h"

namespace {

// ---- The note ---------------------------------------------------------------------------------

constexpr int NOTE_TICKS = ticks_from_ms(1500);
constexpr int NOTE_HEIGHT = 22;
constexpr int NOTE_MARGIN = 6;
constexpr int NOTE_BAND_HEIGHT = NOTE_HEIGHT + 2 * NOTE_MARGIN;
constexpr ShellColour NOTE_BAND{16, 12, 24};
constexpr ShellColour NOTE_TEXT{150, 220, 255};

// Where the note stands on each screen, in a corner that screen leaves empty: the top left, but on
// the map (whose sites may stand anywhere on the parchment) the dark strip's bottom right, and in
// battle below the pace mark.
struct NoteSpot {
  int x, y;
  bool right_aligned;
};
constexpr NoteSpot note_spots[] = {
    {16, 14, false},   // TitleScreen
    {788, 562, true},  // MapScreen
    {8, 36, false},    // BattleScreen
    {16, 14, false},   // HeroScreen
    {16, 14, false},   // OutcomeScreen
};

struct Note {
  std::string text;
  int ticks_left = 0;
  // The picture under the note where it was put on back_buffer, put back before the next draw.
  BITMAP* under = nullptr;
  int x = 0, y = 0, w = 0, h = 0;
  bool on = false;
};
Note note;

bool note_showing() { return !note.text.empty() && note.ticks_left > 0; }

// ---- The rules page ---------------------------------------------------------------------------

bool rules_open = false;
unsigned rules_serial = 0;  // each opening draws the page afresh
StillPicture rules_picture;

constexpr int RULES_HEADING_HEIGHT = 40;
constexpr int RULES_TEXT_HEIGHT = 19;
constexpr int RULES_LEFT = 24;
constexpr int RULES_COLUMN = 390;  // the left column's width; the right starts after a gap
constexpr int RULES_RIGHT_LEFT = RULES_LEFT + RULES_COLUMN + 16;
constexpr int RULES_RIGHT = SCREEN_WIDTH - RULES_LEFT;
// The wrapper keeps on a line the word that makes it too wide: lines are wrapped this much short
// of their column's edge so that word still fits.
constexpr int RULES_WRAP_SLACK = 80;
constexpr int RULES_TOP = 70;
constexpr int EXAMPLE_DIE = 52;
constexpr int EXAMPLE_STEP = 60;
constexpr int EXAMPLE_ROW = 152;  // one attack: its dice, then its sentence
constexpr int RULES_HINT_Y = 568;
constexpr int RULES_PARAGRAPH_GAP = 9;

struct ExampleDie {
  int value, size;
  bool shadow;
};
struct AttackExample {
  const char* name;
  const char* sentence;
  ExampleDie attackers[2];
  int attacker_count;
  ExampleDie target;
};
constexpr AttackExample attack_examples[] = {
    {"Strength attack", "One die captures an enemy die of the same value or lower.", {{5, 6, false}}, 1, {4, 8, false}},
    {"Shadow attack", "One shadow die (a bar under its numbers) captures an enemy die of the same value or higher.",
     {{2, 6, true}}, 1, {6, 6, false}},
    {"Speed attack", "Two or more dice capture an enemy die whose value is their sum.",
     {{3, 6, false}, {4, 8, false}}, 2, {7, 10, false}},
};

constexpr const char* rules_texts[] = {
    "Pick your dice, then capture a marked enemy die: click them, or choose with the arrows or Tab "
    "and press Enter. The dice that attacked roll again. Lose all five dice and you lose.",
    "Space passes, rolling the picked dice again; a pass answered by a pass draws.",
    "On the equip view, choose an X die's size (4 to 20) or a two-size die's size.",
    "The map: win at a site joined by a road to explore it and gain a hero. Explore every site to win; "
    "lose every hero and the game is lost. The arrows or Tab choose a site, Enter goes there, N makes a new map.",
    "Up, Down and Enter choose on the title. M sound, F fast pace, Ctrl+Plus and Ctrl+Minus the window's "
    "size, F1 these rules, Escape ends the game.",
};

// Below the attacks, in the left column: the keys of one screen or mode only.
constexpr const char* more_keys_text =
    "G on the title: the gentle start on or off. F11 in full screen: the sharp or the filled picture.";

// The hero screen's keys, with the setting as it stands: K changes it, also while the page is open.
std::string hero_keys_text() {
  return std::string("K: hero screen keys, now ") + (settings.hero_screen_keys ? "on" : "off") +
         ". On, the arrows or Tab choose Prev, Next, Done or a size, Enter acts, B starts the battle; "
         "off, any key starts it.";
}

void draw_example_die(BITMAP* buffer, int x, int y, const ExampleDie& die) {
  if (battle_images.die_icon_normal)
    masked_stretch_blit(battle_images.die_icon_normal, buffer, 0, 0, battle_images.die_icon_normal->w,
                        battle_images.die_icon_normal->h, x, y, EXAMPLE_DIE, EXAMPLE_DIE);
  const int gold = panel_images.text_gold, cx = x + EXAMPLE_DIE / 2;
  const std::string value = std::to_string(die.value), size = std::to_string(die.size);
  draw_text_centred_at(buffer, body_font, 14, size.c_str(), cx, y + 3, gold);
  draw_text_centred_at(buffer, body_font, 30, value.c_str(), cx, y + 15, gold);
  if (die.shadow) {  // a bar under each number, as on the battle's dice
    draw_shadow_bar(buffer, cx, shadow_bar_top(y + 3, 14), text_width_at(body_font, 14, size.c_str()),
                    shadow_bar_thickness(14), gold);
    draw_shadow_bar(buffer, cx, shadow_bar_top(y + 15, 30), text_width_at(body_font, 30, value.c_str()),
                    shadow_bar_thickness(30), gold);
  }
}

void draw_attack_example(BITMAP* buffer, const AttackExample& example, int top) {
  draw_text_at(buffer, heading_font, 24, example.name, RULES_LEFT, top, gold_text.packed());
  int x = RULES_LEFT;
  const int dice_top = top + 30;
  for (int k = 0; k < example.attacker_count; ++k, x += EXAMPLE_STEP) {
    if (k > 0) draw_text_centred_at(buffer, body_font, 26, "+", x - 4, dice_top + 12, white_text.packed());
    draw_example_die(buffer, x + (k > 0 ? 4 : 0), dice_top, example.attackers[k]);
  }
  draw_text_centred_at(buffer, body_font, 26, "captures", x + 46, dice_top + 12, white_text.packed());
  draw_example_die(buffer, x + 96, dice_top, example.target);
  draw_text_box_at(buffer, body_font, RULES_TEXT_HEIGHT, example.sentence, RULES_LEFT, dice_top + EXAMPLE_DIE + 6,
                   RULES_LEFT + RULES_COLUMN - RULES_WRAP_SLACK, white_text.packed());
}

void draw_rules(BITMAP* buffer) {
  if (backdrop) blit(backdrop, buffer, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
  else clear_to_color(buffer, makecol(0, 0, 0));
  draw_text_centred_at(buffer, heading_font, RULES_HEADING_HEIGHT, "How to Play", SCREEN_CENTRE_X, 16,
                       gold_text.packed());
  for (int k = 0; k < 3; ++k) draw_attack_example(buffer, attack_examples[k], RULES_TOP + EXAMPLE_ROW * k);
  draw_text_box_at(buffer, body_font, RULES_TEXT_HEIGHT, more_keys_text, RULES_LEFT, RULES_TOP + EXAMPLE_ROW * 3 + 2,
                   RULES_LEFT + RULES_COLUMN - RULES_WRAP_SLACK, white_text.packed());
  int y = RULES_TOP;
  std::vector<std::string> texts(std::begin(rules_texts), std::end(rules_texts));
  texts.push_back(hero_keys_text());
  for (const std::string& text : texts) {
    const int lines = static_cast<int>(
        (ttf_set_height(body_font, RULES_TEXT_HEIGHT), wrap_text_lines(body_font, text.c_str(), RULES_RIGHT - RULES_WRAP_SLACK - RULES_RIGHT_LEFT).size()));
    draw_text_box_at(buffer, body_font, RULES_TEXT_HEIGHT, text.c_str(), RULES_RIGHT_LEFT, y, RULES_RIGHT - RULES_WRAP_SLACK,
                     white_text.packed());
    y += lines * ttf_height(body_font) + RULES_PARAGRAPH_GAP;
  }
  draw_text_centred_at(buffer, body_font, 20, "Any key or a click goes back", SCREEN_CENTRE_X, RULES_HINT_Y,
                       dim_gold_text.packed());
}

}  // namespace

// ---- The note ---------------------------------------------------------------------------------

void show_note(const char* text) {
  note.text = text;
  note.ticks_left = NOTE_TICKS;
}

void pass_note_time(int ticks) {
  if (note.ticks_left > 0) note.ticks_left -= ticks;
}

void hide_note() { note.text.clear(); }

const char* note_text() { return note_showing() ? note.text.c_str() : nullptr; }

void take_note_off(BITMAP* buffer) {
  if (!note.on) return;
  note.on = false;
  if (buffer != back_buffer || !note.under) return;
  blit(note.under, buffer, 0, 0, note.x, note.y, note.w, note.h);
  frame_changed(note.x, note.y, note.w, note.h);
}

namespace {

void draw_note(BITMAP* buffer, const std::string& text, int x, int y, int w) {
  rectfill(buffer, x, y, x + w - 1, y + NOTE_BAND_HEIGHT - 1, NOTE_BAND.packed());
  draw_text_at(buffer, body_font, NOTE_HEIGHT, text.c_str(), x + NOTE_MARGIN, y + NOTE_MARGIN - 2, NOTE_TEXT.packed());
}

// Every pixel the note at (x, y) puts on a picture, measured by drawing it: once for each text and
// place (a game key's answer, in a screen's corner).
FrameRect note_area(const std::string& text, int x, int y, int w) {
  static std::string measured_text;
  static FrameRect measured{0, 0, 0, 0};
  static int measured_x = 0, measured_y = 0;
  if (measured.w == 0 || text != measured_text || x != measured_x || y != measured_y) {
    measured = clipped_to_frame(measured_drawing_area([&](BITMAP* b) { draw_note(b, text, x, y, w); }));
    measured_text = text, measured_x = x, measured_y = y;
  }
  return measured;
}

}  // namespace

void put_note_on(BITMAP* buffer) {
  if (!note_showing() || !body_font) return;
  const int index = shell.current_screen;
  const NoteSpot spot = note_spots[index >= 0 && index < 5 ? index : 0];
  const int w = text_width_at(body_font, NOTE_HEIGHT, note.text.c_str()) + 2 * NOTE_MARGIN;
  const int x = spot.right_aligned ? spot.x - w : spot.x;
  if (buffer != back_buffer) {
    draw_note(buffer, note.text, x, spot.y, w);
    return;
  }
  const FrameRect area = note_area(note.text, x, spot.y, w);
  if (note.under && (note.under->w < area.w || note.under->h < area.h)) {
    destroy_bitmap(note.under);
    note.under = nullptr;
  }
  if (!note.under) note.under = create_bitmap(std::max(area.w, 400), std::max(area.h, NOTE_BAND_HEIGHT));
  if (note.under) blit(buffer, note.under, area.x, area.y, 0, 0, area.w, area.h);
  note = {note.text, note.ticks_left, note.under, area.x, area.y, area.w, area.h, note.under != nullptr};
  draw_note(buffer, note.text, x, spot.y, w);
  frame_changed(area.x, area.y, area.w, area.h);
}


// ---- The rules page ---------------------------------------------------------------------------

bool rules_page_open() { return rules_open; }

// The page opens and closes through the screens' door: the press that opened or closed it acts
// on nothing below.
void open_rules_page() {
  do_all_pieces_left();  // the page shows a die of the battle's
  rules_open = true;
  ++rules_serial;
  pass_screen_door();
}

void close_rules_page() {
  if (!rules_open) return;
  rules_open = false;
  pass_screen_door();
}

void handle_rules_page_input(const FrameInput& input) {
  if (!input.keys.empty() || fresh_click()) close_rules_page();
}

void draw_rules_hint(BITMAP* buffer, int top) { draw_corner_hint(buffer, "F1: rules and keys", top); }

void draw_corner_hint(BITMAP* buffer, const char* hint, int hint_top) {
  constexpr int hint_height = 20, hint_right = SCREEN_WIDTH - 16;
  draw_text_at(buffer, body_font, hint_height, hint, hint_right - text_width_at(body_font, hint_height, hint), hint_top,
               dim_gold_text.packed());
}

void draw_rules_page(BITMAP* buffer) {
  PictureKey key;
  key.add(rules_serial).add(backdrop).add(battle_images.die_icon_normal).add(settings.hero_screen_keys);
  draw_still_picture(rules_picture, std::move(key), buffer, draw_rules);
}


// ---- The game keys' actions -------------------------------------------------------------------

void apply_sound_settings() { set_sound_switch(settings.sound_on, settings.volume); }

void toggle_sound() {
  settings.sound_on = !settings.sound_on;
  apply_sound_settings();
  remember_setting(SettingKey::Sound);
  show_note(settings.sound_on ? "Sound on (M)" : "Sound off (M)");
}

void toggle_fast_pace() {
  settings.fast_pace = !settings.fast_pace;
  battle.fast_pace = settings.fast_pace;
  remember_setting(SettingKey::FastPace);
  show_note(settings.fast_pace ? "Fast pace (F)" : "Normal pace (F)");
}

void toggle_hero_screen_keys() {
  settings.hero_screen_keys = !settings.hero_screen_keys;
  shell.hero_focus = -1;
  remember_setting(SettingKey::HeroScreenKeys);
  show_note(settings.hero_screen_keys ? "Hero screen keys on (K)" : "Hero screen keys off (K)");
}

void toggle_rules_page() {
  if (rules_open)
    close_rules_page();
  else
    open_rules_page();
}
