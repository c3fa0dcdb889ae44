// fuzz_catalogue.cpp -- any bytes as the location catalogue: the XML gate, then
// load_location_catalogue; the entries are dropped again after each input.
#include <cstdint>
#include <cstdlib>

#include "map/world_map.h"
#include "media/media.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool first = true;
  if (first) {
    first = false;
    init_fuzz_allegro();
    // The strips live in a global list whose destructor runs at exit before the leak check;
    // free them first, as the list would otherwise drop the only pointers to them.
    atexit(reset_location_catalogue);
  }
  const char* path = write_scratch_file(data, size, ".xml");
  location_catalogue.clear();  // the strips stay loaded, as in a game
  load_location_catalogue(path);
  for (const Location& place : location_catalogue)
    if (place.kind < Forest || place.kind > Town) __builtin_trap();
  location_catalogue.clear();
  clear_load_problems();
  return 0;
}
