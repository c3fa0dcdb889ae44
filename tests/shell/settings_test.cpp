// settings_test.cpp -- the settings file: missing, broken in each way a hand or a crash can break
// it, written and read back, and replaced by the defaults when broken.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "game/game.h"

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
  std::string folder, path;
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
  ASSERT_TRUE(save_settings(path, chosen));
  EXPECT_EQ(load_settings(path), chosen);
  EXPECT_NE(access((path + ".new").c_str(), F_OK), 0) << "the temporary file is renamed away";
}

TEST_F(SettingsFile, HandWrittenLinesAreRead) {
  write("# mine\n\n  scale=3 \nsound = off\r\nvolume = 0\nfast_pace = on\nwindow_colour = blue\n");
  Settings read = load_settings(path);
  EXPECT_EQ(read.scale, 3.0);
  EXPECT_FALSE(read.sound_on);
  EXPECT_EQ(read.volume, 0);
  EXPECT_TRUE(read.fast_pace) << "a key the game does not know is skipped, the rest still read";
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
  std::string text;
};

TEST_F(SettingsFile, BrokenFilesGiveTheDefaultsAndAreReplaced) {
  const BrokenCase cases[] = {
      {"no equals sign", "scale 2\n"},
      {"a scale the window does not offer", "scale = 1.75\n"},
      {"a scale with trailing letters", "scale = 2x\n"},
      {"a volume out of range", "volume = 256\n"},
      {"a negative volume", "volume = -1\n"},
      {"a yes/no that is neither", "sound = maybe\n"},
      {"a full-screen picture that is neither", "fullscreen_picture = blurry\n"},
      {"an empty key", "= on\n"},
      {"a NUL byte", std::string("sound = on\0\n", 12)},
      {"too large", std::string(5000, '#')},
  };
  for (const BrokenCase& c : cases) {
    write(c.text);
    EXPECT_EQ(load_settings(path), Settings{}) << c.what;
    EXPECT_EQ(read(), format_settings(Settings{})) << c.what << ": the broken file is replaced";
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
  std::string config = saved_config ? saved_config : "", home = saved_home ? saved_home : "";
  setenv("XDG_CONFIG_HOME", "/x/config", 1);
  EXPECT_EQ(settings_path(), "/x/config/pipwold/settings");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // a relative path is ignored, as the XDG rules say
  setenv("HOME", "/home/p", 1);
  EXPECT_EQ(settings_path(), "/home/p/.config/pipwold/settings");
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  EXPECT_EQ(settings_path(), "");
  if (saved_config) setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  if (saved_home) setenv("HOME", home.c_str(), 1);
}

}  // namespace
