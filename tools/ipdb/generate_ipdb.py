"""Writes the stand-in IP location file from the readable table of places.txt.

File layout (little-endian): an 8-byte header (first and last index offsets), the text pool,
the shared place blocks, the records (end address, place data), then the index of 7-byte
entries (start address, 3-byte record offset) in rising order. Texts are GBK, zero-terminated.
The unknown-area marker is read from the deployment settings, so the file and the client agree.
"""
import argparse
import ipaddress
import os
import plistlib
import re
import struct
import sys

RECORD_FORMS = ("inline", "place", "place+country", "country")
AREA_FORMS = {"inline": None, "ref1": 1, "ref2": 2}
UNKNOWN = "@unknown"
MAX_OFFSET = 1 << 24  # offsets are 3 bytes


class TableError(Exception):
    pass


def encode_text(text, marker):
    """The GBK bytes of a table text: "-" empty, "@unknown" the marker, \\xHH a raw byte."""
    if text == "-":
        return b""
    if text == UNKNOWN:
        text = marker
    out = b""
    for i, part in enumerate(re.split(r"((?:\\x[0-9a-fA-F]{2})+)", text)):
        if i % 2:
            out += bytes(int(h, 16) for h in re.findall(r"\\x([0-9a-fA-F]{2})", part))
        else:
            out += part.encode("gbk")
    # Bytes 0, 1 and 2 would read as a terminator or a redirection.
    if any(b < 0x20 for b in out):
        raise TableError("text %r holds a control byte" % text)
    return out


def parse_table(path, marker):
    rows = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.split()
            if len(fields) != 6:
                raise TableError("%s:%d: six columns expected" % (path, number))
            first, last, record, area, country, area_text = fields
            try:
                start, end = int(ipaddress.IPv4Address(first)), int(ipaddress.IPv4Address(last))
            except ValueError as e:
                raise TableError("%s:%d: %s" % (path, number, e))
            if record not in RECORD_FORMS or area not in AREA_FORMS:
                raise TableError("%s:%d: unknown record or area form" % (path, number))
            if end < start or (rows and start <= rows[-1]["end"]):
                raise TableError("%s:%d: ranges must rise and not overlap" % (path, number))
            rows.append({"start": start, "end": end, "record": record, "area": area,
                         "country": encode_text(country, marker), "area_text": encode_text(area_text, marker)})
    if not rows:
        raise TableError("%s: no ranges" % path)
    return rows


class Writer:
    def __init__(self):
        self.data = bytearray(8)  # the header, filled in last
        self.texts = {}
        self.blocks = {}

    def offset(self):
        if len(self.data) >= MAX_OFFSET:
            raise TableError("the file outgrows 3-byte offsets")
        return len(self.data)

    def pooled_text(self, text):
        if text not in self.texts:
            self.texts[text] = self.offset()
            self.data += text + b"\0"
        return self.texts[text]

    def area_data(self, row):
        form = AREA_FORMS[row["area"]]
        if form is None:
            return row["area_text"] + b"\0"
        return bytes([form]) + struct.pack("<I", self.pooled_text(row["area_text"]))[:3]

    def place_block(self, row, redirect_country):
        """A shared block of place data: the same place is written once for every range."""
        key = (redirect_country, row["country"], row["area"], row["area_text"])
        if key not in self.blocks:
            area = self.area_data(row)
            if redirect_country:
                block = b"\2" + struct.pack("<I", self.pooled_text(row["country"]))[:3] + area
            else:
                block = row["country"] + b"\0" + area
            self.blocks[key] = self.offset()
            self.data += block
        return self.blocks[key]

    def record(self, row):
        form = row["record"]
        if form == "inline":
            place = row["country"] + b"\0" + self.area_data(row)
        elif form == "country":
            place = b"\2" + struct.pack("<I", self.pooled_text(row["country"]))[:3] + self.area_data(row)
        else:
            place = b"\1" + struct.pack("<I", self.place_block(row, form == "place+country"))[:3]
        at = self.offset()
        self.data += struct.pack("<I", row["end"]) + place
        return at


def build(rows):
    writer = Writer()
    # Pool and blocks first, so records stay together; then the records and the index.
    for row in rows:
        if row["record"] in ("place", "place+country"):
            writer.place_block(row, row["record"] == "place+country")
    records = [writer.record(row) for row in rows]
    first = writer.offset()
    for row, at in zip(rows, records):
        writer.data += struct.pack("<I", row["start"]) + struct.pack("<I", at)[:3]
    last = len(writer.data) - 7
    writer.data[0:8] = struct.pack("<II", first, last)
    return bytes(writer.data)


def read_marker(settings_path):
    with open(settings_path, "rb") as f:
        marker = plistlib.load(f).get("ip_unknown_area")
    if not isinstance(marker, str) or not marker:
        raise TableError("%s: ip_unknown_area must be a non-empty text" % settings_path)
    return marker


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--table", required=True)
    parser.add_argument("--settings", required=True, help="deployment.plist with ip_unknown_area")
    parser.add_argument("--out", required=True)
    args = parser.parse_args(argv)
    try:
        data = build(parse_table(args.table, read_marker(args.settings)))
    except (TableError, OSError, UnicodeError, plistlib.InvalidFileException) as e:
        print("generate_ipdb: %s" % e, file=sys.stderr)
        return 1
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    temporary = args.out + ".tmp"
    with open(temporary, "wb") as f:
        f.write(data)
    os.replace(temporary, args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
