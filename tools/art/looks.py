"""Draws one stand-in frame of a given look: panels, buttons and labels with a Chinese caption,
so a person can tell every frame apart on a screen. Pure functions of their arguments (the same
picture every run)."""
import colorsys
import functools
import zlib

from PIL import Image, ImageDraw, ImageFont

FONT_PATH = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"
FONT_INDEX = 2  # the simplified-Chinese face of the collection

THEMES = {"blue": (40, 90, 170), "green": (30, 120, 70), "red": (150, 40, 40), "yellow": (170, 130, 30)}
# Colours of the common roles, so "确定" is always green and "取消" always red.
ROLE_HUES = {"确定": 0.33, "登录": 0.33, "继续": 0.33, "进入": 0.33, "存入": 0.33, "再来一局": 0.33,
             "取消": 0.0, "关闭": 0.0, "离开": 0.0, "弃牌": 0.0, "不叫": 0.02, "不出": 0.02,
             "注册": 0.08, "返回": 0.6, "刷新": 0.5, "提示": 0.13}


@functools.lru_cache(maxsize=None)
def font(size):
    return ImageFont.truetype(FONT_PATH, max(6, int(size)), index=FONT_INDEX)


def hue_of(key):
    return ROLE_HUES.get(key, (zlib.crc32(key.encode("utf-8")) % 360) / 360.0)


def rgb(hue, saturation, value):
    r, g, b = colorsys.hsv_to_rgb(hue % 1.0, saturation, value)
    return int(r * 255), int(g * 255), int(b * 255)


def shade(colour, factor):
    return tuple(max(0, min(255, int(c * factor))) for c in colour[:3])


def grey(colour):
    level = int(0.3 * colour[0] + 0.59 * colour[1] + 0.11 * colour[2])
    level = 90 + level // 3
    return (level, level, level)


def theme_of(name):
    for word, colour in THEMES.items():
        if name.startswith(word) or ("_" + word) in name:
            return colour
    return None


def fitted_font(text, width, height, largest):
    """The largest font (at most `largest`) whose drawing of text fits the box."""
    size = int(min(largest, height))
    while size > 6:
        left, top, right, bottom = font(size).getbbox(text)
        if right - left <= width and bottom - top <= height:
            break
        size -= max(1, size // 8)
    return font(size)


def caption(draw, box, text, fill=(255, 255, 255), largest=None, outline=(0, 0, 0)):
    """Centres text in box (x0, y0, x1, y1), shrunk to fit, with a dark outline."""
    if not text:
        return
    x0, y0, x1, y1 = box
    width, height = x1 - x0, y1 - y0
    stroke = 1 if height < 40 else 2
    f = fitted_font(text, width - 2 * stroke - 4, height - 2 * stroke, largest or height * 0.6)
    centre = ((x0 + x1) / 2, (y0 + y1) / 2)
    draw.text(centre, text, font=f, fill=fill, anchor="mm", stroke_width=stroke, stroke_fill=outline)


def vertical_gradient(size, top, bottom, alpha=255):
    ramp = Image.linear_gradient("L").resize(size, Image.BILINEAR)  # 0 at the top, 255 at the bottom
    return Image.composite(Image.new("RGBA", size, tuple(bottom) + (alpha,)),
                           Image.new("RGBA", size, tuple(top) + (alpha,)), ramp)


def rounded_mask(size, radius, ellipse=False):
    mask = Image.new("L", size, 0)
    d = ImageDraw.Draw(mask)
    box = (0, 0, size[0] - 1, size[1] - 1)
    if ellipse:
        d.ellipse(box, fill=255)
    else:
        d.rounded_rectangle(box, radius=radius, fill=255)
    return mask


def filled_shape(size, top, bottom, border, ellipse=False, alpha=255, border_width=2):
    """A gradient-filled rounded panel (or ellipse) with a border."""
    w, h = size
    radius = max(2, min(w, h) // 4, 0) if min(w, h) < 60 else min(24, min(w, h) // 4)
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    body = vertical_gradient(size, top, bottom, alpha)
    image.paste(body, (0, 0), rounded_mask(size, radius, ellipse))
    d = ImageDraw.Draw(image)
    box = (0, 0, w - 1, h - 1)
    if border_width:
        if ellipse:
            d.ellipse(box, outline=tuple(border) + (255,), width=border_width)
        else:
            d.rounded_rectangle(box, radius=radius, outline=tuple(border) + (255,), width=border_width)
    return image


def state_colours(base, state):
    """Top, bottom, border and text colours of a control in a state."""
    if state == "d":
        g = grey(base)
        return shade(g, 1.1), shade(g, 0.85), shade(g, 0.6), (200, 200, 200)
    if state == "p":
        return shade(base, 0.55), shade(base, 0.75), shade(base, 0.35), (225, 225, 225)
    if state == "s":
        return shade(base, 1.35), shade(base, 1.0), (255, 215, 0), (255, 255, 255)
    return shade(base, 1.3), shade(base, 0.85), shade(base, 0.5), (255, 255, 255)


def control(size, text, state, key, ellipse=False):
    base = rgb(ROLE_HUES.get(text, hue_of(key)), 0.65, 0.85)
    top, bottom, border, ink = state_colours(base, state)
    width = 4 if state == "s" else 2
    image = filled_shape(size, top, bottom, border, ellipse=ellipse, border_width=width)
    d = ImageDraw.Draw(image)
    w, h = size
    offset = 2 if state == "p" else 0
    inset = w * 0.15 if ellipse else 6
    caption(d, (inset + offset, 2 + offset, w - inset + offset, h - 2 + offset), text, fill=ink)
    return image


def panel(size, text, state, key, centred=False, light=False):
    """A dialog or card panel: the title in a band at the top, or large in the middle. A light
    panel is pale, for dark text drawn on it."""
    if light:
        base = rgb(hue_of(text or key), 0.12, 0.78)
    else:
        base = theme_of(key) or rgb(hue_of(text or key), 0.35, 0.35)
    if state == "s":
        base = shade(base, 1.3)
    border = (255, 215, 0) if state == "s" else shade(base, 2.2)
    width = 6 if state == "s" else 3
    image = filled_shape(size, shade(base, 1.3), shade(base, 0.7), border, alpha=235, border_width=width)
    d = ImageDraw.Draw(image)
    w, h = size
    if centred or h <= 80:
        caption(d, (12, 8, w - 12, h - 8), text, fill=(255, 240, 200), largest=min(h * 0.6, 72))
    else:
        band = max(30, min(64, h // 4))
        caption(d, (8, 4, w - 8, band - 2), text, fill=(255, 240, 200))
    return image


def room_card(size, text, state, key):
    """A room card of the room list: the room's class in the top band and the words that go
    with the three numbers the screen writes on it (its minimum enter score ends left of
    "入场", its cell score follows "底注", its online count follows "在线")."""
    image = panel(size, text, "s" if state == "p" else state, key)
    d = ImageDraw.Draw(image)
    w, h = size
    f = font(h * 0.055)
    for word, x, y, anchor in (("入场", 0.617, 0.466, "lm"), ("底注", 0.472, 0.595, "rm"), ("在线", 0.517, 0.78, "rm")):
        d.text((w * x, h * y), word, font=f, fill=(235, 235, 225), anchor=anchor, stroke_width=1, stroke_fill=(0, 0, 0))
    return image


def form_fields(image, fields):
    """Draws on a panel, in place, what tells a player its parts: each field is a sunken box
    ("box": centre x, centre y, width, height) or a text ("label", "at": x, y, "align": "left"
    starts the text at x, "right" ends it there). Points count from the bottom-left corner, as
    the screens place their children."""
    d = ImageDraw.Draw(image)
    h = image.size[1]
    for field in fields:
        field = dict(field)
        if "box" in field:
            cx, cy, bw, bh = field["box"]
            top = h - cy - bh / 2
            d.rounded_rectangle((cx - bw / 2, top, cx + bw / 2, top + bh), radius=8, fill=(20, 20, 30, 230),
                                outline=(200, 200, 210), width=2)
        if "label" in field:
            x, y = field["at"]
            text = field["label"]
            face = font(30)
            left, top, right, bottom = face.getbbox(text)
            start = x if field.get("align", "left") == "left" else x - (right - left)
            d.text((start - left, h - y - (bottom - top) / 2 - top), text, font=face, fill=(255, 240, 200),
                   stroke_width=2, stroke_fill=(0, 0, 0))


def shade_frame(size, key):
    """Masks and shades: translucent black (white for a "white" name), fading for left/right."""
    w, h = size
    colour = (255, 255, 255) if "white" in key else (0, 0, 0)
    if "left" in key or "right" in key:
        # Opaque at its own edge, clear towards the middle.
        ramp = Image.new("L", (2, 1))
        ramp.putdata([200, 0] if "left" in key else [0, 200])
        alpha = ramp.resize(size, Image.BILINEAR)
    else:
        alpha = Image.new("L", size, 200 if "white" in key else 150)
    image = Image.new("RGBA", size, colour + (0,))
    image.putalpha(alpha)
    return image


def text_label(size, text, key):
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    fill = rgb(hue_of(key), 0.35, 1.0)
    caption(d, (2, 2, size[0] - 2, size[1] - 2), text, fill=fill, largest=size[1] * 0.75, outline=(40, 20, 0))
    return image


def chip(size, text, state, key):
    value_hue = hue_of(text)
    base = rgb(value_hue, 0.75, 0.85) if state != "d" else (130, 130, 130)
    if state == "p":
        base = shade(base, 0.6)
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    d.ellipse((0, 0, w - 1, h - 1), fill=base + (255,), outline=(255, 215, 0, 255) if state == "s" else (255, 255, 255, 255),
              width=4 if state == "s" else 2)
    ring = max(3, w // 8)
    d.ellipse((ring, ring, w - 1 - ring, h - 1 - ring), outline=(255, 255, 255, 200), width=max(1, w // 24))
    caption(d, (ring + 1, ring + 1, w - ring - 1, h - ring - 1), text, fill=(255, 255, 255))
    return image


def dot(size, state):
    colours = {"n": (150, 150, 150), "p": (230, 230, 230), "s": (255, 200, 40), "d": (90, 90, 90)}
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    d.ellipse((0, 0, size[0] - 1, size[1] - 1), fill=colours.get(state, (255, 255, 255)) + (255,),
              outline=(60, 60, 60, 255) if size[0] > 12 else None, width=2 if size[0] > 12 else 0)
    return image


def bar(size, fill, border):
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    d.rounded_rectangle((0, 0, size[0] - 1, size[1] - 1), radius=size[1] // 2, fill=fill + (255,),
                        outline=border + (255,), width=2)
    return image


def check(size, text):
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    w, h = size
    d.rounded_rectangle((1, 1, w - 2, h - 2), radius=6, fill=(250, 250, 250, 255), outline=(80, 80, 80, 255), width=3)
    if text:
        d.line([(w * 0.22, h * 0.52), (w * 0.42, h * 0.74), (w * 0.8, h * 0.28)], fill=(20, 150, 40, 255),
               width=max(3, w // 8), joint="curve")
    return image


def anim(size, text, key, index):
    """One animation frame: the caption on a badge whose hue and bar move with the frame number."""
    base = rgb(hue_of(key) + index * 0.07, 0.7, 0.8)
    image = filled_shape(size, shade(base, 1.25), shade(base, 0.8), (255, 255, 255), alpha=230)
    d = ImageDraw.Draw(image)
    w, h = size
    progress = (index % 8 + 1) / 8.0
    d.rectangle((6, h - 8, 6 + int((w - 12) * progress), h - 4), fill=(255, 255, 255, 255))
    caption(d, (4, 2, w - 4, h - 10), text)
    return image


def avatar(size, text):
    w, h = size
    colour = (230, 120, 170) if text == "女" else (70, 130, 220)
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    d.ellipse((0, 0, w - 1, h - 1), fill=colour + (255,), outline=(255, 255, 255, 255), width=3)
    d.ellipse((w * 0.33, h * 0.16, w * 0.67, h * 0.5), fill=(255, 225, 190, 255))
    d.pieslice((w * 0.18, h * 0.52, w * 0.82, h * 1.15), 180, 360, fill=(255, 255, 255, 200))
    caption(d, (w * 0.3, h * 0.55, w * 0.7, h * 0.92), text, fill=colour, outline=(255, 255, 255))
    return image


def table(size, text, key):
    """A table background: the theme's felt with a lighter oval and the table's name."""
    colour = theme_of(key) or (30, 100, 60)
    w, h = size
    image = vertical_gradient(size, shade(colour, 0.7), shade(colour, 0.35))
    d = ImageDraw.Draw(image)
    d.ellipse((w * 0.08, h * 0.18, w * 0.92, h * 0.86), fill=shade(colour, 1.0) + (255,),
              outline=(200, 170, 90, 255), width=8)
    caption(d, (w * 0.3, h * 0.02, w * 0.7, h * 0.12), text, fill=(255, 255, 255, 150))
    return image


def area(size, text, key):
    colour = theme_of(key) or (60, 60, 60)
    image = filled_shape(size, shade(colour, 1.6), shade(colour, 1.2), (255, 230, 150), alpha=170)
    caption(ImageDraw.Draw(image), (4, 4, size[0] - 4, size[1] - 4), text, largest=min(size) * 0.4)
    return image


def light(size, text, key):
    colour = theme_of(key) or (255, 255, 255)
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    for i in range(6):
        d.rounded_rectangle((i * 3, i * 3, w - 1 - i * 3, h - 1 - i * 3), radius=16,
                            outline=shade(colour, 1.8) + (255 - i * 40,), width=3)
    caption(d, (w * 0.2, h * 0.4, w * 0.8, h * 0.6), text, fill=shade(colour, 2.0))
    return image


def dice(size, pips):
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    d.rounded_rectangle((1, 1, w - 2, h - 2), radius=w // 6, fill=(250, 250, 245, 255), outline=(60, 60, 60, 255), width=2)
    spots = {1: [(0.5, 0.5)], 2: [(0.28, 0.28), (0.72, 0.72)], 3: [(0.25, 0.25), (0.5, 0.5), (0.75, 0.75)],
             4: [(0.28, 0.28), (0.72, 0.28), (0.28, 0.72), (0.72, 0.72)],
             5: [(0.26, 0.26), (0.74, 0.26), (0.5, 0.5), (0.26, 0.74), (0.74, 0.74)],
             6: [(0.28, 0.22), (0.72, 0.22), (0.28, 0.5), (0.72, 0.5), (0.28, 0.78), (0.72, 0.78)]}
    r = w * 0.09
    for x, y in spots.get(pips, []):
        colour = (200, 20, 20) if pips in (1, 4) else (20, 20, 20)
        d.ellipse((x * w - r, y * h - r, x * w + r, y * h + r), fill=colour + (255,))
    return image


def card_blank(size):
    """A white card with a thin border, and a pen on it."""
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    d.rounded_rectangle((0, 0, w - 1, h - 1), radius=max(3, w // 10), fill=(252, 252, 248, 255),
                        outline=(90, 90, 90, 255), width=1)
    return image, d


def card_back(size):
    w, h = size
    image, d = card_blank(size)
    d.rounded_rectangle((3, 3, w - 4, h - 4), radius=max(2, w // 12), fill=(40, 70, 160, 255))
    step = max(4, w // 8)
    for x in range(-h, w, step):
        d.line([(x, 3), (x + h, h - 3)], fill=(90, 120, 210, 255), width=1)
    d.rounded_rectangle((3, 3, w - 4, h - 4), radius=max(2, w // 12), outline=(250, 250, 250, 255), width=2)
    return image


def tile_back(size):
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    d.rounded_rectangle((0, 0, w - 1, h - 1), radius=max(3, w // 8), fill=(30, 120, 70, 255), outline=(10, 60, 30, 255), width=2)
    d.rounded_rectangle((w * 0.18, h * 0.15, w * 0.82, h * 0.85), radius=3, outline=(120, 200, 150, 255), width=2)
    return image


def dots(size, lit):
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    r = min(h, w / 4) * 0.35
    for i in range(4):
        x = w * (i + 0.5) / 4
        colour = (255, 255, 255, 255) if i < lit else (255, 255, 255, 70)
        d.ellipse((x - r, h / 2 - r, x + r, h / 2 + r), fill=colour)
    return image


def spinner(size):
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    for i in range(12):
        d.arc((4, 4, w - 5, h - 5), i * 30, i * 30 + 18, fill=(255, 255, 255, 40 + i * 18), width=max(4, w // 10))
    return image


def cell(size):
    image = Image.new("RGBA", size, (255, 255, 255, 30))
    ImageDraw.Draw(image).rectangle((0, 0, size[0] - 1, size[1] - 1), outline=(255, 255, 255, 160), width=1)
    return image


def swatch(size, text, state, key):
    colour = theme_of(key) or (128, 128, 128)
    top, bottom, border, _ = state_colours(colour, "s" if state == "p" else "n")
    image = filled_shape(size, top, bottom, (255, 255, 255) if state == "p" else border,
                         border_width=3 if state == "p" else 1)
    caption(ImageDraw.Draw(image), (2, 2, size[0] - 2, size[1] - 2), text)
    return image


def _control_key(key):
    return key.rstrip("0123456789_")


# look -> drawing of (size, caption, state, key without extension, frame number)
DRAWERS = {
    "button": lambda s, t, st, k, i: control(s, t, st, _control_key(k)),
    "round": lambda s, t, st, k, i: control(s, t, st, _control_key(k), ellipse=True),
    "tag": lambda s, t, st, k, i: control(s, t, "n", k),
    "panel": lambda s, t, st, k, i: panel(s, t, st, k),
    "lightpanel": lambda s, t, st, k, i: panel(s, t, st, k, light=True),
    "selected": lambda s, t, st, k, i: panel(s, t, "s", k, centred=True),
    "title": lambda s, t, st, k, i: panel(s, t, st, k, centred=True),
    "roomcard": lambda s, t, st, k, i: room_card(s, t, st, k),
    "shade": lambda s, t, st, k, i: shade_frame(s, k),
    "text": lambda s, t, st, k, i: text_label(s, t, k),
    "chip": lambda s, t, st, k, i: chip(s, t, st, k),
    "chipbutton": lambda s, t, st, k, i: chip(s, t, st, k),
    "marker": lambda s, t, st, k, i: chip(s, t, "n", k),
    "dot": lambda s, t, st, k, i: dot(s, st),
    "track": lambda s, t, st, k, i: bar(s, (40, 40, 50), (120, 120, 130)),
    "progress": lambda s, t, st, k, i: bar(s, (60, 170, 250), (200, 230, 255)),
    "check": lambda s, t, st, k, i: check(s, t),
    "anim": lambda s, t, st, k, i: anim(s, t, _control_key(k), i),
    "avatar": lambda s, t, st, k, i: avatar(s, t),
    "table": lambda s, t, st, k, i: table(s, t, k),
    "area": lambda s, t, st, k, i: area(s, t, k),
    "light": lambda s, t, st, k, i: light(s, t, k),
    "dice": lambda s, t, st, k, i: dice(s, int(t)),
    "cardback": lambda s, t, st, k, i: card_back(s),
    "tileback": lambda s, t, st, k, i: tile_back(s),
    "dots": lambda s, t, st, k, i: dots(s, int(t)),
    "spinner": lambda s, t, st, k, i: spinner(s),
    "cell": lambda s, t, st, k, i: cell(s),
    "swatch": lambda s, t, st, k, i: swatch(s, t, st, k),
}


def draw(look, size, text, state, name, index=0):
    """The picture of one frame."""
    if look not in DRAWERS:
        raise ValueError("unknown look %r of frame %s" % (look, name))
    return DRAWERS[look](size, text, state, name.rsplit(".", 1)[0], index)
