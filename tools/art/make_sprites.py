"""make_sprites.py -- the BMP sprites: cursors, mountain strip and the map's site icon strips.

The site icons are game-icons.net silhouettes; the path of the icon set's icons.json comes in PIPWOLD_GAME_ICONS."""
import json
import os
import subprocess
import tempfile

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

import artlib

# Pixel art: '.' transparent, 'k' dark outline, 'g' gold, 'h' gold highlight, 'r' red, 'w' light,
# 'y' bright yellow.
PALETTE = {'.': artlib.MAGENTA, 'k': (24, 16, 8), 'g': (214, 160, 56), 'h': (255, 226, 130),
           'd': (150, 100, 30), 'r': (210, 36, 28), 'R': (255, 96, 70), 'w': (250, 240, 220),
           'y': (255, 222, 40)}

ARROW = [
    'kk..............',
    'khk.............',
    'khgk............',
    'khggk...........',
    'khgggk..........',
    'khggggk.........',
    'khgggggk........',
    'khggggggk.......',
    'khgggggggk......',
    'khggggggddk.....',
    'khgggggkkkkk....',
    'khggkggk........',
    'khgk.kggk.......',
    'kgk..kggk.......',
    'kk....kggk......',
    '......kkk.......',
]

BLOCKED = [
    '.....kkkkkk.....',
    '...kkrrrrrrkk...',
    '..krrRkkkkrrrk..',
    '.krRkk....kkrrk.',
    '.krkrrk.....krk.',
    'krrkkrrk....krrk',
    'krk..krrk....krk',
    'krk...krrk...krk',
    'krk....krrk..krk',
    'krk.....krrk.krk',
    'krrk.....krrkrrk',
    '.krk......krrrk.',
    '.krrkk....kkrrk.',
    '..krrrkkkkrrrk..',
    '...kkrrrrrrkk...',
    '.....kkkkkk.....',
]

def pixel_art(rows):
    im = Image.new('RGB', (len(rows[0]), len(rows)))
    im.putdata([PALETTE[c] for row in rows for c in row])
    return im


def mountain(seed, snow):
    """One 16x15 mountain in map ink: a lit west flank, a shaded east flank, maybe a snow cap."""
    s = 8
    r = artlib.rng(seed)
    peak = (8 * s + r.integers(-10, 11), 1 * s + r.integers(0, 10))
    shoulder = (11.5 * s + r.integers(-6, 7), 6 * s + r.integers(-4, 5))
    outline = [(1 * s, 14.2 * s), (4 * s, 8 * s + r.integers(-6, 6)), peak, shoulder, (14.8 * s, 14.2 * s)]
    im = Image.new('RGBA', (16 * s, 15 * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    d.polygon(outline, fill=(24, 16, 8, 255))
    inset = [(x + (s if x < peak[0] else -s), y + (s * 0.8 if y > peak[1] else s * 1.1)) for x, y in outline]
    d.polygon(inset, fill=(176, 146, 104, 255))
    valley = (peak[0] + r.integers(-4, 4), 14 * s - s)
    d.polygon([(peak[0], peak[1] + s * 1.1), inset[3], inset[4], valley], fill=(112, 82, 52, 255))
    if snow:
        cap = [(peak[0] - 2.4 * s, peak[1] + 3.6 * s), (peak[0], peak[1] + 1.1 * s), (peak[0] + 2.2 * s, peak[1] + 3.2 * s),
               (peak[0] + 0.6 * s, peak[1] + 2.6 * s), (peak[0] - 0.8 * s, peak[1] + 3.4 * s)]
        d.polygon(cap, fill=(240, 234, 218, 255))
    return artlib.keyed(im.resize((16, 15), Image.LANCZOS))


def make_mountains():
    strip = Image.new('RGB', (96, 15), artlib.MAGENTA)
    for i in range(6):
        strip.paste(mountain(40 + i, snow=i % 2 == 0), (16 * i, 0))
    artlib.save_bmp(strip, 'map_mtns.bmp')


# Kind -> (three game-icons names, ink at the top, ink at the foot).
SITE_ICONS = {
    'forest': (['forest', 'pine-tree', 'forest-camp'], (64, 112, 52), (26, 60, 26)),
    'ruins': (['castle-ruins', 'tower-fall', 'damaged-house'], (134, 122, 108), (70, 62, 56)),
    'town': (['village', 'medieval-village-01', 'church'], (168, 84, 46), (96, 40, 22)),
}
ICON = 64
SS = 4


def rasterise(body, pixels):
    """Alpha of one 512x512 game-icons path, rendered with rsvg-convert at pixels x pixels."""
    svg = ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512" width="%d" height="%d" '
           'color="#000000">%s</svg>') % (pixels, pixels, body)
    with tempfile.TemporaryDirectory() as tmp:
        src, dst = os.path.join(tmp, 'icon.svg'), os.path.join(tmp, 'icon.png')
        with open(src, 'w') as f:
            f.write(svg)
        subprocess.run(['rsvg-convert', '-o', dst, src], check=True)
        return np.asarray(Image.open(dst).convert('RGBA'), np.float32)[:, :, 3] / 255.0


def site_icon(body, top, foot):
    """A silhouette inked with a vertical gradient, with a dark outline so it stands out on parchment."""
    n = ICON * SS
    inner = 54 * SS
    shape = np.zeros((n, n), np.float32)
    off = (n - inner) // 2
    shape[off:off + inner, off:off + inner] = rasterise(body, inner)
    outline = np.asarray(Image.fromarray((shape * 255).astype(np.uint8)).filter(ImageFilter.MaxFilter(2 * SS + 1)),
                         np.float32) / 255.0
    y = np.mgrid[0:n, 0:n][0].astype(np.float32) / n
    fill = np.array(top, np.float32)[None, None, :] * (1 - y[..., None]) + np.array(foot, np.float32)[None, None, :] * y[..., None]
    ink = np.array([36, 24, 14], np.float32)
    rgb = ink * (1 - shape[..., None]) + fill * shape[..., None]
    rgba = np.dstack([rgb, np.maximum(shape, outline) * 255]).astype(np.uint8)
    return artlib.keyed(Image.fromarray(rgba, 'RGBA').resize((ICON, ICON), Image.LANCZOS))


def make_site_icons():
    path = os.environ.get('PIPWOLD_GAME_ICONS')
    if not path or not os.path.exists(path):
        raise SystemExit('make_sprites.py: set PIPWOLD_GAME_ICONS to the icons.json of @iconify-json/game-icons')
    icons = json.load(open(path))['icons']
    for kind, (names, top, foot) in SITE_ICONS.items():
        strip = Image.new('RGB', (ICON * len(names), ICON), artlib.MAGENTA)
        for i, name in enumerate(names):
            strip.paste(site_icon(icons[name]['body'], top, foot), (ICON * i, 0))
        artlib.save_bmp(strip, 'mapicon_%s.bmp' % kind)


if __name__ == '__main__':
    artlib.save_bmp(pixel_art(ARROW), 'cursor.bmp')
    artlib.save_bmp(pixel_art(BLOCKED), 'cursorX.bmp')
    make_mountains()
    make_site_icons()
