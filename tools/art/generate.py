#!/usr/bin/env python3
"""Generates the stand-in art from the manifest: sprite sheets (texture + frame plist), the
pictures read by file name, the card and tile sheets, the glyph images of the number labels
and the sound files. The output is the same bytes on every run.

usage: generate.py --manifest tools/art/manifest.json --out build/resources [--previews DIR]
"""
import argparse
import math
import os
import re
import sys
from concurrent.futures import ProcessPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import containers  # noqa: E402
import grids  # noqa: E402
import looks  # noqa: E402
import manifest as manifest_io  # noqa: E402

from PIL import Image, ImageDraw  # noqa: E402

PADDING = 2


def pack_shelves(frames, limit):
    """Shelves of at most limit pixels, tallest frames first."""
    order = sorted(frames, key=lambda f: (-f[1][1], -f[1][0], f[0]))
    x = y = shelf = used_w = 0
    placed = []
    for frame in order:
        w, h = frame[1]
        if x > 0 and x + w > limit:
            x, y, shelf = 0, y + shelf + PADDING, 0
        placed.append((frame, x, y))
        used_w = max(used_w, x + w)
        x += w + PADDING
        shelf = max(shelf, h)
    round4 = lambda n: (n + 3) // 4 * 4  # noqa: E731
    return placed, (round4(used_w), round4(y + shelf))


def pack(frames):
    """The smallest texture of a few shelf widths (at most 2048 unless a frame is wider);
    returns placements and the texture size (multiples of 4)."""
    area = sum((w + PADDING) * (h + PADDING) for _, (w, h), *_ in frames)
    widest = max(w for _, (w, h), *_ in frames)
    limits = {widest, max(widest, min(2048, int(math.sqrt(area * 1.15)) + 1))}
    limits.update(n * (widest + PADDING) for n in (2, 3) if n * (widest + PADDING) <= 2048)
    best = None
    for limit in sorted(limits):
        placed, size = pack_shelves(frames, limit)
        if max(size) <= max(2048, widest) and (best is None or size[0] * size[1] < best[1][0] * best[1][1]):
            best = (placed, size)
    return best or pack_shelves(frames, widest)


def frame_index(name):
    match = re.search(r"(\d+)\.\w+$", name)
    return int(match.group(1)) if match else 0


def draw_sheet(plist_path, texture_name, frames):
    names = [f[0] for f in frames]
    duplicates = {n for n in names if names.count(n) > 1}
    if duplicates:
        raise ValueError("%s names %s twice" % (plist_path, sorted(duplicates)))
    placed, size = pack(frames)
    texture = Image.new("RGBA", size, (0, 0, 0, 0))
    for (name, frame_size, look, caption, state, fields), x, y in placed:
        picture = looks.draw(look, frame_size, caption, state, name, frame_index(name))
        looks.form_fields(picture, fields)
        texture.alpha_composite(picture, (x, y))
    plist = containers.frame_plist([(f[0], x, y, f[1][0], f[1][1]) for f, x, y in placed], texture_name, size)
    texture_path = os.path.join(os.path.dirname(plist_path), texture_name)
    return [(plist_path, plist, None), (texture_path, None, texture)]


def draw_job(job):
    """One job of the pool: [(relative path, bytes, picture)], the bytes encoded from the
    picture here (off the main process) when the job drew one; the picture stays only for
    previews of textures."""
    kind, args, with_previews = job
    if kind == "sheet":
        files = draw_sheet(*args)
    elif kind == "background":
        files = [(args[0], None, background(*args[1:]))]
    elif kind == "cards":
        files = [(args[0], None, grids.card_sheet(args[1]))]
    elif kind == "tiles":
        files = [(args[0], None, grids.tile_sheet(args[1]))]
    else:
        files = [(args[0], None, grids.glyph_image(*args[1:]))]
    out = []
    for relative, data, picture in files:
        if picture is not None:
            data = encode(picture, relative)
            keep = with_previews and relative.endswith(".pvr.ccz")
            picture = picture if keep else None
        out.append((relative, data, picture))
    return out


def background(size, caption, hue_key, fields=()):
    """A picture read by file: a diagonal-feeling gradient and the screen's name (none where the
    screen puts a title of its own there), and the form fields of the entry; the hue follows
    hue_key."""
    w, h = size
    hue = looks.hue_of(hue_key)
    image = looks.vertical_gradient(size, looks.rgb(hue, 0.55, 0.55), looks.rgb(hue + 0.08, 0.7, 0.18)).convert("RGB")
    d = ImageDraw.Draw(image)
    for i in range(0, w + h, 60):
        d.line([(i, 0), (i - h, h)], fill=looks.rgb(hue, 0.5, 0.42), width=2)
    looks.caption(d, (w * 0.25, h * 0.04, w * 0.75, h * 0.16), caption, fill=(255, 255, 255))
    looks.form_fields(image, fields)
    return image


def encode(image, path):
    """The bytes of a picture in the format its name says."""
    import io
    buffer = io.BytesIO()
    if path.endswith(".pvr.ccz"):
        return containers.pvr_ccz(image)
    if path.endswith(".jpg"):
        image.convert("RGB").save(buffer, "JPEG", quality=88)
    else:
        image.save(buffer, "PNG", compress_level=6)
    return buffer.getvalue()


class Output:
    def __init__(self, root, previews):
        self.root = root
        self.previews = previews
        self.written = set()

    def write(self, relative, data):
        path = os.path.join(self.root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        old = None
        if os.path.exists(path):
            with open(path, "rb") as f:
                old = f.read()
        if old != data:  # leave unchanged files alone, so their times stay
            with open(path, "wb") as f:
                f.write(data)
        self.written.add(os.path.normpath(path))

    def preview(self, relative, image):
        path = os.path.join(self.previews, relative[:-len(".pvr.ccz")] + ".png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        backdrop = Image.new("RGBA", image.size, (96, 96, 110, 255))
        backdrop.alpha_composite(image)
        backdrop.convert("RGB").save(path)

    LIST = ".generated-files"

    def remove_stale(self):
        """Removes the files an earlier run wrote that this run did not (only those: the folder
        may hold other files), then records this run's files."""
        record = os.path.join(self.root, self.LIST)
        if os.path.exists(record):
            with open(record, encoding="utf-8") as f:
                earlier = {os.path.normpath(os.path.join(self.root, line.rstrip("\n"))) for line in f if line.strip()}
            for path in sorted(earlier - self.written):
                if os.path.isfile(path):
                    os.remove(path)
        listing = "".join(sorted(os.path.relpath(p, self.root) + "\n" for p in self.written))
        with open(record, "w", encoding="utf-8") as f:
            f.write(listing)


def run_jobs(jobs, workers):
    """The jobs run by a few processes (the same bytes as run one by one), or one by one where
    processes cannot be started."""
    try:
        with ProcessPoolExecutor(max_workers=workers) as pool:
            return list(pool.map(draw_job, jobs))
    except (OSError, NotImplementedError):
        return [draw_job(job) for job in jobs]


def jobs_of(manifest, previews):
    jobs = [("sheet", (plist, spec["texture"], manifest_io.sheet_frames(manifest, plist)), previews)
            for plist, spec in sorted(manifest["sheets"].items())]
    jobs += [("background", (item["file"], tuple(item["size"]), item["caption"], item.get("hue_of", item["caption"]),
                               manifest_io.fields_of(item)), False)
             for item in manifest["images"]]
    jobs += [("cards", (item["file"], tuple(item["cell"])), False) for item in manifest["card_sheets"]]
    jobs += [("tiles", (item["file"], tuple(item["cell"])), False) for item in manifest["tile_sheets"]]
    jobs += [("glyphs", (item["file"], tuple(item["glyph"]), item["first"], item["count"], item["colour"],
                         item.get("sign", "+")), False) for item in manifest["glyph_images"]]
    return jobs


def generate(manifest_path, out, previews=None, workers=2):
    manifest = manifest_io.load(manifest_path)
    output = Output(out, previews)
    for files in run_jobs(jobs_of(manifest, bool(previews)), workers):
        for relative, data, picture in files:
            output.write(relative, data)
            if picture is not None:
                output.preview(relative, picture)
    mp3 = containers.silent_mp3()
    for path in manifest_io.sound_paths(manifest):
        output.write(path, mp3)
    output.remove_stale()
    return output.written


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--manifest", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--previews", help="also write each .pvr.ccz texture as a PNG under this folder")
    parser.add_argument("--stamp", help="touched when done (the build's record of the run)")
    args = parser.parse_args()
    written = generate(args.manifest, args.out, args.previews)
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write("%d files\n" % len(written))


if __name__ == "__main__":
    main()
