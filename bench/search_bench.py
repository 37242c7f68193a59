#!/usr/bin/env python3
"""What the board's search costs a visitor: the size of its whole index, and what a query loads.

Generates a board of 200 areas of 1,000 files with names and descriptions like a real board's
(8.3 names from a stock of programs, versions and extensions; one to three description lines of
words drawn as a real text draws them, few often and many rarely), publishes it with -I, and
reads the index with search.htm's own script (bench/search_loads.mjs, under Node.js): the pieces
a query loads, then the pieces of the rows of its first 100 hits. Prints the index's size per 1,000 files, raw and
gzipped, and for queries of two words of three letters or more and for name patterns with two
fixed first characters, the bytes loaded: the median and the worst, with the worst query; and
the floor of putting the index's files in place beside the processor time of the run; then the
processor time of the runs a cron job makes after it, of the board unchanged, after a download
counter changed, after a file was uploaded (added at the end of its listing) and after a file was
taken out of a listing.
With LISTINGS_DIR, a board's own drive C: (or bench/package_board.py's), the same for its index
and for pairs of words of its own descriptions.
Usage: bench/search_bench.py TRAVEX [LISTINGS_DIR]   (LISTINGS_DIR: a board's own drive C:)"""
import gzip
import json
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

STOCK = ("pkz arj lha qedit doom wolf tetris chess dskt list tdraw fonts smiley vga svga modem "
         "term tlx qmodem telix procomm zmodem bbs door lord tw2002 sound midi gif pcx jpeg "
         "tiff ansi draw paint calc dbase clipper pascal basic cpp asm debug virus scan clean "
         "norton pctools stack drive cache mouse joy net ipx novell").split()
EXTENSIONS = ["ZIP"] * 6 + ["ARJ", "LZH", "EXE", "TXT", "GIF", "RAR"]
SYLLABLES = ("ka lo mi ra te su no vi da re po li ma tu se ni ko ba de fu ga hi jo ke la me na "
             "ri so ta ve wa yo ze").split()


def vocabulary(rng, size=4000):
    words = set()
    while len(words) < size:
        words.add("".join(rng.choice(SYLLABLES) for _ in range(rng.randint(1, 4))))
    return sorted(words)


def description(rng, vocab, weights):
    lines = []
    for _ in range(rng.choice([1, 1, 1, 2, 2, 3])):
        words = rng.choices(vocab, weights, k=rng.randint(4, 8))
        if rng.random() < 0.3:
            words.append("v%d.%d" % (rng.randint(1, 9), rng.randint(0, 99)))
        lines.append(" ".join(words).capitalize()[:45])
    return lines


def make_board(root, rng):
    vocab = vocabulary(rng)
    weights = [1.0 / (rank + 1) for rank in range(len(vocab))]
    drive = os.path.join(root, "drive_c")
    os.makedirs(os.path.join(drive, "PB"))
    records = []
    for a in range(1, 201):
        record = bytearray(266)
        name = ("Area %d %s" % (a, rng.choice(vocab).capitalize())).encode()
        record[0:len(name)] = name
        listing = ("C:\\A%d\\FILES.BBS" % a).encode()
        record[80:80 + len(listing)] = listing
        records.append(bytes(record))
        os.makedirs(os.path.join(drive, "A%d" % a))
        with open(os.path.join(drive, "A%d" % a, "FILES.BBS"), "wb") as f:
            for i in range(1000):
                stem = (rng.choice(STOCK) + str(rng.randint(1, 999)))[:8].upper()
                lines = description(rng, vocab, weights)
                f.write(("%s.%s %d %02d-%02d-%02d %s\r\n" % (
                    stem, rng.choice(EXTENSIONS), rng.randint(100, 2000000), rng.randint(1, 12),
                    rng.randint(1, 28), rng.randint(88, 99), lines[0])).encode())
                for line in lines[1:]:
                    f.write(("%31s| %s\r\n" % ("", line)).encode())
    with open(os.path.join(drive, "PB", "FILECFG.PRO"), "wb") as f:
        f.write(b"".join(records))
    return drive, vocab


def publish(travex, drive, site):
    os.makedirs(site, exist_ok=True)
    env = {"PATH": "/usr/bin:/bin", "PROBOARD": "C:\\PB", "TRAVEX_DRIVE_C": drive,
           "SOURCE_DATE_EPOCH": "1700000000"}
    subprocess.run([travex, "-I", os.path.join(site, "index.html"), "-q"], env=env, check=True,
                   stdout=subprocess.DEVNULL)


def timed_publish(travex, drive, site):
    """The processor time of a first run (user + system), in seconds."""
    before = os.times()
    publish(travex, drive, site)
    after = os.times()
    return (after.children_user - before.children_user) + (after.children_system -
                                                           before.children_system)


def pieces(site):
    return {name for name in os.listdir(site) if name.startswith("search-")}


def later_runs(travex, drive, site):
    """The runs a cron job makes after the first: of an unchanged board, after a download counter
    of one file changed, after a file was uploaded to the end of a listing, and after a file was
    taken out of one; for each, its processor time in seconds and how many of the index's pieces
    it made anew (a piece is named by its bytes), beside how many the index has."""
    listing = os.path.join(drive, "A1", "FILES.BBS")
    with open(listing, "rb") as f:
        first, rest = f.read().split(b"\r\n", 1)
    words = first.split(b" ", 3)
    counted = b" ".join(words[:3] + [b"[7]", words[3]]) + b"\r\n" + rest
    uploaded = counted + b"NEWFILE.ZIP 1234 01-01-99 A new file, uploaded tonight\r\n"
    runs = []
    for changed in (None, counted, uploaded, rest + b"NEWFILE.ZIP 1234 01-01-99 A new file\r\n"):
        if changed is not None:
            with open(listing, "wb") as f:
                f.write(changed)
        before = pieces(site)
        time = timed_publish(travex, drive, site)
        now = pieces(site)
        runs.append((time, len(now - before), len(now)))
    return runs


def files_floor(site, scratch):
    """What putting the index's files in place costs at the least, in seconds: each created under
    a temporary name, written in one call and renamed, as a page is; the median of three."""
    pieces = [open(os.path.join(site, n), "rb").read() for n in os.listdir(site)
              if n.startswith("search")]
    times = []
    for attempt in range(3):
        os.makedirs(scratch)
        start = time.perf_counter()
        for n, data in enumerate(pieces):
            temporary = os.path.join(scratch, ".%d.tmp" % n)
            fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
            os.write(fd, data)
            os.close(fd)
            os.rename(temporary, os.path.join(scratch, "search-%d.js" % n))
        times.append(time.perf_counter() - start)
        shutil.rmtree(scratch)
    return len(pieces), statistics.median(times)


class Site:
    def __init__(self, site):
        self.site = site
        page = open(os.path.join(site, "search.htm"), encoding="utf-8").read()
        self.data = json.loads(re.search(r'id="search-data">(.*?)</script>', page, re.S).group(1))
        self.cache = {}

    def piece(self, leaf):
        if leaf not in self.cache:
            raw = open(os.path.join(self.site, leaf), "rb").read()
            self.cache[leaf] = (json.loads(raw[len(b"travexPiece("):-3]), len(raw),
                                len(gzip.compress(raw, 6)))
        return self.cache[leaf]

    def totals(self):
        raw = packed = 0
        for name in os.listdir(self.site):
            if name.startswith("search"):
                data = open(os.path.join(self.site, name), "rb").read()
                raw, packed = raw + len(data), packed + len(gzip.compress(data, 6))
        return raw, packed

    def rows(self, hits):
        leaves = []
        for n in hits[:100]:
            area = max((a for a in self.data["areas"] if a["first"] <= n), key=lambda a: a["first"])
            leaf = area["pieces"][(n - area["first"]) // self.data["per"]]
            if leaf not in leaves:
                leaves.append(leaf)
        areas = {max((a["number"] for a in self.data["areas"] if a["first"] <= n)) for n in hits[:100]}
        return leaves, len(areas)

    def found(self, queries):
        """What search.htm loads for each query and its first 100 hits, as the page's own script
        finds them (bench/search_loads.mjs): a list of (leaves, hits, count)."""
        loads = os.path.join(os.path.dirname(os.path.abspath(__file__)), "search_loads.mjs")
        out = subprocess.run(["node", loads, self.site], input=json.dumps(queries).encode(),
                             stdout=subprocess.PIPE, check=True).stdout
        return [(q["leaves"], q["hits"], q["count"]) for q in map(json.loads, out.splitlines())]

    def cost(self, leaves):
        return sum(self.piece(l)[1] for l in leaves), sum(self.piece(l)[2] for l in leaves)


def listed_pairs(site, rng):
    """Queries of two words of three letters or more, each pair from the first description line
    of a file of the board, as a visitor who saw it might ask."""
    pieces = [leaf for area in site.data["areas"] for leaf in area["pieces"]]
    pairs = []
    while len(pairs) < 300:
        columns = site.piece(rng.choice(pieces))[0]
        words = re.findall(r"[a-z]{3,}", (rng.choice(columns[5]) or "").lower())
        if len(words) >= 2:
            pairs.append(rng.sample(words, 2))
    return pairs


def report(label, site, files, queries):
    raw, packed = site.totals()
    print("%s: %d files; index %.1f MB raw, %.2f MB gzipped: %.1f KB raw, %.1f KB gzipped per "
          "1,000 files" % (label, files, raw / 1e6, packed / 1e6, raw / files, packed / files))
    for kind, asked in queries:
        costs = []
        for query, (leaves, hits, count) in zip(asked, site.found(asked)):
            if not hits:
                continue
            rows, areas = site.rows(hits)
            if areas <= 10:
                costs.append((site.cost(leaves + rows), query, count, areas))
        if not costs:
            continue
        costs.sort(key=lambda c: c[0][1])
        worst = costs[-1]
        print("  %s, first 100 hits in at most 10 areas (%d queries): median %.0f KB gzipped "
              "(%.0f KB raw), worst %.0f KB gzipped (%.0f KB raw) for %r, %d hits in %d areas" % (
                  kind, len(costs), statistics.median(c[0][1] for c in costs) / 1e3,
                  statistics.median(c[0][0] for c in costs) / 1e3, worst[0][1] / 1e3,
                  worst[0][0] / 1e3, worst[1], worst[2], worst[3]))


def main():
    travex = os.path.abspath(sys.argv[1])
    rng = random.Random(1993)
    root = tempfile.mkdtemp(prefix="tvsearch")
    try:
        drive, vocab = make_board(root, rng)
        run = timed_publish(travex, drive, os.path.join(root, "site"))
        files, floor = files_floor(os.path.join(root, "site"), os.path.join(root, "floor"))
        print("generated board: a first -I takes %.0f ms of processor time; creating, writing and "
              "renaming the index's %d files alone takes %.0f ms (%.0f%% of the run)" % (
                  1000 * run, files, 1000 * floor, 100 * floor / run))
        site = Site(os.path.join(root, "site"))
        long_words = [w for w in vocab if len(w) >= 3]
        pairs = [[rng.choice(long_words[:400]), rng.choice(long_words)] for _ in range(300)]
        patterns = ["%s*.%s" % (s[:2].upper(), e) for s in STOCK for e in ("ZIP", "*")]
        report("generated board", site, 200000, [("words", pairs), ("names", patterns)])
        print("later runs, processor time and pieces made anew: unchanged %.0f ms (%d of %d), "
              "after a download counter changed %.0f ms (%d of %d), after a file was uploaded "
              "%.0f ms (%d of %d), after a file was taken out %.0f ms (%d of %d)" % tuple(
                  figure for time, made, total in later_runs(
                      travex, drive, os.path.join(root, "site"))
                  for figure in (1000 * time, made, total)))
        if len(sys.argv) > 2:
            real = os.path.join(root, "real")
            publish(travex, os.path.abspath(sys.argv[2]), real)
            site = Site(real)
            report("the board of " + sys.argv[2], site, site.data["files"],
                   [("words", listed_pairs(site, rng))])
    finally:
        shutil.rmtree(root)


if __name__ == "__main__":
    main()
