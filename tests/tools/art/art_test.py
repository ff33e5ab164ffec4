"""The generated stand-in art: it covers every name the client code asks for, matches the
manifest, is written in the agreed formats, and is the same bytes on every run."""
import os
import plistlib
import re
import struct
import sys
import tempfile
import unittest
import zlib

SOURCE = os.environ.get("PLAZA_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "../../..")))
ART = os.environ.get("PLAZA_ART_DIR", os.path.join(SOURCE, "build", "resources"))
sys.path.insert(0, os.path.join(SOURCE, "tools", "art"))

import containers  # noqa: E402
import generate  # noqa: E402
import manifest as manifest_io  # noqa: E402

from PIL import Image  # noqa: E402

MANIFEST = os.path.join(SOURCE, "tools", "art", "manifest.json")
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def code_literals(root):
    """String literals of the client code (C++ sources and headers under root)."""
    for directory, _, files in os.walk(root):
        for name in sorted(files):
            if name.endswith((".cpp", ".h")):
                with open(os.path.join(directory, name), encoding="utf-8", errors="replace") as f:
                    for literal in LITERAL.findall(f.read()):
                        yield os.path.join(directory, name), literal


def as_pattern(name):
    """A printf-style name ("chip%d.png", "%s_show_player_%d.png") as a regular expression."""
    parts = re.split(r"(%[-+ #0-9.]*[ldiusx]+)", name)
    return re.compile("".join(".+?" if p.startswith("%") else re.escape(p) for p in parts) + "$")


def covered(name, known):
    if "%" not in name:
        return name in known
    pattern = as_pattern(name)
    return any(pattern.match(k) for k in known)


class ArtTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.manifest = manifest_io.load(MANIFEST)
        cls.frames = manifest_io.frame_names(cls.manifest)
        cls.files = manifest_io.file_names(cls.manifest)
        cls.sounds = set(manifest_io.sound_paths(cls.manifest))

    def test_every_picture_and_sound_the_code_names_is_made(self):
        missing = []
        for path, literal in code_literals(os.path.join(SOURCE, "Classes")):
            if literal.startswith("sounds/"):
                ok = any(s.startswith(literal) for s in self.sounds) if literal.endswith("/") \
                    else covered(literal, self.sounds)
            elif literal.endswith((".png", ".jpg", ".pvr.ccz")):
                ok = covered(literal, self.files) or ("/" not in literal and covered(literal, self.frames))
            else:
                continue
            if not ok:
                missing.append("%s: %s" % (os.path.relpath(path, SOURCE), literal))
        self.assertEqual(missing, [])

    def test_the_name_check_sees_families_and_files(self):
        self.assertTrue(covered("chip%d.png", self.frames))
        self.assertTrue(covered("%s_show_player_%d.png", self.frames))
        self.assertTrue(covered("sounds/zhajinhua/%s_%s%d.mp3", self.sounds))
        self.assertFalse(covered("chip%d.jpg", self.frames))
        self.assertFalse(covered("btn_no_such01.png", self.frames))

    def test_the_output_holds_what_the_manifest_lists(self):
        for relative in sorted(self.files | self.sounds):
            self.assertTrue(os.path.isfile(os.path.join(ART, relative)), relative)
        for relative in sorted(self.sounds):
            with open(os.path.join(ART, relative), "rb") as f:
                sound = f.read()
            # Whole MPEG-1 Layer III frames of 417 bytes (128 kbit/s, 44.1 kHz, mono).
            self.assertEqual(len(sound) % 417, 0, relative)
            self.assertTrue(all(sound[i:i + 4] == b"\xff\xfb\x90\xc0" for i in range(0, len(sound), 417)), relative)
        for sheet in sorted(self.manifest["sheets"]):
            with open(os.path.join(ART, sheet), "rb") as f:
                plist = plistlib.load(f)
            self.assertEqual(plist["metadata"]["format"], 2)
            self.assertEqual(plist["metadata"]["textureFileName"], self.manifest["sheets"][sheet]["texture"])
            expected = {name: size for name, size, *_ in manifest_io.sheet_frames(self.manifest, sheet)}
            self.assertEqual(set(plist["frames"]), set(expected), sheet)
            for name, frame in plist["frames"].items():
                self.assertEqual(frame["sourceSize"], "{%d,%d}" % expected[name], name)

    def test_glyph_images_are_glyph_size_times_glyph_count(self):
        for item in self.manifest["glyph_images"]:
            with Image.open(os.path.join(ART, item["file"])) as image:
                self.assertEqual(image.size, (item["glyph"][0] * item["count"], item["glyph"][1]), item["file"])
        self.assertEqual(generate.grids.glyph_characters("/", 12, "-"), ["-"] + list("0123456789") + ["."])
        self.assertEqual(generate.grids.glyph_characters("+", 15, "+")[:5], ["+", ",", "-", ".", "+"])

    def test_the_texture_container_has_the_agreed_layout(self):
        path = os.path.join(ART, "vm_public", "pub_plaza.pvr.ccz")
        with open(path, "rb") as f:
            data = f.read()
        magic, compression, version, reserved, length = struct.unpack(">4sHHII", data[:16])
        self.assertEqual((magic, compression, version, reserved), (b"CCZ!", 0, 2, 0))
        pvr = zlib.decompress(data[16:])
        self.assertEqual(len(pvr), length)
        fields = struct.unpack("<II8s9I", pvr[:52])
        self.assertEqual(fields[:5], (0x03525650, 2, b"rgba\x08\x08\x08\x08", 0, 0))
        height, width = fields[5], fields[6]
        self.assertEqual(fields[7:], (1, 1, 1, 1, 0))
        self.assertEqual(len(pvr), 52 + width * height * 4)
        pixels = pvr[52:]
        # Premultiplied: no colour channel above its alpha.
        for i in range(0, len(pixels), 4 * 97):
            r, g, b, a = pixels[i:i + 4]
            self.assertLessEqual(max(r, g, b), a)

    def test_pressed_and_disabled_frames_look_different(self):
        def crop(sheet, texture, name):
            with open(os.path.join(ART, sheet), "rb") as f:
                frame = plistlib.load(f)["frames"][name]["frame"]
            x, y, w, h = map(int, re.findall(r"-?\d+", frame))
            with open(os.path.join(ART, os.path.dirname(sheet), texture), "rb") as f:
                return containers.read_pvr_ccz(f.read()).crop((x, y, x + w, y + h)).convert("RGB")

        def mean(image):
            pixels = list(image.getdata())
            return [sum(p[i] for p in pixels) / len(pixels) for i in range(3)]

        sheet, texture = "vm_texas_poker/plist_button.plist", "plist_button.pvr.ccz"
        normal = mean(crop(sheet, texture, "btn_call_1.png"))
        pressed = mean(crop(sheet, texture, "btn_call_2.png"))
        disabled = mean(crop(sheet, texture, "btn_call_3.png"))
        self.assertLess(sum(pressed), sum(normal) * 0.8)
        self.assertLess(max(disabled) - min(disabled), 8)  # grey
        self.assertGreater(max(normal) - min(normal), 40)  # coloured

    def test_a_second_run_writes_the_same_bytes_and_removes_only_its_own_stale_files(self):
        with tempfile.TemporaryDirectory() as out:
            for name in ("foreign.txt", "stale.png"):
                with open(os.path.join(out, name), "w") as f:
                    f.write("x")
            with open(os.path.join(out, generate.Output.LIST), "w") as f:
                f.write("stale.png\n")
            written = generate.generate(MANIFEST, out)
            self.assertTrue(os.path.exists(os.path.join(out, "foreign.txt")))
            self.assertFalse(os.path.exists(os.path.join(out, "stale.png")))
            self.assertGreater(len(written), 400)
            for path in sorted(written):
                relative = os.path.relpath(path, out)
                with open(path, "rb") as a, open(os.path.join(ART, relative), "rb") as b:
                    self.assertTrue(a.read() == b.read(), relative)


if __name__ == "__main__":
    unittest.main()
