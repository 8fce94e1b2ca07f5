#!/usr/bin/env python3
"""Writes the interface artwork (art/svg/ui_*.svg): screen backgrounds, buttons,
badges, HUD parts, panels, adverts and the more-games icons.

Every file's viewBox is its drawn size in design units (the symbols stretch it
into a box of the same size), so a 3-unit stroke here is a 3-unit outline on
the 1280 x 810 canvas. Text is not drawn here: labels are text items in the
symbol tables, set in the shipped fonts.

Run from anywhere:  python3 tools/art/ui_svg.py
"""

import math
import os
import random

OUT_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "art", "svg")

INK = "#4A2340"  # the soft dark outline of every shape
SW = 3           # outline width, design units
CREAM = "#FFF7EC"

# Button colours: (top of the gradient, bottom of the gradient, lip below).
COLOURS = {
    "pink": ("#FF9CC2", "#F04A82", "#C02F63"),
    "green": ("#93E86F", "#3DB54A", "#2A8A3A"),
    "orange": ("#FFCB70", "#FF8A3D", "#D4602A"),
    "purple": ("#C9A4FF", "#8A5CE6", "#6A3FC0"),
    "teal": ("#86EAE4", "#1FB2C0", "#168394"),
    "red": ("#FF9090", "#E8484E", "#B3303A"),
    "gold": ("#FFE883", "#FFB42E", "#D3861A"),
}

HEART = ("M50,92 C22,72 0,54 0,30 C0,12 13,0 29,0 C39,0 46,6 50,15 "
         "C54,6 61,0 71,0 C87,0 100,12 100,30 C100,54 78,72 50,92 Z")


def heart(cx, cy, w, fill, stroke=INK, sw=SW, extra=""):
    """A heart of width w centred on (cx, cy); its height is 0.92 w."""
    s = w / 100.0
    tx, ty = cx - 50 * s, cy - 46 * s
    st = f' stroke="{stroke}" stroke-width="{sw / s:.2f}" stroke-linejoin="round"' if stroke else ""
    return (f'<path transform="translate({tx:.2f},{ty:.2f}) scale({s:.4f})" d="{HEART}" '
            f'fill="{fill}"{st} {extra}/>')


def _stops(stops):
    out = []
    for st in stops:
        o, c, a = (tuple(st) + (None,))[:3]
        op = "" if a is None else f' stop-opacity="{a}"'
        out.append(f'<stop offset="{o}" stop-color="{c}"{op}/>')
    return "".join(out)


def lin(gid, stops, x1=0, y1=0, x2=0, y2=1):
    s = _stops(stops)
    return f'<linearGradient id="{gid}" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}">{s}</linearGradient>'


def rad(gid, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None):
    s = _stops(stops)
    f = f' fx="{fx}" fy="{fy}"' if fx is not None else ""
    return f'<radialGradient id="{gid}" cx="{cx}" cy="{cy}" r="{r}"{f}>{s}</radialGradient>'


BLUR = ('<filter id="soft" x="-20%" y="-20%" width="140%" height="140%">'
        '<feGaussianBlur stdDeviation="{d}"/></filter>')


def write(name, w, h, body, defs=""):
    path = os.path.join(OUT_DIR, f"ui_{name}.svg")
    with open(path, "w") as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
                f'viewBox="0 0 {w} {h}">\n<defs>{defs}</defs>\n{body}\n</svg>\n')


# ---------------------------------------------------------------- buttons

def pill_parts(w, h, col, gid, r=None, m=5):
    """A glossy rounded button body filling (w, h): shadow, lip, body, gloss.
    Returns (defs, body, body box) so callers can add an icon on top."""
    top, bottom, lip = COLOURS[col]
    bw, bh = w - 2 * m, h - 2 * m - 9
    r = bh / 2 if r is None else r
    gh = min(bh * 0.38, 36)
    inset = min(r, bh / 2) * 0.45
    defs = lin(gid, [(0, top), (1, bottom)]) + BLUR.format(d=3)
    body = (f'<rect x="{m}" y="{m + 9}" width="{bw}" height="{bh}" rx="{r}" fill="{INK}" '
            f'opacity="0.28" filter="url(#soft)"/>'
            f'<rect x="{m}" y="{m + 6}" width="{bw}" height="{bh}" rx="{r}" fill="{lip}" '
            f'stroke="{INK}" stroke-width="{SW}"/>'
            f'<rect x="{m}" y="{m}" width="{bw}" height="{bh}" rx="{r}" fill="url(#{gid})" '
            f'stroke="{INK}" stroke-width="{SW}"/>'
            f'<rect x="{m + inset}" y="{m + 5}" width="{bw - 2 * inset}" height="{gh}" '
            f'rx="{gh / 2}" fill="#FFFFFF" opacity="0.38"/>'
            f'<circle cx="{m + inset + gh * 0.4}" cy="{m + 5 + gh * 0.5}" r="{max(3, gh * 0.15)}" '
            f'fill="#FFFFFF" opacity="0.8"/>')
    return defs, body, (m, m, bw, bh)


def pill(name, w, h, col, icon=""):
    defs, body, _ = pill_parts(w, h, col, "g")
    write(name, w, h, body + icon, defs)


def play_triangle(cx, cy, s, fill="#FFFFFF"):
    pts = f"{cx - s * 0.4:.1f},{cy - s * 0.5:.1f} {cx + s * 0.55:.1f},{cy:.1f} {cx - s * 0.4:.1f},{cy + s * 0.5:.1f}"
    return (f'<polygon points="{pts}" fill="{fill}" stroke="{INK}" stroke-width="{SW}" '
            f'stroke-linejoin="round"/>')


def round_button(name, d, col, icon):
    """A round glossy button of diameter d (64 for HUD buttons)."""
    top, bottom, lip = COLOURS[col]
    c = d / 2
    r = d / 2 - 4
    defs = lin("g", [(0, top), (1, bottom)])
    body = (f'<circle cx="{c}" cy="{c + 3}" r="{r}" fill="{lip}" stroke="{INK}" stroke-width="{SW}"/>'
            f'<circle cx="{c}" cy="{c - 1}" r="{r}" fill="url(#g)" stroke="{INK}" stroke-width="{SW}"/>'
            f'<ellipse cx="{c}" cy="{c - r * 0.5}" rx="{r * 0.62}" ry="{r * 0.32}" fill="#FFF" '
            f'opacity="0.35"/>')
    write(name, d, d, body + icon(c, c - 1, r), defs)


def icon_sound(on):
    def f(cx, cy, r):
        s = r / 26.0
        sp = (f'<path d="M{cx - 15 * s},{cy - 6 * s} h{7 * s} l{9 * s},{-9 * s} v{30 * s} '
              f'l{-9 * s},{-9 * s} h{-7 * s} z" fill="#FFF" stroke="{INK}" stroke-width="2.5" '
              f'stroke-linejoin="round"/>')
        if on:
            waves = "".join(
                f'<path d="M{cx + (4 + k * 6) * s},{cy - (5 + k * 5) * s} q{(6 + k * 3) * s},{(5 + k * 5) * s} 0,'
                f'{(10 + k * 10) * s}" fill="none" stroke="#FFF" stroke-width="{3.5 * s}" '
                f'stroke-linecap="round"/>' for k in range(2))
            return sp + waves
        x = (f'<path d="M{cx + 5 * s},{cy - 6 * s} l{11 * s},{12 * s} M{cx + 16 * s},{cy - 6 * s} '
             f'l{-11 * s},{12 * s}" stroke="{INK}" stroke-width="{7 * s}" stroke-linecap="round"/>'
             f'<path d="M{cx + 5 * s},{cy - 6 * s} l{11 * s},{12 * s} M{cx + 16 * s},{cy - 6 * s} '
             f'l{-11 * s},{12 * s}" stroke="#FFF" stroke-width="{3.5 * s}" stroke-linecap="round"/>')
        return sp + x
    return f


def icon_home(cx, cy, r):
    s = r / 26.0
    return (f'<path d="M{cx},{cy - 15 * s} L{cx + 15 * s},{cy - 1 * s} L{cx + 10 * s},{cy - 1 * s} '
            f'L{cx + 10 * s},{cy + 13 * s} L{cx + 3 * s},{cy + 13 * s} L{cx + 3 * s},{cy + 5 * s} '
            f'L{cx - 3 * s},{cy + 5 * s} L{cx - 3 * s},{cy + 13 * s} L{cx - 10 * s},{cy + 13 * s} '
            f'L{cx - 10 * s},{cy - 1 * s} L{cx - 15 * s},{cy - 1 * s} Z" fill="#FFF" stroke="{INK}" '
            f'stroke-width="2.5" stroke-linejoin="round"/>')


def icon_pause(cx, cy, r):
    s = r / 26.0
    return "".join(f'<rect x="{cx + dx * s}" y="{cy - 12 * s}" width="{8 * s}" height="{24 * s}" '
                   f'rx="{3 * s}" fill="#FFF" stroke="{INK}" stroke-width="2.5"/>' for dx in (-11, 3))


def icon_close(cx, cy, r):
    s = r / 26.0
    d = f'M{cx - 9 * s},{cy - 9 * s} L{cx + 9 * s},{cy + 9 * s} M{cx + 9 * s},{cy - 9 * s} L{cx - 9 * s},{cy + 9 * s}'
    return (f'<path d="{d}" stroke="{INK}" stroke-width="{11 * s}" stroke-linecap="round"/>'
            f'<path d="{d}" stroke="#FFF" stroke-width="{6 * s}" stroke-linecap="round"/>')


def icon_arrow(up):
    def f(cx, cy, r):
        s = r / 30.0
        k = -1 if up else 1
        d = (f'M{cx - 14 * s},{cy - 5 * s * k} L{cx},{cy + 9 * s * k} L{cx + 14 * s},{cy - 5 * s * k}')
        return (f'<path d="{d}" fill="none" stroke="{INK}" stroke-width="{13 * s}" '
                f'stroke-linecap="round" stroke-linejoin="round"/>'
                f'<path d="{d}" fill="none" stroke="#FFF" stroke-width="{7 * s}" '
                f'stroke-linecap="round" stroke-linejoin="round"/>')
    return f


def icon_play(cx, cy, r):
    return play_triangle(cx + r * 0.08, cy, r * 0.85)


def buttons():
    pill("btn_play", 380, 140, "green", play_triangle(92, 62, 62))
    pill("btn_more", 270, 88, "purple")
    pill("btn_moregames", 270, 88, "teal")
    pill("btn_playagain", 360, 116, "green")
    pill("btn_next", 280, 96, "green")
    pill("btn_try", 280, 96, "orange")
    pill("btn_yes", 210, 88, "green")
    pill("btn_no", 210, 88, "pink")
    pill("btn_get", 110, 56, "pink")
    round_button("btn_sound_on", 64, "pink", icon_sound(True))
    round_button("btn_sound_off", 64, "purple", icon_sound(False))
    round_button("btn_home", 64, "orange", icon_home)
    round_button("btn_pause", 64, "teal", icon_pause)
    round_button("btn_close", 64, "red", icon_close)
    round_button("btn_arrow_up", 70, "pink", icon_arrow(True))
    round_button("btn_arrow_down", 70, "pink", icon_arrow(False))
    round_button("btn_resume", 180, "green", icon_play)


# ---------------------------------------------------------------- mode cards

def face(cx, cy, s, mood):
    """A small cartoon face on a heart: eyes, cheeks, mouth."""
    e = (f'<ellipse cx="{cx - 14 * s}" cy="{cy - 4 * s}" rx="{5 * s}" ry="{7 * s}" fill="{INK}"/>'
         f'<ellipse cx="{cx + 14 * s}" cy="{cy - 4 * s}" rx="{5 * s}" ry="{7 * s}" fill="{INK}"/>'
         f'<circle cx="{cx - 12 * s}" cy="{cy - 7 * s}" r="{2 * s}" fill="#FFF"/>'
         f'<circle cx="{cx + 16 * s}" cy="{cy - 7 * s}" r="{2 * s}" fill="#FFF"/>'
         f'<ellipse cx="{cx - 24 * s}" cy="{cy + 8 * s}" rx="{7 * s}" ry="{4 * s}" fill="#FF5E8E" opacity="0.7"/>'
         f'<ellipse cx="{cx + 24 * s}" cy="{cy + 8 * s}" rx="{7 * s}" ry="{4 * s}" fill="#FF5E8E" opacity="0.7"/>')
    if mood == "smile":
        m = (f'<path d="M{cx - 10 * s},{cy + 8 * s} q{10 * s},{11 * s} {20 * s},0" fill="none" '
             f'stroke="{INK}" stroke-width="{3.5 * s}" stroke-linecap="round"/>')
    elif mood == "grin":  # determined: brows and a wide grin
        m = (f'<path d="M{cx - 13 * s},{cy + 6 * s} q{13 * s},{15 * s} {26 * s},0 z" fill="#8A1E3C" '
             f'stroke="{INK}" stroke-width="{3 * s}" stroke-linejoin="round"/>'
             f'<path d="M{cx - 22 * s},{cy - 16 * s} l{13 * s},{5 * s} M{cx + 22 * s},{cy - 16 * s} '
             f'l{-13 * s},{5 * s}" stroke="{INK}" stroke-width="{3.5 * s}" stroke-linecap="round"/>')
    elif mood == "shock":
        m = (f'<ellipse cx="{cx}" cy="{cy + 12 * s}" rx="{7 * s}" ry="{9 * s}" fill="#8A1E3C" '
             f'stroke="{INK}" stroke-width="{3 * s}"/>')
    else:  # worried
        m = (f'<path d="M{cx - 10 * s},{cy + 14 * s} q{10 * s},{-9 * s} {20 * s},0" fill="none" '
             f'stroke="{INK}" stroke-width="{3.5 * s}" stroke-linecap="round"/>')
    return e + m


def sparkle(cx, cy, r, fill="#FFFFFF", op=1.0):
    return (f'<path d="M{cx},{cy - r} Q{cx + r * 0.18},{cy - r * 0.18} {cx + r},{cy} '
            f'Q{cx + r * 0.18},{cy + r * 0.18} {cx},{cy + r} Q{cx - r * 0.18},{cy + r * 0.18} {cx - r},{cy} '
            f'Q{cx - r * 0.18},{cy - r * 0.18} {cx},{cy - r} Z" fill="{fill}" opacity="{op}"/>')


def star(cx, cy, r, fill="#FFD23F", sw=SW, rot=0):
    pts = []
    for i in range(10):
        a = math.radians(-90 + rot + i * 36)
        rr = r if i % 2 == 0 else r * 0.5
        pts.append(f"{cx + rr * math.cos(a):.1f},{cy + rr * math.sin(a):.1f}")
    return (f'<polygon points="{" ".join(pts)}" fill="{fill}" stroke="{INK}" stroke-width="{sw}" '
            f'stroke-linejoin="round"/>')


def mode_cards():
    w, h = 400, 320
    # Easy: a green card with one smiling heart.
    defs, body, (x, y, bw, bh) = pill_parts(w, h, "green", "g", r=44, m=6)
    deco = "".join(sparkle(x + a, y + b, r, op=0.8) for a, b, r in [(50, 60, 10), (340, 52, 8), (330, 190, 7)])
    art = heart(w / 2, 118, 150, "url(#h)") + face(w / 2, 112, 1.2, "smile")
    defs += lin("h", [(0, "#FFB3CF"), (1, "#FF5C93")])
    write("mode_easy", w, h, body + deco + art, defs)
    # Difficult: a red card with a heart in flames and two stars.
    defs, body, (x, y, bw, bh) = pill_parts(w, h, "red", "g", r=44, m=6)
    defs += lin("h", [(0, "#FF9DB8"), (1, "#E0245E")]) + lin("fl", [(0, "#FFE066"), (1, "#FF7B2E")])
    cx = w / 2
    flame = (f'<path d="M{cx - 48},170 C{cx - 100},130 {cx - 70},80 {cx - 62},34 '
             f'C{cx - 30},62 {cx - 22},44 {cx - 4},10 C{cx + 20},44 {cx + 28},56 {cx + 58},26 '
             f'C{cx + 66},80 {cx + 102},128 {cx + 48},170 Z" fill="url(#fl)" stroke="{INK}" '
             f'stroke-width="{SW}" stroke-linejoin="round"/>')
    art = flame + heart(w / 2, 122, 140, "url(#h)") + face(w / 2, 116, 1.1, "grin")
    art += star(70, 70, 24) + star(330, 70, 24, rot=15)
    write("mode_diff", w, h, body + art, defs)


# ---------------------------------------------------------------- backgrounds

def rays(cx, cy, n, length, colour, op, rot=0):
    out = []
    for i in range(n):
        a0 = math.radians(rot + i * 360 / n)
        a1 = math.radians(rot + (i + 0.5) * 360 / n)
        out.append(f'M{cx},{cy} L{cx + length * math.cos(a0):.1f},{cy + length * math.sin(a0):.1f} '
                   f'L{cx + length * math.cos(a1):.1f},{cy + length * math.sin(a1):.1f} Z')
    return f'<path d="{" ".join(out)}" fill="{colour}" opacity="{op}"/>'


def cloud(cx, cy, s, op=1.0):
    parts = [(0, 0, 38), (-42, 10, 28), (42, 8, 30), (-20, -18, 28), (20, -22, 32)]
    blobs = "".join(f'<circle cx="{cx + dx * s:.1f}" cy="{cy + dy * s:.1f}" r="{r * s:.1f}"/>' for dx, dy, r in parts)
    base = f'<rect x="{cx - 70 * s:.1f}" y="{cy:.1f}" width="{140 * s:.1f}" height="{36 * s:.1f}" rx="{18 * s:.1f}"/>'
    return (f'<g opacity="{op}"><g fill="none" stroke="{INK}" stroke-width="{SW * 2}" opacity="0.25">{blobs}{base}</g>'
            f'<g fill="#FFFFFF">{blobs}{base}</g>'
            f'<ellipse cx="{cx - 8 * s:.1f}" cy="{cy + 26 * s:.1f}" rx="{50 * s:.1f}" ry="{8 * s:.1f}" '
            f'fill="#F6D9EE" opacity="0.8"/></g>')


def bunting(y0, colours, w=1280, sag=40, n=16):
    """A string of little flags across the top; the string sags in the middle."""
    out = [f'<path d="M-10,{y0} Q{w / 2},{y0 + sag * 2} {w + 10},{y0}" fill="none" stroke="{INK}" '
           f'stroke-width="2.5"/>']
    for i in range(n):
        t0, t1 = (i + 0.15) / n, (i + 0.85) / n

        def at(t):
            x = -10 + (w + 20) * t
            y = (1 - t) ** 2 * y0 + 2 * (1 - t) * t * (y0 + sag * 2) + t * t * y0
            return x, y
        (ax, ay), (bx, by) = at(t0), at(t1)
        mx, my = (ax + bx) / 2, (ay + by) / 2 + 38
        c = colours[i % len(colours)]
        out.append(f'<path d="M{ax:.1f},{ay:.1f} L{bx:.1f},{by:.1f} L{mx:.1f},{my:.1f} Z" fill="{c}" '
                   f'stroke="{INK}" stroke-width="2.5" stroke-linejoin="round"/>')
        out.append(heart(mx, (ay + by) / 2 + 14, 12, "#FFFFFF", stroke=None, extra='opacity="0.75"'))
    return "".join(out)


def floating_hearts(seed, n, box, colours, smin=14, smax=40, op=(0.35, 0.8)):
    rnd = random.Random(seed)
    x0, y0, x1, y1 = box
    out = []
    for _ in range(n):
        x, y = rnd.uniform(x0, x1), rnd.uniform(y0, y1)
        s = rnd.uniform(smin, smax)
        rot = rnd.uniform(-25, 25)
        o = rnd.uniform(*op)
        out.append(f'<g transform="rotate({rot:.1f} {x:.1f} {y:.1f})" opacity="{o:.2f}">'
                   f'{heart(x, y, s, rnd.choice(colours), stroke=None)}</g>')
    return "".join(out)


def hills(w, h, layers):
    out = []
    for base, amp, col, phase, stroke in layers:
        pts = [f"M0,{h}"]
        for i in range(0, 65):
            x = w * i / 64
            y = base - amp * (0.6 * math.sin(i / 64 * math.pi * 2.2 + phase) + 0.4 * math.sin(i / 64 * math.pi * 5 + phase * 2))
            pts.append(f"L{x:.1f},{y:.1f}")
        pts.append(f"L{w},{h} Z")
        st = f' stroke="{INK}" stroke-width="{SW}"' if stroke else ""
        out.append(f'<path d="{" ".join(pts)}" fill="{col}"{st}/>')
    return "".join(out)


def heart_tree(cx, ground, s):
    """A round tree whose crown is a big heart, on a small hill."""
    trunk = (f'<path d="M{cx - 14 * s},{ground} C{cx - 10 * s},{ground - 60 * s} {cx - 12 * s},{ground - 100 * s} '
             f'{cx - 6 * s},{ground - 130 * s} L{cx + 8 * s},{ground - 130 * s} C{cx + 12 * s},{ground - 100 * s} '
             f'{cx + 10 * s},{ground - 60 * s} {cx + 16 * s},{ground} Z" fill="#A86A4A" stroke="{INK}" '
             f'stroke-width="{SW}" stroke-linejoin="round"/>')
    crown = heart(cx, ground - 180 * s, 190 * s, "url(#tree)")
    gloss = heart(cx - 30 * s, ground - 205 * s, 60 * s, "#FFFFFF", stroke=None, extra='opacity="0.25"')
    return trunk + crown + gloss


def bench(cx, ground, s):
    legs = "".join(f'<rect x="{cx + dx * s}" y="{ground - 34 * s}" width="{8 * s}" height="{34 * s}" '
                   f'fill="#6B4A3A" stroke="{INK}" stroke-width="2.5"/>' for dx in (-62, 54))
    seat = (f'<rect x="{cx - 74 * s}" y="{ground - 42 * s}" width="{148 * s}" height="{12 * s}" rx="{4 * s}" '
            f'fill="#D98B52" stroke="{INK}" stroke-width="2.5"/>')
    back = "".join(f'<rect x="{cx - 70 * s}" y="{ground - (68 - k * 14) * s}" width="{140 * s}" height="{10 * s}" '
                   f'rx="{4 * s}" fill="#E8A064" stroke="{INK}" stroke-width="2.5"/>' for k in range(2))
    return legs + back + seat


def backgrounds():
    w, h = 1280, 810
    # Title: warm sunset sky, sunburst behind the name, clouds, bunting, hills, heart tree.
    defs = (lin("sky", [(0, "#FF8FB8"), (0.55, "#FFB99A"), (1, "#FFE1A8")]) +
            lin("hill1", [(0, "#9FDD7E"), (1, "#6CC35E")]) +
            lin("hill2", [(0, "#7CCB62"), (1, "#4FA84C")]) +
            lin("tree", [(0, "#FF8FB0"), (1, "#F0507F")]) +
            rad("sun", [(0, "#FFF6C8", 0.95), (0.5, "#FFE6A0", 0.5), (1, "#FFD08A", 0)]))
    body = (f'<rect width="{w}" height="{h}" fill="url(#sky)"/>' +
            rays(640, 260, 24, 1100, "#FFFFFF", 0.13, rot=4) +
            f'<circle cx="640" cy="260" r="360" fill="url(#sun)"/>' +
            cloud(170, 360, 1.0, 0.95) + cloud(1110, 330, 1.2, 0.95) + cloud(980, 470, 0.7, 0.8) +
            cloud(300, 500, 0.6, 0.8) +
            floating_hearts(3, 26, (40, 130, 1240, 560), ["#FFFFFF", "#FF6F9A", "#FFD1E0"], 14, 34) +
            hills(w, h, [(640, 34, "url(#hill1)", 0.4, True), (715, 24, "url(#hill2)", 2.2, True)]) +
            heart_tree(1110, 700, 1.15) + bench(1110, 712, 0.9) +
            heart_tree(150, 720, 0.8) +
            "".join(f'<g>{flower(x, y, c)}</g>' for x, y, c in
                    [(60, 770, "#FF6F9A"), (260, 790, "#FFD23F"), (380, 760, "#FFFFFF"), (900, 790, "#FF6F9A"),
                     (1000, 756, "#FFD23F"), (1230, 785, "#FFFFFF"), (860, 745, "#FFFFFF"), (420, 800, "#FF6F9A")]) +
            bunting(-6, ["#FF5C8D", "#FFD23F", "#6FD6C8", "#B68CFF", "#FF9A5C"]))
    write("bg_title", w, h, body, defs)

    # Menu screens (mode choice, level select): soft lavender-pink with a heart pattern.
    defs = (lin("sky", [(0, "#C79BFF"), (0.5, "#F3A6D8"), (1, "#FFC9B8")]) +
            lin("wave", [(0, "#FF8FB8"), (1, "#F0578A")]) +
            rad("glow", [(0, "#FFFFFF", 0.55), (1, "#FFFFFF", 0)]))
    pattern = []
    for row in range(9):
        for col in range(14):
            x = col * 100 + (50 if row % 2 else 0)
            y = row * 100 + 10
            pattern.append(heart(x, y, 26, "#FFFFFF", stroke=None, extra='opacity="0.13"'))
    wave = (f'<path d="M0,700 C200,660 340,740 640,700 C900,665 1080,735 1280,690 L1280,810 L0,810 Z" '
            f'fill="url(#wave)" stroke="{INK}" stroke-width="{SW}"/>'
            f'<path d="M0,748 C240,720 420,780 640,752 C860,724 1060,780 1280,744 L1280,810 L0,810 Z" '
            f'fill="#D9416F" stroke="{INK}" stroke-width="{SW}"/>')
    body = (f'<rect width="{w}" height="{h}" fill="url(#sky)"/>' + "".join(pattern) +
            f'<ellipse cx="640" cy="400" rx="620" ry="330" fill="url(#glow)"/>' +
            cloud(110, 620, 0.9, 0.9) + cloud(1170, 600, 1.0, 0.9) + wave +
            floating_hearts(11, 10, (40, 716, 1240, 800), ["#FFFFFF", "#FFD1E0"], 12, 22, (0.5, 0.8)))
    write("bg_menu", w, h, body, defs)

    # End screen: golden rays and confetti.
    defs = (rad("sky", [(0, "#FFE9A8"), (0.6, "#FFB3C7"), (1, "#E58AD8")], cx=0.5, cy=0.4, r=0.75) +
            lin("wave", [(0, "#FF8FB8"), (1, "#F0578A")]))
    rnd = random.Random(5)
    conf = []
    for _ in range(90):
        x, y = rnd.uniform(0, w), rnd.uniform(0, 700)
        c = rnd.choice(["#FF5C8D", "#FFD23F", "#6FD6C8", "#B68CFF", "#FF9A5C", "#FFFFFF"])
        a = rnd.uniform(0, 180)
        if rnd.random() < 0.5:
            conf.append(f'<rect x="{x - 6:.0f}" y="{y - 3:.0f}" width="12" height="6" rx="2" fill="{c}" '
                        f'transform="rotate({a:.0f} {x:.0f} {y:.0f})" opacity="0.9"/>')
        else:
            conf.append(f'<circle cx="{x:.0f}" cy="{y:.0f}" r="{rnd.uniform(3, 6):.1f}" fill="{c}" opacity="0.85"/>')
    body = (f'<rect width="{w}" height="{h}" fill="url(#sky)"/>' +
            rays(640, 330, 28, 1100, "#FFFFFF", 0.16) + "".join(conf) +
            floating_hearts(21, 14, (40, 60, 1240, 700), ["#FF6F9A", "#FFFFFF"], 16, 40, (0.4, 0.7)) +
            f'<path d="M0,740 C240,712 420,772 640,744 C860,716 1060,772 1280,736 L1280,810 L0,810 Z" '
            f'fill="url(#wave)" stroke="{INK}" stroke-width="{SW}"/>')
    write("bg_end", w, h, body, defs)

    # Preloader: deep rose with a soft glow in the middle.
    defs = rad("bg", [(0, "#FF9EC0"), (0.7, "#E8518A"), (1, "#B8336E")], cx=0.5, cy=0.45, r=0.8)
    body = (f'<rect width="{w}" height="{h}" fill="url(#bg)"/>' +
            floating_hearts(8, 40, (20, 20, 1260, 790), ["#FFFFFF", "#FFC2D6"], 14, 46, (0.1, 0.3)))
    write("bg_preload", w, h, body, defs)


def flower(x, y, c):
    petals = "".join(f'<circle cx="{x + 7 * math.cos(a):.1f}" cy="{y + 7 * math.sin(a):.1f}" r="6" fill="{c}" '
                     f'stroke="{INK}" stroke-width="1.5"/>' for a in [i * math.pi * 2 / 5 for i in range(5)])
    return petals + f'<circle cx="{x}" cy="{y}" r="4.5" fill="#FFB300" stroke="{INK}" stroke-width="1.5"/>'


# ---------------------------------------------------------------- ribbon, cards, panels

def ribbon(name, w, h, col="pink"):
    top, bottom, lip = COLOURS[col]
    defs = lin("r", [(0, top), (1, bottom)]) + BLUR.format(d=4)
    t = 18  # tail depth
    mid = h * 0.55
    tails = (f'<path d="M{t + 30},{22} L0,{22} L{t},{22 + mid / 2} L0,{22 + mid} L{t + 30},{22 + mid} Z" '
             f'fill="{lip}" stroke="{INK}" stroke-width="{SW}" stroke-linejoin="round"/>'
             f'<path d="M{w - t - 30},{22} L{w},{22} L{w - t},{22 + mid / 2} L{w},{22 + mid} L{w - t - 30},{22 + mid} Z" '
             f'fill="{lip}" stroke="{INK}" stroke-width="{SW}" stroke-linejoin="round"/>')
    bx0, bx1, by0, by1 = t + 22, w - t - 22, 6, h - 16
    band = (f'<path d="M{bx0},{by0 + 6} Q{w / 2},{by0 - 8} {bx1},{by0 + 6} L{bx1},{by1} Q{w / 2},{by1 - 14} {bx0},{by1} Z" '
            f'fill="url(#r)" stroke="{INK}" stroke-width="{SW}" stroke-linejoin="round"/>')
    shadow = (f'<path d="M{bx0},{by0 + 14} Q{w / 2},{by0} {bx1},{by0 + 14} L{bx1},{by1 + 8} Q{w / 2},{by1 - 6} {bx0},{by1 + 8} Z" '
              f'fill="{INK}" opacity="0.25" filter="url(#soft)"/>')
    gloss = (f'<path d="M{bx0 + 16},{by0 + 14} Q{w / 2},{by0 + 2} {bx1 - 16},{by0 + 14} L{bx1 - 16},{by0 + 26} '
             f'Q{w / 2},{by0 + 14} {bx0 + 16},{by0 + 26} Z" fill="#FFF" opacity="0.3"/>')
    write(name, w, h, shadow + tails + band + gloss, defs)


def card(name, w, h, header=None, r=38, hearts=True):
    """A cream card with a soft shadow and an optional coloured header band."""
    defs = lin("c", [(0, "#FFFDF8"), (1, "#FFEBD9")]) + BLUR.format(d=6)
    m = 10
    bw, bh = w - 2 * m, h - 2 * m - 8
    out = (f'<rect x="{m}" y="{m + 10}" width="{bw}" height="{bh}" rx="{r}" fill="{INK}" opacity="0.3" '
           f'filter="url(#soft)"/>'
           f'<rect x="{m}" y="{m}" width="{bw}" height="{bh}" rx="{r}" fill="url(#c)" stroke="{INK}" '
           f'stroke-width="{SW}"/>')
    if header:
        top, bottom, lip = COLOURS[header]
        defs += lin("hd", [(0, top), (1, bottom)])
        hh = 96
        out += (f'<path d="M{m},{m + r} Q{m},{m} {m + r},{m} L{m + bw - r},{m} Q{m + bw},{m} {m + bw},{m + r} '
                f'L{m + bw},{m + hh} Q{w / 2},{m + hh + 18} {m},{m + hh} Z" fill="url(#hd)" stroke="{INK}" '
                f'stroke-width="{SW}" stroke-linejoin="round"/>'
                f'<rect x="{m + 30}" y="{m + 10}" width="{bw - 60}" height="22" rx="11" fill="#FFF" opacity="0.3"/>')
    # A dotted stitch inside the border.
    out += (f'<rect x="{m + 12}" y="{m + 12}" width="{bw - 24}" height="{bh - 24}" rx="{r - 10}" fill="none" '
            f'stroke="#F3A7C0" stroke-width="2.5" stroke-dasharray="2 9" stroke-linecap="round"/>')
    if hearts:
        out += heart(m + 34, m + bh - 32, 22, "#FF7FA6", stroke=None, extra='opacity="0.7"')
        out += heart(m + bw - 34, m + bh - 32, 22, "#FF7FA6", stroke=None, extra='opacity="0.7"')
    write(name, w, h, out, defs)


def panels():
    ribbon("ribbon", 620, 124)
    ribbon("ribbon_gold", 620, 124, "gold")
    ribbon("ribbon_purple", 620, 124, "purple")
    ribbon("ribbon_red", 620, 124, "red")
    card("panel", 640, 440)
    card("card_end", 700, 380)
    card("banner_timeup", 600, 200, hearts=False)

    # Stage complete: a heart medal with a ribbon.
    defs = lin("m", [(0, "#FFE883"), (1, "#FFB42E")]) + lin("hh", [(0, "#FFA3C2"), (1, "#F0457D")])
    body = (f'<path d="M60,110 L40,190 L70,175 L85,200 L100,120 Z" fill="#6FD6C8" stroke="{INK}" stroke-width="{SW}" stroke-linejoin="round"/>'
            f'<path d="M140,110 L160,190 L130,175 L115,200 L100,120 Z" fill="#B68CFF" stroke="{INK}" stroke-width="{SW}" stroke-linejoin="round"/>'
            f'<circle cx="100" cy="90" r="72" fill="url(#m)" stroke="{INK}" stroke-width="{SW}"/>'
            f'<circle cx="100" cy="90" r="56" fill="none" stroke="#D98A1B" stroke-width="3" stroke-dasharray="4 7"/>' +
            heart(100, 92, 72, "url(#hh)") +
            f'<ellipse cx="76" cy="52" rx="24" ry="12" fill="#FFF" opacity="0.45"/>' +
            sparkle(28, 30, 12) + sparkle(178, 50, 9) + sparkle(170, 150, 7))
    write("medal", 200, 210, body, defs)

    # Level complete: a trophy cup with hearts.
    defs = lin("cup", [(0, "#FFF09A"), (1, "#FFB42E")]) + lin("hh", [(0, "#FFA3C2"), (1, "#F0457D")])
    body = (f'<path d="M52,40 C14,40 14,96 62,104" fill="none" stroke="{INK}" stroke-width="14" stroke-linecap="round"/>'
            f'<path d="M52,40 C14,40 14,96 62,104" fill="none" stroke="#FFC845" stroke-width="8" stroke-linecap="round"/>'
            f'<path d="M168,40 C206,40 206,96 158,104" fill="none" stroke="{INK}" stroke-width="14" stroke-linecap="round"/>'
            f'<path d="M168,40 C206,40 206,96 158,104" fill="none" stroke="#FFC845" stroke-width="8" stroke-linecap="round"/>'
            f'<path d="M46,22 L174,22 C174,100 150,130 110,138 C70,130 46,100 46,22 Z" fill="url(#cup)" stroke="{INK}" stroke-width="{SW}" stroke-linejoin="round"/>'
            f'<rect x="98" y="136" width="24" height="30" fill="#FFB42E" stroke="{INK}" stroke-width="{SW}"/>'
            f'<rect x="66" y="164" width="88" height="26" rx="8" fill="#A86A4A" stroke="{INK}" stroke-width="{SW}"/>'
            f'<rect x="82" y="171" width="56" height="10" rx="4" fill="#FFD86B"/>' +
            heart(110, 70, 56, "url(#hh)") +
            f'<path d="M62,34 C62,70 70,96 88,112" fill="none" stroke="#FFF" stroke-width="8" opacity="0.5" stroke-linecap="round"/>' +
            sparkle(22, 22, 13) + sparkle(198, 130, 10) + sparkle(200, 18, 8))
    write("trophy", 220, 200, body, defs)

    # Caught: a blushing, startled heart with a "!".
    defs = lin("hh", [(0, "#FFA3C2"), (1, "#F0457D")])
    body = (heart(96, 100, 150, "url(#hh)") + face(96, 92, 1.15, "shock") +
            f'<rect x="168" y="14" width="24" height="62" rx="12" fill="#FFD23F" stroke="{INK}" stroke-width="{SW}" transform="rotate(14 180 45)"/>'
            f'<circle cx="172" cy="96" r="12" fill="#FFD23F" stroke="{INK}" stroke-width="{SW}"/>'
            f'<path d="M20,40 l18,10 M14,70 l20,2 M30,18 l12,16" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>')
    write("face_caught", 200, 180, body, defs)

    # Time's up: an alarm clock with a worried face.
    defs = lin("ck", [(0, "#FFE883"), (1, "#FF9A3D")])
    body = (f'<path d="M52,150 l-18,22 M148,150 l18,22" stroke="{INK}" stroke-width="8" stroke-linecap="round"/>'
            f'<circle cx="52" cy="34" r="24" fill="#FF6F6F" stroke="{INK}" stroke-width="{SW}"/>'
            f'<circle cx="148" cy="34" r="24" fill="#FF6F6F" stroke="{INK}" stroke-width="{SW}"/>'
            f'<circle cx="100" cy="100" r="72" fill="url(#ck)" stroke="{INK}" stroke-width="{SW}"/>'
            f'<circle cx="100" cy="100" r="56" fill="#FFFDF6" stroke="{INK}" stroke-width="{SW}"/>' +
            face(100, 106, 0.95, "worried") +
            f'<path d="M100,100 L100,56 M100,100 L128,90" stroke="{INK}" stroke-width="4" stroke-linecap="round" opacity="0.55"/>'
            f'<path d="M8,84 q-6,16 0,32 M192,84 q6,16 0,32" fill="none" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>')
    write("face_timeup", 200, 180, body, defs)

    # Leave the level: a little door with a heart.
    defs = lin("dr", [(0, "#FFB36B"), (1, "#E0773A")])
    body = (f'<rect x="40" y="14" width="110" height="150" rx="14" fill="#FFF3E0" stroke="{INK}" stroke-width="{SW}"/>'
            f'<path d="M52,26 L120,16 L120,170 L52,160 Z" fill="url(#dr)" stroke="{INK}" stroke-width="{SW}" stroke-linejoin="round"/>'
            f'<circle cx="106" cy="96" r="6" fill="#FFD23F" stroke="{INK}" stroke-width="2.5"/>' +
            heart(86, 62, 34, "#FF5C8D") +
            f'<path d="M150,90 h38 M176,76 l14,14 l-14,14" fill="none" stroke="{INK}" stroke-width="8" stroke-linecap="round" stroke-linejoin="round"/>'
            f'<path d="M150,90 h38 M176,76 l14,14 l-14,14" fill="none" stroke="#FF5C8D" stroke-width="4" stroke-linecap="round" stroke-linejoin="round"/>')
    write("door", 200, 180, body, defs)


# ---------------------------------------------------------------- HUD

def hud():
    # Kiss meter frame (400 x 70): a track with a big heart at its left end.
    defs = lin("tr", [(0, "#7A3A63"), (1, "#A45487")]) + lin("hh", [(0, "#FFA3C2"), (1, "#F0457D")]) + BLUR.format(d=3)
    body = (f'<rect x="44" y="19" width="348" height="40" rx="20" fill="{INK}" opacity="0.3" filter="url(#soft)"/>'
            f'<rect x="44" y="14" width="348" height="40" rx="20" fill="url(#tr)" stroke="{INK}" stroke-width="{SW}"/>'
            f'<rect x="60" y="20" width="326" height="28" rx="14" fill="#5A2748" opacity="0.6"/>')
    write("meter_back", 400, 70, body, defs)
    # The rim drawn over the filling so its ends stay neat, and the heart badge.
    body = (f'<rect x="44" y="14" width="348" height="40" rx="20" fill="none" stroke="{INK}" stroke-width="{SW}"/>'
            f'<rect x="50" y="17" width="336" height="34" rx="17" fill="none" stroke="#FFFFFF" stroke-width="2" opacity="0.35"/>' +
            heart(38, 36, 70, "url(#hh)") +
            f'<ellipse cx="24" cy="20" rx="11" ry="7" fill="#FFF" opacity="0.5" transform="rotate(-30 24 20)"/>' +
            sparkle(62, 10, 7))
    write("meter_front", 400, 70, body, defs)
    # The pink filling of the track (28 units high), in three pieces so that any
    # length keeps round ends: a left cap, a middle stretched to the length and
    # a right cap. The gradient runs top to bottom, so stretching keeps it.
    defs = lin("f", [(0, "#FFB3CF"), (0.55, "#FF5C93"), (1, "#D93A72")])
    gloss = '<rect x="{x}" y="4" width="{w}" height="7" rx="{r}" fill="#FFF" opacity="0.5"/>'
    write("meter_fill_l", 14, 28,
          '<path d="M14,0 A14,14 0 0,0 14,28 Z" fill="url(#f)"/>' +
          '<path d="M14,4 L8.5,4 A3.5,3.5 0 0,0 8.5,11 L14,11 Z" fill="#FFF" opacity="0.5"/>', defs)
    write("meter_fill_m", 10, 28,
          '<rect width="10" height="28" fill="url(#f)"/>' + gloss.format(x=0, w=10, r=0), defs)
    write("meter_fill_r", 14, 28,
          '<path d="M0,0 A14,14 0 0,1 0,28 Z" fill="url(#f)"/>' +
          '<path d="M0,4 L5.5,4 A3.5,3.5 0 0,1 5.5,11 L0,11 Z" fill="#FFF" opacity="0.5"/>', defs)

    # Life heart, 60 x 56.
    defs = lin("hh", [(0, "#FF9DBC"), (1, "#E8336F")])
    body = (heart(30, 29, 54, "url(#hh)") +
            f'<ellipse cx="18" cy="15" rx="8" ry="5" fill="#FFF" opacity="0.6" transform="rotate(-30 18 15)"/>')
    write("life_heart", 60, 56, body, defs)

    # Timer box, 200 x 64, with a clock on its left.
    defs = lin("tb", [(0, "#8E5CD6"), (1, "#6A3FB0")]) + BLUR.format(d=3)
    body = (f'<rect x="4" y="10" width="192" height="50" rx="25" fill="{INK}" opacity="0.3" filter="url(#soft)"/>'
            f'<rect x="4" y="6" width="192" height="50" rx="25" fill="url(#tb)" stroke="{INK}" stroke-width="{SW}"/>'
            f'<rect x="22" y="10" width="156" height="14" rx="7" fill="#FFF" opacity="0.18"/>'
            f'<circle cx="30" cy="31" r="18" fill="#FFF7EC" stroke="{INK}" stroke-width="{SW}"/>'
            f'<path d="M30,31 L30,20 M30,31 L38,35" stroke="{INK}" stroke-width="3" stroke-linecap="round"/>'
            f'<rect x="25" y="8" width="10" height="6" rx="2" fill="#FF5C8D" stroke="{INK}" stroke-width="2"/>')
    write("timer_box", 200, 64, body, defs)

    # A little clock face, 44 x 44, for time readouts on cards.
    write("clock_icon", 44, 44,
          f'<rect x="17" y="2" width="10" height="7" rx="2" fill="#FF5C8D" stroke="{INK}" stroke-width="2"/>'
          f'<circle cx="22" cy="25" r="17" fill="#FFF7EC" stroke="{INK}" stroke-width="{SW}"/>'
          f'<circle cx="22" cy="25" r="12.5" fill="none" stroke="#B68CFF" stroke-width="2" stroke-dasharray="2 4.5"/>'
          f'<path d="M22,25 L22,15 M22,25 L29,29" stroke="{INK}" stroke-width="3" stroke-linecap="round"/>'
          f'<circle cx="22" cy="25" r="2.5" fill="#FF5C8D"/>')

    # Small pill behind the play-time readout.
    body = (f'<rect x="3" y="3" width="134" height="34" rx="17" fill="#4A2340" opacity="0.45"/>'
            f'<circle cx="22" cy="20" r="10" fill="none" stroke="#FFF" stroke-width="2.5"/>'
            f'<path d="M22,20 L22,14 M22,20 L26,22" stroke="#FFF" stroke-width="2.5" stroke-linecap="round"/>')
    write("time_pill", 140, 40, body)


# ---------------------------------------------------------------- level badges

def thumb(kind):
    """A 200 x 140 picture of a scene (level badges, adverts)."""
    w, h = 200, 140
    if kind == "park":
        defs = lin("s", [(0, "#7FD0FF"), (1, "#D9F3FF")]) + lin("g", [(0, "#8EDB6B"), (1, "#5DB552")]) + \
            lin("tree", [(0, "#7CD36A"), (1, "#3E9E48")])
        b = (f'<rect width="{w}" height="{h}" fill="url(#s)"/>'
             f'<circle cx="168" cy="30" r="16" fill="#FFE066" stroke="{INK}" stroke-width="2"/>' +
             cloud(52, 32, 0.35) +
             f'<path d="M0,96 Q60,80 120,92 T200,88 L200,140 L0,140 Z" fill="url(#g)" stroke="{INK}" stroke-width="2"/>'
             f'<path d="M0,124 Q100,108 200,126" fill="none" stroke="#E9D3A6" stroke-width="12"/>'
             f'<rect x="56" y="62" width="10" height="40" fill="#A86A4A" stroke="{INK}" stroke-width="2"/>'
             f'<circle cx="61" cy="52" r="30" fill="url(#tree)" stroke="{INK}" stroke-width="2.5"/>'
             f'<circle cx="52" cy="42" r="7" fill="#FFF" opacity="0.3"/>' + bench(130, 108, 0.42) +
             heart(130, 72, 16, "#FF5C8D", sw=2))
    elif kind == "funfair":
        defs = lin("s", [(0, "#6A4FB8"), (0.6, "#F27AA0"), (1, "#FFB36B")]) + lin("g", [(0, "#5E3A7A"), (1, "#3E2556")])
        spokes = "".join(f'<line x1="130" y1="58" x2="{130 + 40 * math.cos(a):.1f}" y2="{58 + 40 * math.sin(a):.1f}" '
                         f'stroke="#FFE9F2" stroke-width="2"/>' for a in [i * math.pi / 4 for i in range(8)])
        cars = "".join(f'<circle cx="{130 + 40 * math.cos(a):.1f}" cy="{58 + 40 * math.sin(a):.1f}" r="6" '
                       f'fill="{c}" stroke="{INK}" stroke-width="1.5"/>'
                       for a, c in zip([i * math.pi / 4 for i in range(8)], ["#FFD23F", "#6FD6C8", "#FF5C8D", "#B68CFF"] * 2))
        lights = "".join(f'<circle cx="{x}" cy="{22 + 10 * math.sin(x / 30):.1f}" r="3.2" fill="{c}"/>'
                         for x, c in zip(range(8, 200, 16), ["#FFE066", "#FF7FA6", "#7FF0E0"] * 5))
        b = (f'<rect width="{w}" height="{h}" fill="url(#s)"/>' +
             f'<circle cx="130" cy="58" r="40" fill="none" stroke="#FFE9F2" stroke-width="3"/>' + spokes + cars +
             f'<path d="M130,58 L112,112 M130,58 L148,112" stroke="#FFE9F2" stroke-width="4"/>'
             f'<path d="M0,12 Q100,36 200,12" fill="none" stroke="{INK}" stroke-width="1.5"/>' + lights +
             f'<rect y="108" width="{w}" height="32" fill="url(#g)"/>'
             f'<path d="M14,112 L50,66 L86,112 Z" fill="#FF5C8D" stroke="{INK}" stroke-width="2.5" stroke-linejoin="round"/>'
             f'<path d="M50,66 L38,112 M50,66 L62,112" stroke="#FFF" stroke-width="5"/>'
             f'<path d="M14,112 L50,66 L86,112 Z" fill="none" stroke="{INK}" stroke-width="2.5" stroke-linejoin="round"/>'
             f'<circle cx="50" cy="62" r="4" fill="#FFD23F" stroke="{INK}" stroke-width="1.5"/>')
    elif kind == "street":
        defs = lin("s", [(0, "#1E2A5C"), (1, "#4B3D8C")])
        stars = "".join(f'<circle cx="{x}" cy="{y}" r="1.6" fill="#FFF" opacity="0.8"/>'
                        for x, y in [(20, 14), (58, 28), (96, 10), (140, 22), (120, 40), (80, 46), (30, 44)])
        houses = ""
        for x, hh, col in [(0, 78, "#E58A6B"), (58, 92, "#C9739F"), (120, 70, "#7E8FD6")]:
            top = 122 - hh
            houses += (f'<rect x="{x + 2}" y="{top}" width="58" height="{hh}" fill="{col}" stroke="{INK}" stroke-width="2"/>'
                       f'<path d="M{x - 2},{top} L{x + 31},{top - 18} L{x + 64},{top} Z" fill="#5A3550" stroke="{INK}" stroke-width="2" stroke-linejoin="round"/>')
            for wx in (x + 10, x + 36):
                for wy in range(int(top) + 12, 100, 28):
                    houses += (f'<rect x="{wx}" y="{wy}" width="14" height="16" rx="2" fill="#FFE27A" '
                               f'stroke="{INK}" stroke-width="1.5"/>')
        b = (f'<rect width="{w}" height="{h}" fill="url(#s)"/>' + stars +
             f'<circle cx="168" cy="28" r="16" fill="#FFF4C2"/><circle cx="176" cy="22" r="14" fill="url(#s)"/>' + houses +
             f'<rect y="120" width="{w}" height="20" fill="#3A2F5A"/>'
             f'<rect x="184" y="60" width="5" height="62" fill="#2A2240"/>'
             f'<circle cx="186" cy="58" r="14" fill="#FFE27A" opacity="0.35"/><circle cx="186" cy="58" r="7" fill="#FFF1A8" stroke="{INK}" stroke-width="1.5"/>')
    else:  # seaside
        defs = (lin("s", [(0, "#6CCBFF"), (1, "#CFF1FF")]) + lin("sea", [(0, "#1FB2C0"), (1, "#138A9E")]) +
                lin("sand", [(0, "#FFE2A6"), (1, "#F4C77A")]))
        b = (f'<rect width="{w}" height="{h}" fill="url(#s)"/>'
             f'<circle cx="40" cy="34" r="17" fill="#FFE066" stroke="{INK}" stroke-width="2"/>' +
             cloud(140, 26, 0.3) +
             f'<rect y="70" width="{w}" height="40" fill="url(#sea)"/>'
             f'<path d="M0,78 q10,-5 20,0 t20,0 t20,0 t20,0 t20,0 t20,0 t20,0 t20,0 t20,0 t20,0" fill="none" stroke="#FFF" stroke-width="2" opacity="0.7"/>'
             f'<path d="M0,104 Q100,92 200,106 L200,140 L0,140 Z" fill="url(#sand)" stroke="{INK}" stroke-width="2"/>'
             f'<rect x="30" y="84" width="36" height="34" fill="#FF6F8A" stroke="{INK}" stroke-width="2"/>'
             f'<rect x="39" y="84" width="9" height="34" fill="#FFF"/><rect x="57" y="84" width="9" height="34" fill="#FFF"/>'
             f'<rect x="30" y="84" width="36" height="34" fill="none" stroke="{INK}" stroke-width="2"/>'
             f'<path d="M24,86 L48,68 L72,86 Z" fill="#E8484E" stroke="{INK}" stroke-width="2" stroke-linejoin="round"/>'
             f'<path d="M150,124 C146,100 150,80 158,62" fill="none" stroke="{INK}" stroke-width="9" stroke-linecap="round"/>'
             f'<path d="M150,124 C146,100 150,80 158,62" fill="none" stroke="#B07A4A" stroke-width="5" stroke-linecap="round"/>' +
             "".join(f'<path d="M158,62 q{dx * 0.6},{dy - 14} {dx},{dy}" fill="none" stroke="{INK}" stroke-width="10" stroke-linecap="round"/>'
                     f'<path d="M158,62 q{dx * 0.6},{dy - 14} {dx},{dy}" fill="none" stroke="#4FB84C" stroke-width="6" stroke-linecap="round"/>'
                     for dx, dy in [(-30, 12), (30, 14), (-20, -8), (24, -6)]))
    write(f"thumb_{kind}", w, h, b, defs)


def badges():
    for k in ("park", "funfair", "street", "seaside"):
        thumb(k)
    # Badge frames, 220 x 220: a card with a window for the picture (x 20..200,
    # y 20..146) and a name strip at the bottom.
    for name, col in (("badge_easy", "pink"), ("badge_hard", "red"), ("badge_locked", "purple")):
        top, bottom, lip = COLOURS[col]
        defs = lin("b", [(0, top), (1, bottom)]) + BLUR.format(d=4)
        body = (f'<rect x="8" y="16" width="204" height="196" rx="30" fill="{INK}" opacity="0.3" filter="url(#soft)"/>'
                f'<rect x="8" y="8" width="204" height="196" rx="30" fill="{lip}" stroke="{INK}" stroke-width="{SW}"/>'
                f'<rect x="8" y="4" width="204" height="192" rx="30" fill="url(#b)" stroke="{INK}" stroke-width="{SW}"/>'
                f'<rect x="26" y="8" width="168" height="10" rx="5" fill="#FFF" opacity="0.35"/>')
        write(name, 220, 220, body, defs)
    # The window rim over the picture, drawn after it.
    write("badge_window", 184, 130,
          f'<rect x="2" y="2" width="180" height="126" rx="18" fill="none" stroke="#FFF7EC" stroke-width="6"/>'
          f'<rect x="2" y="2" width="180" height="126" rx="18" fill="none" stroke="{INK}" stroke-width="{SW}"/>'
          # corner masks so the square picture gets rounded corners
          + "".join(f'<path d="{d}" fill="#FFF7EC"/>' for d in [
              "M0,0 L20,0 Q2,2 0,20 Z", "M184,0 L164,0 Q182,2 184,20 Z",
              "M0,130 L20,130 Q2,128 0,110 Z", "M184,130 L164,130 Q182,128 184,110 Z"]))
    # The same rim for each badge colour: its corner masks take the badge's own
    # gradient (in badge space the body runs y 4..196; the rim stands at 18, 18).
    for name, col in (("easy", "pink"), ("hard", "red"), ("locked", "purple")):
        top, bottom, lip = COLOURS[col]
        defs = (f'<linearGradient id="b" gradientUnits="userSpaceOnUse" x1="0" y1="-14" x2="0" y2="178">'
                f'{_stops([(0, top), (1, bottom)])}</linearGradient>')
        write(f"badge_window_{name}", 184, 130,
              "".join(f'<path d="{d}" fill="url(#b)"/>' for d in [
                  "M0,0 L22,0 Q2,2 0,22 Z", "M184,0 L162,0 Q182,2 184,22 Z",
                  "M0,130 L22,130 Q2,128 0,108 Z", "M184,130 L162,130 Q182,128 184,108 Z"]) +
              f'<rect x="2" y="2" width="180" height="126" rx="18" fill="none" stroke="#FFF7EC" stroke-width="6"/>'
              f'<rect x="2" y="2" width="180" height="126" rx="18" fill="none" stroke="{INK}" stroke-width="{SW}"/>',
              defs)
    # Frosted glass over a locked picture, and the padlock.
    write("badge_frost", 180, 126,
          f'<rect width="180" height="126" rx="16" fill="#8F6FD0" opacity="0.72"/>' +
          floating_hearts(2, 8, (10, 10, 170, 116), ["#FFFFFF"], 10, 20, (0.15, 0.3)))
    defs = lin("lk", [(0, "#FFE883"), (1, "#FFB42E")])
    write("padlock", 90, 100,
          f'<path d="M24,48 L24,32 C24,4 66,4 66,32 L66,48" fill="none" stroke="{INK}" stroke-width="16" stroke-linecap="round"/>'
          f'<path d="M24,48 L24,32 C24,4 66,4 66,32 L66,48" fill="none" stroke="#D8D2EA" stroke-width="9" stroke-linecap="round"/>'
          f'<rect x="8" y="44" width="74" height="52" rx="14" fill="url(#lk)" stroke="{INK}" stroke-width="{SW}"/>'
          f'<rect x="16" y="50" width="58" height="10" rx="5" fill="#FFF" opacity="0.45"/>' +
          heart(45, 72, 22, "#E8484E", sw=2), defs)
    # Number disc at the badge's top-left corner, and the ribbon of the difficult set.
    for name, col in (("badge_disc", "gold"), ("badge_disc_hard", "red")):
        top, bottom, lip = COLOURS[col]
        write(name, 64, 64,
              f'<circle cx="32" cy="34" r="27" fill="{lip}" stroke="{INK}" stroke-width="{SW}"/>'
              f'<circle cx="32" cy="31" r="27" fill="url(#d)" stroke="{INK}" stroke-width="{SW}"/>'
              f'<ellipse cx="32" cy="18" rx="16" ry="7" fill="#FFF" opacity="0.4"/>',
              lin("d", [(0, top), (1, bottom)]))
    write("badge_stars", 120, 40, star(26, 22, 15, rot=-10) + star(60, 18, 18) + star(94, 22, 15, rot=10))


# ---------------------------------------------------------------- more-games panel

APP_ICONS = [
    # (gradient top, gradient bottom, motif)
    ("#FFC38A", "#FF8A4C", "paw"), ("#FFB3D1", "#F0578A", "cupcake"), ("#B9F08A", "#4FB84C", "star"),
    ("#8AD8FF", "#3A8FE8", "fish"), ("#FFD1F0", "#D86FD6", "flower"), ("#FFE27A", "#FFA62E", "balloon"),
    ("#C9A4FF", "#7A4FE0", "rocket"), ("#9BF0D8", "#22B59A", "note"), ("#D4F59A", "#7CC23E", "leaf"),
    ("#7E8FD6", "#3A3F8C", "moon"), ("#FFC2D6", "#FF6F9A", "castle"), ("#FFE883", "#FFB42E", "sun"),
    ("#FFB8A0", "#F06A4C", "cat"), ("#D9C2FF", "#9A7AF0", "cloud"), ("#A8E6FF", "#2FB4D8", "shell"),
    ("#FFE08A", "#F0A830", "hive"), ("#E0F4FF", "#8FC6F0", "snow"),
]


def motif(kind):
    c = 40  # icon centre
    st = f'stroke="{INK}" stroke-width="2.5" stroke-linejoin="round"'
    wht = "#FFFFFF"
    if kind == "paw":
        return (f'<ellipse cx="40" cy="48" rx="14" ry="12" fill="{wht}" {st}/>' +
                "".join(f'<ellipse cx="{x}" cy="{y}" rx="6" ry="7" fill="{wht}" {st}/>' for x, y in [(24, 34), (34, 26), (46, 26), (56, 34)]))
    if kind == "cupcake":
        return (f'<path d="M26,44 L30,62 L50,62 L54,44 Z" fill="#FFE2A6" {st}/>'
                f'<path d="M22,44 C22,28 58,28 58,44 Z" fill="{wht}" {st}/>'
                f'<circle cx="40" cy="24" r="5" fill="#E8484E" {st}/>')
    if kind == "star":
        return star(40, 42, 22, fill=wht, sw=2.5)
    if kind == "fish":
        return (f'<path d="M20,42 C30,26 52,26 58,42 C52,58 30,58 20,42 Z" fill="{wht}" {st}/>'
                f'<path d="M58,42 L68,32 L68,52 Z" fill="{wht}" {st}/><circle cx="30" cy="40" r="3" fill="{INK}"/>')
    if kind == "flower":
        return "".join(f'<circle cx="{40 + 12 * math.cos(a):.1f}" cy="{40 + 12 * math.sin(a):.1f}" r="9" fill="{wht}" {st}/>'
                       for a in [i * math.pi * 2 / 5 for i in range(5)]) + f'<circle cx="40" cy="40" r="7" fill="#FFD23F" {st}/>'
    if kind == "balloon":
        return (f'<path d="M40,56 q-4,8 2,14" fill="none" stroke="{INK}" stroke-width="2"/>'
                f'<ellipse cx="40" cy="36" rx="15" ry="19" fill="{wht}" {st}/>')
    if kind == "rocket":
        return (f'<path d="M40,16 C52,26 52,46 48,56 L32,56 C28,46 28,26 40,16 Z" fill="{wht}" {st}/>'
                f'<circle cx="40" cy="36" r="5" fill="#6FD6C8" {st}/>'
                f'<path d="M34,58 L40,68 L46,58 Z" fill="#FF9A3D" {st}/>')
    if kind == "note":
        return (f'<path d="M34,54 L34,24 L54,20 L54,48" fill="none" stroke="{INK}" stroke-width="8" stroke-linecap="round"/>'
                f'<path d="M34,54 L34,24 L54,20 L54,48" fill="none" stroke="{wht}" stroke-width="4" stroke-linecap="round"/>'
                f'<ellipse cx="29" cy="55" rx="8" ry="6" fill="{wht}" {st}/><ellipse cx="49" cy="49" rx="8" ry="6" fill="{wht}" {st}/>')
    if kind == "leaf":
        return (f'<path d="M22,58 C22,30 40,20 60,20 C60,44 48,58 22,58 Z" fill="{wht}" {st}/>'
                f'<path d="M24,56 L50,30" stroke="{INK}" stroke-width="2"/>')
    if kind == "moon":
        return (f'<path d="M48,18 A22,22 0 1,0 62,50 A18,18 0 1,1 48,18 Z" fill="#FFF4C2" {st}/>' +
                sparkle(26, 26, 6, "#FFF"))
    if kind == "castle":
        return (f'<path d="M20,62 L20,30 L28,30 L28,36 L34,36 L34,30 L46,30 L46,36 L52,36 L52,30 L60,30 L60,62 Z" fill="{wht}" {st}/>'
                f'<path d="M35,62 L35,50 Q40,44 45,50 L45,62" fill="#FF6F9A" {st}/>')
    if kind == "sun":
        return ("".join(f'<line x1="{40 + 18 * math.cos(a):.1f}" y1="{40 + 18 * math.sin(a):.1f}" '
                        f'x2="{40 + 26 * math.cos(a):.1f}" y2="{40 + 26 * math.sin(a):.1f}" stroke="{wht}" stroke-width="4" stroke-linecap="round"/>'
                        for a in [i * math.pi / 4 for i in range(8)]) +
                f'<circle cx="40" cy="40" r="14" fill="{wht}" {st}/>')
    if kind == "cat":
        return (f'<path d="M22,34 L24,16 L36,26 L44,26 L56,16 L58,34 C60,54 20,54 22,34 Z" fill="{wht}" {st}/>'
                f'<circle cx="33" cy="36" r="3" fill="{INK}"/><circle cx="47" cy="36" r="3" fill="{INK}"/>'
                f'<path d="M37,43 q3,3 6,0" fill="none" stroke="{INK}" stroke-width="2"/>')
    if kind == "cloud":
        return (f'<path d="M22,52 C12,52 12,38 24,38 C24,26 42,22 46,34 C56,28 66,40 58,52 Z" fill="{wht}" {st}/>' +
                heart(40, 44, 14, "#FF6F9A", sw=1.5))
    if kind == "shell":
        return (f'<path d="M20,54 C20,30 60,30 60,54 Z" fill="{wht}" {st}/>' +
                "".join(f'<path d="M40,54 L{x},36" stroke="{INK}" stroke-width="2"/>' for x in (28, 36, 44, 52)) +
                f'<rect x="34" y="54" width="12" height="8" rx="3" fill="{wht}" {st}/>')
    if kind == "hive":
        return (f'<path d="M26,28 L54,28 C62,38 62,52 54,62 L26,62 C18,52 18,38 26,28 Z" fill="#FFE27A" {st}/>'
                f'<path d="M22,40 H58 M21,50 H59" stroke="{INK}" stroke-width="2"/>'
                f'<ellipse cx="40" cy="22" rx="10" ry="6" fill="{wht}" {st}/>')
    # snow
    return ("".join(f'<line x1="{40 - 20 * math.cos(a):.1f}" y1="{40 - 20 * math.sin(a):.1f}" '
                    f'x2="{40 + 20 * math.cos(a):.1f}" y2="{40 + 20 * math.sin(a):.1f}" stroke="{INK}" stroke-width="7" stroke-linecap="round"/>'
                    f'<line x1="{40 - 20 * math.cos(a):.1f}" y1="{40 - 20 * math.sin(a):.1f}" '
                    f'x2="{40 + 20 * math.cos(a):.1f}" y2="{40 + 20 * math.sin(a):.1f}" stroke="{wht}" stroke-width="3.5" stroke-linecap="round"/>'
                    for a in [i * math.pi / 3 for i in range(3)]))


def games_panel():
    for i, (top, bottom, kind) in enumerate(APP_ICONS, 1):
        write(f"app_icon{i}", 80, 80,
              f'<rect x="4" y="6" width="72" height="72" rx="18" fill="{INK}" opacity="0.25"/>'
              f'<rect x="4" y="3" width="72" height="72" rx="18" fill="url(#a)" stroke="{INK}" stroke-width="{SW}"/>'
              f'<path d="M8,24 Q8,7 24,7 L56,7 Q72,7 72,24 Q40,34 8,24 Z" fill="#FFF" opacity="0.25"/>' + motif(kind),
              lin("a", [(0, top), (1, bottom)]))
    write("link_row", 520, 80,
          f'<rect x="2" y="5" width="516" height="73" rx="22" fill="{INK}" opacity="0.14"/>'
          f'<rect x="2" y="2" width="516" height="72" rx="22" fill="#FFFFFF" stroke="#F1B8CB" stroke-width="2.5"/>')
    # Card of the panel (600 x 700 from its origin). The sheet runs from y -60 to
    # 770 in panel space so that when the panel stands at its shown place it
    # covers the canvas from top to bottom and rows scrolled past the window
    # never show outside it; its visible shape is a rounded card.
    defs = lin("c", [(0, "#FFF3F7"), (1, "#FFE3EC")]) + lin("hd", [(0, "#FF9CC2"), (1, "#F04A82")])
    # Body behind the rows: panel y -60..770 maps to file y 0..830.
    write("games_sheet", 600, 830,
          f'<rect x="6" y="0" width="588" height="830" rx="40" fill="url(#c)" stroke="{INK}" stroke-width="{SW}"/>'
          f'<rect x="24" y="210" width="552" height="405" rx="20" fill="#FFFFFF" opacity="0.6"/>', defs)
    # Header (panel y -60..150) drawn over the rows.
    write("games_header", 600, 210,
          f'<path d="M6,40 Q6,0 46,0 L554,0 Q594,0 594,40 L594,210 L6,210 Z" fill="url(#hd)" stroke="{INK}" stroke-width="{SW}"/>'
          f'<path d="M6,186 Q300,222 594,186 L594,210 L6,210 Z" fill="#FFF3F7"/>'
          f'<path d="M6,186 Q300,222 594,186" fill="none" stroke="{INK}" stroke-width="{SW}"/>'
          f'<rect x="40" y="72" width="520" height="20" rx="10" fill="#FFF" opacity="0.28"/>' +
          floating_hearts(4, 8, (30, 70, 570, 180), ["#FFFFFF"], 12, 24, (0.25, 0.5)), defs)
    # Footer (panel y 555..770) drawn over the rows.
    write("games_footer", 600, 215,
          f'<path d="M6,0 L594,0 L594,175 Q594,215 554,215 L46,215 Q6,215 6,175 Z" fill="url(#c)" stroke="{INK}" stroke-width="{SW}"/>'
          f'<rect x="4" y="-4" width="592" height="6" fill="url(#c)"/>'
          f'<path d="M24,4 L576,4" stroke="#F1B8CB" stroke-width="3" stroke-linecap="round"/>', defs)


# ---------------------------------------------------------------- adverts

def adverts():
    # Banner, 320 x 50.
    defs = lin("b", [(0, "#FF9CC2"), (1, "#E8437C")])
    write("ad_banner", 320, 50,
          f'<rect x="1.5" y="1.5" width="317" height="47" rx="10" fill="url(#b)" stroke="{INK}" stroke-width="{SW}"/>'
          f'<rect x="10" y="5" width="300" height="12" rx="6" fill="#FFF" opacity="0.25"/>' +
          heart(26, 25, 30, "#FFFFFF", sw=2) + heart(26, 26, 16, "#FF5C8D", stroke=None), defs)
    pill("ad_banner_btn", 76, 42, "gold")
    # The interstitial's button, which opens the studio's page of games.
    pill("ad_btn_open", 460, 130, "green", heart(80, 58, 56, "#FF5C8D") +
         heart(80, 58, 24, "#FFFFFF", stroke=None, extra='opacity="0.5"'))
    # Full-screen advert: a showcase of the four scenes on a sunny background.
    defs = (lin("sky", [(0, "#FFB3CF"), (1, "#FFD9A8")]) + lin("w", [(0, "#FF8FB8"), (1, "#F0578A")]))
    body = (f'<rect width="1280" height="810" fill="url(#sky)"/>' + rays(640, 300, 30, 1100, "#FFFFFF", 0.18) +
            floating_hearts(31, 30, (20, 20, 1260, 790), ["#FFFFFF", "#FF6F9A"], 16, 44, (0.3, 0.6)) +
            f'<path d="M0,730 C240,700 420,760 640,732 C860,704 1060,760 1280,724 L1280,810 L0,810 Z" '
            f'fill="url(#w)" stroke="{INK}" stroke-width="{SW}"/>')
    write("bg_advert", 1280, 810, body, defs)
    # Polaroid-like frame for a scene picture (220 x 190: picture at 10,10 200x140).
    write("photo_frame", 220, 190,
          f'<rect x="4" y="10" width="212" height="176" rx="10" fill="{INK}" opacity="0.25"/>'
          f'<rect x="4" y="4" width="212" height="176" rx="10" fill="#FFFDF8" stroke="{INK}" stroke-width="{SW}"/>')
    write("photo_rim", 200, 140,
          f'<rect x="1.5" y="1.5" width="197" height="137" rx="4" fill="none" stroke="{INK}" stroke-width="{SW}"/>')


# ---------------------------------------------------------------- how to play

HAND = ("M18,50 L18,12 Q18,4 25,4 Q32,4 32,12 L32,38 Q33,33 38.5,33 Q44,33 44,39 "
        "Q45,35 49.5,35 Q55,35 55,41 L55,62 Q55,80 38,80 L28,80 Q16,80 11,68 L5,55 "
        "Q2,48 8,46 Q13,44 16,49 Z")


def hints():
    """The picture strip of the level selects: a card per rule, a disc behind
    each picture, the pointing hand (its fingertip at 25, 4 of its 60 x 92)
    and the marks of a hold, a lift and a tap."""
    defs = lin("c", [(0, "#FFFDF8"), (1, "#FFEEF3")]) + BLUR.format(d=4)
    write("hint_card", 380, 116,
          f'<rect x="4" y="9" width="372" height="103" rx="26" fill="{INK}" opacity="0.22" filter="url(#soft)"/>'
          f'<rect x="4" y="4" width="372" height="103" rx="26" fill="url(#c)" stroke="{INK}" stroke-width="{SW}"/>'
          f'<rect x="112" y="16" width="252" height="79" rx="16" fill="none" stroke="#F3A7C0" stroke-width="2.5" '
          f'stroke-dasharray="2 9" stroke-linecap="round"/>', defs)
    for i, (top, bottom) in enumerate([("#FFD6E4", "#FF9CC2"), ("#E6D8FF", "#B99CFF"),
                                       ("#FFF0B8", "#FFD06B")], 1):
        write(f"hint_disc{i}", 100, 100,
              f'<circle cx="50" cy="50" r="46" fill="url(#d)" stroke="{INK}" stroke-width="{SW}"/>'
              f'<ellipse cx="50" cy="22" rx="28" ry="12" fill="#FFF" opacity="0.35"/>',
              lin("d", [(0, top), (1, bottom)]))
    write("hint_hand", 60, 92,
          f'<rect x="20" y="76" width="36" height="14" rx="5" fill="#FF7FA6" stroke="{INK}" stroke-width="{SW}"/>'
          f'<path d="{HAND}" fill="#FFE0C7" stroke="{INK}" stroke-width="{SW}" stroke-linejoin="round"/>'
          f'<path d="M32,38 L32,52 M44,39 L44,50 M16,49 Q20,57 27,58" fill="none" stroke="{INK}" '
          f'stroke-width="2.5" stroke-linecap="round"/>'
          f'<ellipse cx="25" cy="12" rx="3.5" ry="5" fill="#FFF" opacity="0.7"/>')
    # Held down: rings spreading under the fingertip (60 x 30, centre 30, 15).
    write("hint_press", 60, 30,
          f'<ellipse cx="30" cy="15" rx="27" ry="12" fill="none" stroke="#FFFFFF" stroke-width="4" opacity="0.9"/>'
          f'<ellipse cx="30" cy="15" rx="15" ry="6.5" fill="#FF5C8D" stroke="{INK}" stroke-width="2.5"/>')
    # Let go: an arrow curving up and away (40 x 60).
    arrow = "M12,56 C4,40 10,22 26,14"
    write("hint_lift", 40, 60,
          f'<path d="{arrow}" fill="none" stroke="{INK}" stroke-width="10" stroke-linecap="round"/>'
          f'<path d="{arrow}" fill="none" stroke="#FFFFFF" stroke-width="5" stroke-linecap="round"/>'
          f'<path d="M18,6 L36,10 L26,26 Z" fill="#FFFFFF" stroke="{INK}" stroke-width="{SW}" stroke-linejoin="round"/>')
    # A tap: short rays round the point it hits (60 x 60, centre 30, 30).
    rays_ = "".join(
        f'M{30 + 17 * math.cos(a):.1f},{30 + 17 * math.sin(a):.1f} L{30 + 27 * math.cos(a):.1f},{30 + 27 * math.sin(a):.1f} '
        for a in [math.radians(-90 + k * 45) for k in range(8) if k not in (3, 4, 5)])
    write("hint_tap", 60, 60,
          f'<path d="{rays_}" stroke="{INK}" stroke-width="8" stroke-linecap="round"/>'
          f'<path d="{rays_}" stroke="#FFD23F" stroke-width="4" stroke-linecap="round"/>')


def main():
    os.makedirs(OUT_DIR, exist_ok=True)
    buttons()
    mode_cards()
    backgrounds()
    panels()
    hud()
    badges()
    games_panel()
    adverts()
    hints()


if __name__ == "__main__":
    main()
