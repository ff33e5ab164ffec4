"""The grid images the client cuts by cell: the card sheets (13 x 5), the mahjong tile sheets
(9 x 4) and the glyph images of the number labels."""
from PIL import Image, ImageDraw

import looks

# Suit index (high nibble of a card byte) -> symbol and colour.
SUITS = [("♦", (200, 20, 30)), ("♣", (20, 20, 20)), ("♥", (200, 20, 30)), ("♠", (20, 20, 20))]
RANKS = ["A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"]


def _card(size, rank, suit):
    symbol, colour = SUITS[suit]
    image, d = looks.card_blank(size)
    w, h = size
    corner = looks.fitted_font(rank, w * 0.42, h * 0.26, h * 0.26)
    d.text((w * 0.06, h * 0.03), rank, font=corner, fill=colour + (255,), anchor="la")
    d.text((w * 0.94, h * 0.97), rank, font=corner, fill=colour + (255,), anchor="rd")
    small = looks.font(h * 0.16)
    d.text((w * 0.1, h * 0.3), symbol, font=small, fill=colour + (255,), anchor="la")
    d.text((w * 0.52, h * 0.54), symbol, font=looks.font(h * 0.36), fill=colour + (255,), anchor="mm")
    return image


def _special(size, kind):
    w, h = size
    if kind == "back":
        return looks.card_back(size)
    image, d = looks.card_blank(size)
    if kind == "disabled":
        d.rounded_rectangle((0, 0, w - 1, h - 1), radius=max(3, w // 10), fill=(150, 150, 150, 255),
                            outline=(90, 90, 90, 255))
        d.line([(w * 0.2, h * 0.2), (w * 0.8, h * 0.8)], fill=(90, 90, 90, 255), width=max(3, w // 12))
        d.line([(w * 0.8, h * 0.2), (w * 0.2, h * 0.8)], fill=(90, 90, 90, 255), width=max(3, w // 12))
        looks.caption(d, (0, h * 0.38, w, h * 0.62), "禁用", fill=(235, 235, 235))
    elif kind == "damaged":
        d.line([(w * 0.3, 0), (w * 0.55, h * 0.35), (w * 0.4, h * 0.55), (w * 0.7, h)], fill=(120, 60, 20, 255),
               width=max(2, w // 20))
        looks.caption(d, (0, h * 0.38, w, h * 0.62), "损坏", fill=(170, 80, 20), outline=(255, 255, 255))
    else:
        big = kind == "big_joker"
        colour = (200, 20, 30) if big else (20, 20, 20)
        looks.caption(d, (w * 0.1, h * 0.15, w * 0.9, h * 0.5), "大王" if big else "小王", fill=colour,
                      outline=(255, 255, 255))
        looks.caption(d, (w * 0.08, h * 0.55, w * 0.92, h * 0.8), "JOKER", fill=colour, outline=(255, 255, 255))
    return image


def card_sheet(cell):
    """13 columns x 5 rows: rows 0..3 the suits by card byte (column = face - 1), row 4 the back,
    the disabled card, the damaged card, the small joker (0x4E) and the big joker (0x4F)."""
    w, h = cell
    sheet = Image.new("RGBA", (w * 13, h * 5), (0, 0, 0, 0))
    inner = (w - 2, h - 2)
    for suit in range(4):
        for column, rank in enumerate(RANKS):
            sheet.paste(_card(inner, rank, suit), (column * w + 1, suit * h + 1))
    for column, kind in enumerate(["back", "disabled", "damaged", "small_joker", "big_joker"]):
        sheet.paste(_special(inner, kind), (column * w + 1, 4 * h + 1))
    return sheet


NUMERALS = "一二三四五六七八九"
SUIT_WORDS = [("万", (190, 20, 20)), ("条", (20, 130, 60)), ("筒", (30, 70, 180))]
HONOURS = [("东", (20, 20, 20)), ("南", (20, 20, 20)), ("西", (20, 20, 20)), ("北", (20, 20, 20)),
           ("中", (190, 20, 20)), ("发", (20, 130, 60)), ("白", (30, 70, 180)), ("春", (200, 110, 20)),
           ("夏", (200, 110, 20))]


def _tile(size, top, bottom, colour):
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    d.rounded_rectangle((0, 0, w - 1, h - 1), radius=max(3, w // 7), fill=(30, 120, 70, 255))
    d.rounded_rectangle((0, 0, w - 1, h - 1 - max(3, h // 12)), radius=max(3, w // 7), fill=(250, 246, 230, 255),
                        outline=(120, 110, 90, 255), width=1)
    face_bottom = h - max(3, h // 12)
    if bottom:
        half = face_bottom / 2
        looks.caption(d, (1, 1, w - 1, half + 1), top, fill=colour, outline=(250, 246, 230), largest=half)
        looks.caption(d, (1, half - 1, w - 1, face_bottom - 1), bottom, fill=colour, outline=(250, 246, 230),
                      largest=half)
    else:
        looks.caption(d, (2, 2, w - 2, face_bottom - 2), top, fill=colour, outline=(250, 246, 230))
    return image


def tile_sheet(cell):
    """9 columns x 4 rows: the cell of tile t is column (t & 0x0F) - 1, row t >> 4."""
    w, h = cell
    sheet = Image.new("RGBA", (w * 9, h * 4), (0, 0, 0, 0))
    inner = (w - 2, h - 2)
    for row, (word, colour) in enumerate(SUIT_WORDS):
        for column in range(9):
            top = NUMERALS[column] if row == 0 else str(column + 1)
            sheet.paste(_tile(inner, top, word, colour), (column * w + 1, row * h + 1))
    for column, (word, colour) in enumerate(HONOURS):
        sheet.paste(_tile(inner, word, "", colour), (column * w + 1, 3 * h + 1))
    return sheet


def glyph_characters(first, count, sign):
    """The glyphs of a number font in order from its first character; ':' draws the decimal
    point and '/' the sign of a signed font."""
    shown = []
    for code in range(ord(first), ord(first) + count):
        ch = chr(code)
        shown.append({":": ".", "/": sign}.get(ch, ch))
    return shown


def glyph_image(glyph, first, count, colour, sign="+"):
    w, h = glyph
    image = Image.new("RGBA", (w * count, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    fill = tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))
    for i, ch in enumerate(glyph_characters(first, count, sign)):
        looks.caption(d, (i * w, 0, (i + 1) * w, h), ch, fill=fill, largest=h * 0.95, outline=(40, 20, 0))
    return image
