// saved_run_file.cpp -- where the saved run lives, and reading, writing, setting aside and
// forgetting it: a save that cannot be continued is reported once and renamed, never deleted.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "game/game.h"
#include "media/media.h"

SaveKeeping save_keeping;

namespace {

std::string set_aside_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
  return text;
}

void report_set_aside(const std::string& path, const std::string& why) {
  const std::string aside = set_aside_saved_run(path);
  if (aside.empty())
    std::fprintf(stderr, "%s: %s; it could not be set aside (%s); the title offers a new game\n",
                 console_safe(path).c_str(), why.c_str(), std::strerror(errno));
  else
    std::fprintf(stderr, "%s: %s; set aside as %s; the title offers a new game\n", console_safe(path).c_str(),
                 why.c_str(), console_safe(aside).c_str());
}

}  // namespace

std::string saved_run_path() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return std::string(data) + "/pipwold/run.save";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/share/pipwold/run.save";
  return "";
}

std::string set_aside_saved_run(const std::string& path) {
  const std::string base = path + ".bad-" + set_aside_stamp();
  for (int n = 1; n < 1000; ++n) {
    const std::string aside = n == 1 ? base : base + "-" + std::to_string(n);
    // No replacing: an older set-aside save of the same second keeps its name.
    if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
    if (errno != EEXIST) return "";
  }
  return "";
}

SaveLoad load_saved_run(const std::string& path, SavedRun& run) {
  if (path.empty()) return SaveLoad::Missing;
  std::string text, why;
  const KeptFileRead read = read_kept_file(path, MAX_SAVE_BYTES, text, why);
  if (read == KeptFileRead::Missing) return SaveLoad::Missing;
  if (read == KeptFileRead::Read && parse_saved_run(text, run, why)) {
    // A window's start-up leaves the places to the title's idle frames; the check needs them now.
    if (location_catalogue.empty()) load_map_resources();
    if (run.data_fingerprint == game_data_fingerprint()) return SaveLoad::Loaded;
    why = "it was played with other game data (the rosters or the places differ)";
  }
  report_set_aside(path, why);
  return SaveLoad::SetAside;
}

bool write_saved_run(const std::string& path, const SavedRun& run) {
  std::string error;
  if (keep_file(path, format_saved_run(run), error)) return true;
  std::fprintf(stderr, "%s: can't save the run: %s\n", console_safe(path).c_str(), error.c_str());
  return false;
}

void forget_saved_run(const std::string& path) {
  if (!path.empty()) unlink(path.c_str());
}

void report_unusable_save(const std::string& path, const std::string& why) { report_set_aside(path, why); }

void keep_run_now() {
  if (!save_keeping.on || !shell.run_active) return;
  if (run_finished()) {
    shell.run_active = false;
    forget_saved_run(save_keeping.path);
    return;
  }
  write_saved_run(save_keeping.path, capture_run(save_keeping.version));
}
