#!/usr/bin/env python3
"""make-font-fixtures.py -- writes the tiny TrueType fonts the text tests load: one square glyph
for the printable ASCII characters, with the design unit, bounding box and line metrics each
fixture needs (a sane tiny font, and hostile ones whose glyphs would be thousands of pixels).
Usage: tools/make-font-fixtures.py [OUTPUT_DIR]   (default tests/fixtures/media)"""
import os
import struct
import sys


def table_directory(tables):
    tags = sorted(tables)
    count = len(tags)
    power = 1
    while power * 2 <= count:
        power *= 2
    entry_selector = power.bit_length() - 1
    head = struct.pack(">IHHHH", 0x00010000, count, power * 16, entry_selector, count * 16 - power * 16)
    offset = 12 + 16 * count
    records, data = b"", b""
    for tag in tags:
        body = tables[tag]
        records += struct.pack(">4sIII", tag.encode(), 0, offset + len(data), len(body))
        data += body + b"\0" * (-len(body) % 4)
    return head + records + data


def square_glyph(size):
    """One contour, four on-curve points: (0,0) (size,0) (size,size) (0,size)."""
    header = struct.pack(">hhhhh", 1, 0, 0, size, size)
    contour = struct.pack(">HH", 3, 0)  # last point 3, no instructions
    flags = bytes([0x01] * 4)
    xs = struct.pack(">hhhh", 0, size, 0, -size)
    ys = struct.pack(">hhhh", 0, 0, size, 0)
    body = header + contour + flags + xs + ys
    return body + b"\0" * (len(body) % 2)


def cmap_printable_to_glyph_1(first=0x20, last=0x7E, glyph=1):
    seg_count = 2
    glyph_ids = struct.pack(">%dH" % (last - first + 1), *([glyph] * (last - first + 1)))
    sub = struct.pack(">HH", last, 0xFFFF) + struct.pack(">H", 0)
    sub += struct.pack(">HH", first, 0xFFFF) + struct.pack(">hh", 0, 1) + struct.pack(">HH", 4, 0)
    header_len = 14
    length = header_len + len(sub) + len(glyph_ids)
    fmt4 = struct.pack(">HHHHHHH", 4, length, 0, seg_count * 2, 4, 1, 0) + sub + glyph_ids
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + fmt4


def font(units_per_em, box, ascender, descender, square, advance, cmap=None, empty=False, fpgm=None):
    """empty: every character maps to a glyph with no outline. fpgm: a font program to run."""
    glyf = b"" if empty else square_glyph(square)
    tables = {
        "head": struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B,
                            units_per_em, 0, 0, *box, 0, 8, 2, 0, 0),
        "hhea": struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, ascender, descender, 0, advance, 0, 0,
                            square, 1, 0, 0, 0, 0, 0, 0, 0, 2),
        "maxp": struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, 2, 4, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0),
        "hmtx": struct.pack(">HhHh", advance, 0, advance, 0),
        "loca": struct.pack(">HHH", 0, 0, len(glyf) // 2),
        "glyf": glyf,
        "cmap": cmap or cmap_printable_to_glyph_1(),
    }
    if fpgm is not None:
        tables["fpgm"] = fpgm
        # maxp 1.0 with room for the program: 2 zones, 64 stack entries, 1 function
        tables["maxp"] = struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, 2, 4, 1, 0, 0, 2, 0, 0, 1, 0, 64, 16, 0, 0)
    return table_directory(tables)


FIXTURES = {
    # 16 units to the em: a square of 12 units, lines of 12 up and 4 down. Sane, only small.
    "tiny_square.ttf": font(16, (0, 0, 12, 12), 12, -4, 12, 16),
    # The same design unit with a square of 4000 units (250 em), and a bounding box that says so.
    "huge_outline.ttf": font(16, (0, 0, 4000, 4000), 12, -4, 4000, 4000),
    # The 250-em square again, but the bounding box claims a 1-em glyph: only the glyph bound helps.
    "lying_box.ttf": font(16, (0, 0, 16, 16), 12, -4, 4000, 4000),
    # A design unit of 1/8 em, finer than TrueType allows.
    "coarse_unit.ttf": font(8, (0, 0, 6, 6), 6, -2, 6, 8),
    # Opens and measures, but draws no letters: a character map of the digits only...
    "digits_only.ttf": font(1024, (0, 0, 768, 768), 768, -256, 768, 1024,
                            cmap=cmap_printable_to_glyph_1(0x30, 0x39)),
    # ...every character on a glyph without an outline...
    "empty_letters.ttf": font(1024, (0, 0, 768, 768), 768, -256, 768, 1024, empty=True),
    # ...and a font program with an undefined instruction, which FreeType aborts, loading no glyph.
    "hinting_abort.ttf": font(1024, (0, 0, 768, 768), 768, -256, 768, 1024, fpgm=b"\x83"),
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "fixtures", "media")
    for name, data in FIXTURES.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        print("wrote", name, len(data), "bytes")


if __name__ == "__main__":
    main()
