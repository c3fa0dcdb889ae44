// party_progress.cpp -- what a finished battle does to the party and the map, and the sentence
// that tells it. Plain rules: nothing here draws.
#include <cstdio>
#include <string>

#include "game/game.h"
#include "map/random.h"

namespace {

constexpr const char* won_middle = " defeats the pathetic ";
constexpr const char* won_end = ", woot.  ";
constexpr const char* won_game = " You've explored the entire map! Congratulations, you've won the game!\n";
constexpr const char* recruit_start = "Impressed with your prowess, ";
constexpr const char* recruit_end = " offers to join your party!";
constexpr const char* lost_middle = " is no match for ";
constexpr const char* lost_hero = ". You have one less hero in your party, loser.";
constexpr const char* lost_game = ". You're all out of heros. You lost the damn game!";
constexpr const char* draw_sentence = "That was a waste of time.";

std::string name_of(const Fighter* fighter) { return fighter ? fighter->name : std::string(); }

bool every_site_explored() {
  for (int i = 0; i < world_map.site_count && i < MAX_SITES; ++i)
    if (!world_map.sites[i].explored) return false;
  return true;
}

void apply_win() {
  printf("Player wins!\n");
  if (shell.target_site) {
    shell.current_site = shell.target_site;
    shell.target_site->explored = 1;
  }
  shell.map_explored = every_site_explored();
  shell.outcome_message = name_of(battle.hero) + won_middle + name_of(battle.enemy) + won_end;
  shell.recruit = nullptr;
  if (shell.map_explored) {
    shell.outcome_message += won_game;
  } else if (!hero_roster.empty()) {
    shell.recruit = hero_roster[random_index(static_cast<int>(hero_roster.size()))];
    shell.party.push_back(shell.recruit);
    shell.outcome_message += recruit_start + shell.recruit->name + recruit_end;
  }
}

// The last member takes the lost hero's place, so the others keep their order.
void remove_party_member(int index) {
  if (index < 0 || index >= static_cast<int>(shell.party.size())) return;
  shell.party[index] = shell.party.back();
  shell.party.pop_back();
}

void apply_loss() {
  printf("Enemy wins\n");
  shell.outcome_message = name_of(battle.hero) + lost_middle + name_of(battle.enemy);
  remove_party_member(shell.party_index);
  if (!shell.party.empty()) {
    shell.outcome_message += lost_hero;
    shell.party_index = 0;
    printf("Hero is %s\n", console_safe(shell.party[0]->name).c_str());
  } else {
    shell.outcome_message += lost_game;
  }
}

void apply_draw() {
  printf("Draw!\n");
  shell.outcome_message = draw_sentence;
}

}  // namespace

void apply_battle_result(BattleResult result) {
  count_battle(shell.figures, result, battle, shell.target_site);
  if (result == Won) apply_win();
  else if (result == Lost) apply_loss();
  else if (result == Draw) apply_draw();
}
