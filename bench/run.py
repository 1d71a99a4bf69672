#!/usr/bin/env python3
"""Speed ratios of the vex command line, each measured against its reference in the same run.

  - vex run on five programs (loops, arrays, printing, recursive calls) against the same
    algorithm in Debian's CPython 3 (target: at most 0.5) and in Lua 5.4 (at most 1.5);
  - vex run with breakpoints on lines that are never reached against a plain run (at most 1.1);
  - vex check on generated programs of 20 000 and 10 000 lines (linear: at most 2.2);
  - the Ψευδογλώσσα versions of the programs against their ΓΛΩΣΣΑ versions (at most 1.1;
    recursive Fibonacci has none, since an algorithm has no subprograms).

Each time is the best of several runs, in CPU seconds of the measured process. Exit status 1
when a target is missed.
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAMS = os.path.join(HERE, "programs")
REPEATS = int(os.environ.get("BENCH_REPEATS", "5"))
# Debian's own interpreters (scripts/setup bench): a python3 earlier on PATH may be a slower build.
PYTHON = "/usr/bin/python3"
LUA = "/usr/bin/lua5.4"


def run_once(cmd):
    """Runs cmd and returns (CPU seconds of the child, its standard output). CPU time (user and
    system) keeps the ratios steady when other work shares the machine."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        proc = subprocess.Popen(cmd, stdout=out, stderr=err)
        _, status, usage = os.wait4(proc.pid, 0)
        proc.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        err.seek(0)
        if proc.returncode != 0:
            sys.exit(f"{' '.join(cmd)} failed:\n{err.read().decode(errors='replace')}")
        return usage.ru_utime + usage.ru_stime, out.read()


def best_of(*commands):
    """Best times and outputs of the commands, run in turn so that all meet the same conditions."""
    best = [None] * len(commands)
    outputs = [None] * len(commands)
    for _ in range(REPEATS):
        for i, cmd in enumerate(commands):
            elapsed, outputs[i] = run_once(cmd)
            best[i] = elapsed if best[i] is None else min(best[i], elapsed)
    return best, outputs


def best_times(measured, reference):
    """Best times of the two commands, run alternately."""
    (m, r), (m_out, r_out) = best_of(measured, reference)
    return m, m_out, r, r_out


def generated_program(lines):
    """A program of about `lines` lines using every kind of statement and a few subprograms."""
    body = []
    blocks = max(1, (lines - 40) // 14)
    for b in range(blocks):
        body += [
            f"  σ <- (σ + {b} * ι) MOD 1000",
            f"  ΑΝ σ > {b % 97} ΚΑΙ ΟΧΙ (σ = 3) ΤΟΤΕ",
            "    τ <- Τ_Ρ(σ) + Α_Τ(-2.5) / 2",
            "  ΑΛΛΙΩΣ_ΑΝ σ < 5 ΤΟΤΕ",
            f"    Α[(σ MOD 10) + 1] <- {b}",
            "  ΑΛΛΙΩΣ",
            "    ΚΑΛΕΣΕ Αύξησε(σ)",
            "  ΤΕΛΟΣ_ΑΝ",
            "  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 3",
            f"    σ <- σ + Δ(ι, {b})",
            "  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ",
            "  ΕΠΙΛΕΞΕ σ",
            "    ΠΕΡΙΠΤΩΣΗ 1..5, 8",
            "      ΓΡΑΨΕ 'μικρό', σ",
        ]
        body.append("  ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ")
    head = ["ΠΡΟΓΡΑΜΜΑ Μεγάλο", "ΣΤΑΘΕΡΕΣ", "  Ν = 10", "ΜΕΤΑΒΛΗΤΕΣ",
            "  ΑΚΕΡΑΙΕΣ: σ, ι, Α[Ν]", "  ΠΡΑΓΜΑΤΙΚΕΣ: τ", "ΑΡΧΗ", "  σ <- 0"]
    tail = ["ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ", "",
            "ΔΙΑΔΙΚΑΣΙΑ Αύξησε(χ)", "ΜΕΤΑΒΛΗΤΕΣ", "  ΑΚΕΡΑΙΕΣ: χ", "ΑΡΧΗ", "  χ <- χ + 1",
            "ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ", "",
            "ΣΥΝΑΡΤΗΣΗ Δ(α, β): ΑΚΕΡΑΙΑ", "ΜΕΤΑΒΛΗΤΕΣ", "  ΑΚΕΡΑΙΕΣ: α, β", "ΑΡΧΗ",
            "  Δ <- α * β MOD 7", "ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ"]
    return "\n".join(head + body + tail) + "\n"


def main():
    vex = sys.argv[1]
    rows = []
    failed = False

    def record(name, measured, reference, target, note):
        nonlocal failed
        ratio = measured / reference
        ok = ratio <= target
        failed |= not ok
        rows.append((name, measured, reference, ratio, target, "ok" if ok else "MISSED", note))

    # Python's output unbuffered would be slow: measure it as it runs by default.
    os.environ.pop("PYTHONUNBUFFERED", None)
    for name in ["loop", "bubble", "sieve", "fib", "matrix"]:
        program = os.path.join(PROGRAMS, name)
        (vex_time, py_time, lua_time), (vex_out, py_out, lua_out) = best_of(
            [vex, "run", program + ".vex"], [PYTHON, program + ".py"], [LUA, program + ".lua"])
        for reference, out in (("python", py_out), ("lua", lua_out)):
            if vex_out.split() != out.split():
                sys.exit(f"{name}: outputs differ: vex {vex_out!r}, {reference} {out!r}")
        record(f"run {name}", vex_time, py_time, 0.5, "vs CPython 3")
        record(f"run {name}", vex_time, lua_time, 1.5, "vs Lua 5.4")

    for name in ["loop", "bubble", "sieve", "matrix"]:
        pseudo, pseudo_out, glossa, glossa_out = best_times([vex, "run", os.path.join(PROGRAMS, name + ".psg")],
                                                            [vex, "run", os.path.join(PROGRAMS, name + ".vex")])
        if glossa_out != pseudo_out:
            sys.exit(f"{name}: outputs differ: {glossa_out!r} and {pseudo_out!r}")
        record(f"run {name}.psg", pseudo, glossa, 1.1, "vs its ΓΛΩΣΣΑ version")

    # Breakpoints on a line inside a branch that never runs and on a blank line.
    loop = os.path.join(PROGRAMS, "loop_breakpoints.vex")
    with_bp, _, plain, _ = best_times([vex, "run", "--breakpoints", "9,10", loop], [vex, "run", loop])
    record("run with breakpoints", with_bp, plain, 1.1, "vs plain run")

    with tempfile.TemporaryDirectory() as tmp:
        paths = {}
        for lines in (10000, 20000):
            paths[lines] = os.path.join(tmp, f"gen{lines}.vex")
            with open(paths[lines], "w", encoding="utf-8") as f:
                f.write(generated_program(lines))
        large, _, small, _ = best_times([vex, "check", paths[20000]], [vex, "check", paths[10000]])
        record("check 20000 / 10000 lines", large, small, 2.2, "linear growth")

    print(f"{'benchmark':28} {'measured':>10} {'reference':>10} {'ratio':>7} {'target':>7}")
    for name, m, r, ratio, target, verdict, note in rows:
        print(f"{name:28} {m:9.3f}s {r:9.3f}s {ratio:7.3f} {target:7.2f}  {verdict}  ({note})")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
