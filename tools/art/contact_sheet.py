"""contact_sheet.py -- draws every roster portrait as the game's card, and every icon, into one PNG for review.

Usage: contact_sheet.py OUTPUT.png"""
import os
import sys
import xml.etree.ElementTree as ET

import numpy as np
from PIL import Image, ImageDraw, ImageFont

import artlib

CARD = 200
COLUMNS = 8
LABEL = 22


def keyed_mask(image, tolerance):
    """Pixels the game turns into the mask colour at this tolerance."""
    a = np.asarray(image.convert('RGB'), np.int32)
    return (a[:, :, 0] > 255 - tolerance) & (a[:, :, 1] < tolerance) & (a[:, :, 2] > 255 - tolerance)


def colour(text, default):
    try:
        parts = [int(p) for p in text.split(',')]
        return tuple(parts[:3]) if len(parts) >= 3 else default
    except (AttributeError, ValueError):
        return default


def card(pic, top, bottom, ring):
    """The portrait card as the game makes it: gradient, keyed picture, disc of radius 95, ring."""
    t = (np.arange(CARD, dtype=np.float32) * 0.005)[:, None, None]
    grad = np.array(bottom, np.float32) * t + np.array(top, np.float32) * (1 - t)
    rgb = np.repeat(np.floor(grad), CARD, axis=1)
    picture = np.asarray(pic.convert('RGB'), np.float32)[:CARD, :CARD]
    show = ~keyed_mask(pic, 70)[:CARD, :CARD]
    rgb[:picture.shape[0], :picture.shape[1]][show] = picture[show]
    y, x = np.mgrid[0:CARD, 0:CARD]
    outside = (x - 100) ** 2 + (y - 100) ** 2 > 95 * 95
    ring_rgb = np.asarray(ring.convert('RGB'), np.float32)
    ring_show = ~keyed_mask(ring, 60)
    rgb[ring_show] = ring_rgb[ring_show]
    rgb[outside & ~ring_show] = (40, 40, 40)
    return artlib.to_image(rgb)


def roster_entries(name):
    path = os.path.join(artlib.GAMEDATA, name)
    for man in ET.parse(path).getroot().iter('pipman'):
        yield man.get('name', '?'), man.get('pic'), colour(man.get('ctop'), (0, 0, 0)), colour(man.get('cbot'), (255, 255, 255))


def icon_images():
    names = ['mapicon_forest.bmp', 'mapicon_ruins.bmp', 'mapicon_town.bmp', 'map_mtns.bmp', 'cursor.bmp',
             'cursorX.bmp', 'targetmark.bmp', 'ring.jpg', 'diceicon_normal.jpg', 'diceicon_sel.jpg',
             'diceicon_dead.jpg', 'dice_sm.jpg', 'dice_sm_swing.jpg']
    for n in names:
        im = Image.open(os.path.join(artlib.GAMEDATA, n)).convert('RGB')
        scale = 4 if im.width <= 16 or n == 'map_mtns.bmp' else 1
        yield n, im.resize((im.width * scale, im.height * scale), Image.NEAREST)


def main(output):
    font = ImageFont.truetype(os.path.join(artlib.GAMEDATA, 'GenR1.ttf'), 15)
    ring = Image.open(os.path.join(artlib.GAMEDATA, 'ring.jpg'))
    cards = []
    for roster in ('heros.xml', 'enemy.xml'):
        for name, pic, top, bottom in roster_entries(roster):
            if pic:
                cards.append((name, card(Image.open(os.path.join(artlib.GAMEDATA, pic)), top, bottom, ring)))
    icons = list(icon_images())
    rows = (len(cards) + COLUMNS - 1) // COLUMNS
    icon_h = max(im.height for _, im in icons) + LABEL
    sheet = Image.new('RGB', (COLUMNS * (CARD + 10) + 10, rows * (CARD + LABEL + 10) + 2 * icon_h + 30), (60, 60, 60))
    draw = ImageDraw.Draw(sheet)
    for i, (name, im) in enumerate(cards):
        x, y = 10 + (i % COLUMNS) * (CARD + 10), 10 + (i // COLUMNS) * (CARD + LABEL + 10)
        sheet.paste(im, (x, y))
        draw.text((x + CARD // 2, y + CARD + 3), name, font=font, fill=(255, 200, 50), anchor='mt')
    x, y = 10, 10 + rows * (CARD + LABEL + 10)
    for name, im in icons:
        if x + im.width > sheet.width - 10:
            x, y = 10, y + icon_h
        sheet.paste(im, (x, y))
        draw.text((x, y + im.height + 3), name, font=font, fill=(230, 230, 230))
        x += max(im.width, 160) + 14
    sheet.save(output)


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit('usage: contact_sheet.py OUTPUT.png')
    main(sys.argv[1])
