"""Drawing kit for the game's people: heads, bodies and limbs as SVG.

Every part is drawn in design units around its pivot (the point the rig
rotates it about), and written with a viewBox relative to that pivot, so that
art/characters.cpp can place a part by its pivot. The boxes below are shared
with the C++ rig tables (kHeadBox, kTorsoBox, ...): change both together.

Standing skeleton, facing right, origin at the feet (units):
  hip (0,-120), shoulder (2,-200), neck (2,-212), head centre 36 above the neck.
"""

OUTLINE = "#3b2433"
STROKE = 3

# viewBox of each part relative to its pivot: (x, y, w, h)
HEAD_BOX = (-80, -130, 160, 165)     # pivot: neck
TORSO_BOX = (-70, -105, 140, 200)    # pivot: hip
ARM_BOX = (-45, -16, 90, 180)        # pivot: shoulder
LEG_BOX = (-26, -16, 74, 142)        # pivot: hip
HEAD_UP = 36                         # head centre above the neck


def svg(box, body, defs=""):
    x, y, w, h = box
    d = f"<defs>{defs}</defs>" if defs else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="{x} {y} {w} {h}">{d}{body}</svg>\n')


def st(fill, extra=""):
    return f'fill="{fill}" stroke="{OUTLINE}" stroke-width="{STROKE}" stroke-linejoin="round" stroke-linecap="round" {extra}'


def line(d, width=STROKE, color=OUTLINE):
    return f'<path d="{d}" fill="none" stroke="{color}" stroke-width="{width}" stroke-linecap="round" stroke-linejoin="round"/>'


def shade(c, k):
    """Darkens (k<1) or lightens (k>1) a #rrggbb colour."""
    r, g, b = int(c[1:3], 16), int(c[3:5], 16), int(c[5:7], 16)
    if k < 1:
        r, g, b = (int(v * k) for v in (r, g, b))
    else:
        r, g, b = (int(v + (255 - v) * (k - 1)) for v in (r, g, b))
    return f"#{min(r,255):02x}{min(g,255):02x}{min(b,255):02x}"


# ---------------------------------------------------------------- heads
# A look is a dict: skin, hair, hair_style, eyes, plus optional
# hat, hat_color, glasses, beard, moustache, band (headband colour), earring.

def _eye_side(expr, x=19, y=-4):
    if expr in ("kiss", "huff", "closed"):
        return line(f"M{x-6},{y+1} Q{x},{y+6} {x+6},{y+1}", 3)
    if expr == "wow":
        return (f'<ellipse cx="{x}" cy="{y-1}" rx="8" ry="10" fill="#fff" stroke="{OUTLINE}" stroke-width="2.5"/>'
                f'<circle cx="{x+2}" cy="{y}" r="4" fill="{OUTLINE}"/>')
    if expr == "stare":
        return (f'<ellipse cx="{x}" cy="{y}" rx="5" ry="6" fill="{OUTLINE}"/>'
                f'<circle cx="{x+1.5}" cy="{y-2}" r="1.6" fill="#fff"/>'
                + line(f"M{x-8},{y-5} L{x+7},{y-6}", 3.5))
    return (f'<ellipse cx="{x}" cy="{y}" rx="4.5" ry="6.5" fill="{OUTLINE}"/>'
            f'<circle cx="{x+1.5}" cy="{y-2.5}" r="1.7" fill="#fff"/>')


def _brow_side(expr, x=19, y=-4):
    if expr == "wow":
        return line(f"M{x-7},{y-17} Q{x},{y-22} {x+7},{y-18}", 3)
    if expr == "huff":
        return line(f"M{x-8},{y-13} L{x+7},{y-8}", 3.5)
    if expr == "stare":
        return ""
    return line(f"M{x-6},{y-13} Q{x},{y-16} {x+6},{y-13}", 2.5)


def _mouth_side(expr):
    if expr == "wow":
        return f'<ellipse cx="27" cy="20" rx="5" ry="7" fill="#7a2837" stroke="{OUTLINE}" stroke-width="2.5"/>'
    if expr == "kiss":
        return (f'<path d="M33,15 Q41,14 39,19 Q42,23 33,24 Q35,19 33,15 Z" fill="#e0566f" stroke="{OUTLINE}" stroke-width="2.5" stroke-linejoin="round"/>')
    if expr == "huff":
        return line("M20,22 Q27,18 33,21", 3)
    if expr == "stare":
        return line("M19,19 Q27,24 34,17", 3)
    return line("M20,18 Q27,25 34,17", 3)


def _eye_front(expr, x, y=-2, look=0):
    if expr in ("kiss", "closed", "huff"):
        return line(f"M{x-6},{y} Q{x},{y+6} {x+6},{y}", 3)
    if expr == "wow":
        return (f'<ellipse cx="{x}" cy="{y-1}" rx="8.5" ry="10.5" fill="#fff" stroke="{OUTLINE}" stroke-width="2.5"/>'
                f'<circle cx="{x+look}" cy="{y}" r="4" fill="{OUTLINE}"/>')
    if expr == "stare":
        return (f'<ellipse cx="{x}" cy="{y}" rx="7" ry="7" fill="#fff" stroke="{OUTLINE}" stroke-width="2.5"/>'
                f'<circle cx="{x+look}" cy="{y+1}" r="3.6" fill="{OUTLINE}"/>'
                + line(f"M{x-9},{y-4} L{x+9},{y-4}", 3.5))
    return (f'<ellipse cx="{x+look*0.6}" cy="{y}" rx="4.5" ry="6.5" fill="{OUTLINE}"/>'
            f'<circle cx="{x+look*0.6+1.5}" cy="{y-2.5}" r="1.7" fill="#fff"/>')


def _hair_back(look, front):
    style, c = look["hair_style"], look["hair"]
    if style == "long":
        if front:
            return f'<path d="M-40,-6 C-46,-50 46,-50 40,-6 L44,44 Q30,52 22,40 L-22,40 Q-30,52 -44,44 Z" {st(c)}/>'
        return f'<path d="M-30,-30 C-56,-10 -52,34 -40,50 Q-22,58 -10,44 L-4,10 Z" {st(c)}/>'
    if style == "pony":
        if front:
            return f'<path d="M30,-30 C62,-30 64,14 52,34 C48,12 40,-4 26,-12 Z" {st(c)}/>'
        return f'<path d="M-34,-22 C-66,-24 -70,20 -58,40 C-52,18 -44,4 -30,-2 Z" {st(c)}/>'
    if style == "bun":
        if front:
            return f'<circle cx="0" cy="-44" r="17" {st(c)}/>'
        return f'<circle cx="-30" cy="-32" r="16" {st(c)}/>'
    if style == "bob":
        if front:
            return f'<path d="M-42,-6 C-48,-52 48,-52 42,-6 L44,26 Q40,32 32,28 L-32,28 Q-40,32 -44,26 Z" {st(c)}/>'
        return f'<path d="M-28,-32 C-52,-16 -50,20 -42,30 Q-20,34 -6,24 Z" {st(c)}/>'
    return ""


def _hair_front(look, front):
    style, c = look["hair_style"], look["hair"]
    if style == "bald":
        if front:
            return (f'<path d="M-41,4 Q-44,-12 -36,-14 L-33,8 Z" {st(c)}/>'
                    f'<path d="M41,4 Q44,-12 36,-14 L33,8 Z" {st(c)}/>')
        return f'<path d="M-38,-8 Q-44,8 -34,20 L-24,14 Q-30,4 -26,-6 Z" {st(c)}/>'
    if style == "curly":
        if front:
            bumps = " ".join(f"A11,11 0 0 1 {x},{y}" for x, y in
                             [(-30, -34), (-14, -44), (4, -46), (22, -40), (34, -26), (42, -8)])
            return f'<path d="M-42,-4 A11,11 0 0 1 -40,-22 {bumps} Q30,-22 0,-24 Q-30,-22 -42,-4 Z" {st(c)}/>'
        bumps = " ".join(f"A11,11 0 0 1 {x},{y}" for x, y in
                         [(-22, -40), (-4, -46), (14, -44), (28, -32)])
        return f'<path d="M-38,20 A11,11 0 0 1 -44,2 A11,11 0 0 1 -38,-24 {bumps} Q10,-24 -10,-14 Q-24,-2 -26,18 Z" {st(c)}/>'
    if style in ("long", "bob"):
        if front:
            return f'<path d="M-40,8 C-46,-46 46,-46 40,8 C36,-10 26,-22 8,-20 Q-6,-8 -24,-16 C-32,-10 -38,0 -40,8 Z" {st(c)}/>'
        return f'<path d="M32,-22 C24,-46 -14,-52 -34,-32 C-44,-20 -44,6 -38,22 Q-28,8 -20,-6 C-2,-14 18,-12 32,-22 Z" {st(c)}/>'
    # short, pony, bun
    if front:
        return f'<path d="M-40,0 C-46,-46 46,-46 40,0 C36,-14 26,-20 12,-18 Q2,-26 -10,-18 C-24,-22 -36,-12 -40,0 Z" {st(c)}/>'
    return f'<path d="M31,-22 C24,-44 -10,-52 -32,-34 C-44,-22 -44,6 -34,20 C-30,8 -24,-2 -14,-6 C2,-12 18,-12 31,-22 Z" {st(c)}/>'


def _hat(look, front):
    h = look.get("hat")
    c = look.get("hat_color", "#e04e5a")
    if not h:
        return ""
    if h == "cap":
        if front:
            return (f'<path d="M-40,-14 C-42,-50 42,-50 40,-14 Z" {st(c)}/>'
                    f'<path d="M-34,-16 Q0,-8 34,-16 Q36,-6 0,-4 Q-36,-6 -34,-16 Z" {st(shade(c, 0.8))}/>')
        return (f'<path d="M-38,-10 C-40,-50 32,-52 36,-16 Z" {st(c)}/>'
                f'<path d="M28,-18 Q50,-20 60,-12 Q46,-8 26,-10 Z" {st(shade(c, 0.8))}/>')
    if h == "sunhat":
        if front:
            return (f'<ellipse cx="0" cy="-20" rx="66" ry="12" {st(c)}/>'
                    f'<path d="M-32,-20 C-32,-58 32,-58 32,-20 Z" {st(c)}/>'
                    f'<path d="M-32,-24 L32,-24" stroke="{look.get("band_color", "#e0566f")}" stroke-width="7"/>')
        return (f'<path d="M-66,-14 Q0,-34 66,-20 Q0,-2 -66,-14 Z" {st(c)}/>'
                f'<path d="M-30,-20 C-32,-60 30,-60 30,-22 Z" {st(c)}/>'
                f'<path d="M-30,-24 Q0,-30 30,-26" fill="none" stroke="{look.get("band_color", "#e0566f")}" stroke-width="7"/>')
    if h == "trilby":
        if front:
            return (f'<ellipse cx="0" cy="-26" rx="52" ry="9" {st(c)}/>'
                    f'<path d="M-30,-26 C-32,-62 32,-62 30,-26 Z" {st(c)}/>'
                    f'<path d="M-30,-31 L30,-31" stroke="{shade(c, 0.6)}" stroke-width="6"/>')
        return (f'<path d="M-56,-22 Q0,-34 56,-26 Q0,-14 -56,-22 Z" {st(c)}/>'
                f'<path d="M-30,-26 C-32,-62 30,-64 30,-28 Z" {st(c)}/>'
                f'<path d="M-30,-31 Q0,-36 30,-33" fill="none" stroke="{shade(c, 0.6)}" stroke-width="6"/>')
    if h == "beanie":
        return (f'<path d="M-40,-10 C-44,-58 44,-58 40,-10 Z" {st(c)}/>'
                f'<rect x="-42" y="-20" width="84" height="14" rx="7" {st(shade(c, 0.8))}/>'
                f'<circle cx="0" cy="-52" r="9" {st(shade(c, 1.3))}/>')
    return ""


def head(look, expr="normal", front=False, look_dir=2):
    """A head around its centre; returns the SVG body (not wrapped)."""
    skin = look["skin"]
    dark = shade(skin, 0.85)
    parts = [_hair_back(look, front)]
    if front:
        parts.append(f'<ellipse cx="-39" cy="4" rx="7" ry="9" {st(skin)}/>')
        parts.append(f'<ellipse cx="39" cy="4" rx="7" ry="9" {st(skin)}/>')
        parts.append(f'<ellipse cx="0" cy="0" rx="39" ry="41" {st(skin)}/>')
        if look.get("earring"):
            parts.append(f'<circle cx="-40" cy="16" r="3.5" fill="{look["earring"]}" stroke="{OUTLINE}" stroke-width="1.5"/>')
            parts.append(f'<circle cx="40" cy="16" r="3.5" fill="{look["earring"]}" stroke="{OUTLINE}" stroke-width="1.5"/>')
        blush = 0.75 if expr in ("kiss", "blush", "wow") and look.get("blushes", True) else 0.35
        parts.append(f'<ellipse cx="-22" cy="14" rx="8" ry="5" fill="#f07a8a" opacity="{blush}"/>')
        parts.append(f'<ellipse cx="22" cy="14" rx="8" ry="5" fill="#f07a8a" opacity="{blush}"/>')
        parts.append(_eye_front(expr, -14, -2, look_dir))
        parts.append(_eye_front(expr, 14, -2, look_dir))
        # brows
        if expr == "wow":
            parts.append(line("M-21,-19 Q-14,-24 -7,-19", 3) + line("M7,-19 Q14,-24 21,-19", 3))
        elif expr == "huff":
            parts.append(line("M-22,-13 L-7,-9", 3.5) + line("M22,-13 L7,-9", 3.5))
        elif expr != "stare":
            parts.append(line("M-19,-14 Q-14,-17 -9,-14", 2.5) + line("M9,-14 Q14,-17 19,-14", 2.5))
        parts.append(f'<path d="M-3,8 Q0,13 4,8" fill="none" stroke="{dark}" stroke-width="3" stroke-linecap="round"/>')
        if expr == "wow":
            parts.append(f'<ellipse cx="0" cy="23" rx="6" ry="8" fill="#7a2837" stroke="{OUTLINE}" stroke-width="2.5"/>')
        elif expr == "huff":
            parts.append(line("M-8,25 Q0,20 8,25", 3))
        elif expr == "blush":
            parts.append(line("M-9,22 Q-4,19 0,22 Q4,25 9,22", 3))
        elif expr == "stare":
            parts.append(line("M-10,22 Q0,28 10,21", 3))
        else:
            parts.append(line("M-10,19 Q0,28 10,19", 3))
    else:
        parts.append(f'<ellipse cx="-8" cy="4" rx="8" ry="10" {st(skin)}/>' if False else "")
        parts.append(f'<path d="M-38,0 C-38,-24 -20,-41 2,-41 C26,-41 40,-24 39,-4 L46,4 Q47,9 40,10 C38,28 24,41 2,41 C-22,41 -38,24 -38,0 Z" {st(skin)}/>')
        parts.append(f'<ellipse cx="-6" cy="4" rx="7" ry="9" {st(skin)}/>')
        parts.append(f'<path d="M-8,0 Q-4,4 -8,8" fill="none" stroke="{dark}" stroke-width="2.5" stroke-linecap="round"/>')
        if look.get("earring"):
            parts.append(f'<circle cx="-6" cy="17" r="3.5" fill="{look["earring"]}" stroke="{OUTLINE}" stroke-width="1.5"/>')
        blush = 0.75 if expr in ("kiss", "blush", "wow") and look.get("blushes", True) else 0.35
        parts.append(f'<ellipse cx="20" cy="13" rx="8" ry="5" fill="#f07a8a" opacity="{blush}"/>')
        parts.append(_eye_side(expr))
        parts.append(_brow_side(expr))
        parts.append(_mouth_side(expr) if expr != "blush" else line("M21,21 Q27,18 33,21", 3))
    if look.get("beard"):
        c = look["hair"]
        if front:
            parts.append(f'<path d="M-38,4 Q-36,44 0,46 Q36,44 38,4 Q30,30 14,30 Q0,24 -14,30 Q-30,30 -38,4 Z" {st(c)}/>')
        else:
            parts.append(f'<path d="M-30,18 Q-20,44 8,44 Q34,42 38,16 Q30,30 20,28 Q8,24 -4,28 Q-18,28 -30,18 Z" {st(c)}/>')
    if look.get("moustache"):
        c = look["hair"]
        if front:
            parts.append(f'<path d="M-14,16 Q-6,10 0,14 Q6,10 14,16 Q6,20 0,17 Q-6,20 -14,16 Z" fill="{c}" stroke="{OUTLINE}" stroke-width="2"/>')
        else:
            parts.append(f'<path d="M22,13 Q32,8 40,13 Q34,18 24,17 Z" fill="{c}" stroke="{OUTLINE}" stroke-width="2"/>')
    parts.append(_hair_front(look, front))
    if look.get("band"):
        if front:
            parts.append(f'<path d="M-40,-18 Q0,-32 40,-18 L41,-8 Q0,-22 -41,-8 Z" {st(look["band"])}/>')
        else:
            parts.append(f'<path d="M-38,-18 Q0,-36 34,-24 L36,-14 Q0,-26 -39,-8 Z" {st(look["band"])}/>')
    if look.get("glasses"):
        g = look["glasses"]
        if front:
            parts.append(f'<circle cx="-14" cy="-2" r="11" fill="#bfe3f2" fill-opacity="0.35" stroke="{g}" stroke-width="3"/>'
                         f'<circle cx="14" cy="-2" r="11" fill="#bfe3f2" fill-opacity="0.35" stroke="{g}" stroke-width="3"/>'
                         + line("M-3,-3 L3,-3", 3, g))
        else:
            parts.append(f'<circle cx="22" cy="-4" r="10" fill="#bfe3f2" fill-opacity="0.35" stroke="{g}" stroke-width="3"/>'
                         + line("M12,-5 L-6,-4", 3, g))
    parts.append(_hat(look, front))
    if look.get("headphones"):
        c = look["headphones"]
        parts.append(line("M-40,0 C-44,-58 44,-58 40,0", 6, OUTLINE) + line("M-40,0 C-44,-58 44,-58 40,0", 3, c)
                     if front else line("M-12,-2 C-20,-60 30,-56 28,-30", 6, OUTLINE) + line("M-12,-2 C-20,-60 30,-56 28,-30", 3, c))
        if front:
            parts.append(f'<rect x="-50" y="-10" width="14" height="24" rx="6" {st(c)}/><rect x="36" y="-10" width="14" height="24" rx="6" {st(c)}/>')
        else:
            parts.append(f'<rect x="-15" y="-8" width="16" height="24" rx="7" {st(c)}/>')
    return "".join(p for p in parts if p)


def head_svg(look, expr="normal", front=False, look_dir=2):
    body = f'<g transform="translate(0,{-HEAD_UP})">{head(look, expr, front, look_dir)}</g>'
    return svg(HEAD_BOX, body)


# ---------------------------------------------------------------- bodies
# A body dict: top (shirt colour), top_style (tee, tank, shirt, coat, jacket,
# cardigan, dress, sport), bottom (trousers/shorts/skirt colour),
# bottom_style (long, shorts, none), shoes, detail colour (stripe, tie, ...).

def torso(body, front=False):
    top, style = body["top"], body["top_style"]
    det = body.get("detail", shade(top, 0.75))
    skin = body["skin"]
    out = []
    # neck
    out.append(f'<rect x="-9" y="-100" width="20" height="22" rx="6" {st(skin)}/>')
    hw = 34 if front else 26   # half width at the shoulders
    hh = 30 if front else 24   # at the hip
    cx = 0 if front else 2
    if style in ("dress",):
        skirt = body.get("bottom", top)
        out.append(f'<path d="M{cx-hh},-12 L{cx-hh-22},56 Q{cx},66 {cx+hh+24},56 L{cx+hh},-12 Z" {st(skirt)}/>')
        out.append(f'<path d="M{cx-hh-18},44 Q{cx},54 {cx+hh+20},44" fill="none" stroke="{det}" stroke-width="5"/>')
    elif body.get("bottom_style") != "none":
        # waistband / seat of the trousers, under the shirt
        out.append(f'<path d="M{cx-hh},-16 L{cx-hh-2},14 Q{cx},22 {cx+hh+2},14 L{cx+hh},-16 Z" {st(body["bottom"])}/>')
    long_coat = style == "coat"
    bottom_y = 34 if long_coat else 2
    out.append(f'<path d="M{cx-hw},-62 Q{cx-hw},-84 {cx-hw+16},-86 L{cx+hw-16},-86 Q{cx+hw},-84 {cx+hw},-62 '
               f'L{cx+hh+(8 if long_coat else 0)},{bottom_y-6} Q{cx+hh+(8 if long_coat else 0)},{bottom_y} {cx+hh-8},{bottom_y} '
               f'L{cx-hh+8},{bottom_y} Q{cx-hh-(8 if long_coat else 0)},{bottom_y} {cx-hh-(8 if long_coat else 0)},{bottom_y-6} Z" {st(top)}/>')
    # light from the upper left
    out.append(f'<path d="M{cx-hw+6},-70 Q{cx-hw+8},-80 {cx-hw+18},-81 L{cx-4},-81 Q{cx-hw+10},-60 {cx-hh+6},-8 Z" fill="#ffffff" opacity="0.18"/>')
    if style == "tee" or style == "sport":
        out.append(f'<path d="M{cx-12+(0 if front else 8)},-86 Q{cx+(0 if front else 8)},-72 {cx+12+(0 if front else 8)},-86" fill="{skin}" stroke="{OUTLINE}" stroke-width="2.5"/>')
        if style == "sport":
            out.append(f'<path d="M{cx-hw+2},-44 L{cx+hw-2},-44" stroke="{det}" stroke-width="8"/>')
            out.append(f'<path d="M{cx-hw+2},-32 L{cx+hw-2},-32" stroke="#ffffff" stroke-width="4"/>')
        elif body.get("print"):
            out.append(f'<path d="M{cx+(0 if front else 6)},-36 C{cx-16+(0 if front else 6)},-50 {cx-8+(0 if front else 6)},-62 {cx+(0 if front else 6)},-54 C{cx+8+(0 if front else 6)},-62 {cx+16+(0 if front else 6)},-50 {cx+(0 if front else 6)},-36 Z" fill="{det}"/>')
    elif style == "tank":
        off = 0 if front else 6
        out.append(f'<path d="M{cx-16+off},-86 Q{cx+off},-60 {cx+16+off},-86" fill="{skin}" stroke="{OUTLINE}" stroke-width="2.5"/>')
        out.append(f'<path d="M{cx-hw+1},-22 L{cx+hw-1},-22 M{cx-hw+1},-10 L{cx+hw-1},-10" stroke="{det}" stroke-width="5"/>')
    elif style == "shirt":
        off = 0 if front else 10
        out.append(f'<path d="M{cx-10+off},-86 L{cx+off},-74 L{cx+10+off},-86 Z" fill="#fff" stroke="{OUTLINE}" stroke-width="2.5" stroke-linejoin="round"/>')
        out.append(f'<path d="M{cx+off},-74 L{cx-5+off},-62 L{cx+off},-30 L{cx+5+off},-62 Z" fill="{det}" stroke="{OUTLINE}" stroke-width="2" stroke-linejoin="round"/>')
        for y in (-50, -34, -18):
            out.append(f'<circle cx="{cx+off+(0 if front else -1)}" cy="{y}" r="0"/>')
    elif style in ("coat", "jacket", "cardigan"):
        off = 0 if front else 10
        out.append(f'<path d="M{cx-9+off},-86 L{cx+off},-70 L{cx+9+off},-86 Z" fill="{body.get("inner", "#f4efe6")}" stroke="{OUTLINE}" stroke-width="2.5" stroke-linejoin="round"/>')
        out.append(line(f"M{cx+off},-70 L{cx+off},{bottom_y-2}", 2.5))
        for y in range(-58, bottom_y - 6, 18):
            out.append(f'<circle cx="{cx+off+5}" cy="{y}" r="3" fill="{det}" stroke="{OUTLINE}" stroke-width="1.5"/>')
        if style == "coat":
            out.append(f'<path d="M{cx-hw+4},-14 L{cx+hw-2},-14" stroke="{det}" stroke-width="6"/>')
    elif style == "dress":
        off = 0 if front else 6
        out.append(f'<path d="M{cx-14+off},-86 Q{cx+off},-68 {cx+14+off},-86" fill="{skin}" stroke="{OUTLINE}" stroke-width="2.5"/>')
        out.append(f'<path d="M{cx-hh+1},-14 L{cx+hh-1},-14" stroke="{det}" stroke-width="7"/>')
        for (x, y) in ((-14, -50), (10, -40), (-4, -28), (14, -62)):
            if not front:
                x = int(x * 0.7) + 2
            out.append(f'<circle cx="{cx+x}" cy="{y}" r="3.5" fill="{det}"/>')
    if body.get("scarf"):
        c = body["scarf"]
        out.append(f'<path d="M{cx-hw+8},-88 Q{cx},-76 {cx+hw-8},-88 L{cx+hw-10},-76 Q{cx},-64 {cx-hw+10},-76 Z" {st(c)}/>')
        out.append(f'<path d="M{cx+(10 if front else -4)},-74 L{cx+(14 if front else -10)},-40 L{cx+(2 if front else -20)},-42 Z" {st(c)}/>')
    if body.get("strap"):
        out.append(f'<path d="M{cx-hw+10},-84 L{cx+hh-2},-6" stroke="{body["strap"]}" stroke-width="6"/>')
    return svg(TORSO_BOX, "".join(out))


def arm(body, front_side=True, prop=None):
    """An arm hanging from the shoulder, hand at (0, 92)."""
    top = body["top"] if front_side else shade(body["top"], 0.82)
    skin = body["skin"] if front_side else shade(body["skin"], 0.9)
    sleeve = body.get("sleeve", "short")
    out = []
    if prop == "bag" and front_side:
        c = body.get("bag", "#e8a33d")
        out.append(f'<path d="M-10,92 Q0,70 10,92" fill="none" stroke="{OUTLINE}" stroke-width="4"/>')
        out.append(f'<path d="M-24,96 L24,96 L28,150 Q0,156 -28,150 Z" {st(c)}/>')
        out.append(f'<path d="M-22,112 L24,112" stroke="{shade(c, 0.8)}" stroke-width="4"/>')
        out.append(f'<path d="M-12,96 Q-14,80 -4,78 M12,96 Q14,80 4,78" fill="none" stroke="{OUTLINE}" stroke-width="3"/>')
        out.append(f'<ellipse cx="-8" cy="88" rx="8" ry="10" fill="#7cc26a" stroke="{OUTLINE}" stroke-width="2.5"/>')
        out.append(f'<path d="M6,96 L14,72 L20,74 L14,96 Z" fill="#f2d36b" stroke="{OUTLINE}" stroke-width="2.5"/>')
    if sleeve == "none":
        out.append(f'<rect x="-8" y="-6" width="16" height="96" rx="8" {st(skin)}/>')
    else:
        out.append(f'<rect x="-8" y="20" width="16" height="70" rx="8" {st(skin)}/>')
        ln = {"short": 42, "long": 84}[sleeve]
        out.append(f'<rect x="-12" y="-10" width="24" height="{ln}" rx="11" {st(top)}/>')
        if sleeve == "long":
            out.append(f'<rect x="-12" y="{ln-18}" width="24" height="10" rx="4" fill="{shade(top, 0.8)}"/>')
    out.append(f'<circle cx="0" cy="92" r="10" {st(skin)}/>')
    return svg(ARM_BOX, "".join(out))


def leg(body, front_side=True):
    """A leg hanging from the hip, sole at y=120, toe pointing +x."""
    k = 1 if front_side else 0.85
    bottom = shade(body["bottom"], k)
    skin = shade(body["skin"], k if front_side else 0.9)
    shoe = shade(body["shoes"], k)
    style = body.get("bottom_style", "long")
    if body["top_style"] == "dress":
        style = "none"
    out = []
    if style == "long":
        out.append(f'<path d="M-13,-12 L13,-12 L12,104 L-12,104 Z" {st(bottom)}/>')
    else:
        out.append(f'<rect x="-9" y="-6" width="18" height="110" rx="8" {st(skin)}/>')
        if style == "shorts":
            out.append(f'<path d="M-14,-12 L14,-12 L15,38 L-15,38 Z" {st(bottom)}/>')
        if body.get("socks"):
            out.append(f'<rect x="-10" y="86" width="20" height="18" rx="4" {st(body["socks"])}/>')
    if body.get("shoe_style") == "flipflop":
        out.append(f'<path d="M-14,112 L40,112 Q44,120 36,121 L-12,121 Q-18,118 -14,112 Z" {st(shoe)}/>')
        out.append(f'<path d="M-8,104 Q4,104 12,113" fill="none" stroke="{OUTLINE}" stroke-width="3"/>')
        out.append(f'<ellipse cx="8" cy="108" rx="14" ry="6" fill="{skin}" stroke="{OUTLINE}" stroke-width="2.5"/>')
    else:
        out.append(f'<path d="M-15,100 Q-16,122 -8,121 L34,121 Q44,121 42,110 Q38,100 20,98 L12,96 Z" {st(shoe)}/>')
        out.append(f'<path d="M-14,116 L42,116" stroke="#ffffff" stroke-opacity="0.55" stroke-width="3"/>')
    return svg(LEG_BOX, "".join(out))


# ---------------------------------------------------------------- seated
SITLEGS_BOX = (-50, -20, 100, 100)   # pivot: the hips on the seat


def sitlegs(body):
    """Legs of a person seated facing the viewer: lap at the seat, shins down
    to the ground 76 below, toes turned out."""
    dress = body["top_style"] == "dress"
    bottom = body["skin"] if dress or body.get("bottom_style") == "shorts" else body["bottom"]
    skin = body["skin"]
    shoe = body["shoes"]
    out = []
    for sx in (-1, 1):
        out.append(f'<path d="M{sx*4},-8 L{sx*30},-8 Q{sx*33},-6 {sx*31},4 L{sx*26},64 L{sx*6},64 L{sx*4},4 Z" {st(bottom)}/>')
        if body.get("bottom_style") == "shorts" and not dress:
            out.append(f'<path d="M{sx*3},-10 L{sx*32},-10 L{sx*31},16 L{sx*3},16 Z" {st(body["bottom"])}/>')
        if body.get("socks"):
            out.append(f'<rect x="{-10+sx*16}" y="50" width="20" height="16" rx="4" {st(body["socks"])}/>')
        out.append(f'<path d="M{sx*4},62 Q{sx*2},78 {sx*12},77 L{sx*34},77 Q{sx*44},75 {sx*38},66 Q{sx*30},58 {sx*16},60 Z" {st(shoe)}/>')
    if not dress and body.get("bottom_style") != "shorts":
        out.append(f'<path d="M-30,-10 L30,-10 L31,10 Q0,16 -31,10 Z" {st(bottom)}/>')
    # The lap: the thighs come towards the viewer and end in rounded knees,
    # which throw a soft shadow on the shins below. This is what reads as
    # sitting rather than standing.
    knee = skin if dress or body.get("bottom_style") == "shorts" else bottom
    for sx in (-1, 1):
        out.append(f'<path d="M{sx*5},20 Q{sx*17},30 {sx*29},20 L{sx*28},30 Q{sx*17},36 {sx*6},30 Z" '
                   f'fill="{shade(knee, 0.72)}" opacity="0.55"/>')
        out.append(f'<ellipse cx="{sx*17}" cy="12" rx="14" ry="10" {st(shade(knee, 1.12))}/>')
        out.append(f'<path d="M{sx*10},8 Q{sx*17},4 {sx*24},8" fill="none" stroke="#ffffff" '
                   f'stroke-width="2.5" stroke-linecap="round" opacity="0.45"/>')
    return svg(SITLEGS_BOX, "".join(out))
