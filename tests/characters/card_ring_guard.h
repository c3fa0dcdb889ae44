// card_ring_guard.h -- draws cards without the game's ring for one test, then puts the ring back.
#pragma once

#include <allegro.h>

#include "characters/characters.h"

class CardRingGuard {
 public:
  CardRingGuard() {
    destroy_bitmap(make_portrait_card(nullptr, 0, 0));  // the game's ring is loaded by now
    saved = set_card_ring(nullptr);
  }
  ~CardRingGuard() { set_card_ring(saved); }

 private:
  BITMAP* saved = nullptr;
};
