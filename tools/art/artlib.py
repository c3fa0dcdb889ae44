"""artlib.py -- shared helpers of the art generators: paths, noise, and the writers for keyed JPEGs and BMP3 files."""
import os

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
GAMEDATA = os.path.normpath(os.path.join(HERE, '..', '..', 'gamedata'))
WESNOTH = '/usr/share/games/wesnoth/1.16/data/core/images'
MAGENTA = (255, 0, 255)


def out(name):
    """Path of a file under gamedata, creating its folder."""
    path = os.path.join(GAMEDATA, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


def rng(seed):
    return np.random.default_rng(seed)


def value_noise(w, h, cell, seed):
    """Smooth noise in 0..1: random values on a grid of `cell` pixels, bicubically scaled up."""
    gw, gh = max(2, w // cell + 2), max(2, h // cell + 2)
    grid = rng(seed).random((gh, gw)).astype(np.float32)
    im = Image.fromarray((grid * 255).astype(np.uint8), 'L').resize((gw * cell, gh * cell), Image.BICUBIC)
    return np.asarray(im, np.float32)[:h, :w] / 255.0


def fractal_noise(w, h, seed, octaves=5, base=160):
    """Sum of value noise octaves, normalised to 0..1."""
    total = np.zeros((h, w), np.float32)
    weight, amp, cell = 0.0, 1.0, base
    for o in range(octaves):
        total += amp * value_noise(w, h, max(2, cell), seed + o)
        weight += amp
        amp *= 0.5
        cell //= 2
    total /= weight
    return (total - total.min()) / max(1e-6, total.max() - total.min())


def radial(w, h, cx=None, cy=None):
    """Distance of every pixel from (cx, cy), in pixels."""
    cx = (w - 1) / 2.0 if cx is None else cx
    cy = (h - 1) / 2.0 if cy is None else cy
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    return np.hypot(x - cx, y - cy)


def to_image(rgb):
    return Image.fromarray(np.clip(rgb, 0, 255).astype(np.uint8), 'RGB')


def keyed(rgba):
    """RGBA picture -> RGB with magenta wherever alpha is under half; the rest fully opaque.

    Hardening the alpha edge before the fill keeps pink fringes out of the keyed picture."""
    a = np.asarray(rgba.convert('RGBA'), np.uint8)
    rgb = a[:, :, :3].copy()
    rgb[a[:, :, 3] < 128] = MAGENTA
    return Image.fromarray(rgb, 'RGB')


def save_jpeg(image, name):
    """JPEG at quality 95 without chroma subsampling, so magenta edges stay clean."""
    image.convert('RGB').save(out(name), 'JPEG', quality=95, subsampling=0, optimize=True)


def save_bmp(image, name):
    """24-bit BMP with the 40-byte header, the only kind Allegro 4 reads."""
    image.convert('RGB').save(out(name), 'BMP')


def paste_keyed(dst, src, x, y):
    """Copies the non-magenta pixels of src onto dst at (x, y); both RGB images."""
    s = np.asarray(src, np.uint8)
    mask = ~np.all(s == MAGENTA, axis=2)
    d = np.asarray(dst, np.uint8).copy()
    h, w = s.shape[:2]
    region = d[y:y + h, x:x + w]
    region[mask[:region.shape[0], :region.shape[1]]] = s[:region.shape[0], :region.shape[1]][mask[:region.shape[0], :region.shape[1]]]
    return Image.fromarray(d, 'RGB')
