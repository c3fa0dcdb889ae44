// allegro_signals.h -- install_allegro without its signal handlers, so that a sanitizer's or the
// fuzzer's own handlers still print their reports for a crash inside the tests.
#pragma once

// install_allegro(SYSTEM_NONE, ...) followed by putting back every handler it replaced.
// Returns install_allegro's result.
int install_allegro_keeping_signals();
