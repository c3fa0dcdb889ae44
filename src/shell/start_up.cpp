// start_up.cpp -- opens the display, loads every resource that lives for the whole run, and finds
// gamedata beside the executable or in the installed tree's data folder.
#include <allegro.h>
#include <sys/stat.h>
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

bool file_readable(const char* path) {
  FILE* file = fopen(path, "rb");
  if (!file) return false;
  fclose(file);
  return true;
}

// A font cut short may still open and measure, but draw nothing: a sample line must light pixels.
bool font_draws(TtfFont* font) {
  BITMAP* sample = create_bitmap(200, 40);
  if (!sample) return true;
  clear_bitmap(sample);
  ttf_set_height(font, 30);
  ttf_draw(sample, font, "Pipwold", 0, 0, makecol(255, 255, 255));
  bool lit = false;
  for (int y = 0; y < sample->h && !lit; ++y)
    for (int x = 0; x < sample->w && !lit; ++x) lit = getpixel(sample, x, y) != 0;
  destroy_bitmap(sample);
  return lit;
}

bool load_font(TtfFont*& font, const std::string& name) {
  const std::string path = data_path(name);
  font = ttf_load(path.c_str());
  if (font && !font_draws(font)) {
    report_load_problem(path, 0, "the font draws no letters", "the game cannot start", LoadSeverity::CannotStart);
    ttf_free(font);
    font = nullptr;
  }
  return font != nullptr || report_missing(path);
}

bool load_roster_file(const std::string& name, Roster& roster) {
  const std::string path = data_path(name);
  if (!file_readable(path.c_str())) return report_missing(path);
  load_roster(path.c_str(), roster);
  if (roster.empty())
    report_load_problem(path, 0, "no fighter could be read", "no game can start", LoadSeverity::CannotStart);
  return true;
}

bool load_cursor(BITMAP*& cursor, const std::string& name) {
  const std::string path = data_path(name);
  cursor = load_bmp_checked(path.c_str());
  return cursor != nullptr || report_missing(path);
}

bool load_backdrop() {
  const std::string path = data_path("blank.jpg");
  backdrop = load_jpeg_masked(path.c_str(), 0);
  return (backdrop && backdrop->w > 0) || report_missing(path);
}

}  // namespace

bool is_directory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool fail_start_up(const std::string& message) {
  start_up_failure_message = message;
  fprintf(stderr, "%s\n", message.c_str());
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
  if (allegro_init() != 0)
    return fail_start_up(std::string("Pipwold can't start: ") +
                         (allegro_error[0] ? allegro_error : "no X display to open a window on"));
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

bool load_game_resources(const unsigned* seed) {
  ttf_engine_init();
  ttf_set_background(-1);
  if (seed)
    seed_random(*seed);
  else
    seed_random_from_clock();
  if (!load_font(heading_font, "Mordane.ttf")) return false;
  if (!load_font(body_font, "GenR1.ttf")) return false;
  if (!load_roster_file("heros.xml", hero_roster)) return false;
  if (!load_roster_file("enemy.xml", enemy_roster)) return false;
  build_parade();
  if (!load_cursor(cursor_arrow, "cursor.bmp")) return false;
  if (!load_cursor(cursor_blocked, "cursorX.bmp")) return false;
  shell.cursor_image = cursor_arrow;
  if (!load_backdrop()) return false;
  shell.current_screen = TitleScreen;  // the game opens here: no screen is left, no press dropped
  shell.current_site = &world_map.sites[0];
  load_battle_images(battle);
  create_text_buttons();
  marker = create_bitmap(50, 50);
  if (!marker) return report_missing("memory for the party's token");
  clear_to_color(marker, mask_colour());
  shell.recruit = nullptr;
  return true;
}
