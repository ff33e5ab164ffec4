"""File formats the generator writes: the ".pvr.ccz" texture container, the frame plists the
engine's frame loader reads (format 2) and a tiny MP3."""
import struct
import zlib

from PIL import Image

PVR_VERSION = 0x03525650
PVR_PREMULTIPLIED = 0x02
PVR_RGBA8888 = b"rgba\x08\x08\x08\x08"


def pvr_ccz(image):
    """A "CCZ!" container (zlib) around a PVR v3 file of premultiplied RGBA8888 pixels."""
    w, h = image.size
    header = struct.pack("<II", PVR_VERSION, PVR_PREMULTIPLIED) + PVR_RGBA8888 + \
        struct.pack("<9I", 0, 0, h, w, 1, 1, 1, 1, 0)
    pvr = header + image.convert("RGBa").tobytes()
    return b"CCZ!" + struct.pack(">HHII", 0, 2, 0, len(pvr)) + zlib.compress(pvr, 6)


def read_pvr_ccz(data):
    """The straight-alpha picture of a container written by pvr_ccz (for previews and tests)."""
    if data[:4] != b"CCZ!":
        raise ValueError("not a CCZ! container")
    compression, version, _, length = struct.unpack(">HHII", data[4:16])
    if compression != 0 or version != 2:
        raise ValueError("unsupported CCZ container")
    pvr = zlib.decompress(data[16:])
    if len(pvr) != length or len(pvr) < 52:
        raise ValueError("CCZ length mismatch")
    version, flags = struct.unpack("<II", pvr[:8])
    fields = struct.unpack("<9I", pvr[16:52])
    height, width = fields[2], fields[3]
    if version != PVR_VERSION or pvr[8:16] != PVR_RGBA8888 or len(pvr) != 52 + width * height * 4:
        raise ValueError("not an RGBA8888 PVR v3 file")
    return Image.frombytes("RGBa", (width, height), pvr[52:]).convert("RGBA")


def frame_plist(placed, texture, size):
    """Frames as the frame loader reads them: format 2, one dictionary per frame, sorted names."""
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
    return '\n'.join(out).encode("utf-8")


def silent_mp3(frames=4):
    """MPEG-1 Layer III frames, 128 kbit/s, 44.1 kHz, mono, whose side information is all zero:
    a valid stream that decodes to about 0.1 s of silence. No encoder is needed."""
    header = bytes([0xFF, 0xFB, 0x90, 0xC0])
    frame_length = 144 * 128000 // 44100  # 417 bytes, no padding
    return (header + bytes(frame_length - len(header))) * frames
