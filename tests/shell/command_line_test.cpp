// command_line_test.cpp -- every form of the programs' options, read into what the program does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/shell.h"

namespace {

CommandLine parse(std::vector<const char*> words) {
  words.insert(words.begin(), "pipwold");
  return parse_command_line(static_cast<int>(words.size()), words.data());
}

struct Case {
  const char* what;
  std::vector<const char*> words;
  CommandAction action;
  bool seed_given;
  unsigned seed;
  bool check_dir_given;
  const char* check_dir;
  const char* error_part;  // a piece of the error for Invalid, else ""
};

const Case cases[] = {
    {"nothing plays", {}, CommandAction::Play, false, 0, false, "", ""},
    {"help", {"--help"}, CommandAction::Help, false, 0, false, "", ""},
    {"help, short", {"-h"}, CommandAction::Help, false, 0, false, "", ""},
    {"version", {"--version"}, CommandAction::Version, false, 0, false, "", ""},
    {"help wins over version", {"--version", "--help"}, CommandAction::Help, false, 0, false, "", ""},
    {"version wins over check", {"--check", "--version"}, CommandAction::Version, false, 0, false, "", ""},
    {"an unknown option", {"--bogus"}, CommandAction::Invalid, false, 0, false, "", "unknown option '--bogus'"},
    {"an unknown short option", {"-x"}, CommandAction::Invalid, false, 0, false, "", "unknown option '-x'"},
    {"an unknown option after a good one", {"--seed", "3", "--fast"}, CommandAction::Invalid, false, 0, false,
     "", "'--fast'"},
    {"a stray word", {"map"}, CommandAction::Invalid, false, 0, false, "", "unexpected argument 'map'"},
    {"a seed", {"--seed", "42"}, CommandAction::Play, true, 42, false, "", ""},
    {"a seed after =", {"--seed=7"}, CommandAction::Play, true, 7, false, "", ""},
    {"seed 0", {"--seed", "0"}, CommandAction::Play, true, 0, false, "", ""},
    {"the largest seed", {"--seed", "4294967295"}, CommandAction::Play, true, 4294967295u, false, "", ""},
    {"the last seed given counts", {"--seed", "1", "--seed", "2"}, CommandAction::Play, true, 2, false, "", ""},
    {"a seed without its number", {"--seed"}, CommandAction::Invalid, false, 0, false, "", "needs N"},
    {"a seed that is a word", {"--seed", "seven"}, CommandAction::Invalid, false, 0, false, "", "not 'seven'"},
    {"a negative seed", {"--seed", "-3"}, CommandAction::Invalid, false, 0, false, "", "not '-3'"},
    {"a seed with a tail", {"--seed", "12abc"}, CommandAction::Invalid, false, 0, false, "", "not '12abc'"},
    {"a seed past 32 bits", {"--seed", "4294967296"}, CommandAction::Invalid, false, 0, false, "",
     "not '4294967296'"},
    {"a seed of many digits", {"--seed", "000000000001"}, CommandAction::Invalid, false, 0, false, "", "not"},
    {"an empty seed", {"--seed="}, CommandAction::Invalid, false, 0, false, "", "not ''"},
    {"check the game's own data", {"--check"}, CommandAction::Check, false, 0, false, "", ""},
    {"check a folder", {"--check", "mods/gamedata"}, CommandAction::Check, false, 0, true, "mods/gamedata", ""},
    {"check a folder after =", {"--check=/tmp/data"}, CommandAction::Check, false, 0, true, "/tmp/data", ""},
    {"check followed by an option", {"--check", "--seed", "5"}, CommandAction::Check, true, 5, false, "", ""},
    {"check with an empty folder", {"--check="}, CommandAction::Invalid, false, 0, false, "", "needs GAMEDATA_DIR"},
    {"check with two folders", {"--check", "a", "b"}, CommandAction::Invalid, false, 0, false, "",
     "unexpected argument 'b'"},
    {"help takes no argument", {"--help=me"}, CommandAction::Invalid, false, 0, false, "", "takes no argument"},
};

TEST(CommandLine, EveryFormOfTheOptions) {
  for (const Case& c : cases) {
    CommandLine command = parse(c.words);
    EXPECT_EQ(command.action, c.action) << c.what;
    if (c.action == CommandAction::Invalid) {
      EXPECT_NE(command.error.find(c.error_part), std::string::npos) << c.what << ": " << command.error;
      continue;
    }
    EXPECT_EQ(command.seed_given, c.seed_given) << c.what;
    if (c.seed_given) {
      EXPECT_EQ(command.seed, c.seed) << c.what;
    }
    EXPECT_EQ(command.check_dir_given, c.check_dir_given) << c.what;
    EXPECT_EQ(command.check_dir, c.check_dir) << c.what;
  }
}

TEST(CommandLine, HelpListsEveryOptionUnderTheUsageLine) {
  std::string help = help_text("pipwold");
  EXPECT_EQ(help.rfind(usage_text("pipwold"), 0), 0u) << help;
  for (const char* option : {"--seed N", "--check [GAMEDATA_DIR]", "-h, --help", "--version"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  EXPECT_NE(help.find("checks a gamedata folder: prints every problem, exits 0 clean, 1 repairs,\n"
                      "      2 cannot start"),
            std::string::npos);
  // Every line fits a terminal of 80 columns.
  for (size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
}

TEST(CommandLine, UsageNamesTheProgramItWasGiven) {
  EXPECT_EQ(usage_text("pipwold-fullscreen"),
            "Usage: pipwold-fullscreen [--seed N] [--check [GAMEDATA_DIR]] [--record FILE]\n"
            "                          [--replay FILE] [--headless] [--help] [--version]\n");
}

TEST(CommandLine, VersionIsTheProjectsVersion) {
  std::string version = version_text();
  EXPECT_EQ(version.rfind("Pipwold ", 0), 0u);
  EXPECT_NE(version, "Pipwold unknown\n");
  EXPECT_EQ(version.back(), '\n');
}

}  // namespace
