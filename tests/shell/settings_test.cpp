// settings_test.cpp -- the settings file: missing, broken in each way a hand or a crash can break
// it, unreadable, a link, written and read back; a change rewrites its own key alone; two games
// saving at once; numbers read alike in the file and on the command line.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/app.h"
#include "game/game.h"
#include "screens/screens.h"
#include "support/settings_race.h"

namespace {

class SettingsFile : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pipwold-settings-XXXXXX";
    folder = mkdtemp(pattern);
    path = folder + "/pipwold/settings";
  }
  void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }
  void write(const std::string& text) {
    mkdir((folder + "/pipwold").c_str(), 0755);
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string read() {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  std::set<std::string> names_in(const std::string& dir) {
    std::set<std::string> names;
    DIR* listing = opendir(dir.c_str());
    while (dirent* entry = listing ? readdir(listing) : nullptr)
      if (entry->d_name[0] != '.') names.insert(entry->d_name);
    if (listing) closedir(listing);
    return names;
  }
  // Runs the game's settings code with XDG_CONFIG_HOME pointing at this folder.
  void use_as_config_home() {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    saved_config = saved ? saved : "";
    had_config = saved != nullptr;
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  }
  void restore_config_home() {
    if (had_config) setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
  }
  std::string folder, path, saved_config;
  bool had_config = false;
};

TEST_F(SettingsFile, MissingGivesTheDefaultsAndWritesNothing) {
  EXPECT_EQ(load_settings(path), Settings{});
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST_F(SettingsFile, WrittenAndReadBackMakesTheFolder) {
  Settings chosen;
  chosen.scale = 2.5;
  chosen.sound_on = false;
  chosen.volume = 17;
  chosen.fast_pace = true;
  chosen.fullscreen_sharp = true;
  chosen.hero_screen_keys = true;
  ASSERT_TRUE(save_settings(path, chosen));
  EXPECT_EQ(load_settings(path), chosen);
  EXPECT_EQ(names_in(folder + "/pipwold"), (std::set<std::string>{"settings", "settings.lock"}))
      << "the temporary file is renamed away";
}

TEST_F(SettingsFile, HandWrittenLinesAreRead) {
  write("# mine\n\n  scale=3 \nsound = off\r\nvolume = 0\nfast_pace = on\nwindow_colour = blue\nhero_screen_keys = on\n");
  Settings read = load_settings(path);
  EXPECT_EQ(read.scale, 3.0);
  EXPECT_FALSE(read.sound_on);
  EXPECT_EQ(read.volume, 0);
  EXPECT_TRUE(read.fast_pace) << "a key the game does not know is skipped, the rest still read";
  EXPECT_TRUE(read.hero_screen_keys);
}

// A file from before the full-screen choice keeps the filled default; each word reads as itself.
TEST_F(SettingsFile, TheFullScreenPictureIsFilledUnlessTheFileSaysSharp) {
  write("scale = 2\n");
  EXPECT_FALSE(load_settings(path).fullscreen_sharp);
  write("fullscreen_picture = filled\n");
  EXPECT_FALSE(load_settings(path).fullscreen_sharp);
  write("fullscreen_picture = sharp\n");
  EXPECT_TRUE(load_settings(path).fullscreen_sharp);
}

struct BrokenCase {
  const char* what;
  std::string bad_line;
};

// One bad line among good ones: its key keeps its default, every other key is read, and the file is
// left as the player wrote it.
TEST_F(SettingsFile, ABadLineFallsBackAloneAndTheFileIsLeftAlone) {
  const BrokenCase cases[] = {
      {"no equals sign", "scale 2"},
      {"a scale the window does not offer", "scale = 1.75"},
      {"a newer game's scale", "scale = 5"},
      {"a scale with trailing letters", "scale = 2x"},
      {"a scale in hexadecimal", "scale = 0x1p1"},
      {"a volume out of range", "volume = 999999"},
      {"a negative volume", "volume = -1"},
      {"a yes/no that is neither", "sound = maybe"},
      {"a full-screen picture that is neither", "fullscreen_picture = blurry"},
      {"hero screen keys neither on nor off", "hero_screen_keys = 1"},
      {"an empty key", "= on"},
      {"a NUL byte", std::string("sound = o\0n", 11)},
      {"binary noise", "\x89PNG\r\n\x1a"},
  };
  for (const BrokenCase& c : cases) {
    const std::string text = "scale = 2\nvolume = 17\n" + c.bad_line + "\nfast_pace = on\nsound = off\n";
    write(text);
    Settings read = load_settings(path);
    Settings expected;
    expected.scale = 2.0;  // a bad scale line after "scale = 2" leaves it 2
    expected.volume = 17;
    expected.fast_pace = true;
    expected.sound_on = false;
    EXPECT_EQ(read, expected) << c.what << ": the good lines are still read";
    EXPECT_EQ(this->read(), text) << c.what << ": the file is left as the player wrote it";
    std::string why;
    Settings parsed;
    EXPECT_FALSE(parse_settings(text, parsed, &why)) << c.what;
    EXPECT_EQ(why.rfind("line 3: ", 0), 0u) << c.what << ": " << why;
  }
}

TEST_F(SettingsFile, ABadLineSaysWhatItsKeyTakesAndWhatItStays) {
  std::vector<SettingsProblem> problems;
  read_settings_text("# mine\nvolume = 999999\nsound = maybe\nscale = 0x1p1\n", problems);
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0].line, 2);
  EXPECT_EQ(problems[0].what, "volume = 999999: volume takes a whole number from 0 to 255; it stays 200");
  EXPECT_EQ(problems[1].what, "sound = maybe: sound takes on or off; it stays on");
  EXPECT_EQ(problems[2].what, "scale = 0x1p1: scale takes auto, 1, 1.5, 2, 2.5, 3 or 4; it stays auto");
}

TEST_F(SettingsFile, AFileOfNoiseSaysFiveLinesAndHowManyMore) {
  std::string noise;
  for (int i = 0; i < 40; ++i) noise += "=\n";
  write(noise);
  testing::internal::CaptureStderr();
  load_settings(path);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 6) << said;
  EXPECT_NE(said.find(path + ": 35 more lines the game can't read; skipped\n"), std::string::npos) << said;
}

TEST_F(SettingsFile, TooLargeOrNotReadIsLeftAlone) {
  const std::string large(5000, '#');
  write(large);
  EXPECT_EQ(load_settings(path), Settings{});
  EXPECT_EQ(read(), large) << "a file too large to be settings is not the game's to replace";
}

// Someone else's file, or one its owner locked (chmod 000): it is refused, reported, and never
// replaced, neither at start nor by a key. As root, the check runs as nobody, whom the mode stops.
TEST_F(SettingsFile, AnUnreadableFileIsLeftAloneAndReported) {
  const std::string text = "sound = off\nfast_pace = on\n";
  write(text);
  chmod(folder.c_str(), 0777);
  chmod((folder + "/pipwold").c_str(), 0777);
  chmod(path.c_str(), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
    use_as_config_home();
    testing::internal::CaptureStderr();
    const Settings read = load_settings(path);
    settings = read;
    settings.fast_pace = true;
    remember_setting(SettingKey::FastPace);
    const std::string said = testing::internal::GetCapturedStderr();
    int fault = 0;
    if (!(read == Settings{})) fault |= 1;
    if (said.find(path + ": can't read the settings (Permission denied); using the defaults, the file left as it is") ==
        std::string::npos)
      fault |= 2;
    if (said.find("can't save the settings: Permission denied; left as it is") == std::string::npos) fault |= 4;
    _exit(fault);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "the defaults are used";
  EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "the console says why, once";
  EXPECT_EQ(WEXITSTATUS(status) & 4, 0) << "a key's save says it left the file alone";
  EXPECT_NE(WEXITSTATUS(status), 10) << "could not become nobody";
  chmod(path.c_str(), 0644);
  EXPECT_EQ(read(), text) << "the unreadable file was not replaced";
}

TEST_F(SettingsFile, ALinkIsWrittenThroughToItsTarget) {
  mkdir((folder + "/pipwold").c_str(), 0755);
  mkdir((folder + "/dotfiles").c_str(), 0755);
  struct Case {
    const char* what;
    std::string link_to;  // as the link holds it
    bool target_exists;
  } cases[] = {
      {"a relative link", "../dotfiles/pipwold-settings", true},
      {"an absolute link", folder + "/dotfiles/pipwold-settings", true},
      {"a link to a file not made yet", "../dotfiles/pipwold-settings", false},
  };
  for (const Case& c : cases) {
    const std::string target = folder + "/dotfiles/pipwold-settings";
    unlink(path.c_str());
    unlink(target.c_str());
    if (c.target_exists) std::ofstream(target) << "sound = off\n";
    ASSERT_EQ(symlink(c.link_to.c_str(), path.c_str()), 0) << c.what;
    use_as_config_home();
    settings = load_settings(path);
    settings.fast_pace = true;
    remember_setting(SettingKey::FastPace);
    restore_config_home();
    struct stat info;
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << c.what << ": the link stays a link";
    const Settings kept = load_settings(target);
    EXPECT_TRUE(kept.fast_pace) << c.what << ": the target holds the change";
    EXPECT_EQ(kept.sound_on, !c.target_exists) << c.what << ": and what it held before";
  }
}

// A key rewrites its own line; comments, unknown keys, bad lines of other keys and their order stay.
TEST(SettingsText, AChangeRewritesOnlyItsKey) {
  Settings values;
  values.sound_on = false;
  values.fast_pace = true;
  values.scale = 1.5;
  struct Row {
    const char* what;
    SettingKey key;
    std::string before, after;
  } rows[] = {
      {"one line changed in place", SettingKey::Sound, "# mine\nscale = 2\nsound = on\nvolume = 9\n",
       "# mine\nscale = 2\nsound = off\nvolume = 9\n"},
      {"a missing key added at the end", SettingKey::FastPace, "scale = 2\n", "scale = 2\nfast_pace = on\n"},
      {"a repeated key written once, where it first stood", SettingKey::Sound, "sound = on\nx = 1\n sound=on\n",
       "sound = off\nx = 1\n"},
      {"unknown keys and other keys' bad lines kept", SettingKey::Scale, "colour = blue\nvolume = 999\nscale = 3\n",
       "colour = blue\nvolume = 999\nscale = 1.5\n"},
      {"a last line without its line feed", SettingKey::FastPace, "sound = on", "sound = on\nfast_pace = on\n"},
  };
  for (const Row& row : rows) EXPECT_EQ(with_setting(row.before, row.key, values), row.after) << row.what;
}

// Two games pressing their own keys at once, each saving after every press: every read of the file
// finds it whole, and neither game's choice is ever undone by the other's save.
TEST(SettingsRace, TwoGamesSavingAtOnceLoseNothing) {
  const SettingsRaceCounts counts = race_settings_saves("/tmp", 1000);
  ASSERT_TRUE(counts.ran);
  EXPECT_EQ(counts.corrupt, 0) << "reads of a half-written file";
  EXPECT_EQ(counts.lost, 0) << "choices undone by the other game";
  EXPECT_EQ(counts.save_errors, 0) << "saves that failed: " << counts.first_error;
  EXPECT_FALSE(counts.final_lost);
}

// --mute and --scale hold for their run: the game's settings say so, but a key's save writes only
// its own key, and the file keeps the player's sound and scale.
TEST_F(SettingsFile, ARunsOwnChoicesAreNotSavedByAnotherKey) {
  write("scale = 1\nsound = on\n");
  use_as_config_home();
  settings_remembered = true;
  settings = load_settings(path);
  settings.sound_on = false;  // --mute
  settings.scale = 2.0;       // as a --scale run shows it
  toggle_fast_pace();
  restore_config_home();
  EXPECT_EQ(read(), "scale = 1\nsound = on\nfast_pace = on\n");
  settings = Settings{};
}

// A window scale is one number to the file and the command line alike.
TEST(WindowScale, TheFileAndTheCommandLineReadItAlike) {
  struct Row {
    const char* text;
    double scale;  // 0: refused
  } rows[] = {
      {"2", 2.0},     {"2.5", 2.5},   {"2.50", 2.5},  {"1.0", 1.0},   {"4", 4.0},     {"0x1p1", 0},
      {"2e0", 0},     {"inf", 0},     {"nan", 0},     {"+2", 0},      {"-1", 0},      {"2 x", 0},
      {"2.", 0},      {".5", 0},      {"1.75", 0},    {"5", 0},       {"02", 2.0},    {"2.000000001", 0},
      {"", 0},        {"1..5", 0},    {"２", 0},
  };
  for (const Row& row : rows) {
    std::vector<SettingsProblem> problems;
    const Settings from_file = read_settings_text(std::string("scale = ") + row.text + "\n", problems);
    const char* words[] = {"pipwold", "--scale", row.text};
    const CommandLine command = parse_command_line(3, words);
    const bool file_took = problems.empty() && from_file.scale != 0.0;
    const bool command_took = command.action == CommandAction::Play;
    EXPECT_EQ(file_took, row.scale != 0.0) << "'" << row.text << "' in the file";
    EXPECT_EQ(command_took, row.scale != 0.0) << "'" << row.text << "' on the command line";
    if (row.scale != 0.0) {
      EXPECT_EQ(from_file.scale, row.scale) << row.text;
      EXPECT_EQ(command.scale, row.scale) << row.text;
    }
  }
}

TEST_F(SettingsFile, AFolderInItsPlaceIsRefusedAndLeftAlone) {
  mkdir((folder + "/pipwold").c_str(), 0755);
  mkdir(path.c_str(), 0755);
  EXPECT_EQ(load_settings(path), Settings{});
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_FALSE(save_settings(path, Settings{})) << "a folder is not replaced by the settings";
}

TEST(SettingsPath, FollowsXdgConfigHomeElseHome) {
  const char* saved_config = std::getenv("XDG_CONFIG_HOME");
  const char* saved_home = std::getenv("HOME");
  // The values are copied because setenv may invalidate what getenv returned; afterwards the old
  // pointers serve only to tell whether a variable was set.
  std::string config = saved_config ? saved_config : "", home = saved_home ? saved_home : "";
  setenv("XDG_CONFIG_HOME", "/x/config", 1);
  EXPECT_EQ(settings_path(), "/x/config/pipwold/settings");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // a relative path is ignored, as the XDG rules say
  setenv("HOME", "/home/p", 1);
  EXPECT_EQ(settings_path(), "/home/p/.config/pipwold/settings");
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  EXPECT_EQ(settings_path(), "");
  // A variable that was unset at the start needs nothing here, as both were just unset.
  if (saved_config) setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  if (saved_home) setenv("HOME", home.c_str(), 1);
}

}  // namespace
