// game.h -- the game's state: which screen shows, the party and its place on the map, the battle
// being fought, what the player chose (settings), and the party's progress from encounter to
// encounter. Plain rules and records: nothing here draws, plays a sound or reads the devices.
#pragma once

#include <string>
#include <vector>

#include "battle/battle.h"
#include "characters/characters.h"
#include "game/settings.h"
#include "map/world_map.h"

struct BITMAP;

enum GameScreen { TitleScreen = 0, MapScreen = 1, BattleScreen = 2, HeroScreen = 3, OutcomeScreen = 4 };
enum HeroScreenMode { Choose = 0, Equip = 1 };

struct ShellState {
  GameScreen current_screen = TitleScreen;
  HeroScreenMode hero_screen_mode = Choose;
  std::vector<Fighter*> party;
  int party_index = 0;
  MapSite* current_site = nullptr;
  MapSite* hovered_site = nullptr;
  MapSite* target_site = nullptr;
  BattleResult battle_result = InProgress;
  std::string outcome_message;
  Fighter* recruit = nullptr;
  bool map_explored = false;
  float float_sin = 0.0f;
  float float_cos = 0.0f;
  int last_retrace = 0;
  int prev_mouse_x = 0, prev_mouse_y = 0;  // where the pointer was in the previous frame
  BITMAP* cursor_image = nullptr;
};

extern ShellState shell;
// shell.current_screen as a number (a recording notes each change of screen).
inline int current_screen_number() { return shell.current_screen; }

// The world the screens show, made at start-up and kept until the process ends.
extern WorldMap world_map;
extern Battle battle;

// ---- The party's progress ---------------------------------------------------------------------

// The party's progress (party_progress.cpp, plain rules): a win moves the party and recruits,
// a loss costs the hero who fought, a draw changes nothing; each composes outcome_message.
void apply_battle_result(BattleResult result);
