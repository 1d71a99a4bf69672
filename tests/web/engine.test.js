// The engine rebuilds whole array rows from what the worker sends: all elements once, then
// only the changes. The rows must read exactly as if everything had been sent.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Cells } from '../../web/cells.js';
import { ArrayRows } from '../../web/engine.js';

/** Changes as the worker sends them: [i, text] or [i, j, text] lists, removed index lists. */
function update(cells, changed, removed) {
    const rank = cells.rank;
    cells.update(Float64Array.from(changed.flatMap((e) => e.slice(0, rank))), changed.map((e) => e[rank].length),
        changed.map((e) => e[rank]).join(''), Float64Array.from(removed.flat()));
}

test('changes are applied in place, merged at their places, and vanished elements dropped', () => {
    const cases = [
        { name: 'a changed text', before: [[1, 'α'], [2, 'β']], changed: [[2, 'γ']], removed: [],
            after: [[1, 'α'], [2, 'γ']] },
        { name: 'new elements before, between and after', before: [[3, 'c'], [5, 'e']],
            changed: [[1, 'a'], [4, 'd'], [9, 'i']], removed: [], after: [[1, 'a'], [3, 'c'], [4, 'd'], [5, 'e'], [9, 'i']] },
        { name: 'removed and changed together', before: [[1, 'a'], [2, 'b'], [3, 'c']], changed: [[3, 'C']],
            removed: [[1], [2]], after: [[3, 'C']] },
        { name: 'two dimensions in row-major order', before: [[1, 2, 'x'], [2, 1, 'y']],
            changed: [[1, 3, 'z'], [2, 1, 'Y']], removed: [[1, 2]], after: [[1, 3, 'z'], [2, 1, 'Y']] },
        { name: 'into an empty row', before: [], changed: [[2, 'b'], [7, 'g']], removed: [], after: [[2, 'b'], [7, 'g']] },
        { name: 'texts of other lengths and empty ones', before: [[1, 'ένα'], [2, ''], [3, 'τρία']],
            changed: [[2, 'δύο δύο'], [3, '']], removed: [], after: [[1, 'ένα'], [2, 'δύο δύο'], [3, '']] },
    ];
    for (const c of cases) {
        const rank = (c.before[0] ?? c.changed[0]).length - 1;
        const cells = Cells.of(rank, c.before);
        update(cells, c.changed, c.removed);
        assert.deepEqual(cells.elements(), c.after, c.name);
    }
});

test('texts changed at earlier pauses survive a later change that adds and drops elements', () => {
    const cells = Cells.of(1, [[1, 'a'], [2, 'bb'], [3, 'c'], [4, 'dd'], [5, 'e']]);
    update(cells, [[2, 'B'], [4, 'DDDD']], []);
    update(cells, [[5, 'εε']], []);
    update(cells, [[0, 'z'], [6, 'f']], [[3]]);
    assert.deepEqual(cells.elements(), [[0, 'z'], [1, 'a'], [2, 'B'], [4, 'DDDD'], [5, 'εε'], [6, 'f']]);
    // The texts now stand in one string again, each found at its position.
    assert.equal(cells.changed.size, 0);
    assert.deepEqual([...Array(cells.length).keys()].map((k) => cells.textAt(k)), ['z', 'a', 'B', 'DDDD', 'εε', 'f']);
});

/** A row as the worker sends it. */
function sent(key, dims, elements, { changesOnly = false, removed = [] } = {}) {
    const rank = dims.length;
    return {
        name: 'Α', array: true, dims, key, changesOnly,
        index: Float64Array.from(elements.flatMap((e) => e.slice(0, rank))),
        lengths: Float64Array.from(elements.map((e) => e[rank].length)),
        text: elements.map((e) => e[rank]).join(''),
        removed: Float64Array.from(removed.flat()),
    };
}

test('rows are kept per key and the same list is brought up to date between pauses', () => {
    const rows = new ArrayRows();
    const first = rows.snapshot({ name: 'Π', rows: [{ name: 'χ', value: '1' }, sent('-1:1', [4], [[1, 'ένα'], [3, 'τρία']])] });
    assert.deepEqual(JSON.parse(JSON.stringify(first)), {
        name: 'Π',
        rows: [{ name: 'χ', value: '1' }, { name: 'Α', array: true, dims: [4], values: [[1, 'ένα'], [3, 'τρία']], changed: null }],
    });
    const list = first.rows[1].values;
    const second = rows.snapshot({ name: 'Π', rows: [sent('-1:1', [4], [[2, ''], [3, '3']], { changesOnly: true, removed: [[1]] })] });
    assert.equal(second.rows[0].values, list);
    assert.deepEqual(list.elements(), [[2, ''], [3, '3']]);
    // Another scope's row with the same position is a row of its own.
    const other = rows.snapshot({ name: 'Δ', rows: [sent('0:1', [2, 2], [[2, 1, 'x']])] });
    assert.deepEqual(other.rows[0].values.elements(), [[2, 1, 'x']]);
    const whole = rows.snapshot({ name: 'Π', rows: [sent('-1:1', [4], [[4, 'δ']])] });
    assert.equal(whole.rows[0].values, list);
    assert.deepEqual(list.elements(), [[4, 'δ']]);
});

/** The indices a row's `changed` list names, one list per element. */
function touched(row) {
    if (row.changed === null) return null;
    const rank = row.changed.rank;
    return Array.from({ length: row.changed.length }, (_, k) => Array.from(row.changed.index.subarray(k * rank, (k + 1) * rank)));
}

test('each pause names the elements changed, new or gone since the row was last shown, whether the worker sent changes or all', () => {
    const rows = new ArrayRows();
    const pause = (row) => touched(rows.snapshot({ name: 'Π', rows: [row] }).rows[0]);
    const steps = [
        { why: 'first showing: nothing to compare', row: sent('-1:0', [5], [[1, 'a'], [2, 'b'], [3, 'c']]), changed: null },
        { why: 'changes sent, one gone', row: sent('-1:0', [5], [[2, 'B'], [4, 'd']], { changesOnly: true, removed: [[1]] }),
            changed: [[1], [2], [4]] },
        { why: 'the same texts sent whole', row: sent('-1:0', [5], [[2, 'B'], [3, 'c'], [4, 'd']]), changed: [] },
        { why: 'a text changed in place', row: sent('-1:0', [5], [[4, 'D']], { changesOnly: true }), changed: [[4]] },
        { why: 'whole again, the text changed in place among them', row: sent('-1:0', [5], [[2, 'B'], [3, 'c'], [4, 'D']]),
            changed: [] },
        { why: 'whole: a text of the same length, one longer, one new, one gone',
            row: sent('-1:0', [5], [[2, 'X'], [3, 'cc'], [5, 'e']]), changed: [[2], [3], [4], [5]] },
        { why: 'a table sent whole', row: sent('-1:1', [2, 3], [[1, 2, 'p'], [2, 3, 'q']]), changed: null },
        { why: 'a table: changes and a removal merge in row order',
            row: sent('-1:1', [2, 3], [[1, 3, 'r'], [2, 3, 'Q']], { changesOnly: true, removed: [[1, 2]] }),
            changed: [[1, 2], [1, 3], [2, 3]] },
    ];
    for (const { why, row, changed } of steps) assert.deepEqual(pause(row), changed, why);
});
