// Measures the WebAssembly core in headless Chromium for bench/wasm.py and prints the results
// as JSON: whole runs of the given programs on the bare core (best of REPEATS), and the times
// from step commands to their pauses in a program holding a fully assigned array of 10^6 cells.
//
// Usage: node bench/wasm-browser.mjs REPEATS STEPS PROGRAM...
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
        results.runs[basename(path)] = await page.evaluate(([c, m, r]) => window.bench.runCore(c, m, r),
            [code, mode, Number(repeats)]);
    }
    results.step = await page.evaluate(([c, n]) => window.bench.stepTimes(c, 8, n), [ARRAY_PROGRAM, Number(steps)]);
    console.log(JSON.stringify(results));
} finally {
    await context.close();
    await server.close();
    await rm(profile, { recursive: true, force: true });
}
