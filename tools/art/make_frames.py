"""make_frames.py -- the gold ring frame of the portrait cards and the blank die faces (big, captured and small)."""
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

import artlib

SS = 4  # supersampling factor: shapes are drawn large and scaled down for smooth edges
LIGHT = np.array([-0.45, -0.55, 0.70], np.float32)
LIGHT /= np.linalg.norm(LIGHT)
GOLD = np.array([206, 152, 52], np.float32)
GOLD_SHINE = np.array([255, 238, 170], np.float32)


def shade_metal(nx, ny, nz, base, ambient=0.22):
    """Colour of a metal surface with normal (nx, ny, nz) under the upper-left light."""
    diffuse = np.clip(nx * LIGHT[0] + ny * LIGHT[1] + nz * LIGHT[2], 0, 1)
    # Reflection of the light about the normal, seen from straight above.
    rz = 2 * diffuse * nz - LIGHT[2]
    specular = np.clip(rz, 0, 1) ** 24
    col = base[None, None, :] * (ambient + 0.95 * diffuse)[..., None] + GOLD_SHINE[None, None, :] * (0.8 * specular)[..., None]
    return np.clip(col, 0, 255)


def torus_band(size, cx, cy, r_in, r_out):
    """Normals and coverage of a rounded band (a torus seen from above) between two radii."""
    y, x = np.mgrid[0:size, 0:size].astype(np.float32)
    dx, dy = x - cx, y - cy
    r = np.hypot(dx, dy) + 1e-6
    mid, half = (r_in + r_out) / 2, (r_out - r_in) / 2
    u = np.clip((r - mid) / half, -1, 1)
    nz = np.sqrt(np.clip(1 - u * u, 0, 1))
    nx, ny = u * dx / r, u * dy / r
    inside = (r >= r_in) & (r <= r_out)
    return nx, ny, nz, inside, r, u


def dome(size, cx, cy, radius):
    y, x = np.mgrid[0:size, 0:size].astype(np.float32)
    dx, dy = (x - cx) / radius, (y - cy) / radius
    d2 = dx * dx + dy * dy
    nz = np.sqrt(np.clip(1 - d2, 0, 1))
    return dx, dy, nz, d2 <= 1.0


def downsample_rgba(rgb, alpha, size):
    rgba = np.dstack([rgb, alpha * 255]).astype(np.uint8)
    return Image.fromarray(rgba, 'RGBA').resize((size, size), Image.LANCZOS)


def make_ring():
    n = 200 * SS
    c = 99.5 * SS
    nx, ny, nz, band, r, u = torus_band(n, c, c, 87.5 * SS, 99.5 * SS)
    rgb = shade_metal(nx, ny, nz, GOLD)
    # Engraved grooves a third of the way in from each side of the band.
    groove = (np.abs(np.abs(u) - 0.55) < 0.06)
    rgb[groove] *= 0.55
    alpha = band.astype(np.float32)
    # Twelve studs around the band, each a small dome with a dark seat.
    for k in range(12):
        a = k * math.pi / 6 + math.pi / 12
        sx, sy = c + 93.5 * SS * math.cos(a), c + 93.5 * SS * math.sin(a)
        seat_nx, seat_ny, seat_nz, seat = dome(n, sx, sy, 6.2 * SS)
        rgb[seat] = np.array([70, 45, 15], np.float32)
        dx, dy, dz, cap = dome(n, sx, sy, 5.0 * SS)
        rgb[cap] = shade_metal(dx, dy, dz, np.array([225, 175, 70], np.float32), ambient=0.3)[cap]
        alpha[seat] = 1
    # Dark lines on both rims so the band stands off the portrait and the background.
    rim = band & ((r < 88.6 * SS) | (r > 98.4 * SS))
    rgb[rim] = np.array([60, 38, 12], np.float32)
    ring = downsample_rgba(rgb, alpha, 200)
    artlib.save_jpeg(artlib.keyed(ring), 'ring.jpg')


def rounded_square_mask(n, box, radius):
    im = Image.new('L', (n, n), 0)
    ImageDraw.Draw(im).rounded_rectangle(box, radius=radius, fill=255)
    return np.asarray(im, np.float32) / 255.0


def bevel_normals(mask, width):
    """Normals of a bevelled edge: the slope follows the gradient of the blurred shape."""
    soft = np.asarray(Image.fromarray((mask * 255).astype(np.uint8)).filter(ImageFilter.GaussianBlur(width)),
                      np.float32) / 255.0
    gy, gx = np.gradient(soft)
    k = width * 1.6
    nx, ny = -gx * k, -gy * k
    nz = np.ones_like(nx)
    length = np.sqrt(nx * nx + ny * ny + nz * nz)
    return nx / length, ny / length, nz / length


def die_face(w, h, face_top, face_bottom, rim_colour, glow=None, seed=1):
    """A rounded-square die with a gold bevelled rim and a dark, softly lit face."""
    n_w, n_h = w * SS, h * SS
    size = max(n_w, n_h)
    box = (4 * SS, 6 * SS, 92 * SS, 94 * SS)
    outer = rounded_square_mask(size, box, 16 * SS)[:n_h, :n_w]
    inner_box = (box[0] + 7 * SS, box[1] + 7 * SS, box[2] - 7 * SS, box[3] - 7 * SS)
    inner = rounded_square_mask(size, inner_box, 10 * SS)[:n_h, :n_w]
    nx, ny, nz = bevel_normals(outer, 5 * SS)
    rim = shade_metal(nx, ny, nz, rim_colour, ambient=0.3)
    y, x = np.mgrid[0:n_h, 0:n_w].astype(np.float32)
    t = np.clip((y - inner_box[1]) / (inner_box[3] - inner_box[1]), 0, 1)[..., None]
    face = face_top[None, None, :] * (1 - t) + face_bottom[None, None, :] * t
    # A faint sheen in the upper left and a little grain, like polished stone.
    sheen = np.exp(-(((x - 30 * SS) / (38 * SS)) ** 2 + ((y - 28 * SS) / (30 * SS)) ** 2))[..., None]
    face = face * (1 + 0.35 * sheen)
    grain = artlib.fractal_noise(n_w, n_h, seed, octaves=4, base=40 * SS)[..., None]
    face = face * (0.9 + 0.2 * grain)
    # The face sits a little below the rim: a dark line where they meet.
    inner_edge = np.asarray(Image.fromarray((inner * 255).astype(np.uint8)).filter(ImageFilter.GaussianBlur(1.2 * SS)),
                            np.float32)[..., None] / 255.0
    face = face * (0.35 + 0.65 * inner_edge)
    rgb = rim * (1 - inner[..., None]) + face * inner[..., None]
    alpha = outer
    if glow is not None:
        halo_mask = rounded_square_mask(size, (box[0] - 4 * SS, box[1] - 5 * SS, box[2] + 4 * SS, box[3] + 5 * SS),
                                        20 * SS)[:n_h, :n_w]
        ring = np.clip(halo_mask - outer, 0, 1)[..., None]
        rgb = rgb * (1 - ring) + glow[None, None, :] * ring
        alpha = np.maximum(alpha, halo_mask)
    rgba = np.dstack([np.clip(rgb, 0, 255), alpha * 255]).astype(np.uint8)
    return Image.fromarray(rgba, 'RGBA').resize((w, h), Image.LANCZOS)


def make_die_icons():
    normal = die_face(100, 100, np.array([96, 26, 24], np.float32), np.array([44, 10, 12], np.float32), GOLD, seed=3)
    artlib.save_jpeg(artlib.keyed(normal), 'diceicon_normal.jpg')
    selected = die_face(100, 100, np.array([36, 70, 40], np.float32), np.array([14, 34, 20], np.float32),
                        np.array([240, 200, 90], np.float32), glow=np.array([150, 255, 120], np.float32), seed=4)
    artlib.save_jpeg(artlib.keyed(selected), 'diceicon_sel.jpg')


def make_tombstone():
    """The captured die: a weathered headstone with a carved five-pip face; its top stays light for the dark size."""
    w, h = 100, 150
    n_w, n_h = w * SS, h * SS
    shape = Image.new('L', (n_w, n_h), 0)
    d = ImageDraw.Draw(shape)
    d.rounded_rectangle((10 * SS, 0, 86 * SS, 150 * SS), radius=38 * SS, fill=255)
    d.rectangle((10 * SS, 60 * SS, 86 * SS, 138 * SS), fill=255)
    d.rectangle((2 * SS, 136 * SS, 94 * SS, 149 * SS), fill=255)
    mask = np.asarray(shape, np.float32) / 255.0
    nx, ny, nz = bevel_normals(mask, 4 * SS)
    stone = np.array([138, 134, 126], np.float32)
    texture = artlib.fractal_noise(n_w, n_h, 31, octaves=6, base=60 * SS)
    col = stone[None, None, :] * (0.78 + 0.34 * texture)[..., None]
    diffuse = np.clip(nx * LIGHT[0] + ny * LIGHT[1] + nz * LIGHT[2], 0, 1)
    col = col * (0.35 + 0.75 * diffuse)[..., None]
    # Moss creeping up from the foot.
    moss = artlib.fractal_noise(n_w, n_h, 32, octaves=5, base=12 * SS)
    y = np.mgrid[0:n_h, 0:n_w][0].astype(np.float32) / n_h
    moss_amount = (0.75 * np.clip((moss + y * 0.9 - 1.25) * 3, 0, 1))[..., None]
    col = col * (1 - moss_amount) + np.array([70, 88, 48], np.float32) * moss_amount
    im = Image.fromarray(np.dstack([np.clip(col, 0, 255), mask * 255]).astype(np.uint8), 'RGBA')
    carve = ImageDraw.Draw(im)
    dark, lit = (72, 68, 64, 255), (190, 186, 178, 255)
    fx0, fy0, fx1, fy1 = 26 * SS, 48 * SS, 70 * SS, 92 * SS
    carve.rounded_rectangle((fx0 + SS, fy0 + SS, fx1 + SS, fy1 + SS), radius=6 * SS, outline=lit, width=2 * SS)
    carve.rounded_rectangle((fx0, fy0, fx1, fy1), radius=6 * SS, outline=dark, width=2 * SS)
    for px, py in ((0.25, 0.25), (0.75, 0.25), (0.5, 0.5), (0.25, 0.75), (0.75, 0.75)):
        cx, cy = fx0 + (fx1 - fx0) * px, fy0 + (fy1 - fy0) * py
        carve.ellipse((cx - 3.5 * SS + SS, cy - 3.5 * SS + SS, cx + 3.5 * SS + SS, cy + 3.5 * SS + SS), fill=lit)
        carve.ellipse((cx - 3.5 * SS, cy - 3.5 * SS, cx + 3.5 * SS, cy + 3.5 * SS), fill=dark)
    # A crack running down from the crown.
    crack = [(52, 1), (49, 12), (54, 22), (50, 34), (56, 44)]
    carve.line([(px * SS, py * SS) for px, py in crack], fill=(60, 56, 52, 255), width=SS + 1)
    im = im.resize((w, h), Image.LANCZOS)
    artlib.save_jpeg(artlib.keyed(im), 'diceicon_dead.jpg')


def small_die(split):
    """The 50x50 box of the fighter panel; the split one holds two sizes stacked."""
    n = 50 * SS
    box = (1 * SS, 1 * SS, 48 * SS, 48 * SS)
    outer = rounded_square_mask(n, box, 9 * SS)
    inner = rounded_square_mask(n, (4 * SS, 4 * SS, 45 * SS, 45 * SS), 6 * SS)
    nx, ny, nz = bevel_normals(outer, 2.5 * SS)
    rim = shade_metal(nx, ny, nz, GOLD, ambient=0.3)
    y = np.mgrid[0:n, 0:n][0].astype(np.float32)
    t = np.clip((y - 4 * SS) / (41 * SS), 0, 1)[..., None]
    face = np.array([120, 34, 30], np.float32) * (1 - t) + np.array([62, 14, 14], np.float32) * t
    if split:
        bottom = (y > 25 * SS)[..., None]
        t2 = np.clip((y - 26 * SS) / (20 * SS), 0, 1)[..., None]
        lower = np.array([52, 44, 110], np.float32) * (1 - t2) + np.array([24, 20, 60], np.float32) * t2
        face = np.where(bottom, lower, face)
    rgb = rim * (1 - inner[..., None]) + face * inner[..., None]
    if split:
        line = (np.abs(y - 25 * SS) < 1.2 * SS)[..., None] & (inner[..., None] > 0.5)
        rgb = np.where(line, GOLD[None, None, :] * 0.9, rgb)
    rgba = np.dstack([np.clip(rgb, 0, 255), outer * 255]).astype(np.uint8)
    return artlib.keyed(Image.fromarray(rgba, 'RGBA').resize((50, 50), Image.LANCZOS))


if __name__ == '__main__':
    make_ring()
    make_die_icons()
    make_tombstone()
    artlib.save_jpeg(small_die(False), 'dice_sm.jpg')
    artlib.save_jpeg(small_die(True), 'dice_sm_swing.jpg')
