#!/usr/bin/env python3
"""A Markov interpreter in python: bytes.find and slicing."""
import sys


def main():
    rulesfile, infile, outfile = sys.argv[1:4]
    rules = []
    with open(rulesfile) as f:
        for line in f:
            t, l, r = line.split()
            rules.append((b"" if l == "-" else bytes.fromhex(l),
                          b"" if r == "-" else bytes.fromhex(r), t == "T"))
    with open(infile, "rb") as f:
        word = f.read()
    running = True
    while running:
        running = False
        for left, right, term in rules:
            p = word.find(left)
            if p < 0:
                continue
            word = word[:p] + right + word[p + len(left):]
            running = not term
            break
    with open(outfile, "wb") as f:
        f.write(word)


if __name__ == "__main__":
    main()
