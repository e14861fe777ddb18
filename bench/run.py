#!/usr/bin/env python3
"""Builds tavri, generates the workloads and runs tavri and its peers on them.

Every output must be byte-identical to tavri's. Prints one table row a
workload: steps (counted by the std::string peer), final word length, the
median wall time and the peak memory of each program, and tavri's speed-up
over the fastest peer. Then tavri-trace beside tavri on the same workloads
(unwatched, with a limit beyond the run, with -s and with --loops), and the
cost of a traced step (-t) on words of a thousand and a million characters.

    python3 bench/run.py [--runs N] [--timeout S] [--trace-only] [workload ...]

--trace-only skips the peers and prints the tavri-trace tables alone.
"""
import argparse
import filecmp
import os
import signal
import statistics
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
WORK = os.path.join(HERE, "work")


def sh(*cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)


def build():
    builddir = os.path.join(WORK, "build")
    sh("cmake", "-S", ROOT, "-B", builddir, "-DCMAKE_BUILD_TYPE=Release", "-DTAVRI_BUILD_TESTS=OFF")
    sh("cmake", "--build", builddir, "-j2")
    naive = os.path.join(WORK, "naive")
    sh("g++", "-O2", "-std=c++17", "-o", naive, os.path.join(HERE, "peers", "naive.cpp"))
    return os.path.join(builddir, "tavri"), os.path.join(builddir, "tavri-trace"), naive


def run(cmd, cwd, stdin_path, stdout_path, timeout, statuses=(0,), quiet=False):
    """Runs cmd once; returns (wall seconds, stderr) or None when it overran
    the timeout. An exit status outside statuses is a failure. A quiet
    command's standard error goes to /dev/null."""
    with open(stdin_path or os.devnull, "rb") as fin, open(stdout_path or os.devnull, "wb") as fout, \
            open(os.devnull, "wb") as ferr:
        start = time.perf_counter()
        p = subprocess.Popen(cmd, cwd=cwd, stdin=fin, stdout=fout,
                             stderr=ferr if quiet else subprocess.PIPE, start_new_session=True)
        # A blocking wait ends the clock as the command ends; the timer only
        # kills a command that overruns, with what it started.
        timer = threading.Timer(timeout, os.killpg, (p.pid, signal.SIGKILL))
        timer.start()
        _, status, _ = os.wait4(p.pid, 0)
        wall = time.perf_counter() - start
        expired = not timer.is_alive()
        timer.cancel()
        errbytes = b"" if quiet else p.stderr.read()
        if not quiet:
            p.stderr.close()
    if expired:
        return None
    if os.WEXITSTATUS(status) not in statuses or os.WIFSIGNALED(status):
        raise RuntimeError("%s failed: %s" % (" ".join(cmd), errbytes.decode(errors="replace")))
    return wall, errbytes.decode()


def measure(cmd, cwd, stdin_path, stdout_path, runs, timeout, statuses=(0,), quiet=False):
    """Median wall time of runs timed runs, and the peak memory of one more
    run under GNU time (which adds milliseconds of its own, so it is not
    part of the timed runs)."""
    memfile = os.path.join(WORK, "peak")
    r = run(["/usr/bin/time", "-f", "%M", "-o", memfile] + cmd, cwd, stdin_path, stdout_path, timeout,
            statuses, quiet)
    if r is None:
        return None
    with open(memfile) as f:
        peak = int(f.read().split()[-1])
    walls, err = [], ""
    for _ in range(runs):
        r = run(cmd, cwd, stdin_path, stdout_path, timeout, statuses, quiet)
        if r is None:
            return None
        walls.append(r[0])
        err = r[1]
    return statistics.median(walls), peak, err


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--timeout", type=float, default=60.0)
    ap.add_argument("--trace-only", action="store_true")
    ap.add_argument("workloads", nargs="*")
    args = ap.parse_args()

    os.makedirs(WORK, exist_ok=True)
    tavri, tavritrace, naive = build()
    data = os.path.join(WORK, "data")
    sys.path.insert(0, HERE)
    import workloads
    names = args.workloads or [n for n, _ in workloads.WORKLOADS]
    made = os.path.getmtime(os.path.join(HERE, "workloads.py"))
    missing = [n for n in names if not os.path.exists(os.path.join(data, n, "prules"))
               or os.path.getmtime(os.path.join(data, n, "prules")) < made]
    if missing:
        subprocess.run([sys.executable, os.path.join(HERE, "workloads.py"), data] + missing, check=True)

    if args.trace_only:
        trace_table(tavri, tavritrace, data, names, args)
        trace_step_cost(tavritrace, args)
        return

    perl = os.path.join(HERE, "peers", "markov.pl")
    python = os.path.join(HERE, "peers", "markov.py")
    rows = []
    for name in names:
        d = os.path.join(data, name)
        tools = [
            ("tavri", [tavri, "-i", "input", "-r", "rules", "-o", "out.tavri"], None, None, "out.tavri"),
            ("c++ string", [naive, "prules", "input", "out.naive"], None, None, "out.naive"),
            ("perl", ["perl", perl, "prules", "input", "out.perl"], None, None, "out.perl"),
            ("python3", [sys.executable, python, "prules", "input", "out.python"], None, None, "out.python"),
            ("sed", ["env", "LC_ALL=C", "sed", "-z", "-f", "script.sed"], os.path.join(d, "input"),
             os.path.join(d, "out.sed"), "out.sed"),
        ]
        results = {}
        steps = "?"
        for tool, cmd, stdin_path, stdout_path, outname in tools:
            outfile = os.path.join(d, outname)
            if os.path.exists(outfile):
                os.remove(outfile)
            r = measure(cmd, d, stdin_path, stdout_path, args.runs, args.timeout)
            if r is None:
                results[tool] = None
                print("%-22s %-11s timeout after %.0f s" % (name, tool, args.timeout), file=sys.stderr)
                continue
            wall, peak, err = r
            if tool == "c++ string":
                steps = err.strip()
            if tool != "tavri" and not filecmp.cmp(os.path.join(d, "out.tavri"), outfile, shallow=False):
                raise SystemExit("%s: %s output differs from tavri's" % (name, tool))
            results[tool] = (wall, peak)
            print("%-22s %-11s %8.3f s %9d KiB" % (name, tool, wall, peak), file=sys.stderr)
        length = os.path.getsize(os.path.join(d, "out.tavri"))
        rows.append((name, steps, length, results))

    tools = ["tavri", "c++ string", "perl", "python3", "sed"]
    print()
    print("| workload | steps | final length | " + " | ".join(tools) + " | tavri vs best peer |")
    print("|---|---:|---:|" + "---:|" * len(tools) + "---:|")
    for name, steps, length, results in rows:
        cells = []
        for t in tools:
            r = results.get(t)
            cells.append("timeout" if r is None else "%.3f s, %.1f MiB" % (r[0], r[1] / 1024))
        peers = [results[t][0] for t in tools[1:] if results.get(t)]
        best = min(peers) if peers else None
        ratio = "%.1fx faster" % (best / results["tavri"][0]) if best else "-"
        if best and best < results["tavri"][0]:
            ratio = "%.2fx slower" % (results["tavri"][0] / best)
        print("| %s | %s | %d | %s | %s |" % (name, steps, length, " | ".join(cells), ratio))

    trace_table(tavri, tavritrace, data, names, args)
    trace_step_cost(tavritrace, args)


def measure_side_by_side(cmds, cwd, runs, timeout, statuses=(0,), quiet=False):
    """The commands' runs in turn (the first command's run, the second's, ...,
    runs times), so that a machine whose speed drifts slows them alike:
    the median wall time and the peak memory of each, or None for one that
    overran the timeout."""
    memfile = os.path.join(WORK, "peak")
    peaks, walls = [], [[] for _ in cmds]
    for cmd in cmds:
        r = run(["/usr/bin/time", "-f", "%M", "-o", memfile] + cmd, cwd, None, None, timeout,
                statuses, quiet)
        if r is None:
            peaks.append(None)
            continue
        with open(memfile) as f:
            peaks.append(int(f.read().split()[-1]))
    for _ in range(runs):
        for k, cmd in enumerate(cmds):
            if peaks[k] is None:
                continue
            r = run(cmd, cwd, None, None, timeout, statuses, quiet)
            if r is None:
                peaks[k] = None
            else:
                walls[k].append(r[0])
    return [None if peaks[k] is None else (statistics.median(walls[k]), peaks[k])
            for k in range(len(cmds))]


def trace_table(tavri, tavritrace, data, names, args):
    """tavri-trace beside tavri on every workload: unwatched, with a limit
    the run does not reach, with the statistics and with the loop guard.
    Every output must be tavri's."""
    variants = [("tavri", tavri, []), ("tavri-trace", tavritrace, []),
                ("-l 10^15", tavritrace, ["-l", "1000000000000000"]),
                ("-s", tavritrace, ["-s"]), ("--loops", tavritrace, ["--loops"])]
    print()
    print("| workload | " + " | ".join(v[0] for v in variants) + " | -s / tavri | --loops / tavri |")
    print("|---|" + "---:|" * (len(variants) + 2))
    for name in names:
        d = os.path.join(data, name)
        cmds = [[prog, "-i", "input", "-r", "rules", "-o", "out.%d" % k] + extra
                for k, (_, prog, extra) in enumerate(variants)]
        results = measure_side_by_side(cmds, d, args.runs, args.timeout)
        for k in range(1, len(variants)):
            if results[k] is not None and not filecmp.cmp(os.path.join(d, "out.0"),
                                                          os.path.join(d, "out.%d" % k),
                                                          shallow=False):
                raise SystemExit("%s: tavri-trace %s output differs from tavri's" %
                                 (name, variants[k][0]))
        cells = ["timeout" if r is None else "%.3f s, %.1f MiB" % (r[0], r[1] / 1024)
                 for r in results]
        base = results[0]
        factors = ["-" if base is None or results[k] is None else "%.1fx" % (results[k][0] / base[0])
                   for k in (3, 4)]
        print("| %s | %s | %s |" % (name, " | ".join(cells), " | ".join(factors)))


def trace_step_cost(tavritrace, args):
    """What a traced step costs on a word of a thousand and of a million
    characters: a marker that sweeps the word forth and back, so the steps
    are all over it. The time of a run of N steps with -t (lines to
    /dev/null) less that of the same run without, divided by N."""
    rules = b'("Xa" => "bX") ("bY" => "Ya") ("X" => "Y") ("Y" => "X")\n'
    steps = 200000
    print()
    print("| word length | steps | -l %d | -l %d -t | a traced step |" % (steps, steps))
    print("|---:|---:|---:|---:|---:|")
    for n in (1000, 1000000):
        d = os.path.join(WORK, "data", "trace-%d" % n)
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, "input"), "wb") as f:
            f.write(b"a" * (n // 2) + b"X" + b"a" * (n - n // 2 - 1))
        with open(os.path.join(d, "rules"), "wb") as f:
            f.write(rules)
        base = [tavritrace, "-i", "input", "-r", "rules", "-o", "/dev/null", "-l", str(steps)]
        plain, traced = measure_side_by_side([base, base + ["-t"]], d, args.runs, args.timeout,
                                             (3,), True)
        if plain is None or traced is None:
            print("| %d | %d | timeout | timeout | - |" % (n, steps))
            continue
        per = (traced[0] - plain[0]) / steps * 1e9
        print("| %d | %d | %.3f s | %.3f s | %.0f ns |" % (n, steps, plain[0], traced[0], per))

if __name__ == "__main__":
    main()
