// Measures the WebAssembly core in headless Chromium for bench/wasm.py and prints the results
// as JSON: whole runs of the given programs on the bare core (best of REPEATS, in CPU seconds of
// the browser's processes, so that other work on the machine does not count, and in the page's
// own clock), and the times from step commands to their pauses in a program holding a fully
// assigned array of 10^6 cells.
//
// Usage: node bench/wasm-browser.mjs REPEATS STEPS PROGRAM...
import { readFileSync, readdirSync } from 'node:fs';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { chromium } from 'playwright-core';
import { startServer } from '../tests/e2e/server.mjs';

const [repeats, steps, ...programs] = process.argv.slice(2);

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

const TICKS_PER_SECOND = 100;

/** CPU seconds (user and system) used so far by the browser started with `profile`. */
function browserCpu(profile) {
    const processes = [];
    for (const name of readdirSync('/proc')) {
        if (!/^\d+$/.test(name)) continue;
        try {
            const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
            const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
            const cmdline = readFileSync(`/proc/${name}/cmdline`, 'utf8');
            processes.push({ pid: Number(name), ppid: Number(fields[1]), cpu: Number(fields[11]) + Number(fields[12]),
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
    return processes.filter((p) => inTree.has(p.pid)).reduce((sum, p) => sum + p.cpu, 0) / TICKS_PER_SECOND;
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
    const results = { runs: {}, step: null };
    for (const path of programs) {
        const code = await readFile(path, 'utf8');
        const mode = path.endsWith('.psg') ? 'pseudo' : 'glossa';
        let best = { cpu: Infinity, ms: Infinity, output: '' };
        for (let i = 0; i < Number(repeats); i++) {
            const before = browserCpu(profile);
            const run = await page.evaluate(([c, m]) => window.bench.runCore(c, m), [code, mode]);
            const cpu = browserCpu(profile) - before;
            best = { cpu: Math.min(best.cpu, cpu), ms: Math.min(best.ms, run.ms), output: run.output };
        }
        results.runs[basename(path)] = best;
    }
    results.step = await page.evaluate(([c, n]) => window.bench.stepTimes(c, 8, n), [ARRAY_PROGRAM, Number(steps)]);
    console.log(JSON.stringify(results));
} finally {
    await context.close();
    await server.close();
    await rm(profile, { recursive: true, force: true });
}
