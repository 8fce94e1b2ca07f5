#!/usr/bin/env python3
"""Writes the four scene backgrounds and their foreground pieces into art/svg.

Run: python3 tools/art/scene_backgrounds.py
Backgrounds are 1280 x 810 design units. Foreground pieces (the scenery that
hides the peekers) are separate drawings in canvas coordinates, so that the
level symbols place them at their own box: the boxes are listed in PIECES and
repeated in art/scenes.cpp.
"""
import math
import os
import random

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "art", "svg")
O = "#3b2433"
W, H = 1280, 810


def st(fill, w=3, extra=""):
    return f'fill="{fill}" stroke="{O}" stroke-width="{w}" stroke-linejoin="round" stroke-linecap="round" {extra}'


def doc(box, body, defs=""):
    x, y, w, h = box
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="{x} {y} {w} {h}">'
            f'<defs>{defs}</defs>{body}</svg>\n')


def vgrad(gid, stops):
    s = "".join(f'<stop offset="{o}" stop-color="{c}"/>' for o, c in stops)
    return f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">{s}</linearGradient>'


def rglow(gid, c):
    return (f'<radialGradient id="{gid}"><stop offset="0" stop-color="{c}" stop-opacity="0.75"/>'
            f'<stop offset="1" stop-color="{c}" stop-opacity="0"/></radialGradient>')


def cloud(x, y, s, c="#ffffff"):
    return (f'<g transform="translate({x},{y}) scale({s})">'
            f'<path d="M-70,20 Q-90,20 -88,2 Q-86,-14 -64,-12 Q-60,-40 -28,-38 Q-10,-62 22,-46 Q50,-52 56,-24 '
            f'Q86,-24 86,0 Q86,20 64,20 Z" fill="{c}" stroke="{O}" stroke-width="2.5" stroke-opacity="0.35"/></g>')


def bench(x0, x1, seat_y, wood="#c97a3e", iron="#4a3a4a"):
    """A park bench: backrest above the seat, legs to 76 below the seat."""
    out = []
    g = seat_y + 76
    out.append(f'<ellipse cx="{(x0+x1)/2}" cy="{g+2}" rx="{(x1-x0)/2+20}" ry="14" fill="#000" opacity="0.16"/>')
    for lx in (x0 + 30, x1 - 30):
        out.append(f'<path d="M{lx-6},{seat_y-92} L{lx+6},{seat_y-92} L{lx+8},{g} L{lx-8},{g} Z" {st(iron)}/>')
    for i, yy in enumerate((seat_y - 88, seat_y - 58)):
        out.append(f'<rect x="{x0}" y="{yy}" width="{x1-x0}" height="22" rx="9" {st(wood)}/>')
        out.append(f'<rect x="{x0+8}" y="{yy+4}" width="{x1-x0-16}" height="5" rx="2" fill="#fff" opacity="0.25"/>')
    out.append(f'<rect x="{x0-14}" y="{seat_y-4}" width="{x1-x0+28}" height="20" rx="8" {st(wood)}/>')
    out.append(f'<rect x="{x0-6}" y="{seat_y}" width="{x1-x0+12}" height="5" rx="2" fill="#fff" opacity="0.3"/>')
    for lx in (x0 + 10, x1 - 10):
        out.append(f'<path d="M{lx-5},{seat_y+16} L{lx+5},{seat_y+16} L{lx+7},{g} L{lx-7},{g} Z" {st(iron)}/>')
    return "".join(out)


def tree_blob(cx, cy, r, c):
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" {st(c)}/>'


def lamp(x, ground, top, glow_id, pole="#3d3552"):
    return (f'<circle cx="{x}" cy="{top+10}" r="90" fill="url(#{glow_id})"/>'
            f'<rect x="{x-6}" y="{top+20}" width="12" height="{ground-top-20}" rx="5" {st(pole)}/>'
            f'<rect x="{x-16}" y="{ground-16}" width="32" height="18" rx="6" {st(pole)}/>'
            f'<path d="M{x-22},{top+20} L{x+22},{top+20} L{x+14},{top-8} L{x-14},{top-8} Z" {st("#ffe89a")}/>'
            f'<path d="M{x-26},{top-8} L{x+26},{top-8} L{x},{top-28} Z" {st(pole)}/>')


# ------------------------------------------------------------------ scene 1
def scene1():
    random.seed(1)
    defs = vgrad("sky", [(0, "#7fcbff"), (0.55, "#c9ecff"), (1, "#f2fbff")])
    defs += vgrad("lawn", [(0, "#8fd166"), (1, "#5fae45")])
    defs += vgrad("path", [(0, "#f4ddb0"), (1, "#e6c48a")])
    b = [f'<rect width="{W}" height="{H}" fill="url(#sky)"/>']
    b.append('<circle cx="1150" cy="250" r="46" fill="#fff6b8" stroke="#ffd766" stroke-width="6"/>')
    for x, y, s in ((180, 235, 0.9), (760, 205, 0.7), (1010, 300, 1.0), (470, 300, 0.6)):
        b.append(cloud(x, y, s))
    # far city
    for i, (x, w, h) in enumerate(((0, 90, 140), (80, 70, 190), (150, 110, 120), (900, 80, 170), (975, 120, 130),
                                   (1090, 70, 210), (1160, 120, 150), (250, 80, 90), (820, 90, 100))):
        b.append(f'<rect x="{x}" y="{450-h}" width="{w}" height="{h+20}" rx="6" fill="#b7c6e8" stroke="#9aa9d0" stroke-width="3"/>')
        for wy in range(450 - h + 18, 440, 28):
            for wx in range(x + 14, x + w - 16, 22):
                b.append(f'<rect x="{wx}" y="{wy}" width="10" height="12" rx="2" fill="#d8e2f6"/>')
    # hills and distant trees
    b.append(f'<path d="M0,470 Q220,380 460,440 Q700,500 900,420 Q1100,360 1280,430 L1280,810 L0,810 Z" fill="#a6dc7f" stroke="{O}" stroke-width="3"/>')
    for x, y, r in ((90, 440, 34), (140, 452, 26), (1200, 420, 36), (1250, 436, 24), (860, 440, 28), (300, 430, 30)):
        b.append(f'<rect x="{x-5}" y="{y}" width="10" height="{r+14}" fill="#8a5a3a" stroke="{O}" stroke-width="2.5"/>')
        b.append(tree_blob(x, y, r, "#6cbf55"))
    b.append(f'<path d="M0,520 Q320,470 640,500 Q960,530 1280,490 L1280,810 L0,810 Z" fill="url(#lawn)" stroke="{O}" stroke-width="3"/>')
    # big tree behind the bench
    b.append(f'<path d="M540,700 Q556,600 548,520 Q540,470 500,430 L528,420 Q560,450 574,490 Q590,440 640,420 L650,436 '
             f'Q604,470 598,530 Q592,610 612,700 Z" {st("#9a6236")}/>')
    b.append('<path d="M560,690 Q568,600 562,530" fill="none" stroke="#7a4a28" stroke-width="6" stroke-linecap="round"/>')
    for cx, cy, r in ((420, 360, 80), (520, 300, 95), (650, 280, 100), (770, 330, 85), (600, 380, 90),
                      (470, 410, 60), (730, 405, 60), (350, 400, 55), (840, 390, 55)):
        b.append(tree_blob(cx, cy, r, "#4fae4a"))
    for cx, cy, r in ((500, 270, 40), (640, 245, 44), (760, 300, 36), (410, 335, 30)):
        b.append(f'<circle cx="{cx-8}" cy="{cy-8}" r="{r}" fill="#7fd26a"/>')
    for cx, cy in ((470, 350), (700, 330), (600, 300), (780, 380), (400, 390)):
        b.append(f'<circle cx="{cx}" cy="{cy}" r="7" fill="#ff6f6f" stroke="{O}" stroke-width="2"/>')
    # bushes and flowers behind the path
    for x, s in ((120, 1.0), (1150, 1.1), (300, 0.7), (990, 0.8)):
        b.append(f'<g transform="translate({x},660) scale({s})">'
                 f'<path d="M-90,50 Q-100,0 -60,-10 Q-50,-50 -10,-40 Q20,-70 50,-36 Q96,-36 90,10 Q104,30 90,50 Z" {st("#5cb84a")}/>'
                 + "".join(f'<circle cx="{fx}" cy="{fy}" r="8" fill="{fc}" stroke="{O}" stroke-width="2"/><circle cx="{fx}" cy="{fy}" r="3" fill="#ffe066"/>'
                           for fx, fy, fc in ((-50, 0, "#ff8fb1"), (0, -20, "#fff"), (40, 6, "#ff8fb1"), (-10, 24, "#b48cff"), (60, -14, "#fff")))
                 + '</g>')
    # lamp and bin
    b.append(f'<rect x="1040" y="390" width="12" height="320" rx="5" {st("#44506e")}/>')
    b.append(f'<path d="M1020,392 Q1046,360 1072,392 Z" {st("#44506e")}/><ellipse cx="1046" cy="398" rx="14" ry="8" fill="#fff7c2" stroke="{O}" stroke-width="2.5"/>')
    b.append(f'<path d="M196,640 L244,640 L240,708 L200,708 Z" {st("#5aa36a")}/><rect x="190" y="632" width="60" height="12" rx="5" {st("#4a8a58")}/>')
    b.append(bench(470, 810, 624))
    # footpath across the whole width
    b.append(f'<path d="M0,712 Q640,690 1280,712 L1280,810 L0,810 Z" fill="url(#path)" stroke="{O}" stroke-width="3"/>')
    for i in range(14):
        x = 40 + i * 95 + random.randint(-10, 10)
        b.append(f'<ellipse cx="{x}" cy="{745 + random.randint(0, 40)}" rx="{random.randint(8, 14)}" ry="4" fill="#d9b57a"/>')
    for x in range(-10, 1300, 60):
        b.append(f'<path d="M{x},{710 - 8 * math.sin(x / 1280 * math.pi)} l10,-14 l6,12 l8,-10 l4,12" fill="none" stroke="#3f9a3c" stroke-width="3" stroke-linecap="round"/>')
    return doc((0, 0, W, H), "".join(b), defs)


# ------------------------------------------------------------------ scene 2
WHEEL = (300, 380, 200)  # centre x, y, radius: the top gondola hangs near (300, 200)


def scene2():
    random.seed(2)
    defs = vgrad("sky", [(0, "#2c2766"), (0.45, "#8a4a8f"), (0.75, "#f0737a"), (1, "#ffbf7a")])
    defs += vgrad("ground", [(0, "#6b4a7a"), (1, "#4a3360")])
    defs += vgrad("lane", [(0, "#c98a6a"), (1, "#a86a56")])
    defs += rglow("bulb", "#ffe9a0")
    b = [f'<rect width="{W}" height="{H}" fill="url(#sky)"/>']
    for i in range(40):
        x, y = random.randint(0, W), random.randint(175, 330)
        b.append(f'<circle cx="{x}" cy="{y}" r="{random.choice((1.5, 2, 2.5))}" fill="#fff6d8" opacity="0.8"/>')
    # distant rides
    b.append(f'<path d="M760,470 L800,300 L840,470 Z" fill="#7a4f8e" stroke="#5c3a70" stroke-width="3"/>')
    b.append(f'<path d="M1180,470 Q1190,340 1230,330 Q1270,340 1280,470 Z" fill="#7a4f8e" stroke="#5c3a70" stroke-width="3"/>')
    # the big wheel
    cx, cy, r = WHEEL
    b.append(f'<path d="M{cx-120},560 L{cx},{cy} L{cx+120},560" fill="none" stroke="{O}" stroke-width="14" stroke-linejoin="round"/>')
    b.append(f'<path d="M{cx-120},560 L{cx},{cy} L{cx+120},560" fill="none" stroke="#e8e0f0" stroke-width="8" stroke-linejoin="round"/>')
    b.append(f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="none" stroke="{O}" stroke-width="12"/>')
    b.append(f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="none" stroke="#ffd66b" stroke-width="6"/>')
    b.append(f'<circle cx="{cx}" cy="{cy}" r="{r-26}" fill="none" stroke="#f6b0d8" stroke-width="4"/>')
    for k in range(12):
        a = k * math.pi / 6
        x, y = cx + r * math.cos(a), cy + r * math.sin(a)
        b.append(f'<line x1="{cx}" y1="{cy}" x2="{x:.1f}" y2="{y:.1f}" stroke="#f3e6ff" stroke-width="3"/>')
        b.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="14" fill="url(#bulb)"/><circle cx="{x:.1f}" cy="{y:.1f}" r="4" fill="#fff6c0"/>')
    b.append(f'<circle cx="{cx}" cy="{cy}" r="18" {st("#ff6f91")}/>')
    colors = ["#ff6f91", "#4fc3f7", "#ffd23f", "#7ed957", "#b48cff", "#ff9f43"]
    for k in range(12):
        a = k * math.pi / 6
        if k == 9:
            continue  # the top one is the foreground piece scene2_gondola
        x, y = cx + r * math.cos(a), cy + r * math.sin(a)
        c = colors[k % len(colors)]
        b.append(f'<line x1="{x:.1f}" y1="{y:.1f}" x2="{x:.1f}" y2="{y+14:.1f}" stroke="{O}" stroke-width="3"/>')
        b.append(f'<path d="M{x-22:.1f},{y+12:.1f} L{x+22:.1f},{y+12:.1f} L{x+18:.1f},{y+44:.1f} Q{x:.1f},{y+50:.1f} {x-18:.1f},{y+44:.1f} Z" {st(c)}/>')
    # ground
    b.append(f'<rect x="0" y="470" width="{W}" height="340" fill="url(#ground)"/>')
    b.append(f'<path d="M0,470 L1280,470" stroke="{O}" stroke-width="3"/>')
    # ticket booth (back, centre right): its roof is the foreground piece
    bx = 718
    b.append(f'<rect x="{bx-70}" y="200" width="140" height="280" rx="8" {st("#f6e7d0")}/>')
    for i in range(4):
        b.append(f'<rect x="{bx-70+i*35}" y="200" width="17" height="280" fill="#e2566f" opacity="0.85"/>')
    b.append(f'<rect x="{bx-70}" y="200" width="140" height="280" rx="8" fill="none" stroke="{O}" stroke-width="3"/>')
    b.append(f'<rect x="{bx-50}" y="250" width="100" height="80" rx="10" {st("#ffd98a")}/>')
    b.append(f'<circle cx="{bx}" cy="300" r="12" fill="#c98a5a" stroke="{O}" stroke-width="2.5"/>')
    b.append(f'<rect x="{bx-80}" y="330" width="160" height="16" rx="6" {st("#8c4fb0")}/>')
    # lights strings
    for (x0, y0, x1, y1, sag) in ((0, 230, 520, 210, 60), (520, 210, 900, 240, 50), (900, 240, 1280, 215, 60)):
        pts = []
        for i in range(0, 21):
            t = i / 20
            x = x0 + (x1 - x0) * t
            y = y0 + (y1 - y0) * t + sag * 4 * t * (1 - t)
            pts.append((x, y))
        d = "M" + " L".join(f"{x:.1f},{y:.1f}" for x, y in pts)
        b.append(f'<path d="{d}" fill="none" stroke="{O}" stroke-width="2.5"/>')
        for i, (x, y) in enumerate(pts[1:-1]):
            c = colors[i % len(colors)]
            b.append(f'<circle cx="{x:.1f}" cy="{y+8:.1f}" r="16" fill="url(#bulb)"/><ellipse cx="{x:.1f}" cy="{y+8:.1f}" rx="5" ry="7" fill="{c}" stroke="{O}" stroke-width="2"/>')
    # stalls at the sides
    b.append(f'<rect x="40" y="520" width="170" height="150" rx="8" {st("#7fc7e8")}/>'
             f'<path d="M30,520 L220,520 L206,486 L44,486 Z" {st("#ff6f91")}/>'
             + "".join(f'<path d="M{30+i*38},520 q19,22 38,0" {st("#fff0f5")}/>' for i in range(5))
             + f'<rect x="62" y="570" width="126" height="60" rx="8" {st("#ffe7a0")}/>')
    b.append(f'<circle cx="100" cy="596" r="16" {st("#ff9fc8")}/><circle cx="150" cy="596" r="16" {st("#b7e3ff")}/>')
    # lane
    b.append(f'<path d="M0,710 Q640,695 1280,710 L1280,810 L0,810 Z" fill="url(#lane)" stroke="{O}" stroke-width="3"/>')
    for x in range(30, 1280, 80):
        b.append(f'<rect x="{x}" y="{738 + (x // 80) % 3 * 18}" width="34" height="8" rx="4" fill="#b87a60"/>')
    b.append(bench(470, 810, 624, wood="#e04e5a", iron="#2e2546"))
    return doc((0, 0, W, H), "".join(b), defs)


def scene2_pieces():
    cx, cy, r = WHEEL
    x, y = cx, cy - r
    gond = (f'<line x1="{x}" y1="{y}" x2="{x}" y2="{y+14}" stroke="{O}" stroke-width="3"/>'
            f'<path d="M{x-34},{y+30} L{x+34},{y+30} L{x+28},{y+76} Q{x},{y+84} {x-28},{y+76} Z" {st("#4fc3f7")}/>'
            f'<path d="M{x-40},{y+24} L{x+40},{y+24} L{x+40},{y+34} L{x-40},{y+34} Z" {st("#ffd23f")}/>'
            f'<circle cx="{x}" cy="{y+56}" r="8" fill="#fff" opacity="0.7"/>')
    tent = []
    tx = 1052
    tent.append(f'<path d="M{tx-190},640 L{tx-170},330 L{tx+170},330 L{tx+190},640 Z" {st("#fff0e0")}/>')
    for i in range(-170, 170, 68):
        tent.append(f'<path d="M{tx+i},330 L{tx+i+34},330 L{tx+i*1.12+38},640 L{tx+i*1.12},640 Z" fill="#e9455a"/>')
    tent.append(f'<path d="M{tx-190},640 L{tx-170},330 L{tx+170},330 L{tx+190},640 Z" fill="none" stroke="{O}" stroke-width="3"/>')
    tent.append(f'<path d="M{tx-50},640 Q{tx},480 {tx+50},640 Z" {st("#4a2a5a")}/>')
    tent.append(f'<path d="M{tx-56},640 Q{tx-30},520 {tx},470 Q{tx-10},560 {tx-20},640 Z" {st("#ffd23f")}/>')
    tent.append(f'<path d="M{tx+56},640 Q{tx+30},520 {tx},470 Q{tx+10},560 {tx+20},640 Z" {st("#ffd23f")}/>')
    tent.append(f'<path d="M{tx-200},340 L{tx},170 L{tx+200},340 Z" {st("#e9455a")}/>')
    for i in (-1, 1):
        tent.append(f'<path d="M{tx},170 L{tx+i*70},340 L{tx+i*140},340 Z" fill="#fff0e0" stroke="{O}" stroke-width="3" stroke-linejoin="round"/>')
    tent.append("".join(f'<path d="M{tx-200+i*40},340 q20,26 40,0" {st("#ffd23f")}/>' for i in range(10)))
    tent.append(f'<line x1="{tx}" y1="170" x2="{tx}" y2="130" stroke="{O}" stroke-width="4"/>'
                f'<path d="M{tx},130 L{tx+40},142 L{tx},154 Z" {st("#7ed957")}/>')
    booth = (f'<path d="M640,200 L796,200 L780,160 L656,160 Z" {st("#8c4fb0")}/>'
             f'<rect x="668" y="130" width="100" height="34" rx="10" {st("#ffd23f")}/>'
             + "".join(f'<path d="M{690+i*28},147 l4,-9 l4,9 l-8,-5 l8,0 Z" fill="#e9455a"/>' for i in range(3))
             + "".join(f'<path d="M{640+i*39},200 q19.5,20 39,0" {st("#ff6f91")}/>' for i in range(4)))
    # The tent's roof again, alone: it is drawn over the peeker that looks out
    # from behind it (the lower tent stays behind the passers-by).
    roof = [f'<path d="M{tx-200},340 L{tx},170 L{tx+200},340 Z" {st("#e9455a")}/>']
    for i in (-1, 1):
        roof.append(f'<path d="M{tx},170 L{tx+i*70},340 L{tx+i*140},340 Z" fill="#fff0e0" stroke="{O}" stroke-width="3" stroke-linejoin="round"/>')
    roof.append("".join(f'<path d="M{tx-200+i*40},340 q20,26 40,0" {st("#ffd23f")}/>' for i in range(10)))
    roof.append(f'<line x1="{tx}" y1="170" x2="{tx}" y2="130" stroke="{O}" stroke-width="4"/>'
                f'<path d="M{tx},130 L{tx+40},142 L{tx},154 Z" {st("#7ed957")}/>')
    # The booth below its window: counter and striped lower wall.
    bx = 718
    # (It stops above the couple's heads: the booth's foot stays behind them.)
    front = [f'<rect x="{bx-70}" y="338" width="140" height="92" fill="#f6e7d0"/>']
    for i in range(4):
        front.append(f'<rect x="{bx-70+i*35}" y="338" width="17" height="92" fill="#e2566f" opacity="0.85"/>')
    front.append(f'<path d="M{bx-70},338 V430 M{bx+70},338 V430" fill="none" stroke="{O}" stroke-width="3"/>')
    front.append(f'<rect x="{bx-80}" y="330" width="160" height="16" rx="6" {st("#8c4fb0")}/>')
    front.append(f'<rect x="{bx-40}" y="372" width="80" height="34" rx="8" {st("#ffd23f")}/>'
                 f'<path d="M{bx-22},389 h44 M{bx-22},381 h30" stroke="{O}" stroke-width="3" stroke-linecap="round"/>')
    return {
        "scene2_tentroof": doc((tx - 215, 120, 430, 250), "".join(roof)),
        "scene2_boothfront": doc((bx - 84, 326, 168, 104), "".join(front)),
        "scene2_gondola": (doc((x - 45, y - 5, 90, 95), gond)),
        "scene2_tent": (doc((tx - 215, 120, 430, 530), "".join(tent))),
        "scene2_booth": (doc((630, 120, 176, 105), booth)),
    }


# ------------------------------------------------------------------ scene 3
# Windows the peekers use (x, y, w, h): they are holes in the facade.
PEEK_WINDOWS = ((1185, 200, 90, 96), (10, 200, 90, 96), (955, 224, 94, 96))


def scene3_back():
    random.seed(3)
    defs = vgrad("sky", [(0, "#141a44"), (1, "#3a3f80")])
    defs += vgrad("room", [(0, "#ffcf6b"), (1, "#ff9f50")])
    b = [f'<rect width="{W}" height="{H}" fill="url(#sky)"/>']
    for i in range(50):
        b.append(f'<circle cx="{random.randint(0, W)}" cy="{random.randint(10, 160)}" r="{random.choice((1.2, 1.8, 2.4))}" fill="#fff8d8" opacity="0.8"/>')
    b.append('<circle cx="940" cy="110" r="44" fill="#fff4c8"/><circle cx="958" cy="98" r="40" fill="#1c2252" opacity="0.0"/>')
    b.append('<circle cx="926" cy="100" r="8" fill="#efe0a8"/><circle cx="952" cy="124" r="6" fill="#efe0a8"/>')
    for (x, y, w, h) in PEEK_WINDOWS:
        b.append(f'<rect x="{x-6}" y="{y-6}" width="{w+12}" height="{h+12}" fill="url(#room)"/>')
        b.append(f'<rect x="{x+8}" y="{y+14}" width="26" height="40" rx="4" fill="#e88a4a" opacity="0.6"/>')
    return doc((0, 0, W, H), "".join(b), defs)


def _window(x, y, w, h, lit, frame="#f3e6d0", curtain="#e2566f"):
    out = [f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="6" {st(("url(#room)" if lit else "#2c3566"))}/>']
    if lit:
        out.append(f'<path d="M{x+3},{y+3} Q{x+16},{y+h/2} {x+8},{y+h-3} L{x+3},{y+h-3} Z" fill="{curtain}"/>')
        out.append(f'<path d="M{x+w-3},{y+3} Q{x+w-16},{y+h/2} {x+w-8},{y+h-3} L{x+w-3},{y+h-3} Z" fill="{curtain}"/>')
    out.append(f'<path d="M{x+w/2},{y} L{x+w/2},{y+h} M{x},{y+h/2} L{x+w},{y+h/2}" stroke="{frame}" stroke-width="5"/>')
    out.append(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="6" fill="none" stroke="{O}" stroke-width="3"/>')
    out.append(f'<rect x="{x-8}" y="{y+h}" width="{w+16}" height="10" rx="4" {st(frame)}/>')
    return "".join(out)


def _peek_frame(x, y, w, h, frame="#f3e6d0"):
    return (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="6" fill="none" stroke="{O}" stroke-width="7"/>'
            f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="6" fill="none" stroke="{frame}" stroke-width="3"/>'
            f'<rect x="{x-8}" y="{y+h-4}" width="{w+16}" height="12" rx="4" {st(frame)}/>')


def _balcony(x, y, w):
    out = [f'<rect x="{x}" y="{y}" width="{w}" height="10" rx="3" {st("#2e2a40")}/>',
           f'<rect x="{x}" y="{y+44}" width="{w}" height="10" rx="3" {st("#2e2a40")}/>']
    for bx in range(int(x) + 10, int(x + w) - 4, 14):
        out.append(f'<rect x="{bx}" y="{y+8}" width="4" height="38" fill="#2e2a40"/>')
    out.append(f'<circle cx="{x+18}" cy="{y-6}" r="12" fill="#5cb84a" stroke="{O}" stroke-width="2.5"/>'
               f'<circle cx="{x+14}" cy="{y-12}" r="4" fill="#ff8fb1"/>')
    return "".join(out)


def scene3_front():
    """House fronts with the three peek windows cut out, the street and lamps."""
    random.seed(33)
    defs = vgrad("room", [(0, "#ffcf6b"), (1, "#ff9f50")]) + rglow("glow", "#ffe7a0")
    defs += vgrad("street", [(0, "#4a4866"), (1, "#34324c")])
    houses = ((0, 150, 250, "#b65a5a", "#8e4040"), (250, 120, 230, "#5a7ab6", "#3f5a8e"),
              (480, 160, 320, "#c98a4a", "#9a6432"), (800, 130, 120, "#6aa37a", "#4b7a58"),
              (920, 150, 180, "#8a6ab6", "#66488e"), (1100, 150, 180, "#d0705a", "#a04c3a"))
    b = []
    holes = "".join(f" M{x},{y} h{w} v{h} h{-w} Z" for (x, y, w, h) in PEEK_WINDOWS)
    for (x, top, w, c, roof) in houses:
        # wall with holes where the peek windows are
        b.append(f'<path d="M{x},{top} h{w} V640 H{x} Z{holes}" fill="{c}" fill-rule="evenodd" stroke="{O}" stroke-width="3"/>')
        b.append(f'<rect x="{x-4}" y="{top-14}" width="{w+8}" height="18" rx="5" {st(roof)}/>')
        if x == 480:  # a brick pattern on the middle house
            for yy in range(top + 30, 600, 40):
                for xx in range(x + 10 + (yy // 40 % 2) * 20, x + w - 30, 60):
                    b.append(f'<rect x="{xx}" y="{yy}" width="30" height="12" rx="3" fill="{roof}" opacity="0.35"/>')
    # the walls are one path per house; their holes only matter inside it
    b = ["".join(b)]
    # ordinary windows
    lit = [(270, 180, 70, 84, True), (380, 180, 70, 84, False), (270, 320, 70, 84, False), (380, 320, 70, 84, True),
           (520, 210, 80, 90, True), (680, 210, 80, 90, True), (520, 360, 80, 90, False), (680, 360, 80, 90, True),
           (825, 190, 70, 84, False), (825, 330, 70, 84, True), (960, 370, 86, 90, True), (1190, 360, 86, 90, False),
           (20, 360, 86, 90, True), (140, 200, 86, 90, False), (140, 360, 86, 90, True)]
    for (x, y, w, h, on) in lit:
        b.append(_window(x, y, w, h, on))
    for (x, y, w, h) in PEEK_WINDOWS:
        b.append(_peek_frame(x, y, w, h))
    for (x, y, w) in ((500, 450, 120), (660, 450, 120), (940, 470, 126), (1170, 460, 126), (0, 470, 126)):
        b.append(_balcony(x, y, w))
    # shop front and door
    b.append(f'<rect x="560" y="540" width="160" height="100" rx="6" {st("url(#room)")}/>'
             f'<path d="M550,540 L730,540 L716,510 L564,510 Z" {st("#2fa6a0")}/>'
             + "".join(f'<path d="M{550+i*36},540 q18,18 36,0" {st("#f2efe0")}/>' for i in range(5)))
    b.append(f'<rect x="300" y="540" width="70" height="100" rx="30" {st("#6a3b2a")}/><circle cx="356" cy="594" r="4" fill="#ffd34d"/>')
    b.append(f'<rect x="960" y="540" width="70" height="100" rx="30" {st("#2e4a6a")}/><circle cx="1016" cy="594" r="4" fill="#ffd34d"/>')
    # pavement and street
    b.append(f'<rect x="0" y="636" width="{W}" height="174" fill="url(#street)" stroke="{O}" stroke-width="3"/>')
    b.append(f'<rect x="0" y="700" width="{W}" height="12" fill="#5d5a7c" stroke="{O}" stroke-width="2.5"/>')
    for x in range(0, W, 64):
        b.append(f'<path d="M{x},636 L{x-20},700" stroke="#3e3c58" stroke-width="3"/>')
    b.append(bench(470, 810, 624, wood="#7a5a9a", iron="#22203a"))
    b.append(lamp(200, 712, 400, "glow"))
    b.append(lamp(1080, 712, 400, "glow"))
    return doc((0, 0, W, H), "".join(b), defs)


# Wall colour of the house that holds each peek window.
PEEK_WALLS = ("#d0705a", "#b65a5a", "#8a6ab6")


def scene3_peek_pieces():
    """The sill of each peek window and a strip of its wall below: drawn over
    the peeker, so that it sinks out of sight below the window."""
    out = {}
    # The third window's wall is lit by a street lamp: there only the sill.
    strips = (62, 62, 0)
    for i, ((x, y, w, h), wall) in enumerate(zip(PEEK_WINDOWS, PEEK_WALLS)):
        body = (f'<rect x="{x-14}" y="{y+h}" width="{w+28}" height="{strips[i]}" fill="{wall}"/>'
                f'<rect x="{x-8}" y="{y+h-4}" width="{w+16}" height="12" rx="4" {st("#f3e6d0")}/>'
                f'<path d="M{x+10},{y+h+8} l0,10 M{x+w-10},{y+h+8} l0,10" stroke="{O}" stroke-width="3" stroke-linecap="round" opacity="0.35"/>')
        out[f"scene3_peek{i+1}"] = doc((x - 14, y + h - 6, w + 28, 68), body)
    return out


# ------------------------------------------------------------------ scene 4
def scene4():
    random.seed(4)
    defs = vgrad("sky", [(0, "#5ec2ff"), (0.7, "#bfe8ff"), (1, "#fff1cf")])
    defs += vgrad("sea", [(0, "#2f9fe0"), (1, "#6fdbe6")])
    defs += vgrad("sand", [(0, "#fbe2a8"), (1, "#efc47c")])
    b = [f'<rect width="{W}" height="{H}" fill="url(#sky)"/>']
    b.append('<circle cx="1130" cy="250" r="54" fill="#fff3a0" stroke="#ffd766" stroke-width="8"/>')
    for x, y, s in ((230, 230, 0.8), (860, 210, 0.6), (520, 300, 0.5)):
        b.append(cloud(x, y, s))
    b.append(f'<rect x="0" y="390" width="{W}" height="160" fill="url(#sea)" stroke="{O}" stroke-width="3"/>')
    for i in range(18):
        x, y = random.randint(0, W - 60), random.randint(410, 520)
        b.append(f'<path d="M{x},{y} q12,-8 24,0 q12,8 24,0" fill="none" stroke="#e8fbff" stroke-width="3" stroke-linecap="round" opacity="0.8"/>')
    # a sailboat far away
    b.append(f'<path d="M360,420 L420,420 L410,432 L370,432 Z" {st("#ffffff", 2.5)}/><path d="M392,418 L392,360 L420,414 Z" {st("#ff6f6f", 2.5)}/>')
    # lifeguard tower (back, centre): its cabin is the foreground piece
    tx = 634
    for dx in (-50, 50):
        b.append(f'<path d="M{tx+dx*0.6},190 L{tx+dx*1.3},540" stroke="{O}" stroke-width="12" stroke-linecap="round"/>'
                 f'<path d="M{tx+dx*0.6},190 L{tx+dx*1.3},540" stroke="#f6f0e8" stroke-width="6" stroke-linecap="round"/>')
    b.append(f'<path d="M{tx-40},260 L{tx+56},380 M{tx+40},260 L{tx-56},380 M{tx-60},400 L{tx+64},500 M{tx+60},400 L{tx-64},500" stroke="#e9e0d4" stroke-width="5"/>')
    # sand
    b.append(f'<path d="M0,540 Q320,520 640,536 Q960,552 1280,528 L1280,810 L0,810 Z" fill="url(#sand)" stroke="{O}" stroke-width="3"/>')
    b.append('<path d="M0,548 Q320,528 640,544 Q960,560 1280,536" fill="none" stroke="#ffffff" stroke-width="5" opacity="0.8"/>')
    for i in range(40):
        b.append(f'<circle cx="{random.randint(0, W)}" cy="{random.randint(580, 800)}" r="2" fill="#d9a860"/>')
    # starfish, shells and a bucket
    b.append(f'<path d="M150,700 l8,-18 l8,18 l18,2 l-14,10 l6,18 l-18,-10 l-18,10 l6,-18 l-14,-10 Z" {st("#ff8a5c", 2.5)}/>')
    b.append(f'<path d="M1180,690 q14,-22 28,0 Z" {st("#ffd1dc", 2.5)}/>')
    b.append(f'<path d="M300,610 L340,610 L334,650 L306,650 Z" {st("#4fc3f7")}/><path d="M304,612 Q320,590 336,612" fill="none" stroke="{O}" stroke-width="3"/>')
    # the couple's seat: a driftwood log with a towel
    b.append('<ellipse cx="640" cy="702" rx="200" ry="14" fill="#000" opacity="0.15"/>')
    b.append(f'<rect x="450" y="620" width="380" height="78" rx="39" {st("#b07a4a")}/>')
    b.append(f'<ellipse cx="812" cy="659" rx="20" ry="36" {st("#d9a66a")}/><ellipse cx="812" cy="659" rx="9" ry="18" fill="none" stroke="#a8733e" stroke-width="3"/>')
    b.append('<path d="M470,650 Q560,640 640,652 M500,676 Q600,668 720,680" fill="none" stroke="#8a5a34" stroke-width="4" stroke-linecap="round"/>')
    b.append(f'<path d="M520,618 L760,618 L770,660 L510,660 Z" {st("#ff6f91")}/>'
             + "".join(f'<path d="M{530+i*48},619 L{524+i*48},659" stroke="#fff" stroke-width="10"/>' for i in range(5)))
    return doc((0, 0, W, H), "".join(b), defs)


def scene4_pieces():
    hut = []
    hx = 1090
    hut.append(f'<ellipse cx="{hx+80}" cy="622" rx="110" ry="14" fill="#000" opacity="0.15"/>')
    hut.append(f'<rect x="{hx}" y="400" width="170" height="220" rx="6" {st("#fff4e4")}/>')
    for i in range(0, 170, 34):
        hut.append(f'<rect x="{hx+i}" y="400" width="17" height="220" fill="#3ab0c9"/>')
    hut.append(f'<rect x="{hx}" y="400" width="170" height="220" rx="6" fill="none" stroke="{O}" stroke-width="3"/>')
    hut.append(f'<rect x="{hx+50}" y="480" width="70" height="140" rx="8" {st("#ffd23f")}/><circle cx="{hx+108}" cy="552" r="5" fill="{O}"/>')
    hut.append(f'<path d="M{hx-20},404 L{hx+85},330 L{hx+190},404 Z" {st("#ff6f5c")}/>')
    hut.append(f'<circle cx="{hx+85}" cy="378" r="14" {st("#fff4e4")}/>')
    tower = (f'<rect x="564" y="120" width="140" height="76" rx="6" {st("#ff5d5d")}/>'
             f'<rect x="564" y="150" width="140" height="16" fill="#ffffff"/>'
             f'<rect x="564" y="120" width="140" height="76" rx="6" fill="none" stroke="{O}" stroke-width="3"/>'
             f'<rect x="554" y="188" width="160" height="14" rx="5" {st("#f6f0e8")}/>'
             f'<path d="M612,150 h12 v-12 h12 v12 h12 v12 h-12 v12 h-12 v-12 h-12 Z" fill="#ff5d5d" stroke="{O}" stroke-width="2"/>')
    palm = []
    palm.append(f'<path d="M960,640 Q990,460 1000,250 L1022,250 Q1016,460 992,640 Z" {st("#b07a4a")}/>')
    for y in range(280, 630, 34):
        xm = 1000 + (640 - y) * -0.06 + 8
        palm.append(f'<path d="M{xm-12},{y} Q{xm},{y+8} {xm+14},{y}" fill="none" stroke="#8a5a34" stroke-width="3"/>')
    fronds = ((-150, 40), (-110, -30), (-40, -70), (50, -70), (120, -30), (160, 40), (-70, 60), (90, 60))
    for (fx, fy) in fronds:
        palm.append(f'<path d="M1010,236 Q{1010+fx*0.5},{236+fy*0.6-50} {1010+fx},{236+fy} Q{1010+fx*0.45},{236+fy*0.4-20} 1010,252 Z" {st("#3fae4a")}/>')
        palm.append(f'<path d="M1010,240 Q{1010+fx*0.5},{236+fy*0.6-34} {1010+fx*0.92},{236+fy*0.95}" fill="none" stroke="#2d8a3a" stroke-width="3"/>')
    palm.append(f'<circle cx="996" cy="254" r="11" {st("#8a5a34")}/><circle cx="1018" cy="258" r="11" {st("#8a5a34")}/>')
    # The hut's upper left corner and roof, alone (drawn over its peeker).
    side = [f'<rect x="{hx}" y="400" width="120" height="86" fill="#fff4e4"/>']
    for i in range(0, 120, 34):
        side.append(f'<rect x="{hx+i}" y="400" width="17" height="86" fill="#3ab0c9"/>')
    side.append(f'<path d="M{hx+120},486 H{hx} V406 Q{hx},400 {hx+6},400 H{hx+120}" fill="none" stroke="{O}" stroke-width="3"/>')
    side.append(f'<rect x="{hx+50}" y="480" width="70" height="6" fill="#ffd23f"/>'
                f'<path d="M{hx+50},486 V488 M{hx+50},480 H{hx+120}" stroke="{O}" stroke-width="3"/>')
    side.append(f'<path d="M{hx-20},404 L{hx+85},330 L{hx+190},404 Z" {st("#ff6f5c")}/>'
                f'<circle cx="{hx+85}" cy="378" r="14" {st("#fff4e4")}/>')
    # The palm's lower fronds and coconuts, alone (drawn over its peeker).
    fr = []
    for (fx, fy) in fronds:
        if fy <= 0:
            continue
        fr.append(f'<path d="M1010,236 Q{1010+fx*0.5},{236+fy*0.6-50} {1010+fx},{236+fy} Q{1010+fx*0.45},{236+fy*0.4-20} 1010,252 Z" {st("#3fae4a")}/>')
        fr.append(f'<path d="M1010,240 Q{1010+fx*0.5},{236+fy*0.6-34} {1010+fx*0.92},{236+fy*0.95}" fill="none" stroke="#2d8a3a" stroke-width="3"/>')
    fr.append(f'<circle cx="996" cy="254" r="11" {st("#8a5a34")}/><circle cx="1018" cy="258" r="11" {st("#8a5a34")}/>')
    return {
        "scene4_hutside": doc((hx - 24, 326, 148, 164), "".join(side)),
        "scene4_fronds": doc((840, 160, 340, 180), "".join(fr)),
        "scene4_hut": doc((hx - 40, 315, 260, 325), "".join(hut)),
        "scene4_tower": doc((548, 114, 172, 92), tower),
        "scene4_palm": doc((840, 150, 340, 500), "".join(palm)),
    }


def main():
    os.makedirs(OUT, exist_ok=True)
    files = {"scene1_back": scene1(), "scene2_back": scene2(), "scene3_back": scene3_back(),
             "scene3_front": scene3_front(), "scene4_back": scene4()}
    files.update(scene2_pieces())
    files.update(scene3_peek_pieces())
    files.update(scene4_pieces())
    for name, text in files.items():
        with open(os.path.join(OUT, name + ".svg"), "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
