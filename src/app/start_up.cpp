// start_up.cpp -- opens the display, loads every resource that lives for the whole run (on helper
// threads while the keyboard and mouse are set up), and finds gamedata beside the executable or in
// the installed tree's data folder.
#include <allegro.h>
#include <X11/Xlib.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app.h"
#include "map/random.h"
#include "media/media.h"
#include "screens/screens.h"

#ifndef PIPWOLD_DATA_FROM_BIN
#define PIPWOLD_DATA_FROM_BIN "../share/pipwold"
#endif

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

constexpr const char* BACKDROP_FILE = "blank.jpg";

bool load_backdrop() {
  const std::string path = data_path(BACKDROP_FILE);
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

// The steps of loading, in the order their failures are checked: each loads one resource (or a
// family of them) and returns false, its message given, when start-up cannot go on.
bool set_up_text_and_random(const unsigned* seed) {
  ttf_engine_init();
  ttf_set_background(-1);
  if (seed)
    seed_random(*seed);
  else
    seed_random_from_clock();
  reset_picture_budget();
  return true;
}
bool load_heading_font(const unsigned*) { return load_font(heading_font, "Mordane.ttf"); }
bool load_body_font(const unsigned*) { return load_font(body_font, "GenR1.ttf"); }
constexpr const char* HEROES_FILE = "heros.xml";
constexpr const char* ENEMIES_FILE = "enemy.xml";
bool load_heroes(const unsigned*) { return load_roster_file(HEROES_FILE, hero_roster); }
bool load_enemies(const unsigned*) {
  if (!load_roster_file(ENEMIES_FILE, enemy_roster)) return false;
  clear_shared_pictures();  // portraits are the only pictures met more than once
  return true;
}
bool make_parade(const unsigned*) {
  build_parade();
  return true;
}
bool load_cursors(const unsigned*) {
  if (!load_cursor(cursor_arrow, "cursor.bmp")) return false;
  if (!load_cursor(cursor_blocked, "cursorX.bmp")) return false;
  shell.cursor_image = cursor_arrow;
  return true;
}
bool load_title_backdrop(const unsigned*) { return load_backdrop(); }
bool set_up_screens(const unsigned*) {
  shell.current_screen = TitleScreen;  // the game opens here: no screen is left, no press dropped
  shell.current_site = &world_map.sites[0];
  return true;
}
bool load_battle_pictures(const unsigned*) {
  load_battle_images(battle);
  return true;
}
// The first new game would otherwise read these in its frame (6-11 ms).
bool load_map_pictures(const unsigned*) {
  load_map_resources();
  world_map.reserve_picture();
  return true;
}
bool make_buttons_and_token(const unsigned*) {
  create_text_buttons();
  marker = create_bitmap(50, 50);
  if (!marker) return report_missing("memory for the party's token");
  clear_to_color(marker, mask_colour());
  shell.recruit = nullptr;
  return true;
}
// The first frame would otherwise draw the whole title (3-5 ms, its glyphs rendered afresh), and
// the first map's frame make its kept picture and the glyphs of its text.
bool prepare_title(const unsigned*) {
  prepare_title_screen();
  return true;
}
bool prepare_map(const unsigned*) {
  prepare_map_screen();
  return true;
}

using LoadStep = bool (*)(const unsigned* seed);
struct Loading {
  LoadStep step;
  // The title's first frame needs it. A start-up in a window leaves the others (later screens'
  // resources and first costs, about 8 ms of CPU) to the title's idle frames, as `later`; none of
  // them can stop the game: a missing picture is reported and drawn without.
  bool first_frame;
  LaterPiece later;
};
constexpr Loading load_steps[] = {
    {set_up_text_and_random, true, nullptr},
    {load_heading_font, true, nullptr},
    {load_body_font, true, nullptr},
    {load_heroes, true, nullptr},
    {load_enemies, true, nullptr},
    {make_parade, true, nullptr},
    {load_cursors, true, nullptr},
    {load_title_backdrop, true, nullptr},
    {set_up_screens, true, nullptr},
    {load_battle_pictures, false, [] { load_battle_pictures(nullptr); }},
    {load_map_pictures, false, [] { load_map_pictures(nullptr); }},
    {make_buttons_and_token, true, nullptr},
    {prepare_title, true, nullptr},
    {prepare_map, false, [] { prepare_map(nullptr); }},
};

// Start-up loads on helper threads while the keyboard and mouse are set up: one runs the steps
// above in their order, two decode ahead the JPEG pictures those steps will load (decoding is most
// of the loading). They start once the window is open: pictures are made in the window's channel
// order, which set_gfx_mode sets, and nothing else start-up does meanwhile touches what the
// loaders use.
constexpr int PICTURE_DECODERS = 2;

struct Helper {
  pthread_t thread;
  bool started = false;
};

// Signals stay with the game's own thread.
void start_helper(Helper& helper, void* (*run)(void*), void* argument) {
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  helper.started = pthread_create(&helper.thread, nullptr, run, argument) == 0;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void join_helper(Helper& helper) {
  if (helper.started) pthread_join(helper.thread, nullptr);
  helper.started = false;
}

struct ResourceLoad {
  const unsigned* seed = nullptr;
  unsigned seed_value = 0;
  bool loaded = false;
  Helper decoders[PICTURE_DECODERS];
};

void* run_picture_decoder(void*) {
  decode_pictures_ahead();
  return nullptr;
}

struct RosterPictures {
  const char* file;
  std::vector<PictureAhead> pictures;
};

void* read_roster_pictures(void* roster_pointer) {
  RosterPictures& roster = *static_cast<RosterPictures*>(roster_pointer);
  add_roster_pictures(data_path(roster.file).c_str(), roster.pictures);
  return nullptr;
}

// In the order the steps load them: the ring first, which every card needs. The two roster files
// are read at the same time: a modder's file of thousands of records takes tens of milliseconds.
std::vector<PictureAhead> pictures_to_decode_ahead() {
  RosterPictures heroes{HEROES_FILE, {}}, enemies{ENEMIES_FILE, {}};
  Helper reader;
  start_helper(reader, read_roster_pictures, &enemies);
  read_roster_pictures(&heroes);
  if (!reader.started) read_roster_pictures(&enemies);
  join_helper(reader);
  std::vector<PictureAhead> pictures;
  add_card_pictures(pictures);
  for (const RosterPictures* roster : {&heroes, &enemies})
    pictures.insert(pictures.end(), roster->pictures.begin(), roster->pictures.end());
  pictures.push_back({data_path(BACKDROP_FILE), 0, &SCREEN_PICTURE});
  return pictures;  // the battle's and the map's pictures are decoded in the title's idle frames
}

// The roster files are read for their portraits here, not on the game's own thread, which sets up
// the keyboard meanwhile: a modder's file of thousands of records takes tens of milliseconds.
void* run_resource_load(void* load_pointer) {
  ResourceLoad& load = *static_cast<ResourceLoad*>(load_pointer);
  ask_for_pictures_ahead(pictures_to_decode_ahead());
  for (Helper& decoder : load.decoders) start_helper(decoder, run_picture_decoder, nullptr);
  load.loaded = load_first_frame_resources(load.seed);
  return nullptr;
}

// Allegro's X keyboard opens Xlib's input method, which parses the locale's whole Compose file
// twice (about 10 ms of CPU, most of the keyboard's start and more than any picture the title
// shows). The game reads keys by their scan codes and takes no typed text, so its input method gets
// an empty compose table while the keyboard is set up; the player's own setting comes back after.
// Set before the helper threads start and put back after they end: libjpeg and FreeType read the
// environment, and changing it while another thread reads it is not safe.
class EmptyComposeTable {
 public:
  EmptyComposeTable() : had_own_(getenv(VARIABLE) != nullptr), own_(had_own_ ? getenv(VARIABLE) : "") {
    setenv(VARIABLE, "/dev/null", 1);
  }
  ~EmptyComposeTable() {
    if (had_own_)
      setenv(VARIABLE, own_.c_str(), 1);
    else
      unsetenv(VARIABLE);
  }

 private:
  static constexpr const char* VARIABLE = "XCOMPOSEFILE";
  bool had_own_;
  std::string own_;
};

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
  const std::string depth_problem = display_depth_problem();
  if (!depth_problem.empty()) return fail_start_up(depth_problem);
  if (!open_game_window(fullscreen, settings.scale, settings.fullscreen_sharp))
    return fail_start_up("Pipwold can't open an " + std::to_string(SCREEN_WIDTH) + "x" +
                         std::to_string(SCREEN_HEIGHT) + " display: " + allegro_error);
  back_buffer = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  if (!back_buffer) return report_missing("memory for the back buffer");
  install_close_button();  // the close button stops a start-up still loading
  EmptyComposeTable empty_compose_table;
  Helper loader;
  ResourceLoad load;
  if (seed) {
    load.seed_value = *seed;
    load.seed = &load.seed_value;
  }
  start_helper(loader, run_resource_load, &load);
  bool input_ready = true;
  if (!live_input) {
    use_silent_keyboard();
  } else {
    input_ready = install_keyboard() == 0 && install_mouse() >= 0;
  }
  if (!loader.started) run_resource_load(&load);  // no thread for it: loaded here
  join_helper(loader);
  for (Helper& decoder : load.decoders) join_helper(decoder);
  // The checks keep their order: a missing keyboard is reported before any resource.
  if (!input_ready) return fail_start_up("Pipwold can't start: no keyboard or mouse.");
  if (live_input) fit_mouse_to_window();
  start_frame_clock();
  if (live_input) install_input_latches();
  return load.loaded;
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
  leave_for_idle_frames({});
  for (const Loading& loading : load_steps)
    if (!loading.step(seed) || start_up_cancelled()) return false;
  return true;
}

bool load_first_frame_resources(const unsigned* seed) {
  std::vector<LaterPiece> later;
  for (const Loading& loading : load_steps) {
    if (loading.first_frame && (!loading.step(seed) || start_up_cancelled())) return false;
    if (!loading.first_frame) later.push_back(loading.later);
  }
  leave_for_idle_frames(later);
  return true;
}

void exit_if_start_up_stopped() {
  if (int signo = pending_exit_signal()) exit(128 + signo);
  if (start_up_cancelled()) exit(0);  // no signal: the window's close button
}
