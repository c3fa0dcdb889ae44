// main.cpp -- the program: read the command line, start up, then run the frame loop until Escape
// or "Quit"; a failed start-up is shown in the window as well as on the console. With --record the
// game writes a recording as it goes; with --replay it plays one back, in the window or headless.
#include <allegro.h>

#include <cstdio>
#include <string>

#include "map/random.h"
#include "shell/replay.h"
#include "shell/settings.h"
#include "shell/shell.h"

#ifndef PIPWOLD_FULLSCREEN
#define PIPWOLD_FULLSCREEN 0
#endif

namespace {

constexpr const char* program_name = PIPWOLD_FULLSCREEN ? "pipwold-fullscreen" : "pipwold";
constexpr int exit_start_up_failed = 1;
constexpr int exit_bad_command_line = 2;
constexpr int exit_check_cannot_start = 2;  // the data checker's own "cannot start"

std::string no_game_folder_message() {
  std::string beside = executable_directory();
  return "Pipwold can't start: no gamedata folder in " + beside + " or in " + beside + "/../share/pipwold.";
}

// A folder named on the command line is taken as the player typed it; without one the check
// reads the gamedata the game itself would read.
int run_check(const CommandLine& command) {
  if (command.check_dir_given) return run_data_check(command.check_dir.c_str());
  std::string folder = find_game_folder(executable_directory());
  if (folder.empty()) {
    fprintf(stderr, "%s\n", no_game_folder_message().c_str());
    return exit_check_cannot_start;
  }
  return run_data_check((folder + "/gamedata").c_str());
}

bool start_game(const CommandLine& command, const unsigned* seed, bool live_input) {
  bool started = change_to_executable_directory()
                     ? (command.headless ? start_up_headless(seed) : start_up(PIPWOLD_FULLSCREEN, seed, live_input))
                     : fail_start_up(no_game_folder_message());
  if (!started && !command.headless) show_start_up_failure(PIPWOLD_FULLSCREEN);
  return started;
}

// The recording is read and checked whole before the game starts: a damaged one plays nothing.
int replay_game(const CommandLine& command) {
  static Recording recording;
  std::string why;
  if (!read_recording(command.replay_file, game_version(), recording, why)) {
    fprintf(stderr, "%s: %s: can't replay it\n", command.replay_file.c_str(), why.c_str());
    return exit_start_up_failed;
  }
  if (!recording.has_end)
    fprintf(stderr, "%s: no end line: the game that recorded it stopped short; replaying its %lld frames\n",
            command.replay_file.c_str(), recording.frame_count);
  if (!command.headless) settings = load_settings(settings_path());
  settings_remembered = false;
  settings.fast_pace = recording.header.fast_pace;
  if (recording.header.scale != 0.0) settings.scale = recording.header.scale;
  if (!start_game(command, &recording.header.seed, false)) return exit_start_up_failed;
  start_replay(recording, !command.headless);
  atexit(report_run_at_exit);
  run_main_loop();
}

int record_game(const CommandLine& command) {
  settings = load_settings(settings_path());
  const unsigned seed = command.seed_given ? command.seed : clock_seed();
  const RecordingHeader header{RECORDING_FORMAT, game_version(), seed, settings.scale, settings.fast_pace};
  std::string why;
  if (!start_recording(command.record_file, header, why)) {
    fprintf(stderr, "%s: can't record there: %s\n", command.record_file.c_str(), why.c_str());
    return exit_start_up_failed;
  }
  if (!start_game(command, &seed, true)) return exit_start_up_failed;
  atexit(report_run_at_exit);
  run_main_loop();
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine command = parse_command_line(argc, argv);
  switch (command.action) {
    case CommandAction::Help: fputs(help_text(program_name).c_str(), stdout); return 0;
    case CommandAction::Version: fputs(version_text().c_str(), stdout); return 0;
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
  bool started = change_to_executable_directory() ? start_up(PIPWOLD_FULLSCREEN, command.seed_given ? &command.seed : nullptr)
                                                  : fail_start_up(no_game_folder_message());
  if (!started) {
    show_start_up_failure(PIPWOLD_FULLSCREEN);
    return exit_start_up_failed;
  }
  run_main_loop();
}
END_OF_MAIN()
