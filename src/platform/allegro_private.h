// allegro_private.h -- the one place the game reads Allegro's private structures: the X11 window
// record (_xwin, its lock and its Expose redrawer), the background-function manager
// (_bg_man_pthreads) and the current drawing mode (_drawing_mode). Their layouts change between
// Allegro releases, so this header refuses to build against any other release than the one the
// code was written and checked for. Include it instead of xalleg.h or allegro/internal/aintern.h.
#pragma once

#include <allegro.h>

#include <cstddef>

#if ALLEGRO_VERSION != 4 || ALLEGRO_SUB_VERSION != 4 || ALLEGRO_WIP_VERSION != 3
#error "The game reads Allegro 4.4.3's private _xwin, _bg_man_pthreads and _drawing_mode: check their layout for this Allegro and update allegro_private.h"
#endif

#include <allegro/internal/aintern.h>
#include <allegro/platform/aintunix.h>
#include <xalleg.h>

// What the game relies on, beyond the names themselves.
static_assert(offsetof(bg_manager, interrupts_disabled) + sizeof(void*) == sizeof(bg_manager),
              "bg_manager ends with interrupts_disabled, as the game's own runner fills it");
static_assert(sizeof(_xwin.window_title) == 1024 && sizeof(_xwin.application_class) == 1024,
              "_xwin as Allegro 4.4.3 lays it out");

// Holds Allegro's X lock (XLOCK) for as long as it lives. Every function that calls Xlib or reads
// _xwin's X fields while another thread may (the X-event runner, Allegro's own handler) takes a
// `const XLock&`: a function that needs the lock cannot be called without one. It counts the lock
// as XLOCK does, but gives the count back before it lets the lock go (XUNLOCK lets go first, and
// then writes the count outside the lock, racing the next thread's XLOCK).
class XLock {
 public:
  XLock() {
    if (_xwin.mutex) _unix_lock_mutex(_xwin.mutex);
    _xwin.lock_count++;
  }
  ~XLock() {
    _xwin.lock_count--;
    if (_xwin.mutex) _unix_unlock_mutex(_xwin.mutex);
  }
  XLock(const XLock&) = delete;
  XLock& operator=(const XLock&) = delete;
};
