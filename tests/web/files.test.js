// Reading source files: decoding, language detection, code and input data.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
    decodeSource,
    detectEncoding,
    sourceMode,
    splitSourceAndInput,
    joinSourceAndInput,
    inputLines,
    ENCODING_MESSAGE,
    FILE_TOO_LARGE_MESSAGE,
    UNKNOWN_LANGUAGE_MESSAGE,
    MAX_SOURCE_BYTES,
} from '../../web/files.js';

/** UTF-16 code units of a text, little- or big-endian, without a byte-order mark. */
function utf16(text, bigEndian = false) {
    const bytes = [];
    for (let i = 0; i < text.length; i++) {
        const unit = text.charCodeAt(i);
        bytes.push(...(bigEndian ? [unit >> 8, unit & 0xff] : [unit & 0xff, unit >> 8]));
    }
    return bytes;
}
const utf8 = (text) => [...new TextEncoder().encode(text)];
const bytes = (list) => Uint8Array.from(list);

const GREEK = 'ΠΡΟΓΡΑΜΜΑ Άθροισμα\r\nΓΡΑΨΕ "ς😀"\rΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n';
const GREEK_LF = 'ΠΡΟΓΡΑΜΜΑ Άθροισμα\nΓΡΑΨΕ "ς😀"\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n';

test('decodeSource reads UTF-8 and UTF-16 in both byte orders and makes line ends LF', () => {
    const cases = [
        ['UTF-8', utf8(GREEK), GREEK_LF],
        ['UTF-8 with BOM', [0xef, 0xbb, 0xbf, ...utf8(GREEK)], GREEK_LF],
        ['UTF-8 doubled BOM', [0xef, 0xbb, 0xbf, 0xef, 0xbb, 0xbf, ...utf8('A')], 'A'],
        ['UTF-8 tripled BOM keeps the third', [...utf8('\uFEFF\uFEFF\uFEFFA')], '\uFEFFA'],
        ['UTF-8 ASCII of even length is not taken for UTF-16', utf8('ab\ncd\nef\n'), 'ab\ncd\nef\n'],
        ['UTF-16LE with BOM', [0xff, 0xfe, ...utf16(GREEK)], GREEK_LF],
        ['UTF-16BE with BOM', [0xfe, 0xff, ...utf16(GREEK, true)], GREEK_LF],
        ['UTF-16LE doubled BOM', [0xff, 0xfe, 0xff, 0xfe, ...utf16('A\r\n')], 'A\n'],
        ['UTF-16LE without BOM, Greek', utf16(GREEK), GREEK_LF],
        ['UTF-16BE without BOM, Greek', utf16(GREEK, true), GREEK_LF],
        ['UTF-16LE without BOM, ASCII', utf16('PROGRAM\r\n'), 'PROGRAM\n'],
        ['empty file', [], ''],
        ['only a BOM', [0xff, 0xfe], ''],
    ];
    for (const [name, input, expected] of cases) {
        assert.equal(decodeSource(bytes(input)), expected, name);
    }
    assert.equal(decodeSource(bytes(utf8('x\r\ny')).buffer), 'x\ny', 'an ArrayBuffer is accepted');
});

test('decodeSource refuses bytes that are invalid in the chosen encoding', () => {
    const cases = [
        // "ΓΡΑΨΕ 1" in the legacy 8-bit Greek code page.
        ['legacy Greek code page', [0xc3, 0xd1, 0xc1, 0xd8, 0xc5, 0x20, 0x31]],
        ['UTF-16LE odd trailing byte', [0xff, 0xfe, 0x41, 0x00, 0x42]],
        ['UTF-16BE odd trailing byte', [0xfe, 0xff, 0x00, 0x41, 0x00]],
        ['UTF-16LE lone high surrogate', [0xff, 0xfe, 0x00, 0xd8, 0x41, 0x00]],
        ['UTF-16BE lone low surrogate', [0xfe, 0xff, 0xdc, 0x00]],
        ['UTF-8 encoded surrogate', [0xed, 0xa0, 0x80]],
        ['UTF-8 overlong form', [0xc1, 0x81]],
        ['UTF-8 cut sequence at the end', [0x41, 0xce]],
        // Six bytes of UTF-16LE Greek are too short to be examined, and are not UTF-8.
        ['short UTF-16LE without BOM', utf16('αβγ')],
    ];
    for (const [name, input] of cases) {
        assert.throws(() => decodeSource(bytes(input)), { message: ENCODING_MESSAGE }, name);
    }
});

test('decodeSource refuses a file over 2 MiB and takes one of exactly 2 MiB', () => {
    const limit = new Uint8Array(MAX_SOURCE_BYTES).fill(0x41);
    assert.equal(decodeSource(limit).length, MAX_SOURCE_BYTES);
    const over = new Uint8Array(MAX_SOURCE_BYTES + 1).fill(0x41);
    assert.throws(() => decodeSource(over), { message: FILE_TOO_LARGE_MESSAGE });
});

test('UTF-16 detection needs more than 70% of pairs on one side and under 20% on the other', () => {
    // Pairs of [first, second]; ten pairs, so each pair is 10%.
    const pairs = (highSide, lowSide, total = 10) => {
        const list = [];
        for (let i = 0; i < total; i++) {
            list.push(i < lowSide ? 0x03 : 0x41, i >= total - highSide ? 0x00 : 0x42);
        }
        return bytes(list);
    };
    assert.equal(detectEncoding(pairs(8, 1)), 'utf-16le');
    assert.equal(detectEncoding(pairs(7, 0)), 'utf-8', 'exactly 70% is not enough');
    assert.equal(detectEncoding(pairs(8, 2)), 'utf-8', '20% on the other side is too many');
    // Only the first 256 pairs count: a UTF-16LE start decides for a long file.
    const long = bytes([...utf16('a'.repeat(256)), ...utf8('b'.repeat(1000))]);
    assert.equal(detectEncoding(long), 'utf-16le');
});

test('sourceMode decides by extension and by the first keyword', () => {
    const cases = [
        ['prog.vex', 'ΠΡΟΓΡΑΜΜΑ Α', 'glossa'],
        ['prog.vex', '', 'glossa'],
        ['Prog.PSG', 'ΓΡΑΨΕ 1', 'pseudo'],
        ['notes.txt', '! σχόλιο\n\n   \n  ΠΡΟΓΡΑΜΜΑ Α\n', 'glossa'],
        ['notes.txt', 'αλγόριθμος\tΑ', 'pseudo'],
        ['notes.txt', 'Αλγόριθμος Α', 'pseudo'],
        ['άσκηση.γλώσσα', 'πρόγραμμα Χ', 'glossa'],
        ['άσκηση.ΓΛΏΣΣΑ', 'ΑΛΓΌΡΙΘΜΟΣ Χ', 'pseudo'],
        ['prog.vex.txt', 'ΑΛΓΟΡΙΘΜΟΣ Χ', 'pseudo'],
        ['vex', 'ΓΡΑΨΕ 1', 'glossa'],
        // Only the first line that is not blank or a comment counts.
        ['prog.vex', 'ΜΕΤΑΒΛΗΤΕΣ\nΑΛΓΟΡΙΘΜΟΣ Α', 'glossa'],
        ['prog.vex', '  !ΑΛΓΟΡΙΘΜΟΣ\nΠΡΟΓΡΑΜΜΑ Α', 'glossa'],
    ];
    for (const [name, code, expected] of cases) {
        assert.equal(sourceMode(name, code), expected, `${name}: ${JSON.stringify(code)}`);
    }
});

test('sourceMode refuses a disagreement and a file that tells nothing', () => {
    assert.throws(() => sourceMode('prog.vex', 'Αλγόριθμος Α'), {
        message:
            'Η επέκταση .vex αντιστοιχεί σε ΓΛΩΣΣΑ, αλλά ο κώδικας είναι σε Ψευδογλώσσα. ' +
            'Διόρθωσε την επέκταση του αρχείου και άνοιξέ το ξανά.',
    });
    assert.throws(() => sourceMode('Prog.PSG', '\n ΠΡΟΓΡΑΜΜΑ Α'), {
        message:
            'Η επέκταση .psg αντιστοιχεί σε Ψευδογλώσσα, αλλά ο κώδικας είναι σε ΓΛΩΣΣΑ. ' +
            'Διόρθωσε την επέκταση του αρχείου και άνοιξέ το ξανά.',
    });
    for (const [name, code] of [
        ['notes.txt', 'ΓΡΑΨΕ 1'],
        ['notes.txt', '! ΠΡΟΓΡΑΜΜΑ\n\n'],
        ['notes.txt', 'ΠΡΟΓΡΑΜΜΑ_Α'],
        ['notes', ''],
    ]) {
        assert.throws(() => sourceMode(name, code), { message: UNKNOWN_LANGUAGE_MESSAGE }, name + code);
    }
});

test('splitSourceAndInput splits at the first marker line', () => {
    const cases = [
        ['no marker', 'ΓΡΑΨΕ 1\r\n\n', { code: 'ΓΡΑΨΕ 1\n\n', input: '', hasInput: false }],
        ['marker', 'a\n!ArxeioEisodou\n1\n2\n', { code: 'a', input: '1\n2\n', hasInput: true }],
        ['blanks around the marker', 'a\n \t!ArxeioEisodou  \n1', { code: 'a', input: '1', hasInput: true }],
        ['other case is a comment', 'a\n!arxeioeisodou\n1', { code: 'a\n!arxeioeisodou\n1', input: '', hasInput: false }],
        ['code loses trailing line ends', 'a\n\n\n!ArxeioEisodou\n1', { code: 'a', input: '1', hasInput: true }],
        ['marker with no input after it', 'a\n!ArxeioEisodou', { code: 'a', input: '', hasInput: true }],
        ['later markers are input', 'a\n!ArxeioEisodou\n!ArxeioEisodou\n', { code: 'a', input: '!ArxeioEisodou\n', hasInput: true }],
        ['CR LF and CR', 'a\r\n!ArxeioEisodou\r1\r\n\r\n', { code: 'a', input: '1\n\n', hasInput: true }],
        ['marker on the first line', '!ArxeioEisodou\n5', { code: '', input: '5', hasInput: true }],
    ];
    for (const [name, text, expected] of cases) {
        assert.deepEqual(splitSourceAndInput(text), expected, name);
    }
});

test('joining then splitting gives back the input and the code without trailing line ends', () => {
    const codes = ['', 'ΠΡΟΓΡΑΜΜΑ Α\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ', 'a\n\n\n', '\n\na\n', '!arxeioeisodou\nb'];
    const inputs = ['', '1', '1\n2\n', '\n', ' 5 \n\n7', '!ArxeioEisodou\n3\n'];
    for (const code of codes) {
        for (const input of inputs) {
            const joined = joinSourceAndInput(code, input);
            const split = splitSourceAndInput(joined);
            const label = JSON.stringify({ code, input });
            assert.equal(split.input, input, label);
            if (input === '') {
                assert.equal(joined, code, 'without input the code is saved with its trailing lines');
                assert.equal(split.code, code, label);
            } else {
                assert.equal(split.code, code.replace(/\n+$/, ''), label);
            }
        }
    }
    assert.equal(joinSourceAndInput('a\n\n\n', '1\n'), 'a\n!ArxeioEisodou\n1\n');
});

test('joinSourceAndInput refuses code with a line that is the marker', () => {
    const message = (n) =>
        `Η γραμμή ${n} του κώδικα είναι το σημάδι !ArxeioEisodou· άλλαξέ τη για να αποθηκευτεί σωστά.`;
    assert.throws(() => joinSourceAndInput('a\nb\n  !ArxeioEisodou \nc', '1'), { message: message(3) });
    assert.throws(() => joinSourceAndInput('!ArxeioEisodou', ''), { message: message(1) });
    assert.throws(() => joinSourceAndInput('a\r\n!ArxeioEisodou', ''), { message: message(2) });
    // Not the marker: other case, or more on the line.
    assert.equal(joinSourceAndInput('!arxeioeisodou\n!ArxeioEisodou x', ''), '!arxeioeisodou\n!ArxeioEisodou x');
});

test('inputLines gives one value per line, exactly as written', () => {
    const cases = [
        ['', []],
        ['\n', ['']],
        ['1\n2\n', ['1', '2']],
        ['1\n\n', ['1', '']],
        ['5\n\n7\n', ['5', '', '7']],
        [' 5 \r\n\tα\r', [' 5 ', '\tα']],
        ['x', ['x']],
        ['a\n\n\n', ['a', '', '']],
    ];
    for (const [text, expected] of cases) {
        assert.deepEqual(inputLines(text), expected, JSON.stringify(text));
    }
});
