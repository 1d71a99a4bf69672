// @ts-check
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { formatIndent } from '../../web/indent.js';
import { goldenPrograms } from './golden-programs.js';

/** Joins lines with LF; the tables below read as the program would in the editor. */
const text = (/** @type {string[]} */ ...lines) => lines.join('\n');

/** Strips every line of its indentation, as a pupil might have typed it. */
const flatten = (/** @type {string} */ s) => s.split('\n').map((l) => l.trim()).join('\n');

test('ΓΛΩΣΣΑ program layout: heads, sections and body at their levels whatever the input indentation', () => {
    const messy = text('   ΠΡΟΓΡΑΜΜΑ Α', '\tΜΕΤΑΒΛΗΤΕΣ', 'ΑΚΕΡΑΙΕΣ: x', '      ΑΡΧΗ', 'x <- 1', '  ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ');
    assert.deepEqual(formatIndent(messy, 'glossa'), {
        ok: true,
        text: text('ΠΡΟΓΡΑΜΜΑ Α', 'ΜΕΤΑΒΛΗΤΕΣ', '  ΑΚΕΡΑΙΕΣ: x', 'ΑΡΧΗ', '  x <- 1', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ'),
    });
});

test('ΓΛΩΣΣΑ blocks of every kind, nested, with a procedure and a function after the program', () => {
    const expected = text(
        'ΠΡΟΓΡΑΜΜΑ Όλα',
        'ΣΤΑΘΕΡΕΣ',
        '  π = 3.14',
        'ΜΕΤΑΒΛΗΤΕΣ',
        '  ΑΚΕΡΑΙΕΣ: i, x',
        '  ΠΡΑΓΜΑΤΙΚΕΣ:y',
        '  ΧΑΡΑΚΤΗΡΕΣ: λ',
        '  ΛΟΓΙΚΕΣ: β',
        'ΑΡΧΗ',
        '  ! σχόλιο στο σώμα',
        '  ΓΙΑ i ΑΠΟ 1 ΜΕΧΡΙ 10 ΜΕ_ΒΗΜΑ 2',
        '    ΑΝ i mod 2 = 0 ΤΟΤΕ',
        '      ΓΡΑΨΕ i',
        '    ΑΛΛΙΩΣ_ΑΝ i > 5 ΤΟΤΕ',
        '      ΟΣΟ x < i ΕΠΑΝΑΛΑΒΕ',
        '        x <- x + 1',
        '      ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ',
        '    ΑΛΛΙΩΣ',
        '      ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ',
        '        x <- x - 1',
        '      ΜΕΧΡΙΣ_ΟΤΟΥ x < 0',
        '    ΤΕΛΟΣ_ΑΝ',
        '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ',
        '  ΕΠΙΛΕΞΕ x',
        '    ΠΕΡΙΠΤΩΣΗ 1',
        '    ΓΡΑΨΕ \'ένα\'',
        '    ΠΕΡΙΠΤΩΣΗ ΑΛΛΙΩΣ',
        '    ΑΝ x > 0 ΤΟΤΕ ΓΡΑΨΕ x',
        '  ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ',
        '  ΚΑΛΕΣΕ Δ(x)',
        'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ',
        '',
        'ΔΙΑΔΙΚΑΣΙΑ Δ(α)',
        'ΜΕΤΑΒΛΗΤΕΣ',
        '  ΑΚΕΡΑΙΕΣ: α',
        'ΑΡΧΗ',
        '  α <- Φ(α)',
        'ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ',
        'ΣΥΝΑΡΤΗΣΗ Φ(κ): ΑΚΕΡΑΙΑ',
        'ΜΕΤΑΒΛΗΤΕΣ',
        '  ΑΚΕΡΑΙΕΣ: κ',
        'ΑΡΧΗ',
        '  Φ <- κ * 2',
        'ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ',
        '',
    );
    assert.deepEqual(formatIndent(flatten(expected), 'glossa'), { ok: true, text: expected });
});

test('Ψευδογλώσσα algorithm: everything between the head and Τέλος one level in', () => {
    const expected = text(
        'Αλγόριθμος Άθροισμα',
        '  Δεδομένα // ν //',
        '  σ ← 0',
        '  Για i από 1 μέχρι ν',
        '    Αν i > 2 τότε Εμφάνισε i',
        '    Αν i mod 2 = 0 τότε',
        '      σ ← σ + i',
        '    αλλιώς_αν i = 1 τότε',
        '      σ ← σ - 1',
        '    αλλιώς',
        '      Όσο σ > 100 επανάλαβε',
        '        σ ← σ div 2',
        '      Τέλος_επανάληψης',
        '    Τέλος_αν',
        '  Τέλος_επανάληψης',
        '  Αρχή_επανάληψης',
        '    σ ← σ - 1',
        '  Μέχρις_ότου σ < 10',
        '  Αποτελέσματα // σ //',
        'Τέλος Άθροισμα',
    );
    assert.deepEqual(formatIndent(flatten(expected), 'pseudo'), { ok: true, text: expected });
});

test('block words are recognised in any case and accents, and end at any non-word character', () => {
    const cases = [
        // [mode, input lines, expected lines]
        ['glossa', ['ΠΡΟΓΡΑΜΜΑ α', 'αρχη', 'αν(x > 1)τοτε', 'x <- 1', 'τέλος_αν', 'τελος_προγραμματος'],
            ['ΠΡΟΓΡΑΜΜΑ α', 'αρχη', '  αν(x > 1)τοτε', '    x <- 1', '  τέλος_αν', 'τελος_προγραμματος']],
        ['glossa', ['ΠΡΟΓΡΑΜΜΑ α', 'ΑΡΧΗ ! αρχή', 'ΟΣΟ(α > 0) ΕΠΑΝΑΛΑΒΕ ! βρόχος', 'α <- α - 1', 'ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ'],
            ['ΠΡΟΓΡΑΜΜΑ α', 'ΑΡΧΗ ! αρχή', '  ΟΣΟ(α > 0) ΕΠΑΝΑΛΑΒΕ ! βρόχος', '    α <- α - 1', '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ']],
        ['glossa', ['ΠΡΟΓΡΑΜΜΑ α', 'ΑΡΧΗ', 'ΓΙΑ i ΑΠΟ 1 ΜΕΧΡΙ(ν)', 'ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ'],
            ['ΠΡΟΓΡΑΜΜΑ α', 'ΑΡΧΗ', '  ΓΙΑ i ΑΠΟ 1 ΜΕΧΡΙ(ν)', '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ']],
        // Words inside literals and comments, and longer names, open nothing.
        ['glossa', ['ΠΡΟΓΡΑΜΜΑ α', 'ΑΡΧΗ', "ΑΝ x = 1 ΤΟΤΕ ΓΡΑΨΕ 'ΤΟΤΕ'", "ΓΡΑΨΕ 'ΑΝ x ΤΟΤΕ'", '! ΑΝ x ΤΟΤΕ', 'ΑΝΑ <- ΤΟΤΕΣ', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ'],
            ['ΠΡΟΓΡΑΜΜΑ α', 'ΑΡΧΗ', "  ΑΝ x = 1 ΤΟΤΕ ΓΡΑΨΕ 'ΤΟΤΕ'", "  ΓΡΑΨΕ 'ΑΝ x ΤΟΤΕ'", '  ! ΑΝ x ΤΟΤΕ', '  ΑΝΑ <- ΤΟΤΕΣ', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ']],
        ['pseudo', ['αλγοριθμος Α', 'ΑΝ x > 0 ΤΟΤΕ', 'x ← 1', 'ΤΕΛΟΣ_ΑΝ', 'τελος Α'],
            ['αλγοριθμος Α', '  ΑΝ x > 0 ΤΟΤΕ', '    x ← 1', '  ΤΕΛΟΣ_ΑΝ', 'τελος Α']],
        // ΑΡΧΗ is no block word of Ψευδογλώσσα, ΠΡΟΓΡΑΜΜΑ no unit there.
        ['pseudo', ['Αλγόριθμος Α', 'ΑΡΧΗ', 'ΠΡΟΓΡΑΜΜΑ x', 'Τέλος'], ['Αλγόριθμος Α', '  ΑΡΧΗ', '  ΠΡΟΓΡΑΜΜΑ x', 'Τέλος']],
    ];
    for (const [mode, input, expected] of cases) {
        const result = formatIndent(text(...input), /** @type {string} */ (mode));
        assert.deepEqual(result, { ok: true, text: text(...expected) }, `${mode}: ${input.join(' | ')}`);
    }
});

test('blocks that do not nest refuse the whole text, returned exactly as given', () => {
    const cases = [
        ['glossa', 'ΤΕΛΟΣ_ΑΝ without ΑΝ', ['ΠΡΟΓΡΑΜΜΑ α', 'ΑΡΧΗ', '   x <- 1', 'ΤΕΛΟΣ_ΑΝ', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ']],
        ['glossa', 'missing ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ', ['ΠΡΟΓΡΑΜΜΑ α', 'ΑΡΧΗ', 'ΓΙΑ i ΑΠΟ 1 ΜΕΧΡΙ 2', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ']],
        ['glossa', 'ΤΕΛΟΣ_ΑΝ closing ΓΙΑ', ['ΠΡΟΓΡΑΜΜΑ α', 'ΑΡΧΗ', 'ΓΙΑ i ΑΠΟ 1 ΜΕΧΡΙ 2', 'ΤΕΛΟΣ_ΑΝ', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ']],
        ['glossa', 'ΑΛΛΙΩΣ inside a loop', ['ΠΡΟΓΡΑΜΜΑ α', 'ΑΡΧΗ', 'ΟΣΟ x ΕΠΑΝΑΛΑΒΕ', 'ΑΛΛΙΩΣ', 'ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ']],
        ['glossa', 'ΠΕΡΙΠΤΩΣΗ outside ΕΠΙΛΕΞΕ', ['ΠΡΟΓΡΑΜΜΑ α', 'ΑΡΧΗ', 'ΠΕΡΙΠΤΩΣΗ 1', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ']],
        ['glossa', 'ΑΡΧΗ outside a unit', ['ΑΡΧΗ', 'x <- 1']],
        ['glossa', 'ΑΡΧΗ inside a block', ['ΠΡΟΓΡΑΜΜΑ α', 'ΑΡΧΗ', 'ΑΝ x ΤΟΤΕ', 'ΑΡΧΗ', 'ΤΕΛΟΣ_ΑΝ', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ']],
        ['glossa', 'a procedure inside the program', ['ΠΡΟΓΡΑΜΜΑ α', 'ΑΡΧΗ', 'ΔΙΑΔΙΚΑΣΙΑ Δ', 'ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ']],
        ['glossa', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ with an ΑΝ open', ['ΠΡΟΓΡΑΜΜΑ α', 'ΑΡΧΗ', 'ΑΝ x ΤΟΤΕ', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ']],
        ['glossa', 'CR LF line ends are kept on refusal', ['ΠΡΟΓΡΑΜΜΑ α\r', 'ΑΡΧΗ\r', '  ΤΕΛΟΣ_ΑΝ\r', '']],
        ['pseudo', 'Τέλος without Αλγόριθμος', ['x ← 1', 'Τέλος']],
        ['pseudo', 'Τέλος_αν closing Όσο', ['Αλγόριθμος Α', 'Όσο x > 0 επανάλαβε', 'Τέλος_αν', 'Τέλος']],
        ['pseudo', 'a second Αλγόριθμος inside the first', ['Αλγόριθμος Α', 'Αλγόριθμος Β', 'Τέλος', 'Τέλος']],
    ];
    for (const [mode, why, lines] of cases) {
        const source = text(.../** @type {string[]} */ (lines));
        const result = formatIndent(source, /** @type {string} */ (mode));
        assert.equal(result.ok, false, why.toString());
        assert.equal(result.text, source, why.toString());
    }
});

test('lines are neither added nor removed: blank lines empty, line ends LF, a final line end kept', () => {
    const source = 'ΠΡΟΓΡΑΜΜΑ α\r\n   \r\nΑΡΧΗ\r  \t\nΓΡΑΨΕ  "a  ""b"" ,c"  ,  x\n\n';
    assert.deepEqual(formatIndent(source, 'glossa'), {
        ok: false, // no ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ
        text: source,
    });
    const closed = source.replace(/\n\n$/, '\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n');
    assert.deepEqual(formatIndent(closed, 'glossa'), {
        ok: true,
        text: 'ΠΡΟΓΡΑΜΜΑ α\n\nΑΡΧΗ\n\n  ΓΡΑΨΕ "a  ""b"" ,c", x\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n',
    });
    assert.deepEqual(formatIndent('', 'glossa'), { ok: true, text: '' });
    assert.deepEqual(formatIndent('\n\n', 'pseudo'), { ok: true, text: '\n\n' });
});

test('comment lines and plain lines keep their text at the current depth', () => {
    const source = text('Αλγόριθμος Α', '!   σχόλιο ,με  κενά   ', "Εμφάνισε 'x ! y'  ,  z  !  τέλος  ", 'Τέλος');
    assert.deepEqual(formatIndent(source, 'pseudo'), {
        ok: true,
        text: text('Αλγόριθμος Α', '  !   σχόλιο ,με  κενά', "  Εμφάνισε 'x ! y', z !  τέλος", 'Τέλος'),
    });
});

test('formatting every golden program twice gives the first result, with the same line count', () => {
    const programs = goldenPrograms();
    assert.ok(programs.length > 100, 'the golden case files were found');
    let accepted = 0;
    for (const { file, name, mode, text: source } of programs) {
        const once = formatIndent(source, mode);
        const twice = formatIndent(once.text, mode);
        const where = `${file}: ${name}`;
        assert.equal(twice.ok, once.ok, where);
        assert.equal(twice.text, once.text, where);
        assert.equal(once.text.split('\n').length, source.replace(/\r\n?/g, '\n').split('\n').length, where);
        if (once.ok) accepted++;
    }
    // Most golden programs are well nested; a formatter refusing them all would pass the above.
    assert.ok(accepted > programs.length / 2, `${accepted} of ${programs.length} accepted`);
});
