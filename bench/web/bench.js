// @ts-check
// The browser side of bench/wasm.py: whole runs on the bare core, and the time from a step
// command to its pause through the page's engine.
import { startRun } from '../engine.js';

/** @type {Worker|null} one worker for all runs: the core is compiled and optimised once */
let coreWorker = null;

/** One run of a program on the core: its time on the page's clock and its output. */
function runCore(code, mode) {
    coreWorker ??= new Worker(new URL('./core-worker.js', import.meta.url), { type: 'module' });
    const worker = coreWorker;
    return new Promise((resolve, reject) => {
        worker.onmessage = (event) => {
            if (event.data.failed) reject(new Error('the run failed: ' + event.data.output));
            else resolve(event.data);
        };
        worker.postMessage({ code, mode });
    });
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
