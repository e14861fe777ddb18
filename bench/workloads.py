#!/usr/bin/env python3
"""Generates the benchmark workloads.

Each workload is a folder with the word (`input`), the rules for tavri
(`rules`), the same rules for the peers (`prules`: one rule a line, T or N,
then the left and the right side in hexadecimal, "-" for an empty side) and
a GNU sed script (`script.sed`).
"""
import os
import random
import sys


def tavri_side(b):
    return '""' if not b else " ".join("#%d" % c for c in b)


def sed_escape(b, special):
    """The bytes b for a sed command, special characters and LF escaped."""
    out = []
    for c in b:
        ch = chr(c)
        if ch in special:
            out.append("\\" + ch)
        elif ch == "\n":
            out.append("\\n")
        else:
            out.append(ch)
    return "".join(out)


def sed_regex(b):
    return sed_escape(b, "\\/.[]*^$")


def sed_replacement(b):
    return sed_escape(b, "\\/&")


def write(folder, name, word, rules):
    d = os.path.join(folder, name)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "input"), "wb") as f:
        f.write(word)
    with open(os.path.join(d, "rules"), "w", encoding="latin-1") as f:
        for i, (left, right, term) in enumerate(rules):
            f.write("(p%d %s%s => %s)\n" % (i, "$ " if term else "", tavri_side(left), tavri_side(right)))
    with open(os.path.join(d, "prules"), "w") as f:
        for left, right, term in rules:
            f.write("%s %s %s\n" % ("T" if term else "N", left.hex() or "-", right.hex() or "-"))
    with open(os.path.join(d, "script.sed"), "w", encoding="latin-1") as f:
        # -z reads records that end at NUL bytes: join them all first, so
        # that the rules see the whole word (a final NUL stays outside).
        f.write(":j\n$!{\nN\nbj\n}\n:a\n")
        for left, right, term in rules:
            regex = "^" if not left else sed_regex(left)
            f.write("s/%s/%s/\n" % (regex, sed_replacement(right)))
            f.write("t\n" if term else "t a\n")


def sort_workload(rng):
    word = bytes(rng.choice(b"ab") for _ in range(3000))
    return word, [(b"ba", b"ab", False)]


def bin2unary_workload(rng):
    return b"1111111111111111", [(b"|0", b"0||", False), (b"1", b"0|", False), (b"0", b"", False)]


def umul_workload(rng):
    rules = [(b"B1", b"1B", False), (b"A1", b"1BA", False), (b"A", b"", False),
             (b"1*", b"*A", False), (b"*1", b"*", False), (b"*", b"", False),
             (b"B", b"1", False)]
    return b"1" * 130 + b"*" + b"1" * 130, rules


def turing_workload(rng):
    # A counter in base 4 between "<" and ">", decremented until it would go
    # below zero. State a sweeps right, b decrements from the right end, c
    # returns left; the state letter stands before the cell under the head.
    digits = b"0123"
    rules = []
    for d in digits:
        rules.append((b"a" + bytes([d]), bytes([d]) + b"a", False))
    for d in digits:
        rules.append((bytes([d]) + b"a>", b"b" + bytes([d]) + b">", False))
    for x in digits + b"<":
        for d in digits[1:]:
            rules.append((bytes([x]) + b"b" + bytes([d]), b"c" + bytes([x, d - 1]), False))
        if x == ord("<"):
            rules.append((b"<b0", b"h<0", True))
        else:
            rules.append((bytes([x]) + b"b0", b"b" + bytes([x]) + b"3", False))
    for x in digits:
        rules.append((bytes([x]) + b"c", b"c" + bytes([x]), False))
    rules.append((b"<c", b"<a", False))
    value = 2000
    num = []
    while value:
        num.append(b"0123"[value % 4])
        value //= 4
    tape = b"0" * (300 - len(num)) + bytes(reversed(num))
    return b"<a" + tape + b">", rules


def dictionary_workload(rng):
    letters = b"abcdefghijklmnopqrstuvwxyz"
    vocab = set()
    while len(vocab) < 300:
        vocab.add(bytes(rng.choice(letters) for _ in range(rng.randint(7, 12))))
    vocab = sorted(vocab)
    filler = [bytes(rng.choice(letters) for _ in range(rng.randint(2, 6))) for _ in range(2000)]
    words = []
    size = 0
    while size < 100000:
        w = rng.choice(vocab) if rng.random() < 0.05 else rng.choice(filler)
        words.append(w)
        size += len(w) + 1
    text = b" ".join(words)
    rules = [(b" " + w + b" ", b" " + w.upper() + b" ", False) for w in vocab]
    return text, rules


def io_workload(rng):
    word = os.urandom(128 << 20)
    return word, [(b"zq#never#applies", b"!", False)]


def growth_workload(rng):
    return b"c" * 5000 + b"x", [(b"cx", b"x" + b"a" * 4000, False)]


WORKLOADS = [
    ("sort", sort_workload),
    ("bin2unary", bin2unary_workload),
    ("unary-multiplication", umul_workload),
    ("turing-machine", turing_workload),
    ("dictionary", dictionary_workload),
    ("io", io_workload),
    ("growth", growth_workload),
]


def main():
    folder = sys.argv[1]
    only = set(sys.argv[2:])
    rng = random.Random(20261216)
    for name, make in WORKLOADS:
        word, rules = make(rng)
        if only and name not in only:
            continue
        write(folder, name, word, rules)


if __name__ == "__main__":
    main()
