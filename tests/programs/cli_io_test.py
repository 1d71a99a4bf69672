#!/usr/bin/env python3
"""The command line's input and output at their bounds.

Usage: cli_io_test.py VEX

An input line without end must stop the run with the READ's message instead of filling the
memory, and output or a trace that cannot be written must end the run with a message and a
non-zero status instead of passing for success.
"""
import os
import subprocess
import sys
import tempfile

LIMIT = 1 << 20
LINE_MESSAGE = f"Γραμμή 5: Η γραμμή εισόδου ξεπερνά τους {LIMIT} χαρακτήρες.\n"
NO_SPACE = os.strerror(28)  # ENOSPC, as /dev/full answers

READ = "ΠΡΟΓΡΑΜΜΑ Είσοδος\nΜΕΤΑΒΛΗΤΕΣ\n  ΧΑΡΑΚΤΗΡΕΣ: κ\nΑΡΧΗ\n  ΔΙΑΒΑΣΕ κ\n  ΓΡΑΨΕ 'ok'\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"
WRITE = "ΠΡΟΓΡΑΜΜΑ Έξοδος\nΑΡΧΗ\n  ΓΡΑΨΕ 'γεια'\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"


def main():
    vex = sys.argv[1]
    passed = failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        def source(name, text):
            path = os.path.join(tmp, name)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            return path

        def given(data):
            path = os.path.join(tmp, f"stdin-{len(data)}")
            with open(path, "wb") as f:
                f.write(data)
            return path

        read, write = source("read.vex", READ), source("write.vex", WRITE)
        # (name, arguments, standard input, standard output, expected exit, stdout, stderr)
        cases = [
            ("a line at the limit is read", [read], given(b"x" * LIMIT + b"\n"), None, 0, "ok\n", ""),
            ("a line past the limit ends the run", [read], given(b"x" * (LIMIT + 1) + b"\n"), None, 1, "",
             LINE_MESSAGE),
            ("a line without end ends the run", [read], "/dev/zero", None, 1, "", LINE_MESSAGE),
            ("output to a full disk fails", [write], os.devnull, "/dev/full", 2, None,
             f"Δεν μπορώ να γράψω την έξοδο: {NO_SPACE}.\n"),
            ("a trace to a full disk fails", ["--events", "/dev/full", write], os.devnull, None, 2, "",
             f"Δεν μπορώ να γράψω το αρχείο «/dev/full»: {NO_SPACE}.\n"),
        ]
        for name, arguments, stdin, stdout, status, out, err in cases:
            with open(stdin, "rb") as input_file:
                target = open(stdout, "wb") if stdout else subprocess.PIPE
                try:
                    result = subprocess.run([vex, "run", *arguments], stdin=input_file, stdout=target,
                                            stderr=subprocess.PIPE, timeout=120)
                finally:
                    if stdout:
                        target.close()
            got_out = result.stdout.decode("utf-8", "replace") if result.stdout is not None else None
            got_err = result.stderr.decode("utf-8", "replace")
            if result.returncode == status and got_err == err and (out is None or got_out == out):
                passed += 1
            else:
                failed += 1
                print(f"FAIL {name}\n  expected exit {status} {out!r} {err!r}\n"
                      f"  got      exit {result.returncode} {(got_out or '')[:100]!r} {got_err[:300]!r}")
    print(f"command line i/o: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
