#!/usr/bin/env python3
"""The man page and --help agree: every option a command's --help lists is documented
in the man page and every option the man page documents is one tembrel takes; the man
page also names every field `tembrel settings` shows, the exit status, the files and
SEE ALSO, and renders without warnings."""
import os
import re
import subprocess
import sys

tembrel, page = sys.argv[1], sys.argv[2]
failures = []


def run(*arguments):
    return subprocess.run([tembrel, *arguments], capture_output=True, text=True, check=True).stdout


def options_of(help_text):
    """The long options an Options section lists, e.g. "  --yes Excludes: --no"."""
    section = help_text.split("Options:", 1)[1].split("\n\n", 1)[0]
    return {m.group(1) for m in re.finditer(r"^\s+(?:-\w,)?(--[a-z][a-z-]*)", section, re.M)}


top = run("--help")
commands = re.findall(r"^  ([a-z]+)\s{2,}", top.split("Subcommands:", 1)[1], re.M)
helped = options_of(top)
for command in commands:
    helped |= options_of(run(command, "--help"))

source = open(page).read()
# An option's inner hyphens are escaped as its leading ones ("\-\-no\-save").
documented = set(re.findall(r"\\-\\-([a-z](?:[a-z]|\\-)*)", source))
documented = {"--" + name.replace("\\-", "-") for name in documented}
for option in sorted(helped - documented):
    failures.append(f"--help lists {option}, the man page does not")
for option in sorted(documented - helped):
    failures.append(f"the man page documents {option}, which no --help lists")
for command in commands:
    if not re.search(rf"^\.B {command}$", source, re.M):
        failures.append(f"the command {command} is not described")

settings = run("settings", "--storage", os.path.join(os.path.dirname(page), "..", "demo", "storage"))
fields = set()
for line in settings.splitlines():
    chunks = re.split(r"\s{2,}", line.strip())
    if all(re.fullmatch(r"\w+ [01]", c) for c in chunks):
        fields |= {c.split()[0] for c in chunks}
    else:
        fields.add(chunks[0])
for field in sorted(fields):
    if not re.search(rf"\b{field}\b", source):
        failures.append(f"the --set field {field} is not documented")

for section in ("EXIT STATUS", "FILES", "SEE ALSO", "EXAMPLES"):
    if f".SH {section}\n" not in source:
        failures.append(f"no {section} section")
for name in ("tembrel.cnf", "bootlog.txt", "snapshot"):
    if name not in source.split(".SH FILES", 1)[-1]:
        failures.append(f"FILES does not name {name}")

rendered = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, text=True,
                          env={**os.environ, "LC_ALL": "C.UTF-8", "MANWIDTH": "80"})
if rendered.returncode != 0 or rendered.stderr.strip():
    failures.append("the man page renders with warnings: " + rendered.stderr.strip())

for failure in failures:
    print("FAIL", failure)
print("ok   man page and --help agree" if not failures else f"{len(failures)} failures")
sys.exit(1 if failures else 0)
