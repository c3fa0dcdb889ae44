// command_line_test.cpp -- every form of the programs' options, read into what the program does.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "screens/screens.h"

namespace {

// Feeds option lines to parse_command_line and compares the resulting CommandLine, field by field,
// with one that the table row builds itself; the later tests look at the help, usage and version
// texts. parse puts a program name in front as argv[0], so a row lists just the words a user would
// type after it. A row for an accepted line starts from a default CommandLine and sets what
// differs, so a field changed by mistake is noticed too. A row for Invalid is judged by its action
// and a piece of its error.
CommandLine parse(std::vector<const char*> words) {
  // The vector came in by value, so the row in the table keeps its own words; {"--seed", "3"} is
  // passed on as three words, argc 3.
  words.insert(words.begin(), "pipwold");
  return parse_command_line(static_cast<int>(words.size()), words.data());
}

// What a line should read as: an action and the fields a case sets (the rest keep their defaults),
// or, for Invalid, a piece of the error.
struct Case {
  // One loop runs the whole table, so this label is what tells in a failure message which row it
  // was.
  const char* what;
  std::vector<const char*> words;
  CommandAction action;
  // A plain function pointer: a lambda converts to it as long as it captures nothing, so the
  // wanted values stand in its body.
  void (*set)(CommandLine&);
  // Looked for anywhere in the error, so a row may quote just the part that matters, such as "not
  // '-3'". Rows for accepted lines never have it read.
  const char* error_part;
};

// Stands in where no field leaves its default, so that the test can call set without testing for
// null.
void none(CommandLine&) {}
// Semicolons may stand in the macro's argument, but a comma outside parentheses would split it in
// two.
#define SET(body) [](CommandLine& c) { body; }

// The seed rows sit on both sides of the 32-bit limit: 4294967295 is read, 4294967296 is refused,
// and twelve digits are refused even where their value is 1. An abbreviation counts when a single
// option starts with it: "--se" can be nothing but --seed, while "--re" fits both --record and
// --replay. Help beats version and version beats check even when the weaker one comes first on the
// line.
const Case cases[] = {
    {"nothing plays", {}, CommandAction::Play, none, ""},
    {"help", {"--help"}, CommandAction::Help, none, ""},
    {"help, short", {"-h"}, CommandAction::Help, none, ""},
    {"version", {"--version"}, CommandAction::Version, none, ""},
    {"help wins over version", {"--version", "--help"}, CommandAction::Help, none, ""},
    {"version wins over check", {"--check", "--version"}, CommandAction::Version, none, ""},
    {"an unknown option", {"--bogus"}, CommandAction::Invalid, none, "unknown option '--bogus'"},
    {"an unknown option with a value", {"--bogus=1"}, CommandAction::Invalid, none, "unknown option '--bogus'"},
    {"an unknown short option", {"-x"}, CommandAction::Invalid, none, "unknown option '-x'"},
    {"an unknown option after a good one", {"--seed", "3", "--fast"}, CommandAction::Invalid, none, "'--fast'"},
    {"a stray word", {"map"}, CommandAction::Invalid, none, "unexpected argument 'map'"},
    {"a stray word before an option", {"map", "--seed", "3"}, CommandAction::Invalid, none,
     "unexpected argument 'map'"},
    // Abbreviations and "--".
    {"an abbreviation", {"--ver"}, CommandAction::Version, none, ""},
    {"an abbreviation with its value", {"--se", "9"}, CommandAction::Play, SET(c.seed_given = true; c.seed = 9), ""},
    {"an abbreviation after =", {"--sc=2"}, CommandAction::Play, SET(c.scale_given = true; c.scale = 2), ""},
    {"an ambiguous abbreviation", {"--re", "x"}, CommandAction::Invalid, none,
     "'--re' is ambiguous: it could be '--record' or '--replay'"},
    {"an ambiguous abbreviation of help", {"--he"}, CommandAction::Invalid, none, "'--headless' or '--help'"},
    {"'--' ends the options", {"--seed", "1", "--"}, CommandAction::Play, SET(c.seed_given = true; c.seed = 1), ""},
    {"an option after '--' is a word", {"--", "--help"}, CommandAction::Invalid, none,
     "unexpected argument '--help'"},
    // The seed.
    {"a seed", {"--seed", "42"}, CommandAction::Play, SET(c.seed_given = true; c.seed = 42), ""},
    {"a seed after =", {"--seed=7"}, CommandAction::Play, SET(c.seed_given = true; c.seed = 7), ""},
    {"seed 0", {"--seed", "0"}, CommandAction::Play, SET(c.seed_given = true), ""},
    {"the largest seed", {"--seed", "4294967295"}, CommandAction::Play,
     SET(c.seed_given = true; c.seed = 4294967295u), ""},
    {"the last seed given counts", {"--seed", "1", "--seed", "2"}, CommandAction::Play,
     SET(c.seed_given = true; c.seed = 2), ""},
    {"a seed without its number", {"--seed"}, CommandAction::Invalid, none, "option '--seed' needs N"},
    {"a seed that is a word", {"--seed", "seven"}, CommandAction::Invalid, none, "not 'seven'"},
    {"a negative seed", {"--seed", "-3"}, CommandAction::Invalid, none, "not '-3'"},
    {"a seed with a tail", {"--seed", "12abc"}, CommandAction::Invalid, none, "not '12abc'"},
    {"a seed past 32 bits", {"--seed", "4294967296"}, CommandAction::Invalid, none, "not '4294967296'"},
    {"a seed of many digits", {"--seed", "000000000001"}, CommandAction::Invalid, none, "not"},
    {"an empty seed", {"--seed="}, CommandAction::Invalid, none, "not ''"},
    // The window's scale.
    {"scale 1.5", {"--scale", "1.5"}, CommandAction::Play, SET(c.scale_given = true; c.scale = 1.5), ""},
    {"scale 4", {"--scale=4"}, CommandAction::Play, SET(c.scale_given = true; c.scale = 4), ""},
    {"scale written 2.0", {"--scale", "2.0"}, CommandAction::Play, SET(c.scale_given = true; c.scale = 2), ""},
    {"a scale not offered", {"--scale", "5"}, CommandAction::Invalid, none,
     "option '--scale' takes 1, 1.5, 2, 2.5, 3 or 4, not '5'"},
    {"a scale between the offered ones", {"--scale", "1.25"}, CommandAction::Invalid, none, "not '1.25'"},
    {"a scale that is a word", {"--scale", "big"}, CommandAction::Invalid, none, "not 'big'"},
    {"a scale in exponent form", {"--scale", "2e0"}, CommandAction::Invalid, none, "not '2e0'"},
    {"a scale without its number", {"--scale"}, CommandAction::Invalid, none, "needs S"},
    // Sound, a modder's data, recording and replaying.
    {"mute", {"--mute"}, CommandAction::Play, SET(c.mute = true), ""},
    {"mute takes no value", {"--mute=yes"}, CommandAction::Invalid, none, "option '--mute' takes no argument"},
    {"a data folder", {"--data", "mods/gamedata"}, CommandAction::Play,
     SET(c.data_dir_given = true; c.data_dir = "mods/gamedata"), ""},
    {"a data folder after =", {"--data=/tmp/d"}, CommandAction::Play, SET(c.data_dir_given = true; c.data_dir = "/tmp/d"),
     ""},
    {"an empty data folder", {"--data="}, CommandAction::Invalid, none, "option '--data' needs DIR"},
    {"a data folder missing", {"--data"}, CommandAction::Invalid, none, "option '--data' needs DIR"},
    {"record", {"--record", "game.rec"}, CommandAction::Play, SET(c.record_given = true; c.record_file = "game.rec"),
     ""},
    {"replay", {"--replay", "game.rec"}, CommandAction::Play, SET(c.replay_given = true; c.replay_file = "game.rec"),
     ""},
    {"replay without a window", {"--headless", "--replay", "g.rec"}, CommandAction::Play,
     SET(c.replay_given = true; c.replay_file = "g.rec"; c.headless = true), ""},
    {"record without its file", {"--record"}, CommandAction::Invalid, none, "option '--record' needs FILE"},
    {"record into an empty name", {"--record="}, CommandAction::Invalid, none, "option '--record' needs FILE"},
    {"record and replay together", {"--record", "a", "--replay", "b"}, CommandAction::Invalid, none,
     "'--record' and '--replay' cannot be used together"},
    {"headless alone", {"--headless"}, CommandAction::Invalid, none, "'--headless' works only with --replay"},
    {"headless while recording", {"--headless", "--record", "a"}, CommandAction::Invalid, none,
     "works only with --replay"},
    // The data check.
    {"check the game's own data", {"--check"}, CommandAction::Check, none, ""},
    {"check a folder", {"--check", "mods/gamedata"}, CommandAction::Check,
     SET(c.check_dir_given = true; c.check_dir = "mods/gamedata"), ""},
    {"check a folder after =", {"--check=/tmp/data"}, CommandAction::Check,
     SET(c.check_dir_given = true; c.check_dir = "/tmp/data"), ""},
    {"check followed by an option", {"--check", "--seed", "5"}, CommandAction::Check,
     SET(c.seed_given = true; c.seed = 5), ""},
    {"check the data folder", {"--check", "--data", "m"}, CommandAction::Check,
     SET(c.data_dir_given = true; c.data_dir = "m"), ""},
    {"check two different folders", {"--check", "a", "--data", "b"}, CommandAction::Invalid, none,
     "'--check' and '--data' name two different folders"},
    {"check with an empty folder", {"--check="}, CommandAction::Invalid, none, "needs GAMEDATA_DIR"},
    {"check with two folders", {"--check", "a", "b"}, CommandAction::Invalid, none, "unexpected argument 'b'"},
    {"help takes no argument", {"--help=me"}, CommandAction::Invalid, none, "option '--help' takes no argument"},
};
#undef SET

// Uses EXPECT throughout, so one wrong row is reported and the remaining rows still run.
TEST(CommandLine, EveryFormOfTheOptions) {
  for (const Case& c : cases) {
    CommandLine command = parse(c.words);
    // Printing the error here shows why a line that should have been accepted was turned down.
    EXPECT_EQ(command.action, c.action) << c.what << ": " << command.error;
    // For a refused line the other fields are not compared, so the parser may have filled some of
    // them before it met the fault.
    if (c.action == CommandAction::Invalid) {
      EXPECT_NE(command.error.find(c.error_part), std::string::npos) << c.what << ": " << command.error;
      continue;
    }
    // Starts with the defaults of the struct itself. The row for seed 0 sets just seed_given and
    // so relies on the default seed being 0.
    CommandLine want;
    c.set(want);
    EXPECT_EQ(command.error, "") << c.what;
    EXPECT_EQ(command.seed_given, want.seed_given) << c.what;
    EXPECT_EQ(command.seed, want.seed) << c.what;
    EXPECT_EQ(command.scale_given, want.scale_given) << c.what;
    // Exact comparison works here because 1.5, 2 and 4 have exact binary values.
    EXPECT_EQ(command.scale, want.scale) << c.what;
    EXPECT_EQ(command.mute, want.mute) << c.what;
    // Tells a bare --check from one with a folder. "--check mods/gamedata" and "--check=/tmp/data"
    // both set it, while in "--check --seed 5" the next word is an option and must not be taken as
    // the folder.
    EXPECT_EQ(command.check_dir_given, want.check_dir_given) << c.what;
    EXPECT_EQ(command.check_dir, want.check_dir) << c.what;
    // With "--check --data m" the folder arrives here and check_dir stays unset; the two are not
    // merged by the parser.
    EXPECT_EQ(command.data_dir_given, want.data_dir_given) << c.what;
    EXPECT_EQ(command.data_dir, want.data_dir) << c.what;
    EXPECT_EQ(command.record_given, want.record_given) << c.what;
    EXPECT_EQ(command.record_file, want.record_file) << c.what;
    EXPECT_EQ(command.replay_given, want.replay_given) << c.what;
    EXPECT_EQ(command.replay_file, want.replay_file) << c.what;
    EXPECT_EQ(command.headless, want.headless) << c.what;
  }
}

// getopt keeps state between calls: a second reading of a line must not depend on the first.
TEST(CommandLine, ReadingTwiceGivesTheSameAnswer) {
  // The refused line comes first in a round, so the good line is read right after an error, and
  // the second round begins right after a good line.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(parse({"--bogus"}).action, CommandAction::Invalid);
    CommandLine command = parse({"--seed", "8", "--mute"});
    EXPECT_EQ(command.action, CommandAction::Play) << command.error;
    EXPECT_EQ(command.seed, 8u);
  }
}

// On /dev/full every write fails for lack of space, but stdio may first take the text into its
// buffer. write_whole_text therefore has to push the text out before it answers, or the loss would
// pass unnoticed.
TEST(CommandLine, TextThatCannotBeWrittenIsAFailure) {
  FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  EXPECT_FALSE(write_whole_text(help_text("pipwold"), full));
  std::fclose(full);
  FILE* null = std::fopen("/dev/null", "w");
  ASSERT_NE(null, nullptr);
  EXPECT_TRUE(write_whole_text(version_text(), null));
  std::fclose(null);
}

TEST(CommandLine, HelpListsEveryOptionUnderTheUsageLine) {
  std::string help = help_text("pipwold");
  // rfind with position 0 can match at the very start alone: it gives 0 when the help begins with
  // the usage text and npos otherwise.
  EXPECT_EQ(help.rfind(usage_text("pipwold"), 0), 0u) << help;
  // The placeholders are part of the match; the errors in the table use the same ones, as in
  // "needs DIR".
  for (const char* option : {"--seed N", "--scale S", "--mute", "--data DIR", "--record FILE", "--replay FILE",
                             "--headless", "--check [GAMEDATA_DIR]", "-h, --help", "--version"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  // The line break and the six spaces of indentation are matched as well, so rewrapping this
  // paragraph of the help means changing the test.
  EXPECT_NE(help.find("checks a gamedata folder: prints every problem, exits 0 clean, 1 repairs,\n"
                      "      2 cannot start"),
            std::string::npos);
  for (const char* key : {"Ctrl+Plus / Ctrl+Minus", "M turns sound", "F sets the fast pace", "F1 shows the rules",
                          "Escape ends the game from every screen"})
    EXPECT_NE(help.find(key), std::string::npos) << key;
  // Every line fits a terminal of 80 columns.
  for (size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
}

TEST(CommandLine, UsageNamesTheProgramItWasGivenAndWrapsUnderIt) {
  // "Usage: " takes 7 columns, the name 18 and the space after it 1, so the following lines are
  // indented by 26. A shorter name must give a smaller indent, which is why the test does not use
  // plain pipwold.
  EXPECT_EQ(usage_text("pipwold-fullscreen"),
            "Usage: pipwold-fullscreen [--seed N] [--scale S] [--mute] [--data DIR]\n"
            "                          [--record FILE] [--replay FILE] [--headless]\n"
            "                          [--check [GAMEDATA_DIR]] [--help] [--version]\n");
}

TEST(CommandLine, VersionIsTheProjectsVersion) {
  std::string version = version_text();
  EXPECT_EQ(version.rfind("Pipwold ", 0), 0u);
  EXPECT_NE(version, "Pipwold unknown\n");
  // Without a final newline the shell's prompt would follow on the same line.
  EXPECT_EQ(version.back(), '\n');
  // The newline in front makes the match count only at the beginning of a later line.
  EXPECT_NE(version.find("\nCopyright (C) "), std::string::npos) << version;
  EXPECT_NE(version.find("\nLicense GPLv3+: GNU GPL version 3 or later"), std::string::npos) << version;
  EXPECT_NE(version.find("There is NO WARRANTY"), std::string::npos) << version;
}

}  // namespace
