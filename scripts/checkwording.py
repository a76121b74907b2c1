#!/usr/bin/env python3
# Checks the developer notes: they speak of the system in its own words (a
# difference is one from the specified behaviour, never from an "original"
# it would copy) and point at files by paths that hold on any machine.
# Usage: scripts/checkwording.py docs/*.md   (prints each finding; exit 1)
import re
import sys

RULES = [
    (re.compile(r"\boriginal(?:'s|s)?\b", re.I), 'speaks of an original the system would copy'),
    (re.compile(r'(?<![\w.])/(?:work|home)/\S*'), 'names an absolute path of one machine'),
]

found = 0
for name in sys.argv[1:]:
    for number, line in enumerate(open(name, encoding='utf-8'), 1):
        for pattern, what in RULES:
            if pattern.search(line):
                print('%s:%d: %s: %s' % (name, number, what, line.strip()))
                found += 1
sys.exit(1 if found else 0)
