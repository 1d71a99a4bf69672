// @ts-check
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { carryPosition, changedRange } from '../../web/editor-edits.js';
import { bindKeywordInput } from '../../web/keywords.js';
import { bindOperatorInput } from '../../web/operators.js';
import { bindCompletion } from '../../web/completion.js';
import { initSyntaxHighlight } from '../../web/syntax-highlight.js';

test('the changed range of an edit covers what was inserted or replaced, and is empty for deletions', () => {
    const cases = [
        // [before, after, from, to]
        ['ab', 'abc', 2, 3],
        ['ac', 'abc', 1, 2],
        ['abc', 'ac', 1, 1],
        ['x <', 'x <-', 3, 4],
        // Repeated characters: the walk from the end does not cross the common prefix.
        ['aa', 'aaa', 2, 3],
        ['abab', 'ababab', 4, 6],
        ['αν τοτε', 'αν ΤΟΤΕ', 3, 7],
        ['', 'pasted', 0, 6],
        ['same', 'same', 4, 4],
        // Long texts, compared in blocks: the same answers.
        ['ab'.repeat(1500), 'ab'.repeat(1501), 3000, 3002],
        [`${'λ'.repeat(2050)}a${'λ'.repeat(2050)}`, `${'λ'.repeat(2050)}bc${'λ'.repeat(2050)}`, 2050, 2052],
        [`${'λ'.repeat(2050)}abc${'λ'.repeat(2050)}`, 'λ'.repeat(4100), 2050, 2050],
    ];
    for (const [before, after, from, to] of cases) {
        assert.deepEqual(changedRange(/** @type {string} */ (before), /** @type {string} */ (after)), { from, to },
            `${String(before).slice(0, 20)} → ${String(after).slice(0, 20)}`);
    }
});

test('positions are carried over a replacement', () => {
    const edit = { start: 2, end: 4, text: '←' }; // "x <-" becomes "x ←"
    const cases = [[0, 0], [2, 2], [3, 3], [4, 3], [6, 5]];
    for (const [pos, expected] of cases) assert.equal(carryPosition(pos, edit), expected, `position ${pos}`);
    const longer = { start: 0, end: 2, text: 'ΑΛΛΙΩΣ' };
    assert.equal(carryPosition(1, longer), 6, 'inside the word: to the end of the replacement');
});

test('an aid that cannot be bound reports it and lets the page go on', (t) => {
    const reported = t.mock.method(console, 'error', () => {});
    const readMode = () => 'glossa';
    const none = /** @type {any} */ (null);
    assert.doesNotThrow(() => bindKeywordInput(none, readMode, () => {}));
    assert.doesNotThrow(() => bindOperatorInput(none, readMode, () => {}));
    assert.doesNotThrow(() => bindCompletion(none, none, readMode, () => {}));
    const request = initSyntaxHighlight(none, none, readMode);
    assert.equal(typeof request, 'function');
    assert.doesNotThrow(request);
    assert.equal(reported.mock.callCount(), 4);
});
