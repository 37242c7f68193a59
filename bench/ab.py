#!/usr/bin/env python3
"""Two builds of travex side by side, pinned to one processor and run in turns, so that the
machine's drift falls on both alike: a classic page of 100,000 entries (-A; ENTRIES sets how many)
and a first run of a whole board of 200 areas of 1,000 files (-I, the site removed before each
run). Prints the median wall time and the median processor time (user + system) of each, and
their ratio.
Usage: bench/ab.py OLD_TRAVEX NEW_TRAVEX [RUNS [ENTRIES]]"""
import os
import shutil
import statistics
import sys
import tempfile
import time


def record(listing, files):
    r = bytearray(266)
    r[0:5] = b"Files"
    r[80:80 + len(listing)] = listing.encode()
    r[160:160 + len(files)] = files.encode()
    return bytes(r)


def classic(root, entries):
    drive = os.path.join(root, "drive_c")
    os.makedirs(os.path.join(drive, "PB/FILES/UTILS"))
    os.makedirs(os.path.join(drive, "FILES/UTILS"))
    with open(os.path.join(drive, "PB/FILECFG.PRO"), "wb") as f:
        f.write(record("C:\\PB\\FILES\\UTILS\\FILES.BBS", "C:\\FILES\\UTILS"))
    with open(os.path.join(drive, "PB/FILES/UTILS/FILES.BBS"), "wb") as f:
        for i in range(entries):
            f.write(b"F%07d.ZIP  12345 01-02-93 [ 3] The description of file %d\r\n" % (i, i))
            open(os.path.join(drive, "FILES/UTILS/F%07d.ZIP" % i), "wb").close()
    return drive


def listed(a, i):
    return b"F%07d.ZIP  12345 %02d-%02d-93 [ 3] File %d of area %d\r\n" % (
        i, i % 12 + 1, i % 28 + 1, i, a)


def board(root, line=listed, content=lambda a, i: b""):
    """200 areas of 1,000 files F0000000.ZIP...: each listed by line(area, i), holding
    content(area, i)."""
    drive = os.path.join(root, "drive_c")
    os.makedirs(os.path.join(drive, "PB"))
    with open(os.path.join(drive, "PB/FILECFG.PRO"), "wb") as config:
        for a in range(1, 201):
            config.write(record("", "C:\\FILES\\A%d" % a))
            host = os.path.join(drive, "FILES/A%d" % a)
            os.makedirs(host)
            with open(os.path.join(host, "FILES.BBS"), "wb") as f:
                for i in range(1000):
                    f.write(line(a, i))
                    with open(os.path.join(host, "F%07d.ZIP" % i), "wb") as file:
                        file.write(content(a, i))
    return drive


def run(argv, cwd, drive):
    env = {"PATH": "/usr/bin:/bin", "PROBOARD": "C:\\PB", "TRAVEX_DRIVE_C": drive}
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        os.sched_setaffinity(0, {min(os.sched_getaffinity(0))})
        os.chdir(cwd)
        out = os.open("console.txt", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        os.dup2(out, 1)
        try:
            os.execve(argv[0], argv, env)
        finally:
            os._exit(127)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit("%s failed: %d" % (argv[0], status))
    return wall, usage.ru_utime + usage.ru_stime


def main():
    old, new = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 11
    entries = int(sys.argv[4]) if len(sys.argv) > 4 else 100000
    root = tempfile.mkdtemp(prefix="tvab")
    try:
        c_root, b_root = os.path.join(root, "classic"), os.path.join(root, "board")
        c_drive, b_drive = classic(c_root, entries), board(b_root)
        site = os.path.join(b_root, "site")
        times = {(k, b): [] for k in ("classic", "board") for b in (old, new)}
        for _ in range(runs):
            for binary in (old, new):
                times[("classic", binary)].append(
                    run([binary, "-A", "1", "-D", "page.htm", "-B", "/files/"], c_root, c_drive))
                shutil.rmtree(site, ignore_errors=True)
                os.makedirs(site)
                times[("board", binary)].append(
                    run([binary, "-I", "site/index.html", "-B", "/f/"], b_root, b_drive))
        for kind in ("classic", "board"):
            m = {b: [statistics.median(t[i] for t in times[(kind, b)]) for i in (0, 1)]
                 for b in (old, new)}
            print("%-8s old %.3f s (cpu %.3f)  new %.3f s (cpu %.3f)  new/old wall %.3f cpu %.3f"
                  % (kind, m[old][0], m[old][1], m[new][0], m[new][1],
                     m[new][0] / m[old][0], m[new][1] / m[old][1]))
    finally:
        shutil.rmtree(root)


if __name__ == "__main__":
    main()
