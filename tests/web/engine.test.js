// The engine rebuilds whole array rows from what the worker sends: all elements once, then
// only the changes. The rows must read exactly as if everything had been sent.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ArrayRows, applyChanges } from '../../web/engine.js';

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
    ];
    for (const c of cases) {
        const values = c.before.map((element) => [...element]);
        applyChanges(values, c.changed, c.removed);
        assert.deepEqual(values, c.after, c.name);
    }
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
    assert.deepEqual(first, {
        name: 'Π',
        rows: [{ name: 'χ', value: '1' }, { name: 'Α', array: true, dims: [4], values: [[1, 'ένα'], [3, 'τρία']] }],
    });
    const list = first.rows[1].values;
    const second = rows.snapshot({ name: 'Π', rows: [sent('-1:1', [4], [[2, ''], [3, '3']], { changesOnly: true, removed: [[1]] })] });
    assert.equal(second.rows[0].values, list);
    assert.deepEqual(list, [[2, ''], [3, '3']]);
    // Another scope's row with the same position is a row of its own.
    const other = rows.snapshot({ name: 'Δ', rows: [sent('0:1', [2, 2], [[2, 1, 'x']])] });
    assert.deepEqual(other.rows[0].values, [[2, 1, 'x']]);
    const whole = rows.snapshot({ name: 'Π', rows: [sent('-1:1', [4], [[4, 'δ']])] });
    assert.deepEqual(whole.rows[0].values, [[4, 'δ']]);
});
