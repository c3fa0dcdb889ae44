#!/usr/bin/env bash
# Regenerates the JPEG and BMP fixtures of the decoder and image loader tests, and djpeg's own
# decodings of them (the pixels the decoder must reproduce), with cjpeg, djpeg and convert.
set -euo pipefail
export LC_ALL=C

out="${1:-$(dirname "$0")/../tests/fixtures/jpeg}"
mkdir -p "$out"
cd "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A 70×46 colour picture of the game's own (the portrait ring and the die faces drawn by
# tools/art/make_frames.py, side by side, scaled down): neither size is a multiple of 8 or 16.
gamedata="$(cd "$(dirname "$0")/.." && pwd)/gamedata"
convert "$gamedata/ring.jpg" "$gamedata/dice_sm.jpg" -resize x46 +append -resize '70x46!' -depth 8 "ppm:$work/picture.ppm"
convert -size 13x7 gradient:'#20c040-#e03090' -depth 8 "ppm:$work/odd.ppm"
convert -size 1x1 'xc:rgb(10,200,90)' -depth 8 "ppm:$work/one.ppm"
convert -size 1x8192 gradient:'#000000-#ffffff' -rotate 90 -depth 8 "ppm:$work/wide.ppm"
convert -size 1x8192 gradient:'#ff0000-#0000ff' -depth 8 "ppm:$work/tall.ppm"
convert -size 8193x1 'xc:rgb(90,90,90)' -depth 8 "ppm:$work/too_wide.ppm"
convert -size 16x16 'xc:rgb(255,0,255)' -depth 8 "ppm:$work/magenta.ppm"

picture() { cjpeg -quality 90 "$@" "$work/picture.ppm"; }
picture -sample 1x1 > baseline_444.jpg
picture -sample 2x2 > baseline_420.jpg
picture -sample 2x1 > baseline_422.jpg
picture -sample 1x2 > baseline_440.jpg
picture -progressive > progressive.jpg
picture -grayscale > grey.jpg
picture -restart 1 > restart.jpg
picture -arithmetic > arithmetic.jpg
picture -sample 4x1 > sampling_4x1.jpg
picture -sample 2x2,2x1,1x1 > sampling_chroma.jpg
# Quality 5 needs quantisation values above 255: 16-bit tables in an extended (0xC1) frame.
cjpeg -quality 5 "$work/picture.ppm" > extended.jpg
cjpeg -quality 90 "$work/odd.ppm" > odd_13x7.jpg
cjpeg -quality 90 "$work/one.ppm" > one_by_one.jpg
cjpeg -quality 90 "$work/wide.ppm" > wide_8192x1.jpg
cjpeg -quality 90 "$work/tall.ppm" > tall_1x8192.jpg
cjpeg -quality 90 "$work/too_wide.ppm" > too_wide_8193x1.jpg
cjpeg -quality 100 -sample 1x1 "$work/magenta.ppm" > flat_magenta.jpg
convert "$work/picture.ppm" -colorspace CMYK -quality 90 cmyk.jpg

# Offset of the first byte pair $2 $3 (hex) in file $1.
offset_of() { grep -obUaP "\\x$2\\x$3" "$1" | head -n 1 | cut -d: -f1; }
# Writes byte $3 (hex) at offset $2 of file $1.
poke() { printf "\\x$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }

cp baseline_444.jpg precision12.jpg
poke precision12.jpg $(( $(offset_of precision12.jpg ff c0) + 4 )) 0c
# A frame header of 9000×200 (0x2328 by 0x00C8): wider than the decoder's cap.
cp one_by_one.jpg too_wide_9000x200.jpg
sof=$(offset_of too_wide_9000x200.jpg ff c0)
poke too_wide_9000x200.jpg $(( sof + 5 )) 00 && poke too_wide_9000x200.jpg $(( sof + 6 )) c8
poke too_wide_9000x200.jpg $(( sof + 7 )) 23 && poke too_wide_9000x200.jpg $(( sof + 8 )) 28
cp baseline_444.jpg lossless_sof3.jpg
poke lossless_sof3.jpg $(( $(offset_of lossless_sof3.jpg ff c0) + 1 )) c3
# The frame header claims 8192×8192: keeping every coefficient would take 384 MiB.
picture -progressive -sample 1x1 > progressive_8192.jpg
sof=$(offset_of progressive_8192.jpg ff c2)
for i in 5 6 7 8; do poke progressive_8192.jpg $(( sof + i )) $([ $((i % 2)) -eq 1 ] && echo 20 || echo 00); done

size=$(stat -c %s baseline_444.jpg)
head -c $(( size * 6 / 10 )) baseline_444.jpg > truncated.jpg
size=$(stat -c %s progressive.jpg)
head -c $(( size * 6 / 10 )) progressive.jpg > truncated_progressive.jpg
{ head -c 511 /dev/zero | tr '\0' 'G'; cat baseline_444.jpg; } > garbage_511.jpg
{ head -c 512 /dev/zero | tr '\0' 'G'; cat baseline_444.jpg; } > garbage_512.jpg

# Damage that every viewer draws through: no end-of-image marker, stray bytes between two
# markers (before the start of scan), and files cut short.
size=$(stat -c %s baseline_444.jpg)
head -c $(( size - 2 )) baseline_444.jpg > no_eoi.jpg
sos=$(offset_of baseline_444.jpg ff da)
{ head -c "$sos" baseline_444.jpg; printf '\x12\x34\x56\x78\x9a'; tail -c +$(( sos + 1 )) baseline_444.jpg; } > stray_bytes.jpg

for f in baseline_444 baseline_420 baseline_422 baseline_440 progressive extended restart odd_13x7 \
         one_by_one; do
  djpeg -ppm "$f.jpg" > "$f.ppm"
done
# djpeg's own recovery of the damaged files is what the decoder must reproduce; it exits with 2
# for a file it decoded with warnings.
for f in truncated truncated_progressive no_eoi stray_bytes; do
  status=0
  djpeg -ppm "$f.jpg" > "$f.ppm" 2>/dev/null || status=$?
  [ "$status" -eq 2 ] || { echo "djpeg gave no warning for $f.jpg" >&2; exit 1; }
done
djpeg -pnm grey.jpg > grey.pgm

# BMP fixtures: a good 10×10 24-bit file and damaged copies of it (offsets in the 54-byte header).
convert -size 10x10 gradient:'#ff0000-#0000ff' -depth 8 BMP3:good_10x10.bmp
convert -size 10x10 gradient:'#ff0000-#0000ff' -colors 16 -type palette BMP3:good_palette.bmp
cp good_10x10.bmp bad_magic.bmp && poke bad_magic.bmp 0 43
cp good_10x10.bmp rle.bmp && poke rle.bmp 30 01
cp good_10x10.bmp huge.bmp && poke huge.bmp 19 4e && poke huge.bmp 23 4e   # 19978×19978
cp good_10x10.bmp top_down.bmp && for i in 22 23 24 25; do poke top_down.bmp $i \
  $([ $i -eq 22 ] && echo f6 || echo ff); done                                # height -10
cp good_10x10.bmp big_offset.bmp && poke big_offset.bmp 11 40                 # pixels at 16438
convert -size 10x10 gradient:'#ff0000-#0000ff' -depth 8 BMP:header_124.bmp   # BMP5 header
size=$(stat -c %s good_10x10.bmp)
head -c $(( size - 20 )) good_10x10.bmp > truncated.bmp

# BMP kinds written byte by byte: OS/2 headers, bit-field colours, RLE, newer headers, and
# paletted files whose pixels reach past their palette or that have none.
python3 - <<'PYTHON'
import struct

def bmp(name, width, height, bits, rows, palette=(), compression=0, masks=None, info=40, os2=False):
    """rows: one bytes object per row, bottom row first, already padded to 4 bytes."""
    entry = 3 if os2 else 4
    pal = b"".join(bytes(c[::-1]) + (b"" if os2 else b"\0") for c in palette)  # stored blue, green, red
    extra = b"".join(struct.pack("<I", m) for m in masks) if masks else b""
    if os2:
        header = struct.pack("<IHHHH", 12, width, height, 1, bits)
    else:
        header = struct.pack("<IiiHHIIiiII", info, width, height, 1, bits, compression,
                             sum(map(len, rows)), 2835, 2835, len(palette), 0)
        header += b"\0" * (info - 40)
    offset = 14 + len(header) + len(extra) + len(pal)
    pixels = b"".join(rows)
    data = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + header + extra + pal + pixels
    open(name, "wb").write(data)

def pad(row):
    return row + b"\0" * (-len(row) % 4)

RED, GREEN, BLUE, WHITE = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)
# 4×2, 8-bit: bottom row red, green, blue, white; top row white, blue, green, red.
bmp("palette_8bit_4_colours.bmp", 4, 2, 8, [bytes([0, 1, 2, 3]), bytes([3, 2, 1, 0])], [RED, GREEN, BLUE, WHITE])
bmp("palette_8bit_index_past.bmp", 4, 2, 8, [bytes([0, 1, 2, 3]), bytes([3, 2, 1, 4])], [RED, GREEN, BLUE, WHITE])
bmp("palette_8bit_missing.bmp", 4, 2, 8, [bytes([0, 1, 2, 3]), bytes([3, 2, 1, 0])])
# 3×1, 4-bit, 3 colours: the fourth nibble is row padding, whatever it holds.
bmp("palette_4bit_padding.bmp", 3, 1, 4, [bytes([0x01, 0x2F, 0, 0])], [RED, GREEN, BLUE])
bmp("palette_4bit_index_past.bmp", 3, 1, 4, [bytes([0x01, 0x3F, 0, 0])], [RED, GREEN, BLUE])
# 9×1, 1-bit with one colour: the ninth pixel, in the second byte, is set.
bmp("palette_1bit_index_past.bmp", 9, 1, 1, [bytes([0x00, 0x80, 0, 0])], [RED])
bmp("palette_1bit_one_colour.bmp", 9, 1, 1, [bytes([0x00, 0x7F, 0, 0])], [RED])
# OS/2 1.x headers: 8-bit with a 4-colour palette, and 24-bit (blue, green, red per pixel).
bmp("os2_8bit.bmp", 4, 2, 8, [bytes([0, 1, 2, 3]), bytes([3, 2, 1, 0])], [RED, GREEN, BLUE, WHITE], os2=True)
bmp("os2_24bit.bmp", 2, 2, 24, [pad(bytes([0, 0, 255, 0, 255, 0])), pad(bytes([255, 0, 0, 255, 255, 255]))], os2=True)
bmp("os2_8bit_index_past.bmp", 4, 2, 8, [bytes([0, 1, 2, 3]), bytes([3, 2, 1, 7])], [RED, GREEN, BLUE, WHITE], os2=True)
# Bit fields: 2×2, top row red, green, bottom row blue, white, in 565, 555 and 32-bit, and an odd layout.
def rows16(red, green, blue, white):
    return [struct.pack("<HH", blue, white), struct.pack("<HH", red, green)]
bmp("bitfields_565.bmp", 2, 2, 16, rows16(0xF800, 0x07E0, 0x001F, 0xFFFF), compression=3, masks=(0xF800, 0x07E0, 0x001F))
bmp("bitfields_555.bmp", 2, 2, 16, rows16(0x7C00, 0x03E0, 0x001F, 0x7FFF), compression=3, masks=(0x7C00, 0x03E0, 0x001F))
bmp("bitfields_32.bmp", 2, 2, 32, [struct.pack("<II", 0x0000FF, 0xFFFFFF), struct.pack("<II", 0xFF0000, 0x00FF00)],
    compression=3, masks=(0xFF0000, 0x00FF00, 0x0000FF))
bmp("bitfields_odd_masks.bmp", 2, 2, 16, rows16(0xF000, 0x0F00, 0x00F0, 0xFFFF), compression=3,
    masks=(0xF000, 0x0F00, 0x00F0))
bmp("rgb_16bit.bmp", 2, 2, 16, rows16(0x7C00, 0x03E0, 0x001F, 0x7FFF))
# RLE8 and RLE4 data (a run of two, end of line, end of picture), and a version 4 header.
bmp("rle8.bmp", 2, 2, 8, [bytes([2, 0, 0, 0, 2, 1, 0, 1])], [RED, GREEN], compression=1)
bmp("rle4.bmp", 2, 2, 4, [bytes([2, 0x01, 0, 0, 2, 0x10, 0, 1])], [RED, GREEN], compression=2)
bmp("header_108.bmp", 2, 2, 24, [pad(bytes([0, 0, 255, 0, 255, 0]))] * 2, info=108)
PYTHON
