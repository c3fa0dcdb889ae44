"""make_backdrops.py -- the three 800x600 pictures: the dark backdrop, the parchment world map, the battle landscape."""
import math
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

import artlib

W, H = 800, 600
GOLD_DIM = np.array([120, 92, 40], np.float32)


def dark_table(seed):
    """Dark warm slate with a soft grain and a vignette: the surface every screen lies on."""
    grain = artlib.fractal_noise(W, H, seed, octaves=6, base=200)
    fine = artlib.rng(seed + 50).normal(0, 1, (H, W)).astype(np.float32)
    lum = 24 + 14 * grain + 1.6 * fine
    vignette = 1.0 - 0.55 * (artlib.radial(W, H) / math.hypot(W / 2, H / 2)) ** 2.2
    lum = lum * vignette
    tint = np.array([1.05, 0.95, 0.90], np.float32)
    return lum[:, :, None] * tint[None, None, :]


def gold_frame(rgb, inset_outer, inset_inner):
    """Two thin dim-gold rules around the picture with small diamonds in the corners."""
    im = artlib.to_image(rgb)
    d = ImageDraw.Draw(im)
    col = tuple(int(c) for c in GOLD_DIM)
    for inset, width in ((inset_outer, 2), (inset_inner, 1)):
        d.rectangle((inset, inset, W - 1 - inset, H - 1 - inset), outline=col, width=width)
    for cx, cy in ((inset_outer, inset_outer), (W - 1 - inset_outer, inset_outer),
                   (inset_outer, H - 1 - inset_outer), (W - 1 - inset_outer, H - 1 - inset_outer)):
        r = 9
        d.polygon([(cx, cy - r), (cx + r, cy), (cx, cy + r), (cx - r, cy)], fill=(30, 25, 22), outline=col)
        d.polygon([(cx, cy - 4), (cx + 4, cy), (cx, cy + 4), (cx - 4, cy)], fill=col)
    return im


def make_blank():
    rgb = dark_table(11)
    artlib.save_jpeg(gold_frame(rgb, 10, 16), 'blank.jpg')


# The parchment sheet lies on the dark table; the table shows above it (behind the Quit button)
# and below it, where the map screen prints the site's description in white.
SHEET_TOP, SHEET_BOTTOM, SHEET_LEFT, SHEET_RIGHT = 50, 516, 18, 782


def sheet_depth(seed):
    """Signed distance into the parchment sheet, its outline made ragged by noise."""
    y, x = np.mgrid[0:H, 0:W].astype(np.float32)
    d = np.minimum.reduce([x - SHEET_LEFT, SHEET_RIGHT - x, y - SHEET_TOP, SHEET_BOTTOM - y])
    ragged = artlib.fractal_noise(W, H, seed, octaves=5, base=60) - 0.5
    return d + 16 * ragged


def compass(draw, cx, cy, r, ink):
    """A plain eight-point compass rose in ink."""
    for k in range(8):
        a = k * math.pi / 4
        length = r if k % 2 == 0 else r * 0.55
        tip = (cx + length * math.sin(a), cy - length * math.cos(a))
        side1 = (cx + 0.16 * r * math.sin(a + math.pi / 2), cy - 0.16 * r * math.cos(a + math.pi / 2))
        side2 = (cx + 0.16 * r * math.sin(a - math.pi / 2), cy - 0.16 * r * math.cos(a - math.pi / 2))
        draw.polygon([tip, side1, (cx, cy)], fill=ink)
        draw.polygon([tip, side2, (cx, cy)], outline=ink)
    draw.ellipse((cx - r * 0.72, cy - r * 0.72, cx + r * 0.72, cy + r * 0.72), outline=ink, width=1)
    draw.ellipse((cx - 3, cy - 3, cx + 3, cy + 3), fill=ink)
    draw.polygon([(cx - 5, cy - r - 14), (cx - 5, cy - r - 4), (cx - 3, cy - r - 4), (cx - 3, cy - r - 10),
                  (cx + 3, cy - r - 4), (cx + 5, cy - r - 4), (cx + 5, cy - r - 14), (cx + 3, cy - r - 14),
                  (cx + 3, cy - r - 8), (cx - 3, cy - r - 14)], fill=ink)


def make_map():
    depth = sheet_depth(21)
    mottle = artlib.fractal_noise(W, H, 22, octaves=6, base=220)
    stains = artlib.fractal_noise(W, H, 23, octaves=3, base=260)
    fibres = artlib.rng(24).normal(0, 1, (H, W)).astype(np.float32)
    fibres = np.asarray(Image.fromarray(((fibres * 30) + 128).clip(0, 255).astype(np.uint8)).filter(
        ImageFilter.GaussianBlur(0.6)), np.float32) / 128.0 - 1.0
    light = np.array([226, 204, 160], np.float32)
    dark = np.array([176, 140, 92], np.float32)
    t = 0.55 * mottle + 0.45 * np.clip((stains - 0.55) * 2.5, 0, 1)
    parchment = light * (1 - t[..., None]) + dark * t[..., None]
    parchment += 5 * fibres[..., None]
    # Browner towards the burnt rim, then charred, then gone.
    edge = np.clip(1 - depth / 70, 0, 1) ** 2
    parchment = parchment * (1 - 0.45 * edge[..., None]) + np.array([90, 50, 20], np.float32) * 0.45 * edge[..., None]
    char = np.clip((14 - depth) / 10, 0, 1)[..., None]
    parchment = parchment * (1 - char) + np.array([38, 22, 12], np.float32) * char
    table = dark_table(25)
    on_sheet = (depth > 3)[..., None]
    rgb = np.where(on_sheet, parchment, table)
    # A thin glowing ember line where the burn meets the table.
    ember = np.clip(1 - np.abs(depth - 4) / 1.5, 0, 1)[..., None]
    rgb = rgb * (1 - 0.6 * ember) + np.array([120, 50, 15], np.float32) * 0.6 * ember
    im = artlib.to_image(rgb)
    ink = (92, 62, 36)
    draw = ImageDraw.Draw(im)
    compass(draw, 78, 430, 40, ink)
    artlib.save_jpeg(im, 'map.jpg')


def make_battle():
    src = Image.open(os.path.join(artlib.WESNOTH, 'story', 'landscape-battlefield_nohumans.jpg')).convert('RGB')
    w, h = src.size
    crop_w = min(w, h * 4 // 3)
    left = (w - crop_w) // 2
    src = src.crop((left, 0, left + crop_w, crop_w * 3 // 4)).resize((W, H), Image.LANCZOS)
    rgb = np.asarray(src, np.float32)
    grey = rgb.mean(axis=2, keepdims=True)
    rgb = 0.65 * rgb + 0.35 * grey                      # a little less colour
    rgb = rgb * np.array([0.92, 0.88, 1.0], np.float32)  # towards dusk
    y = np.mgrid[0:H, 0:W][0].astype(np.float32) / H
    shade = 0.42 - 0.08 * y                              # darker at the foot, where the hero's dice lie
    vignette = 1.0 - 0.45 * (artlib.radial(W, H) / math.hypot(W / 2, H / 2)) ** 2
    rgb = rgb * (shade * vignette)[..., None]
    artlib.save_jpeg(artlib.to_image(rgb), 'bg_temp.jpg')


if __name__ == '__main__':
    make_blank()
    make_map()
    make_battle()
