// fuzz_roster.cpp -- any bytes as a roster file: the XML gate, then load_roster with every card,
// die and picture path it reads; the fighters are freed again after each input.
#include <allegro.h>

#include <cstdint>

#include "characters/characters.h"
#include "media/media.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  init_fuzz_allegro();
  const char* path = write_scratch_file(data, size, ".xml");
  Roster roster;
  load_roster(path, roster);
  for (Fighter* fighter : roster) {
    for (const DieSpec& die : fighter->dice)
      if (die.size < 1 || die.sides < 1) __builtin_trap();  // every die must roll
    release_portrait_card(fighter->portrait);
    delete fighter;
  }
  clear_load_problems();
  return 0;
}
