#!/usr/bin/env python3
"""The WebAssembly build beside native tavri on the five step-bound
workloads, and what the page costs to load.

Builds native tavri (release) and the WebAssembly build (emcmake), then for
each workload prints the steps per second of:
- native tavri, a whole process (median wall time);
- the Node program (`bin/tavri.cjs` of the npm package), a whole process,
  Node's start included;
- the package's run() in Node and in headless Chromium: a fresh instance of
  the compiled module each run, the files in memory (bench/webrun.mjs).
Every output must be byte-identical to native tavri's. Then the page
(bench/webpage.mjs): the bytes it loads by kind and the time from the start
of the navigation to the first result of a click on Run, cache disabled.

    python3 bench/web.py [--runs N] [--chromium PATH]

Needs emscripten (emcmake, with NODE_PATH=/usr/share/nodejs), node, npm,
and chromium for the browser figures (puppeteer-core is installed from
tests/web/browser's lock file into bench/work/browser).
"""
import argparse
import hashlib
import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
WORK = os.path.join(HERE, "work")
sys.path.insert(0, HERE)
import icount  # noqa: E402  (its data folder and workload list)
import run as runbench  # noqa: E402  (its timing of whole commands)


def sh(*cmd, env=None):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, env=env)


def build():
    native = os.path.join(WORK, "build")
    sh("cmake", "-S", ROOT, "-B", native, "-DCMAKE_BUILD_TYPE=Release", "-DTAVRI_BUILD_TESTS=OFF")
    sh("cmake", "--build", native, "-j2", "--target", "tavri", "tavri-trace")
    web = os.path.join(WORK, "build-web")
    env = dict(os.environ, NODE_PATH=os.environ.get("NODE_PATH", "/usr/share/nodejs"))
    sh("emcmake", "cmake", "-S", ROOT, "-B", web, "-DCMAKE_BUILD_TYPE=Release", env=env)
    sh("cmake", "--build", web, "-j2", env=env)
    return native, web


def puppeteer_folder():
    folder = os.path.join(WORK, "browser")
    os.makedirs(folder, exist_ok=True)
    for f in ("package.json", "package-lock.json"):
        shutil.copyfile(os.path.join(ROOT, "tests", "web", "browser", f), os.path.join(folder, f))
    sh("npm", "ci", "--no-audit", "--no-fund", "--prefix", folder)
    return folder


def steps_of(tavritrace, folder):
    r = subprocess.run([tavritrace, "-i", "input", "-r", "rules", "-o", "/dev/null", "-s", "--json"],
                       cwd=folder, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return json.loads(r.stderr.decode().strip().splitlines()[-1])["steps"]


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--chromium", default=shutil.which("chromium") or "")
    args = ap.parse_args()

    os.makedirs(WORK, exist_ok=True)
    native, web = build()
    data = icount.data_folder()
    npm = os.path.join(web, "npm")
    tavri = os.path.join(native, "tavri")
    nodebin = os.path.join(npm, "bin", "tavri.cjs")

    rows = {}
    for name in icount.WORKLOADS:
        d = os.path.join(data, name)
        cmds = [[tavri, "-i", "input", "-r", "rules", "-o", "out.native"],
                ["node", nodebin, "-i", "input", "-r", "rules", "-o", "out.node"]]
        (nat, _), (nod, _) = runbench.measure_side_by_side(cmds, d, args.runs, 120)
        if sha256(os.path.join(d, "out.native")) != sha256(os.path.join(d, "out.node")):
            raise SystemExit("%s: the Node program's output differs from tavri's" % name)
        rows[name] = {"steps": steps_of(os.path.join(native, "tavri-trace"), d), "native": nat,
                      "nodeproc": nod, "want": sha256(os.path.join(d, "out.native"))}

    cmd = ["node", os.path.join(HERE, "webrun.mjs"), "--npm", npm, "--data", data,
           "--runs", str(args.runs)]
    browser = puppeteer_folder() if args.chromium else None
    if browser:
        cmd += ["--chromium", args.chromium, "--puppeteer", browser]
    out = subprocess.run(cmd + icount.WORKLOADS, check=True, stdout=subprocess.PIPE).stdout
    for line in out.decode().splitlines():
        m = json.loads(line)
        if m["sha256"] != rows[m["workload"]]["want"]:
            raise SystemExit("%s: %s output differs from tavri's" % (m["workload"], m["env"]))
        rows[m["workload"]][m["env"]] = m["seconds"]

    def rate(steps, seconds):
        return "-" if seconds is None else "%.1fM/s (%.3f s)" % (steps / seconds / 1e6, seconds)

    print("| workload | steps | native tavri | node bin/tavri.cjs | run() in Node | run() in Chromium "
          "| Node / native | Chromium / native |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|")
    for name in icount.WORKLOADS:
        r = rows[name]
        ratio = lambda k: "-" if r.get(k) is None else "%.2f" % (r["native"] / r[k])
        print("| %s | %d | %s | %s | %s | %s | %s | %s |" % (
            name, r["steps"], rate(r["steps"], r["native"]), rate(r["steps"], r["nodeproc"]),
            rate(r["steps"], r.get("node")), rate(r["steps"], r.get("chromium")), ratio("node"),
            ratio("chromium")))
    if browser:
        # The page: its script beside the puppeteer-core it imports.
        script = os.path.join(browser, "webpage.mjs")
        shutil.copyfile(os.path.join(HERE, "webpage.mjs"), script)
        print()
        sys.stdout.flush()
        subprocess.run(["node", script], check=True,
                       env=dict(os.environ, TAVRI_PAGE=os.path.join(web, "web"),
                                TAVRI_CHROMIUM=args.chromium))


if __name__ == "__main__":
    main()
