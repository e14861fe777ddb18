#!/usr/bin/env python3
"""What the loop guard costs: for every workload, a plain run beside the
same run under the guard, in CPU seconds (user + system of the whole
process tree) and peak resident memory, with the ratio, for

- tavri-trace: `tavri-trace [-l N]` beside `tavri-trace --loops [-l N]`;
- tavri-test: tavri (or `tavri-trace -l N` where the run does not end)
  beside `tavri-test` with the run's result as its one case;
- the JavaScript API in Node (the WebAssembly build): run('tavri-trace')
  with and without --loops, through bench/guardrun.mjs, in one process
  after a first run has compiled the module (as the page compiles it
  once), timed by the process's CPU time.

The workloads: the five step-bound workloads of bench/workloads.py, a
reversal of 10,000 letters (50 M steps), a sort of b^5000 a^5000 (25 M
steps, the length never changes), a word that grows every step (10 M
steps), one that grows to 100 M characters, and the sweep's cases
(bench/sweep.py, at its quick sizes; --full for its full ones).

    python3 bench/guardcost.py [--bin DIR] [--npm DIR] [--runs N] [--full]
                               [--only NAME ...]

--bin is the folder of a release build of the native programs (default:
one is built in bench/work/guard-build); --npm the npm package folder of
the WebAssembly build (build-web/npm), without which the API's columns
are left out. Each figure is the median of --runs runs (default 3).
"""
import argparse
import os
import resource
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
WORK = os.path.join(HERE, "work", "guard")
sys.path.insert(0, HERE)
import sweep  # noqa: E402
import workloads  # noqa: E402

FIVE = ["sort", "bin2unary", "unary-multiplication", "turing-machine", "dictionary"]


def reversal(n):
    """X w | reversed by carrying each letter to the front of the part
    after the bar: n^2 / 2 steps."""
    import random
    rng = random.Random(5)
    w = bytes(rng.choice(b"ab") for _ in range(n))
    rules = [(b"Aa", b"aA", False), (b"Ab", b"bA", False), (b"Ba", b"aB", False),
             (b"Bb", b"bB", False), (b"A|", b"|a", False), (b"B|", b"|b", False),
             (b"Xa", b"XA", False), (b"Xb", b"XB", False), (b"X|", b"", False)]
    return b"X" + w + b"|", rules


# name, word and rules, step limit (None: the run ends by itself)
EXTRA = [
    ("reversal-10000", lambda: reversal(10000), None),
    ("sort-25M", lambda: (b"b" * 5000 + b"a" * 5000, [(b"ba", b"ab", False)]), None),
    ("grow-10M", lambda: (b"a", [(b"a", b"aa", False)]), 10000000),
    ("grow-to-100M", lambda: (b"a", [(b"a", b"aa", False)]), 99999999),
]


def build():
    d = os.path.join(HERE, "work", "guard-build")
    for cmd in (["cmake", "-S", ROOT, "-B", d, "-DCMAKE_BUILD_TYPE=Release",
                 "-DTAVRI_BUILD_TESTS=OFF"], ["cmake", "--build", d, "-j2"]):
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
    return d


def run(cmd, cwd, ok=(0,)):
    """CPU seconds and peak resident kilobytes of one run of cmd."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    p = subprocess.run(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if p.returncode not in ok:
        raise SystemExit("%s in %s: status %d: %s" % (" ".join(cmd), cwd, p.returncode,
                                                     p.stderr.decode(errors="replace")[-400:]))
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, after.ru_maxrss


def measure(cmd, cwd, runs, ok=(0,)):
    cpus, peak = [], 0
    for _ in range(runs):
        cpu, rss = run(cmd, cwd, ok)
        cpus.append(cpu)
        peak = max(peak, rss)
    return statistics.median(cpus), peak


def peak_alone(cmd, cwd, ok):
    """Peak resident kilobytes of one run of cmd, as GNU time reports it
    (a child's own peak: a fork of this interpreter would count its
    size before the exec)."""
    p = subprocess.run(["/usr/bin/time", "-f", "%M"] + cmd, cwd=cwd, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE)
    if p.returncode not in ok:
        raise SystemExit("%s in %s: status %d" % (" ".join(cmd), cwd, p.returncode))
    return int(p.stderr.split()[-1])


def api_run(cmd):
    """The median CPU seconds of the runs in one Node process, the module
    compiled first, and that process's peak resident kilobytes."""
    p = subprocess.run(cmd, capture_output=True, text=True)
    if p.returncode != 0:
        raise SystemExit("%s: status %d: %s" % (" ".join(cmd), p.returncode, p.stderr[-400:]))
    cpu, rss = p.stdout.split()
    return float(cpu), int(rss)


def tavri_side(b):
    return sweep.tavri_side(b)


def case_file(d, word, expected, limit):
    """The run's one case: its word and what tavri gives, or `limit`."""
    with open(os.path.join(d, "cases"), "w", encoding="latin-1") as f:
        f.write("(%s => %s)\n" % (tavri_side(word), "limit" if expected is None else tavri_side(expected)))


def workload_dirs(full):
    """(name, folder, step limit) of every workload, generated on demand."""
    data = os.path.join(HERE, "work", "data")
    missing = [n for n in FIVE if not os.path.exists(os.path.join(data, n, "rules"))]
    if missing:
        subprocess.run([sys.executable, os.path.join(HERE, "workloads.py"), data] + missing,
                       check=True)
    out = [(n, os.path.join(data, n), None) for n in FIVE]
    for name, make, limit in EXTRA:
        d = os.path.join(WORK, name)
        if not os.path.exists(os.path.join(d, "rules")):
            word, rules = make()
            workloads.write(WORK, name, word, rules)
        out.append((name, d, limit))
    stamp = os.path.getmtime(os.path.join(HERE, "sweep.py"))
    mode = "full" if full else "quick"
    for name, make, fullsizes, quick, _ in sweep.FAMILIES:
        for size in fullsizes if full else quick:
            out.append(("%s %s" % (name, size), sweep.generate(mode, name, make, size, stamp), None))
    return out


def ratio(a, b):
    return "%.2f" % (b / a) if a > 0 else "-"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin")
    ap.add_argument("--npm")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--full", action="store_true")
    ap.add_argument("--only", nargs="*")
    args = ap.parse_args()
    bindir = os.path.abspath(args.bin) if args.bin else build()
    prog = {p: os.path.join(bindir, p) for p in ("tavri", "tavri-trace", "tavri-test")}
    node = ["node", os.path.join(HERE, "guardrun.mjs"), "--npm", os.path.abspath(args.npm)] \
        if args.npm else None
    if args.full:
        sweep._walk_longfirst_n, sweep._dict_plus_long_n = 100000, 65536
    else:
        sweep._walk_longfirst_n, sweep._dict_plus_long_n = 10000, 8190

    cols = ["tavri-trace", "tavri-test"] + (["API"] if node else [])
    print("CPU seconds (median of %d) and peak resident MB, plain | guarded | ratio" % args.runs)
    print()
    print("| workload | steps | " + " | ".join("%s plain | %s guarded | ratio" % (c, c) for c in cols)
          + " |")
    print("|---|---:|" + "---:|---:|---:|" * len(cols))
    for name, d, limit in workload_dirs(args.full):
        if args.only and name.split()[0] not in args.only:
            continue
        lim = ["-l", str(limit)] if limit else []
        io = ["-i", "input", "-r", "rules", "-o", "out.plain"]
        # The plain run's result, for the case; the steps from the statistics.
        stopped = (0, 3)
        p = subprocess.run([prog["tavri-trace"], "-s"] + lim + io, cwd=d, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE)
        if p.returncode not in stopped:
            raise SystemExit("%s: tavri-trace -s: status %d" % (name, p.returncode))
        steps = int(p.stderr.split(b"steps: ", 1)[1].split(b"\n", 1)[0])
        with open(os.path.join(d, "input"), "rb") as f:
            word = f.read()
        expected = None
        if p.returncode == 0:
            with open(os.path.join(d, "out.plain"), "rb") as f:
                expected = f.read()
        case_file(d, word, expected, limit)
        cells = []
        # tavri-trace
        plain = [prog["tavri-trace"]] + lim + io
        guarded = [prog["tavri-trace"], "--loops"] + lim + ["-i", "input", "-r", "rules", "-o",
                                                           "out.guarded"]
        a = measure(plain, d, args.runs, stopped)
        b = measure(guarded, d, args.runs, stopped)
        pa, pb = peak_alone(plain, d, stopped), peak_alone(guarded, d, stopped)
        cells.append((a[0], pa, b[0], pb))
        # tavri-test against tavri (or a plain run with the limit)
        plain = ([prog["tavri"], "-i", "input", "-r", "rules", "-o", "out.plain"] if not limit
                 else [prog["tavri-trace"]] + lim + io)
        # A run that ends is given tavri-test's default limit, or its steps
        # where it needs more; one that does not, the limit it stops at.
        test = [prog["tavri-test"], "-l", str(limit or max(steps, 10000000)), "--max-length",
                str(1 << 40), "-c", "cases", "rules"]
        a = measure(plain, d, args.runs, stopped)
        b = measure(test, d, args.runs)
        cells.append((a[0], peak_alone(plain, d, stopped), b[0], peak_alone(test, d, (0,))))
        if node:
            api = node + ["--dir", d, "--runs", str(args.runs)] + (["--limit", str(limit)] if limit else [])
            a = api_run(api)
            b = api_run(api + ["--loops"])
            cells.append((a[0], a[1], b[0], b[1]))
        row = []
        for ca, ra, cb, rb in cells:
            row.append("%.3f, %.0f | %.3f, %.0f | %s" % (ca, ra / 1024, cb, rb / 1024, ratio(ca, cb)))
        print("| %s | %d | %s |" % (name, steps, " | ".join(row)), flush=True)


if __name__ == "__main__":
    main()
