#!/usr/bin/env python3
"""Lists the emoji that the program's own sources draw.

Every character of the sources under the given folders that the colour font
SOURCE.ttf maps (past ASCII: the font maps digits and '#' for keycaps) goes
into LIST, one a line as "U+1F69B 🚛", sorted. LIST is rewritten only when
the set changed, so that the font derived from it is made again only then.

usage: collect_emoji.py SOURCE.ttf LIST FOLDER...
"""
import os
import sys

from fontTools.ttLib import TTFont

SUFFIXES = (".cpp", ".h", ".json", ".in")


def characters(folders):
    found = set()
    for top in folders:
        for folder, _, names in os.walk(top):
            for name in names:
                if name.endswith(SUFFIXES):
                    with open(os.path.join(folder, name), encoding="utf-8",
                              errors="replace") as f:
                        found.update(c for c in f.read() if ord(c) >= 0x80)
    return found


def main():
    if len(sys.argv) < 4:
        raise SystemExit(__doc__)
    source, listing, folders = sys.argv[1], sys.argv[2], sys.argv[3:]
    cmap = TTFont(source, lazy=True).getBestCmap()
    lines = ["U+%04X %s\n" % (ord(c), c) for c in sorted(characters(folders)) if ord(c) in cmap]
    text = "".join(lines)
    try:
        with open(listing, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(listing + ".part", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(listing + ".part", listing)


if __name__ == "__main__":
    main()
