// Measures the WebAssembly core in headless Chromium for bench/wasm.py. It reads one request
// per line on its standard input and answers each with one line of JSON:
//   {"pids": true}  the browser's processes, whose CPU clocks (and their worker threads' counts)
//                   wasm.py reads around each run, so that other work on the machine does not
//                   count;
//   {"run": PATH}   one whole run of the program on the bare core: its time on the page's own
//                   clock, and its output;
//   {"step": N}     the times of N step commands to their pauses in a program holding a fully
//                   assigned array of 10^6 cells.
// wasm.py alternates these runs with the native ones, so that both see the machine alike.
//
// Usage: node bench/wasm-browser.mjs
import { readFileSync, readdirSync } from 'node:fs';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { chromium } from 'playwright-core';
import { startServer } from '../tests/e2e/server.mjs';

// The stepped program: the breakpoint is on the store of the second loop (0-based line 8).
const ARRAY_PROGRAM = [
    'ΠΡΟΓΡΑΜΜΑ Μεγάλος',
    'ΜΕΤΑΒΛΗΤΕΣ',
    '  ΑΚΕΡΑΙΕΣ: ι, Α[1000000]',
    'ΑΡΧΗ',
    '  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 1000000',
    '    Α[ι] <- ι',
    '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ',
    '  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 1000000',
    '    Α[ι] <- -ι',
    '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ',
    'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ',
].join('\n');

/** The processes of the browser started with `profile`. */
function browserProcesses(profile) {
    const processes = [];
    for (const name of readdirSync('/proc')) {
        if (!/^\d+$/.test(name)) continue;
        try {
            const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
            const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
            const cmdline = readFileSync(`/proc/${name}/cmdline`, 'utf8');
            processes.push({ pid: Number(name), ppid: Number(fields[1]),
                root: cmdline.includes(profile) && !cmdline.includes('--type=') });
        } catch {
            // the process has ended
        }
    }
    const inTree = new Set(processes.filter((p) => p.root).map((p) => p.pid));
    for (let grew = true; grew;) {
        grew = false;
        for (const p of processes) {
            if (!inTree.has(p.pid) && inTree.has(p.ppid)) {
                inTree.add(p.pid);
                grew = true;
            }
        }
    }
    return [...inTree];
}

const server = await startServer();
const profile = await mkdtemp(join(tmpdir(), 'vex-bench-'));
const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync'],
});
try {
    const page = await context.newPage();
    await page.goto(server.url + '/bench/');
    await page.waitForSelector('body[data-ready]', { state: 'attached' });
    for await (const line of createInterface({ input: process.stdin })) {
        const request = JSON.parse(line);
        if (request.pids) {
            console.log(JSON.stringify({ pids: browserProcesses(profile) }));
        } else if (request.run) {
            const code = await readFile(request.run, 'utf8');
            const mode = request.run.endsWith('.psg') ? 'pseudo' : 'glossa';
            const run = await page.evaluate(([c, m]) => window.bench.runCore(c, m), [code, mode]);
            console.log(JSON.stringify({ ms: run.ms, output: run.output }));
        } else if (request.step) {
            const step = await page.evaluate(([c, n]) => window.bench.stepTimes(c, 8, n), [ARRAY_PROGRAM, request.step]);
            console.log(JSON.stringify(step));
        }
    }
} finally {
    await context.close();
    await server.close();
    await rm(profile, { recursive: true, force: true });
}
