#!/usr/bin/env python3
"""Runs programs at the nesting and expression limits of the parser, and just past them.

Usage: limits_test.py VEX [STACK_KIB]

At a limit the program must run and print its result; one step past it the run must end with
the limit's Greek message at the right line. The checks and the compiler recurse over what the
parser accepted, so this is the test that a build's stack (the WebAssembly build pins its own)
holds the deepest program the parser lets through. The recursion limit of running programs is a
golden case (run_limits.cases): the machine keeps subprogram calls off the C++ stack.
"""
import os
import resource
import subprocess
import sys
import tempfile

NESTED = "Οι εντολές ή οι εκφράσεις είναι υπερβολικά βαθιά εμφωλευμένες."
TALL = "Η έκφραση είναι υπερβολικά μεγάλη ή βαθιά εμφωλευμένη."


def program(body):
    return f"ΠΡΟΓΡΑΜΜΑ Όρια\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: α\nΑΡΧΗ\n{body}\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"


def algorithm(body):
    return f"Αλγόριθμος Όρια\n{body}\nΤέλος Όρια\n"


def ifs(n, inner="ΓΡΑΨΕ α"):
    return "α <- 1\n" + "ΑΝ α > 0 ΤΟΤΕ\n" * n + inner + "\n" + "ΤΕΛΟΣ_ΑΝ\n" * n


def loops(n):
    return "α <- 1\n" + "ΟΣΟ α < 2 ΕΠΑΝΑΛΑΒΕ\n" * n + "α <- α + 1\nΓΡΑΨΕ α\n" + "ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n" * n


def chain(n, op="+"):
    return "α <- 1" + f" {op} 1" * (n - 1)


def pseudo_ifs(n):
    return "α ← 1\n" + "Αν α > 0 τότε\n" * n + "Εκτύπωσε α\n" + "Τέλος_αν\n" * n


def padded(size):
    """A program of exactly `size` bytes: a short run, then comment lines."""
    text = program("α <- 2\nΓΡΑΨΕ α")
    filler = size - len(text.encode("utf-8"))
    line = "!" + "x" * 99 + "\n"
    text += line * (filler // len(line))
    return text + "!" * (filler % len(line))


SOURCE_LIMIT = 2 * 1024 * 1024
TOO_LARGE = "Το αρχείο ξεπερνά τα 2 MB."

# (name, file name, text, expected stdout, expected stderr[, expected exit status])
CASES = [
    ("a file at the size limit", "a.vex", padded(SOURCE_LIMIT), "2\n", ""),
    # The file is refused before anything runs; reading on past the limit once exhausted memory.
    ("a file one byte past the size limit", "a.vex", padded(SOURCE_LIMIT + 1), "", f"{TOO_LARGE}\n", 2),
    ("a file far past the size limit", "a.vex", padded(3 * SOURCE_LIMIT), "", f"{TOO_LARGE}\n", 2),
    ("ifs at the nesting limit", "a.vex", program(ifs(198)), "1\n", ""),
    ("ifs past the nesting limit", "a.vex", program(ifs(199)), "", f"Γραμμή 205: {NESTED}\n"),
    ("loops at the nesting limit", "a.vex", program(loops(198)), "2\n", ""),
    ("parentheses at the nesting limit", "a.vex", program("α <- " + "(" * 198 + "1" + ")" * 198 + "\nΓΡΑΨΕ α"), "1\n", ""),
    ("parentheses past the nesting limit", "a.vex", program("α <- " + "(" * 199 + "1" + ")" * 199), "",
     f"Γραμμή 5: {NESTED}\n"),
    ("signs at the nesting limit", "a.vex", program("α <- " + "-" * 197 + "1\nΓΡΑΨΕ α"), "-1\n", ""),
    ("a sum at the height limit", "a.vex", program(chain(2999) + "\nΓΡΑΨΕ α"), "2999\n", ""),
    ("a sum past the height limit", "a.vex", program(chain(3000) + "\nΓΡΑΨΕ α"), "", f"Γραμμή 5: {TALL}\n"),
    ("powers at the height limit", "a.vex", program(chain(2999, "^") + "\nΓΡΑΨΕ α"), "1\n", ""),
    ("the tallest sum inside the deepest ifs", "a.vex", program(ifs(197, chain(2999) + "\nΓΡΑΨΕ α")), "2999\n", ""),
    ("nested differences at the nesting limit", "a.vex",
     program("α <- 0" + " - (1" * 196 + ")" * 196 + "\nΓΡΑΨΕ α"), "0\n", ""),
    ("Ψευδογλώσσα ifs at the nesting limit", "a.psg", algorithm(pseudo_ifs(198)), "1\n", ""),
    ("a Ψευδογλώσσα sum at the height limit", "a.psg", algorithm(chain(2999).replace("<-", "←") + "\nΕκτύπωσε α"),
     "2999\n", ""),
]


def main():
    vex = sys.argv[1]
    # As `ulimit -s STACK_KIB` would leave the command line's main thread.
    stack = int(sys.argv[2]) * 1024 if len(sys.argv) > 2 else None

    def limit_stack():
        resource.setrlimit(resource.RLIMIT_STACK, (stack, stack))
    passed = failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        for name, filename, text, out, err, *status in CASES:
            path = os.path.join(tmp, filename)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            result = subprocess.run([vex, "run", path], capture_output=True, timeout=120, stdin=subprocess.DEVNULL,
                                    preexec_fn=limit_stack if stack else None)
            got = (result.stdout.decode("utf-8", "replace"), result.stderr.decode("utf-8", "replace"))
            if got == (out, err) and result.returncode == (status[0] if status else 1 if err else 0):
                passed += 1
            else:
                failed += 1
                print(f"FAIL {name}\n  expected {out!r} {err!r}\n  got      {got[0]!r} {got[1][:300]!r} "
                      f"(exit {result.returncode})")
    print(f"limits: {passed} passed, {failed} failed")
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
