"""The IP location file's generator: the table uses every record form and area redirection,
bad tables are refused with their line, and the file is the same bytes on every run."""
import os
import struct
import sys
import tempfile
import unittest

SOURCE = os.environ.get("PLAZA_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "../../..")))
sys.path.insert(0, os.path.join(SOURCE, "tools", "ipdb"))

import generate_ipdb  # noqa: E402

TABLE = os.path.join(SOURCE, "tools", "ipdb", "places.txt")
SETTINGS = os.path.join(SOURCE, "resources", "deployment.plist")
HEADER = "# first last record area country area\n"


class IpdbTest(unittest.TestCase):
    def rows(self, text):
        with tempfile.NamedTemporaryFile("w", suffix=".txt", encoding="utf-8", delete=False) as f:
            f.write(HEADER + text)
        try:
            return generate_ipdb.parse_table(f.name, "marker")
        finally:
            os.unlink(f.name)

    def test_the_table_uses_every_form_and_the_special_texts(self):
        rows = generate_ipdb.parse_table(TABLE, generate_ipdb.read_marker(SETTINGS))
        self.assertEqual({r["record"] for r in rows}, set(generate_ipdb.RECORD_FORMS))
        self.assertEqual({r["area"] for r in rows}, set(generate_ipdb.AREA_FORMS))
        marker = generate_ipdb.read_marker(SETTINGS).encode("gbk")
        self.assertTrue(any(r["area_text"] == marker for r in rows))
        self.assertTrue(any(r["area_text"].startswith(b"\xff") for r in rows))
        self.assertTrue(any(r["area_text"] == b"" for r in rows))
        # The loopback and private ranges the hall's players come from, first and last address.
        for address in (0x7F000000, 0x7FFFFFFF, 0x0A000000, 0x0AFFFFFF, 0xAC100000, 0xAC1FFFFF, 0xC0A80000, 0xC0A8FFFF):
            self.assertTrue(any(r["start"] <= address <= r["end"] for r in rows), hex(address))

    def test_bad_tables_are_refused(self):
        bad = [
            "1.0.0.0 1.0.0.255 inline inline A\n",                      # five columns
            "1.0.0.0 1.0.0.255 sideways inline A B\n",                  # unknown record form
            "1.0.0.0 1.0.0.255 inline ref3 A B\n",                      # unknown area form
            "1.0.0.9 1.0.0.1 inline inline A B\n",                      # end below start
            "1.0.0.0 1.0.0.255 inline inline A B\n1.0.0.255 1.0.1.0 inline inline A B\n",  # overlap
            "1.0.0.0 1.0.0.256 inline inline A B\n",                    # not an address
            "1.0.0.0 1.0.0.255 inline inline A \\x01B\n",               # reads as a redirection
            "",                                                          # no ranges
        ]
        for text in bad:
            with self.assertRaises(generate_ipdb.TableError, msg=text):
                self.rows(text)

    def test_the_layout_and_a_second_run_give_the_same_bytes(self):
        rows = generate_ipdb.parse_table(TABLE, generate_ipdb.read_marker(SETTINGS))
        data = generate_ipdb.build(rows)
        self.assertEqual(data, generate_ipdb.build(rows))
        first, last = struct.unpack("<II", data[:8])
        self.assertEqual((last - first) // 7 + 1, len(rows))
        self.assertEqual(last + 7, len(data))
        starts = [struct.unpack("<I", data[first + 7 * i:first + 7 * i + 4])[0] for i in range(len(rows))]
        self.assertEqual(starts, [r["start"] for r in rows])


if __name__ == "__main__":
    unittest.main()
