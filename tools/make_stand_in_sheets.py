#!/usr/bin/env python3
"""Writes the stand-in sprite sheets of the first screens: frame files (XML plists, format 2)
whose frames have the sizes listed below, packed in rows on a texture that is not shipped
(the engine makes a virtual texture of the declared size), and the logon background picture.

Run from anywhere: python3 tools/make_stand_in_sheets.py. The output is deterministic.
"""
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "resources")


def pair(name, count, size, first=1, digits=2):
    """Frames name01.png .. (or name1.png ..) of one size."""
    form = "%s%0" + str(digits) + "d.png" if digits else "%s%d.png"
    return [(form % (name, i), size) for i in range(first, first + count)]


# Frame files: path -> (texture file name next to it, [(frame name, (w, h)), ...]).
SHEETS = {
    "vm_public/pub_plaza.plist": ("pub_plaza.pvr.ccz", [
        ("btn_pub_close_1.png", (80, 80)), ("btn_pub_close_2.png", (80, 80)),
        ("btn_pub_ok_1.png", (200, 70)), ("btn_pub_ok_2.png", (200, 70)),
        ("btn_pub_big_ok_1.png", (260, 80)), ("btn_pub_big_ok_2.png", (260, 80)),
        ("btn_pub_return_1.png", (100, 100)), ("btn_pub_return_2.png", (100, 100)),
    ]),
    "vm_plaza/plist/logonscene.plist": ("logonscene.pvr.ccz", [
        ("btn_login_quick01.png", (300, 100)), ("btn_login_quick02.png", (300, 100)),
        ("btn_sign_up_quick01.png", (300, 100)), ("btn_sign_up_quick02.png", (300, 100)),
        ("btn_resetting_01.png", (200, 60)), ("btn_resetting_02.png", (200, 60)),
        ("btn_login_no_check.png", (40, 40)), ("btn_login_checked.png", (40, 40)),
        ("online_custom_service_1.png", (120, 120)), ("online_custom_service_2.png", (120, 120)),
        ("bg_mark.png", (1440, 900)), ("bg_quick_sign_up.png", (800, 500)),
        ("btn_reg_checked.png", (40, 40)), ("btn_reg_no_checked.png", (40, 40)),
    ]),
    # The logon animation: eight frames over two files.
    "vm_plaza/animation/velmora_login_1.plist": ("velmora_login_1.pvr.ccz", pair("velmora_login", 4, (400, 300))),
    "vm_plaza/animation/velmora_login_2.plist": ("velmora_login_2.pvr.ccz",
                                                 pair("velmora_login", 4, (400, 300), first=5)),
    "vm_plaza/plist/modeLayer.plist": ("modeLayer.pvr.ccz",
        [("BT_Img_Game_%d.png" % i, (380, 400)) for i in range(8)] +
        [("BT_Img_Sel_%d.png" % i, (380, 400)) for i in range(8)] + [
        ("BT_Img_mask_for_fade_left.png", (200, 400)), ("BT_Img_mask_for_fade_right.png", (200, 400)),
        ("slider_logo_normal.png", (30, 30)), ("slider_logo_clicked.png", (30, 30)),
        ("slider_logo_selected.png", (30, 30)), ("bg_slider.png", (300, 40)),
        ("btn_deposit01.png", (120, 120)), ("btn_deposit02.png", (120, 120)),
        ("btn_load_money01.png", (120, 120)), ("btn_load_money02.png", (120, 120)),
        ("btn_exchange01.png", (120, 120)), ("btn_exchange02.png", (120, 120)),
        ("btn_services01.png", (120, 120)), ("btn_services02.png", (120, 120)),
        ("btn_setting01.png", (120, 120)), ("btn_setting02.png", (120, 120)),
        ("btn_event01.png", (120, 120)), ("btn_event02.png", (120, 120)),
        ("btn_mode_mask_white_gap.png", (1440, 20)),
    ]),
}


def pack(frames, max_width=2048):
    """Rows left to right, 2 pixels apart; returns positions and the power-of-two texture size."""
    x = y = row_height = 0
    placed = []
    width_used = 0
    for name, (w, h) in frames:
        if x > 0 and x + w > max_width:
            x, y, row_height = 0, y + row_height + 2, 0
        placed.append((name, x, y, w, h))
        width_used = max(width_used, x + w)
        x += w + 2
        row_height = max(row_height, h)
    height_used = y + row_height

    def pot(n):
        p = 1
        while p < n:
            p *= 2
        return p
    return placed, (pot(width_used), pot(height_used))


def plist(placed, texture, size):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', '<dict>', '\t<key>frames</key>', '\t<dict>']
    for name, x, y, w, h in sorted(placed):
        out += ['\t\t<key>%s</key>' % name, '\t\t<dict>',
                '\t\t\t<key>frame</key>', '\t\t\t<string>{{%d,%d},{%d,%d}}</string>' % (x, y, w, h),
                '\t\t\t<key>offset</key>', '\t\t\t<string>{0,0}</string>',
                '\t\t\t<key>rotated</key>', '\t\t\t<false/>',
                '\t\t\t<key>sourceColorRect</key>', '\t\t\t<string>{{0,0},{%d,%d}}</string>' % (w, h),
                '\t\t\t<key>sourceSize</key>', '\t\t\t<string>{%d,%d}</string>' % (w, h),
                '\t\t</dict>']
    out += ['\t</dict>', '\t<key>metadata</key>', '\t<dict>',
            '\t\t<key>format</key>', '\t\t<integer>2</integer>',
            '\t\t<key>size</key>', '\t\t<string>{%d,%d}</string>' % size,
            '\t\t<key>textureFileName</key>', '\t\t<string>%s</string>' % texture,
            '\t</dict>', '</dict>', '</plist>', '']
    return '\n'.join(out)


def solid_jpeg(width, height, grey):
    """A one-colour greyscale baseline JPEG: every 8 x 8 block is its DC value with no AC
    terms, so two one-symbol Huffman tables suffice and each block after the first costs
    two bits."""
    def segment(marker, data):
        return b'\xff' + bytes([marker]) + struct.pack('>H', len(data) + 2) + data

    quant = bytes([1] * 64)
    dc_value = (grey - 128) * 8  # level shift, 8 x the mean for the DCT's DC term
    category = max(0, abs(dc_value)).bit_length()
    # DC table: code '0' = category 0 (no change), code '10' = the first block's category.
    dc_table = bytes([0]) + bytes([1, 1] + [0] * 14) + bytes([0, category])
    # AC table: code '0' = end of block.
    ac_table = bytes([0x10]) + bytes([1] + [0] * 15) + bytes([0x00])

    bits = []

    def put(value, length):
        for i in range(length - 1, -1, -1):
            bits.append((value >> i) & 1)

    blocks = ((width + 7) // 8) * ((height + 7) // 8)
    for index in range(blocks):
        if index == 0:
            put(0b10, 2)
            amplitude = dc_value if dc_value >= 0 else dc_value + (1 << category) - 1
            put(amplitude, category)
        else:
            put(0, 1)
        put(0, 1)  # end of block
    while len(bits) % 8:
        bits.append(1)
    scan = bytearray()
    for i in range(0, len(bits), 8):
        byte = int(''.join(map(str, bits[i:i + 8])), 2)
        scan.append(byte)
        if byte == 0xff:
            scan.append(0)  # byte stuffing

    return (b'\xff\xd8' +
            segment(0xdb, bytes([0]) + quant) +
            segment(0xc0, bytes([8]) + struct.pack('>HH', height, width) + bytes([1, 1, 0x11, 0])) +
            segment(0xc4, dc_table) +
            segment(0xc4, ac_table) +
            segment(0xda, bytes([1, 1, 0x00, 0, 63, 0])) +
            bytes(scan) + b'\xff\xd9')


def write(relative, data):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mode = 'wb' if isinstance(data, bytes) else 'w'
    with open(path, mode) as f:
        f.write(data)


def main():
    for relative, (texture, frames) in sorted(SHEETS.items()):
        placed, size = pack(frames)
        write(relative, plist(placed, texture, size))
    write("vm_plaza/plist/bg_login.jpg", solid_jpeg(1440, 900, 60))


if __name__ == '__main__':
    main()
