// command_line.cpp -- the options the programs take (--help, --version, --seed N, --check [DIR],
// --record FILE, --replay FILE, --headless), read from one table that also writes the help text.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/shell.h"

#ifndef PIPWOLD_VERSION
// Stands in when the build defines no version, so version_text and game_version still have a
// string to use.
#define PIPWOLD_VERSION "unknown"
#endif

namespace {

// GetoptTables turns these into getopt's own has_arg values. Optional goes further than getopt
// does: parse_command_line also accepts the next word as the argument.
enum class OptionArgument { None, Required, Optional };

struct OptionRow {
  const char* name;
  const char* alias;  // a short form, or null
  OptionArgument argument;
  const char* argument_name;
  CommandAction action;  // what the option asks for; Play for options that only set something
  // May hold several lines split by '\n'; help_text indents each of them.
  const char* help;
};

constexpr OptionRow option_table[] = {
    {"--seed", nullptr, OptionArgument::Required, "N", CommandAction::Play,
     "start the random source from N (0 to 4294967295) instead of the clock,\n"
     "so a map can be shared and a game replayed"},
    {"--check", nullptr, OptionArgument::Optional, "GAMEDATA_DIR", CommandAction::Check,
     "checks a gamedata folder: prints every problem, exits 0 clean, 1 repairs,\n"
     "2 cannot start; the game's own gamedata when no folder is given; no window"},
    {"--record", nullptr, OptionArgument::Required, "FILE", CommandAction::Play,
     "write every frame's input to FILE as the game is played, to attach to a\n"
     "problem report; at the end it prints the frame count and the last hash"},
    {"--replay", nullptr, OptionArgument::Required, "FILE", CommandAction::Play,
     "play a recording back in the window at its own pace; the mouse and keys\n"
     "are not read (close the window to stop it)"},
    {"--headless", nullptr, OptionArgument::None, nullptr, CommandAction::Play,
     "with --replay: play it back without a window, as fast as it goes"},
    {"--help", "-h", OptionArgument::None, nullptr, CommandAction::Help, "print this help and exit"},
    {"--version", nullptr, OptionArgument::None, nullptr, CommandAction::Version,
     "print the version and exit"},
};

const OptionRow* find_option(const std::string& name) {
  for (const OptionRow& row : option_table)
    if (name == row.name || (row.alias && name == row.alias)) return &row;
  return nullptr;
}

// A seed is a whole decimal number that fits the random source's 32-bit seed.
bool read_seed(const std::string& text, unsigned& seed) {
  // 4294967295 has ten digits, and a longer text is refused before conversion, so strtoull cannot
  // overflow. Leading zeros count too: 00000000001 has eleven characters and fails.
  if (text.empty() || text.size() > 10) return false;
  // strtoull would also take leading spaces and a sign, and would turn -1 into a huge value.
  for (char c : text)
    if (c < '0' || c > '9') return false;
  unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  // Ten digits can still be too many for 32 bits: 4294967296 passes the length test and stops
  // here.
  if (value > 4294967295ULL) return false;
  seed = static_cast<unsigned>(value);
  return true;
}

// Starts from a fresh CommandLine, so options read before the error are dropped and the caller
// gets only the action and the text.
CommandLine invalid(const std::string& error) {
  CommandLine command;
  command.action = CommandAction::Invalid;
  command.error = error;
  return command;
}

// Help and version win over everything else; a data check over playing.
int action_rank(CommandAction action) {
  // Play and Invalid share rank 0, so an option that only sets something never replaces an action
  // already chosen.
  switch (action) {
    case CommandAction::Help: return 3;
    case CommandAction::Version: return 2;
    case CommandAction::Check: return 1;
    default: return 0;
  }
}

// Applies one option with its argument (null when it has none).
bool apply_option(const OptionRow& row, const char* argument, CommandLine& command) {
  if (std::strcmp(row.name, "--seed") == 0) {
    if (!read_seed(argument, command.seed)) return false;
    command.seed_given = true;
  } else if (std::strcmp(row.name, "--check") == 0 && argument) {
    command.check_dir = argument;
    command.check_dir_given = true;
  } else if (std::strcmp(row.name, "--record") == 0) {
    command.record_file = argument;
    command.record_given = true;
  } else if (std::strcmp(row.name, "--replay") == 0) {
    command.replay_file = argument;
    command.replay_given = true;
  } else if (std::strcmp(row.name, "--headless") == 0) {
    command.headless = true;
  }
  if (action_rank(row.action) > action_rank(command.action)) command.action = row.action;
  return true;
}

// A replay takes its seed from the recording and cannot record itself; --headless only replays.
CommandLine check_replay_options(const CommandLine& command) {
  if (command.action != CommandAction::Play) return command;
  if (command.replay_given && command.record_given) return invalid("'--record' and '--replay' can't go together");
  if (command.replay_given && command.seed_given)
    return invalid("'--seed' can't go with '--replay': the recording holds its seed");
  if (command.headless && !command.replay_given) return invalid("'--headless' only goes with '--replay FILE'");
  return command;
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const argv[]) {
  CommandLine command;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    std::string name = word;
    const char* inline_argument = nullptr;
    size_t equals = word.find('=');
    if (word.compare(0, 2, "--") == 0 && equals != std::string::npos) {
      name = word.substr(0, equals);
      inline_argument = argv[i] + equals + 1;
    }
    const OptionRow* row = find_option(name);
    if (!row) {
      if (word.empty() || word[0] != '-') return invalid("unexpected argument '" + word + "'");
      return invalid("unknown option '" + word + "'");
    }
    const char* argument = inline_argument;
    if (row->argument == OptionArgument::None && inline_argument)
      return invalid("option '" + name + "' takes no argument");
    if (row->argument == OptionArgument::Optional && inline_argument && !*inline_argument)
      return invalid("option '" + name + "' needs " + row->argument_name + " after '='");
    if (row->argument == OptionArgument::Required && !argument) {
      if (i + 1 >= argc) return invalid("option '" + name + "' needs " + row->argument_name);
      argument = argv[++i];
    }
    // An optional argument is the next word unless that is another option.
    if (row->argument == OptionArgument::Optional && !argument && i + 1 < argc && argv[i + 1][0] != '-')
      argument = argv[++i];
    if (!apply_option(*row, argument, command))
      return invalid("option '" + name + "' takes a whole number from 0 to 4294967295, not '" +
                     std::string(argument) + "'");
  }
  return check_replay_options(command);
}

// One line while it fits 80 columns, then continued under the first option.
std::string usage_text(const char* program) {
  std::string text = std::string("Usage: ") + program;
  const size_t indent = text.size();
  size_t line_start = 0;
  for (const OptionRow& row : option_table) {
    std::string option = std::string("[") + row.name;
    if (row.argument == OptionArgument::Required) option += std::string(" ") + row.argument_name;
    if (row.argument == OptionArgument::Optional) option += std::string(" [") + row.argument_name + "]";
    option += "]";
    if (text.size() - line_start + 1 + option.size() > 80) {
      text += "\n";
      line_start = text.size();
      text += std::string(indent, ' ');
    }
    text += " " + option;
  }
  return text + "\n";
}

std::string help_text(const char* program) {
  std::string text = usage_text(program);
  text += "Pipwold: a fantasy game of dice duels, five against five, on a generated map.\n"
          "Without options it opens the game; Escape ends it from any screen.\n\nOptions:\n";
  for (const OptionRow& row : option_table) {
    std::string left = std::string("  ") + (row.alias ? std::string(row.alias) + ", " : "") + row.name;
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
  return text;
}

std::string version_text() { return std::string("Pipwold ") + PIPWOLD_VERSION + "\n"; }

std::string game_version() { return PIPWOLD_VERSION; }
