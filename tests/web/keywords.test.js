// @ts-check
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { keywordEdits, keywordSuggestions } from '../../web/keywords.js';

/** Applies edits from the last to the first, as the editor binding does. */
function apply(/** @type {string} */ text, /** @type {{start: number, end: number, text: string}[]} */ edits) {
    let out = text;
    for (const e of [...edits].reverse()) out = out.slice(0, e.start) + e.text + out.slice(e.end);
    return out;
}

test('keywords of the whole text take the spelling of their language', () => {
    const cases = [
        // [mode, text, converted text]
        ['glossa', 'αν x τοτε Τότε', 'ΑΝ x ΤΟΤΕ ΤΟΤΕ'],
        ['glossa', 'και ή όχι', 'ΚΑΙ Η ΟΧΙ'],
        ['pseudo', 'ΑΝ αλγοριθμος ΚΑΙ τελος_επαναληψης', 'Αν Αλγόριθμος και Τέλος_επανάληψης'],
        ['pseudo', 'αλλιως_αν ΑΛΛΙΩΣ μεχρισ_οτου', 'αλλιώς_αν αλλιώς Μέχρις_ότου'],
        ['glossa', 'α_μ(x) DIV Mod ημ', 'Α_Μ(x) div mod ΗΜ'],
        ['pseudo', 'α_μ(x) DIV Mod ημ', 'Α_Μ(x) div mod ΗΜ'],
        // Only whole words: longer names stay.
        ['glossa', 'αντικειμενο ΑΝΑ αν1 _αν', 'αντικειμενο ΑΝΑ αν1 _αν'],
        // Keywords of the other language stay.
        ['glossa', 'αλγοριθμος εμφανισε', 'αλγοριθμος εμφανισε'],
        ['pseudo', 'προγραμμα αρχη', 'προγραμμα αρχη'],
        // Never inside literals or comments; a line end ends both.
        ['glossa', "'αν' \"τοτε\" 'It''s αν' ! αν\nαν", "'αν' \"τοτε\" 'It''s αν' ! αν\nΑΝ"],
        ['glossa', "'open αν\nαν", "'open αν\nΑΝ"],
        // "//" is no comment for this aid.
        ['pseudo', 'Δεδομένα // και //', 'Δεδομένα // και //'],
        ['pseudo', 'δεδομενα // η //', 'Δεδομένα // ή //'],
    ];
    for (const [mode, text, expected] of cases) {
        assert.equal(apply(text, keywordEdits(text, mode)), expected, `${mode}: ${JSON.stringify(text)}`);
    }
});

test('only words overlapping the range are edited, and nothing in an unknown mode', () => {
    const text = 'αν x τοτε\nγραψε αν';
    assert.deepEqual(keywordEdits(text, 'glossa', 5, 7), [{ start: 5, end: 9, text: 'ΤΟΤΕ' }]);
    // A word ending exactly at `from` or starting at `to` does not overlap.
    assert.deepEqual(keywordEdits(text, 'glossa', 2, 5), []);
    assert.deepEqual(keywordEdits(text, 'glossa', 9, 16).map((e) => e.text), ['ΓΡΑΨΕ']);
    assert.deepEqual(keywordEdits(text, 'glossa', 8, 16).map((e) => e.text), ['ΤΟΤΕ', 'ΓΡΑΨΕ']);
    assert.deepEqual(keywordEdits(text, 'glossa', 0, 2), [{ start: 0, end: 2, text: 'ΑΝ' }]);
    // A literal opened before the range still hides the words inside it.
    const quoted = "ΓΡΑΨΕ 'x αν y' αν";
    assert.deepEqual(keywordEdits(quoted, 'glossa', 9, quoted.length), [{ start: 15, end: 17, text: 'ΑΝ' }]);
    assert.deepEqual(keywordEdits(text, 'basic'), []);
    assert.deepEqual(keywordEdits('ΑΝ ΤΟΤΕ', 'glossa'), [], 'canonical spellings give no edits');
});

test('suggestions: keys starting with the prefix, in table order, at most nine', () => {
    const cases = [
        // [mode, prefix, suggestions]
        ['glossa', 'ΤΕ', ['ΤΕΛΟΣ_ΑΝ', 'ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ', 'ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ', 'ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ', 'ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ']],
        ['glossa', 'με', ['ΜΕΤΑΒΛΗΤΕΣ', 'ΜΕΧΡΙ', 'ΜΕ_ΒΗΜΑ', 'ΜΕΧΡΙΣ_ΟΤΟΥ']],
        ['glossa', 'ΑΛΛΙΩΣ', ['ΑΛΛΙΩΣ_ΑΝ', 'ΑΛΛΙΩΣ']],
        ['glossa', 'τέλος_επ', ['ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ', 'ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ']],
        ['pseudo', 'αλ', ['Αλγόριθμος', 'αλλιώς_αν', 'αλλιώς', 'Αληθής']],
        ['pseudo', 'Τέλος', ['Τέλος_αν', 'Τέλος_επανάληψης', 'Τέλος']],
        ['pseudo', 'Τ_', ['Τ_Ρ', 'Τ_Π', 'Τ_Α']],
        ['pseudo', 'di', ['div']],
        ['glossa', 'ΑΝ', ['ΑΝ']],
        ['basic', 'ΠΡ', ['ΠΡΟΓΡΑΜΜΑ', 'ΠΡΑΓΜΑΤΙΚΕΣ', 'ΠΡΑΓΜΑΤΙΚΗ']],
        ['glossa', 'Τ', []],
        ['glossa', 'ά', []],
        ['glossa', 'ξψ', []],
        ['pseudo', 'ΠΡ', []],
    ];
    for (const [mode, prefix, expected] of cases) {
        assert.deepEqual(keywordSuggestions(/** @type {string} */ (prefix), /** @type {string} */ (mode)), expected,
            `${mode}: ${prefix}`);
    }
});
