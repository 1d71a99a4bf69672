// @ts-check
// The trace table («Πίνακας τιμών») of a run as the worker sends it: the variable columns in
// declaration order, one row per executed statement that assigns, tests a condition or writes,
// and whether the recording was cut. Also its CSV file, which must match the command line's
// `vex trace --csv` byte for byte, and the names of its file and printout. No DOM here.

/** The most rows a run records; the worker stops there and marks the table as cut. */
export const TRACE_ROW_LIMIT = 10000;
export const TRACE_CUT_MESSAGE = 'Ο πίνακας τιμών κόπηκε στις 10.000 γραμμές.';
export const LINE_HEADING = 'Γραμμή';
export const CONDITION_HEADING = 'Συνθήκη';
export const OUTPUT_HEADING = 'Έξοδος';

/**
 * One recorded statement: its 0-based line, the variables it gave a value to (column name and
 * value), the condition it tested («α < 3: ΑΛΗΘΗΣ») and the line it wrote.
 * @typedef {{ line: number, cells: [string, string][], condition?: string, output?: string }} TraceRow
 * A message of the worker: `columns`, when present, is the whole ordered list of variable columns.
 * @typedef {{ columns?: string[], rows: TraceRow[], cut?: boolean }} TraceMessage
 */

export class TraceTable {
  constructor() {
    /** @type {string[]} the variable columns, between «Γραμμή» and «Συνθήκη» */
    this.columns = [];
    /** @type {TraceRow[]} */
    this.rows = [];
    this.cut = false;
    /** @type {Map<string, number>} */
    this.positions = new Map();
  }

  /**
   * Takes in one message of the worker.
   * @param {TraceMessage} message
   * @returns {{ columnsChanged: boolean, firstNew: number }} whether the columns changed, and
   *   the index of the first row the message added
   */
  apply(message) {
    const firstNew = this.rows.length;
    let columnsChanged = false;
    if (Array.isArray(message.columns) && !sameList(message.columns, this.columns)) {
      this.columns = message.columns.map(String);
      this.positions = new Map(this.columns.map((name, index) => [name, index]));
      columnsChanged = true;
    }
    if (Array.isArray(message.rows)) {
      for (const row of message.rows) this.rows.push(row);
    }
    if (message.cut === true) this.cut = true;
    return { columnsChanged, firstNew };
  }

  /** The headings of all columns, «Γραμμή» first. */
  headings() {
    return [LINE_HEADING, ...this.columns, CONDITION_HEADING, OUTPUT_HEADING];
  }

  /**
   * The fields of a row under `headings()`: its 1-based line, a value in the column of each
   * variable that took one, then its condition and its output; empty text elsewhere.
   * @param {TraceRow} row
   * @returns {string[]}
   */
  fields(row) {
    const fields = new Array(this.columns.length + 3).fill('');
    fields[0] = String(row.line + 1);
    for (const [name, value] of row.cells ?? []) {
      const at = this.positions.get(name);
      if (at !== undefined) fields[at + 1] = String(value);
    }
    fields[this.columns.length + 1] = row.condition ?? '';
    fields[this.columns.length + 2] = row.output ?? '';
    return fields;
  }
}

/**
 * @param {string[]} a
 * @param {string[]} b
 */
function sameList(a, b) {
  return a.length === b.length && a.every((item, index) => item === b[index]);
}

/**
 * A CSV field: quoted, its quotes doubled, only when it holds a comma, a quote, CR or LF.
 * @param {string} text
 */
export function csvField(text) {
  return /[",\r\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}

/**
 * The table as CSV text: a byte-order mark, the headings, one line per row, every line ended by
 * CR LF; when the table was cut, a last line saying so.
 * @param {TraceTable} table
 * @returns {string}
 */
export function traceCsv(table) {
  /** @type {string[]} */
  const lines = [table.headings().map(csvField).join(',')];
  for (const row of table.rows) lines.push(table.fields(row).map(csvField).join(','));
  if (table.cut) lines.push(csvField(TRACE_CUT_MESSAGE) + ','.repeat(table.columns.length + 2));
  return `\uFEFF${lines.join('\r\n')}\r\n`;
}

/**
 * The CSV file's bytes, in UTF-8 (the mark becomes EF BB BF, which spreadsheets read as UTF-8).
 * @param {TraceTable} table
 * @returns {Uint8Array}
 */
export function traceCsvBytes(table) {
  return new TextEncoder().encode(traceCsv(table));
}

const HEADER_WORDS = ['ΠΡΟΓΡΑΜΜΑ', 'ΑΛΓΟΡΙΘΜΟΣ'];
/** Characters of the program's name kept in the file's name. */
const NAME_LENGTH = 50;

/**
 * The name the program gives itself in its header line («ΠΡΟΓΡΑΜΜΑ Βήματα», «Αλγόριθμος
 * Μέσος_όρος»), as written; empty when there is none. The keyword is recognised in any case and
 * with or without accents, as the run finds the header.
 * @param {string} code
 * @returns {string}
 */
export function programName(code) {
  for (const line of code.split(/\r\n?|\n/)) {
    const text = line.trimStart().normalize('NFC');
    const folded = text.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toUpperCase();
    const word = HEADER_WORDS.find((keyword) => folded.startsWith(`${keyword} `));
    if (!word) continue;
    // The keyword's letters may have carried accents: skip as many letters as it has.
    const rest = [...text].slice([...word].length).join('').trimStart();
    const name = /^[\p{L}\p{N}_]+/u.exec(rest);
    return name ? name[0] : '';
  }
  return '';
}

/**
 * The file name offered for a table's CSV: the program's name (or, without one, the file's name
 * without its extension) before «πίνακας_τιμών», in Greek letters as the pupil wrote them.
 * Characters that cannot stand in a file name become "_"; a name is kept to its first 50
 * characters, so that the whole file name stays within what file systems take.
 * @param {string} name the program's name
 * @param {string} [fileName] the program's file name, used when the program has no name
 * @returns {string}
 */
export function traceFileName(name, fileName = '') {
  const whole = (name || fileName.replace(/\.[^.]*$/, ''))
    .replace(/[\\/:*?"<>|\u0000-\u001f\u007f-\u009f\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/g, '_')
    .trim();
  // File systems take names of up to 255 bytes: a very long name keeps its start.
  const stem = [...whole].slice(0, NAME_LENGTH).join('').trim();
  return /^[\s._]*$/.test(stem) ? 'πίνακας_τιμών.csv' : `${stem}_πίνακας_τιμών.csv`;
}
