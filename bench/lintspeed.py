#!/usr/bin/env python3
"""Times tavri-lint on rule files of 100,000 rules, next to tavri reading
the same files (parse, sort, checks and the automaton, on a one-letter
word), so that the checker's cost can be seen beside the interpreter's.

    python3 bench/lintspeed.py [--runs N] [--bin DIR]

The files are generated (seeded) under bench/work/lint/:
- dictionary: rules "w0" .. "w99999", as a dictionary rule set is written;
- letters: random left sides of 20 to 40 letters, a third of them with
  "#N" written inside the quotes (so 20 to 100 bytes);
- bytes: random left sides of 20 to 40 character codes over all 256 byte
  values, so that the trie branches as widely as it can;
- dead: the letters file again, each side followed by one that contains it
  (every second rule is reported, 50,000 warnings).
- dict-huge N: the sweep's family of dictionaries (sweep.huge_dictionary),
  N random words of 4 to 9 letters each to an upper-case code, for N from
  10^5 to 2*10^6 (--huge picks the sizes; 0 leaves them out); tavri reads
  the family's 87 KB text here rather than the one-letter word.
Times are CPU seconds (user + system), the median of --runs runs. --bin
names the directory of the
built programs (default: build/ of this checkout, which must be built).

    python3 bench/lintspeed.py --growth [--before DIR] [--runs N] [--huge SIZES] [--bin DIR]

times only tavri-lint --no-caret on the dict-huge sizes, the builds of
--before (if given) and --bin and the sizes taken in turn in every round,
so that a slow spell of the machine falls on all of them alike; it prints
the median and the fastest run of user + system seconds, the median of
user seconds alone, how many times each grows from one size to the next,
and the warnings and bytes written, which grow faster than the rules in
this family.
"""
import argparse
import os
import random
import resource
import statistics
import subprocess

import sweep

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
WORK = os.path.join(HERE, "work", "lint")
RULES = 100000


def letters_side(rng):
    out = []
    for _ in range(rng.randrange(20, 41)):
        out.append("#%d" % rng.randrange(256) if rng.random() < 0.3
                   else rng.choice("abcdefghijklmnopqrstuvwxyz"))
    return "".join(out)


def write_files():
    os.makedirs(WORK, exist_ok=True)
    rng = random.Random(1)
    files = {}

    def write(name, lines):
        path = os.path.join(WORK, name)
        with open(path, "w") as f:
            f.writelines(lines)
        files[name] = path

    write("dictionary", ['("w%d" => "x")\n' % i for i in range(RULES)])
    write("letters", ['("%s" => "x")\n' % letters_side(rng) for _ in range(RULES)])
    write("bytes", ['(%s => "x")\n' % "".join("#%d" % rng.randrange(256)
                                              for _ in range(rng.randrange(20, 41)))
                    for _ in range(RULES)])
    dead = []
    for _ in range(RULES // 2):
        side = letters_side(rng)
        dead.append('("%s" => "x")\n' % side)
        dead.append('("q%sq" => "x")\n' % side)
    write("dead", dead)
    with open(os.path.join(WORK, "word"), "w") as f:
        f.write("a")
    return files


def write_huge(n):
    """The dictionary of n rules and its text, made once."""
    d = os.path.join(WORK, "dict-huge-%d" % n)
    made = os.path.join(d, "made")
    if not os.path.exists(made) or os.path.getmtime(made) < os.path.getmtime(sweep.__file__):
        os.makedirs(d, exist_ok=True)
        text, rules = sweep.huge_dictionary(n)
        with open(os.path.join(d, "input"), "wb") as f:
            f.write(text)
        with open(os.path.join(d, "rules"), "w", encoding="latin-1") as f:
            for left, right, _ in rules:
                f.write("(%s => %s)\n" % (sweep.tavri_side(left), sweep.tavri_side(right)))
        open(made, "w").close()
    return os.path.join(d, "rules"), os.path.join(d, "input")


def cpu_seconds(cmd):
    """User and system seconds of one run of cmd."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return after.ru_utime - before.ru_utime, after.ru_stime - before.ru_stime


def measure(cmd, runs):
    return statistics.median(sum(cpu_seconds(cmd)) for _ in range(runs))


def growth(args):
    sizes = [int(x) for x in args.huge.split(",") if int(x) > 0]
    builds = ([("before", args.before)] if args.before else []) + [("now", args.bin)]
    paths = {n: write_huge(n)[0] for n in sizes}
    times = {(b, n): [] for b, _ in builds for n in sizes}
    for _ in range(args.runs):
        for n in sizes:
            for b, d in builds:
                times[b, n].append(cpu_seconds([os.path.join(d, "tavri-lint"), "--no-caret",
                                                paths[n]]))
    head = "| N rules | warnings | written |"
    rule = "|---:|---:|---:|"
    for b, _ in builds:
        head += " tavri-lint %s, median (fastest) | growth | user | growth |" % b
        rule += "---:|---:|---:|---:|"
    print(head)
    print(rule)
    last = {}
    for n in sizes:
        out = subprocess.run([os.path.join(args.bin, "tavri-lint"), "--no-caret", paths[n]],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        row = "| %s | %s | %.0f MB |" % (format(n, ","), format(out.count(b": warning: "), ","),
                                         len(out) / 1e6)
        for b, _ in builds:
            total = [u + s for u, s in times[b, n]]
            med, low = statistics.median(total), min(total)
            user = statistics.median(u for u, _ in times[b, n])
            if b in last:
                grow = "%.2f (%.2f)" % (med / last[b][0], low / last[b][1])
                usergrow = "%.2f" % (user / last[b][2])
            else:
                grow = usergrow = ""
            row += " %.2f s (%.2f s) | %s | %.2f s | %s |" % (med, low, grow, user, usergrow)
            last[b] = (med, low, user)
        print(row, flush=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--bin", default=os.path.join(ROOT, "build"))
    ap.add_argument("--huge", default="100000,200000,500000,1000000,2000000",
                    help="sizes of the dict-huge family, comma-separated")
    ap.add_argument("--growth", action="store_true",
                    help="time only tavri-lint on the dict-huge sizes, round by round")
    ap.add_argument("--before", help="with --growth: the directory of a build to time beside")
    args = ap.parse_args()
    if args.growth:
        growth(args)
        return
    lint = os.path.join(args.bin, "tavri-lint")
    tavri = os.path.join(args.bin, "tavri")
    files = write_files()
    word = os.path.join(WORK, "word")
    out = os.path.join(WORK, "out")
    print("| file (100,000 rules) | size | tavri-lint | tavri |")
    print("|---|---:|---:|---:|")
    for name, path in files.items():
        lt = measure([lint, "--no-caret", path], args.runs)
        tt = measure([tavri, "-i", word, "-o", out, "-r", path], args.runs)
        print("| %s | %.1f MB | %.3f s | %.3f s |" % (name, os.path.getsize(path) / 1e6, lt, tt),
              flush=True)
    print()
    print("| file | size | tavri-lint | tavri on its text |")
    print("|---|---:|---:|---:|")
    for n in [int(x) for x in args.huge.split(",") if int(x) > 0]:
        path, text = write_huge(n)
        lt = measure([lint, "--no-caret", path], args.runs)
        tt = measure([tavri, "-i", text, "-o", out, "-r", path], args.runs)
        print("| dict-huge %d | %.1f MB | %.3f s | %.3f s |" % (n, os.path.getsize(path) / 1e6, lt, tt),
              flush=True)


if __name__ == "__main__":
    main()
