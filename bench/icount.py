#!/usr/bin/env python3
"""Counts the instructions of whole tavri runs on the five step-bound
workloads (sort, bin2unary, unary multiplication, a Turing machine, a
dictionary) under callgrind.

Instruction counts, unlike times, repeat exactly for the same binary and
input whatever else the machine is doing, so two builds can be compared on
a busy machine.

    python3 bench/icount.py [--sweep [FAMILY ...] --] BIN [BIN2]

With two binaries it prints both counts and the change of the second
against the first, and checks that their outputs are identical. --sweep
counts the cases of bench/sweep.py at their full sizes instead (all
families, or those named), so that two builds can be held to the sweep on
a busy machine.
"""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
WORKLOADS = ["sort", "bin2unary", "unary-multiplication", "turing-machine", "dictionary"]


def data_folder():
    data = os.path.join(HERE, "work", "data")
    made = os.path.getmtime(os.path.join(HERE, "workloads.py"))
    missing = [n for n in WORKLOADS if not os.path.exists(os.path.join(data, n, "rules"))
               or os.path.getmtime(os.path.join(data, n, "rules")) < made]
    if missing:
        subprocess.run([sys.executable, os.path.join(HERE, "workloads.py"), data] + missing, check=True)
    return data


def count(binary, folder, out):
    with tempfile.TemporaryDirectory() as tmp:
        log = os.path.join(tmp, "cg.out")
        subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + log,
                        os.path.abspath(binary), "-i", "input", "-r", "rules", "-o", out],
                       cwd=folder, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(log) as f:
            for line in f:
                m = re.match(r"(?:summary|totals):\s*(\d+)", line)
                if m:
                    return int(m.group(1))
    raise SystemExit("no instruction count for " + binary)


def sweep_folders(families):
    """The full-size cases of bench/sweep.py, generated where missing."""
    sys.path.insert(0, HERE)
    import sweep
    stamp = os.path.getmtime(os.path.join(HERE, "sweep.py"))
    chosen = [f for f in sweep.FAMILIES if not families or f[0] in families]
    if len(chosen) != len(families) and families:
        raise SystemExit("unknown family; the families are: " +
                         ", ".join(f[0] for f in sweep.FAMILIES))
    return [("%s %d" % (name, size), sweep.generate("full", name, make, size, stamp))
            for name, make, full, _, _ in chosen for size in full]


def main():
    args = sys.argv[1:]
    if args[:1] == ["--sweep"]:
        if "--" not in args:
            raise SystemExit(__doc__)
        end = args.index("--")
        cases = sweep_folders(args[1:end])
        bins = args[end + 1:]
    else:
        bins = args
        data = data_folder()
        cases = [(name, os.path.join(data, name)) for name in WORKLOADS]
    if not 1 <= len(bins) <= 2:
        raise SystemExit(__doc__)
    print("| workload | " + " | ".join(bins) + (" | change |" if len(bins) == 2 else " |"))
    print("|---|" + "---:|" * (len(bins) + (len(bins) == 2)))
    for name, folder in cases:
        counts = [count(b, folder, "out.icount%d" % i) for i, b in enumerate(bins)]
        cells = ["%.1fM" % (c / 1e6) for c in counts]
        if len(bins) == 2:
            a = open(os.path.join(folder, "out.icount0"), "rb").read()
            b = open(os.path.join(folder, "out.icount1"), "rb").read()
            if a != b:
                raise SystemExit(name + ": the outputs differ")
            cells.append("%+.2f %%" % (100.0 * (counts[1] - counts[0]) / counts[0]))
        print("| %s | %s |" % (name, " | ".join(cells)))


if __name__ == "__main__":
    main()
