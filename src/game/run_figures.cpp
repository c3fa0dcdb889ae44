// run_figures.cpp -- what a run has done: counted after each battle, told on the run's last screen.
#include <cstdio>
#include <string>
#include <vector>

#include "game/game.h"

void count_battle(RunFigures& figures, BattleResult result, const Battle& ended, const MapSite* target) {
  if (result == Won) {
    ++figures.battles_won;
    if (target && !target->explored) ++figures.sites_explored;
  } else if (result == Lost) {
    ++figures.battles_lost;
  } else if (result == Draw) {
    ++figures.battles_drawn;
  }
  if (!ended.enemy) return;
  for (const DieSpec& die : ended.enemy->dice)
    if (die.captured) ++figures.dice_captured;
}

std::vector<std::string> run_figure_lines(const RunFigures& figures) {
  const long long seconds = figures.ticks_played / RUN_TICKS_PER_SECOND;
  char time[32];
  if (seconds >= 3600)
    std::snprintf(time, sizeof time, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  else
    std::snprintf(time, sizeof time, "%lld:%02lld", seconds / 60, seconds % 60);
  char battles[96], rest[96];
  std::snprintf(battles, sizeof battles, "Battles won %d, lost %d, drawn %d.  Sites explored %d.", figures.battles_won,
                figures.battles_lost, figures.battles_drawn, figures.sites_explored);
  std::snprintf(rest, sizeof rest, "Dice captured %d.  Time played %s.", figures.dice_captured, time);
  return {battles, rest};
}
