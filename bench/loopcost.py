#!/usr/bin/env python3
"""What --loops costs in tavri-trace, in callgrind instruction counts (they
repeat exactly whatever else the machine is doing):

- on the five step-bound workloads, which never repeat a word: a plain run
  beside --loops;
- on a loop entered late (a word of 2 million bars eaten one a step, then
  26 letters in turn): a plain run of as many steps (-l) beside --loops,
  with the part spent finding the exact first repeat after the loop was
  noticed (the inclusive count of the guard's Findfirstrepeat);
- with -t --loops, the memory a step: how much the peak resident size
  grows from a run of 500000 steps to one of 1000000, with and without
  --loops.

    python3 bench/loopcost.py TAVRI_TRACE_BINARY [--steps N]

Build it as a release build (see bench/icount.py).
"""
import argparse
import os
import re
import resource
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import icount  # noqa: E402


def callgrind(binary, args, cwd, function=None):
    """Instructions of a whole run, and those of one function with all it
    calls when asked."""
    with tempfile.TemporaryDirectory() as tmp:
        log = os.path.join(tmp, "cg.out")
        subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + log,
                        os.path.abspath(binary)] + args, cwd=cwd,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        total = None
        with open(log) as f:
            for line in f:
                m = re.match(r"(?:summary|totals):\s*(\d+)", line)
                if m:
                    total = int(m.group(1))
        part = 0
        if function:
            out = subprocess.run(["callgrind_annotate", "--inclusive=yes", log],
                                 capture_output=True, text=True).stdout
            for line in out.splitlines():
                if function in line:
                    part = int(line.split()[0].replace(",", ""))
                    break
        return total, part


def peakrss(binary, args, cwd):
    """Peak resident size of a run, in bytes, and its exit status."""
    with open(os.devnull, "wb") as null:
        p = subprocess.Popen([os.path.abspath(binary)] + args, cwd=cwd, stdout=null, stderr=null)
        _, status, usage = os.wait4(p.pid, 0)
    return usage.ru_maxrss * 1024, os.waitstatus_to_exitcode(status)


def lateloop(folder, bars):
    os.makedirs(folder, exist_ok=True)
    rules = ['("X|" => "X")', '("X" => "a")']
    letters = "abcdefghijklmnopqrstuvwxyz"
    rules += ['("%s" => "%s")' % (a, b) for a, b in zip(letters, letters[1:] + "a")]
    with open(os.path.join(folder, "rules"), "w") as f:
        f.write("\n".join(rules) + "\n")
    with open(os.path.join(folder, "input"), "w") as f:
        f.write("X" + "|" * bars)
    return bars + 1 + 26  # the first repeat: the word after step bars + 1


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("--steps", type=int, default=2000000, help="steps before the late loop")
    args = ap.parse_args()
    trace = args.binary
    data = icount.data_folder()

    print("Runs that never repeat (callgrind instructions):\n")
    print("| workload | plain | --loops | ratio |")
    print("|---|---:|---:|---:|")
    for name in icount.WORKLOADS:
        folder = os.path.join(data, name)
        base = ["-i", "input", "-r", "rules", "-o", "/dev/null"]
        plain, _ = callgrind(trace, base, folder)
        loops, _ = callgrind(trace, base + ["--loops"], folder)
        print("| %s | %.1fM | %.1fM | %.2f |" % (name, plain / 1e6, loops / 1e6, loops / plain))

    folder = os.path.join(HERE, "work", "data", "late-loop")
    to = lateloop(folder, args.steps)
    base = ["-i", "input", "-r", "rules", "-o", "/dev/null"]
    plain, _ = callgrind(trace, base + ["-l", str(to)], folder)
    loops, exact = callgrind(trace, base + ["--loops"], folder, "Findfirstrepeat")
    detect = loops - exact
    print("\nA loop entered after %d steps, first repeat at step %d:\n" % (args.steps + 1, to))
    print("| plain -l %d | --loops | noticing | finding the first repeat | --loops / plain |"
          " whole / noticing |" % to)
    print("|---:|---:|---:|---:|---:|---:|")
    print("| %.1fM | %.1fM | %.1fM | %.1fM | %.2f | %.2f |" %
          (plain / 1e6, loops / 1e6, detect / 1e6, exact / 1e6, loops / plain, loops / detect))

    # The growth between two lengths of run: what is there at any length
    # (the program, the word, the trace's buffers) drops out.
    folder = os.path.join(data, "turing-machine")
    print("\n-t, on turing-machine, peak resident size (the lines to /dev/null):\n")
    print("| steps | -t | -t --loops |")
    print("|---:|---:|---:|")
    peaks = {}
    for steps in (500000, 1000000):
        base = ["-i", "input", "-r", "rules", "-o", "/dev/null", "-l", str(steps), "-t"]
        peaks[steps] = (peakrss(trace, base, folder)[0], peakrss(trace, base + ["--loops"], folder)[0])
        print("| %d | %.1f MiB | %.1f MiB |" % (steps, peaks[steps][0] / 2**20, peaks[steps][1] / 2**20))
    grown = [(peaks[1000000][i] - peaks[500000][i]) / 500000 for i in (0, 1)]
    print("\nBytes a step from 500000 to 1000000 steps: %.1f with -t, %.1f with -t --loops" %
          (grown[0], grown[1]))

if __name__ == "__main__":
    main()
