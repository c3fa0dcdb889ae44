// sound_device_clock_test.cpp -- when the sound device is wanted open: ahead of a sound (input, the
// opponent moving), while one plays, and for a quiet while after; and which frames may bring one.
#include <gtest/gtest.h>

#include "app/app.h"
#include "media/sound.h"
#include "screens/screens.h"

namespace {

// Tests three decisions that lead to an open sound device: whether a frame may bring a sound, what
// the idle callback is told, and whether the clock still wants the device at a given time. Times
// are plain seconds passed in, so nothing waits. The clock cases note input and sound ends on a
// new clock and then ask just before or after the quiet while runs out.
struct ClockCase {
  const char* what;
  double may_come_at;  // < 0: no input
  double playing_until;  // < 0: no sound
  double asked_at;
  bool wanted;
};

TEST(SoundDeviceClock, OpensAheadOfASoundAndClosesAfterAQuietWhile) {
  // Cases are built from the constant, 0.01 s to either side of the end, so they hold if its value
  // changes.
  const double q = SOUND_QUIET_SECONDS;
  const ClockCase cases[] = {
      {"nothing happened yet", -1, -1, 0.0, false},
      {"just after input", 10.0, -1, 10.0, true},
      {"the quiet while after input, not yet over", 10.0, -1, 10.0 + q - 0.01, true},
      {"the quiet while after input, over", 10.0, -1, 10.0 + q + 0.01, false},
      {"a long sound still playing", -1, 30.0, 29.0, true},
      {"the quiet while counts from the sound's end", 10.0, 20.0, 20.0 + q - 0.01, true},
      {"after the sound's end and its quiet while", 10.0, 20.0, 20.0 + q + 0.01, false},
      {"input after the sound keeps it longer", 25.0, 20.0, 25.0 + q - 0.01, true},
  };
  for (const ClockCase& c : cases) {
    SoundDeviceClock clock;
    // A negative time means the event did not happen, so no note is made and the clock keeps its
    // initial state.
    if (c.may_come_at >= 0) note_sound_may_come(clock, c.may_come_at);
    if (c.playing_until >= 0) note_sound_playing(clock, c.playing_until);
    EXPECT_EQ(sound_device_wanted(clock, c.asked_at), c.wanted) << c.what;
  }
}

TEST(SoundDeviceClock, AnEarlierNoteNeverShortensTheWhile) {
  SoundDeviceClock clock;
  // The later time is noted first: after 50, the note for 5 must not pull the end of the quiet
  // while back.
  note_sound_playing(clock, 50.0);
  note_sound_may_come(clock, 5.0);
  EXPECT_TRUE(sound_device_wanted(clock, 50.0 + SOUND_QUIET_SECONDS - 0.01));
}

TEST(FrameMayBringSound, AnyInputOrTheOpponentsTurnButNotAStillPointer) {
  struct Case {
    const char* what;
    FrameInput input;
    bool opponent_moving;
    bool expected;
  };
  FrameInput still;
  // The same position is passed as the last pointer position below, so only the row that adds 1 to
  // mouse_x counts as movement.
  still.mouse_x = 100;
  still.mouse_y = 200;
  // Captures by value and changes a copy, so each row differs from the still frame in one field.
  auto with = [still](auto change) {
    FrameInput input = still;
    change(input);
    return input;
  };
  const Case cases[] = {
      {"a still pointer, no keys", still, false, false},
      {"the opponent playing its turn", still, true, true},
      {"the pointer moved", with([](FrameInput& i) { i.mouse_x += 1; }), false, true},
      {"a button held", with([](FrameInput& i) { i.mouse_b = 1; }), false, true},
      {"a press shorter than a frame", with([](FrameInput& i) { i.presses = 1; }), false, true},
      {"a key", with([](FrameInput& i) { i.keys.push_back('a'); }), false, true},
      {"a game key", with([](FrameInput& i) { i.game_keys.push_back(GameKey::Rules); }), false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(frame_may_bring_sound(c.input, 100, 200, c.opponent_moving), c.expected) << c.what;
}

// The callback returns nothing, so it leaves the value here for the test to read.
bool last_may_come = false;
void ignore_play(SoundId, int) {}
void note_idle(bool may_come) { last_may_come = may_come; }
constexpr SoundPlayer idle_watcher = {ignore_play, note_idle};

TEST(IdleSound, WithSoundOffNoSoundIsEverAboutToCome) {
  set_sound_player(&idle_watcher);
  set_sound_switch(false, 200);
  idle_sound(true);
  EXPECT_FALSE(last_may_come);
  set_sound_switch(true, 200);
  idle_sound(true);
  EXPECT_TRUE(last_may_come);
  // Takes the watcher out again so later tests do not call it; the checks above are EXPECT_, so
  // this line is reached even when one fails.
  set_sound_player(nullptr);
}

// A device that failed is asked again 2 s later, then 4 s, then every 8 s at most while it stays
// away; one that opened starts the count again.
TEST(SoundRetry, BacksOffToOnceEveryFewSeconds) {
  SoundRetry retry;
  EXPECT_TRUE(sound_device_may_retry(retry, 0.0)) << "nothing failed yet";
  struct Step {
    double failed_at;
    double next_try;
  } steps[] = {{10.0, 12.0}, {12.0, 16.0}, {16.0, 24.0}, {24.0, 32.0}, {32.0, 40.0}};
  for (const Step& step : steps) {
    note_sound_device_failed(retry, step.failed_at);
    EXPECT_DOUBLE_EQ(retry.next_try, step.next_try) << "failed at " << step.failed_at;
    EXPECT_FALSE(sound_device_may_retry(retry, step.next_try - 0.01)) << "failed at " << step.failed_at;
    EXPECT_TRUE(sound_device_may_retry(retry, step.next_try)) << "failed at " << step.failed_at;
  }
  for (int i = 0; i < 1000; ++i) note_sound_device_failed(retry, 100.0);
  EXPECT_DOUBLE_EQ(retry.next_try, 100.0 + SOUND_RETRY_MOST_SECONDS) << "the wait never grows past its cap";
  note_sound_device_opened(retry);
  note_sound_device_failed(retry, 200.0);
  EXPECT_DOUBLE_EQ(retry.next_try, 200.0 + SOUND_RETRY_FIRST_SECONDS) << "an opening in between starts again";
}

}  // namespace
