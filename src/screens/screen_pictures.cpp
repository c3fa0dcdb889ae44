// screen_pictures.cpp -- the pictures every screen may draw, loaded by start-up and kept.
#include "screens/screens.h"

BITMAP* cursor_arrow = nullptr;
BITMAP* cursor_blocked = nullptr;
BITMAP* backdrop = nullptr;
BITMAP* marker = nullptr;
