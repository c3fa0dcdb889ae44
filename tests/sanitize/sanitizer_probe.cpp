// sanitizer_probe.cpp -- a deliberate fault after Allegro's start-up, to show that the sanitizer
// build still reports it: "overflow" reads past a heap block, "segv" writes through a wild pointer,
// "shift" overflows a signed shift,
// "trap" executes a trap instruction, "abort" aborts as a failed assert does. "allegro" before the fault keeps Allegro's own handlers.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/allegro_signals.h"

int main(int argc, char** argv) {
  bool allegro_handlers = argc > 2 && std::strcmp(argv[2], "allegro") == 0;
  if (allegro_handlers)
    install_allegro(SYSTEM_NONE, &errno, atexit);
  else
    install_allegro_keeping_signals();
  const char* fault = argc > 1 ? argv[1] : "";
  volatile int index = argc + 15;
  if (std::strcmp(fault, "overflow") == 0) {
    char* volatile block = static_cast<char*>(std::malloc(16));  // volatile: no compile-time size
    std::printf("%d\n", block[index]);
  } else if (std::strcmp(fault, "segv") == 0) {
    volatile int* wild = reinterpret_cast<int*>(static_cast<uintptr_t>(index) * 4096);
    *wild = 1;
  } else if (std::strcmp(fault, "shift") == 0) {
    volatile int one = 1;
    std::printf("%d\n", one << (index + 15));
  } else if (std::strcmp(fault, "trap") == 0) {
    __builtin_trap();  // SIGILL, which ASan leaves to the process unless told to catch it
  } else if (std::strcmp(fault, "abort") == 0) {
    std::abort();  // as a failed assert in a library
  }
  std::printf("no fault\n");
  return 0;
}
