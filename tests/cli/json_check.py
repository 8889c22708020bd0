#!/usr/bin/env python3
"""json_check.py DOC SECTION SHAPE [EXPECTED]: reads a command's --json output on
standard input, parses it with the json module and checks it against the field table
of SECTION in DOC (docs/json.md): SHAPE is "array" (of objects) or "object"; every
field marked "always" is there, no field is undocumented, and each has its type.
With EXPECTED (JSON text), the document must also equal it."""
import json
import re
import sys


def integer(value):
    # bool is an int in Python; a JSON true is no integer.
    return isinstance(value, int) and not isinstance(value, bool)


TYPES = {
    "string": lambda v: isinstance(v, str),
    "integer": integer,
    "boolean": lambda v: isinstance(v, bool),
    "object": lambda v: isinstance(v, dict),
    "integer or null": lambda v: v is None or integer(v),
    "string or null": lambda v: v is None or isinstance(v, str),
    "span": lambda v: isinstance(v, dict) and set(v) == {"start", "end", "size"} and all(map(integer, v.values())),
}


def table(doc, section):
    text = open(doc, encoding="utf-8").read()
    match = re.search(r"^## " + re.escape(section) + r"\n(.*?)(?=^## |\Z)", text, re.M | re.S)
    if not match:
        sys.exit(f"{doc}: no section {section}")
    fields = {}
    for row in re.findall(r"^\| *`(\w+)` *\| *([\w ]+?) *\| *(always|optional) *\|", match.group(1), re.M):
        name, kind, presence = row
        if kind not in TYPES:
            sys.exit(f"{doc}: {section}.{name}: unknown type {kind}")
        fields[name] = (TYPES[kind], presence == "always")
    if not fields:
        sys.exit(f"{doc}: section {section} has no field table")
    return fields


def check(item, fields, where):
    problems = []
    if not isinstance(item, dict):
        return [f"{where}: not an object"]
    for name, value in item.items():
        if name not in fields:
            problems.append(f"{where}: undocumented field {name}")
        elif not fields[name][0](value):
            problems.append(f"{where}.{name}: {value!r} is not of the documented type")
    for name, (_, always) in fields.items():
        if always and name not in item:
            problems.append(f"{where}: missing field {name}")
    return problems


def main():
    doc, section, shape = sys.argv[1:4]
    fields = table(doc, section)
    document = json.load(sys.stdin)
    if shape == "array":
        if not isinstance(document, list):
            sys.exit("not an array")
        problems = [p for i, item in enumerate(document) for p in check(item, fields, f"[{i}]")]
    else:
        problems = check(document, fields, "object")
    if len(sys.argv) > 4 and document != json.loads(sys.argv[4]):
        problems.append("got " + json.dumps(document) + "\nexpected " + sys.argv[4])
    if problems:
        sys.exit("\n".join(problems))


main()
