#!/usr/bin/env python3
"""Steps through programs with `vex run --events FILE` and checks where the run pauses.

Usage: stepping_test.py VEX [NAME-FILTER]

Each case is a program and what its event stream must show. Lines in the table are 1-based, as
in the editor; the events carry 0-based lines.

  pauses       (line, depth) of every paused event, in order
  conditions   (line, value) of every condition event, in order (optional)
  breakpoints  lines given to --breakpoints; the paused events' flag must be true exactly there
  snapshots    {pause number (0-based): expected snapshot} (optional)
  stdout       the console text (optional); with "events": False the run is made without
               --events and only stdout and the exit status are checked
"""
import json
import os
import subprocess
import sys
import tempfile

T, F = "ΑΛΗΘΗΣ", "ΨΕΥΔΗΣ"


def scalar(name, value=""):
    return {"name": name, "value": value}


def array(name, dims, values=()):
    return {"name": name, "array": True, "dims": list(dims), "values": [list(v) for v in values]}


FOR_PROGRAM = """\
ΠΡΟΓΡΑΜΜΑ Βρόχος
ΜΕΤΑΒΛΗΤΕΣ
  ΑΚΕΡΑΙΕΣ: ι, σ
ΑΡΧΗ
  σ <- 0
  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 2
    σ <- σ + ι
  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ
  ΓΡΑΨΕ σ
ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ
"""

CALL_PROGRAM = """\
ΠΡΟΓΡΑΜΜΑ Κλήσεις
ΜΕΤΑΒΛΗΤΕΣ
  ΑΚΕΡΑΙΕΣ: x
ΑΡΧΗ
  x <- 1
  ΚΑΛΕΣΕ Διπλάσιο(x)
  x <- Επόμενο(x) + 1
  ΚΑΛΕΣΕ Διπλάσιο(x)
ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ

ΔΙΑΔΙΚΑΣΙΑ Διπλάσιο(α)
ΜΕΤΑΒΛΗΤΕΣ
  ΑΚΕΡΑΙΕΣ: α
ΑΡΧΗ
  α <- 2 * α
ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ

ΣΥΝΑΡΤΗΣΗ Επόμενο(ν): ΑΚΕΡΑΙΑ
ΜΕΤΑΒΛΗΤΕΣ
  ΑΚΕΡΑΙΕΣ: ν
ΑΡΧΗ
  Επόμενο <- ν + 1
ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ
"""

CASES = [
    {
        "name": "ΓΙΑ with one statement",
        "program": FOR_PROGRAM,
        "pauses": [(1, 0), (5, 1), (6, 1), (7, 1), (8, 1), (6, 1), (7, 1), (8, 1), (6, 1), (8, 1), (9, 1), (10, 1)],
        "conditions": [(6, T), (6, T), (6, F)],
        # The counter holds its start value at the first test and the failing value at the last.
        "snapshots": {
            0: {"name": "Βρόχος", "rows": [scalar("ι"), scalar("σ")]},
            2: {"name": "Βρόχος", "rows": [scalar("ι", "1"), scalar("σ", "0")]},
            8: {"name": "Βρόχος", "rows": [scalar("ι", "3"), scalar("σ", "3")]},
        },
        "stdout": "3\n",
    },
    {
        "name": "ΓΙΑ over an empty range",
        "program": """\
ΠΡΟΓΡΑΜΜΑ Βρόχος
ΜΕΤΑΒΛΗΤΕΣ
  ΑΚΕΡΑΙΕΣ: ι
ΑΡΧΗ
  ΓΙΑ ι ΑΠΟ 3 ΜΕΧΡΙ 1
    ΓΡΑΨΕ ι
  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ
ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ
""",
        "pauses": [(1, 0), (5, 1), (7, 1), (8, 1)],
        "conditions": [(5, F)],
    },
    {
        "name": "ΑΝ without ΑΛΛΙΩΣ whose condition is false, then a chain that reaches ΑΛΛΙΩΣ",
        "program": """\
ΠΡΟΓΡΑΜΜΑ Απόφαση
ΜΕΤΑΒΛΗΤΕΣ
  ΑΚΕΡΑΙΕΣ: x
ΑΡΧΗ
  x <- 1
  ΑΝ x > 5 ΤΟΤΕ
    x <- 2
  ΤΕΛΟΣ_ΑΝ
  ΑΝ x > 5 ΤΟΤΕ
    x <- 2
  ΑΛΛΙΩΣ_ΑΝ x > 3 ΤΟΤΕ
    x <- 3
  ΑΛΛΙΩΣ
    x <- 4
  ΤΕΛΟΣ_ΑΝ
ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ
""",
        "pauses": [(1, 0), (5, 1), (6, 1), (8, 1), (9, 1), (11, 1), (14, 1), (15, 1), (16, 1)],
        "conditions": [(6, F), (9, F), (11, F)],
    },
    {
        "name": "ΟΣΟ",
        "program": """\
ΠΡΟΓΡΑΜΜΑ Συνθήκη
ΜΕΤΑΒΛΗΤΕΣ
  ΑΚΕΡΑΙΕΣ: ι
ΑΡΧΗ
  ι <- 0
  ΟΣΟ ι < 2 ΕΠΑΝΑΛΑΒΕ
    ι <- ι + 1
  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ
ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ
""",
        "pauses": [(1, 0), (5, 1), (6, 1), (7, 1), (8, 1), (6, 1), (7, 1), (8, 1), (6, 1), (8, 1), (9, 1)],
        "conditions": [(6, T), (6, T), (6, F)],
    },
    {
        "name": "ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ pauses once at its line, then at the condition before every test",
        "program": """\
ΠΡΟΓΡΑΜΜΑ Έως
ΜΕΤΑΒΛΗΤΕΣ
  ΑΚΕΡΑΙΕΣ: ι
ΑΡΧΗ
  ι <- 0
  ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ
    ι <- ι + 1
  ΜΕΧΡΙΣ_ΟΤΟΥ ι >= 2
ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ
""",
        "pauses": [(1, 0), (5, 1), (6, 1), (7, 1), (8, 1), (7, 1), (8, 1), (9, 1)],
        "conditions": [(8, F), (8, T)],
    },
    {
        "name": "ΕΠΙΛΕΞΕ pauses at each ΠΕΡΙΠΤΩΣΗ tested, never at its own line or at ΠΕΡΙΠΤΩΣΗ ΑΛΛΙΩΣ",
        "program": """\
ΠΡΟΓΡΑΜΜΑ Επιλογή
ΜΕΤΑΒΛΗΤΕΣ
  ΑΚΕΡΑΙΕΣ: x
ΑΡΧΗ
  x <- 2
  ΕΠΙΛΕΞΕ x
    ΠΕΡΙΠΤΩΣΗ 1
      x <- 10
    ΠΕΡΙΠΤΩΣΗ 2, 3
      x <- 5
    ΠΕΡΙΠΤΩΣΗ ΑΛΛΙΩΣ
      x <- 0
  ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ
  ΕΠΙΛΕΞΕ x
    ΠΕΡΙΠΤΩΣΗ 1
      x <- 10
    ΠΕΡΙΠΤΩΣΗ 2..4
      x <- 20
    ΠΕΡΙΠΤΩΣΗ ΑΛΛΙΩΣ
      x <- 0
  ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ
ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ
""",
        "pauses": [(1, 0), (5, 1), (7, 1), (9, 1), (10, 1), (13, 1), (15, 1), (17, 1), (20, 1), (21, 1), (22, 1)],
        "conditions": [(7, F), (9, T), (15, F), (17, F)],
    },
    {
        "name": "stepping into a procedure and a function",
        "program": CALL_PROGRAM,
        "pauses": [
            (1, 0), (5, 1), (6, 1),
            (11, 2), (15, 2), (16, 2),
            (7, 1), (18, 2), (22, 2), (23, 2),
            (8, 1), (11, 2), (15, 2), (16, 2),
            (9, 1),
        ],
        # Each activation starts with its parameters unbound, also on the second call.
        "snapshots": {
            3: {"name": "Διπλάσιο", "rows": [scalar("α")]},
            5: {"name": "Διπλάσιο", "rows": [scalar("α", "2")]},
            6: {"name": "Κλήσεις", "rows": [scalar("x", "2")]},
            # Once assigned, the function's result is a row of its own.
            9: {"name": "Επόμενο", "rows": [scalar("ν", "2"), {"name": "Επόμενο", "result": True, "value": "3"}]},
            11: {"name": "Διπλάσιο", "rows": [scalar("α")]},
            14: {"name": "Κλήσεις", "rows": [scalar("x", "8")]},
        },
    },
    {
        "name": "every recursive activation shows its own variables",
        "program": """\
ΠΡΟΓΡΑΜΜΑ Αναδρομή
ΑΡΧΗ
  ΚΑΛΕΣΕ Μέτρα(2)
ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ

ΔΙΑΔΙΚΑΣΙΑ Μέτρα(ν)
ΜΕΤΑΒΛΗΤΕΣ
  ΑΚΕΡΑΙΕΣ: ν
ΑΡΧΗ
  ΑΝ ν > 0 ΤΟΤΕ
    ΚΑΛΕΣΕ Μέτρα(ν - 1)
  ΤΕΛΟΣ_ΑΝ
ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ
""",
        "pauses": [
            (1, 0), (3, 1),
            (6, 2), (10, 2), (11, 2),
            (6, 3), (10, 3), (11, 3),
            (6, 4), (10, 4), (12, 4), (13, 4),
            (12, 3), (13, 3),
            (12, 2), (13, 2),
            (4, 1),
        ],
        "conditions": [(10, T), (10, T), (10, F)],
        "snapshots": {
            1: {"name": "Αναδρομή", "rows": []},
            5: {"name": "Μέτρα", "rows": [scalar("ν")]},
            6: {"name": "Μέτρα", "rows": [scalar("ν", "1")]},
            9: {"name": "Μέτρα", "rows": [scalar("ν", "0")]},
            12: {"name": "Μέτρα", "rows": [scalar("ν", "1")]},
            14: {"name": "Μέτρα", "rows": [scalar("ν", "2")]},
        },
    },
    {
        "name": "ΔΙΑΒΑΣΕ and ΓΡΑΨΕ pause before they act",
        "program": """\
ΠΡΟΓΡΑΜΜΑ Είσοδος
ΜΕΤΑΒΛΗΤΕΣ
  ΑΚΕΡΑΙΕΣ: x
ΑΡΧΗ
  ΔΙΑΒΑΣΕ x
  ΓΡΑΨΕ x + 1
ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ
""",
        "stdin": "41\n",
        "pauses": [(1, 0), (5, 1), (6, 1), (7, 1)],
        "snapshots": {1: {"name": "Είσοδος", "rows": [scalar("x")]}, 2: {"name": "Είσοδος", "rows": [scalar("x", "41")]}},
        "order": [("paused", 1), ("paused", 5), ("read", 5), ("paused", 6), ("write", None), ("paused", 7), ("done", None)],
        "stdout": "42\n",
    },
    {
        "name": "the header pause is at the header line, whatever precedes it",
        "program": """\
! Πρώτο σχόλιο

  πρόγραμμα Δοκιμή
ΑΡΧΗ
  ΓΡΑΨΕ 1
ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ
""",
        "pauses": [(3, 0), (5, 1), (6, 1)],
        "snapshots": {0: {"name": "Δοκιμή", "rows": []}},
    },
    {
        "name": "snapshots list constants, arrays with their sizes and assigned cells in index order",
        "program": """\
ΠΡΟΓΡΑΜΜΑ Στιγμιότυπο
ΣΤΑΘΕΡΕΣ
  Ν = 3
  Όνομα = 'Άννα'
ΜΕΤΑΒΛΗΤΕΣ
  ΑΚΕΡΑΙΕΣ: Α[Ν], Β[2, Ν]
  ΠΡΑΓΜΑΤΙΚΕΣ: χ, Γ[2]
  ΛΟΓΙΚΕΣ: λ
ΑΡΧΗ
  Α[3] <- 30
  Α[1] <- 10
  Β[2, 1] <- 21
  Β[1, 3] <- 13
  χ <- 0.1 + 0.2
  Γ[2] <- 5
  λ <- ΑΛΗΘΗΣ
ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ
""",
        "args": ["--decimals", "2"],
        "pauses": [(1, 0)] + [(n, 1) for n in range(10, 18)],
        "snapshots": {
            0: {"name": "Στιγμιότυπο", "rows": [
                scalar("Ν", "3"), scalar("Όνομα", "Άννα"), array("Α", [3]), array("Β", [2, 3]),
                scalar("χ"), array("Γ", [2]), scalar("λ")]},
            8: {"name": "Στιγμιότυπο", "rows": [
                scalar("Ν", "3"), scalar("Όνομα", "Άννα"),
                array("Α", [3], [(1, "10"), (3, "30")]),
                array("Β", [2, 3], [(1, 3, "13"), (2, 1, "21")]),
                scalar("χ", "0.30000000000000004"), array("Γ", [2], [(2, "5")]), scalar("λ", "ΑΛΗΘΗΣ")]},
        },
    },
    {
        "name": "breakpoints are flagged exactly on their lines; lines without pause points never pause",
        "program": FOR_PROGRAM,
        "breakpoints": [3, 7, 9],
        "pauses": [(1, 0), (5, 1), (6, 1), (7, 1), (8, 1), (6, 1), (7, 1), (8, 1), (6, 1), (8, 1), (9, 1), (10, 1)],
    },
    {
        "name": "breakpoints inside a subprogram",
        "program": CALL_PROGRAM,
        "breakpoints": [15, 22],
        "pauses": [
            (1, 0), (5, 1), (6, 1),
            (11, 2), (15, 2), (16, 2),
            (7, 1), (18, 2), (22, 2), (23, 2),
            (8, 1), (11, 2), (15, 2), (16, 2),
            (9, 1),
        ],
    },
    {
        "name": "a run with breakpoints and no event file goes on past them",
        "program": FOR_PROGRAM,
        "events": False,
        "args": ["--breakpoints", "1,7,8"],
        "stdout": "3\n",
    },
]


def load_events(path):
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


def check(vex, case, tmp):
    program = os.path.join(tmp, "case.vex")
    with open(program, "w", encoding="utf-8") as f:
        f.write(case["program"])
    args = list(case.get("args", []))
    events_path = os.path.join(tmp, "events.jsonl")
    with_events = case.get("events", True)
    if with_events:
        if os.path.exists(events_path):
            os.remove(events_path)
        args += ["--events", events_path]
    if case.get("breakpoints"):
        args += ["--breakpoints", ",".join(str(n) for n in case["breakpoints"])]
    try:
        result = subprocess.run([vex, "run", *args, program], input=case.get("stdin", "").encode("utf-8"),
                                capture_output=True, timeout=60)
    except subprocess.TimeoutExpired:
        return ["timed out"]
    problems = []
    stdout = result.stdout.decode("utf-8", "replace")
    if result.returncode != 0:
        problems.append(f"exit {result.returncode}: {result.stderr.decode('utf-8', 'replace').strip()}")
    if "stdout" in case and stdout != case["stdout"]:
        problems.append(f"stdout: expected {case['stdout']!r}, got {stdout!r}")
    if not with_events:
        return problems

    events = load_events(events_path)
    paused = [e for e in events if e["type"] == "paused"]
    got = [(e["line"] + 1, e["depth"]) for e in paused]
    if got != case["pauses"]:
        problems.append(f"pauses:\n    expected {case['pauses']}\n    got      {got}")
    if "conditions" in case:
        conditions = [(e["line"] + 1, e["value"]) for e in events if e["type"] == "condition"]
        if conditions != case["conditions"]:
            problems.append(f"conditions:\n    expected {case['conditions']}\n    got      {conditions}")
    breakpoints = set(case.get("breakpoints", []))
    flagged = [(e["line"] + 1, e["breakpoint"]) for e in paused if e["breakpoint"] != (e["line"] + 1 in breakpoints)]
    if flagged:
        problems.append(f"breakpoint flags wrong at (line, flag) {flagged}")
    for index, expected in case.get("snapshots", {}).items():
        if index >= len(paused):
            problems.append(f"snapshot {index}: there are only {len(paused)} pauses")
        elif paused[index]["snapshot"] != expected:
            problems.append(f"snapshot at pause {index} (line {paused[index]['line'] + 1}):\n"
                            f"    expected {json.dumps(expected, ensure_ascii=False)}\n"
                            f"    got      {json.dumps(paused[index]['snapshot'], ensure_ascii=False)}")
    if "order" in case:
        order = [(e["type"], e["line"] + 1 if e["type"] in ("paused", "read") else None)
                 for e in events if e["type"] not in ("condition", "slice")]
        if order != case["order"]:
            problems.append(f"event order:\n    expected {case['order']}\n    got      {order}")
    if not events or events[-1]["type"] != "done":
        problems.append(f"the last event is {events[-1] if events else None}, not done")
    return problems


def main():
    vex = sys.argv[1]
    only = sys.argv[2] if len(sys.argv) > 2 else None
    passed = failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        for case in CASES:
            if only and only not in case["name"]:
                continue
            problems = check(vex, case, tmp)
            if problems:
                failed += 1
                print(f"FAIL {case['name']}\n  " + "\n  ".join(problems))
            else:
                passed += 1
    print(f"{passed} passed, {failed} failed")
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
