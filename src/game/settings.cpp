// settings.cpp -- the settings file: "key = value" lines read one by one, each bad line falling
// back alone with its reason, and a change written back as that key's line alone (keep_file).
#include "game/settings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "media/media.h"
#include "platform/platform.h"  // which window scales there are

Settings settings;

namespace {

constexpr size_t MAX_SETTINGS_BYTES = 4096;
constexpr size_t MAX_SCALE_CHARACTERS = 8;
constexpr size_t MAX_VOLUME_DIGITS = 6;  // anything longer is out of range anyway
constexpr int MAX_VOLUME = 255;
constexpr size_t MAX_PROBLEM_LINES_SAID = 5;  // a file of noise is not worth a screenful

std::string trim(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool read_switch(const std::string& text, bool& value) {
  if (text == "on") value = true;
  else if (text == "off") value = false;
  else return false;
  return true;
}

bool read_volume(const std::string& text, int& value) {
  if (text.empty() || text.size() > MAX_VOLUME_DIGITS || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const int number = std::atoi(text.c_str());
  if (number > MAX_VOLUME) return false;
  value = number;
  return true;
}

std::string format_scale(double scale) {
  if (scale == 0.0) return "auto";
  char text[16];
  std::snprintf(text, sizeof text, "%g", scale);
  return text;
}

bool read_picture(const std::string& text, bool& sharp) {
  if (text == "sharp") sharp = true;
  else if (text == "filled") sharp = false;
  else return false;
  return true;
}

std::string on_off(bool on) { return on ? "on" : "off"; }

// One row a key: its name in the file, what it takes (for the console), its reading and writing.
struct SettingRow {
  SettingKey key;
  const char* name;
  const char* takes;
  bool (*read)(const std::string& value, Settings& into);
  std::string (*write)(const Settings& from);
};

constexpr SettingRow setting_rows[] = {
    {SettingKey::Scale, "scale", "auto, 1, 1.5, 2, 2.5, 3 or 4",
     [](const std::string& v, Settings& s) { return v == "auto" ? (s.scale = 0.0, true) : read_window_scale(v, s.scale); },
     [](const Settings& s) { return format_scale(s.scale); }},
    {SettingKey::Sound, "sound", "on or off", [](const std::string& v, Settings& s) { return read_switch(v, s.sound_on); },
     [](const Settings& s) { return on_off(s.sound_on); }},
    {SettingKey::Volume, "volume", "a whole number from 0 to 255",
     [](const std::string& v, Settings& s) { return read_volume(v, s.volume); },
     [](const Settings& s) { return std::to_string(s.volume); }},
    {SettingKey::FastPace, "fast_pace", "on or off",
     [](const std::string& v, Settings& s) { return read_switch(v, s.fast_pace); },
     [](const Settings& s) { return on_off(s.fast_pace); }},
    {SettingKey::GentleStart, "gentle_start", "on or off",
     [](const std::string& v, Settings& s) { return read_switch(v, s.gentle_start); },
     [](const Settings& s) { return on_off(s.gentle_start); }},
    {SettingKey::FullScreenPicture, "fullscreen_picture", "sharp or filled",
     [](const std::string& v, Settings& s) { return read_picture(v, s.fullscreen_sharp); },
     [](const Settings& s) { return std::string(s.fullscreen_sharp ? "sharp" : "filled"); }},
    {SettingKey::HeroScreenKeys, "hero_screen_keys", "on or off",
     [](const std::string& v, Settings& s) { return read_switch(v, s.hero_screen_keys); },
     [](const Settings& s) { return on_off(s.hero_screen_keys); }},
};

const SettingRow* row_named(const std::string& name) {
  for (const SettingRow& row : setting_rows)
    if (name == row.name) return &row;
  return nullptr;
}

const SettingRow& row_of(SettingKey key) {
  for (const SettingRow& row : setting_rows)
    if (row.key == key) return row;
  return setting_rows[0];
}

std::string setting_line(const SettingRow& row, const Settings& values) {
  return std::string(row.name) + " = " + row.write(values);
}

// A line split at its first '=': false when it is blank, a comment, or has no key.
bool split_line(const std::string& raw, std::string& key, std::string& value) {
  const std::string line = trim(raw);
  if (line.empty() || line[0] == '#') return false;
  const size_t equals = line.find('=');
  key = equals == std::string::npos ? "" : trim(line.substr(0, equals));
  value = equals == std::string::npos ? "" : trim(line.substr(equals + 1));
  return true;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

void say_settings_problem(const std::string& path, const std::string& what) {
  std::fprintf(stderr, "%s\n", console_safe(path + ": " + what).c_str());
}

}  // namespace

bool read_window_scale(const std::string& text, double& scale) {
  const size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  auto digits = [](const std::string& part) { return part.find_first_not_of("0123456789") == std::string::npos; };
  if (text.empty() || text.size() > MAX_SCALE_CHARACTERS || whole.empty() || !digits(whole) || !digits(fraction) ||
      (point != std::string::npos && fraction.empty()))
    return false;
  double value = std::atoi(whole.c_str());
  double unit = 1.0;
  for (char digit : fraction) value += (digit - '0') * (unit /= 10.0);
  if (!is_window_scale(value)) return false;
  scale = value;
  return true;
}

std::string settings_path() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return std::string(config) + "/pipwold/settings";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config/pipwold/settings";
  return "";
}

std::string format_settings(const Settings& values) {
  std::string text = "# Pipwold's settings, written by the game\n";
  for (const SettingRow& row : setting_rows) text += setting_line(row, values) + "\n";
  return text;
}

Settings read_settings_text(const std::string& text, std::vector<SettingsProblem>& problems) {
  Settings read;
  const std::vector<std::string> lines = lines_of(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    std::string key, value;
    if (!split_line(lines[i], key, value)) continue;
    if (key.empty()) {
      problems.push_back({number, "not a \"key = value\" line; skipped"});
      continue;
    }
    const SettingRow* row = row_named(key);
    if (!row) continue;  // a key this version does not know
    if (!row->read(value, read))
      problems.push_back({number, key + " = " + value + ": " + key + " takes " + row->takes + "; it stays " +
                                      row->write(read)});
  }
  return read;
}

bool parse_settings(const std::string& text, Settings& values, std::string* why) {
  std::vector<SettingsProblem> problems;
  values = read_settings_text(text, problems);
  if (!problems.empty() && why) *why = "line " + std::to_string(problems[0].line) + ": " + problems[0].what;
  return problems.empty();
}

std::string with_setting(const std::string& text, SettingKey key, const Settings& values) {
  const SettingRow& row = row_of(key);
  std::string changed;
  bool written = false;
  for (const std::string& line : lines_of(text)) {
    std::string name, value;
    if (!split_line(line, name, value) || name != row.name) {
      changed += line + "\n";
    } else if (!written) {
      changed += setting_line(row, values) + "\n";
      written = true;
    }
  }
  if (!written) changed += setting_line(row, values) + "\n";
  return changed;
}

Settings load_settings(const std::string& path) {
  if (path.empty()) return Settings{};
  std::string text, why;
  switch (read_kept_file(path, MAX_SETTINGS_BYTES, text, why)) {
    case KeptFileRead::Missing: return Settings{};
    case KeptFileRead::Refused:
      say_settings_problem(path, "can't read the settings (" + why + "); using the defaults, the file left as it is");
      return Settings{};
    case KeptFileRead::Read: break;
  }
  std::vector<SettingsProblem> problems;
  const Settings values = read_settings_text(text, problems);
  const size_t said = std::min(problems.size(), MAX_PROBLEM_LINES_SAID);
  for (size_t i = 0; i < said; ++i) say_settings_problem(path + ":" + std::to_string(problems[i].line), problems[i].what);
  if (problems.size() > said)
    say_settings_problem(path, std::to_string(problems.size() - said) + " more lines the game can't read; skipped");
  return values;
}

bool save_settings(const std::string& path, const Settings& values) {
  std::string error;
  if (keep_file(path, format_settings(values), error)) return true;
  say_settings_problem(path, "can't save the settings: " + error);
  return false;
}

bool settings_remembered = true;

void remember_setting(SettingKey key) {
  if (!settings_remembered) return;
  const std::string path = settings_path();
  if (path.empty()) return;
  const Settings values = settings;
  auto change = [key, &values](const std::string& now) {
    return with_setting(now.empty() ? format_settings(Settings{}) : now, key, values);
  };
  std::string error;
  if (!change_kept_file(path, MAX_SETTINGS_BYTES, change, error))
    say_settings_problem(path, "can't save the settings: " + error);
}
