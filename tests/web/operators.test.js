// @ts-check
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { operatorEdits } from '../../web/operators.js';

function apply(/** @type {string} */ text, /** @type {{start: number, end: number, text: string}[]} */ edits) {
    let out = text;
    for (const e of [...edits].reverse()) out = out.slice(0, e.start) + e.text + out.slice(e.end);
    return out;
}

test('two-character operators become their symbols outside literals and comments', () => {
    const cases = [
        // [text, converted]
        ['x <- 1', 'x ← 1'],
        ['α<>β, α<=β, α>=β', 'α≠β, α≤β, α≥β'],
        ['x<-y<-z', 'x←y←z'],
        // After a pair the scan goes on behind it: "<=>" is "≤" and ">", "<<-" is "<" and "←".
        ['a <=> b <<- c >>= d', 'a ≤> b <← c >≥ d'],
        ['x < - 1  x > = 1  x => 1  x -> 1', 'x < - 1  x > = 1  x => 1  x -> 1'],
        ["Εμφάνισε '<-' \"<>\" 'a''<=' ! x <- 1\ny <- 2", "Εμφάνισε '<-' \"<>\" 'a''<=' ! x <- 1\ny ← 2"],
        ["'open <-\nx <- 1", "'open <-\nx ← 1"],
        ['Δεδομένα // α //  x<-1', 'Δεδομένα // α //  x←1'],
        ['x <', 'x <'],
    ];
    for (const [text, expected] of cases) assert.equal(apply(text, operatorEdits(text)), expected, JSON.stringify(text));
});

test('only pairs overlapping the range are edited', () => {
    const text = 'a <- b <= c';
    assert.deepEqual(operatorEdits(text, 3, 4), [{ start: 2, end: 4, text: '←' }]);
    assert.deepEqual(operatorEdits(text, 2, 3), [{ start: 2, end: 4, text: '←' }]);
    assert.deepEqual(operatorEdits(text, 4, 7), []);
    assert.deepEqual(operatorEdits(text, 8, 9).map((e) => e.text), ['≤']);
    // A pair whose first character lies before the range is still found from the line's start.
    assert.deepEqual(operatorEdits("x '<-' <-", 8, 9), [{ start: 7, end: 9, text: '←' }]);
});
