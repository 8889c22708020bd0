#!/usr/bin/env python3
"""screen.py FILE: what a terminal shows after the bytes in FILE, as recorded by
script(1): the screen's lines, then "cursor ROW COLUMN". It knows the controls that
tembrel may write (CR, LF, TAB, erase to the end of the line); any other escape
sequence fails, since a terminal might show it as garbage."""
import re
import sys

data = open(sys.argv[1], "rb").read().decode("utf-8", "replace")
lines = [[]]
row = column = 0
i = 0
while i < len(data):
    c = data[i]
    if c == "\033":
        if not data.startswith("\033[K", i):
            sys.exit(f"unexpected escape sequence {data[i:i + 8]!r}")
        del lines[row][column:]
        i += 3
        continue
    if c == "\r":
        column = 0
    elif c == "\n":
        row += 1
        if row == len(lines):
            lines.append([])
    elif c == "\t":
        column = (column // 8 + 1) * 8
    else:
        line = lines[row]
        line.extend(" " * (column - len(line)))
        line[column:column + 1] = [c]
        column += 1
    i += 1
for line in lines:
    print("".join(line).rstrip())
print(f"cursor {row} {column}")
