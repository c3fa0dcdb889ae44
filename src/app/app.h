// app.h -- the program around the game: main's command line, finding the data folder, start-up
// and the window that tells why it failed, and the data checker (pipwold --check). It runs the
// screens' frame loop and sets up recordings; nothing below it calls back into it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct BITMAP;

// ---- Start-up ------------------------------------------------------------------------------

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
// What a start-up in a window loads: only what the title's first frame needs (the same steps in the
// same order, less the others), leaving later screens' resources to the title's idle frames
// (leave_for_idle_frames in screens.h).
bool load_first_frame_resources(const unsigned* seed = nullptr);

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

