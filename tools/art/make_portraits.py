"""make_portraits.py -- 200x200 keyed portrait JPEGs cropped from the painted busts of the Wesnoth data."""
import os

import numpy as np
from PIL import Image

import artlib

# Output name -> (source under portraits/, crop). The crop is a square (centre x, centre y, side)
# in source pixels, or None for a square found around the head (see head_box).
PORTRAITS = {
    # heroes
    'knight': ('humans/knight', (135, 118, 220)),
    'paladin': ('humans/paladin', (150, 140, 240)),
    'ranger': ('elves/ranger+female', (188, 150, 260)),
    'druid': ('elves/druid', (140, 150, 260)),
    'sorceress': ('elves/sorceress', None),
    'dwarf_fighter': ('dwarves/fighter', None),
    'runemaster': ('dwarves/runemaster', None),
    'thunderer': ('dwarves/thunderer', (250, 150, 240)),
    'red_mage': ('humans/mage-red+female', None),
    'white_mage': ('humans/mage-white', None),
    'thief': ('humans/thief+female', None),
    'huntsman': ('humans/huntsman', None),
    'duelist': ('humans/duelist', None),
    'longbowman': ('humans/longbowman', (160, 140, 240)),
    # enemies
    'giant_rat': ('monsters/giant-rat', None),
    'goblin': ('goblins/spearman', (215, 150, 230)),
    'footpad': ('humans/footpad', None),
    'mudcrawler': ('monsters/giant-mudcrawler', None),
    'thug': ('humans/thug', None),
    'wolf_rider': ('goblins/wolf-rider', None),
    'orc_grunt': ('orcs/grunt', None),
    'skeleton': ('undead/skeleton', None),
    'bandit': ('humans/bandit', None),
    'orc_assassin': ('orcs/assassin', None),
    'naga': ('nagas/myrmidon', (230, 130, 250)),
    'dark_adept': ('humans/dark-adept', (230, 150, 250)),
    'troll': ('trolls/troll', None),
    'revenant': ('undead/revenant', (215, 140, 240)),
    'ogre': ('monsters/ogre', None),
    'orc_warlord': ('orcs/warlord', None),
    'necromancer': ('humans/necromancer', None),
    'death_knight': ('undead/death-knight', (240, 160, 260)),
    'drake': ('drakes/inferno', (240, 205, 300)),
}

SIZE = 200

# Busts painted with a soft white glow (the white mage's staff head): where its half-transparent
# pixels passed the key they showed as white blotches on the card, so the glow is cut away whole.
GLOW_CUT = {'white_mage'}
GLOW_ALPHA = 235    # a glow pixel is less opaque than this...
GLOW_LIGHT = 200    # ...and lighter than this in every channel; the painted outlines are dark


def cut_glow(im):
    a = np.asarray(im, np.uint8).copy()
    glow = (a[:, :, 3] < GLOW_ALPHA) & (a[:, :, :3].min(axis=2) > GLOW_LIGHT)
    a[glow, 3] = 0
    return Image.fromarray(a, 'RGBA')


def head_box(alpha):
    """A square around the head of a bust: centred on the figure's top third, as wide as 60 % of it."""
    rows = np.where(alpha.max(axis=1) > 128)[0]
    cols = np.where(alpha.max(axis=0) > 128)[0]
    top, bottom = rows[0], rows[-1]
    upper = alpha[top:top + max(1, (bottom - top) // 3)] > 128
    xs = np.where(upper.any(axis=0))[0]
    cx = (xs[0] + xs[-1]) / 2.0
    side = max(0.62 * (cols[-1] - cols[0]), 0.62 * (bottom - top))
    return cx, top, side


def crop(name, source, square):
    im = Image.open(os.path.join(artlib.WESNOTH, 'portraits', source + '.png')).convert('RGBA')
    if square is None:
        cx, top, side = head_box(np.asarray(im, np.uint8)[:, :, 3])
        cy = top - 0.06 * side + side / 2
    else:
        cx, cy, side = square
    box = tuple(int(round(v)) for v in (cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2))
    # The crop may reach past the picture: that part is transparent.
    canvas = Image.new('RGBA', im.size, (0, 0, 0, 0))
    canvas.paste(cut_glow(im) if name in GLOW_CUT else im, (0, 0))
    piece = canvas.crop(box).resize((SIZE, SIZE), Image.LANCZOS)
    artlib.save_jpeg(artlib.keyed(piece), os.path.join('portraits', name + '.jpg'))


if __name__ == '__main__':
    for name, (source, square) in PORTRAITS.items():
        crop(name, source, square)
