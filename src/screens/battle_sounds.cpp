// battle_sounds.cpp -- what the battle's events sound like: one sound for each event the rules,
// the opponent and the battle screen note, and the map's own sting for the win that ends the map.
#include "screens/screens.h"

#include "media/sound.h"

namespace {

// The sound of each event, indexed by BattleEvent.
constexpr SoundId EVENT_SOUNDS[] = {
    SoundId::Roll,         SoundId::Pick, SoundId::PutBack, SoundId::StrengthCapture, SoundId::ShadowCapture,
    SoundId::SpeedCapture, SoundId::Pass, SoundId::OpponentStep, SoundId::Won,        SoundId::Lost,
    SoundId::Draw,
};
static_assert(sizeof EVENT_SOUNDS / sizeof EVENT_SOUNDS[0] == BATTLE_EVENT_COUNT, "a sound for every event");

}  // namespace

SoundId battle_event_sound(BattleEvent event) { return EVENT_SOUNDS[static_cast<int>(event)]; }

SoundId battle_sound(const Battle& battle, BattleEvent event) {
  return event == BattleEvent::Won && battle.wins_the_map ? SoundId::MapWon : battle_event_sound(event);
}

void play_battle_events(Battle& battle) {
  for (BattleEvent event : battle.events) play_sound(battle_sound(battle, event));
  battle.events.clear();
}
