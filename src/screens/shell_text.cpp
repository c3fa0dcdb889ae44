// shell_text.cpp -- the shell's text colours and the heading shared by the hero and outcome screens.
#include <allegro.h>

#include "media/media.h"
#include "screens/screens.h"

int ShellColour::packed() const { return makecol(r, g, b); }

void draw_screen_heading(BITMAP* buffer, const char* text) {
  ttf_set_height(heading_font, 50);
  ttf_draw_centred(buffer, heading_font, text, 403, 33, shadow_text.packed());
  ttf_draw_centred(buffer, heading_font, text, SCREEN_CENTRE_X, 30, gold_text.packed());
}
