// test_main.cpp -- runs every test with headless Allegro, beside the game's gamedata.
#include <gtest/gtest.h>

#include "support/headless.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  init_headless_allegro();
  return RUN_ALL_TESTS();
}
