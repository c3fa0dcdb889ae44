// data_check.cpp -- pipwold --check: every start-up loader run on a gamedata folder, no window.
// The folder checked becomes the data folder while the loaders run, so they open the very paths
// the game opens with --data; their problems are collected and printed once.
#include <allegro.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "map/world_map.h"
#include "media/media.h"
#include "media/sound.h"
#include "screens/screens.h"

namespace {

enum class FileKind { Font, Roster, Catalogue, Jpeg, Bmp };

struct CheckedFile {
  const char* name;  // inside the data folder
  FileKind kind;
  int tolerance;     // of the JPEG colour key
  int width, height; // the size the game draws it at; 0 where any size will do
  LoadSeverity severity;    // of the file missing or unreadable
  const char* consequence;  // what the game does then
  const PictureUse* use = &ANY_PICTURE;  // of a JPEG picture: the bounds the game reads it with
};

constexpr const char* NO_START = "the game can't start";

// In the order start-up and the first map read them.
constexpr CheckedFile GAME_FILES[] = {
    {"Mordane.ttf", FileKind::Font, 0, 0, 0, LoadSeverity::CannotStart, NO_START},
    {"GenR1.ttf", FileKind::Font, 0, 0, 0, LoadSeverity::CannotStart, NO_START},
    {"heros.xml", FileKind::Roster, 0, 0, 0, LoadSeverity::CannotStart, "no game can start"},
    {"enemy.xml", FileKind::Roster, 0, 0, 0, LoadSeverity::CannotStart, "no game can start"},
    {"ring.jpg", FileKind::Jpeg, 60, 200, 200, LoadSeverity::Repaired, "cards drawn without a ring", &CARD_FRAME_PICTURE},
    {"cursor.bmp", FileKind::Bmp, 0, 16, 16, LoadSeverity::CannotStart, NO_START},
    {"cursorX.bmp", FileKind::Bmp, 0, 16, 16, LoadSeverity::CannotStart, NO_START},
    {"blank.jpg", FileKind::Jpeg, 0, SCREEN_WIDTH, SCREEN_HEIGHT, LoadSeverity::CannotStart, NO_START, &SCREEN_PICTURE},
    {"bg_temp.jpg", FileKind::Jpeg, 0, SCREEN_WIDTH, SCREEN_HEIGHT, LoadSeverity::Repaired, "battles drawn without a background", &SCREEN_PICTURE},
    {"targetmark.bmp", FileKind::Bmp, 0, 28, 28, LoadSeverity::Repaired, "a plain drawn mark is used"},
    {"diceicon_normal.jpg", FileKind::Jpeg, 80, 0, 0, LoadSeverity::Repaired, "battle dice drawn without it", &DICE_PICTURE},
    {"diceicon_dead.jpg", FileKind::Jpeg, 80, 0, 0, LoadSeverity::Repaired, "battle dice drawn without it", &DICE_PICTURE},
    {"diceicon_sel.jpg", FileKind::Jpeg, 80, 0, 0, LoadSeverity::Repaired, "battle dice drawn without it", &DICE_PICTURE},
    {"dice_sm.jpg", FileKind::Jpeg, 80, 0, 0, LoadSeverity::Repaired, "battle dice drawn without it", &DICE_PICTURE},
    {"dice_sm_swing.jpg", FileKind::Jpeg, 80, 0, 0, LoadSeverity::Repaired, "battle dice drawn without it", &DICE_PICTURE},
    {"map.jpg", FileKind::Jpeg, 0, MAP_WIDTH, MAP_HEIGHT, LoadSeverity::Repaired, "maps drawn without a background", &SCREEN_PICTURE},
    {"maplocs.xml", FileKind::Catalogue, 0, 0, 0, LoadSeverity::CannotStart, "no game can start"},
    {"mapicon_forest.bmp", FileKind::Bmp, 0, 0, 64, LoadSeverity::Repaired, "forests drawn without an icon"},
    {"mapicon_ruins.bmp", FileKind::Bmp, 0, 0, 64, LoadSeverity::Repaired, "ruins drawn without an icon"},
    {"mapicon_town.bmp", FileKind::Bmp, 0, 0, 64, LoadSeverity::Repaired, "towns drawn without an icon"},
    {"map_mtns.bmp", FileKind::Bmp, 0, 96, 15, LoadSeverity::Repaired, "no mountains drawn"},
};

std::string path_of(const CheckedFile& file) { return data_path(file.name); }

bool exists(const char* path) {
  struct stat info;
  return stat(path, &info) == 0;
}

bool reported_since(const std::string& file, size_t since, bool cannot_start_only) {
  const std::vector<LoadProblem>& problems = load_problems();
  for (size_t i = since; i < problems.size(); ++i)
    if (problems[i].file == file && (!cannot_start_only || problems[i].severity == LoadSeverity::CannotStart))
      return true;
  return false;
}

// A file the loader could not use: one line, unless a loader (this one, or an earlier one that
// read the same file) already said why.
void report_unusable(const CheckedFile& file, const char* unreadable) {
  if (reported_since(path_of(file).c_str(), 0, false)) return;
  report_load_problem(path_of(file).c_str(), 0, exists(path_of(file).c_str()) ? unreadable : "missing", file.consequence, file.severity);
}

void check_size(const CheckedFile& file, const BITMAP* picture) {
  const bool wrong = (file.width && picture->w != file.width) || (file.height && picture->h != file.height);
  if (!wrong) return;
  std::string wanted = file.width ? std::to_string(file.width) : std::string("any width");
  wanted += " \xc3\x97 " + (file.height ? std::to_string(file.height) : std::string("any height"));
  report_load_problem(path_of(file).c_str(), 0,
                      "picture is " + std::to_string(picture->w) + " \xc3\x97 " + std::to_string(picture->h) +
                          ", the game draws it at " + wanted,
                      "drawn as it is, cut or short");
}

void check_picture(const CheckedFile& file) {
  BITMAP* picture = file.kind == FileKind::Jpeg ? load_jpeg_for(path_of(file).c_str(), file.tolerance, *file.use)
                                                : load_bmp_checked(path_of(file).c_str());
  if (!picture || picture->w == 0 || picture->h == 0) {
    // The loader's own reason ("JPEG 9000×200 is larger than 8192") says most.
    const char* kind_text =
        file.kind == FileKind::Jpeg ? "not a JPEG picture the game can read" : "not a BMP picture the game can read";
    report_unusable(file, last_picture_problem().empty() ? kind_text : last_picture_problem().c_str());
  } else {
    check_size(file, picture);
  }
  if (picture) destroy_bitmap(picture);
}

void check_font(const CheckedFile& file) {
  TtfFont* font = ttf_load(path_of(file).c_str());
  const std::string problem = ttf_font_problem(font);
  if (font) ttf_free(font);
  if (!problem.empty()) report_unusable(file, problem.c_str());
}

// ---- What will not fit -------------------------------------------------------------------

// The checked folder's own fonts, to measure with; null where a font is unusable (already said).
struct MeasuringFonts {
  TtfFont* heading = nullptr;
  TtfFont* body = nullptr;
} measuring;

TtfFont* usable_font(const char* path) {
  TtfFont* font = ttf_load(path);
  if (font && ttf_font_problem(font).empty()) return font;
  if (font) ttf_free(font);
  return nullptr;
}

std::string px(int pixels) { return std::to_string(pixels) + " px"; }

void check_name_fits(const std::string& file, const std::string& name, TtfFont* font, int height, int room,
                     const char* where) {
  if (!font) return;
  ttf_set_height(font, height);
  const int width = ttf_text_width(font, name.c_str());
  if (width > room)
    report_load_problem(file, 0, name + ": name is " + px(width) + " wide; " + where + " has room for " + px(room),
                        "drawn past its edges");
}

// The lines a text box draws for the text, as the screen breaks them, against the rows it has.
void check_text_fits(const std::string& file, const std::string& name, const std::string& text, const TextBoxPlace& box,
                     const char* what) {
  if (!measuring.body) return;
  ttf_set_height(measuring.body, box.height);
  const int lines = static_cast<int>(wrap_text_lines(measuring.body, text.c_str(), box.right - box.left).size());
  const int room = (box.bottom - box.top) / box.height;
  if (lines > room)
    report_load_problem(file, 0, name + ": " + what + " takes " + std::to_string(lines) + " lines; its box has room for " +
                                     std::to_string(room),
                        "drawn past the box");
}

void check_fighters_fit(const CheckedFile& file, const Roster& roster) {
  const bool heroes = std::string(file.name) == "heros.xml";
  const std::string path = path_of(file);
  for (const Fighter* fighter : roster) {
    check_name_fits(path, fighter->name, measuring.heading, PANEL_NAME_HEIGHT, PANEL_NAME_ROOM, "its panel");
    check_text_fits(path, fighter->name, fighter->bio, heroes ? HERO_BIO_BOX : ENEMY_BIO_BOX, "biography");
  }
}

void check_places_fit(const CheckedFile& file) {
  const std::string path = path_of(file);
  for (const Location& place : location_catalogue) {
    check_name_fits(path, place.name, measuring.body, SITE_NAME_HEIGHT, SITE_NAME_ROOM, "the map's name block");
    check_text_fits(path, place.name, place.description, SITE_TEXT_BOX, "description");
  }
}

void check_roster(const CheckedFile& file, size_t since) {
  Roster roster;
  load_roster(path_of(file).c_str(), roster);
  check_fighters_fit(file, roster);
  if (roster.empty() && !reported_since(path_of(file).c_str(), since, true))
    report_load_problem(path_of(file).c_str(), 0, "no fighters in it", file.consequence, file.severity);
  for (Fighter* fighter : roster) {
    release_portrait_card(fighter->portrait);
    delete fighter;
  }
}

void check_catalogue(const CheckedFile& file, size_t since) {
  reset_location_catalogue();
  load_location_catalogue(path_of(file).c_str());
  if (location_catalogue.empty() && !reported_since(path_of(file).c_str(), since, true))
    report_load_problem(path_of(file).c_str(), 0, "no places in it", file.consequence, file.severity);
  check_places_fit(file);
  reset_location_catalogue();  // the game reads its own on the first map
}

void check_file(const CheckedFile& file) {
  const size_t since = load_problems().size();
  switch (file.kind) {
    case FileKind::Font: check_font(file); break;
    case FileKind::Roster: check_roster(file, since); break;
    case FileKind::Catalogue: check_catalogue(file, since); break;
    case FileKind::Jpeg:
    case FileKind::Bmp: check_picture(file); break;
  }
}

// The loaders print as they go (the game's trace, and each problem); the checker prints the
// problems once, afterwards, so the loaders' own output goes nowhere meanwhile.
class QuietStdout {
 public:
  QuietStdout() {
    fflush(stdout);
    saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      close(null);
    }
  }
  ~QuietStdout() {
    fflush(stdout);
    if (saved >= 0) {
      dup2(saved, STDOUT_FILENO);
      close(saved);
    }
  }

 private:
  int saved = -1;
};

// The folder checked, made the data folder while the loaders run; the game's own afterwards.
class CheckedDataFolder {
 public:
  explicit CheckedDataFolder(const std::string& dir) : previous(data_folder()) { set_data_folder(dir); }
  ~CheckedDataFolder() { set_data_folder(previous); }

 private:
  std::string previous;
};

// The folder the shipped game reads: gamedata beside the executable.
std::string shipped_gamedata() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "gamedata";
  path[length] = '\0';
  std::string exe = path;
  return exe.substr(0, exe.rfind('/') + 1) + "gamedata";
}

std::string shown_path(const std::string& file, const std::string& shown_dir) {
  const std::string prefix = data_path("");
  return file.compare(0, prefix.size(), prefix) == 0 ? shown_dir + "/" + file.substr(prefix.size()) : file;
}

// A reason that names a data file ("picture .../portraits/x.jpg is missing") names it as the
// folder was given.
std::string shown_in_text(std::string text, const std::string& shown_dir) {
  const std::string prefix = data_path("");
  for (size_t at; (at = text.find(prefix)) != std::string::npos;) text.replace(at, prefix.size(), shown_dir + "/");
  return text;
}

// Prints each problem once, as the folder was named, then the summary; returns the exit status.
int print_problems(const std::vector<LoadProblem>& problems, const std::string& shown_dir) {
  std::set<std::string> printed;
  int cannot_start = 0;
  for (const LoadProblem& problem : problems) {
    const std::string line = format_load_problem(problem);
    if (!printed.insert(line).second) continue;
    printf("%s\n", console_safe(line).c_str());
    if (problem.severity == LoadSeverity::CannotStart) ++cannot_start;
  }
  const size_t count = printed.size();
  if (count == 0) {
    printf("%s: no problems found; the game runs with this data as it is.\n", shown_dir.c_str());
    return 0;
  }
  const std::string problems_text = std::to_string(count) + (count == 1 ? " problem" : " problems");
  if (cannot_start > 0) {
    printf("%s: %s; %d of them stop the game from starting.\n", shown_dir.c_str(), problems_text.c_str(), cannot_start);
    return 2;
  }
  printf("%s: %s; the game runs, with the repairs named above.\n", shown_dir.c_str(), problems_text.c_str());
  return 1;
}

std::string without_trailing_slashes(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

}  // namespace

int run_data_check(const char* gamedata_dir) {
  const std::string shown_dir = gamedata_dir ? without_trailing_slashes(gamedata_dir) : "gamedata";
  const std::string target = gamedata_dir ? gamedata_dir : shipped_gamedata();
  char real[PATH_MAX];
  struct stat info;
  if (!realpath(target.c_str(), real) || stat(real, &info) != 0) {
    fprintf(stderr, "%s: no such folder; nothing to check.\n", shown_dir.c_str());
    return 2;
  }
  if (!S_ISDIR(info.st_mode)) {
    fprintf(stderr, "%s: not a folder; give the gamedata folder itself, not a file in it.\n", shown_dir.c_str());
    return 2;
  }
  if (!system_driver && install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
    fprintf(stderr, "pipwold --check: Allegro can't start: %s\n", allegro_error);
    return 2;
  }
  if (get_color_depth() != COLOUR_DEPTH) set_color_depth(COLOUR_DEPTH);
  ttf_engine_init();

  clear_load_problems();
  reset_picture_budget();
  std::vector<LoadProblem> problems;
  {
    CheckedDataFolder folder(real);
    {
      QuietStdout quiet;
      for (const CheckedFile& file : GAME_FILES) {
        check_file(file);
        // Once both fonts are checked, the rest is measured with them as the game draws it.
        if (std::string(file.name) == "GenR1.ttf") {
          measuring.heading = usable_font(data_path("Mordane.ttf").c_str());
          measuring.body = usable_font(data_path("GenR1.ttf").c_str());
        }
      }
      for (TtfFont* font : {measuring.heading, measuring.body})
        if (font) ttf_free(font);
      measuring = {};
      load_game_sounds();  // with the game's own WAV reader, each problem reported as the game does
    }
    problems = load_problems();
    for (LoadProblem& problem : problems) {
      problem.file = shown_path(problem.file, shown_dir);
      problem.what = shown_in_text(problem.what, shown_dir);
    }
  }
  clear_shared_pictures();
  reset_picture_budget(-1);
  clear_load_problems();
  return print_problems(problems, shown_dir);
}
