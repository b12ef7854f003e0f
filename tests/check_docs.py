#!/usr/bin/env python3
"""The README and docs/ as a reader meets them.

  check_docs.py links SOURCE_DIR
      every relative link and image of README.md and docs/*.md names a file
      that exists, and a #fragment names a heading of that file.

  check_docs.py commands SOURCE_DIR ADIABAT_SWEEP
      every adiabat-sweep command of their code blocks runs as written (from
      a scratch folder that has a docs/ of its own) with status 0 and nothing
      on standard error; a file it writes under docs/ is byte for byte the one
      the repository holds, and a code block that follows the command's block
      after one paragraph is an excerpt of its standard output: its lines in
      order, one after another, where a line "..." stands for any lines. A
      command the build refuses for want of an optional library (cairo, the
      ODE integrator) is passed over.

The commands are split into words as a shell would and run without one.
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile


def documents(source):
    names = ["README.md"] + sorted(
        os.path.join("docs", n) for n in os.listdir(os.path.join(source, "docs")) if n.endswith(".md"))
    return [(name, open(os.path.join(source, name), encoding="utf-8").read()) for name in names]


def slug(heading):
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def anchors(text):
    seen = {}
    result = set()
    for line in text.split("\n"):
        match = re.match(r"#{1,6} (.*)", line)
        if match:
            base = slug(match.group(1))
            count = seen.get(base, 0)
            seen[base] = count + 1
            result.add(base if count == 0 else "%s-%d" % (base, count))
    return result


def check_links(source):
    failures = []
    docs = documents(source)
    for name, text in docs:
        for number, line in enumerate(text.split("\n"), 1):
            if line.startswith("    "):
                continue  # a code block
            line = re.sub(r"`[^`]*`", "", line)
            for target in re.findall(r"\]\(([^)\s]+)\)", line):
                if re.match(r"[a-z]+:", target):
                    continue
                path, _, fragment = target.partition("#")
                full = os.path.normpath(os.path.join(source, os.path.dirname(name), path)) if path else \
                    os.path.join(source, name)
                where = "%s:%d: %s" % (name, number, target)
                if not os.path.isfile(full):
                    failures.append(where + ": no such file")
                elif fragment and fragment not in anchors(open(full, encoding="utf-8").read()):
                    failures.append(where + ": no such heading")
    return failures


def blocks(text):
    """The paragraphs and code blocks of a document, in order: (kind, lines);
    a code block's lines without their indent."""
    result = []
    blank = 0
    for line in text.split("\n"):
        if not line.strip():
            blank += 1
            continue
        kind = "code" if line.startswith("    ") else "text"
        if result and result[-1][0] == kind and (kind == "code" or blank == 0):
            result[-1][1].extend([""] * (blank if kind == "code" else 0) + [line])
        else:
            result.append((kind, [line]))
        blank = 0
    return [(kind, [line[4:] for line in lines] if kind == "code" else lines) for kind, lines in result]


def is_excerpt(expected, actual):
    """expected's lines are in actual, in order and one after another, but
    where a line "..." stands for any lines."""
    runs = [[]]
    for line in expected:
        if line.strip() == "...":
            runs.append([])
        else:
            runs[-1].append(line.rstrip())
    actual = [line.rstrip() for line in actual]
    start = 0
    for index, run in enumerate(runs):
        last = len(actual) - len(run)
        found = next((at for at in range(start, last + 1) if actual[at:at + len(run)] == run), -1)
        if found < 0:
            return False
        start = found + len(run)
    return True


def check_commands(source, program):
    failures = []
    count = 0
    for name, text in documents(source):
        parts = blocks(text)
        for index, (kind, lines) in enumerate(parts):
            if kind != "code" or not re.match(r"(build/)?adiabat-sweep ", lines[0]):
                continue
            command = " ".join(line.rstrip("\\").strip() for line in lines)
            words = shlex.split(command)
            count += 1
            with tempfile.TemporaryDirectory() as scratch:
                os.mkdir(os.path.join(scratch, "docs"))
                run = subprocess.run([program] + words[1:], cwd=scratch, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
                where = "%s: %s" % (name, command)
                # A build without an optional library (cairo, the ODE
                # integrator) refuses what needs it, and says so.
                if run.returncode == 2 and b"which this build was made without" in run.stderr:
                    continue
                if run.returncode != 0 or run.stderr:
                    failures.append("%s: status %d, %s" % (where, run.returncode, run.stderr.decode(errors="replace")))
                    continue
                for written in sorted(os.listdir(os.path.join(scratch, "docs"))):
                    kept = os.path.join(source, "docs", written)
                    if not os.path.isfile(kept):
                        failures.append("%s: writes docs/%s, which the repository does not hold" % (where, written))
                    elif open(kept, "rb").read() != open(os.path.join(scratch, "docs", written), "rb").read():
                        failures.append("%s: docs/%s differs from what the command writes" % (where, written))
                if index + 2 < len(parts) and parts[index + 1][0] == "text" and parts[index + 2][0] == "code":
                    excerpt = parts[index + 2][1]
                    output = run.stdout.decode(errors="replace").split("\n")
                    if not is_excerpt(excerpt, output):
                        failures.append("%s: the output shown after it is not what it prints" % where)
    if count == 0:
        failures.append("no adiabat-sweep command found")
    return failures


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "links":
        failures = check_links(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "commands":
        failures = check_commands(sys.argv[2], os.path.abspath(sys.argv[3]))
    else:
        sys.stderr.write(__doc__)
        return 2
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
