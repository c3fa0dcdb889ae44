// replay_check.cpp -- replays a committed recording headless and checks the hash of the frame
// drawn at each screen change and at its end against the recorded list: a change to the rules or
// the drawing shows here, and re-records the recordings (tools/record-replays.sh) in a commit of
// its own that says why.
// With --every-frame, every frame goes to a memory display and what reached it is compared with a
// full redraw, so a changed area drawn too small anywhere in the recording fails.
// Usage: pipwold_replay_check RECORDING SCREEN_HASHES [--write | --every-frame]
#include <allegro.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "app/app.h"
#include "replay/replay.h"
#include "screens/screens.h"
#include "support/display_check.h"

namespace {

const char* hashes_path = nullptr;
bool write_hashes = false;
bool every_frame = false;
DisplayCheck display_check;
Recording recording;

// One line a screen change: the frame, the screen and the hash; the last line is the end.
std::string screen_hash_lines() {
  std::ostringstream out;
  for (const ScreenHash& change : replay_screen_hashes())
    out << change.frame << ' ' << change.screen << ' ' << change.hash << '\n';
  out << frames_run() << " end " << hash_text(frame_hash(back_buffer)) << '\n';
  return out.str();
}

// At the game's exit (the recording's Escape, or its last frame): compare or write.
void check_at_exit() {
  const std::string lines = screen_hash_lines();
  if (recording.has_end && recording.end_hash != hash_text(frame_hash(back_buffer))) {
    printf("replay check: the last frame differs from the one the recording run drew (%s)\n", recording.end_hash.c_str());
    fflush(stdout);
    _exit(1);
  }
  if (write_hashes) {
    std::ofstream(hashes_path) << lines;
    printf("wrote %s\n", hashes_path);
    fflush(stdout);
    _exit(0);
  }
  std::ifstream in(hashes_path);
  std::stringstream recorded;
  recorded << in.rdbuf();
  if (recorded.str() == lines) {
    printf("replay check: %lld frames, every screen change drawn as recorded", frames_run());
    if (every_frame) printf(", %lld frames on the display as a full redraw draws them", display_check.frames_compared);
    printf("\n");
    fflush(stdout);
    _exit(0);
  }
  printf("replay check: the frames drawn differ from %s\nrecorded:\n%snow:\n%s", hashes_path, recorded.str().c_str(),
         lines.c_str());
  fflush(stdout);
  _exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s RECORDING SCREEN_HASHES [--write]\n", argv[0]);
    return 2;
  }
  hashes_path = argv[2];
  write_hashes = argc > 3 && std::strcmp(argv[3], "--write") == 0;
  every_frame = argc > 3 && std::strcmp(argv[3], "--every-frame") == 0;
  std::string why;
  if (!read_recording(argv[1], game_version(), recording, why)) {
    fprintf(stderr, "%s: %s\n", argv[1], why.c_str());
    return 1;
  }
  if (!change_to_executable_directory() || !start_up_headless(&recording.header.seed)) return 1;
  // The pace its header names, as the game's own replay starts.
  settings.fast_pace = battle.fast_pace = recording.header.fast_pace;
  start_replay(recording, false, current_screen_number);
  atexit(check_at_exit);
  if (!every_frame) run_main_loop();
  start_display_check(display_check);
  for (;;) {
    run_frame();
    const std::string fault = check_displayed_frame(display_check);
    if (fault.empty()) continue;
    printf("replay check: frame %lld, %s\n", frames_run(), fault.c_str());
    fflush(stdout);
    _exit(1);
  }
}
END_OF_MAIN()
