#!/usr/bin/env python3
"""The WebAssembly core in headless Chromium, each figure against its reference in one run.

  - whole runs of the benchmark programs on the core against the native command line
    (target: at most 1.5 times its time);
  - the time from a step command to its pause on the page, in a program holding a fully assigned
    array of 10^6 cells (target: a median of at most 50 ms).

Native times are the best CPU seconds of several runs; the core's are the best CPU seconds of the
browser's processes over as many runs in one worker (the first one also compiles the core), with
the best time the page's clock saw for the run itself alongside. Exit status 1 when
a target is missed.

Usage: wasm.py VEX
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAMS = os.path.join(HERE, "programs")
REPEATS = int(os.environ.get("BENCH_REPEATS", "5"))
STEPS = 40
NAMES = ["loop.vex", "bubble.vex", "sieve.vex", "fib.vex", "matrix.vex", "loop.psg", "bubble.psg"]


def native_time(vex, path):
    best, output = None, None
    for _ in range(REPEATS):
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            proc = subprocess.Popen([vex, "run", path], stdout=out, stderr=err)
            _, status, usage = os.wait4(proc.pid, 0)
            if os.waitstatus_to_exitcode(status) != 0:
                err.seek(0)
                sys.exit(f"{path} failed natively:\n{err.read().decode(errors='replace')}")
            out.seek(0)
            output = out.read().decode()
        elapsed = usage.ru_utime + usage.ru_stime
        best = elapsed if best is None else min(best, elapsed)
    return best, output


def main():
    vex = sys.argv[1]
    paths = [os.path.join(PROGRAMS, name) for name in NAMES]
    browser = subprocess.run(["node", os.path.join(HERE, "wasm-browser.mjs"), str(REPEATS), str(STEPS), *paths],
                             capture_output=True, text=True)
    if browser.returncode != 0:
        sys.exit(f"the browser measurement failed:\n{browser.stderr}")
    results = json.loads(browser.stdout)

    rows = []
    failed = False
    for name, path in zip(NAMES, paths):
        native, native_out = native_time(vex, path)
        core = results["runs"][name]
        if core["output"].split() != native_out.split():
            sys.exit(f"{name}: outputs differ: core {core['output']!r}, native {native_out!r}")
        ratio = core["cpu"] / native
        ok = ratio <= 1.5
        failed |= not ok
        rows.append((f"wasm run {name}", f"{core['cpu']:9.3f}s", f"{native:9.3f}s", f"{ratio:7.3f}", 1.5,
                     "ok" if ok else "MISSED", f"vs native CLI; page clock {core['ms'] / 1000:.3f}s"))

    step = results["step"]
    median = statistics.median(step["times"])
    ok = median <= 50
    failed |= not ok
    rows.append(("wasm step, 10^6 cells", f"{median:8.1f}ms", "", "", 50, "ok" if ok else "MISSED",
                 f"median of {len(step['times'])} steps; first pause {step['first']:.0f} ms, "
                 f"max step {max(step['times']):.1f} ms, {step['cells']} cells shown"))
    if step["cells"] != 1000000:
        sys.exit(f"the stepped snapshot shows {step['cells']} cells, not 1000000")

    print(f"{'benchmark':28} {'measured':>10} {'reference':>10} {'ratio':>7} {'target':>7}")
    for name, m, r, ratio, target, verdict, note in rows:
        print(f"{name:28} {m:>10} {r:>10} {ratio:>7} {target:>7}  {verdict}  ({note})")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
