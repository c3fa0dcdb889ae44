// game_state.cpp -- the one running game: its state, its map and the battle being fought.
#include "game/game.h"

ShellState shell;
WorldMap world_map;
Battle battle;
