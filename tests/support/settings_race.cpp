// settings_race.cpp -- the two-process settings race: forks two games that share one settings
// file and press M (one) or F (the other) through the game's own key actions.
#include "support/settings_race.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "game/settings.h"
#include "screens/screens.h"

namespace {

std::string read_whole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool holds_every_setting(const std::string& text) {
  for (const char* key : {"scale =", "sound =", "volume =", "fast_pace ="})
    if (text.find(key) == std::string::npos) return false;
  return true;
}

struct ChildCounts {
  long corrupt = 0, lost = 0;
  int last_value = 0;
};

// One game: presses its key saves times, reading the file back after each.
ChildCounts press_and_read(bool sound_key, long saves) {
  ChildCounts counts;
  settings = load_settings(settings_path());
  const std::string path = settings_path();
  for (long i = 0; i < saves; ++i) {
    if (sound_key) toggle_sound();
    else toggle_fast_pace();
    const bool mine = sound_key ? settings.sound_on : settings.fast_pace;
    const std::string text = read_whole(path);
    Settings read;
    std::string why;
    if (text.empty() || !holds_every_setting(text) || !parse_settings(text, read, &why)) {
      ++counts.corrupt;
      continue;
    }
    if ((sound_key ? read.sound_on : read.fast_pace) != mine) ++counts.lost;
  }
  counts.last_value = sound_key ? settings.sound_on : settings.fast_pace;
  return counts;
}

// Its stderr goes to errors_file; its counts come back through the pipe.
pid_t start_game(bool sound_key, long saves, int pipe_out, const std::string& errors_file) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int errors = open(errors_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (errors >= 0) dup2(errors, STDERR_FILENO);
  ChildCounts counts = press_and_read(sound_key, saves);
  ssize_t written = write(pipe_out, &counts, sizeof counts);
  _exit(written == sizeof counts ? 0 : 1);
}

long count_lines_with(const std::string& path, const std::string& text, std::string& first) {
  std::ifstream file(path);
  long count = 0;
  for (std::string line; std::getline(file, line);) {
    if (line.find(text) == std::string::npos) continue;
    if (first.empty()) first = line;
    ++count;
  }
  return count;
}

}  // namespace

SettingsRaceCounts race_settings_saves(const std::string& folder, long saves_each) {
  SettingsRaceCounts result;
  std::string pattern = folder + "/pipwold-race-XXXXXX";
  if (!mkdtemp(&pattern[0])) return result;
  const std::string home = pattern;
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  const std::string saved_config = saved ? saved : "";
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  const std::string path = settings_path();
  std::system(("mkdir -p '" + home + "/pipwold'").c_str());
  std::ofstream(path, std::ios::binary) << format_settings(Settings{});
  const bool remembered = settings_remembered;
  settings_remembered = true;

  int pipes[2][2];
  pid_t games[2];
  for (int i = 0; i < 2; ++i) {
    if (pipe(pipes[i]) != 0) return result;
    games[i] = start_game(i == 0, saves_each, pipes[i][1], home + "/errors" + std::to_string(i));
    close(pipes[i][1]);
  }
  ChildCounts counts[2];
  bool ran = true;
  for (int i = 0; i < 2; ++i) {
    ran = read(pipes[i][0], &counts[i], sizeof counts[i]) == sizeof counts[i] && ran;
    close(pipes[i][0]);
    int status = 0;
    ran = waitpid(games[i], &status, 0) == games[i] && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ran;
  }
  result.ran = ran;
  result.saves = 2 * saves_each;
  for (int i = 0; i < 2; ++i) {
    result.corrupt += counts[i].corrupt;
    result.lost += counts[i].lost;
    result.save_errors += count_lines_with(home + "/errors" + std::to_string(i), "can't save", result.first_error);
  }
  Settings last;
  std::string why;
  const std::string text = read_whole(path);
  result.final_lost = !parse_settings(text, last, &why) || last.sound_on != (counts[0].last_value != 0) ||
                      last.fast_pace != (counts[1].last_value != 0);

  settings_remembered = remembered;
  if (saved) setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
  std::system(("rm -rf '" + home + "'").c_str());
  return result;
}
