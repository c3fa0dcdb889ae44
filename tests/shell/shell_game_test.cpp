// shell_game_test.cpp -- whole games through the real frame loop: a Small Map won site by site,
// and a party wiped out, each ending back on the title.
#include <allegro.h>

#include <deque>

#include "map/random.h"
#include "shell/shell_fixture.h"

namespace {

class ShellGameTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    use_rosters(3, 2);
  }

  // The first road to take towards the nearest unexplored site, found breadth first.
  int next_step() {
    int from = shell.current_site->index;
    int count = world_map.site_count;
    std::vector<int> came_from(count, -1);
    std::deque<int> queue{from};
    came_from[from] = from;
    while (!queue.empty()) {
      int site = queue.front();
      queue.pop_front();
      if (!world_map.sites[site].explored) {
        while (came_from[site] != from) site = came_from[site];
        return site;
      }
      for (int j = 0; j < count; ++j)
        if (world_map.roads[site][j].road && came_from[j] < 0) {
          came_from[j] = site;
          queue.push_back(j);
        }
    }
    return -1;
  }

  // From the map: walk onto a site, leave the hero screen with a key, and enter the battle.
  void enter_battle_at(int slot) {
    const MapSite& site = world_map.sites[slot];
    advance_retrace(DOUBLE_CLICK_TICKS);  // past a double click of the press that led to the map
    frame(site.x, site.y, 0);
    frame(site.x, site.y, 1);
    ASSERT_EQ(shell.current_screen, HeroScreen);
    queue_key(KEY_SPACE);
    frame(site.x, site.y, 0);
    ASSERT_EQ(shell.current_screen, BattleScreen);
  }

  // Plays the battle to its end: every die of the losing side is taken.
  void finish_battle(bool hero_wins) {
    Fighter* loser = hero_wins ? battle.enemy : battle.hero;
    for (DieSpec& die : loser->dice) die.captured = true;
    // The board holds for a second before the outcome.
    for (int ticks = 0; ticks <= END_HOLD_TICKS + 10 && shell.current_screen == BattleScreen; ticks += 10) {
      frame(790, 590, 0);
      retrace_count += 10;
    }
    ASSERT_EQ(shell.current_screen, OutcomeScreen);
  }

  void start_small_map() {
    title.menu_index = 0;
    queue_key(KEY_ENTER);
    frame(790, 590, 0);
    ASSERT_EQ(shell.current_screen, MapScreen);
    ASSERT_EQ(world_map.site_count, 8);
  }
};

TEST_F(ShellGameTest, SmallMapIsWonWhenTheSeventhNewSiteFalls) {
  seed_random(2024);
  start_small_map();
  int wins = 0, new_sites = 0;
  while (shell.current_screen == MapScreen) {
    int target = next_step();
    ASSERT_GE(target, 0);
    bool fresh = !world_map.sites[target].explored;
    enter_battle_at(target);
    finish_battle(true);
    ++wins;
    new_sites += fresh;
    EXPECT_EQ(shell.battle_result, Won);
    EXPECT_EQ(shell.current_site, &world_map.sites[target]);
    EXPECT_EQ(shell.map_explored, new_sites == 7);
    queue_key(KEY_A);
    frame(790, 590, 0);
    ASSERT_LT(wins, 30);
  }
  EXPECT_EQ(shell.current_screen, TitleScreen);
  EXPECT_EQ(new_sites, 7);
  // Every win but the last brought a recruit.
  EXPECT_EQ(static_cast<int>(shell.party.size()), 1 + wins - 1);
  EXPECT_EQ(shell.recruit, nullptr);
  EXPECT_NE(shell.outcome_message.find("you've won the game!\n"), std::string::npos);
}

TEST_F(ShellGameTest, LosingTheOnlyHeroEndsOnTheTitleAndANewGameStartsAfresh) {
  seed_random(77);
  start_small_map();
  int neighbour = -1;
  for (int j = 0; j < world_map.site_count && neighbour < 0; ++j)
    if (world_map.roads[0][j].road) neighbour = j;
  ASSERT_GT(neighbour, 0);
  enter_battle_at(neighbour);
  finish_battle(false);
  EXPECT_EQ(shell.battle_result, Lost);
  EXPECT_TRUE(shell.party.empty());
  queue_key(KEY_A);
  frame(790, 590, 0);
  EXPECT_EQ(shell.current_screen, TitleScreen);

  start_small_map();
  EXPECT_EQ(shell.party.size(), 1u);
  EXPECT_EQ(shell.current_site, &world_map.sites[0]);
}

TEST_F(ShellGameTest, QuitFromTheMapAndChoosingAgainMakesANewGame) {
  seed_random(5);
  start_small_map();
  int neighbour = -1;
  for (int j = 0; j < world_map.site_count && neighbour < 0; ++j)
    if (world_map.roads[0][j].road) neighbour = j;
  enter_battle_at(neighbour);
  finish_battle(true);
  queue_key(KEY_A);
  frame(790, 590, 0);
  ASSERT_EQ(shell.party.size(), 2u);
  advance_retrace(DOUBLE_CLICK_TICKS);
  frame(200, 30, 0);
  frame(200, 30, 1);
  ASSERT_EQ(shell.current_screen, TitleScreen);
  set_mouse(790, 590, 0);
  start_small_map();
  EXPECT_EQ(shell.party.size(), 1u);
  EXPECT_EQ(world_map.sites[neighbour].explored, 0);
}

}  // namespace
