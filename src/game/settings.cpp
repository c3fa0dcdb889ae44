// settings.cpp -- the settings file: "key = value" lines read with their reasons for refusal, and
// written through a temporary file renamed over the old one, so a crash never leaves half a file.
#include "game/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/platform.h"  // which window scales there are

Settings settings;

namespace {

constexpr long MAX_SETTINGS_BYTES = 4096;

std::string trim(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool read_bool(const std::string& text, bool& value) {
  if (text == "on") value = true;
  else if (text == "off") value = false;
  else return false;
  return true;
}

bool read_int(const std::string& text, int low, int high, int& value) {
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  int number = std::atoi(text.c_str());
  if (number < low || number > high) return false;
  value = number;
  return true;
}

bool read_scale(const std::string& text, double& value) {
  if (text == "auto") {
    value = 0.0;
    return true;
  }
  char* end = nullptr;
  double number = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !is_window_scale(number)) return false;
  value = number;
  return true;
}

// One "key = value" line into values; false when the value is not one the key takes.
bool apply_line(const std::string& key, const std::string& value, Settings& values) {
  if (key == "scale") return read_scale(value, values.scale);
  if (key == "sound") return read_bool(value, values.sound_on);
  if (key == "volume") return read_int(value, 0, 255, values.volume);
  if (key == "fast_pace") return read_bool(value, values.fast_pace);
  if (key == "gentle_start") return read_bool(value, values.gentle_start);
  return true;  // a key this version does not know
}

// The whole of a regular file of at most MAX_SETTINGS_BYTES; errno-style reason in why.
enum class ReadResult { Read, Missing, Refused };
ReadResult read_small_file(const std::string& path, std::string& text, std::string& why) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return ReadResult::Missing;
    why = std::strerror(errno);
    return ReadResult::Refused;
  }
  struct stat info;
  ReadResult result = ReadResult::Read;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    why = "not a regular file";
    result = ReadResult::Refused;
  } else if (info.st_size > MAX_SETTINGS_BYTES) {
    why = "larger than 4096 bytes";
    result = ReadResult::Refused;
  } else {
    char buffer[MAX_SETTINGS_BYTES + 1];
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 || got > MAX_SETTINGS_BYTES) {
      why = got < 0 ? std::strerror(errno) : "larger than 4096 bytes";
      result = ReadResult::Refused;
    } else {
      text.assign(buffer, static_cast<size_t>(got));
    }
  }
  close(fd);
  return result;
}

bool make_folder_of(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

std::string format_scale(double scale) {
  if (scale == 0.0) return "auto";
  char text[16];
  std::snprintf(text, sizeof text, "%g", scale);
  return text;
}

}  // namespace

std::string settings_path() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return std::string(config) + "/pipwold/settings";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config/pipwold/settings";
  return "";
}

std::string format_settings(const Settings& values) {
  std::string text = "# Pipwold's settings, written by the game\n";
  text += "scale = " + format_scale(values.scale) + "\n";
  text += std::string("sound = ") + (values.sound_on ? "on" : "off") + "\n";
  text += "volume = " + std::to_string(values.volume) + "\n";
  text += std::string("fast_pace = ") + (values.fast_pace ? "on" : "off") + "\n";
  text += std::string("gentle_start = ") + (values.gentle_start ? "on" : "off") + "\n";
  return text;
}

bool parse_settings(const std::string& text, Settings& values, std::string* why) {
  if (text.find('\0') != std::string::npos) {
    if (why) *why = "holds a NUL byte";
    return false;
  }
  Settings read;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    size_t equals = line.find('=');
    std::string key = equals == std::string::npos ? "" : trim(line.substr(0, equals));
    std::string value = equals == std::string::npos ? "" : trim(line.substr(equals + 1));
    if (key.empty() || !apply_line(key, value, read)) {
      if (why) *why = "line " + std::to_string(number) + " is not a setting the game knows how to read";
      return false;
    }
  }
  values = read;
  return true;
}

Settings load_settings(const std::string& path) {
  Settings values;
  if (path.empty()) return values;
  std::string text, why;
  ReadResult result = read_small_file(path, text, why);
  if (result == ReadResult::Missing) return values;
  if (result == ReadResult::Read && parse_settings(text, values, &why)) return values;
  std::fprintf(stderr, "%s: %s; using the default settings\n", path.c_str(), why.c_str());
  // A file that is not a regular file is not ours to replace.
  if (why != "not a regular file") save_settings(path, values);
  return values;
}

bool save_settings(const std::string& path, const Settings& values) {
  if (path.empty()) return false;
  const std::string text = format_settings(values);
  const std::string temporary = path + ".new";
  bool saved = make_folder_of(path);
  int fd = saved ? open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644) : -1;
  saved = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (fd >= 0) saved = fsync(fd) == 0 && saved;
  if (fd >= 0) saved = close(fd) == 0 && saved;
  saved = saved && rename(temporary.c_str(), path.c_str()) == 0;
  if (!saved) {
    std::fprintf(stderr, "%s: can't save the settings: %s\n", path.c_str(), std::strerror(errno));
    unlink(temporary.c_str());
  }
  return saved;
}

bool settings_remembered = true;

void remember_settings() {
  if (settings_remembered) save_settings(settings_path(), settings);
}
