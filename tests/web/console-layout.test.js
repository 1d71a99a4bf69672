import { test } from 'node:test';
import assert from 'node:assert/strict';
import { consoleText, displayWriteText, writeClass } from '../../web/console-layout.js';
import { decimalDigits, errorText } from '../../web/format.js';

test('only the final blank of an open ΓΡΑΨΕ line is dropped', () => {
    const cases = [
        [{ text: 'Δώσε αριθμό: ', newline: false }, 'Δώσε αριθμό:', 'Δώσε αριθμό:'],
        [{ text: 'α = ', newline: false, group: 'data' }, 'α = ', 'α = '],
        [{ text: 'τέλος ' }, 'τέλος ', 'τέλος \n'],
        [{ text: 'δύο  ', newline: false }, 'δύο ', 'δύο '],
        [{ newline: false }, '', ''],
        [{ text: 'μ = 3', group: 'results' }, 'μ = 3', 'μ = 3\n'],
    ];
    for (const [piece, shown, text] of cases) {
        assert.equal(displayWriteText(piece), shown, JSON.stringify(piece));
        assert.equal(consoleText(piece), text, JSON.stringify(piece));
    }
    assert.equal(writeClass({ text: '', group: 'data' }), 'output-data');
    assert.equal(writeClass({ text: '', group: 'results' }), 'output-results');
    assert.equal(writeClass({ text: '' }), '');
});

test('errors show their 1-based line when they have one; decimals come from the selector', () => {
    assert.equal(errorText({ message: 'Μη έγκυρη εντολή', line: 2 }), 'Γραμμή 3: Μη έγκυρη εντολή');
    assert.equal(errorText({ message: 'Λάθος τιμή', line: -1 }), 'Λάθος τιμή');
    assert.equal(errorText({ message: 'Όριο' }), 'Όριο');
    assert.deepEqual(['auto', '0', '8', '15', '16', '', '3.5'].map(decimalDigits), ['auto', 0, 8, 15, 8, 8, 8]);
});
