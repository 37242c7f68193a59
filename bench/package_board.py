#!/usr/bin/env python3
"""A board of real descriptions: the packages of the machine's Debian archive lists
(/var/lib/apt/lists/*_Packages, plain or lz4), each a file of a listing with its size, a date and
its description as the listing's line, and the first two lines of its long description as
continuation lines, 1,000 files to an area, in the code page 437 (other characters become "?").
For bench/search_bench.py's LISTINGS_DIR, where no real board is at hand: the text is real,
messy and varied (versions, signs, names of every kind), which a generated board's is not.
Usage: bench/package_board.py OUT_DIR   (writes OUT_DIR/drive_c, prints its path)"""
import glob
import os
import subprocess
import sys
import zlib


def stanzas():
    for path in sorted(glob.glob("/var/lib/apt/lists/*_Packages*")):
        if path.endswith(".lz4"):
            text = subprocess.run(["lz4", "-dc", path], stdout=subprocess.PIPE, check=True).stdout
        elif path.endswith("_Packages"):
            text = open(path, "rb").read()
        else:
            continue
        for block in text.decode("utf-8", "replace").split("\n\n"):
            fields, last = {}, None
            for line in block.split("\n"):
                if line.startswith(" ") and last:
                    fields[last] += "\n" + line[1:]
                elif ":" in line:
                    last, value = line.split(":", 1)
                    fields[last] = value.strip()
            if "Package" in fields and "Description" in fields:
                yield fields


def main():
    out = os.path.abspath(sys.argv[1])
    drive = os.path.join(out, "drive_c")
    os.makedirs(os.path.join(drive, "PB"), exist_ok=True)
    packages = {}
    for fields in stanzas():
        packages.setdefault(fields["Package"], fields)
    names = sorted(packages)
    records = []
    for a in range(0, len(names), 1000):
        number = a // 1000 + 1
        record = bytearray(266)
        title = ("Packages %s to %s" % (names[a], names[min(a + 999, len(names) - 1)]))[:79]
        record[0:len(title)] = title.encode("ascii", "replace")
        listing = ("C:\\P%d\\FILES.BBS" % number).encode()
        record[80:80 + len(listing)] = listing
        records.append(bytes(record))
        os.makedirs(os.path.join(drive, "P%d" % number), exist_ok=True)
        taken = set()
        lines = []
        for name in names[a:a + 1000]:
            fields = packages[name]
            stem = "".join(c for c in name.upper() if c.isalnum())[:8] or "X"
            for n in range(1000):
                if stem not in taken:
                    break
                suffix = str(n)
                stem = stem[:8 - len(suffix)] + suffix
            taken.add(stem)
            day = zlib.crc32(name.encode())
            description = fields["Description"].split("\n")
            lines.append("%s.ZIP %s %02d-%02d-%02d %s" % (
                stem, fields.get("Size", "1000"), day % 12 + 1, day // 12 % 28 + 1,
                88 + day // 336 % 12, description[0]))
            for more in [d for d in description[1:] if d.strip() and d.strip() != "."][:2]:
                lines.append("%31s| %s" % ("", more.strip()))
        with open(os.path.join(drive, "P%d" % number, "FILES.BBS"), "wb") as f:
            f.write(("\r\n".join(lines) + "\r\n").encode("cp437", "replace"))
    with open(os.path.join(drive, "PB", "FILECFG.PRO"), "wb") as f:
        f.write(b"".join(records))
    print(drive)


if __name__ == "__main__":
    main()
