#!/usr/bin/env python3
"""The WebAssembly core in headless Chromium, each figure against its reference in one run.

  - whole runs of the benchmark programs on the core against the native command line
    (target: at most 1.5 times its time);
  - the time from a step command to its pause on the page, in a program holding a fully assigned
    array of 10^6 cells (target: a median of at most 50 ms).

Native times are the best CPU seconds of several runs; the core's are the best CPU seconds of the
page's worker threads, where the core runs, over as many runs in one worker (the first one also
compiles the core), read from the scheduler's count to the nanosecond (tick counts step by 10 ms,
a fifth of a short run). Alongside stand the best CPU seconds of all the browser's processes,
which add the driver's round trip through the browser (2 to 5 ms a run), and the best time the
page's clock saw for the run itself. The two kinds of run alternate, so that a machine whose
speed drifts during the measurement slows both alike. Exit status 1 when a target is missed.

Usage: wasm.py VEX
"""
import json
import os
import statistics
import subprocess
import sys
import time

from run import HERE, PROGRAMS, REPEATS, run_once

STEPS = 40
NAMES = ["loop.vex", "bubble.vex", "sieve.vex", "fib.vex", "matrix.vex", "loop.psg", "bubble.psg"]


def cpu_seconds(pids):
    """The CPU time the processes `pids` have used, from their process CPU clocks (Linux: the
    clock of process p is ((~p) << 3) | 2); a process that has ended counts nothing."""
    total = 0.0
    for pid in pids:
        try:
            total += time.clock_gettime(((~pid) << 3) | 2)
        except OSError:
            pass
    return total


def worker_seconds(pids):
    """The CPU time the worker threads of the processes `pids` have used, from the scheduler's
    count in nanoseconds (/proc/PID/task/TID/schedstat); a thread that has ended counts nothing."""
    total = 0
    for pid in pids:
        try:
            tasks = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for tid in tasks:
            try:
                with open(f"/proc/{pid}/task/{tid}/comm") as comm:
                    if not comm.read().startswith("DedicatedWorker"):
                        continue
                with open(f"/proc/{pid}/task/{tid}/schedstat") as stat:
                    total += int(stat.read().split()[0])
            except OSError:
                pass
    return total / 1e9


class Browser:
    """bench/wasm-browser.mjs: one request at a time, one line of JSON back."""

    def __init__(self):
        self.proc = subprocess.Popen(["node", os.path.join(HERE, "wasm-browser.mjs")], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def ask(self, request):
        self.proc.stdin.write(json.dumps(request) + "\n")
        self.proc.stdin.flush()
        line = self.proc.stdout.readline()
        if not line:
            sys.exit(f"the browser measurement failed:\n{self.proc.stderr.read()}")
        return json.loads(line)

    def close(self):
        self.proc.stdin.close()
        self.proc.wait()


def main():
    vex = sys.argv[1]
    paths = [os.path.join(PROGRAMS, name) for name in NAMES]
    browser = Browser()
    native = {name: float("inf") for name in NAMES}
    core = {name: {"worker": float("inf"), "cpu": float("inf"), "ms": float("inf")} for name in NAMES}
    try:
        for _ in range(REPEATS):
            for name, path in zip(NAMES, paths):
                seconds, native_out = run_once([vex, "run", path])
                native_out = native_out.decode()
                native[name] = min(native[name], seconds)
                pids = browser.ask({"pids": True})["pids"]
                before, worker_before = cpu_seconds(pids), worker_seconds(pids)
                run = browser.ask({"run": path})
                run["cpu"] = cpu_seconds(pids) - before
                run["worker"] = worker_seconds(pids) - worker_before
                if run["worker"] <= 0:
                    sys.exit(f"{name}: no worker thread of the browser counted the run")
                if run["output"].split() != native_out.split():
                    sys.exit(f"{name}: outputs differ: core {run['output']!r}, native {native_out!r}")
                core[name] = {key: min(core[name][key], run[key]) for key in core[name]}
        step = browser.ask({"step": STEPS})
    finally:
        browser.close()

    rows = []
    failed = False
    for name in NAMES:
        ratio = core[name]["worker"] / native[name]
        ok = ratio <= 1.5
        failed |= not ok
        rows.append((f"wasm run {name}", f"{core[name]['worker']:9.3f}s", f"{native[name]:9.3f}s", f"{ratio:7.3f}", 1.5,
                     "ok" if ok else "MISSED",
                     f"worker vs native CLI; all browser processes {core[name]['cpu']:.3f}s "
                     f"({core[name]['cpu'] / native[name]:.3f}), page clock {core[name]['ms'] / 1000:.3f}s"))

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
