#!/usr/bin/env python3
"""Runs the golden program cases through the vex command line.

Each *.cases file holds many cases. A case starts with a line "=== name" and is made of
sections, each opened by a line "--- section":

  --- program      the source text (file contents, before the workbench's own conversions)
  --- source PATH  instead of a program: a file of the repository (e.g. a gallery program), run
                   as it is stored
  --- file NAME    optional: the file name to save the program under (default: case.vex)
  --- args         optional: extra arguments, one per line (e.g. --decimals, 2)
  --- stdin        optional: text given on standard input
  --- stdout       expected standard output (exact)
  --- stderr       expected standard error (exact; a missing section means empty)
  --- exit         expected exit status (default 0)

The command is given by the "command" line at the top of the file ("command: check").
"""
import os
import subprocess
import sys
import tempfile


def parse_cases(path):
    command = None
    cases = []
    current = None
    section = None
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if current is None and line.startswith("command:"):
                command = line.split(":", 1)[1].strip()
                continue
            if line.startswith("=== "):
                current = {"name": line[4:].strip(), "sections": {}}
                cases.append(current)
                section = None
                continue
            if line.startswith("--- ") and current is not None:
                parts = line[4:].strip().split(" ", 1)
                section = parts[0]
                current["sections"][section] = []
                if len(parts) > 1:
                    current.setdefault("meta", {})[section] = parts[1]
                continue
            if current is not None and section is not None:
                current["sections"][section].append(line)
    if command is None:
        raise SystemExit(f"{path}: missing 'command:' line")
    return command, cases


def text_of(lines, keep_final_newline=True):
    # Sections keep every line; the trailing blank line before the next case is dropped.
    while lines and lines[-1] == "":
        lines = lines[:-1]
    text = "\n".join(lines)
    return text + "\n" if (lines and keep_final_newline) else text


def main():
    vex, folder = sys.argv[1], sys.argv[2]
    root = os.path.dirname(os.path.dirname(os.path.abspath(folder)))
    only = sys.argv[3] if len(sys.argv) > 3 else None
    passed = failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        for name in sorted(os.listdir(folder)):
            if not name.endswith(".cases"):
                continue
            command, cases = parse_cases(os.path.join(folder, name))
            for case in cases:
                label = f"{name}: {case['name']}"
                if only and only not in label:
                    continue
                s = case["sections"]
                filename = case.get("meta", {}).get("file", "case.vex")
                if "file" in s and not case.get("meta", {}).get("file"):
                    filename = text_of(s["file"], False)
                source = case.get("meta", {}).get("source")
                if source:
                    program_path = os.path.join(root, source)
                else:
                    program_path = os.path.join(tmp, filename)
                    with open(program_path, "w", encoding="utf-8") as f:
                        f.write(text_of(s.get("program", [])))
                args = [a for a in text_of(s.get("args", []), False).split("\n") if a]
                stdin = text_of(s["stdin"]) if "stdin" in s else ""
                expected_out = text_of(s.get("stdout", []))
                expected_err = text_of(s.get("stderr", []))
                expected_exit = int(text_of(s.get("exit", ["0"]), False) or 0)
                try:
                    result = subprocess.run([vex, command, *args, program_path], input=stdin.encode("utf-8"),
                                            capture_output=True, timeout=60)
                    out = result.stdout.decode("utf-8", "replace")
                    err = result.stderr.decode("utf-8", "replace")
                    code = result.returncode
                except subprocess.TimeoutExpired:
                    out, err, code = "", "(timed out)", -1
                problems = []
                if out != expected_out:
                    problems.append(f"stdout:\n  expected {expected_out!r}\n  got      {out!r}")
                if err != expected_err:
                    problems.append(f"stderr:\n  expected {expected_err!r}\n  got      {err!r}")
                if code != expected_exit:
                    problems.append(f"exit: expected {expected_exit}, got {code}")
                if problems:
                    failed += 1
                    print(f"FAIL {label}\n  " + "\n  ".join(problems))
                else:
                    passed += 1
    print(f"golden: {passed} passed, {failed} failed")
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
