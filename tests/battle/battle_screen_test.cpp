// battle_screen_test.cpp -- the real draw_battle/update_battle pair driven frame by frame on a
// memory bitmap with scripted mouse, keys and retrace counter; and the pixels of a die and a path.
#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "battle/battle_fixtures.h"
#include "map/random.h"
#include "media/media.h"
#include "platform/platform.h"
#include "support/headless.h"

namespace {

// Each picture is one flat colour of its own, so reading a single pixel tells which picture was
// drawn there.
const Rgb BACKGROUND = {10, 10, 10};
const Rgb ICON_NORMAL = {0, 0, 200};
const Rgb ICON_SELECTED = {0, 200, 0};
const Rgb ICON_CAPTURED = {90, 90, 90};
const Rgb MARK = {0, 255, 255};
const Rgb PATH = {255, 100, 50};
// PATH with 50 taken from each component: 255, 100, 50 becomes 205, 50, 0.
const Rgb PATH_EDGE = {205, 50, 0};

// The caller owns the bitmap; the ones made in SetUp are destroyed in TearDown.
BITMAP* filled(int w, int h, const Rgb& c) {
  BITMAP* b = create_bitmap(w, h);
  clear_to_color(b, makecol(c.r, c.g, c.b));
  return b;
}

// The battle and its fighters are new for each test, but pictures, text background, mouse, keys
// and retrace counter are global. SetUp puts known values there, and TearDown gives back the
// pictures and text background and clears the input.
class BattleScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    fonts = load_test_fonts();
    previous_text_background = ttf_set_background(-1);  // no box behind text, as the shell sets it
    saved = battle_images;
    battle_images.battle_background = filled(800, 600, BACKGROUND);
    battle_images.die_icon_normal = filled(100, 100, ICON_NORMAL);
    battle_images.die_icon_selected = filled(100, 100, ICON_SELECTED);
    battle_images.die_icon_captured = filled(100, 150, ICON_CAPTURED);
    battle_images.target_mark = filled(16, 16, MARK);
    panel_images.text_gold = makecol(252, 224, 62);
    battle_images.text_picked = makecol(190, 255, 163);
    battle_images.text_captured = makecol(50, 50, 50);
    // Marking the pictures as loaded keeps draw_battle from running the real loader over the flat
    // test pictures.
    battle.images_loaded = true;
    buffer = create_bitmap(800, 600);
    hero.portrait = create_bitmap(200, 200);
    enemy.portrait = create_bitmap(200, 200);
    // Magenta is Allegro's mask colour in true-colour modes, so a masked draw of these portraits
    // leaves the background visible.
    clear_to_color(hero.portrait, makecol(255, 0, 255));
    clear_to_color(enemy.portrait, makecol(255, 0, 255));
    battle.hero = &hero;
    battle.enemy = &enemy;
    retrace_count = 1000;
    clear_keys();
    set_mouse(0, 0, 0);
  }

  void TearDown() override {
    // These must go before battle_images is restored. After that the loop would reach the saved
    // pictures and destroy them instead of the test's own.
    for (BITMAP* b : {battle_images.battle_background, battle_images.die_icon_normal,
                      battle_images.die_icon_selected, battle_images.die_icon_captured,
                      battle_images.target_mark, buffer, hero.portrait, enemy.portrait}) {
      if (b) destroy_bitmap(b);
    }
    battle_images = saved;
    ttf_set_background(previous_text_background);
    set_mouse(0, 0, 0);
    clear_keys();
  }

  // One frame of the shell: draw, update, then the retrace counter moves on.
  BattleResult frame(int ticks = 2) {
    // Because drawing comes first, the buffer shows the state before this frame's update. A test
    // that checks pixels after a change has to draw once more.
    return battle_frame(battle, buffer, ticks);
  }

  int captured(const Fighter& f) const {
    int n = 0;
    for (const DieSpec& die : f.dice) n += die.captured ? 1 : 0;
    return n;
  }

  // The match is exact and covers the full width, with bottom itself left out. That is enough for
  // text because its pixels are not blended with the background.
  bool row_has_colour(int top, int bottom, const Rgb& c) const {
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < 800; ++x)
        if (pixel_at(buffer, x, y) == c) return true;
    return false;
  }

  // Tests that measure or look for text skip themselves when this stays false; the others run
  // without fonts.
  bool fonts = false;
  int previous_text_background = 0;
  BattleImages saved;
  BITMAP* buffer = nullptr;
  Fighter hero = make_fighter("Hero");
  Fighter enemy = make_fighter("Goblin");
  Battle battle;
};

// A click is the change from button up to button down, not the button being down. The test follows
// that through a pick, a capture and a whole opponent turn.
TEST_F(BattleScreen, ClickOnMarkedDieCapturesOnceAndHeldButtonMakesNoClickNextTurn) {
  set_dice(hero, {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}});
  set_dice(enemy, {{6, 1}, {6, 1}, {6, 1}, {6, 1}, {6, 1}});  // can never reach a 6
  battle.player_turn = true;
  frame();
  EXPECT_STREQ(battle.prompt, "Select dice to attack with (or SPACE to pass).");
  for (const DieSpec& die : enemy.dice) EXPECT_EQ(die.targeted, 0);

  set_mouse(hero_die_x(0), HERO_DIE_Y, 1);
  frame();
  EXPECT_EQ(hero.dice[0].selected, 1);
  for (const DieSpec& die : enemy.dice) EXPECT_EQ(die.targeted, 0);  // marks follow next update
  frame();  // still held: no second flip
  EXPECT_EQ(hero.dice[0].selected, 1);
  // The button is released over the enemy die first, so the next press counts as new. Meanwhile
  // the picked 6 can take each enemy 1, so all five get marked.
  set_mouse(enemy_die_x(1), ENEMY_DIE_Y, 0);
  frame();
  EXPECT_STREQ(battle.prompt, "Attack with STRENGTH ATTACK, pick more dice for SPEED ATTACK");
  for (const DieSpec& die : enemy.dice) EXPECT_EQ(die.targeted, 1);

  feed_random({r_for(6, 6)});  // the attacker's new roll
  set_mouse(enemy_die_x(1), ENEMY_DIE_Y, 1);
  frame();
  EXPECT_TRUE(enemy.dice[1].captured);
  EXPECT_EQ(captured(enemy), 1);
  EXPECT_FALSE(battle.player_turn);
  EXPECT_EQ(hero.dice[0].selected, 0);
  for (const DieSpec& die : enemy.dice) EXPECT_EQ(die.targeted, 0);
  // The prompt is still the attack text because this update wrote it before the capture ended the
  // turn. The next frame names the opponent.
  EXPECT_STREQ(battle.prompt, "Attack with STRENGTH ATTACK, pick more dice for SPEED ATTACK");

  // Hold the button over hero die 1 through the opponent's whole turn (it passes).
  set_mouse(hero_die_x(1), HERO_DIE_Y, 1);
  frame();
  EXPECT_STREQ(battle.prompt, "Goblin is making his move...");
  // Forty frames of 2 ticks leave room for the opponent's delay, and the bound stops the loop if
  // the turn never returns.
  for (int i = 0; i < 40 && !battle.player_turn; ++i) frame();
  ASSERT_TRUE(battle.player_turn);
  EXPECT_STREQ(battle.message, "Goblin passes.\n");
  frame();
  frame();
  // The button went down during the opponent's turn, so it is not a click now, even though it is
  // held over a hero die in the player's own turn.
  EXPECT_EQ(hero.dice[1].selected, 0);
  EXPECT_EQ(captured(enemy), 1);

  // A frame with the button up has to be seen before a press can count again.
  set_mouse(hero_die_x(1), HERO_DIE_Y, 0);
  frame();
  set_mouse(hero_die_x(1), HERO_DIE_Y, 1);
  frame();
  EXPECT_EQ(hero.dice[1].selected, 1);
}

// Marks are the capture rule applied to each enemy die still in play, here 1, 4, 5 and 6. A plain
// 4 marks 1 and 4, a shadow 4 marks 4, 5 and 6, and 2 + 3 marks just the 5.
TEST_F(BattleScreen, PromptAndTargetMarksFollowThePick) {
  struct Case {
    const char* what;
    std::vector<int> picked;
    const char* prompt;
    std::vector<int> marks;
  };
  const Case cases[] = {
      {"nothing picked", {}, "Select dice to attack with (or SPACE to pass).", {0, 0, 0, 0, 0}},
      {"one plain 4", {0}, "Attack with STRENGTH ATTACK, pick more dice for SPEED ATTACK", {1, 1, 0, 0, 0}},
      {"one shadow 4", {1}, "Attack with SHADOW ATTACK, or pick more dice for SPEED ATTACK", {0, 1, 1, 0, 1}},
      {"2 + shadow 3", {2, 3}, "SPEED ATTACK (5): Attack now or add dice.", {0, 0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    // set_dice also clears the picks and marks, so no case inherits them from the one before.
    set_dice(hero, {{6, 4}, {6, 4, true}, {6, 2}, {6, 3, true}, {6, 6}});
    // Enemy die 3 shows 5 but is captured: it is never marked.
    set_dice(enemy, {{6, 1}, {6, 4}, {6, 5}, {6, 5, false, true}, {6, 6}});
    for (int k : c.picked) hero.dice[k].selected = 1;
    battle.player_turn = true;
    frame();
    EXPECT_STREQ(battle.prompt, c.prompt) << c.what;
    for (int k = 0; k < DICE_PER_FIGHTER; ++k) {
      EXPECT_EQ(enemy.dice[k].targeted, c.marks[k]) << c.what << ", enemy die " << k;
    }
  }
}

// Picking raises a die by 10 pixels, from 420 to 410, and the area that takes clicks moves with
// it. A click at 495 would hit the unlifted die but misses the lifted one.
TEST_F(BattleScreen, PickedDieIsLiftedWithItsHitBox) {
  set_dice(hero, {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}});
  set_dice(enemy, {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}});
  battle.player_turn = true;
  frame();
  set_mouse(hero_die_x(2), 421 + 1, 1);  // just inside the top of the unlifted box
  frame();
  ASSERT_EQ(hero.dice[2].selected, 1);
  set_mouse(0, 0, 0);
  frame();
  EXPECT_EQ(hero.dice[2].screen_y, 410);
  // The icon starts 8 pixels left of and 20 above the die's own position, which is 480, 410 for
  // slot 2.
  EXPECT_EQ(pixel_at(buffer, 300 + 180 - 8, 410 - 20), ICON_SELECTED);
  // The lifted box ends at 490: a click at y 495 no longer reaches the die.
  set_mouse(hero_die_x(2), 495, 1);
  frame();
  EXPECT_EQ(hero.dice[2].selected, 1);
  // The pointer is brought back with the button up, since the press at 495 would otherwise still
  // be held and 488 would make no click.
  set_mouse(hero_die_x(2), 488, 0);
  frame();
  set_mouse(hero_die_x(2), 488, 1);
  frame();
  EXPECT_EQ(hero.dice[2].selected, 0);
}

TEST_F(BattleScreen, OpponentStartsAndPassesThenSpaceIsDraw) {
  std::vector<int> rs;
  for (int v : {6, 6, 6, 6, 6, 1, 1, 1, 1, 1}) rs.push_back(r_for(v, 6));
  feed_random(rs);
  start_battle(battle);
  ASSERT_FALSE(battle.player_turn);

  // Space on the opponent's turn is read and ignored.
  queue_key(KEY_SPACE, ' ');
  // The 30 ticks are added after the update, so they are first counted by the next frame. An empty
  // key queue afterwards shows that Space was consumed rather than kept for the player's turn.
  EXPECT_EQ(frame(30), InProgress);
  EXPECT_FALSE(keypressed());
  EXPECT_FALSE(battle.pass_pending);
  EXPECT_EQ(battle.step_ticks, STEP_TICKS);  // the first update counts no time

  // This update counts the earlier 30 ticks, too few for a step. The one after it counts 40 more,
  // and at 70 in total the opponent passes.
  EXPECT_EQ(frame(40), InProgress);
  EXPECT_FALSE(battle.player_turn);
  EXPECT_EQ(frame(2), InProgress);
  EXPECT_TRUE(battle.player_turn);
  EXPECT_STREQ(battle.message, "Goblin passes.\n");

  queue_key(KEY_SPACE, ' ');
  // This is the second pass in a row, which settles the draw, but the result is held back. The
  // full hold time passes after this update, so the next one reports it.
  EXPECT_EQ(frame(END_HOLD_TICKS), InProgress);  // the board holds, then the result
  EXPECT_EQ(frame(), Draw);

  // A new battle after the draw: its first pass goes on.
  rs.clear();
  for (int v : {1, 1, 1, 1, 1, 6, 6, 6, 6, 6}) rs.push_back(r_for(v, 6));
  feed_random(rs);
  start_battle(battle);
  ASSERT_TRUE(battle.player_turn);
  queue_key(KEY_SPACE, ' ');
  EXPECT_EQ(frame(), InProgress);
  EXPECT_TRUE(battle.pass_pending);
  EXPECT_FALSE(battle.player_turn);
}

// The only capture is 1 + 2 + 3 on the 6, which takes several steps. A gap of 10000 ticks would
// cover them all, yet each update performs one pick and starts the delay afresh, so a stalled
// program doesn't skip the opponent's moves past the player.
TEST_F(BattleScreen, LongGapGivesTheOpponentOneStep) {
  set_dice(hero, {{6, 6}, {6, 1, false, true}, {6, 1, false, true}, {6, 1, false, true},
                  {6, 1, false, true}});
  set_dice(enemy, {{6, 1}, {6, 2}, {6, 3}, {6, 1, false, true}, {6, 1, false, true}});
  opponent_to_move(battle, hero, enemy);
  // The first update has no earlier tick to measure from, so nothing is picked yet.
  frame(10000);
  EXPECT_EQ(enemy.dice[0].selected, 0);
  frame(10000);
  EXPECT_EQ(enemy.dice[0].selected, 1);
  EXPECT_EQ(enemy.dice[1].selected, 0);
  EXPECT_EQ(battle.step_ticks, STEP_TICKS);
  frame(10000);
  EXPECT_EQ(enemy.dice[1].selected, 1);
  EXPECT_EQ(enemy.dice[2].selected, 0);
}

TEST_F(BattleScreen, CounterGoingBackwardsDoesNotWindTimersBack) {
  set_dice(hero, {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}});
  set_dice(enemy, {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}});
  opponent_to_move(battle, hero, enemy);
  flash_battle_message(battle, "Ready to fight!\n");
  frame(10);
  frame(0);
  EXPECT_EQ(battle.message_ticks, MESSAGE_TICKS - 10);
  // The counter drops from 1010 to 5, a difference of -1005. Subtracting that would lengthen both
  // timers by 1005 ticks, so a negative difference has to count as no time.
  retrace_count = 5;
  frame(0);
  EXPECT_EQ(battle.message_ticks, MESSAGE_TICKS - 10);
  EXPECT_EQ(battle.step_ticks, STEP_TICKS - 10);
}

// The last capture stays on the board for a second (a quarter at the fast pace) before the result;
// clicks and keys meanwhile change nothing.
TEST_F(BattleScreen, LastEnemyDieTakenShowsTheBoardThenIsWon) {
  for (bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast pace" : "default pace");
    set_dice(hero, {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}});
    set_dice(enemy, {{6, 1, false, true}, {6, 1, false, true}, {6, 1, false, true},
                     {6, 1, false, true}, {6, 4}});
    // The previous pass of the loop left the battle decided, and that would be reported again at
    // once unless it is cleared.
    battle.ending = InProgress;
    battle.fast_pace = fast;
    battle.player_turn = true;
    hero.dice[0].selected = 1;
    frame();
    set_mouse(enemy_die_x(4), ENEMY_DIE_Y, 1);
    // At the fast pace fewer real ticks fill the hold. The division rounds down, so one tick is
    // added to be sure of covering it: 70 / 4 would give 17, and 17 * 4 is only 68.
    const int hold = fast ? END_HOLD_TICKS / FAST_PACE_FACTOR + 1 : END_HOLD_TICKS;
    EXPECT_EQ(frame(hold - 1), InProgress);
    EXPECT_TRUE(enemy.dice[4].captured);
    set_mouse(hero_die_x(1), HERO_DIE_Y, 0);
    // One tick of the hold is still left here. The button is up in this frame so that the next
    // press would be a real click if the board still took any.
    EXPECT_EQ(frame(), InProgress);
    set_mouse(hero_die_x(1), HERO_DIE_Y, 1);
    queue_key(KEY_SPACE, ' ');
    EXPECT_EQ(frame(), Won);
    EXPECT_EQ(hero.dice[1].selected, 0);
    // The button is released for a frame so that the click in the next pass counts as new.
    set_mouse(0, 0, 0);
    frame();
  }
}

// A lone attacker's path starts at its own slot, 70 + 90 * 2 = 250 for die 2. A group uses the
// fixed 295 whichever dice take part. In the cases, 2 + 3 matches the hero's 5 exactly and a
// single 6 beats it.
TEST_F(BattleScreen, AttackPathStartsAt295ForTwoAttackersAndAtTheDieForOne) {
  struct Case {
    const char* what;
    std::vector<DieSetup> enemy;
    int x0;
  };
  const DieSetup out = {6, 1, false, true};
  const Case cases[] = {
      {"two attackers", {{6, 2}, {6, 3}, out, out, out}, 295},
      {"one attacker, die 2", {out, out, {6, 6}, out, out}, 250},
  };
  for (const Case& c : cases) {
    set_dice(hero, {{6, 5}, out, out, out, out});
    set_dice(enemy, {c.enemy[0], c.enemy[1], c.enemy[2], c.enemy[3], c.enemy[4]});
    opponent_to_move(battle, hero, enemy);
    while (!battle.aiming) opponent_step(battle);
    // The start that doesn't apply is watched too, so a path drawn from the wrong place fails even
    // if the right one is also there.
    const int other_x = c.x0 == 295 ? 250 : 295;
    draw_battle(battle, buffer);  // progress 0: no path yet
    Rgb start_before = pixel_at(buffer, c.x0, 190);
    Rgb other_before = pixel_at(buffer, other_x, 190);
    EXPECT_FALSE(start_before == PATH) << c.what;
    // Setting the timer by hand moves the aim along without any frames. With progress above 0, the
    // first dot stands exactly on the start point.
    battle.step_ticks = 35;
    draw_battle(battle, buffer);
    EXPECT_EQ(pixel_at(buffer, c.x0, 190), PATH) << c.what;
    EXPECT_EQ(pixel_at(buffer, c.x0 + 9, 190), PATH_EDGE) << c.what;
    EXPECT_EQ(pixel_at(buffer, other_x, 190), other_before) << c.what;
  }
}

// Dots stand at every tenth of the way while t is below progress: over 500 pixels, 0.5 ends at t =
// 0.4, x 200. Ten additions of 0.1 come out just above 1 in single precision but just below it in
// double, where an eleventh dot would appear at x 500.
TEST(BattlePath, AtMostTenDotsSinglePrecisionSteps) {
  BITMAP* b = create_bitmap(600, 200);
  const int colour = makecol(255, 100, 50);
  struct Case {
    float progress;
    int last_dot_x;  // the dot at the highest t below progress, or -1 for none
  };
  const Case cases[] = {{0.0f, -1}, {-0.5f, -1}, {0.05f, 0}, {0.5f, 200}, {1.0f, 450}};
  for (const Case& c : cases) {
    clear_to_color(b, makecol(0, 0, 0));
    draw_attack_path(b, 0, 100, 500, 100, colour, c.progress);
    if (c.last_dot_x < 0) {
      EXPECT_EQ(pixel_at(b, 0, 100), (Rgb{0, 0, 0})) << c.progress;
      continue;
    }
    EXPECT_EQ(pixel_at(b, c.last_dot_x, 100), PATH) << c.progress;
    EXPECT_EQ(pixel_at(b, c.last_dot_x + 9, 100), PATH_EDGE) << c.progress;
    // Each dot is a disc with a darker rim: 9 pixels from the centre is still rim, 11 is outside,
    // and 50 is where the next dot would be.
    EXPECT_EQ(pixel_at(b, c.last_dot_x + 11, 100), (Rgb{0, 0, 0})) << c.progress;
    EXPECT_EQ(pixel_at(b, c.last_dot_x + 50, 100), (Rgb{0, 0, 0})) << c.progress;
  }
  // The edge colour stops at 0 for components below 50.
  clear_to_color(b, makecol(0, 0, 0));
  // Equal start and end points put all the dots on one spot. The rim becomes 0, 150, 10 because 30
  // - 50 is held at 0 and does not wrap round.
  draw_attack_path(b, 100, 100, 100, 100, makecol(30, 200, 60), 1.0f);
  EXPECT_EQ(pixel_at(b, 109, 100), (Rgb{0, 150, 10}));
  destroy_bitmap(b);
}

TEST_F(BattleScreen, DieIconsMarkAndHitBox) {
  DieSpec die = DieSpec{6, 0, false, 6, 3, false, 0, 1, 0, 0};
  clear_to_color(buffer, makecol(0, 0, 0));
  draw_battle_die(buffer, 100, 200, die);
  EXPECT_EQ(die.screen_x, 100);
  EXPECT_EQ(die.screen_y, 200);
  EXPECT_EQ(pixel_at(buffer, 92, 180), ICON_NORMAL);
  // The 16-pixel mark starts at x + 32, y + 70, so these two points are its opposite corners.
  EXPECT_EQ(pixel_at(buffer, 132, 270), MARK);
  EXPECT_EQ(pixel_at(buffer, 147, 285), MARK);

  die.selected = 1;
  clear_to_color(buffer, makecol(0, 0, 0));
  draw_battle_die(buffer, 100, 200, die);
  EXPECT_EQ(die.screen_y, 190);
  EXPECT_EQ(pixel_at(buffer, 92, 170), ICON_SELECTED);
  EXPECT_EQ(pixel_at(buffer, 132, 260), MARK);

  // A captured die: the tall icon, no mark even when flagged.
  die.captured = true;
  clear_to_color(buffer, makecol(0, 0, 0));
  draw_battle_die(buffer, 100, 200, die);
  // The die is still flagged as picked, but capture takes precedence: it returns to its unlifted
  // place. The tall icon starts at y - 14 and fills 92 to 191 by 186 to 335.
  EXPECT_EQ(die.screen_y, 200);
  EXPECT_EQ(pixel_at(buffer, 92, 186), ICON_CAPTURED);
  EXPECT_EQ(pixel_at(buffer, 191, 335), ICON_CAPTURED);
  EXPECT_EQ(pixel_at(buffer, 140, 278), ICON_CAPTURED);

  // Without any picture the die still draws; a missing mark picture still shows a mark.
  BattleImages pictures = battle_images;
  battle_images.die_icon_normal = nullptr;
  battle_images.die_icon_captured = nullptr;
  battle_images.target_mark = nullptr;
  die = DieSpec{6, 0, false, 6, 3, false, 0, 1, 0, 0};
  clear_to_color(buffer, makecol(0, 0, 0));
  draw_battle_die(buffer, 100, 200, die);
  EXPECT_FALSE(pixel_at(buffer, 140, 278) == (Rgb{0, 0, 0}));
  battle_images = pictures;
}

TEST_F(BattleScreen, ShadowDieBarsAndTextColours) {
  if (!fonts) GTEST_SKIP() << "fonts missing";
  const Rgb gold = {252, 224, 62};
  DieSpec die = DieSpec{8, 0, true, 8, 5, false, 0, 0, 0, 0};
  clear_to_color(buffer, makecol(0, 0, 0));
  battle_images.die_icon_normal = nullptr;
  draw_battle_die(buffer, 100, 200, die);
  // A bar under each number, clear of its digits, with a black edge right of and below it: under
  // the size (drawn from y - 12, 27 high) rows y + 12 to y + 14, under the face (from y + 8, 60
  // high) rows y + 59 to y + 62.
  struct Bar {
    int top, bottom;
  };
  for (const Bar& bar : {Bar{212, 214}, Bar{259, 262}}) {
    SCOPED_TRACE(bar.top);
    int left = 140, right = 140;
    while (pixel_at(buffer, left - 1, bar.top) == gold) --left;
    while (pixel_at(buffer, right + 1, bar.top) == gold) ++right;
    EXPECT_GE(right - left, 16);
    for (int y = bar.top; y <= bar.bottom; ++y) {
      EXPECT_EQ(pixel_at(buffer, left, y), gold);
      EXPECT_EQ(pixel_at(buffer, right, y), gold);
    }
    EXPECT_EQ(pixel_at(buffer, right + 1, bar.bottom + 1), (Rgb{0, 0, 0}));
    EXPECT_FALSE(pixel_at(buffer, left, bar.bottom + 1) == gold);
    EXPECT_FALSE(pixel_at(buffer, left, bar.top - 1) == gold) << "the bar stands apart from the digits";
  }
}

TEST_F(BattleScreen, PromptColourFollowsTheTurnAndMessageFades) {
  if (!fonts) GTEST_SKIP() << "fonts missing";
  set_dice(hero, {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}});
  set_dice(enemy, {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}});
  battle.player_turn = true;
  frame();
  draw_battle(battle, buffer);
  EXPECT_TRUE(row_has_colour(550, 590, {0, 255, 0}));
  EXPECT_FALSE(row_has_colour(550, 590, {255, 0, 0}));

  battle.player_turn = false;
  update_battle_ticks(battle, 1);
  draw_battle(battle, buffer);
  EXPECT_TRUE(row_has_colour(550, 590, {255, 0, 0}));
}

// Relative luminance and the contrast of two colours, as the web's readability rules define them.
double luminance(const Rgb& c) {
  // Screen values are not proportional to light, so each channel is made linear before weighting.
  // The dark band 16, 8, 16 comes to about 0.003.
  auto channel = [](int v) {
    double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}
double contrast(const Rgb& a, const Rgb& b) {
  // Dividing the lighter by the darker makes the argument order irrelevant, and the added 0.05
  // avoids division by zero. The result runs from 1 for equal colours to 21 for black and white.
  double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The announcement reads over whatever lies under it for its whole life: it sits on a dark band
// that hides the picture behind, and its fade ends far lighter than the band. It stands centred on
// x 400 from y 262, between the enemy's dice and portrait and the hero's name.
TEST_F(BattleScreen, TheAnnouncementKeepsItsContrastAsItFades) {
  if (!fonts) GTEST_SKIP() << "fonts missing";
  set_dice(hero, {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}});
  set_dice(enemy, {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}});
  battle.player_turn = true;
  frame();
  const char* message = "Bandit Chief attacks with SPEED ATTACK!\n";
  flash_battle_message(battle, message);
  ttf_set_height(body_font, 30);
  const int half = ttf_text_width(body_font, message) / 2;
  std::vector<Rgb> text_colours;
  for (int ticks : {MESSAGE_TICKS, 70, 1}) {
    // Setting the counter and drawing without an update fixes the exact moment of the fade: full,
    // partway, and the last tick.
    battle.message_ticks = ticks;
    draw_battle(battle, buffer);
    // This point is one row above the text, so it gives the plain band colour. Any pixel below
    // that differs from it is taken as text.
    const Rgb band = pixel_at(buffer, 400, 261);
    std::map<std::string, int> seen;
    Rgb text{0, 0, 0};
    int text_pixels = 0;
    for (int y = 260; y <= 296; ++y)
      for (int x = 400 - half; x <= 400 + half; ++x) {
        const Rgb c = pixel_at(buffer, x, y);
        if (c == band) continue;
        text = c;
        ++text_pixels;
        ++seen[to_string(c)];
      }
    SCOPED_TRACE(ticks);
    EXPECT_LT(luminance(band), 0.01) << to_string(band);
    // This guards the checks after it: with no text drawn, the colour would stay at its initial
    // black and say nothing about contrast.
    EXPECT_GT(text_pixels, 200);
    EXPECT_EQ(seen.size(), 1u) << "one-bit text in one colour on the band, nothing else";
    EXPECT_GE(contrast(text, band), 4.5) << to_string(text);
    text_colours.push_back(text);
  }
  EXPECT_GT(luminance(text_colours[0]), luminance(text_colours[2])) << "it still fades";
  battle.message_ticks = 0;
  draw_battle(battle, buffer);
  EXPECT_FALSE(pixel_at(buffer, 400, 261) == (Rgb{16, 8, 16})) << "no band once it is gone";
}

TEST_F(BattleScreen, LongEnemyNameInThePromptIsCut) {
  enemy.name = std::string(3000, 'W');
  set_dice(hero, {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}});
  set_dice(enemy, {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}});
  opponent_to_move(battle, hero, enemy);
  frame();
  std::string prompt = battle.prompt;
  EXPECT_EQ(prompt.size(), size_t(BATTLE_TEXT_BYTES - 1));
  // The last 22 bytes are the fixed ending, so the cut has to come out of the name.
  EXPECT_EQ(prompt.substr(prompt.size() - 22), " is making his move...");
}

TEST_F(BattleScreen, MissingArtDrawsWithoutCrashing) {
  Battle fresh;
  fresh.hero = &hero;
  fresh.enemy = &enemy;
  fresh.player_turn = true;
  BattleImages mine = battle_images;
  battle_images = saved;  // whatever the real loader made, or nothing yet
  draw_battle(fresh, buffer);
  EXPECT_TRUE(fresh.images_loaded);
  EXPECT_EQ(update_battle_ticks(fresh, 1), InProgress);
  saved = battle_images;  // the loader's set stays for the rest of the run
  battle_images = mine;
}

}  // namespace
