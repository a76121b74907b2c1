#!/usr/bin/env python3
"""Finds using-directives ("using namespace X;") that reach past their own
source: at file scope or in an unnamed namespace. The build compiles a
directory's sources in batches, one translation unit each, so such a
directive also applies to every source after it in the batch. Inside a
function, a class or a named namespace it stays where it is written.

    checkusing.py ROOT     every C++ source and header under ROOT
    checkusing.py FILE...  those files

Prints each as file:line and exits 1 when there is one.
"""
import os
import re
import sys

SOURCE_ENDINGS = (".cpp", ".cc", ".cxx", ".h", ".hpp")
SKIPPED_FOLDERS = {".git"}


SPECIAL = re.compile(r"//|/\*|[\"'#]|(?<![\w])R\"")


def blank_literals_and_comments(text):
    """The text with every comment, string and character literal turned to
    spaces (line breaks kept), so that braces and words in them count for
    nothing and line numbers stay."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        special = SPECIAL.search(text, i)
        if not special:
            out.append(text[i:])
            break
        out.append(text[i:special.start()])
        i = special.start()
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif text.startswith('R"', i):
            opening = text.find("(", i + 2)
            delimiter = text[i + 2:opening]
            end = text.find(")" + delimiter + '"', opening)
            end = n if opening < 0 or end < 0 else end + len(delimiter) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif c in "\"'":
            # A digit separator (1'000) is no character literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum() \
                    and re.match(r"[0-9a-fA-F]", text[i - 1]):
                out.append(" ")
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * (j - i - 2) + c if j - i >= 2 else " ")
            i = j
        elif c == "#" and not text[text.rfind("\n", 0, i) + 1:i].strip():
            # A preprocessor line, continued lines included.
            end = i
            while True:
                end = text.find("\n", end)
                if end < 0:
                    end = n
                    break
                if text[end - 1] != "\\":
                    break
                end += 1
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        else:
            out.append(c)
            i += 1
    return "".join(out)


UNNAMED_NAMESPACE = re.compile(r"\b(?:inline\s+)?namespace\s*$")
LINKAGE = re.compile(r"\bextern\s*\"\s*\"\s*$")
DIRECTIVE = re.compile(r"\busing\s+namespace\s+[\w:]+\s*;")


def leaking_directives(text):
    """Line numbers of the directives that reach past their source."""
    code = blank_literals_and_comments(text)
    # Each open brace: True where what is inside is still the batch's
    # shared scope (file scope, an unnamed namespace, a linkage block).
    shared = []
    found = []
    for match in re.finditer(r"[{}]|\busing\s+namespace\b", code):
        token = match.group(0)
        if token == "{":
            at = match.start()
            before = code[max(code.rfind(";", 0, at), code.rfind("{", 0, at), code.rfind("}", 0, at)) + 1:at]
            # A named namespace's body, a class's or a function's keeps
            # its directives.
            shared.append(bool(UNNAMED_NAMESPACE.search(before) or LINKAGE.search(before)))
        elif token == "}":
            if shared:
                shared.pop()
        elif all(shared) and DIRECTIVE.match(code, match.start()):
            found.append(code.count("\n", 0, match.start()) + 1)
    return found


def sources(paths):
    for path in paths:
        if os.path.isfile(path):
            yield path
            continue
        for folder, subfolders, files in os.walk(path):
            subfolders[:] = sorted(d for d in subfolders
                                   if d not in SKIPPED_FOLDERS and not d.startswith("build"))
            for name in sorted(files):
                if name.endswith(SOURCE_ENDINGS):
                    yield os.path.join(folder, name)


def main(arguments):
    if not arguments:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    faults = 0
    for path in sources(arguments):
        with open(path, encoding="utf-8", errors="replace") as source:
            text = source.read()
        for line in leaking_directives(text):
            print(f"{path}:{line}: a using-directive at file scope or in an unnamed namespace reaches every "
                  "source after it in its batch; put it inside the function or name what it uses")
            faults += 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
