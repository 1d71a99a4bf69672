// @ts-check
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { choicesFor, completionPlacement, wordToComplete } from '../../web/completion.js';

test('the word to complete ends at the caret, outside literals and comments', () => {
    const at = (/** @type {string} */ marked, mode = 'glossa') => {
        const caret = marked.indexOf('|');
        const text = marked.replace('|', '');
        return wordToComplete(text, caret, caret, mode)?.word ?? null;
    };
    const cases = [
        // [text with the caret as "|", mode, word or null]
        ['ΑΝ x ΤΕ|', 'glossa', 'ΤΕ'],
        ['x <- τε|\nάλλο', 'glossa', 'τε'],
        ['12αλ|', 'pseudo', 'αλ'],
        ['x1|', 'glossa', 'x1'],
        ['ΑΝ |', 'glossa', null],
        ['ΤΕ|ΛΟΣ', 'glossa', null],
        ["ΓΡΑΨΕ 'ΤΕ|", 'glossa', null],
        ["ΓΡΑΨΕ 'x' ΤΕ|", 'glossa', 'ΤΕ'],
        ["ΓΡΑΨΕ 'x''ΤΕ|'", 'glossa', null],
        ['x ! ΤΕ|', 'glossa', null],
        ['Δεδομένα // αλ|', 'pseudo', null],
        ['Δεδομένα // αλ|', 'glossa', 'αλ'],
        ["'open\nΤΕ|", 'glossa', 'ΤΕ'],
    ];
    for (const [marked, mode, expected] of cases) {
        assert.equal(at(/** @type {string} */ (marked), /** @type {string} */ (mode)), expected, JSON.stringify(marked));
    }
    assert.equal(wordToComplete('ΑΝ ΤΕ', 3, 5, 'glossa'), null, 'a selection hides the list');
});

test('the list is placed under the caret and kept inside the editor', () => {
    const box = { lineHeight: 28, scrollTop: 0, scrollLeft: 0, width: 800, height: 600 };
    assert.deepEqual(completionPlacement('ab\ncd', 5, box), { top: 20 + 28 + 28, left: 20 + 2 * 9 });
    assert.deepEqual(completionPlacement('ab\ncd', 5, { ...box, scrollTop: 40 }), { top: 36, left: 38 });
    // Far down, far right, or scrolled past: clamped to the editor.
    assert.deepEqual(completionPlacement('\n'.repeat(50), 50, box), { top: 535, left: 20 });
    assert.deepEqual(completionPlacement('x'.repeat(100), 100, box), { top: 48, left: 580 });
    assert.deepEqual(completionPlacement('x', 1, { ...box, scrollTop: 500, scrollLeft: 500 }), { top: 5, left: 5 });
    // Wrapped lines above the caret: the caret's visual row counts, when it is known.
    const rows = (/** @type {number | null} */ row) => ({ ...box, rowOf: () => row });
    assert.equal(completionPlacement('ab\ncd', 5, rows(3)).top, 20 + 3 * 28 + 28);
    assert.equal(completionPlacement('ab\ncd', 5, rows(null)).top, 20 + 28 + 28);
});

test('a complete keyword is recognised whatever its case and accents; a list of the word alone is empty', () => {
    const cases = [
        // [word, mode, choices, complete]
        ['ΑΛΛΙΩΣ', 'glossa', ['ΑΛΛΙΩΣ_ΑΝ', 'ΑΛΛΙΩΣ'], true],
        ['αλλιώς', 'glossa', ['ΑΛΛΙΩΣ_ΑΝ', 'ΑΛΛΙΩΣ'], true],
        ['ΤΕΛΟΣ_ΑΝ', 'glossa', [], true],
        ['Τέλος_αν', 'pseudo', [], true],
        ['τελος', 'pseudo', ['Τέλος_αν', 'Τέλος_επανάληψης', 'Τέλος'], true],
        ['ΤΕ', 'glossa', ['ΤΕΛΟΣ_ΑΝ', 'ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ', 'ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ', 'ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ', 'ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ'], false],
        ['ΑΝ', 'glossa', [], true],
    ];
    for (const [word, mode, choices, complete] of cases) {
        assert.deepEqual(choicesFor(/** @type {string} */ (word), /** @type {string} */ (mode)), { choices, complete }, String(word));
    }
});
