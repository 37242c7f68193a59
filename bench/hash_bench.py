#!/usr/bin/env python3
"""What the checksums cost: a board of 4 areas of 50 files of 4 MiB (800 MiB, in the page cache),
published with -I twice, pinned to one processor. The first run reads every file; the second
finds every digest in the store. Their difference is the hashing, set beside sha256sum over the
same files. Usage: bench/hash_bench.py TRAVEX [RUNS]"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from ab import record


def timed(argv, cwd, env=None):
    start = time.perf_counter()
    subprocess.run(["taskset", "-c", "0"] + argv, cwd=cwd, env=env, check=True,
                   stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    travex = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    root = tempfile.mkdtemp(prefix="tvhash")
    try:
        drive = os.path.join(root, "drive_c")
        os.makedirs(os.path.join(drive, "PB"))
        paths = []
        block = os.urandom(1 << 20)
        with open(os.path.join(drive, "PB/FILECFG.PRO"), "wb") as config:
            for a in range(1, 5):
                config.write(record("C:\\L%d.BBS" % a, "C:\\F%d" % a))
                os.makedirs(os.path.join(drive, "F%d" % a))
                with open(os.path.join(drive, "L%d.BBS" % a), "wb") as listing:
                    for i in range(50):
                        listing.write(b"F%05d.ZIP File %d\r\n" % (i, i))
                        path = os.path.join(drive, "F%d" % a, "F%05d.ZIP" % i)
                        with open(path, "wb") as f:
                            for k in range(4):
                                f.write(bytes([a, i, k]) + block[3:])
                        paths.append(path)
        total = sum(os.path.getsize(p) for p in paths)
        env = {"PATH": "/usr/bin:/bin", "PROBOARD": "C:\\PB", "TRAVEX_DRIVE_C": drive}
        site = os.path.join(root, "site")
        first, again, sums = [], [], []
        for _ in range(runs):
            shutil.rmtree(site, ignore_errors=True)
            os.makedirs(site)
            first.append(timed([travex, "-I", "site/index.html", "-q"], root, env))
            again.append(timed([travex, "-I", "site/index.html", "-q"], root, env))
            sums.append(timed(["sha256sum"] + paths, root))
        hashing = statistics.median(first) - statistics.median(again)
        print("%d MiB: first run %.3f s, unchanged %.3f s, so hashing %.3f s (%.0f MB/s); "
              "sha256sum %.3f s (%.0f MB/s); travex/sha256sum speed %.2f" % (
                  total >> 20, statistics.median(first), statistics.median(again), hashing,
                  total / hashing / 1e6, statistics.median(sums),
                  total / statistics.median(sums) / 1e6, statistics.median(sums) / hashing))
    finally:
        shutil.rmtree(root)


if __name__ == "__main__":
    main()
