#!/usr/bin/env python3
"""Small helpers for tools/make-assets, standard library only.

  asset_tool.py png-size FILE...             print "NAME WIDTHxHEIGHT" per PNG
  asset_tool.py check-sizes ASSET_DIR        check the pictures whose size the game's layout relies on
  asset_tool.py embed-plist IN PNG OUT       write IN with PNG embedded as textureImageData
"""
import base64
import gzip
import os
import struct
import sys

PNG_MAGIC = b"\x89PNG\r\n\x1a\n"


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != PNG_MAGIC or head[12:16] != b"IHDR":
        raise ValueError(f"{path}: not a PNG file")
    return struct.unpack(">II", head[16:24])


# name -> (rule, description); every rule takes (width, height)
LAYOUT_RULES = {
    "Hide_Square.png": (lambda w, h: (w, h) == (100, 100), "exactly 100x100 (a slot's touch area)"),
    "GameOver_Home.png": (lambda w, h: w >= 96 and h >= 96, "at least 96x96 (touch area)"),
    "GameOver_Play.png": (lambda w, h: w >= 96 and h >= 96, "at least 96x96 (touch area)"),
    "Play_BTN.png": (lambda w, h: w >= 96 and h >= 96, "at least 96x96 (touch area)"),
    "Rank_BTN.png": (lambda w, h: w >= 96 and h >= 96, "at least 96x96 (touch area)"),
    "sound_on.png": (lambda w, h: w >= 96 and h >= 96, "at least 96x96 (touch area)"),
    "sound_off.png": (lambda w, h: w >= 96 and h >= 96, "at least 96x96 (touch area)"),
    "Intro_back.png": (lambda w, h: w >= 96 and h >= 96, "at least 96x96 (touch area)"),
    "Line_Cut.png": (lambda w, h: 500 <= h <= 560 and w <= 64, "500..560 high, at most 64 wide (spans rows 600..200)"),
    "PlayScreen_BG.png": (lambda w, h: (w, h) == (768, 1024), "768x1024"),
    "Mainscreen_BG.png": (lambda w, h: (w, h) == (768, 1024), "768x1024"),
    "Tap_To_Play.png": (lambda w, h: (w, h) == (768, 1024), "768x1024"),
    "GameOver_Bg.png": (lambda w, h: (w, h) == (768, 1024), "768x1024"),
    "Ball_1.png": (lambda w, h: w < 100 and h < 100, "under 100x100 (neighbours 100 apart)"),
    "Ball_2.png": (lambda w, h: w < 100 and h < 100, "under 100x100 (neighbours 100 apart)"),
    "Ball_3.png": (lambda w, h: w < 100 and h < 100, "under 100x100 (neighbours 100 apart)"),
    "Ball_4.png": (lambda w, h: w < 100 and h < 100, "under 100x100 (neighbours 100 apart)"),
    "Ball_5.png": (lambda w, h: w < 100 and h < 100, "under 100x100 (neighbours 100 apart)"),
}


def check_sizes(asset_dir):
    bad = 0
    for name, (rule, what) in LAYOUT_RULES.items():
        w, h = png_size(os.path.join(asset_dir, name))
        if not rule(w, h):
            print(f"make-assets: {name} is {w}x{h}, must be {what}", file=sys.stderr)
            bad += 1
    return 1 if bad else 0


def embed_plist(src, png, out):
    with open(src, encoding="utf-8") as f:
        text = f.read()
    with open(png, "rb") as f:
        raw = f.read()
    # mtime 0 keeps the output identical from build to build
    data = base64.b64encode(gzip.compress(raw, compresslevel=9, mtime=0)).decode("ascii")
    entry = f"\t<key>textureImageData</key>\n\t<string>{data}</string>\n"
    at = text.rfind("</dict>")
    if at < 0:
        raise ValueError(f"{src}: no </dict>")
    with open(out, "w", encoding="utf-8") as f:
        f.write(text[:at] + entry + text[at:])


def main(argv):
    if len(argv) >= 2 and argv[0] == "png-size":
        for p in argv[1:]:
            w, h = png_size(p)
            print(f"{os.path.basename(p)} {w}x{h}")
        return 0
    if len(argv) == 2 and argv[0] == "check-sizes":
        return check_sizes(argv[1])
    if len(argv) == 4 and argv[0] == "embed-plist":
        embed_plist(*argv[1:])
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
