// data_path.cpp -- where the game's data files are: one folder, "gamedata" in the working directory
// unless the player named another (--data), and every data path built from it.
#include <string>

#include "media/media.h"

namespace {

std::string folder = "gamedata";

}  // namespace

void set_data_folder(const std::string& dir) {
  folder = dir.empty() ? "gamedata" : dir;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
}

const std::string& data_folder() { return folder; }

std::string data_path(const std::string& name) { return folder + "/" + name; }
