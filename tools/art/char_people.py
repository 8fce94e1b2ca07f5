#!/usr/bin/env python3
"""Writes the SVG parts of every person in the game into art/svg.

Run from anywhere: python3 tools/art/char_people.py
Each walker gets: torso, torso_front, head, head_front, head_wow, head_huff,
arm_f, arm_b, leg_f, leg_b (art/svg/char_<id>_<part>.svg). The couple also
gets seated bodies and kissing / caught heads; the peekers get busts.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import char_lib as L  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "art", "svg")

SKIN = ["#f6cfae", "#eab68c", "#c98e63", "#8d5a3b", "#f3d9c4"]

# id: (head look, body, prop)
PEOPLE = {
    # the couple
    "boy": (dict(skin=SKIN[1], hair="#5a3522", hair_style="short"),
            dict(skin=SKIN[1], top="#3f8fd6", top_style="jacket", inner="#f6f0e0", detail="#2d6aa6",
                 sleeve="long", bottom="#394a6e", shoes="#f2f2f2"), None),
    "girl": (dict(skin=SKIN[0], hair="#c0572f", hair_style="long", earring="#ffd34d"),
             dict(skin=SKIN[0], top="#f06d8c", top_style="dress", bottom="#e9557a", detail="#ffe0ea",
                  sleeve="short", shoes="#c63c5a"), None),
    # scene 1, park: right side
    "jogger": (dict(skin=SKIN[2], hair="#2b1d16", hair_style="short", band="#ffffff"),
               dict(skin=SKIN[2], top="#f0533f", top_style="sport", detail="#ffd23f", sleeve="short",
                    bottom="#2f5fb3", bottom_style="shorts", shoes="#ffd23f", socks="#ffffff"), None),
    "shopper": (dict(skin=SKIN[0], hair="#e8c15a", hair_style="bob", hat="sunhat", hat_color="#f7e2a8",
                     band_color="#7a5cc7", blushes=True),
                dict(skin=SKIN[0], top="#8e6ad6", top_style="dress", bottom="#7a56c4", detail="#ffd2f0",
                     sleeve="short", shoes="#5b3c8c", bag="#f0a638"), "bag"),
    "reader": (dict(skin=SKIN[4], hair="#7d7d86", hair_style="bald", glasses="#3b2433", moustache=True),
               dict(skin=SKIN[4], top="#5f8a4e", top_style="shirt", detail="#c9453d", sleeve="long",
                    bottom="#6b5a48", shoes="#5a3a28"), "paper"),
    # scene 1, park: left side
    "runner": (dict(skin=SKIN[0], hair="#3a2418", hair_style="pony", headphones="#36c2b4"),
               dict(skin=SKIN[0], top="#36c2b4", top_style="tank", detail="#ffffff", sleeve="none",
                    bottom="#3b3f63", bottom_style="shorts", shoes="#ff6f91", socks="#ffffff"), None),
    "granny": (dict(skin=SKIN[4], hair="#dcdce6", hair_style="bun", glasses="#a0522d"),
               dict(skin=SKIN[4], top="#d9534f", top_style="cardigan", detail="#ffd36b", inner="#fff3d6",
                    sleeve="long", bottom="#6d5c8e", shoes="#4a3a5c", bag="#4fb06b"), "bag"),
    "gent": (dict(skin=SKIN[3], hair="#1e1612", hair_style="short", hat="cap", hat_color="#e0a030", beard=True),
             dict(skin=SKIN[3], top="#f2c94c", top_style="tee", detail="#e07a3a", print=True, sleeve="short",
                  bottom="#3d6fa8", shoes="#8a4b2a"), "paper"),
    # scene 2, funfair: balloon carriers
    "fairgirl": (dict(skin=SKIN[1], hair="#2e1f1a", hair_style="pony"),
                 dict(skin=SKIN[1], top="#ffb238", top_style="tee", detail="#ff5d73", print=True, sleeve="short",
                      bottom="#4b63c9", bottom_style="shorts", shoes="#ffffff", socks="#ff5d73"), "balloon"),
    "fairdad": (dict(skin=SKIN[2], hair="#4a2f1f", hair_style="curly", beard=True),
                dict(skin=SKIN[2], top="#4fb88a", top_style="shirt", detail="#f6d24a", sleeve="short",
                     bottom="#5c4a7a", shoes="#3b2b22"), "balloon"),
    # scene 3, street at night
    "nightman": (dict(skin=SKIN[4], hair="#3a2a22", hair_style="short", hat="trilby", hat_color="#5d4a6e"),
                 dict(skin=SKIN[4], top="#b5763f", top_style="coat", detail="#7a4a24", inner="#f4efe6",
                      sleeve="long", bottom="#3d3650", shoes="#2a2020", scarf="#d9453f"), None),
    "nightlady": (dict(skin=SKIN[2], hair="#1c1420", hair_style="long", hat="beanie", hat_color="#48b3a8",
                       earring="#ffd34d"),
                  dict(skin=SKIN[2], top="#9a4fc0", top_style="jacket", detail="#f6d24a", inner="#ffe3a6",
                       sleeve="long", bottom="#2f3356", shoes="#d94f6a", scarf="#f6d24a", strap="#5a2e2e"), None),
    # scene 4, seaside
    "surfer": (dict(skin=SKIN[1], hair="#f0c75a", hair_style="curly", hat="sunhat", hat_color="#f3e0a0",
                    band_color="#3aa6d9"),
               dict(skin=SKIN[1], top="#ff8a3d", top_style="tank", detail="#ffffff", sleeve="none",
                    bottom="#2fa6c9", bottom_style="shorts", shoes="#ffd23f", shoe_style="flipflop"), None),
    "sunlady": (dict(skin=SKIN[3], hair="#21150f", hair_style="bun", glasses="#e0566f", earring="#ffffff"),
                dict(skin=SKIN[3], top="#ffe066", top_style="dress", bottom="#ffcf3a", detail="#ff7f50",
                     sleeve="none", shoes="#ff7f50", shoe_style="flipflop", bag="#3ab0c9"), "bag"),
}

# Peekers: id -> head look, shirt colour
PEEKERS = {
    "s2a": (dict(skin=SKIN[0], hair="#e25d3a", hair_style="curly"), "#4c9be8"),
    "s2b": (dict(skin=SKIN[2], hair="#2a1b14", hair_style="short", hat="cap", hat_color="#ff5d73"), "#ffb238"),
    "s2c": (dict(skin=SKIN[4], hair="#8a5a2b", hair_style="pony", glasses="#3b2433"), "#9b6ad6"),
    "s3a": (dict(skin=SKIN[4], hair="#c8c8d2", hair_style="bald", moustache=True, glasses="#3b2433"), "#7da35a"),
    "s3b": (dict(skin=SKIN[1], hair="#6a3b22", hair_style="bob", earring="#ffd34d"), "#e9557a"),
    "s3c": (dict(skin=SKIN[3], hair="#1a120e", hair_style="short", beard=True), "#f0a638"),
    "s4a": (dict(skin=SKIN[1], hair="#f0c75a", hair_style="short", hat="cap", hat_color="#3aa6d9"), "#ff8a3d"),
    "s4b": (dict(skin=SKIN[0], hair="#b2452a", hair_style="long", hat="sunhat", hat_color="#fff0b8",
                 band_color="#36c2b4"), "#ff6f91"),
    "s4c": (dict(skin=SKIN[2], hair="#2b1d16", hair_style="curly", glasses="#222"), "#ffe066"),
}


def write(name, text):
    with open(os.path.join(OUT, name + ".svg"), "w") as f:
        f.write(text)


BUST_BOX = (-90, -150, 180, 200)  # pivot: bottom centre of the shoulders


def bust(look, shirt, expr):
    """Head and shoulders of a peeker, one hand up at the side (stare) or
    both hands raised (startled). Origin at the middle of the shoulders' base."""
    out = []
    skin = look["skin"]
    out.append(f'<path d="M-56,50 L-52,-2 Q-50,-30 -20,-34 L20,-34 Q50,-30 52,-2 L56,50 Z" {L.st(shirt)}/>')
    out.append(f'<path d="M-14,-34 Q0,-20 14,-34" fill="{skin}" stroke="{L.OUTLINE}" stroke-width="2.5"/>')
    out.append(f'<g transform="translate(0,-76)">{L.head(look, expr, True, -4 if expr == "stare" else 0)}</g>')
    if expr == "wow":
        for sx in (-1, 1):
            out.append(f'<path d="M{sx*46},20 L{sx*62},-40" stroke="{L.OUTLINE}" stroke-width="19" stroke-linecap="round"/>'
                       f'<path d="M{sx*46},20 L{sx*62},-40" stroke="{shirt}" stroke-width="13" stroke-linecap="round"/>')
            out.append(f'<g transform="translate({sx*64},-54) rotate({sx*12})">'
                       f'<rect x="-12" y="-14" width="24" height="26" rx="10" {L.st(skin)}/>'
                       f'<path d="M-6,-14 L-6,-22 M0,-15 L0,-24 M6,-14 L6,-22" stroke="{L.OUTLINE}" stroke-width="8" stroke-linecap="round"/>'
                       f'<path d="M-6,-14 L-6,-22 M0,-15 L0,-24 M6,-14 L6,-22" stroke="{skin}" stroke-width="4" stroke-linecap="round"/></g>')
        out.append(L.line("M-70,-110 L-80,-122 M-58,-122 L-62,-136 M70,-110 L80,-122 M58,-122 L62,-136", 3.5))
    return L.svg(BUST_BOX, "".join(out))


FX_BOXES = {  # viewBox of each effect, relative to its pivot
    "heart": (-20, -20, 40, 38),     # pivot: centre
    "bang": (-32, -64, 64, 68),      # pivot: tip of the bubble's tail
    "balloon": (-34, -150, 68, 154), # pivot: end of the string (the hand)
    "badge": (-44, -44, 88, 88),     # pivot: centre
    "ring": (-44, -44, 88, 88),      # pivot: centre
    "sweat": (-8, -12, 16, 22),      # pivot: centre
    "edge": (-120, -50, 124, 100),   # pivot: tip of the arrow (it points right)
}


def fx():
    """Small effect drawings: rising hearts, the surprise bubble, the
    balloon, the warning badge of the indicator and its ring."""
    o = L.OUTLINE
    thin = 'stroke-width="2"'
    heart = (f'<path d="M0,14 C-22,0 -18,-18 -8,-16 C-3,-15 -1,-12 0,-9 C1,-12 3,-15 8,-16 '
             f'C18,-18 22,0 0,14 Z" {L.st("#ff5f86")}/><ellipse cx="-8" cy="-8" rx="4" ry="3" fill="#fff" opacity="0.7"/>')
    bang = (f'<path d="M-26,-34 C-26,-60 26,-60 26,-34 C26,-16 14,-12 8,-12 L0,0 L-4,-12 C-16,-12 -26,-18 -26,-34 Z" {L.st("#ffffff")}/>'
            f'<path d="M-3,-50 L3,-50 L2,-28 L-2,-28 Z" fill="#e83a5a" stroke="#e83a5a" stroke-width="3" stroke-linejoin="round"/>'
            f'<circle cx="0" cy="-20" r="3.5" fill="#e83a5a"/>')
    balloon = (f'<path d="M0,0 Q-8,-30 4,-60 Q12,-80 0,-88" fill="none" stroke="{o}" stroke-width="2"/>'
               f'<path d="M-5,-86 L5,-86 L2,-94 L-2,-94 Z" fill="#e8455f" stroke="{o}" {thin}/>'
               f'<ellipse cx="0" cy="-118" rx="28" ry="31" {L.st("#ff5f7e")}/>'
               f'<ellipse cx="-10" cy="-130" rx="7" ry="10" fill="#fff" opacity="0.55" transform="rotate(20 -10 -130)"/>')
    badge = (f'<circle cx="0" cy="0" r="34" fill="#000" opacity="0.18" transform="translate(3,4)"/>'
             f'<circle cx="0" cy="0" r="34" {L.st("#ffcf3a")}/><circle cx="0" cy="0" r="26" fill="#ff7a3a" stroke="{o}" stroke-width="2.5"/>'
             f'<path d="M-4,-17 L4,-17 L3,5 L-3,5 Z" fill="#fff" stroke="#fff" stroke-width="2" stroke-linejoin="round"/>'
             f'<circle cx="0" cy="13" r="4.5" fill="#fff"/>')
    ring = '<circle cx="0" cy="0" r="38" fill="none" stroke="#fff3a8" stroke-width="6" opacity="0.9"/>'
    sweat = f'<path d="M0,-10 Q8,2 6,6 Q0,12 -6,6 Q-8,2 0,-10 Z" fill="#8fd4ff" stroke="{o}" {thin}/>'
    # The tag at the edge of the picture for a watcher out of sight: a round
    # frame for its face with an arrow pointing out to where it is.
    tag = ("M-94,-42 H-42 Q-22,-42 -22,-22 V-15 L-4,0 L-22,15 V22 Q-22,42 -42,42 H-94 "
           "Q-114,42 -114,22 V-22 Q-114,-42 -94,-42 Z")
    edge = (f'<defs><linearGradient id="t" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ffffff"/>'
            f'<stop offset="1" stop-color="#ffe4ee"/></linearGradient></defs>'
            f'<path d="{tag}" fill="#000" opacity="0.2" transform="translate(3,4)"/>'
            f'<path d="{tag}" {L.st("url(#t)")}/>'
            f'<circle cx="-68" cy="0" r="34" fill="#ffc9dc" stroke="#f07aa3" stroke-width="2.5" stroke-dasharray="3 6"/>'
            f'<path d="M-20,-9 L-10,0 L-20,9" fill="none" stroke="#e83a5a" stroke-width="4" '
            f'stroke-linecap="round" stroke-linejoin="round"/>')
    art = {"heart": heart, "bang": bang, "balloon": balloon, "badge": badge, "ring": ring, "sweat": sweat,
           "edge": edge}
    for name, body in art.items():
        write(f"char_fx_{name}", L.svg(FX_BOXES[name], body))


def main():
    os.makedirs(OUT, exist_ok=True)
    fx()
    for cid, (look, body, prop) in PEOPLE.items():
        p = f"char_{cid}_"
        write(p + "torso", L.torso(body))
        write(p + "torso_front", L.torso(body, front=True))
        write(p + "head", L.head_svg(look))
        write(p + "head_front", L.head_svg(look, "normal", True, 3))
        write(p + "head_wow", L.head_svg(look, "wow", True, 0))
        write(p + "head_huff", L.head_svg(look, "huff", False))
        write(p + "arm_f", L.arm(body, True, prop))
        write(p + "arm_fe", L.arm(body, True))
        write(p + "arm_b", L.arm(body, False))
        write(p + "leg_f", L.leg(body, True))
        write(p + "leg_b", L.leg(body, False))
        if cid in ("boy", "girl"):
            write(p + "sitlegs", L.sitlegs(body))
            write(p + "head_kiss", L.head_svg(look, "kiss", False))
            write(p + "head_blush", L.head_svg(look, "wow", True, -3 if cid == "boy" else 3))
    for pid, (look, shirt) in PEEKERS.items():
        write(f"char_peek_{pid}", bust(look, shirt, "stare"))
        write(f"char_peek_{pid}_duck", bust(look, shirt, "wow"))


if __name__ == "__main__":
    main()
