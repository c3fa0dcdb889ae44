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

# A 70×46 colour photo (ImageMagick's built-in rose): neither size is a multiple of 8 or 16.
convert rose: -depth 8 "ppm:$work/rose.ppm"
convert -size 13x7 gradient:'#20c040-#e03090' -depth 8 "ppm:$work/odd.ppm"
convert -size 1x1 'xc:rgb(10,200,90)' -depth 8 "ppm:$work/one.ppm"
convert -size 1x8192 gradient:'#000000-#ffffff' -rotate 90 -depth 8 "ppm:$work/wide.ppm"
convert -size 1x8192 gradient:'#ff0000-#0000ff' -depth 8 "ppm:$work/tall.ppm"
convert -size 8193x1 'xc:rgb(90,90,90)' -depth 8 "ppm:$work/too_wide.ppm"
convert -size 16x16 'xc:rgb(255,0,255)' -depth 8 "ppm:$work/magenta.ppm"

rose() { cjpeg -quality 90 "$@" "$work/rose.ppm"; }
rose -sample 1x1 > baseline_444.jpg
rose -sample 2x2 > baseline_420.jpg
rose -sample 2x1 > baseline_422.jpg
rose -sample 1x2 > baseline_440.jpg
rose -progressive > progressive.jpg
rose -grayscale > grey.jpg
rose -restart 1 > restart.jpg
rose -arithmetic > arithmetic.jpg
rose -sample 4x1 > sampling_4x1.jpg
rose -sample 2x2,2x1,1x1 > sampling_chroma.jpg
# Quality 5 needs quantisation values above 255: 16-bit tables in an extended (0xC1) frame.
cjpeg -quality 5 "$work/rose.ppm" > extended.jpg
cjpeg -quality 90 "$work/odd.ppm" > odd_13x7.jpg
cjpeg -quality 90 "$work/one.ppm" > one_by_one.jpg
cjpeg -quality 90 "$work/wide.ppm" > wide_8192x1.jpg
cjpeg -quality 90 "$work/tall.ppm" > tall_1x8192.jpg
cjpeg -quality 90 "$work/too_wide.ppm" > too_wide_8193x1.jpg
cjpeg -quality 100 -sample 1x1 "$work/magenta.ppm" > flat_magenta.jpg
convert "$work/rose.ppm" -colorspace CMYK -quality 90 cmyk.jpg

# Offset of the first byte pair $2 $3 (hex) in file $1.
offset_of() { grep -obUaP "\\x$2\\x$3" "$1" | head -n 1 | cut -d: -f1; }
# Writes byte $3 (hex) at offset $2 of file $1.
poke() { printf "\\x$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }

cp baseline_444.jpg precision12.jpg
poke precision12.jpg $(( $(offset_of precision12.jpg ff c0) + 4 )) 0c
cp baseline_444.jpg lossless_sof3.jpg
poke lossless_sof3.jpg $(( $(offset_of lossless_sof3.jpg ff c0) + 1 )) c3
# The frame header claims 8192×8192: keeping every coefficient would take 384 MiB.
rose -progressive -sample 1x1 > progressive_8192.jpg
sof=$(offset_of progressive_8192.jpg ff c2)
for i in 5 6 7 8; do poke progressive_8192.jpg $(( sof + i )) $([ $((i % 2)) -eq 1 ] && echo 20 || echo 00); done

size=$(stat -c %s baseline_444.jpg)
head -c $(( size * 6 / 10 )) baseline_444.jpg > truncated.jpg
size=$(stat -c %s progressive.jpg)
head -c $(( size * 6 / 10 )) progressive.jpg > truncated_progressive.jpg
{ head -c 511 /dev/zero | tr '\0' 'G'; cat baseline_444.jpg; } > garbage_511.jpg
{ head -c 512 /dev/zero | tr '\0' 'G'; cat baseline_444.jpg; } > garbage_512.jpg

for f in baseline_444 baseline_420 baseline_422 baseline_440 progressive extended restart odd_13x7 \
         one_by_one; do
  djpeg -ppm "$f.jpg" > "$f.ppm"
done
djpeg -pnm grey.jpg > grey.pgm

# BMP fixtures: a good 10×10 24-bit file and damaged copies of it (offsets in the 54-byte header).
convert -size 10x10 gradient:'#ff0000-#0000ff' -depth 8 BMP3:good_10x10.bmp
convert -size 10x10 gradient:'#ff0000-#0000ff' -colors 16 -type palette BMP3:good_palette.bmp
cp good_10x10.bmp bad_magic.bmp && poke bad_magic.bmp 0 43
cp good_10x10.bmp rle.bmp && poke rle.bmp 30 01
cp good_10x10.bmp huge.bmp && poke huge.bmp 19 4e && poke huge.bmp 23 4e   # 20000×20000
cp good_10x10.bmp top_down.bmp && for i in 22 23 24 25; do poke top_down.bmp $i \
  $([ $i -eq 22 ] && echo f6 || echo ff); done                                # height -10
cp good_10x10.bmp big_offset.bmp && poke big_offset.bmp 11 40                 # pixels at 16438
convert -size 10x10 gradient:'#ff0000-#0000ff' -depth 8 BMP:header_124.bmp   # BMP5 header
size=$(stat -c %s good_10x10.bmp)
head -c $(( size - 20 )) good_10x10.bmp > truncated.bmp
