// main.cpp -- the program: read the command line, start up, then run the frame loop until Escape
// or "Quit"; a failed start-up is shown in the window as well as on the console. With --record the
// game writes a recording as it goes; with --replay it plays one back, in the window or headless.
#include <allegro.h>

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "app/app.h"
#include "battle/battle.h"
#include "map/random.h"
#include "media/sound.h"
#include "replay/replay.h"
#include "screens/screens.h"

#ifndef PIPWOLD_FULLSCREEN
#define PIPWOLD_FULLSCREEN 0
#endif

namespace {

constexpr const char* program_name = PIPWOLD_FULLSCREEN ? "pipwold-fullscreen" : "pipwold";
constexpr int exit_start_up_failed = 1;
constexpr int exit_bad_command_line = 2;
constexpr int exit_write_failed = 1;
constexpr int exit_check_cannot_start = 2;  // the data checker's own "cannot start"

std::string no_game_folder_message() {
  std::string beside = executable_directory();
  return "Pipwold can't start: no gamedata folder in " + beside + " or in " + beside + "/" +
         installed_game_folder_from_bin() + ".";
}

// A folder named on the command line is taken as the player typed it; without one the check
// reads the gamedata the game itself would read.
int run_check(const CommandLine& command) {
  if (command.check_dir_given) return run_data_check(command.check_dir.c_str());
  if (command.data_dir_given) return run_data_check(command.data_dir.c_str());
  std::string folder = find_game_folder(executable_directory());
  if (folder.empty()) {
    fprintf(stderr, "%s\n", no_game_folder_message().c_str());
    return exit_check_cannot_start;
  }
  return run_data_check((folder + "/gamedata").c_str());
}

// The game's own gamedata, found from the executable, or the folder --data names; a modder's
// folder needs no game folder beside it.
bool choose_data_folder(const CommandLine& command) {
  if (!command.data_dir_given)
    return change_to_executable_directory() || fail_start_up(no_game_folder_message());
  if (!use_data_folder_given(command.data_dir)) return false;
  change_to_executable_directory();
  return true;
}

// --help and --version succeed only when their whole text reached standard output.
int print_or_fail(const std::string& text, const char* what) {
  if (write_whole_text(text, stdout)) return 0;
  int error = errno;
  fprintf(stderr, "%s: cannot write %s to standard output: %s\n", program_name, what,
          error ? strerror(error) : "write error");
  return exit_write_failed;
}

bool start_game(const CommandLine& command, const unsigned* seed, bool live_input) {
  bool started = choose_data_folder(command) &&
                 (command.headless ? start_up_headless(seed) : start_up(PIPWOLD_FULLSCREEN, seed, live_input));
  if (!started && !command.headless) show_start_up_failure(PIPWOLD_FULLSCREEN);
  return started;
}

// The sound and the battle's pace, once the game has started; the tumble's own dice start from
// tumble_seed, so that a recording's replays roll their tumbles alike.
void start_sound_and_pace(const CommandLine& command, unsigned tumble_seed) {
  if (command.mute) settings.sound_on = false;  // for this run; the file keeps the player's choice
  battle.fast_pace = settings.fast_pace;
  seed_tumble(tumble_seed);
  if (command.headless) return;
  install_sound_card_player();
  apply_sound_settings();
  idle_sound(true);  // a sound may come at once: the first opening (the slowest) is done before it
}

pthread_t main_thread;

// As the X display goes: the main thread writes the run itself; another waits (bounded) until the
// main thread is between two frames' changes, so what it reads is a whole frame's state.
void keep_run_as_display_goes() {
  const bool on_main_thread = pthread_equal(pthread_self(), main_thread);
  for (int i = 0; i < 50 && !on_main_thread && !game_state_steady(); ++i) usleep(10 * 1000);
  if (on_main_thread || game_state_steady()) keep_run_now();
}

// A game the player plays keeps its run: at each screen change, on a new map, at every exit (Escape,
// the close button, Quit, the exit signals) and as the display goes; the title offers the saved one.
void keep_runs() {
  save_keeping.path = saved_run_path();
  save_keeping.version = game_version();
  save_keeping.on = !save_keeping.path.empty();
  if (!save_keeping.on) return;
  main_thread = pthread_self();
  offer_saved_run();
  atexit(keep_run_now);  // after start-up's own handlers, so it runs before Allegro shuts down
  set_last_words(keep_run_as_display_goes);
}

// The recording is read and checked whole before the game starts: a damaged one plays nothing.
// A replay, like a recording run, neither reads nor writes the player's saved run: a recording
// starts from its own seed on a title without "Continue", and its replay draws that same title.
int replay_game(const CommandLine& command) {
  static Recording recording;
  std::string why;
  if (!read_recording(command.replay_file, game_version(), recording, why)) {
    fprintf(stderr, "%s: %s: can't replay it\n", console_safe(command.replay_file).c_str(), why.c_str());
    return exit_start_up_failed;
  }
  if (!recording.has_end)
    fprintf(stderr, "%s: no end line: the game that recorded it stopped short%s; replaying its %lld frames\n",
            console_safe(command.replay_file).c_str(),
            recording.cut_short ? " in the middle of a line, which is left out" : "", recording.frame_count);
  if (!command.headless) settings = load_settings(settings_path());
  settings_remembered = false;  // what the replay toggles is not the player's choice
  settings.fast_pace = recording.header.fast_pace;
  settings.gentle_start = recording.header.gentle_start;  // the title and the first run as recorded
  if (command.scale_given) ask_window_scale(command.scale);
  else if (recording.header.scale != 0.0) ask_window_scale(recording.header.scale);
  const unsigned seed = recording.header.seed;
  if (!start_game(command, &seed, false)) return exit_start_up_failed;
  start_sound_and_pace(command, seed);
  start_replay(recording, !command.headless, current_screen_number);
  atexit(report_run_at_exit);
  run_main_loop();
}

int record_game(const CommandLine& command) {
  settings = load_settings(settings_path());
  if (command.scale_given) ask_window_scale(command.scale);
  const unsigned seed = command.seed_given ? command.seed : clock_seed();
  const double scale = command.scale_given ? command.scale : settings.scale;
  const RecordingHeader header{RECORDING_FORMAT, game_version(), seed, scale, settings.fast_pace,
                               settings.gentle_start};
  std::string why;
  if (!start_recording(command.record_file, header, current_screen_number, why)) {
    fprintf(stderr, "%s: can't record there: %s\n", console_safe(command.record_file).c_str(), why.c_str());
    return exit_start_up_failed;
  }
  if (!start_game(command, &seed, true)) return exit_start_up_failed;
  start_sound_and_pace(command, seed);
  atexit(report_run_at_exit);
  run_main_loop();
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine command = parse_command_line(argc, argv);
  switch (command.action) {
    case CommandAction::Help: return print_or_fail(help_text(program_name), "the help");
    case CommandAction::Version: return print_or_fail(version_text(), "the version");
    case CommandAction::Invalid:
      fprintf(stderr, "%s: %s\n%sTry '%s --help' for more.\n", program_name, command.error.c_str(),
              usage_text(program_name).c_str(), program_name);
      return exit_bad_command_line;
    case CommandAction::Check: return run_check(command);
    case CommandAction::Play: break;
  }
  if (command.replay_given) return replay_game(command);
  if (command.record_given) return record_game(command);
  settings = load_settings(settings_path());
  if (command.scale_given) ask_window_scale(command.scale);
  bool started = choose_data_folder(command) &&
                 start_up(PIPWOLD_FULLSCREEN, command.seed_given ? &command.seed : nullptr);
  if (!started) {
    show_start_up_failure(PIPWOLD_FULLSCREEN);
    return exit_start_up_failed;
  }
  start_sound_and_pace(command, static_cast<unsigned>(time(nullptr)));
  keep_runs();
  run_main_loop();
}
END_OF_MAIN()
