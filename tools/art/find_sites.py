"""find_sites.py -- prints the centres (x,y) of the site icons on a map screenshot, one per line.

Usage: find_sites.py SCREENSHOT.png MAP_BACKGROUND.jpg. Icons are the dense 64x64 patches that differ
from the bare background; roads and mountains are too thin to count."""
import sys

import numpy as np
from PIL import Image, ImageFilter


def main(shot_path, map_path):
    shot = np.asarray(Image.open(shot_path).convert('RGB'), np.int32)[:600, :800]
    bare = np.asarray(Image.open(map_path).convert('RGB'), np.int32)
    differs = (np.abs(shot - bare).sum(axis=2) > 60).astype(np.uint8) * 255
    density = np.asarray(Image.fromarray(differs).filter(ImageFilter.BoxBlur(14)), np.float32) / 255.0
    density[:, :140] = 0  # the compass and the table edge are not sites
    density[460:, :] = 0
    for _ in range(30):
        y, x = np.unravel_index(np.argmax(density), density.shape)
        if density[y, x] < 0.3:
            break
        print('%d,%d' % (x, y))
        density[max(0, y - 48):y + 48, max(0, x - 48):x + 48] = 0


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
