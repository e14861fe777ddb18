#!/usr/bin/env python3
"""Sweeps rule sets that are hard on the step search, each family at two or
more sizes, and compares tavri with the textbook loop in perl
(bench/peers/markov.pl: for each rule in order, `index` from the head,
first found wins, four-argument `substr`).

For each case it prints tavri's time, perl's time, their ratio (perl's time
over tavri's: above 1, tavri is faster) and the growth of each time from the
size before (so a cliff shows as a large growth of tavri's time where perl's
grows little). Times are CPU seconds (user + system) of whole commands, the
median of --runs runs; a run over --timeout seconds of wall time is stopped
and shows as "> T"; a command over 10 s is not run again, and one that
overran the timeout at a smaller size of its family is not run at the larger
ones. Every output that perl produces must be byte-identical to tavri's.

    python3 bench/sweep.py [--quick] [--runs N] [--timeout S] [--tavri PATH]
                           [family ...]

--quick runs small sizes once with a 5 s timeout (about a minute); the
default is the full sweep. --tavri runs that binary instead of building a
release build of this checkout. The cases are generated (seeded, so the same
every time) under bench/work/sweep/.
"""
import argparse
import filecmp
import os
import random
import signal
import statistics
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
WORK = os.path.join(HERE, "work")
CASES = os.path.join(WORK, "sweep")
LETTERS = b"abcdefghijklmnopqrstuvwxyz"


# --- writing a case ---------------------------------------------------------

def tavri_side(b):
    """A side in rule-file syntax: quoted stretches, "#34" for a quote."""
    if not b:
        return '""'
    parts = []
    for i, piece in enumerate(b.split(b'"')):
        if i > 0:
            parts.append("#34")
        if piece:
            parts.append('"' + piece.decode("latin-1") + '"')
    return " ".join(parts)


def write_case(d, word, rules, descending=False):
    """rules: (left, right, terminating) in the order the algorithm tries
    them; rule i gets priority i. With descending, the rule file lists them
    from the last to the first (priorities descending), which only the sort
    puts back in order."""
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "input"), "wb") as f:
        f.write(word)
    order = range(len(rules) - 1, -1, -1) if descending else range(len(rules))
    with open(os.path.join(d, "rules"), "w", encoding="latin-1") as f:
        for i in order:
            left, right, term = rules[i]
            f.write("(p%d %s%s => %s)\n" % (i, "$ " if term else "", tavri_side(left), tavri_side(right)))
    with open(os.path.join(d, "prules"), "w") as f:
        for left, right, term in rules:
            f.write("%s %s %s\n" % ("T" if term else "N", left.hex() or "-", right.hex() or "-"))


# --- the families -----------------------------------------------------------
# Each generator takes a size and returns (word, rules[, descending]). Every
# one seeds its own generator, so that the sizes of a family share all that
# does not depend on the size.

def dictionary(seed, nwords, textsize):
    """nwords distinct words of 7 to 12 letters and a text of about
    textsize bytes in which about one word in twenty is one of them (the
    rest are words of 2 to 6 letters, which no rule matches)."""
    rng = random.Random(seed)
    vocab = set()
    while len(vocab) < nwords:
        vocab.add(bytes(rng.choice(LETTERS) for _ in range(rng.randint(7, 12))))
    vocab = sorted(vocab)
    filler = [bytes(rng.choice(LETTERS) for _ in range(rng.randint(2, 6))) for _ in range(2000)]
    words, size = [], 0
    while size < textsize:
        w = rng.choice(vocab) if rng.random() < 0.05 else rng.choice(filler)
        words.append(w)
        size += len(w) + 1
    return b" ".join(words), [(b" " + w + b" ", b" " + w.upper() + b" ", False) for w in vocab]


def more_words(seed, count, avoid):
    """count more distinct words of 7 to 12 letters, none in avoid: rules
    made of them never match the dictionary text."""
    rng = random.Random(seed)
    taken = {left for left, _, _ in avoid}
    out = []
    while len(out) < count:
        w = b" " + bytes(rng.choice(LETTERS) for _ in range(rng.randint(7, 12))) + b" "
        if w not in taken:
            taken.add(w)
            out.append((w, w.upper(), False))
    return out


def big_dictionary(nrules):
    """The 256-rule dictionary's text, its 256 rules spread at random over a
    list of nrules rules, the others never matching."""
    text, real = dictionary(1, 256, 87000)
    rules = more_words(2, nrules - len(real), real)
    rng = random.Random(3)
    for r in real:
        rules.insert(rng.randrange(len(rules) + 1), r)
    return text, rules


def fam_dict_longq(k):
    text, rules = dictionary(1, 256, 87000)
    return text, rules + [(b"Q" * k, b"!", False)]


def walk_word(n):
    rng = random.Random(4)
    return b"X" + bytes(rng.choice(b"ab") for _ in range(n))


WALK = [(b"Xa", b"aX", False), (b"Xb", b"bX", False)]


def fam_walk_zlast(n):
    return walk_word(n), WALK + [(b"Z" * 16384, b"!", False)]


def fam_walk_longfirst(k):
    return walk_word(_walk_longfirst_n), [(b"a" * k + b"Z", b"!", False)] + WALK


def fam_keys256(n):
    rng = random.Random(5)
    keys, seen = [], set()
    while len(keys) < n:
        key = bytes(rng.randrange(256) for _ in range(8))
        if key not in seen:
            seen.add(key)
            keys.append(key)
    rng = random.Random(8)
    rules = [(key, bytes(rng.randrange(256) for _ in range(8)), False) for key in keys]
    rng = random.Random(9)
    text = bytearray(rng.randrange(256) for _ in range(87000))
    # Eight occurrences of keys from all over the list, at the same places
    # for every size (rule numbers as fractions of the list).
    for j in range(8):
        key = keys[int((j + 0.5) / 8 * n)]
        at = 1000 + j * 10000
        text[at:at + 8] = key
    return bytes(text), rules


def fam_dict_many(n):
    return big_dictionary(n)


def huge_dictionary(nrules):
    """nrules distinct words of 4 to 9 letters, each to a short upper-case
    code (its number in base 26), and about 87 KB of text: words of the
    first 10^5 rules, a space apart. The words come from one seeded stream,
    so a larger dictionary begins with the rules of a smaller one and every
    size reads the same text."""
    rng = random.Random(11)
    vocab, seen = [], set()
    while len(vocab) < nrules:
        w = bytes(rng.choice(LETTERS) for _ in range(rng.randint(4, 9)))
        if w not in seen:
            seen.add(w)
            vocab.append(w)

    def code(i):
        out = b""
        while True:
            out = bytes([65 + i % 26]) + out
            i //= 26
            if i == 0:
                return out

    rng = random.Random(12)
    common = vocab[:100000]
    words, size = [], 0
    while size < 87000:
        w = rng.choice(common)
        words.append(w)
        size += len(w) + 1
    return b" ".join(words), [(w, code(i), False) for i, w in enumerate(vocab)]


def fam_dict_huge(n):
    return huge_dictionary(n)


def fam_head_insert(k):
    return b"abcdefghij", [(b"c" * k, b"done", True), (b"", b"c", False)]


def fam_dict_plus_long(length):
    text, rules = big_dictionary(_dict_plus_long_n)
    return text, rules + [(b"Q" * length, b"!", False)]


def fam_dict_desc(n):
    text, rules = big_dictionary(n)
    return text, rules, True


def fam_dict_asc(n):
    return big_dictionary(n)


def fam_sparse(gap):
    # 1000 occurrences of "ab", gap characters apart; each step takes the
    # leftmost, and the next answer lies gap characters further on.
    word = (b"ab" + b"c" * gap) * 1000
    return word, [(b"ab", b"ba", False), (b"Z" * 16384, b"!", False)]


def fam_empty_counter(k):
    # A new x at the head walks over the a's made so far and turns into an
    # a at the b; the run stops once k a's stand before the b.
    return b"b", [(b"a" * k + b"b", b"done", True), (b"xa", b"ax", False),
                  (b"xb", b"ab", False), (b"", b"x", False)]


def fam_shrink_tail(n):
    # The word shrinks from the far end of its run of a's, one a a step.
    return b"a" * n + b"b", [(b"ab", b"b", False), (b"Z" * 16384, b"!", False)]


def fam_growth_z(n):
    return b"c" * n + b"x", [(b"cx", b"x" + b"a" * 4000, False), (b"Z" * 16384, b"!", False)]


def fam_walk256(n):
    rng = random.Random(6)
    alphabet = [b for b in range(256) if b != ord("X")]
    word = b"X" + bytes(rng.choice(alphabet) for _ in range(n))
    return word, [(b"X" + bytes([b]), bytes([b]) + b"X", False) for b in alphabet]


def fam_prefix_shared(length):
    # 256 left sides share a prefix of length a's and end in two other
    # bytes; the word has 500 runs of a's, each closed by such a pair or by
    # one that no rule has. The lowest rule that occurs wins, so the answer
    # jumps all over the word.
    rng = random.Random(7)
    tails = [bytes([c, d]) for c in b"BCDEFGHIJKLMNOPQ" for d in b"bcdefghijklmnopq"]
    rules = [(b"a" * length + t, b"-" + t.lower(), False) for t in tails]
    runs = [b"a" * length + (rng.choice(tails) if rng.random() < 0.8 else b"zz") for _ in range(500)]
    return b"-".join(runs), rules


def fam_many_long(n):
    # n left sides of 20 to 100 random letters, none of which occurs in the
    # word, before x => y: 20 steps, in each of which the loop tries every
    # rule on a word of 20 characters, and the automaton would be built over
    # several megabytes of left sides for them.
    rng = random.Random(8)
    rules = [(bytes(rng.choice(LETTERS[:23]) for _ in range(rng.randint(20, 100))), b"z", False)
             for _ in range(n)]
    rules.append((b"x", b"y", False))
    return b"x" * 20, rules


# Sizes that are not the family's axis, set per mode below.
_walk_longfirst_n = 100000
_dict_plus_long_n = 65536

FAMILIES = [
    # name, generator, full sizes, quick sizes, what it stresses
    ("dict-longq", fam_dict_longq, [16384, 32513, 32514, 65536], [32513, 32514],
     "256-rule dictionary on 87 KB, plus a never-matching rule of K Q's (K)"),
    ("walk-zlast", fam_walk_zlast, [100000, 1000000], [10000, 100000],
     "marker walking over N random a/b, never-matching Z x 16384 last (N)"),
    ("walk-longfirst", fam_walk_longfirst, [65535, 65536], [65535, 65536],
     "the walk over 10^5 (quick: 10^4) a/b, never-matching a x K Z first (K)"),
    ("keys256", fam_keys256, [16000, 32000, 33000], [4000, 8000],
     "N rules of random 8-byte keys over all byte values, 87 KB of random bytes (N)"),
    ("dict-many", fam_dict_many, [65536, 393216, 430000], [16384, 65536],
     "N dictionary rules on the 87 KB text, 256 of them matching (N)"),
    ("dict-huge", fam_dict_huge, [100000, 500000, 1000000, 2000000], [100000, 200000],
     "N rules of random 4- to 9-letter words, each to an upper-case code, on 87 KB of them (N)"),
    ("head-insert", fam_head_insert, [10000, 30000], [3000, 10000],
     "($ c x K => done)(\"\" => c) on a 10-character word (K)"),
    ("dict-plus-long", fam_dict_plus_long, [127, 128], [1024, 1025],
     "65,536 (quick: 8190) dictionary rules plus a never-matching rule of L bytes (L)"),
    ("dict-desc", fam_dict_desc, [16384, 32768, 65536], [4096, 16384],
     "N dictionary rules written with descending priorities (N)"),
    ("dict-asc", fam_dict_asc, [16384, 32768, 65536], [4096, 16384],
     "the same rules written in ascending order (N)"),
    ("sparse", fam_sparse, [1000, 10000], [100, 1000],
     "1000 occurrences of ab, G apart, never-matching Z x 16384 last (G)"),
    ("empty-counter", fam_empty_counter, [1000, 3000], [300, 1000],
     "a rule with an empty left side feeds a walk; a x K b ends the run (K)"),
    ("shrink-tail", fam_shrink_tail, [100000, 1000000], [10000, 100000],
     "ab => b eats a run of N a's from its far end, never-matching Z x 16384 last (N)"),
    ("growth-z", fam_growth_z, [1000, 5000], [300, 1000],
     "cx => x a x 4000 on N c's (the word grows to 4000 N), never-matching Z x 16384 last (N)"),
    ("walk256", fam_walk256, [10000, 100000], [3000, 10000],
     "a marker walking over N random bytes, one rule for each of 255 byte values (N)"),
    ("prefix-shared", fam_prefix_shared, [100, 1000, 10000], [100, 1000],
     "256 left sides sharing L a's, 500 runs of a's; the answer jumps about (L)"),
    ("many-long", fam_many_long, [30000, 100000], [3000, 10000],
     "N left sides of 20 to 100 letters that never occur, then x => y, on 20 x's (N)"),
]


# --- running ----------------------------------------------------------------

def build():
    builddir = os.path.join(WORK, "sweep-build")
    for cmd in (["cmake", "-S", ROOT, "-B", builddir, "-DCMAKE_BUILD_TYPE=Release",
                 "-DTAVRI_BUILD_TESTS=OFF"], ["cmake", "--build", builddir, "-j2"]):
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
    return os.path.join(builddir, "tavri")


def run_once(cmd, cwd, timeout):
    """Runs cmd; returns its CPU seconds, or None when it overran timeout
    seconds of wall time."""
    p = subprocess.Popen(cmd, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, start_new_session=True)
    timer = threading.Timer(timeout, os.killpg, (p.pid, signal.SIGKILL))
    timer.start()
    _, status, usage = os.wait4(p.pid, 0)
    expired = not timer.is_alive()
    timer.cancel()
    err = p.stderr.read()
    p.stderr.close()
    if expired:
        return None
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        raise SystemExit("%s in %s failed: %s" % (" ".join(cmd), cwd, err.decode(errors="replace")))
    return usage.ru_utime + usage.ru_stime


def measure(cmd, cwd, runs, timeout):
    times = []
    for _ in range(runs):
        t = run_once(cmd, cwd, timeout)
        if t is None:
            return None
        times.append(t)
        if t > 10:
            break
    return statistics.median(times)


def fmt_time(t, timeout):
    return "> %g" % timeout if t is None else "%.3f" % t


def fmt_ratio(tavri, perl, timeout):
    if tavri is None and perl is None:
        return "?"
    if tavri is None:
        return "< %.2f" % (perl / timeout)
    if perl is None:
        return "> %.1f" % (timeout / max(tavri, 0.001))
    return "%.2f" % (perl / max(tavri, 0.001))


def fmt_growth(t, before, timeout):
    if before is None:
        return "-"  # first size, or the size before overran the timeout
    if t is None:
        return "> %.1f" % (timeout / max(before, 0.001))
    return "%.1f" % (t / max(before, 0.001))


def generate(mode, name, make, size, stamp):
    d = os.path.join(CASES, mode, "%s-%s" % (name, size))
    made = os.path.join(d, "made")
    if not os.path.exists(made) or os.path.getmtime(made) < stamp:
        case = make(size)
        write_case(d, case[0], case[1], descending=len(case) > 2 and case[2])
        open(made, "w").close()
    return d


def main():
    global _walk_longfirst_n, _dict_plus_long_n
    ap = argparse.ArgumentParser()
    ap.add_argument("--quick", action="store_true")
    ap.add_argument("--runs", type=int)
    ap.add_argument("--timeout", type=float)
    ap.add_argument("--tavri")
    ap.add_argument("families", nargs="*")
    args = ap.parse_args()
    runs = args.runs or (1 if args.quick else 3)
    timeout = args.timeout or (5.0 if args.quick else 60.0)
    if args.quick:
        _walk_longfirst_n, _dict_plus_long_n = 10000, 8190

    os.makedirs(CASES, exist_ok=True)
    tavri = os.path.abspath(args.tavri) if args.tavri else build()
    perl = os.path.join(HERE, "peers", "markov.pl")
    stamp = os.path.getmtime(os.path.abspath(__file__))
    chosen = [f for f in FAMILIES if not args.families or f[0] in args.families]
    if args.families and len(chosen) != len(args.families):
        raise SystemExit("unknown family; the families are: " + ", ".join(f[0] for f in FAMILIES))

    print("tavri: %s; %s mode, median of %d, timeout %g s; CPU seconds" %
          (tavri, "quick" if args.quick else "full", runs, timeout))
    print()
    print("| family | size | tavri | perl | perl / tavri | tavri growth | perl growth |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    differs = []
    start = time.time()
    for name, make, full, quick, _ in chosen:
        before = {"tavri": None, "perl": None}
        overran = {"tavri": False, "perl": False}
        for size in quick if args.quick else full:
            d = generate("quick" if args.quick else "full", name, make, size, stamp)
            got = {}
            for tool, cmd, out in (
                    ("tavri", [tavri, "-i", "input", "-r", "rules", "-o", "out.tavri"], "out.tavri"),
                    ("perl", ["perl", perl, "prules", "input", "out.perl"], "out.perl")):
                path = os.path.join(d, out)
                if os.path.exists(path):
                    os.remove(path)
                got[tool] = None if overran[tool] else measure(cmd, d, runs, timeout)
                overran[tool] = got[tool] is None
            if got["tavri"] is not None and got["perl"] is not None and not filecmp.cmp(
                    os.path.join(d, "out.tavri"), os.path.join(d, "out.perl"), shallow=False):
                differs.append("%s %s" % (name, size))
            print("| %s | %s | %s | %s | %s | %s | %s |" % (
                name, size, fmt_time(got["tavri"], timeout), fmt_time(got["perl"], timeout),
                fmt_ratio(got["tavri"], got["perl"], timeout),
                fmt_growth(got["tavri"], before["tavri"], timeout),
                fmt_growth(got["perl"], before["perl"], timeout)), flush=True)
            before = got
    print()
    print("Families:")
    for name, _, _, _, what in chosen:
        print("- %s: %s" % (name, what))
    print()
    print("Sweep took %.0f s." % (time.time() - start))
    if differs:
        raise SystemExit("outputs differ from perl's: " + ", ".join(differs))


if __name__ == "__main__":
    main()
