// @ts-check
// The browser side of bench/wasm.py: whole runs on the bare core, and the time from a step
// command to its pause through the page's engine.
import { startRun } from '../engine.js';

/** Best time of `repeats` runs of a program on the core, with its output. */
async function runCore(code, mode, repeats) {
    const worker = new Worker(new URL('./core-worker.js', import.meta.url), { type: 'module' });
    let best = Infinity;
    let output = '';
    for (let i = 0; i < repeats; i++) {
        const result = await new Promise((resolve) => {
            worker.onmessage = (event) => resolve(event.data);
            worker.postMessage({ code, mode });
        });
        if (result.failed) throw new Error('the run failed: ' + result.output);
        best = Math.min(best, result.ms);
        output = result.output;
    }
    worker.terminate();
    return { ms: best, output };
}

/**
 * Steps through a program from a breakpoint, timing each step from the command to the pause
 * handler (the engine has rebuilt the whole snapshot by then).
 */
function stepTimes(code, breakpoint, steps) {
    return new Promise((resolve, reject) => {
        /** @type {number[]} */
        const times = [];
        let first = -1;
        let sent = performance.now();
        let pauses = 0;
        let cells = 0;
        const control = startRun({ mode: 'glossa', debug: false, breakpoints: [breakpoint], code,
            settings: { decimalDigits: 8 } }, {
            write() {},
            condition() {},
            read() { reject(new Error('unexpected input request')); },
            paused(p) {
                const elapsed = performance.now() - sent;
                if (pauses++ === 0) first = elapsed;
                else times.push(elapsed);
                cells = p.snapshot.rows.reduce((n, row) => n + (row.values?.length ?? 0), 0);
                if (times.length === steps) {
                    control.stop();
                    resolve({ first, times, cells });
                    return;
                }
                sent = performance.now();
                control.resume('into', p.depth);
            },
            done() { reject(new Error('the run ended before its steps')); },
            error(e) { reject(new Error(e.message)); },
            failure(d) { reject(new Error(d)); },
        });
    });
}

Object.assign(window, { bench: { runCore, stepTimes } });
document.body.dataset.ready = 'true';
