#!/usr/bin/env python3
"""Cases per second of tavri-test: 10,000 small cases through one rule set
(binary to unary, words of 1 to 8 binary digits), and the same rule set as
30 rule files, each checked against 1,000 of those cases, with -j 1 and
-j 2.

    python3 bench/casespeed.py [--runs N] [--bin DIR]

The files are generated (seeded) under bench/work/cases/. Each figure is
the median of --runs runs: cases per CPU second of the whole process tree
(user + system, the parent and its children), and per wall-clock second.
--bin names the directory of the built programs (default: build/ of this
checkout, which must be built; a release build gives the figures that
count).
"""
import argparse
import os
import random
import resource
import statistics
import subprocess
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
WORK = os.path.join(HERE, "work", "cases")


def write_cases(path, count, rng):
    with open(path, "w") as f:
        for i in range(count):
            n = rng.randint(0, 255)
            f.write('(name "c%d" "%s" => "%s")\n' % (i, bin(n)[2:], "|" * n))


def run(cmd):
    """CPU seconds of the process tree and wall seconds of one run."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    done = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 0:
        raise SystemExit("%s: status %d: %s" % (" ".join(cmd), done.returncode, done.stderr))
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, wall


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--bin", default=os.path.join(ROOT, "build"))
    args = ap.parse_args()
    prog = os.path.join(args.bin, "tavri-test")
    os.makedirs(WORK, exist_ok=True)
    rng = random.Random(22)
    rules = os.path.join(ROOT, "examples", "binary-to-unary", "rules")
    big = os.path.join(WORK, "cases10000")
    small = os.path.join(WORK, "cases1000")
    write_cases(big, 10000, rng)
    write_cases(small, 1000, rng)
    copies = []
    for k in range(30):
        path = os.path.join(WORK, "rules%02d" % k)
        with open(rules) as src, open(path, "w") as dst:
            dst.write(src.read())
        copies.append(path)

    loads = [
        ("10,000 cases, 1 rule file", [prog, "-c", big, rules], 10000),
        ("1,000 cases x 30 rule files, -j 1", [prog, "-j", "1", "-c", small] + copies, 30000),
        ("1,000 cases x 30 rule files, -j 2", [prog, "-j", "2", "-c", small] + copies, 30000),
    ]
    print("%-36s %14s %14s" % ("workload", "cases/CPU s", "cases/wall s"))
    for name, cmd, cases in loads:
        cpus, walls = zip(*(run(cmd) for _ in range(args.runs)))
        cpu = statistics.median(cpus)
        wall = statistics.median(walls)
        print("%-36s %14.0f %14.0f" % (name, cases / cpu, cases / wall))


if __name__ == "__main__":
    main()
