#!/usr/bin/env python3
# Checks that no fact of an old notes file is lost in the room pages:
# every sentence and every `backticked` name of OLD must be found in the
# pages (whitespace, line breaks, headings and bullet marks aside).
# Usage: scripts/checknotes.py OLD.md docs/*.md   (prints what is missing)
import re
import sys


def norm(text):
    text = re.sub(r'^#+ .*$', ' ', text, flags=re.M)
    text = re.sub(r'^\s*- ', ' ', text, flags=re.M)
    return re.sub(r'\s+', ' ', text)


old = open(sys.argv[1]).read()
new = ' '.join(open(f).read() for f in sys.argv[2:])
o, n = norm(old), norm(new)
sentences = [s.strip() for s in re.split(r'(?<=[.;:!?])\s+(?=[A-Z`"(])', o) if len(s.strip()) > 3]
missing = [s for s in sentences if s not in n]
names = set(re.findall(r'`([^`]+)`', old))
lost = sorted(x for x in names if '`%s`' % x not in new)
print('sentences %d, missing %d; names %d, lost %d' % (len(sentences), len(missing), len(names), len(lost)))
for s in missing:
    print('SENTENCE:', s)
for x in lost:
    print('NAME:', x)
