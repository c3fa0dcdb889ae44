// start_up.cpp -- opens the display, loads every resource that lives for the whole run, and finds
// gamedata beside the executable or in the installed tree's data folder.
#include <allegro.h>
#include <X11/Xlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "map/random.h"
#include "media/media.h"
#include "shell/shell.h"

#ifndef PIPWOLD_DATA_FROM_BIN
#define PIPWOLD_DATA_FROM_BIN "../share/pipwold"
#endif

ShellState shell;
BITMAP* back_buffer = nullptr;
BITMAP* cursor_arrow = nullptr;
BITMAP* cursor_blocked = nullptr;
BITMAP* backdrop = nullptr;
BITMAP* marker = nullptr;
WorldMap world_map;
Battle battle;

namespace {

std::string start_up_failure_message;

bool report_missing(const std::string& what) {
  return fail_start_up("Pipwold can't start: " + what + " is missing or unreadable.");
}

// The reason a loader gave for a file it could not use ("missing", "a FIFO, not a regular file").
bool report_unusable(const std::string& path, const std::string& why) {
  if (why.empty() || why == "missing" || why == PICTURE_UNREADABLE) return report_missing(path);
  return fail_start_up("Pipwold can't start: " + path + ": " + why + ".");
}

bool file_readable(const char* path) { return regular_file_problem(path).empty(); }

// A font cut short may still open and measure, but draw nothing: the data checker's font test.
bool load_font(TtfFont*& font, const std::string& name) {
  const std::string path = data_path(name);
  font = ttf_load(path.c_str());
  const std::string problem = ttf_font_problem(font);
  if (problem.empty()) return true;
  if (font) ttf_free(font);
  font = nullptr;
  return report_unusable(path, problem);
}

bool load_roster_file(const std::string& name, Roster& roster) {
  const std::string path = data_path(name);
  if (!file_readable(path.c_str())) return report_unusable(path, regular_file_problem(path.c_str()));
  load_roster(path.c_str(), roster);
  if (roster.empty() && !start_up_cancelled())
    report_load_problem(path, 0, "no fighter could be read", "no game can start", LoadSeverity::CannotStart);
  return true;
}

bool load_cursor(BITMAP*& cursor, const std::string& name) {
  const std::string path = data_path(name);
  cursor = load_bmp_checked(path.c_str());
  return cursor != nullptr || report_unusable(path, last_picture_problem());
}

bool load_backdrop() {
  const std::string path = data_path("blank.jpg");
  backdrop = load_jpeg_for(path.c_str(), 0, SCREEN_PICTURE);
  return (backdrop && backdrop->w > 0) || report_unusable(path, last_picture_problem());
}

// Allegro often fails without a word: say "no X display" only when that is so.
std::string allegro_init_problem() {
  if (allegro_error[0]) return allegro_error;
  const char* name = getenv("DISPLAY");
  if (!name || !name[0]) return "no X display to open a window on (DISPLAY is not set)";
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::string("can't connect to the X display ") + name;
  XCloseDisplay(display);
  return std::string("Allegro could not start on the X display ") + name + ", which answers";
}

bool display_answers() {
  Display* display = XOpenDisplay(nullptr);
  if (display) XCloseDisplay(display);
  return display != nullptr;
}

// Allegro's X driver now and then fails to start on a busy X server that answers a moment later
// (the start-up failure window then opened on it): a few tries, while the display answers.
bool init_allegro_on_display() {
  constexpr int TRIES = 4;
  for (int attempt = 1;; ++attempt) {
    if (allegro_init() == 0) return true;
    if (attempt == TRIES || allegro_error[0] || !display_answers() || start_up_cancelled()) return false;
    timespec pause = {0, 150 * 1000 * 1000L};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace

bool is_directory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool fail_start_up(const std::string& message) {
  start_up_failure_message = message;
  fprintf(stderr, "%s\n", console_safe(message).c_str());
  return false;
}

std::vector<std::string> start_up_failure_lines() {
  std::vector<std::string> lines;
  if (!start_up_failure_message.empty()) lines.push_back(start_up_failure_message);
  for (const LoadProblem& problem : load_problems())
    if (problem.severity == LoadSeverity::CannotStart) lines.push_back(format_load_problem(problem));
  if (lines.empty()) lines.push_back("Pipwold can't start; the console says why.");
  return lines;
}

std::string executable_directory() {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  path[length] = '\0';
  char* slash = strrchr(path, '/');
  if (!slash) return "";
  *slash = '\0';
  return path[0] ? path : "/";
}

std::string find_game_folder(const std::string& executable_dir) {
  if (executable_dir.empty()) return "";
  if (is_directory(executable_dir + "/gamedata")) return executable_dir;
  // The installed tree: bin/pipwold reads share/pipwold/gamedata.
  std::string installed = executable_dir + "/" + PIPWOLD_DATA_FROM_BIN;
  if (!is_directory(installed + "/gamedata")) return "";
  char resolved[PATH_MAX];
  return realpath(installed.c_str(), resolved) ? resolved : installed;
}

const char* installed_game_folder_from_bin() { return PIPWOLD_DATA_FROM_BIN; }

bool use_data_folder_given(const std::string& dir) {
  struct stat info;
  if (stat(dir.c_str(), &info) != 0)
    return fail_start_up("Pipwold can't start: the --data folder " + dir + " does not exist.");
  if (!S_ISDIR(info.st_mode))
    return fail_start_up("Pipwold can't start: the --data folder " + dir +
                         " is not a folder; give the gamedata folder itself.");
  char here[PATH_MAX];
  std::string absolute = dir;
  if (dir[0] != '/' && getcwd(here, sizeof here)) absolute = std::string(here) + "/" + dir;
  set_data_folder(absolute);
  return true;
}

bool change_to_executable_directory() {
  std::string folder = find_game_folder(executable_directory());
  return !folder.empty() && chdir(folder.c_str()) == 0;
}

namespace {

KEYBOARD_DRIVER silent_keyboard;  // zeroed: readkey() then returns the keys put into the queue

// Keys reach the game only through its own queue (a replay's frames): Allegro's readkey() works
// with a keyboard driver that does nothing.
void use_silent_keyboard() {
  memset(&silent_keyboard, 0, sizeof silent_keyboard);
  keyboard_driver = &silent_keyboard;
}

}  // namespace

bool start_up(bool fullscreen, const unsigned* seed, bool live_input) {
  install_quiet_background();
  if (!init_allegro_on_display()) return fail_start_up("Pipwold can't start: " + allegro_init_problem());
  install_exit_signals();  // at once: Allegro's own handlers crash on Ctrl-C
  if (!open_game_window(fullscreen))
    return fail_start_up("Pipwold can't open an " + std::to_string(SCREEN_WIDTH) + "x" +
                         std::to_string(SCREEN_HEIGHT) + " display: " + allegro_error);
  back_buffer = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  if (!back_buffer) return report_missing("memory for the back buffer");
  if (!live_input) {
    use_silent_keyboard();
    install_close_button();
  } else if (install_keyboard() != 0 || install_mouse() < 0) {
    return fail_start_up("Pipwold can't start: no keyboard or mouse.");
  }
  if (live_input) fit_mouse_to_window();
  start_frame_clock();
  if (live_input) install_input_latches();
  return load_game_resources(seed);
}

bool start_up_headless(const unsigned* seed) {
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return fail_start_up("Pipwold can't start Allegro.");
  install_exit_signals();
  set_color_depth(COLOUR_DEPTH);
  // The window's channel order, so that frames hash as they do in a window.
  _rgb_r_shift_32 = 16;
  _rgb_g_shift_32 = 8;
  _rgb_b_shift_32 = 0;
  use_silent_keyboard();
  back_buffer = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  if (!back_buffer) return report_missing("memory for the back buffer");
  return load_game_resources(seed);
}

// Each step of loading, in order; start-up stops between any two when asked to.
bool load_fonts_and_rosters() {
  if (!load_font(heading_font, "Mordane.ttf") || start_up_cancelled()) return false;
  if (!load_font(body_font, "GenR1.ttf") || start_up_cancelled()) return false;
  if (!load_roster_file("heros.xml", hero_roster) || start_up_cancelled()) return false;
  if (!load_roster_file("enemy.xml", enemy_roster) || start_up_cancelled()) return false;
  clear_shared_pictures();  // portraits are the only pictures met more than once
  return true;
}

bool load_game_resources(const unsigned* seed) {
  ttf_engine_init();
  ttf_set_background(-1);
  if (seed)
    seed_random(*seed);
  else
    seed_random_from_clock();
  reset_picture_budget();
  if (!load_fonts_and_rosters()) return false;
  build_parade();
  if (!load_cursor(cursor_arrow, "cursor.bmp")) return false;
  if (!load_cursor(cursor_blocked, "cursorX.bmp")) return false;
  shell.cursor_image = cursor_arrow;
  if (!load_backdrop() || start_up_cancelled()) return false;
  shell.current_screen = TitleScreen;  // the game opens here: no screen is left, no press dropped
  shell.current_site = &world_map.sites[0];
  load_battle_images(battle);
  if (start_up_cancelled()) return false;
  create_text_buttons();
  marker = create_bitmap(50, 50);
  if (!marker) return report_missing("memory for the party's token");
  clear_to_color(marker, makecol(255, 0, 255));
  shell.recruit = nullptr;
  return !start_up_cancelled();
}

void exit_if_start_up_stopped() {
  if (int signo = pending_exit_signal()) exit(128 + signo);
  if (start_up_cancelled()) exit(0);  // no signal: the window's close button
}
