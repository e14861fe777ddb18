#!/usr/bin/env python3
"""Builds tavri, generates the workloads and runs tavri and its peers on them.

Every output must be byte-identical to tavri's. Prints one table row a
workload: steps (counted by the std::string peer), final word length, the
median wall time and the peak memory of each program, and tavri's speed-up
over the fastest peer.

    python3 bench/run.py [--runs N] [--timeout S] [workload ...]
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
    return os.path.join(builddir, "tavri"), naive


def run(cmd, cwd, stdin_path, stdout_path, timeout):
    """Runs cmd once; returns (wall seconds, exit status, stderr) or None
    when it overran the timeout."""
    with open(stdin_path or os.devnull, "rb") as fin, open(stdout_path or os.devnull, "wb") as fout:
        start = time.perf_counter()
        p = subprocess.Popen(cmd, cwd=cwd, stdin=fin, stdout=fout, stderr=subprocess.PIPE,
                             start_new_session=True)
        # A blocking wait ends the clock as the command ends; the timer only
        # kills a command that overruns, with what it started.
        timer = threading.Timer(timeout, os.killpg, (p.pid, signal.SIGKILL))
        timer.start()
        _, status, _ = os.wait4(p.pid, 0)
        wall = time.perf_counter() - start
        expired = not timer.is_alive()
        timer.cancel()
        errbytes = p.stderr.read()
        p.stderr.close()
    if expired:
        return None
    if os.WEXITSTATUS(status) != 0 or os.WIFSIGNALED(status):
        raise RuntimeError("%s failed: %s" % (" ".join(cmd), errbytes.decode(errors="replace")))
    return wall, errbytes.decode()


def measure(cmd, cwd, stdin_path, stdout_path, runs, timeout):
    """Median wall time of runs timed runs, and the peak memory of one more
    run under GNU time (which adds milliseconds of its own, so it is not
    part of the timed runs)."""
    memfile = os.path.join(WORK, "peak")
    r = run(["/usr/bin/time", "-f", "%M", "-o", memfile] + cmd, cwd, stdin_path, stdout_path, timeout)
    if r is None:
        return None
    with open(memfile) as f:
        peak = int(f.read().split()[-1])
    walls, err = [], ""
    for _ in range(runs):
        r = run(cmd, cwd, stdin_path, stdout_path, timeout)
        if r is None:
            return None
        walls.append(r[0])
        err = r[1]
    return statistics.median(walls), peak, err


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--timeout", type=float, default=60.0)
    ap.add_argument("workloads", nargs="*")
    args = ap.parse_args()

    os.makedirs(WORK, exist_ok=True)
    tavri, naive = build()
    data = os.path.join(WORK, "data")
    sys.path.insert(0, HERE)
    import workloads
    names = args.workloads or [n for n, _ in workloads.WORKLOADS]
    made = os.path.getmtime(os.path.join(HERE, "workloads.py"))
    missing = [n for n in names if not os.path.exists(os.path.join(data, n, "prules"))
               or os.path.getmtime(os.path.join(data, n, "prules")) < made]
    if missing:
        subprocess.run([sys.executable, os.path.join(HERE, "workloads.py"), data] + missing, check=True)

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


if __name__ == "__main__":
    main()
