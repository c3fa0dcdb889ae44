// start_up_failure.cpp -- the screen that says why the game can't start, for a player who started
// it from a menu and sees no console.
#include <allegro.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "media/media.h"
#include "screens/screens.h"

namespace {

constexpr ShellColour failure_background{24, 20, 36};
constexpr const char* failure_heading = "Pipwold can't start";
constexpr const char* failure_hint = "Press a key or click to quit.";
// The screen is sent once and then again this often, in case it was lost; Allegro repaints a
// window that was covered from its own copy, so nothing more is needed while it waits.
constexpr int REDRAW_EVERY_MS = 1000;
constexpr int POLL_MS = 30;

// Where each part of the screen goes, for both kinds of font.
struct FailureLayout {
  int heading_y, heading_height;
  int text_left, text_right, text_top, text_height;
  int hint_y, hint_height;
};
constexpr FailureLayout failure_layout{50, 40, 60, 700, 140, 24, 540, 24};

// Allegro's built-in font is 8×8: text is drawn at half size and stretched to double.
constexpr int BUILTIN_SCALE = 2;
constexpr int BUILTIN_COLUMNS = (failure_layout.text_right - failure_layout.text_left) / (8 * BUILTIN_SCALE);

// The moment ms milliseconds from now on the monotonic clock.
timespec in_ms(int ms) {
  timespec at;
  clock_gettime(CLOCK_MONOTONIC, &at);
  at.tv_nsec += ms * 1000000L;
  at.tv_sec += at.tv_nsec / 1000000000L;
  at.tv_nsec %= 1000000000L;
  return at;
}

// The built-in font has only ASCII: the em dash of load-problem lines becomes a hyphen.
std::string ascii_only(const std::string& text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, "\xe2\x80\x94") == 0) {
      plain += '-';
      i += 2;
    } else if (static_cast<unsigned char>(text[i]) < 0x80) {
      plain += text[i];
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      plain += '?';
    }
  }
  return plain;
}

// Breaks a line at spaces into rows of at most `columns` characters (a longer word is cut).
std::vector<std::string> wrap_columns(const std::string& text, int columns) {
  std::vector<std::string> rows;
  std::string rest = text;
  while (static_cast<int>(rest.size()) > columns) {
    size_t cut = rest.rfind(' ', columns);
    if (cut == std::string::npos || cut == 0) cut = columns;
    rows.push_back(rest.substr(0, cut));
    rest = rest.substr(cut == static_cast<size_t>(columns) && rest[cut] != ' ' ? cut : cut + 1);
  }
  rows.push_back(rest);
  return rows;
}

void draw_with_game_font(BITMAP* buffer, const std::vector<std::string>& lines) {
  const FailureLayout& at = failure_layout;
  ttf_set_height(body_font, at.heading_height);
  ttf_draw_centred(buffer, body_font, failure_heading, SCREEN_WIDTH / 2, at.heading_y, gold_text.packed());
  ttf_set_height(body_font, at.text_height);
  int y = at.text_top;
  // The wrapped lines may run one word past the width: leave that word room.
  int width = at.text_right - at.text_left - 4 * at.text_height;
  for (const std::string& line : lines) {
    for (const std::string& row : wrap_text_lines(body_font, line.c_str(), width)) {
      ttf_draw(buffer, body_font, row.c_str(), at.text_left, y, white_text.packed());
      y += ttf_height(body_font);
    }
    y += at.text_height / 2;
  }
  ttf_set_height(body_font, at.hint_height);
  ttf_draw_centred(buffer, body_font, failure_hint, SCREEN_WIDTH / 2, at.hint_y, dim_gold_text.packed());
}

void draw_with_builtin_font(BITMAP* buffer, const std::vector<std::string>& lines) {
  const FailureLayout& at = failure_layout;
  BITMAP* small = create_bitmap(SCREEN_WIDTH / BUILTIN_SCALE, SCREEN_HEIGHT / BUILTIN_SCALE);
  if (!small) return;
  clear_to_color(small, mask_colour());
  auto centred = [&](const char* text, int y, const ShellColour& colour) {
    textout_centre_ex(small, font, text, small->w / 2, y / BUILTIN_SCALE, colour.packed(), -1);
  };
  centred(failure_heading, at.heading_y + 8, gold_text);
  int y = at.text_top / BUILTIN_SCALE;
  for (const std::string& line : lines) {
    for (const std::string& row : wrap_columns(ascii_only(line), BUILTIN_COLUMNS)) {
      textout_ex(small, font, row.c_str(), at.text_left / BUILTIN_SCALE, y, white_text.packed(), -1);
      y += text_height(font) + 2;
    }
    y += text_height(font);
  }
  centred(failure_hint, at.hint_y, dim_gold_text);
  masked_stretch_blit(small, buffer, 0, 0, small->w, small->h, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
  destroy_bitmap(small);
}

// Opens the game's window when start-up failed before it did; false when none can open.
bool open_failure_window(bool fullscreen) {
  if (screen) return true;
  if (!system_driver && allegro_init() != 0) return false;
  return open_game_window(fullscreen, settings.scale, settings.fullscreen_sharp);
}

}  // namespace

void draw_start_up_failure(BITMAP* buffer, const std::vector<std::string>& lines) {
  clear_to_color(buffer, failure_background.packed());
  if (body_font)
    draw_with_game_font(buffer, lines);
  else
    draw_with_builtin_font(buffer, lines);
}

void show_start_up_failure(bool fullscreen) {
  exit_if_start_up_stopped();  // a stopped start-up is no failure to show
  if (!open_failure_window(fullscreen)) return;  // the console line is all there can be
  install_exit_signals();  // again, if the window's allegro_init took them back
  std::vector<std::string> lines = start_up_failure_lines();
  char folder[4096];
  const std::string& data = data_folder();
  if (is_directory(data) && data[0] == '/')
    lines.push_back("The game reads its data from " + data);
  else if (is_directory(data) && getcwd(folder, sizeof folder))
    lines.push_back(std::string("The game reads its data from ") + folder + "/" + data);
  remove_input_latches();  // they hold keys back for frames that will never run
  bool keys = keyboard_driver || install_keyboard() == 0;
  bool mouse = mouse_driver || install_mouse() >= 0;
  if (!keys && !mouse && fullscreen) return;  // nothing could ever close a full screen
  BITMAP* buffer = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  if (!buffer) return;
  draw_start_up_failure(buffer, lines);
  install_close_button();
  if (keys) clear_keybuf();
  int last_buttons = mouse ? mouse_b : 0;
  // A still screen: sent now and then, and otherwise only the input looked at.
  for (int waited = REDRAW_EVERY_MS; !stop_pending(); waited += POLL_MS) {
    if (waited >= REDRAW_EVERY_MS) {
      acquire_screen();
      blit(buffer, screen, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
      release_screen();
      flush_x_requests();
      waited = 0;
    }
    if (keys && keypressed()) break;
    if (mouse && (mouse_b & 1) && !(last_buttons & 1)) break;
    if (mouse) last_buttons = mouse_b;
    // Not rest(): without Allegro's timer (the game keeps its own clock) it returns at once.
    if (!sleep_unless_stopped(in_ms(POLL_MS))) break;
    run_queued_x_events();  // the close button, when the blit's own X calls read it
  }
  destroy_bitmap(buffer);
  if (int signo = pending_exit_signal()) exit(128 + signo);
}
