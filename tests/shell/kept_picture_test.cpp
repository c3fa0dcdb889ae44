// kept_picture_test.cpp -- screens that keep their picture from frame to frame and redraw only
// what moved must show, every frame, exactly what drawing the whole screen afresh shows: in
// back_buffer, and on the display, which receives only the rectangles the screen says it changed.
#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "shell/shell_fixture.h"
#include "support/display_check.h"

namespace {

struct Step {
  const char* what;
  int mouse_x, mouse_y;
  int ticks;                       // retrace ticks before the frame
  std::function<void()> change;    // what else happens before the frame (may be empty)
};

int differing_pixels(BITMAP* a, BITMAP* b) {
  int count = 0;
  for (int y = 0; y < a->h; ++y)
    for (int x = 0; x < a->w; ++x) count += getpixel(a, x, y) != getpixel(b, x, y);
  return count;
}

class KeptPicture : public ShellTest {
 protected:
  // Runs the frame loop's steps one by one and, after each draw, draws the screen afresh into
  // another bitmap to compare; after each present, compares what reached a memory display with
  // the whole frame. Returns how many frames kept their picture.
  int expect_frames_match(void (*draw)(BITMAP*), const std::vector<Step>& steps) {
    int kept = 0;
    BITMAP* fresh = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    BITMAP* display = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    clear_to_color(display, makecol(4, 5, 6));
    use_memory_display(display);
    for (const Step& step : steps) {
      set_mouse(step.mouse_x, step.mouse_y, 0);
      retrace_count += step.ticks;
      if (step.change) step.change();
      draw_screen();
      kept += !frame_changed_whole();
      if (getenv("KEPT_TRACE")) printf("%s: %s\n", step.what, frame_changed_whole() ? "drawn" : "kept");
      clear_to_color(fresh, makecol(1, 2, 3));
      draw(fresh);
      EXPECT_EQ(differing_pixels(back_buffer, fresh), 0) << step.what;
      present_frame();
      EXPECT_EQ(differing_pixels(display, back_buffer), 0) << step.what << ": what reached the display";
      gather_waiting_keys();
      handle_input(frame_input());
      for (TextButton* button : button_registry) button->update_hover(frame_input());
      advance_clock(step.ticks);
      drop_waiting_key();
      leave_waiting_keys();
    }
    use_memory_display(nullptr);
    destroy_bitmap(display);
    destroy_bitmap(fresh);
    return kept;
  }
};

}  // namespace

TEST_F(KeptPicture, MapScreen) {
  use_rosters(2, 2);
  shell.party = {heroes[0]};
  shell.current_screen = MapScreen;
  make_map({{300, 300}, {400, 300}, {600, 200}, {440, 330}, {200, 40}}, {{0, 1}, {0, 3}});
  shell.current_site = &world_map.sites[0];
  clear_to_color(marker, makecol(250, 0, 0));
  retrace_count = 100;
  std::vector<Step> steps = {
      {"first frame", 700, 500, 0, nullptr},
      {"token moves", 700, 500, 1, nullptr},
      {"token moves on", 700, 500, 3, nullptr},
      {"nothing moves", 700, 500, 0, nullptr},
      {"a site is hovered", 400, 300, 1, nullptr},
      {"its name is shown", 400, 300, 1, nullptr},
      {"token moves under the name", 400, 300, 2, nullptr},
      {"another site", 440, 330, 1, nullptr},
      {"its name", 440, 330, 1, nullptr},
      {"the Quit button is hovered", 200, 30, 1, nullptr},
      {"brighter", 200, 30, 1, nullptr},
      {"party under the Quit button", 700, 500, 1, [] { shell.current_site = &world_map.sites[4]; }},
      {"token circles under it", 700, 500, 5, nullptr},
      {"and on", 700, 500, 20, nullptr},
      {"a site's name changes", 400, 300, 1, [] { world_map.sites[1].name = "Elsewhere"; }},
      {"shown", 400, 300, 1, nullptr},
      {"back home", 400, 300, 7, [] { shell.current_site = &world_map.sites[0]; }},
  };
  EXPECT_GE(expect_frames_match(draw_map_screen, steps), 9);
}

namespace {

// The title's steps: the strip moving by less than a pixel, by one and by many, stepping back a
// portrait, portraits leaving on the right and coming in on the left; the menu and refusal too.
std::vector<Step> title_steps() {
  build_parade();
  shell.current_screen = TitleScreen;
  title.menu_index = 0;
  title.strip_first = 0;
  title.strip_offset = 240.0f;
  retrace_count = 100;
  return {
      {"first frame", 700, 580, 0, nullptr},
      {"the strip moves", 700, 580, 1, nullptr},
      {"less than a pixel", 700, 580, 1, nullptr},
      {"nothing moves", 700, 580, 0, nullptr},
      {"the strip steps back a portrait", 700, 580, 20, nullptr},
      {"a key moves the menu", 700, 580, 2, [] { queue_key(KEY_DOWN); }},
      {"its row is lit", 700, 580, 2, nullptr},
      {"the pointer lights a row", 400, 265, 2, nullptr},
      {"lit", 400, 265, 2, nullptr},
      {"the strip goes on", 400, 265, 30, nullptr},
      {"a pixel", 400, 265, 2, nullptr},
      {"the cursor rests on the strip", 120, 400, 2, nullptr},
      {"the strip moves under it", 120, 400, 2, nullptr},
      {"and on", 120, 400, 100, nullptr},
      {"no heroes: the title says why", 700, 580, 3, [] { hero_roster.clear(); }},
      {"said", 700, 580, 3, nullptr},
  };
}

}  // namespace

TEST_F(KeptPicture, TitleScreen) {
  use_rosters(3, 2);
  EXPECT_GE(expect_frames_match(draw_title_screen, title_steps()), 6);
}

// Medallion portraits leave their corners to the backdrop: the strip then sends each one's
// silhouette where it was and where it is, and nothing of the backdrop between.
TEST_F(KeptPicture, TitleScreenWithMedallions) {
  use_rosters(3, 2);
  int shade = 0;
  for (std::vector<Fighter*>* roster : {&hero_roster, &enemy_roster})
    for (Fighter* fighter : *roster) {
      BITMAP* portrait = fighter->portrait;
      clear_to_color(portrait, bitmap_mask_color(portrait));
      circlefill(portrait, 100, 100, 99, makecol(200, 150, 40));
      for (int x = 20; x < 180; x += 3) vline(portrait, x, 40, 160, makecol(30 + shade, 60, 90));
      putpixel(portrait, 199, 0, makecol(1, 2, 3));  // a stray pixel in a corner
      shade += 40;
    }
  EXPECT_GE(expect_frames_match(draw_title_screen, title_steps()), 6);
}

namespace {

void battle_draw(BITMAP* buffer) { draw_battle(battle, buffer); }

}  // namespace

TEST_F(KeptPicture, HeroScreen) {
  use_rosters(3, 1);
  shell.party = {heroes[0], heroes[1], heroes[2]};
  shell.current_screen = HeroScreen;
  shell.hero_screen_mode = Choose;
  battle.hero = heroes[0];
  battle.enemy = enemies[0];
  heroes[1]->dice[2].sides = X_DIE_SIDES;
  heroes[1]->dice[2].size = 6;
  std::vector<Step> steps = {
      {"first frame", 700, 300, 0, nullptr},
      {"nothing moves", 700, 300, 1, nullptr},
      {"Next is hovered", 650, 562, 1, nullptr},
      {"brighter", 650, 562, 1, nullptr},
      {"another hero", 650, 562, 1, [this] { battle.hero = heroes[1]; }},
      {"his bio changes", 700, 300, 1, [this] { heroes[1]->bio = "Another life altogether."; }},
      {"the equip view", 700, 300, 1, [] { shell.hero_screen_mode = Equip; }},
      {"kept", 700, 300, 1, nullptr},
      {"a die size chosen", 700, 300, 1, [this] { heroes[1]->dice[2].size = 12; }},
      {"Done is hovered", 520, 587, 1, nullptr},
      {"brighter", 520, 587, 1, nullptr},
      {"the enemy's name changes", 700, 300, 1, [this] { enemies[0]->name = "Someone Else"; }},
  };
  EXPECT_GE(expect_frames_match(draw_hero_screen, steps), 4);
}

TEST_F(KeptPicture, OutcomeScreen) {
  use_rosters(2, 1);
  shell.party = {heroes[0]};
  shell.current_screen = OutcomeScreen;
  shell.battle_result = Won;
  shell.recruit = heroes[1];
  shell.outcome_message = "Somebody won.";
  battle.enemy = enemies[0];
  std::vector<Step> steps = {
      {"first frame", 700, 300, 0, nullptr},
      {"nothing moves", 700, 300, 1, nullptr},
      {"the sentence changes", 700, 300, 1, [] { shell.outcome_message = "Somebody else won."; }},
      {"kept", 700, 300, 1, nullptr},
      {"another recruit", 700, 300, 1, [this] { shell.recruit = heroes[0]; }},
      {"a loss shows the enemy", 700, 300, 1, [] { shell.battle_result = Lost; }},
      {"a draw shows no panel", 700, 300, 1, [] { shell.battle_result = Draw; }},
      {"kept", 700, 300, 1, nullptr},
  };
  EXPECT_GE(expect_frames_match(draw_outcome_screen, steps), 2);
}

TEST_F(KeptPicture, BattleScreen) {
  use_rosters(1, 1);
  shell.party = {heroes[0]};
  set_battle_hero(battle, heroes[0]);
  set_battle_enemy(battle, enemies[0]);
  start_battle(battle);
  shell.current_screen = BattleScreen;
  battle.player_turn = true;
  retrace_count = 1000;
  auto pick = [](int k) { return [k] { battle.hero->dice[k].selected = !battle.hero->dice[k].selected; }; };
  std::vector<Step> steps = {
      {"first frame", 700, 300, 0, nullptr},
      {"nothing moves", 700, 300, 0, nullptr},
      {"a die picked", 700, 300, 1, pick(1)},
      {"its prompt", 700, 300, 1, nullptr},
      {"kept", 700, 300, 1, nullptr},
      {"a flash message", 700, 300, 1, [] { flash_battle_message(battle, "Something happened!"); }},
      {"it fades", 700, 300, 5, nullptr},
      {"and fades", 700, 300, 70, nullptr},
      {"gone", 700, 300, 80, nullptr},
      {"the picture without it", 700, 300, 1, nullptr},
      {"kept", 700, 300, 1, nullptr},
      {"an enemy die is captured", 700, 300, 1, [] { battle.enemy->dice[3].captured = true; }},
      {"kept", 700, 300, 1, nullptr},
      {"a die's size changes", 700, 300, 1, [] { battle.hero->dice[0].size = 20; }},
      {"kept", 700, 300, 1, nullptr},
      {"the opponent's turn", 700, 300, 1, [] { end_player_turn(battle); }},
      {"its steps", 700, 300, STEP_TICKS, nullptr},
      {"aiming", 700, 300, STEP_TICKS, nullptr},
      {"the path grows", 700, 300, 10, nullptr},
      {"and grows", 700, 300, 10, nullptr},
  };
  EXPECT_GE(expect_frames_match(battle_draw, steps), 3);
}

// The note a game key shows sits on a still screen's picture; when it ends, its place must reach
// the display again, whether the picture is kept that frame or drawn again.
TEST_F(KeptPicture, ANoteThatEndsLeavesTheDisplay) {
  use_rosters(2, 1);
  shell.party = {heroes[0]};
  shell.current_screen = OutcomeScreen;
  shell.battle_result = Won;
  shell.recruit = heroes[1];
  battle.enemy = enemies[0];
  BITMAP* display = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  use_memory_display(display);
  for (bool drawn_again : {false, true}) {
    shell.outcome_message = "Somebody won.";
    retrace_count = 1000;
    show_note("Sound off (M)");
    for (int frame = 0; frame < 3; ++frame) {
      draw_screen();
      present_frame();
      ++retrace_count;
    }
    retrace_count += 200;
    if (drawn_again) shell.outcome_message = "Somebody else won.";
    draw_screen();
    present_frame();
    EXPECT_FALSE(frame_changed_whole()) << drawn_again;
    EXPECT_EQ(differing_pixels(display, back_buffer), 0) << (drawn_again ? "drawn again" : "kept");
  }
  use_memory_display(nullptr);
  destroy_bitmap(display);
}

// The party's token circling next to the Quit label, where its old and new places cover some of
// the label's pixels but not the button's rectangle: every frame, through the real loop, the
// display shows the whole label as a full redraw does.
TEST_F(KeptPicture, TheTokenCirclingNextToTheQuitLabelLeavesItWhole) {
  use_rosters(2, 2);
  shell.party = {heroes[0]};
  shell.current_screen = MapScreen;
  clear_to_color(marker, makecol(250, 0, 0));
  DisplayCheck check;
  start_display_check(check);
  for (Point site : {Point{130, 70}, Point{150, 80}, Point{170, 90}, Point{190, 92}, Point{120, 60}, Point{280, 60}}) {
    SCOPED_TRACE(std::to_string(site.x) + ", " + std::to_string(site.y));
    make_map({site, {600, 400}}, {{0, 1}});
    shell.current_site = &world_map.sites[0];
    for (int tick = 0; tick < 130; tick += 2) {
      retrace_count += 2;
      frame(700, 500, 0);
      const std::string fault = check_displayed_frame(check);
      ASSERT_EQ(fault, "") << "at tick " << tick;
    }
  }
  use_memory_display(nullptr);
}

namespace {

std::vector<FrameRect> title_sent;
bool title_display_open() { return true; }
void note_title_sent(BITMAP*, const FrameRect& r, const std::vector<FrameRect>*) { title_sent.push_back(r); }
bool title_display_whole() { return false; }
constexpr FrameDisplay noting_title_display{title_display_open, note_title_sent, title_display_whole};

int sent_area() {
  int area = 0;
  for (const FrameRect& r : title_sent) area += r.w * r.h;
  return area;
}

}  // namespace

// A new menu row, a refusal or the gentle line changes a few lines of text: the display gets the
// boxes that hold them (and the strip's silhouettes when it moves too), not the whole frame.
TEST_F(KeptPicture, ATitleChangeSendsOnlyWhatChanged) {
  use_rosters(3, 2);
  build_parade();
  shell.current_screen = TitleScreen;
  title.strip_offset = 240.0f;
  retrace_count = 100;
  use_frame_display(noting_title_display);
  set_mouse(700, 580, 0);
  draw_screen();
  present_frame();
  constexpr int strip_band = SCREEN_WIDTH * 200;
  const struct {
    const char* what;
    std::function<void()> change;
    int ticks;
    int most_area;  // pixels sent, at most
  } steps[] = {
      {"a new menu row", [] { title.menu_index = 2; }, 0, 2 * 220 * 30},
      {"another, the strip moving", [] { title.menu_index = 1; }, 3, 2 * 220 * 30 + strip_band},
      {"the gentle line", [] { settings.gentle_start = !settings.gentle_start; }, 0, 200 * 30},
      {"a refusal", [] { hero_roster.clear(); }, 0, SCREEN_WIDTH * 30},
  };
  for (const auto& step : steps) {
    title_sent.clear();
    step.change();
    retrace_count += step.ticks;
    advance_clock(step.ticks);
    draw_screen();
    present_frame();
    EXPECT_FALSE(frame_changed_whole()) << step.what;
    EXPECT_GT(sent_area(), 0) << step.what;
    EXPECT_LE(sent_area(), step.most_area) << step.what;
  }
  settings.gentle_start = false;
  use_memory_display(nullptr);
}
