// command_line.cpp -- the options the programs take, read with getopt_long from one table that
// also writes the help text.
#include <getopt.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "screens/screens.h"

#ifndef PIPWOLD_VERSION
#define PIPWOLD_VERSION "unknown"
#endif

namespace {

enum class OptionArgument { None, Required, Optional };

enum class OptionId { Seed, Scale, Mute, Data, Record, Replay, Headless, Check, Help, Version };

struct OptionRow {
  OptionId id;
  const char* name;  // without the leading "--"
  char short_name;   // a one-letter form, or 0
  OptionArgument argument;
  const char* argument_name;
  CommandAction action;  // what the option asks for; Play for options that only set something
  const char* help;
};

constexpr OptionRow option_table[] = {
    {OptionId::Seed, "seed", 0, OptionArgument::Required, "N", CommandAction::Play,
     "start the random source from N (0 to 4294967295) instead of the clock,\n"
     "so a map can be shared and a game replayed"},
    {OptionId::Scale, "scale", 0, OptionArgument::Required, "S", CommandAction::Play,
     "open the window at scale S (1, 1.5, 2, 2.5, 3 or 4) for this run;\nCtrl+Plus and Ctrl+Minus change it and remember it"},
    {OptionId::Mute, "mute", 0, OptionArgument::None, nullptr, CommandAction::Play, "start with sound off"},
    {OptionId::Data, "data", 0, OptionArgument::Required, "DIR", CommandAction::Play,
     "play with the gamedata folder DIR instead of the game's own"},
    {OptionId::Record, "record", 0, OptionArgument::Required, "FILE", CommandAction::Play,
     "record the game's input into FILE, to replay it\nor attach it to a problem report"},
    {OptionId::Replay, "replay", 0, OptionArgument::Required, "FILE", CommandAction::Play,
     "play back a recording made with --record"},
    {OptionId::Headless, "headless", 0, OptionArgument::None, nullptr, CommandAction::Play,
     "with --replay: replay without a window, as fast as it can"},
    {OptionId::Check, "check", 0, OptionArgument::Optional, "GAMEDATA_DIR", CommandAction::Check,
     "checks a gamedata folder: prints every problem, exits 0 clean, 1 repairs,\n"
     "2 cannot start; without a folder it checks the --data folder or the game's\n"
     "own gamedata; no window"},
    {OptionId::Help, "help", 'h', OptionArgument::None, nullptr, CommandAction::Help, "print this help and exit"},
    {OptionId::Version, "version", 0, OptionArgument::None, nullptr, CommandAction::Version,
     "print the version and exit"},
};

constexpr int option_count = sizeof option_table / sizeof option_table[0];
constexpr int first_long_code = 1000;  // getopt_long's code for row i is first_long_code + i

constexpr const char* allowed_scales_text = "1, 1.5, 2, 2.5, 3 or 4";

constexpr const char* keys_text =
    "Keys: Ctrl+Plus / Ctrl+Minus make the window larger / smaller (remembered);\n"
    "M turns sound on or off (remembered); F sets the fast pace in battle\n"
    "(remembered); F1 shows the rules page over any screen (any key or click\n"
    "closes it); Escape ends the game from every screen.\n";

std::string long_name(const OptionRow& row) { return std::string("--") + row.name; }

// A seed is a whole decimal number that fits the random source's 32-bit seed.
bool read_seed(const std::string& text, unsigned& seed) {
  if (text.empty() || text.size() > 10) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  if (value > 4294967295ULL) return false;
  seed = static_cast<unsigned>(value);
  return true;
}

CommandLine invalid(const std::string& error) {
  CommandLine command;
  command.action = CommandAction::Invalid;
  command.error = error;
  return command;
}

// Help and version win over everything else; a data check over playing.
int action_rank(CommandAction action) {
  switch (action) {
    case CommandAction::Help: return 3;
    case CommandAction::Version: return 2;
    case CommandAction::Check: return 1;
    default: return 0;
  }
}

// Applies one option with its argument (null when it has none); an error text, or "" when fine.
std::string apply_option(const OptionRow& row, const char* argument, CommandLine& command) {
  std::string value = argument ? argument : "";
  bool needs_text = row.argument == OptionArgument::Required && row.id != OptionId::Seed &&
                    row.id != OptionId::Scale;
  if ((needs_text || (row.argument == OptionArgument::Optional && argument)) && value.empty())
    return "option '" + long_name(row) + "' needs " + row.argument_name + (argument ? " after '='" : "");
  switch (row.id) {
    case OptionId::Seed:
      if (!read_seed(value, command.seed))
        return "option '--seed' takes a whole number from 0 to 4294967295, not '" + value + "'";
      command.seed_given = true;
      break;
    case OptionId::Scale:
      if (!read_window_scale(value, command.scale))
        return std::string("option '--scale' takes ") + allowed_scales_text + ", not '" + value + "'";
      command.scale_given = true;
      break;
    case OptionId::Mute: command.mute = true; break;
    case OptionId::Data:
      command.data_dir_given = true;
      command.data_dir = value;
      break;
    case OptionId::Record:
      command.record_given = true;
      command.record_file = value;
      break;
    case OptionId::Replay:
      command.replay_given = true;
      command.replay_file = value;
      break;
    case OptionId::Headless: command.headless = true; break;
    case OptionId::Check:
      if (argument) {
        command.check_dir_given = true;
        command.check_dir = value;
      }
      break;
    case OptionId::Help:
    case OptionId::Version: break;
  }
  if (action_rank(row.action) > action_rank(command.action)) command.action = row.action;
  return "";
}

// The options that cannot stand together, once every option is read.
std::string combination_error(const CommandLine& command) {
  if (command.record_given && command.replay_given)
    return "options '--record' and '--replay' cannot be used together";
  if (command.headless && !command.replay_given) return "option '--headless' works only with --replay";
  if (command.replay_given && command.seed_given)
    return "option '--seed' cannot go with '--replay': the recording holds its seed";
  if (command.check_dir_given && command.data_dir_given && command.check_dir != command.data_dir)
    return "options '--check' and '--data' name two different folders";
  return "";
}

// Why getopt_long refused a long option word ("--xyz", "--se", "--help=me").
std::string long_option_error(const std::string& word) {
  std::string name = word.substr(2, word.find('=') - 2);
  std::vector<std::string> matches;
  for (const OptionRow& row : option_table) {
    if (name == row.name) return "option '" + long_name(row) + "' takes no argument";
    if (!name.empty() && std::strncmp(row.name, name.c_str(), name.size()) == 0)
      matches.push_back(long_name(row));
  }
  if (matches.size() == 1) return "option '" + matches[0] + "' takes no argument";
  if (matches.empty()) return "unknown option '" + word.substr(0, word.find('=')) + "'";
  std::string error = "option '--" + name + "' is ambiguous: it could be";
  for (size_t i = 0; i < matches.size(); ++i) error += (i ? " or '" : " '") + matches[i] + "'";
  return error;
}

// The structures getopt_long reads, made from the table.
struct GetoptTables {
  std::vector<option> long_options;
  std::string short_options = "+:";  // stop at the first word that is not an option; report ':'
  GetoptTables() {
    for (int i = 0; i < option_count; ++i) {
      const OptionRow& row = option_table[i];
      int has_arg = row.argument == OptionArgument::None       ? no_argument
                    : row.argument == OptionArgument::Required ? required_argument
                                                               : optional_argument;
      long_options.push_back({row.name, has_arg, nullptr, first_long_code + i});
      if (row.short_name) short_options += row.short_name;
    }
    long_options.push_back({nullptr, 0, nullptr, 0});
  }
};

const OptionRow* row_for_code(int code) {
  if (code >= first_long_code && code < first_long_code + option_count)
    return &option_table[code - first_long_code];
  for (const OptionRow& row : option_table)
    if (row.short_name && row.short_name == code) return &row;
  return nullptr;
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const argv[]) {
  static const GetoptTables tables;
  // getopt_long may reorder what it is given: it works on a copy of the words.
  std::vector<std::string> words(argv, argv + argc);
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(&word[0]);
  pointers.push_back(nullptr);

  CommandLine command;
  optind = 0;  // a full restart of getopt's state, so the line can be read more than once
  opterr = 0;
  for (;;) {
    int index = -1;
    int code = getopt_long(argc, pointers.data(), tables.short_options.c_str(),
                           tables.long_options.data(), &index);
    if (code == -1) break;
    std::string word = optind - 1 < argc ? words[optind - 1] : "";
    if (code == '?') {
      if (word.compare(0, 2, "--") == 0) return invalid(long_option_error(word));
      return invalid(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
    }
    if (code == ':') {
      const OptionRow* row = row_for_code(optopt);
      return invalid("option '" + (row ? long_name(*row) : word) + "' needs " +
                     (row ? row->argument_name : "an argument"));
    }
    const OptionRow* row = row_for_code(code);
    if (!row) return invalid("unknown option '" + word + "'");
    const char* argument = optarg;
    // An optional argument may also be the next word, unless that is another option.
    if (row->argument == OptionArgument::Optional && !argument && optind < argc && argv[optind][0] != '-')
      argument = argv[optind++];
    std::string error = apply_option(*row, argument, command);
    if (!error.empty()) return invalid(error);
  }
  if (optind < argc) return invalid("unexpected argument '" + std::string(argv[optind]) + "'");
  std::string error = combination_error(command);
  if (!error.empty()) return invalid(error);
  return command;
}

// The usage lines fit 80 columns; a continued line starts under the first option.
std::string usage_text(const char* program) {
  const std::string start = std::string("Usage: ") + program;
  const std::string indent(start.size(), ' ');
  std::string text = start;
  size_t line_start = 0;
  for (const OptionRow& row : option_table) {
    std::string item = " [" + long_name(row);
    if (row.argument == OptionArgument::Required) item += std::string(" ") + row.argument_name;
    if (row.argument == OptionArgument::Optional) item += std::string(" [") + row.argument_name + "]";
    item += "]";
    if (text.size() - line_start + item.size() > 79) {
      text += "\n";
      line_start = text.size();
      text += indent;
    }
    text += item;
  }
  return text + "\n";
}

std::string help_text(const char* program) {
  std::string text = usage_text(program);
  text += "Pipwold: a fantasy game of dice duels, five against five, on a generated map.\n"
          "Without options it opens the game; Escape ends it from any screen.\n"
          "Keys on every screen: M sound on or off, F fast pace, F1 the rules page.\n\nOptions:\n";
  for (const OptionRow& row : option_table) {
    std::string left = "  " + (row.short_name ? std::string("-") + row.short_name + ", " : "") + long_name(row);
    if (row.argument == OptionArgument::Required) left += std::string(" ") + row.argument_name;
    if (row.argument == OptionArgument::Optional) left += std::string(" [") + row.argument_name + "]";
    text += left + "\n";
    for (const char* line = row.help; *line;) {
      const char* end = std::strchr(line, '\n');
      if (!end) end = line + std::strlen(line);
      text += "      " + std::string(line, end) + "\n";
      line = *end ? end + 1 : end;
    }
  }
  text += "\nLong options may be shortened to any unambiguous start (--ver), and take\n"
          "their value after a space or '=' (--seed=42); '--' ends the options.\n\n";
  return text + keys_text;
}

std::string version_text() {
  return std::string("Pipwold ") + PIPWOLD_VERSION +
         "\n"
         "Copyright (C) 2026 The Pipwold developers.\n"
         "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n"
         "The game's pictures and fonts have their own free licences: see CREDITS.\n";
}

bool write_whole_text(const std::string& text, FILE* out) {
  bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  return (std::fflush(out) == 0) && written && !std::ferror(out);
}

std::string game_version() { return PIPWOLD_VERSION; }
