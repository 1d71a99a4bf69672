// The trace table as the worker's messages build it, and its CSV file: the exact bytes the
// command line's `vex trace --csv` gives for the same run.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  TRACE_CUT_MESSAGE,
  TraceTable,
  csvField,
  programName,
  traceCsv,
  traceCsvBytes,
  traceFileName,
} from '../../web/trace-table.js';

/** A table from a list of messages. */
function tableOf(...messages) {
  const table = new TraceTable();
  for (const message of messages) table.apply(message);
  return table;
}

// A loop that fills an array: its element columns arrive as they are first assigned, in the
// middle of the columns, and rows sent before keep their values in the right columns.
const LOOP = [
  { columns: ['ι', 'σ'], rows: [{ line: 4, cells: [['σ', '0']] }, { line: 5, cells: [['ι', '1']] }] },
  { rows: [{ line: 6, cells: [], condition: 'ι <= 2: ΑΛΗΘΗΣ' }] },
  { columns: ['ι', 'Α[1]', 'σ'], rows: [{ line: 7, cells: [['Α[1]', '10']] }, { line: 8, cells: [['σ', '10'], ['ι', '2']] }] },
  { rows: [{ line: 6, cells: [], condition: 'ι <= 2: ΑΛΗΘΗΣ' }] },
  { columns: ['ι', 'Α[1]', 'Α[2]', 'σ'], rows: [{ line: 7, cells: [['Α[2]', '20']] }] },
  { rows: [{ line: 10, cells: [], output: 'σ, ι: 10 2' }] },
];

test('rows keep their values under the right columns as columns are inserted', () => {
  const table = tableOf(...LOOP);
  assert.deepEqual(table.headings(), ['Γραμμή', 'ι', 'Α[1]', 'Α[2]', 'σ', 'Συνθήκη', 'Έξοδος']);
  assert.deepEqual(table.rows.map((row) => table.fields(row)), [
    ['5', '', '', '', '0', '', ''],
    ['6', '1', '', '', '', '', ''],
    ['7', '', '', '', '', 'ι <= 2: ΑΛΗΘΗΣ', ''],
    ['8', '', '10', '', '', '', ''],
    ['9', '2', '', '', '10', '', ''],
    ['7', '', '', '', '', 'ι <= 2: ΑΛΗΘΗΣ', ''],
    ['8', '', '', '20', '', '', ''],
    ['11', '', '', '', '', '', 'σ, ι: 10 2'],
  ]);
});

test('apply reports the first new row and whether the columns changed', () => {
  const table = new TraceTable();
  const seen = LOOP.map((message) => table.apply(message));
  assert.deepEqual(seen, [
    { columnsChanged: true, firstNew: 0 },
    { columnsChanged: false, firstNew: 2 },
    { columnsChanged: true, firstNew: 3 },
    { columnsChanged: false, firstNew: 5 },
    { columnsChanged: true, firstNew: 6 },
    { columnsChanged: false, firstNew: 7 },
  ]);
  // The same list sent again is no change.
  assert.deepEqual(table.apply({ columns: ['ι', 'Α[1]', 'Α[2]', 'σ'], rows: [] }), { columnsChanged: false, firstNew: 8 });
});

test('the CSV file: a byte-order mark, CR LF after every line, fields quoted only when they must be', () => {
  const csv = traceCsv(tableOf(...LOOP));
  assert.equal(
    csv,
    '\uFEFFΓραμμή,ι,Α[1],Α[2],σ,Συνθήκη,Έξοδος\r\n' +
      '5,,,,0,,\r\n' +
      '6,1,,,,,\r\n' +
      '7,,,,,ι <= 2: ΑΛΗΘΗΣ,\r\n' +
      '8,,10,,,,\r\n' +
      '9,2,,,10,,\r\n' +
      '7,,,,,ι <= 2: ΑΛΗΘΗΣ,\r\n' +
      '8,,,20,,,\r\n' +
      '11,,,,,,"σ, ι: 10 2"\r\n',
  );
  const bytes = traceCsvBytes(tableOf(...LOOP));
  assert.deepEqual([...bytes.slice(0, 5)], [0xef, 0xbb, 0xbf, 0xce, 0x93], 'UTF-8 after its mark: EF BB BF, then Γ');
  assert.equal(new TextDecoder('utf-8', { ignoreBOM: true }).decode(bytes), csv);
});

test('quoting a field', () => {
  const cases = [
    ['', ''],
    ['απλό κείμενο', 'απλό κείμενο'],
    ['1,5', '"1,5"'],
    ['είπε "ναι"', '"είπε ""ναι"""'],
    ['"', '""""'],
    ['γραμμή\nδεύτερη', '"γραμμή\nδεύτερη"'],
    ['τέλος\r', '"τέλος\r"'],
    ["'μονά' ; \t", "'μονά' ; \t"],
  ];
  for (const [text, field] of cases) assert.equal(csvField(text), field, JSON.stringify(text));
});

test('a cut table ends with a line that says so, as wide as the others', () => {
  const table = tableOf({ columns: ['α', 'β'], rows: [{ line: 2, cells: [['α', '1']] }], cut: true });
  assert.equal(table.cut, true);
  assert.equal(
    traceCsv(table),
    `\uFEFFΓραμμή,α,β,Συνθήκη,Έξοδος\r\n3,1,,,\r\n${TRACE_CUT_MESSAGE},,,,\r\n`,
  );
  assert.equal(TRACE_CUT_MESSAGE, 'Ο πίνακας τιμών κόπηκε στις 10.000 γραμμές.');
  // A run that records nothing still has the head.
  assert.equal(traceCsv(new TraceTable()), '\uFEFFΓραμμή,Συνθήκη,Έξοδος\r\n');
});

test('the program names itself in its header, in either language, in any case and accents', () => {
  const cases = [
    ['ΠΡΟΓΡΑΜΜΑ Βήματα\nΜΕΤΑΒΛΗΤΕΣ', 'Βήματα'],
    ['! σχόλιο\n\n  Πρόγραμμα άσκηση_3  ! η τρίτη\nΑΡΧΗ', 'άσκηση_3'],
    ['ΑΛΓΟΡΙΘΜΟΣ Μέσος_Όρος\nΔεδομένα // α //', 'Μέσος_Όρος'],
    ['αλγόριθμος\tΚαρτέλα', ''],
    ['ΑΡΧΗ\n  α <- 1', ''],
    ['ΠΡΟΓΡΑΜΜΑ ', ''],
  ];
  for (const [code, name] of cases) assert.equal(programName(code), name, code);
});

test('the CSV file is named after the program, else after its file', () => {
  const cases = [
    [['Βήματα', 'programma.vex'], 'Βήματα_πίνακας_τιμών.csv'],
    [['', 'άσκηση 4.vex'], 'άσκηση 4_πίνακας_τιμών.csv'],
    [['', 'a:b?.psg'], 'a_b__πίνακας_τιμών.csv'],
    [['', ''], 'πίνακας_τιμών.csv'],
    [['', '.vex'], 'πίνακας_τιμών.csv'],
    [['Ω'.repeat(300), ''], `${'Ω'.repeat(50)}_πίνακας_τιμών.csv`],
  ];
  for (const [[name, file], expected] of cases) assert.equal(traceFileName(name, file), expected, `${name} ${file}`);
});
