#!/usr/bin/env python3
"""What looking inside archives costs a board: 200 areas of 1,000 ZIP archives (each a
FILE_ID.DIZ and a member of a few kilobytes, as an upload processor leaves them) against the
same board of files of the same sizes that are no archives. Times a first -I (the site and its
state removed before each) and an unchanged -I on each board, pinned to one processor and run in
turns, and prints the medians and the ratios of archives to non-archives.
Usage: bench/archive_bench.py TRAVEX [RUNS]"""
import io
import os
import random
import shutil
import statistics
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ab  # noqa: E402


def board(root, archives, rng):
    def line(a, i):
        return b"F%07d.ZIP %s\r\n" % (i, b"" if i % 2 else b"Its own words")

    def content(a, i):
        bytes_ = zip_bytes(rng, a, i)
        return bytes_ if archives else b"\0" * len(bytes_)

    return ab.board(root, line, content)


def zip_bytes(rng, a, i):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("FILE_ID.DIZ", "File %d of area %d\r\nA tool of the nineties\r\n" % (i, a))
        z.writestr("PROGRAM.EXE", bytes(rng.getrandbits(8) for _ in range(rng.randint(500, 3000))))
        z.writestr("README.TXT", "Read me first. " * rng.randint(5, 50))
    return out.getvalue()


def main():
    travex = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    root = tempfile.mkdtemp(prefix="tvarc")
    try:
        drives = {}
        for kind in ("archives", "plain"):
            drives[kind] = board(os.path.join(root, kind), kind == "archives", random.Random(7))
        times = {(kind, phase): [] for kind in drives for phase in ("first", "unchanged")}
        for _ in range(runs):
            for kind, drive in drives.items():
                site = os.path.join(root, kind, "site")
                shutil.rmtree(site, ignore_errors=True)
                os.makedirs(site)
                argv = [travex, "-I", os.path.join(site, "index.html"), "-q"]
                times[kind, "first"].append(ab.run(argv, site, drive)[0])
                times[kind, "unchanged"].append(ab.run(argv, site, drive)[0])
        for phase in ("first", "unchanged"):
            a = statistics.median(times["archives", phase])
            p = statistics.median(times["plain", phase])
            print("%-9s archives %.3f s  non-archives %.3f s  ratio %.2f" % (phase, a, p, a / p))
    finally:
        shutil.rmtree(root)


if __name__ == "__main__":
    main()
