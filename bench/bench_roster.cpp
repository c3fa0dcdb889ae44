// bench_roster.cpp -- a modder's large roster: the shipped fighters repeated over the shipped
// portraits (33, 330 and 3,300 fighters), written to a temporary gamedata folder, and what loading
// both roster files costs headless. tools/bench.sh writes the same folders (`pipwold_bench
// --write-roster`) to time the game's start-up on them.
#include <allegro.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_roster.h"
#include "characters/characters.h"
#include "media/media.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* ROSTER_FILES[] = {"heros.xml", "enemy.xml"};

// The file with every `pipman` record written `copies` times in a row; the k-th copy of a fighter
// is named "Name k" (the first keeps its name), so every name stays different.
std::string repeated_records(const std::string& text, int copies) {
  const std::string open = "<pipman", close = "</pipman>", name = "name=\"";
  std::string out;
  size_t at = 0;
  for (size_t start; (start = text.find(open, at)) != std::string::npos;) {
    const size_t end = text.find(close, start);
    if (end == std::string::npos) break;
    out += text.substr(at, start - at);
    const std::string record = text.substr(start, end + close.size() - start);
    const size_t name_end = record.find('"', record.find(name) + name.size());
    for (int k = 1; k <= copies; ++k) {
      if (k > 1) out += "\n  ";
      out += k == 1 || name_end == std::string::npos
                 ? record
                 : record.substr(0, name_end) + " " + std::to_string(k) + record.substr(name_end);
    }
    at = end + close.size();
  }
  return out + text.substr(at);
}

}  // namespace

bool write_large_gamedata(const std::string& shipped, const std::string& out, int copies) {
  std::error_code error;
  const fs::path from = fs::canonical(shipped, error);
  if (error || !fs::create_directories(out, error) || error) return false;
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    const std::string name = entry.path().filename().string();
    const bool roster = name == ROSTER_FILES[0] || name == ROSTER_FILES[1];
    // Copies of the portraits, not links: cards the game's own rosters hold (the same files) are
    // not shared with these, so every size decodes its portraits.
    if (name == "portraits") {
      fs::copy(entry.path(), fs::path(out) / name, fs::copy_options::recursive, error);
      if (error) return false;
      continue;
    }
    if (!roster) {
      fs::create_symlink(entry.path(), fs::path(out) / name, error);
      if (error) return false;
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::ofstream(fs::path(out) / name, std::ios::binary) << repeated_records(text.str(), copies);
  }
  return true;
}

namespace {

// Loads both roster files of a generated folder, then gives every card back.
void BM_LoadLargeRoster(benchmark::State& state) {
  const int copies = static_cast<int>(state.range(0));
  const std::string folder = "/tmp/pipwold_bench_roster_" + std::to_string(getpid()) + "_" + std::to_string(copies);
  fs::remove_all(folder);
  if (!write_large_gamedata("gamedata", folder, copies)) {
    state.SkipWithError("could not write the roster folder");
    return;
  }
  const std::string kept_folder = data_folder();
  set_data_folder(folder);
  size_t fighters = 0, cards = 0;
  const size_t cards_before = shared_portrait_cards();
  // The loader prints two lines a fighter: they go nowhere while it runs.
  std::fflush(stdout);
  const int console = dup(STDOUT_FILENO);
  if (FILE* nowhere = std::fopen("/dev/null", "w")) {
    dup2(fileno(nowhere), STDOUT_FILENO);
    std::fclose(nowhere);
  }
  for (auto _ : state) {
    Roster roster;
    for (const char* file : ROSTER_FILES) load_roster(data_path(file).c_str(), roster);
    fighters = roster.size();
    cards = shared_portrait_cards() - cards_before;
    state.PauseTiming();
    for (Fighter* fighter : roster) {
      release_portrait_card(fighter->portrait);
      delete fighter;
    }
    clear_shared_pictures();
    state.ResumeTiming();
  }
  std::fflush(stdout);
  if (console >= 0) {
    dup2(console, STDOUT_FILENO);
    close(console);
  }
  set_data_folder(kept_folder);
  fs::remove_all(folder);
  state.counters["fighters"] = static_cast<double>(fighters);
  state.counters["cards"] = static_cast<double>(cards);
}
BENCHMARK(BM_LoadLargeRoster)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
