// outcome_screen_test.cpp -- what each battle result does to the party and the map, the exact
// sentences, the panel shown, and the screen that follows.
#include <allegro.h>

#include <cstdio>
#include <string>

#include "map/random.h"
#include "shell/shell_fixture.h"

namespace {

// Runs battle results through apply_battle_result and checks the party, the map, the printed text,
// the sentence and the pixels that follow. The fixture joins three sites in a chain, with the
// party on site 0 and the fight over site 1, so a win completes the map only if a test has marked
// site 2 explored. A test picks the party and battle.hero first, then calls apply, and reads the
// effects from shell and world_map. Leaving the screen leads to the map, or to the title once the
// party is empty or the map is explored.
class OutcomeTest : public ShellTest {
 protected:
  // The names are fixed because the expected sentences spell them out. battle.hero is left to the
  // tests, since it has to match the party member who fights.
  void SetUp() override {
    ShellTest::SetUp();
    use_rosters(3, 1);
    heroes[0]->name = "Ada";
    heroes[1]->name = "Bram";
    heroes[2]->name = "Cole";
    enemies[0]->name = "Grub";
    make_map({{200, 100}, {400, 100}, {600, 100}}, {{0, 1}, {1, 2}});
    world_map.sites[0].explored = 1;
    shell.current_site = &world_map.sites[0];
    shell.target_site = &world_map.sites[1];
    shell.current_screen = OutcomeScreen;
    battle.enemy = enemies[0];
  }

  // Applies a result as the battle screen does, and returns what it printed.
  std::string apply(BattleResult result) {
    // Stored in shell as well as passed on: the heading is drawn from shell.battle_result, as
    // HeadingNamesTheResult relies on.
    shell.battle_result = result;
    testing::internal::CaptureStdout();
    apply_battle_result(result);
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
};

// In the lost row with two heroes Ada leaves, Bram takes slot 0 and the console names him as the
// next hero; with a party of one nobody is left to name, so that line is missing.
TEST_F(OutcomeTest, EverySentenceIsComposedExactly) {
  struct Row {
    const char* what;
    BattleResult result;
    int party_size;
    bool last_site;
    const char* message;
    const char* printed;
  } rows[] = {
      {"won, map not complete", Won, 1, false,
       "Ada defeats the pathetic Grub, woot.  Impressed with your prowess, Cole offers to join your party!",
       "Player wins!\n"},
      {"won, map complete", Won, 1, true,
       "Ada defeats the pathetic Grub, woot.   You've explored the entire map! Congratulations, you've won "
       "the game!\n",
       "Player wins!\n"},
      {"lost, heroes left", Lost, 2, false,
       "Ada is no match for Grub. You have one less hero in your party, loser.", "Enemy wins\nHero is Bram\n"},
      {"lost, no hero left", Lost, 1, false,
       "Ada is no match for Grub. You're all out of heros. You lost the damn game!", "Enemy wins\n"},
      {"draw", Draw, 1, false, "That was a waste of time.", "Draw!\n"},
  };
  for (const Row& row : rows) {
    shell.party.assign(heroes.begin(), heroes.begin() + row.party_size);
    shell.party_index = 0;
    battle.hero = heroes[0];
    // With site 0 already explored, this flag decides whether winning site 1 completes the map.
    world_map.sites[2].explored = row.last_site;
    // The first row's win marks site 1, so the mark is taken off again before the next battle.
    world_map.sites[1].explored = 0;
    shell.outcome_message = "an earlier battle";
    feed_random({r_for_index(2, 3)});  // the recruit, if any: Cole
    EXPECT_EQ(apply(row.result), row.printed) << row.what;
    EXPECT_EQ(shell.outcome_message, row.message) << row.what;
    // The win that completes the map draws no number, so the fed one may be left over; reseeding
    // starts the next row afresh.
    seed_random(1234);
  }
}

// Index 0 of 3 picks Ada although she is already the party's one member: the draw does not leave
// out heroes in the party, so the same pointer can stand in it twice. Code that looks up a member
// by pointer must allow for that.
TEST_F(OutcomeTest, WinMovesThePartyAndRecruitsFromTheWholeRoster) {
  shell.party = {heroes[0]};
  battle.hero = heroes[0];
  feed_random({r_for_index(0, 3)});  // the hero who fought joins a second time
  apply(Won);
  EXPECT_EQ(shell.current_site, &world_map.sites[1]);
  EXPECT_EQ(world_map.sites[1].explored, 1);
  // Site 2 is still unexplored, so this win does not finish the map.
  EXPECT_FALSE(shell.map_explored);
  EXPECT_EQ(shell.recruit, heroes[0]);
  EXPECT_EQ(shell.party, (std::vector<Fighter*>{heroes[0], heroes[0]}));
  queue_key(KEY_A);
  frame(0, 0, 0);
  EXPECT_EQ(shell.current_screen, MapScreen);
}

// Recruiting depends on the map being unfinished, not on the site being new: site 1 is explored
// beforehand, site 2 is not.
TEST_F(OutcomeTest, WinOnAnExploredSiteStillRecruits) {
  shell.party = {heroes[0]};
  battle.hero = heroes[0];
  world_map.sites[1].explored = 1;
  apply(Won);
  EXPECT_EQ(shell.current_site, &world_map.sites[1]);
  EXPECT_EQ(shell.party.size(), 2u);
  EXPECT_NE(shell.recruit, nullptr);
}

TEST_F(OutcomeTest, WinThatCompletesTheMapRecruitsNobodyAndEndsTheGame) {
  shell.party = {heroes[0]};
  battle.hero = heroes[0];
  // Stands for the recruit of an earlier win; the null expected below shows that a win without a
  // recruit clears it.
  shell.recruit = heroes[1];
  world_map.sites[2].explored = 1;
  // An unchanged count shows that no recruit was drawn and then dropped.
  long long draws = random_draw_count();
  apply(Won);
  EXPECT_TRUE(shell.map_explored);
  EXPECT_EQ(shell.recruit, nullptr);
  EXPECT_EQ(shell.party.size(), 1u);
  EXPECT_EQ(random_draw_count(), draws);
  // No panel: the middle of where it would stand shows the backdrop.
  draw_outcome_screen(back_buffer);
  EXPECT_EQ(pixel_at(back_buffer, 400, 540), backdrop_colour());
  queue_key(KEY_A);
  frame(0, 0, 0);
  EXPECT_EQ(shell.current_screen, TitleScreen);
}

// The gap is filled by the last member instead of shifting the rest, so the order can change:
// losing slot 0 of {0, 1, 2} gives {2, 1}, while losing slot 2 just shortens the party.
// party_index goes back to 0 in all three rows, so the next hero is whoever then stands in slot 0:
// Cole, Ada, Ada.
TEST_F(OutcomeTest, LossMovesTheLastMemberIntoTheGap) {
  struct Row {
    const char* what;
    int index;
    std::vector<int> after;
  } rows[] = {{"first of three", 0, {2, 1}}, {"second of three", 1, {0, 2}}, {"last of three", 2, {0, 1}}};
  for (const Row& row : rows) {
    shell.party = {heroes[0], heroes[1], heroes[2]};
    shell.party_index = row.index;
    battle.hero = heroes[row.index];
    std::string printed = apply(Lost);
    std::vector<Fighter*> expected;
    for (int i : row.after) expected.push_back(heroes[i]);
    EXPECT_EQ(shell.party, expected) << row.what;
    EXPECT_EQ(shell.party_index, 0) << row.what;
    EXPECT_EQ(printed, "Enemy wins\nHero is " + expected[0]->name + "\n") << row.what;
    EXPECT_EQ(shell.current_site, &world_map.sites[0]) << row.what;
    EXPECT_EQ(world_map.sites[1].explored, 0) << row.what;
  }
}

TEST_F(OutcomeTest, LossShowsTheWinnerAndLeadsBackToTheMap) {
  shell.party = {heroes[0], heroes[1]};
  battle.hero = heroes[0];
  apply(Lost);
  draw_outcome_screen(back_buffer);
  // One pixel of the panel is compared with the portrait's corner, which holds as long as the test
  // portrait has the same colour at both places.
  EXPECT_EQ(pixel_at(back_buffer, 400, 540), pixel_at(enemies[0]->portrait, 0, 0));
  queue_key(KEY_A);
  frame(0, 0, 0);
  EXPECT_EQ(shell.current_screen, MapScreen);
}

TEST_F(OutcomeTest, LosingTheLastHeroEndsTheGame) {
  shell.party = {heroes[0]};
  battle.hero = heroes[0];
  apply(Lost);
  EXPECT_TRUE(shell.party.empty());
  frame(0, 0, 0);
  EXPECT_EQ(shell.current_screen, OutcomeScreen) << "no key yet";
  queue_key(KEY_A);
  frame(0, 0, 0);
  EXPECT_EQ(shell.current_screen, TitleScreen);
}

TEST_F(OutcomeTest, DrawReplacesTheMessageAndShowsNoPanel) {
  shell.party = {heroes[0], heroes[1]};
  shell.party_index = 1;
  battle.hero = heroes[1];
  // The win comes first so that the draw finds an old sentence to replace, and a larger party and
  // a new site to leave alone.
  apply(Won);
  ASSERT_NE(shell.outcome_message.find("woot"), std::string::npos);
  std::vector<Fighter*> party = shell.party;
  MapSite* site = shell.current_site;
  apply(Draw);
  EXPECT_EQ(shell.outcome_message, "That was a waste of time.");
  EXPECT_EQ(shell.party, party);
  // Still 1, where a loss would have set it to 0.
  EXPECT_EQ(shell.party_index, 1);
  EXPECT_EQ(shell.current_site, site);
  draw_outcome_screen(back_buffer);
  EXPECT_EQ(pixel_at(back_buffer, 400, 540), backdrop_colour());
  queue_key(KEY_A);
  frame(0, 0, 0);
  EXPECT_EQ(shell.current_screen, MapScreen);
}

// A fresh click leaves the screen for where a key leads; a button held down from the battle does not.
TEST_F(OutcomeTest, AFreshClickGoesOnAsAKeyDoes) {
  struct Row {
    const char* what;
    int party_size;
    bool map_explored;
    GameScreen next;
  } rows[] = {
      {"the game goes on", 2, false, MapScreen},
      {"the party is gone", 0, false, TitleScreen},
      {"the map is explored", 1, true, TitleScreen},
  };
  for (const Row& row : rows) {
    for (bool by_key : {true, false}) {
      SCOPED_TRACE(std::string(row.what) + (by_key ? ", key" : ", click"));
      shell.party.assign(heroes.begin(), heroes.begin() + row.party_size);
      shell.map_explored = row.map_explored;
      shell.current_screen = OutcomeScreen;
      reset_frame_input();  // the screen the row before entered holds nothing back here
      // Held down since the battle ended: nothing happens, however long.
      set_previous_frame_buttons(1);  // the battle's last frame saw it down
      frame(400, 300, 1);
      frame(400, 300, 1);
      EXPECT_EQ(shell.current_screen, OutcomeScreen);
      frame(400, 300, 0);
      EXPECT_EQ(shell.current_screen, OutcomeScreen);
      if (by_key) {
        queue_key(KEY_A);
        frame(400, 300, 0);
      } else {
        frame(400, 300, 1);
      }
      EXPECT_EQ(shell.current_screen, row.next);
    }
  }
}

TEST_F(OutcomeTest, TheHintSaysHowToGoOnAndCoversNothing) {
  shell.party = {heroes[0], heroes[1]};
  battle.hero = heroes[0];
  apply(Lost);
  draw_outcome_screen(back_buffer);
  // The hint, dim gold, lies in the bottom right corner: right of the panel's dice column (which
  // ends at x 543) and above the backdrop's frame line at y 583.
  const Rgb hint{200, 150, 50};
  // More than 50 exact matches within x 551 to 782 and y 541 to 582 show that there is text; a
  // single match elsewhere fails the test.
  int inside = 0, outside = 0;
  for (int y = 0; y < SCREEN_HEIGHT; ++y)
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
      if (!(pixel_at(back_buffer, x, y) == hint)) continue;
      (x > 550 && x < 783 && y > 540 && y < 583 ? inside : outside) += 1;
    }
  EXPECT_GT(inside, 50);
  EXPECT_EQ(outside, 0);
}

TEST_F(OutcomeTest, HeadingNamesTheResult) {
  // The gold heading at (400, 30), height 50; only its presence is checked for each result.
  for (BattleResult result : {Won, Lost, Draw}) {
    shell.battle_result = result;
    // An empty sentence cannot add gold pixels to the count.
    shell.outcome_message.clear();
    draw_outcome_screen(back_buffer);
    int gold = 0;
    for (int y = 30; y < 80; ++y)
      for (int x = 250; x < 550; ++x) gold += pixel_at(back_buffer, x, y) == Rgb{255, 200, 50};
    EXPECT_GT(gold, 0) << result;
  }
}

}  // namespace
