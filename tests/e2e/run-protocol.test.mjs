// The run protocol in headless Chromium: the page's engine, the module worker and the
// WebAssembly core together, on a bare harness page under the workbench's Content-Security-Policy
// (no generated code anywhere).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { startServer } from './server.mjs';

const CHROMIUM_ARGS = ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];

let server;
let profile;
let context;
let page;
const pageErrors = [];

before(async () => {
    server = await startServer();
    profile = await mkdtemp(join(tmpdir(), 'vex-e2e-'));
    context = await chromium.launchPersistentContext(profile, {
        executablePath: '/usr/bin/chromium',
        headless: true,
        args: CHROMIUM_ARGS,
    });
    page = await open('/harness/');
});

after(async () => {
    await context?.close();
    await server?.close();
    if (profile) await rm(profile, { recursive: true, force: true });
    assert.deepEqual(pageErrors, []);
});

async function open(path) {
    const p = await context.newPage();
    p.on('pageerror', (error) => pageErrors.push(String(error)));
    await p.goto(server.url + path);
    await p.waitForSelector('body[data-ready]', { state: 'attached' });
    return p;
}

function request(code, fields = {}) {
    return { mode: 'glossa', debug: false, breakpoints: [], code, settings: { decimalDigits: 8 }, ...fields };
}

async function start(req, options = {}, on = page) {
    return on.evaluate(([r, o]) => window.harness.start(r, o), [req, options]);
}

async function state(id, on = page) {
    return on.evaluate((n) => window.harness.run(n), id);
}

async function control(id, method, ...args) {
    await page.evaluate(([n, m, a]) => window.harness.control(n)[m](...a), [id, method, args]);
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

/** Polls the run until `ready(run)` holds (the runs themselves take well under a second). */
async function until(id, ready, on = page) {
    for (let i = 0; i < 1200; i++) {
        const run = await state(id, on);
        if (ready(run)) return run;
        await sleep(25);
    }
    throw new Error(`run ${id} never reached the expected state: ${JSON.stringify((await state(id, on)).log.slice(-3))}`);
}

const ended = (id, on = page) => until(id, (run) => run.ended, on);
const pauses = (run) => run.log.filter((e) => e.type === 'paused');
const pausedCount = (n) => (run) => pauses(run).length >= n || run.ended;

/** The log with the writes of all batches as one list of pieces, in order. */
function flatten(log) {
    const out = [];
    for (const entry of log) {
        if (entry.type === 'write') out.push(...entry.pieces.map((piece) => ({ type: 'write', ...piece })));
        else out.push(entry);
    }
    return out;
}

describe('runs to their end', () => {
    test('a ΓΛΩΣΣΑ program writes in order, its latest condition arrives, then done', async () => {
        const code = [
            'ΠΡΟΓΡΑΜΜΑ Πρώτο',
            'ΜΕΤΑΒΛΗΤΕΣ',
            '  ΑΚΕΡΑΙΕΣ: ι',
            '  ΠΡΑΓΜΑΤΙΚΕΣ: χ',
            'ΑΡΧΗ',
            "  ΓΡΑΨΕ 'Αρχή: '",
            '  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 3',
            '    ΓΡΑΨΕ ι, ι / 2',
            '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ',
            '  ΑΝ ι > 3 ΤΟΤΕ',
            '    χ <- 2.5',
            '  ΤΕΛΟΣ_ΑΝ',
            '  ΓΡΑΨΕ χ',
            'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ',
        ].join('\n');
        const run = await ended(await start(request(code, { settings: { decimalDigits: 2 } })));
        const log = flatten(run.log);
        assert.deepEqual(log.filter((e) => e.type === 'write'), [
            { type: 'write', text: 'Αρχή: ', newline: false },
            { type: 'write', text: '1 0.50' },
            { type: 'write', text: '2 1.00' },
            { type: 'write', text: '3 1.50' },
            { type: 'write', text: '2.50' },
        ]);
        assert.deepEqual(log.at(-1), { type: 'done' });
        // The ΑΝ's is the last condition tested; it arrives with the last batch.
        assert.deepEqual(log.findLast((e) => e.type === 'condition'), { type: 'condition', line: 9, value: 'ΑΛΗΘΗΣ' });
    });

    test('a Ψευδογλώσσα algorithm asks for its data by name and writes its results section', async () => {
        const code = ['Αλγόριθμος Μέσος', 'Δεδομένα // α, β //', 'μ ← (α + β) / 2', 'Αποτελέσματα // μ //', 'Τέλος Μέσος']
            .join('\n');
        const run = await ended(await start(request(code, { mode: 'pseudo' }), { answers: ['3', '4'] }));
        assert.deepEqual(flatten(run.log).filter((e) => e.type !== 'condition'), [
            { type: 'write', text: 'Είσοδος δεδομένων:', group: 'data' },
            { type: 'write', text: 'α = ', newline: false, group: 'data' },
            { type: 'read', kind: 'data', line: 1, name: 'α' },
            { type: 'write', text: 'β = ', newline: false, group: 'data' },
            { type: 'read', kind: 'data', line: 1, name: 'β' },
            { type: 'write', text: 'Έξοδος αποτελεσμάτων:', group: 'results' },
            { type: 'write', text: 'μ = 3.50000000', group: 'results' },
            { type: 'done' },
        ]);
    });

    test('input requests are answered in order, a bare ΔΙΑΒΑΣΕ waits for Enter', async () => {
        const code = [
            'ΠΡΟΓΡΑΜΜΑ Είσοδος',
            'ΜΕΤΑΒΛΗΤΕΣ',
            '  ΑΚΕΡΑΙΕΣ: α, β',
            '  ΧΑΡΑΚΤΗΡΕΣ: κ',
            'ΑΡΧΗ',
            '  ΔΙΑΒΑΣΕ α, β',
            '  ΔΙΑΒΑΣΕ κ',
            '  ΔΙΑΒΑΣΕ',
            "  ΓΡΑΨΕ α - β, ' ', κ",
            'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ',
        ].join('\n');
        const run = await ended(await start(request(code), { answers: ['10', '3', 'λέξη με κενά ', ''] }));
        assert.deepEqual(flatten(run.log).filter((e) => e.type !== 'condition'), [
            { type: 'read', kind: 'read', line: 5 },
            { type: 'read', kind: 'read', line: 5 },
            { type: 'read', kind: 'read', line: 6 },
            { type: 'read', kind: 'enter', line: 7 },
            // A line ending in a blank stays open.
            { type: 'write', text: '7 λέξη με κενά ', newline: false },
            { type: 'done' },
        ]);
    });

    test('errors of every stage carry their line, or none', async () => {
        const program = (body) => `ΠΡΟΓΡΑΜΜΑ Λάθη\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: α\nΑΡΧΗ\n${body}\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ`;
        const cases = [
            { name: 'syntax', req: request(program('  α <- ')), line: 4 },
            { name: 'types', req: request(program("  α <- 'κείμενο'")), line: 4 },
            { name: 'run time', req: request(program('  α <- 0\n  ΓΡΑΨΕ 1\n  α <- 1 DIV α')), line: 6, writes: 1 },
            { name: 'input conversion', req: request(program('  ΔΙΑΒΑΣΕ α')), answers: ['δέκα'], line: -1 },
            { name: 'decimals', req: request(program('  α <- 1'), { settings: { decimalDigits: 16 } }), line: undefined },
        ];
        for (const c of cases) {
            const run = await ended(await start(c.req, { answers: c.answers ?? [] }));
            const log = flatten(run.log);
            const error = log.at(-1);
            assert.equal(error.type, 'error', c.name);
            assert.ok(error.message.length > 0, c.name);
            assert.equal(error.line, c.line, c.name);
            if (c.line === undefined) assert.ok(!('column' in error), c.name);
            assert.equal(log.filter((e) => e.type === 'write').length, c.writes ?? 0, c.name);
        }
    });
});

/**
 * Expected snapshots of successive pauses with what each array row reports as changed: the
 * indices of the elements changed, new or gone since the same scope's previous pause, or null at
 * the scope's first pause (as [i, ''] or [i, j, ''] lists, the JSON form of the engine's list).
 * @param {Array<{ name: string, rows: any[] }>} snapshots
 */
function withChanges(snapshots) {
    /** @type {Map<string, any[]>} */
    const previous = new Map();
    return snapshots.map((snapshot) => {
        const before = previous.get(snapshot.name);
        previous.set(snapshot.name, snapshot.rows);
        const rows = snapshot.rows.map((row, r) => {
            if (!row.array) return row;
            if (!before) return { ...row, changed: null };
            const key = (/** @type {any[]} */ cell) => cell.slice(0, -1).join(',');
            const old = new Map(before[r].values.map((cell) => [key(cell), cell.at(-1)]));
            const now = new Map(row.values.map((cell) => [key(cell), cell.at(-1)]));
            const changed = [...new Set([...old.keys(), ...now.keys()])]
                .filter((k) => old.get(k) !== now.get(k))
                .map((k) => k.split(',').map(Number))
                .sort((x, y) => x[0] - y[0] || (x[1] ?? 0) - (y[1] ?? 0))
                .map((indices) => [...indices, '']);
            return { ...row, changed };
        });
        return { ...snapshot, rows };
    });
}

describe('stepping', () => {
    const code = [
        'ΠΡΟΓΡΑΜΜΑ Βήματα', //       0
        'ΜΕΤΑΒΛΗΤΕΣ', //             1
        '  ΑΚΕΡΑΙΕΣ: χ, Α[3]', //    2
        'ΑΡΧΗ', //                   3
        '  χ <- 1', //               4
        '  ΚΑΛΕΣΕ Διπλό(χ)', //      5
        '  Α[χ] <- χ', //            6
        '  ΚΑΛΕΣΕ Διπλό(χ)', //      7
        '  ΓΡΑΨΕ χ', //              8
        'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ', //     9
        '', //                       10
        'ΔΙΑΔΙΚΑΣΙΑ Διπλό(ν)', //    11
        'ΜΕΤΑΒΛΗΤΕΣ', //             12
        '  ΑΚΕΡΑΙΕΣ: ν', //          13
        'ΑΡΧΗ', //                   14
        '  ν <- ν * 2', //           15
        'ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ', //      16
    ].join('\n');
    const main = (x, cells = []) => ({
        name: 'Βήματα',
        rows: [{ name: 'χ', value: x }, { name: 'Α', array: true, dims: [3], values: cells }],
    });
    const callee = (n) => ({ name: 'Διπλό', rows: [{ name: 'ν', value: n }] });
    // The chain of calls: the program at its line, then Διπλό at its own.
    const chain = (line, inner) => (inner === undefined ? [{ name: 'Βήματα', line }]
        : [{ name: 'Βήματα', line }, { name: 'Διπλό', line: inner }]);

    test('a debug run pauses at the header, steps into a call and over the next one', async () => {
        const id = await start(request(code, { debug: true }));
        // Each command answers the pause before it; the table is what each pause must show.
        const steps = [
            [null, { line: 0, depth: 0, breakpoint: false, snapshot: main(''), frames: chain(0) }],
            ['into', { line: 4, depth: 1, breakpoint: false, snapshot: main(''), frames: chain(4) }],
            ['into', { line: 5, depth: 1, breakpoint: false, snapshot: main('1'), frames: chain(5) }],
            ['into', { line: 11, depth: 2, breakpoint: false, snapshot: callee(''), frames: chain(5, 11) }],
            ['into', { line: 15, depth: 2, breakpoint: false, snapshot: callee('1'), frames: chain(5, 15) }],
            ['over', { line: 16, depth: 2, breakpoint: false, snapshot: callee('2'), frames: chain(5, 16) }],
            ['over', { line: 6, depth: 1, breakpoint: false, snapshot: main('2'), frames: chain(6) }],
            ['over', { line: 7, depth: 1, breakpoint: false, snapshot: main('2', [[2, '2']]), frames: chain(7) }],
            ['over', { line: 8, depth: 1, breakpoint: false, snapshot: main('4', [[2, '2']]), frames: chain(8) }],
        ];
        const shown = withChanges(steps.map(([, pause]) => pause.snapshot));
        for (let n = 0; n < steps.length; n++) {
            const [command, step] = steps[n];
            const expected = { ...step, snapshot: shown[n] };
            if (command) {
                const last = pauses(await state(id)).at(-1);
                await control(id, 'resume', command, last.depth);
            }
            const run = await until(id, pausedCount(n + 1));
            const { type, ...pause } = pauses(run)[n];
            assert.equal(type, 'paused');
            assert.deepEqual(pause, expected, `pause ${n}`);
        }
        await control(id, 'resume', 'run', 1);
        const run = await ended(id);
        assert.deepEqual(flatten(run.log).filter((e) => e.type === 'write'), [{ type: 'write', text: '4' }]);
        assert.deepEqual(run.log.at(-1), { type: 'done' });
    });

    test('a breakpoint set while the program computes stops it at the next pause point', async () => {
        const loop = [
            'ΠΡΟΓΡΑΜΜΑ Ατέρμονο',
            'ΜΕΤΑΒΛΗΤΕΣ',
            '  ΑΚΕΡΑΙΕΣ: ν',
            'ΑΡΧΗ',
            "  ΓΡΑΨΕ 'αρχή'",
            '  ν <- 0',
            '  ΟΣΟ ν >= 0 ΕΠΑΝΑΛΑΒΕ',
            '    ν <- ν + 1',
            '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ',
            'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ',
        ].join('\n');
        const id = await start(request(loop));
        await until(id, (run) => run.log.some((e) => e.type === 'write'));
        await sleep(100);
        await control(id, 'setBreakpoints', [7]);
        const first = pauses(await until(id, pausedCount(1)))[0];
        assert.equal(first.line, 7);
        assert.equal(first.breakpoint, true);
        const counted = Number(first.snapshot.rows[0].value);
        assert.ok(counted > 0, 'the loop ran before the breakpoint was set');
        // Continuing runs one more round to the same breakpoint.
        await control(id, 'resume', 'run', first.depth);
        const second = pauses(await until(id, pausedCount(2)))[1];
        assert.equal(second.line, 7);
        assert.equal(Number(second.snapshot.rows[0].value), counted + 1);
        await page.evaluate((n) => window.harness.stop(n), id);
    });

    test('array rows show every assigned element at every pause, also across calls', async () => {
        const arrays = [
            'ΠΡΟΓΡΑΜΜΑ Πίνακες', //               0
            'ΜΕΤΑΒΛΗΤΕΣ', //                      1
            '  ΑΚΕΡΑΙΕΣ: ι, Α[1000], Β[2, 3]', // 2
            'ΑΡΧΗ', //                            3
            '  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 1000', //        4
            '    Α[ι] <- ι', //                   5
            '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ', //              6
            '  Α[500] <- -1', //                  7
            '  Β[2, 3] <- 5', //                  8
            '  Β[1, 1] <- 6', //                  9
            '  ΚΑΛΕΣΕ Τοπικός(1)', //             10
            '  ΚΑΛΕΣΕ Τοπικός(3)', //             11
            'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ', //              12
            '', //                                13
            'ΔΙΑΔΙΚΑΣΙΑ Τοπικός(κ)', //           14
            'ΜΕΤΑΒΛΗΤΕΣ', //                      15
            '  ΑΚΕΡΑΙΕΣ: κ, Τ[3]', //             16
            'ΑΡΧΗ', //                            17
            '  Τ[κ] <- κ', //                     18
            'ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ', //               19
        ].join('\n');
        const a = Array.from({ length: 1000 }, (_, i) => [i + 1, String(i + 1)]);
        const changedA = a.map(([i, text]) => [i, i === 500 ? '-1' : text]);
        const program = (cellsB, cellsA = changedA) => ({
            name: 'Πίνακες',
            rows: [
                { name: 'ι', value: '1001' },
                { name: 'Α', array: true, dims: [1000], values: cellsA },
                { name: 'Β', array: true, dims: [2, 3], values: cellsB },
            ],
        });
        const local = (k) => ({
            name: 'Τοπικός',
            rows: [{ name: 'κ', value: String(k) }, { name: 'Τ', array: true, dims: [3], values: [[k, String(k)]] }],
        });
        const expected = [
            [7, program([], a)],
            [8, program([])],
            [9, program([[2, 3, '5']])],
            [10, program([[1, 1, '6'], [2, 3, '5']])],
            [19, local(1)],
            [19, local(3)],
            [12, program([[1, 1, '6'], [2, 3, '5']])],
        ];
        const shown = withChanges(expected.map(([, snapshot]) => snapshot));
        const id = await start(request(arrays, { breakpoints: [7, 8, 9, 10, 12, 19] }));
        for (let n = 0; n < expected.length; n++) {
            const run = await until(id, pausedCount(n + 1));
            const pause = pauses(run)[n];
            assert.equal(pause.line, expected[n][0], `pause ${n}`);
            assert.deepEqual(pause.snapshot, shown[n], `pause ${n}`);
            await control(id, 'resume', 'run', pause.depth);
        }
        assert.deepEqual((await ended(id)).log.at(-1), { type: 'done' });
    });
});

describe('values edited at a pause', () => {
    const code = [
        'ΠΡΟΓΡΑΜΜΑ Αλλαγή', //             0
        'ΣΤΑΘΕΡΕΣ', //                     1
        '  Κ = 2', //                      2
        'ΜΕΤΑΒΛΗΤΕΣ', //                   3
        '  ΑΚΕΡΑΙΕΣ: χ, Α[3]', //          4
        'ΑΡΧΗ', //                         5
        '  Α[1] <- 1', //                  6
        '  χ <- Διπλό(Α[1])', //           7
        '  ΓΡΑΨΕ χ, Α[3]', //              8
        'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ', //           9
        'ΣΥΝΑΡΤΗΣΗ Διπλό(ν): ΑΚΕΡΑΙΑ', // 10
        'ΜΕΤΑΒΛΗΤΕΣ', //                  11
        '  ΑΚΕΡΑΙΕΣ: ν', //               12
        'ΑΡΧΗ', //                        13
        '  Διπλό <- ν * 2', //            14
        'ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ', //            15
    ].join('\n');
    const setValue = (id, ...args) =>
        page.evaluate(([n, a]) => window.harness.control(n).setValue(...a), [id, args]);

    test('the activation chosen takes a value, a wrong one is refused, and the run goes on with it', async () => {
        const id = await start(request(code, { breakpoints: [7, 14] }));
        let run = await until(id, pausedCount(1));
        // A constant's row says so: the panel offers no edit of it.
        assert.deepEqual(pauses(run)[0].snapshot.rows[0], { name: 'Κ', value: '2', constant: true });
        await control(id, 'resume', 'run', pauses(run)[0].depth);
        run = await until(id, pausedCount(2));
        assert.equal(pauses(run)[1].line, 14);

        assert.deepEqual(await setValue(id, -1, 'ν', [], 'δύο'),
            { message: "Περίμενα να διαβάσω ακέραια τιμή στη μεταβλητή ν αλλά έλαβα μη έγκυρη ακέραια τιμή 'δύο'" });
        assert.deepEqual(await setValue(id, -1, 'ν', [], ' 5 '), { value: '5' });
        assert.deepEqual(await setValue(id, 0, 'Α', [3], '9'), { value: '9' });
        assert.deepEqual(await setValue(id, 0, 'Κ', [], '3'), { message: 'Δεν μπορώ να αναθέσω τιμή σε σταθερά' });
        // Not a variable of that activation, or an activation the chain does not have: no answer.
        assert.equal(await setValue(id, -1, 'Α', [1], '1'), null);
        assert.equal(await setValue(id, 2, 'ν', [], '1'), null);

        await control(id, 'resume', 'run', pauses(run)[1].depth);
        run = await ended(id);
        assert.deepEqual(flatten(run.log).filter((e) => e.type === 'write'), [{ type: 'write', text: '10 9' }]);
        assert.equal(await setValue(id, 0, 'χ', [], '1'), null);
    });
});

describe('the page stays in charge', () => {
    test('a program printing without end stops at once, and nothing of it arrives afterwards', async () => {
        const forever = [
            'ΠΡΟΓΡΑΜΜΑ Για_πάντα',
            'ΜΕΤΑΒΛΗΤΕΣ',
            '  ΑΚΕΡΑΙΕΣ: ν',
            'ΑΡΧΗ',
            '  ν <- 0',
            '  ΟΣΟ ν >= 0 ΕΠΑΝΑΛΑΒΕ',
            '    ν <- ν + 1',
            '    ΓΡΑΨΕ ν',
            '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ',
            'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ',
        ].join('\n');
        const id = await start(request(forever), { count: true });
        await until(id, (run) => run.lines > 1000);
        const lines = await page.evaluate((n) => {
            window.harness.stop(n);
            return window.harness.run(n).lines;
        }, id);
        await sleep(300);
        const after = await state(id);
        assert.equal(after.lines, lines);
        assert.equal(after.outOfOrder, 0);
        assert.deepEqual(after.log.filter((e) => e.afterEnd || e.type !== 'condition'), []);
    });

    test('a program that keeps the texts it reads ends with the memory message at its READ; the page runs on', async () => {
        const code = [
            'ΠΡΟΓΡΑΜΜΑ Κείμενα',
            'ΜΕΤΑΒΛΗΤΕΣ',
            '  ΧΑΡΑΚΤΗΡΕΣ: Κ[100]',
            '  ΑΚΕΡΑΙΕΣ: ι',
            'ΑΡΧΗ',
            '  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 100',
            '    ΔΙΑΒΑΣΕ Κ[ι]',
            '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ',
            'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ',
        ].join('\n');
        // Lines of the longest length a READ takes, more of them than the run may keep.
        const id = await page.evaluate((r) => window.harness.start(r, { answers: Array(100).fill('κ'.repeat(2 ** 20)) }),
            request(code));
        const run = await ended(id);
        assert.deepEqual(run.log.at(-1), {
            type: 'error',
            message: 'Τα κείμενα που διάβασε το πρόγραμμα ξεπέρασαν το όριο μνήμης των 16777216 χαρακτήρων.',
            line: 6,
            column: 12,
        });
        const next = await ended(await start(request('ΠΡΟΓΡΑΜΜΑ Α\nΑΡΧΗ\n  ΓΡΑΨΕ 1\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ')));
        assert.deepEqual(flatten(next.log).filter((e) => e.type !== 'condition'), [{ type: 'write', text: '1' }, { type: 'done' }]);
    });

    test('a million lines arrive in order in batches while a page timer keeps firing', async () => {
        const many = [
            'ΠΡΟΓΡΑΜΜΑ Πολλές',
            'ΜΕΤΑΒΛΗΤΕΣ',
            '  ΑΚΕΡΑΙΕΣ: ι',
            'ΑΡΧΗ',
            '  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 1000000',
            '    ΓΡΑΨΕ ι',
            '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ',
            'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ',
        ].join('\n');
        const run = await ended(await start(request(many), { count: true }));
        assert.equal(run.lines, 1000000);
        assert.equal(run.outOfOrder, 0);
        assert.ok(run.batches > 1, `${run.batches} batches`);
        assert.ok(run.ticksAtEnd - run.ticksAtFirstWrite >= 2, 'the page timer fired while the lines arrived');
        assert.deepEqual(run.log.filter((e) => e.type !== 'condition'), [{ type: 'done' }]);
    });

    test('when the page cannot compile the core, the worker loads it itself', async () => {
        const p = await context.newPage();
        p.on('pageerror', (error) => pageErrors.push(String(error)));
        await p.addInitScript(() => {
            WebAssembly.compile = () => Promise.reject(new Error('no compiling here'));
        });
        await p.goto(server.url + '/harness/');
        await p.waitForSelector('body[data-ready]', { state: 'attached' });
        const run = await ended(await start(request('ΠΡΟΓΡΑΜΜΑ Α\nΑΡΧΗ\n  ΓΡΑΨΕ 6 * 7\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ'), {}, p), p);
        assert.deepEqual(flatten(run.log), [{ type: 'write', text: '42' }, { type: 'done' }]);
        await p.close();
    });

    test('a run that cannot load reports why', async () => {
        const code = 'ΠΡΟΓΡΑΜΜΑ Α\nΑΡΧΗ\n  ΓΡΑΨΕ 1\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ';
        for (const [prefix, type] of [['/no-core', 'error'], ['/no-wasm', 'error'], ['/no-worker', 'failure']]) {
            const p = await open(`${prefix}/harness/`);
            const run = await ended(await start(request(code), {}, p), p);
            assert.equal(run.log.length, 1, prefix);
            const [entry] = run.log;
            assert.equal(entry.type, type, prefix);
            if (type === 'error') {
                assert.match(entry.message, /^Αδυναμία φόρτωσης του πυρήνα της γλώσσας\. \S/, prefix);
                assert.ok(!('line' in entry), prefix);
            } else {
                assert.ok(entry.description.length > 0, prefix);
            }
            await p.close();
        }
    });
});

describe('the trace table', () => {
    const loop = [
        'ΠΡΟΓΡΑΜΜΑ Πίνακας', //          0
        'ΜΕΤΑΒΛΗΤΕΣ', //                 1
        '  ΑΚΕΡΑΙΕΣ: ι, σ, Α[2]', //     2
        'ΑΡΧΗ', //                       3
        '  σ <- 0', //                   4
        '  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 2', //      5
        '    σ <- σ + ι', //             6
        '    Α[ι] <- σ', //              7
        '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ', //         8
        "  ΓΡΑΨΕ 'σ =', σ", //           9
        'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ', //         10
    ].join('\n');
    const rows = [
        { line: 4, cells: [['σ', '0']] },
        { line: 5, cells: [['ι', '1']], condition: 'ι <= 2: ΑΛΗΘΗΣ' },
        { line: 6, cells: [['σ', '1']] },
        { line: 7, cells: [['Α[1]', '1']] },
        { line: 5, cells: [['ι', '2']], condition: 'ι <= 2: ΑΛΗΘΗΣ' },
        { line: 6, cells: [['σ', '3']] },
        { line: 7, cells: [['Α[2]', '3']] },
        { line: 5, cells: [['ι', '3']], condition: 'ι <= 2: ΨΕΥΔΗΣ' },
        { line: 9, cells: [], output: 'σ =3' },
    ];
    const traces = (log) => log.filter((e) => e.type === 'trace');

    test('a traced run streams its columns and rows before the end; an untraced one sends none', async () => {
        const run = await ended(await start(request(loop, { trace: true })));
        const sent = traces(run.log);
        assert.ok(sent[0].columns, 'the first message names the columns');
        assert.deepEqual(sent.flatMap((t) => t.rows), rows);
        // The whole list, with each element's column where its array is declared.
        assert.deepEqual(sent.findLast((t) => t.columns).columns, ['ι', 'σ', 'Α[1]', 'Α[2]']);
        assert.ok(sent.every((t) => !t.cut));
        assert.ok(run.log.indexOf(sent.at(-1)) < run.log.findIndex((e) => e.type === 'done'));

        const plain = await ended(await start(request(loop)));
        assert.deepEqual(traces(plain.log), []);
    });

    test('stepping fills the table: each pause comes after the rows of the statements before it', async () => {
        const id = await start(request(loop, { trace: true, debug: true }));
        for (let n = 1; ; n++) {
            const run = await until(id, pausedCount(n));
            if (run.ended) {
                assert.deepEqual(traces(run.log).flatMap((t) => t.rows), rows);
                break;
            }
            const pause = pauses(run).at(-1);
            if (n === 1) assert.deepEqual(traces(run.log)[0].columns, ['ι', 'σ'], 'the columns before any element is given');
            const before = traces(run.log.slice(0, run.log.indexOf(pause))).flatMap((t) => t.rows);
            // At the second ι <- σ (line 7) the rows up to the σ that came before it are there.
            if (pause.line === 7 && before.some((r) => r.line === 7)) assert.deepEqual(before, rows.slice(0, 6));
            await control(id, 'resume', 'into', pause.depth);
        }
    });

    test('a long run is cut at 10 000 rows, sent in batches, and goes on to its end', async () => {
        const code = [
            'ΠΡΟΓΡΑΜΜΑ Μακρύ',
            'ΜΕΤΑΒΛΗΤΕΣ',
            '  ΑΚΕΡΑΙΕΣ: ι, σ',
            'ΑΡΧΗ',
            '  σ <- 0',
            '  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 100000',
            '    σ <- σ + ι',
            '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ',
            '  ΓΡΑΨΕ σ',
            'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ',
        ].join('\n');
        const run = await ended(await start(request(code, { trace: true })));
        const sent = traces(run.log);
        assert.equal(sent.flatMap((t) => t.rows).length, 10000);
        assert.deepEqual(sent.filter((t) => t.cut).map((t) => sent.indexOf(t)), [sent.length - 1]);
        assert.ok(sent.length < 100, `${sent.length} trace messages for 10 000 rows`);
        assert.deepEqual(flatten(run.log).filter((e) => e.type === 'write'), [{ type: 'write', text: '5000050000' }]);
    });
});
