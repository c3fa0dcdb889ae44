"""make_target_mark.py -- targetmark.bmp, the mark on every enemy die the player's pick can capture.

A reticle told by its shape as well as its colours: a bright yellow ring with four ticks pointing
at its empty centre, outlined in black, on the mask colour. The game draws the same mark itself
when the file is missing (drawn_target_mark in src/battle/battle_images.cpp). Standard library only."""
import os
import struct

SIZE = 28
YELLOW = (255, 220, 0)
BLACK = (0, 0, 0)
MASK = (255, 0, 255)


def mark_pixel(x, y):
    """The colour of one pixel: the same rule as the game's drawn mark."""
    dx, dy = 2 * x + 1 - SIZE, 2 * y + 1 - SIZE  # twice the offset from the centre
    d2 = dx * dx + dy * dy
    ring_in, ring_out, edge_in, edge_out = 19 * 19, 25 * 25, 17 * 17, 27 * 27
    ax, ay = abs(dx), abs(dy)
    tick = (ax <= 2 and 10 <= ay <= 19) or (ay <= 2 and 10 <= ax <= 19)
    tick_edge = (ax <= 4 and 8 <= ay <= 19) or (ay <= 4 and 8 <= ax <= 19)
    if ring_in <= d2 <= ring_out or tick:
        return YELLOW
    if edge_in <= d2 <= edge_out or tick_edge:
        return BLACK
    return MASK


def save_bmp3(path, w, h, pixel):
    row_bytes = (w * 3 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray()
        for x in range(w):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        data += row + bytes(row_bytes - len(row))
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + data)


if __name__ == '__main__':
    here = os.path.dirname(os.path.abspath(__file__))
    save_bmp3(os.path.join(here, '..', '..', 'gamedata', 'targetmark.bmp'), SIZE, SIZE, mark_pixel)
