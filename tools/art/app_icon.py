#!/usr/bin/env python3
"""Writes the application's icon (assets/icon/stolen-kisses.svg) from the
game's own artwork: the couple's kissing heads (the girl's turned to face the
boy, as she sits in the scenes) under a heart, on a rounded square in the
title screen's sky colours.

The character files are inlined as nested <svg> elements, so the icon stays
one self-contained vector file that any SVG renderer draws; the character
files define no ids, so inlining them cannot clash. Square, 256 user units.

Run from anywhere:  python3 tools/art/app_icon.py
"""

import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
ART = os.path.join(HERE, "..", "..", "art", "svg")
OUT = os.path.join(HERE, "..", "..", "assets", "icon", "stolen-kisses.svg")

INK = "#4A2340"
SIZE = 256
HEAD_VIEW = "-62 -84 112 107"  # the head files' face and hair, in their own units


def inline(name, x, y, w, h, mirror=False, view=None):
    """The art file `name` drawn into the box (x, y, w, h), optionally mirrored;
    `view` crops it to another part of its own coordinates."""
    with open(os.path.join(ART, name + ".svg"), encoding="utf-8") as f:
        src = f.read()
    m = re.match(r'\s*<svg\b([^>]*)>(.*)</svg>\s*$', src, re.S)
    if not m:
        raise SystemExit(f"{name}.svg is not a single <svg> element")
    view = view or re.search(r'viewBox="([^"]+)"', m.group(1)).group(1)
    body = m.group(2)
    inner = (f'<svg x="{x}" y="{y}" width="{w}" height="{h}" viewBox="{view}" '
             f'overflow="visible">{body}</svg>')
    if mirror:  # turned about the box's own centre line
        inner = f'<g transform="translate({2 * x + w},0) scale(-1,1)">{inner}</g>'
    return inner


def main():
    parts = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" '
        f'viewBox="0 0 {SIZE} {SIZE}">',
        '<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="#FF8FB8"/><stop offset="0.6" stop-color="#FFB99A"/>'
        '<stop offset="1" stop-color="#FFE1A8"/></linearGradient></defs>',
        f'<rect x="6" y="6" width="{SIZE - 12}" height="{SIZE - 12}" rx="48" ry="48" '
        f'fill="url(#sky)" stroke="{INK}" stroke-width="6"/>',
        # The heads cropped to the face and hair (HEAD_VIEW), lips meeting
        # on the centre line, under the heart.
        inline("char_boy_head_kiss", 2, 92, 134, 128, view=HEAD_VIEW),
        inline("char_girl_head_kiss", 120, 92, 134, 128, mirror=True, view=HEAD_VIEW),
        inline("char_fx_heart", 92, 22, 72, 68),
        '</svg>',
    ]
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w", encoding="utf-8") as f:
        f.write("\n".join(parts) + "\n")


if __name__ == "__main__":
    main()
