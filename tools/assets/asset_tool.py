#!/usr/bin/env python3
"""Small helpers for tools/make-assets, standard library only.

  asset_tool.py png-size FILE...             print "NAME WIDTHxHEIGHT" per PNG
  asset_tool.py check-sizes ASSET_DIR        check the pictures whose size the game's layout relies on
  asset_tool.py embed-plist IN PNG OUT       write IN with PNG embedded as textureImageData
  asset_tool.py variant IN OUT CLASS HOW     write IN redrawn for a screen shape class (see below)
  asset_tool.py variant-size IN CLASS HOW    print the variant's "WIDTH HEIGHT"
  asset_tool.py check-variants ASSET_DIR CLASS NAME HOW...   check the built variants' sizes

A shape class "WxH" (9x16, 9x20) is a portrait aspect ratio. The game shows every picture
squeezed by Scale_X = visible width / 768, which is (4/3) * W / H for the class, so a variant
that shows round is drawn widened by 1 / Scale_X. HOW says how:
  a number F   the whole picture shows round at F times its base size (1: as big as on a
               3:4 tablet; the class's Scale_X: it keeps its share of the column pitch);
  marks        the picture keeps its size; only the elements the source marks with
               data-round="CX CY" (shown round at their base size around (CX, CY)) or
               data-round="CX CY pitch" (round, at Scale_X times their base size) are redrawn.
"""
import base64
import gzip
import os
import re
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


def class_scale_x(name):
    w, h = (int(v) for v in name.split("x"))
    return 4.0 * w / (3.0 * h)


ROOT_TAG = re.compile(r"<svg\b[^>]*>", re.S)
MARKED_TAG = re.compile(r"<(\w+)\b([^>]*?)\sdata-round=\"([^\"]*)\"([^>]*)>", re.S)


def svg_size(text):
    root = ROOT_TAG.search(text).group(0)
    w = re.search(r'\swidth="([\d.]+)"', root)
    h = re.search(r'\sheight="([\d.]+)"', root)
    return float(w.group(1)), float(h.group(1))


def variant_size(base, how, sx):
    """The variant's pixel size for a picture of `base` size (w, h)."""
    if how == "marks":
        return base
    f = float(how)
    return round(base[0] * f / sx), round(base[1] * f)


def num(v):
    return f"{v:.6f}".rstrip("0").rstrip(".")


def unsquash(match, sx):
    tag, before, value, after = match.groups()
    parts = value.split()
    cx, cy = float(parts[0]), float(parts[1])
    if parts[2:] == ["pitch"]:
        scale = f"scale(1 {num(sx)})"
    elif not parts[2:]:
        scale = f"scale({num(1 / sx)} 1)"
    else:
        raise ValueError(f"bad data-round value '{value}'")
    t = f"translate({num(cx)} {num(cy)}) {scale} translate({num(-cx)} {num(-cy)})"
    attrs = before + after
    old = re.search(r'\stransform="([^"]*)"', attrs)
    if old:
        attrs = attrs[: old.start()] + f' transform="{t} {old.group(1)}"' + attrs[old.end() :]
    else:
        attrs = attrs.rstrip("/") + f' transform="{t}"' + ("/" if attrs.endswith("/") else "")
    return f"<{tag}{attrs}>"


def variant(src, out, class_name, how):
    sx = class_scale_x(class_name)
    with open(src, encoding="utf-8") as f:
        text = f.read()
    if how == "marks":
        text, n = MARKED_TAG.subn(lambda m: unsquash(m, sx), text)
        if n == 0:
            raise ValueError(f"{src}: nothing is marked data-round")
    else:
        base = svg_size(text)
        w, h = variant_size(base, how, sx)
        root = ROOT_TAG.search(text)
        tag = root.group(0)
        if f'viewBox="0 0 {num(base[0])} {num(base[1])}"' not in tag:
            raise ValueError(f"{src}: the root element's viewBox is not its size")
        tag = re.sub(r'\swidth="[^"]*"', f' width="{w}"', tag, count=1)
        tag = re.sub(r'\sheight="[^"]*"', f' height="{h}"', tag, count=1)
        tag = re.sub(r'\sviewBox="[^"]*"', f' viewBox="0 0 {w} {h}"', tag, count=1)
        # A transform, not preserveAspectRatio="none": rsvg lays text out wrongly under the
        # latter. Every coordinate of the source stays as it is.
        stretch = f'<g transform="scale({num(w / base[0])} {num(h / base[1])})">'
        end = text.rindex("</svg>")
        text = text[: root.start()] + tag + stretch + text[root.end() : end] + "</g>\n" + text[end:]
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)


def check_variants(asset_dir, class_name, entries):
    """entries: NAME HOW pairs; every variant is there and has the size HOW gives it."""
    sx = class_scale_x(class_name)
    bad = 0
    for name, how in zip(entries[0::2], entries[1::2]):
        path = os.path.join(asset_dir, class_name, name + ".png")
        if not os.path.isfile(path):
            print(f"make-assets: missing {class_name}/{name}.png", file=sys.stderr)
            bad += 1
            continue
        want = variant_size(png_size(os.path.join(asset_dir, name + ".png")), how, sx)
        got = png_size(path)
        if tuple(got) != tuple(want):
            print(f"make-assets: {class_name}/{name}.png is {got[0]}x{got[1]}, must be "
                  f"{want[0]}x{want[1]} ({how})", file=sys.stderr)
            bad += 1
    return 1 if bad else 0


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
    if len(argv) == 5 and argv[0] == "variant":
        variant(*argv[1:])
        return 0
    if len(argv) == 4 and argv[0] == "variant-size":
        with open(argv[1], encoding="utf-8") as f:
            base = svg_size(f.read())
        w, h = variant_size(base, argv[3], class_scale_x(argv[2]))
        print(int(w), int(h))
        return 0
    if len(argv) >= 3 and argv[0] == "check-variants" and len(argv) % 2 == 1:
        return check_variants(argv[1], argv[2], argv[3:])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
