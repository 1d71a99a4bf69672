// @ts-check
// The «Πίνακας τιμών» view beside «Οθόνη εκτέλεσης»: the two tabs of the console panel, the
// trace table filling as the run records rows, the row of the step just taken marked while the
// run is paused, «Εξαγωγή CSV» and the printout. A run may record 10 000 rows, so, as in the
// variables panel, only the rows in view are built; rows arriving change the spacers and, when
// they stand in view, the few rows built.

import {
  CONDITION_HEADING,
  LINE_HEADING,
  OUTPUT_HEADING,
  TRACE_CUT_MESSAGE,
  TraceTable,
  traceCsvBytes,
  traceFileName,
} from './trace-table.js';

/** @typedef {import('./trace-table.js').TraceMessage} TraceMessage */
/** @typedef {'output' | 'trace'} ConsoleView */

/** Height of a table row in pixels: `--trace-row` in the style sheet. */
const ROW_HEIGHT = 27;
const ROWS_ABOVE = 6;
const ROWS_EXTRA = 14;
/** Widest column, in characters of the code font; longer values are cut with «…» on screen. */
const WIDEST = 24;
const NARROWEST = 2;
const COUNT_FORMAT = new Intl.NumberFormat('el-GR');

/**
 * @param {string} id
 * @returns {HTMLElement}
 */
function byId(id) {
  const element = document.getElementById(id);
  if (!element) throw new Error(`Program error: missing #${id}`);
  return element;
}

/**
 * @typedef {{
 *   tabs: { output: HTMLElement, trace: HTMLElement },
 *   panels: { output: HTMLElement, trace: HTMLElement },
 *   count: HTMLElement, exportButton: HTMLButtonElement, printButton: HTMLButtonElement,
 *   scroller: HTMLElement, table: HTMLTableElement, columns: HTMLElement, head: HTMLElement,
 *   body: HTMLElement, cut: HTMLElement, wide: HTMLElement, sheet: HTMLElement,
 * }} Elements
 */

/**
 * What the view needs from the controller.
 * @typedef {{
 *   save(bytes: Uint8Array, name: string): void,
 * }} TraceViewHost
 */

/**
 * Variable columns shown at most: an array filled element by element gives a column per element,
 * and thousands of them would take the page seconds to lay out. The CSV file has them all.
 */
const SHOWN_COLUMNS = 100;

/** @type {Elements | null} */
let view = null;
/** @type {TraceViewHost | null} */
let host = null;
let table = new TraceTable();
/** The program the table belongs to: its own name and its file's name, for the file and the printout. */
let owner = { name: '', fileName: '' };
/** @type {ConsoleView} */
let shown = 'output';
/** Index of the row of the step just taken while paused; −1 when none is marked. */
let current = -1;
/** Widest text seen per column, in characters, by column name («Γραμμή» and the last two too). */
let widths = new Map();
let columnsDirty = true;
let paintQueued = false;
/** The rows follow the run to the end while the user has not scrolled up. */
let following = true;
let viewHeight = 0;
let scrollOffset = 0;

/**
 * Binds the tabs, the table and its buttons. Call once at start.
 * @param {TraceViewHost} controller
 */
export function initTraceView(controller) {
  host = controller;
  view = {
    tabs: { output: byId('tab-output'), trace: byId('tab-trace') },
    panels: { output: byId('output-view'), trace: byId('trace-view') },
    count: byId('trace-count'),
    exportButton: /** @type {HTMLButtonElement} */ (byId('trace-export')),
    printButton: /** @type {HTMLButtonElement} */ (byId('trace-print')),
    scroller: byId('trace-scroll'),
    table: /** @type {HTMLTableElement} */ (byId('trace-table')),
    columns: byId('trace-columns'),
    head: byId('trace-head'),
    body: byId('trace-body'),
    cut: byId('trace-cut'),
    wide: byId('trace-wide'),
    sheet: byId('trace-print-sheet'),
  };
  const v = view;
  bindTabs(v);
  v.scroller.addEventListener(
    'scroll',
    () => {
      // Scrolling up stops following the run and scrolling to the end takes it up again; the
      // view changing size (the note of a cut table appearing) does neither.
      const top = v.scroller.scrollTop;
      if (top < scrollOffset - 1) following = false;
      if (top + v.scroller.clientHeight >= v.scroller.scrollHeight - ROW_HEIGHT / 2) following = true;
      scrollOffset = top;
      queuePaint();
    },
    { passive: true },
  );
  new ResizeObserver((entries) => {
    viewHeight = entries[entries.length - 1].contentRect.height;
    queuePaint();
  }).observe(v.scroller);
  v.exportButton.addEventListener('click', () => {
    if (table.rows.length > 0) host?.save(traceCsvBytes(table), traceFileName(owner.name, owner.fileName));
  });
  v.printButton.addEventListener('click', () => {
    if (table.rows.length > 0) window.print();
  });
  window.addEventListener('beforeprint', preparePrintout);
  window.addEventListener('afterprint', clearPrintout);
  clearTrace();
}

/**
 * Empties the table, for a new run of a program or when the program is replaced.
 * @param {{ name: string, fileName: string }} [program] the program about to run
 */
export function clearTrace(program = { name: '', fileName: '' }) {
  table = new TraceTable();
  owner = { ...program };
  current = -1;
  widths = new Map();
  for (const heading of [LINE_HEADING, CONDITION_HEADING, OUTPUT_HEADING]) widths.set(heading, heading.length);
  columnsDirty = true;
  following = true;
  scrollOffset = 0;
  if (view) view.scroller.scrollTop = 0;
  refresh();
}

/**
 * Takes in a message of the run's recording.
 * @param {TraceMessage} message
 */
export function applyTrace(message) {
  const { columnsChanged, firstNew } = table.apply(message);
  if (columnsChanged) columnsDirty = true;
  for (const name of table.columns) if (!widths.has(name)) widths.set(name, name.length);
  for (let k = firstNew; k < table.rows.length; k += 1) {
    const row = table.rows[k];
    widen(LINE_HEADING, String(row.line + 1));
    for (const [name, value] of row.cells ?? []) widen(name, String(value));
    if (row.condition) widen(CONDITION_HEADING, row.condition);
    if (row.output) widen(OUTPUT_HEADING, row.output);
  }
  refresh();
}

/**
 * @param {string} column
 * @param {string} text
 */
function widen(column, text) {
  const width = Math.min(WIDEST, text.length);
  if (width > (widths.get(column) ?? 0)) {
    widths.set(column, width);
    columnsDirty = true;
  }
}

/** Marks the last recorded row, the statement just executed, while the run is paused there. */
export function markCurrentStep() {
  current = table.rows.length - 1;
  // The mark is brought into view (below the table's head) unless it already stands there; it is
  // the last row, so the table follows the run from there on.
  const top = (current + 1) * ROW_HEIGHT;
  if (current >= 0 && (top < scrollOffset + ROW_HEIGHT || top + ROW_HEIGHT > scrollOffset + viewHeight)) following = true;
  queuePaint();
}

/** The run went on or ended: no row is the current step any more. */
export function clearCurrentStep() {
  if (current < 0) return;
  current = -1;
  queuePaint();
}

/** Brings «Οθόνη εκτέλεσης» forward, where a ΔΙΑΒΑΣΕ asks for its answer. */
export function showConsoleView() {
  showView('output', false);
}

/** Counts, buttons and the note of a cut table follow the table; the rows at the next frame. */
function refresh() {
  if (!view) return;
  const rows = table.rows.length;
  view.count.textContent =
    rows === 0 ? 'Καμία γραμμή' : `${COUNT_FORMAT.format(rows)} ${rows === 1 ? 'γραμμή' : 'γραμμές'}`;
  view.exportButton.disabled = rows === 0;
  view.printButton.disabled = rows === 0;
  view.cut.hidden = !table.cut;
  const wide = table.columns.length > SHOWN_COLUMNS;
  view.wide.hidden = !wide;
  if (wide) {
    view.wide.textContent = `Φαίνονται οι πρώτες ${SHOWN_COLUMNS} από τις ${COUNT_FORMAT.format(table.columns.length)} ` +
      'στήλες μεταβλητών· η εξαγωγή CSV τις περιέχει όλες.';
  }
  view.scroller.classList.toggle('trace-empty', rows === 0);
  view.table.setAttribute('aria-rowcount', String(rows + 1));
  queuePaint();
}

function queuePaint() {
  if (paintQueued) return;
  paintQueued = true;
  requestAnimationFrame(() => {
    paintQueued = false;
    paint();
  });
}

/** Builds the head when the columns changed and the rows in view, with spacers for the rest. */
function paint() {
  if (!view || shown !== 'trace') return;
  const { scroller, body } = view;
  const headings = shownFields(table.headings());
  if (columnsDirty) {
    columnsDirty = false;
    paintColumns(view, headings);
  }
  const total = table.rows.length;
  const height = Math.max(viewHeight, ROW_HEIGHT);
  const rowsBuilt = Math.ceil(height / ROW_HEIGHT) + ROWS_EXTRA;
  // Following the run, the rows in view are the last ones.
  const lastOffset = Math.max(0, (total + 1) * ROW_HEIGHT - height);
  const offset = following ? lastOffset : Math.min(scrollOffset, lastOffset);
  const first = Math.max(0, Math.min(Math.floor(offset / ROW_HEIGHT) - ROWS_ABOVE, total - rowsBuilt));
  const end = Math.min(total, first + rowsBuilt);

  const top = spacer(headings.length, first * ROW_HEIGHT);
  const bottom = spacer(headings.length, (total - end) * ROW_HEIGHT);
  /** @type {HTMLTableRowElement[]} */
  const rows = [];
  for (let k = first; k < end; k += 1) rows.push(rowElement(k, shownFields(table.fields(table.rows[k]))));
  body.replaceChildren(top, ...rows, bottom);
  // An empty table keeps its head in view above the hint of what will fill it.
  const target = total === 0 ? 0 : following ? scroller.scrollHeight : -1;
  if (target >= 0) {
    scroller.scrollTop = target;
    scrollOffset = scroller.scrollTop;
  }
}

/**
 * The fields of the columns shown: «Γραμμή», the first variable columns, «Συνθήκη» and «Έξοδος».
 * @param {string[]} fields
 */
function shownFields(fields) {
  const variables = fields.length - 3;
  if (variables <= SHOWN_COLUMNS) return fields;
  return [...fields.slice(0, SHOWN_COLUMNS + 1), ...fields.slice(-2)];
}

/**
 * @param {Elements} v
 * @param {string[]} headings
 */
function paintColumns(v, headings) {
  let characters = 0;
  const cols = headings.map((name, index) => {
    const col = document.createElement('col');
    const width = Math.max(NARROWEST, widths.get(name) ?? name.length);
    characters += width;
    // «Έξοδος» takes what is left of a wide view, where long output lines show whole.
    if (index < headings.length - 1) col.style.width = `calc(${width}ch + var(--trace-cell-padding))`;
    return col;
  });
  v.columns.replaceChildren(...cols);
  v.table.style.width = `calc(${characters}ch + ${headings.length} * var(--trace-cell-padding))`;
  v.head.replaceChildren(
    ...headings.map((name, index) => {
      const th = document.createElement('th');
      th.scope = 'col';
      th.textContent = name;
      if (index === 0) th.className = 'trace-line';
      else if (index >= headings.length - 2) th.className = 'trace-text';
      return th;
    }),
  );
}

/**
 * @param {number} columns
 * @param {number} height
 */
function spacer(columns, height) {
  const tr = document.createElement('tr');
  tr.className = 'trace-spacer';
  tr.setAttribute('aria-hidden', 'true');
  const td = document.createElement('td');
  td.colSpan = columns;
  td.style.height = `${height}px`;
  tr.append(td);
  return tr;
}

/**
 * @param {number} index the row's place in the table
 * @param {string[]} fields
 */
function rowElement(index, fields) {
  const tr = document.createElement('tr');
  tr.setAttribute('aria-rowindex', String(index + 2));
  if (index === current) {
    tr.className = 'trace-current';
    tr.setAttribute('aria-current', 'step');
  }
  fields.forEach((text, column) => {
    const cell = document.createElement(column === 0 ? 'th' : 'td');
    if (column === 0) {
      cell.setAttribute('scope', 'row');
      cell.className = 'trace-line';
    } else if (column >= fields.length - 2) {
      cell.className = 'trace-text';
    }
    cell.textContent = text;
    if (text.length > WIDEST) cell.title = text;
    tr.append(cell);
  });
  return tr;
}

// ---- Tabs ---------------------------------------------------------------------------------

/** @param {Elements} v */
function bindTabs(v) {
  const order = /** @type {ConsoleView[]} */ (['output', 'trace']);
  for (const name of order) {
    const tab = v.tabs[name];
    tab.addEventListener('click', () => showView(name, false));
    tab.addEventListener('keydown', (event) => {
      const at = order.indexOf(name);
      const next = {
        ArrowLeft: order[(at + order.length - 1) % order.length],
        ArrowRight: order[(at + 1) % order.length],
        Home: order[0],
        End: order[order.length - 1],
      }[event.key];
      if (!next) return;
      event.preventDefault();
      showView(next, true);
    });
  }
}

/**
 * @param {ConsoleView} name
 * @param {boolean} focus move the keyboard to the chosen tab
 */
function showView(name, focus) {
  if (!view) return;
  const changed = name !== shown;
  shown = name;
  for (const which of /** @type {ConsoleView[]} */ (['output', 'trace'])) {
    const chosen = which === name;
    const tab = view.tabs[which];
    tab.classList.toggle('active', chosen);
    tab.setAttribute('aria-selected', String(chosen));
    tab.tabIndex = chosen ? 0 : -1;
    view.panels[which].hidden = !chosen;
  }
  if (focus) view.tabs[name].focus();
  if (!changed) return;
  if (name === 'trace') {
    viewHeight = view.scroller.clientHeight;
    paint();
  }
  // The console's least height and the gutters follow the view shown.
  window.dispatchEvent(new Event('resize'));
}

// ---- Printout -------------------------------------------------------------------------------

/** Title of the printout and of the page while it prints. */
function printTitle() {
  const name = owner.name || owner.fileName;
  return name ? `Πίνακας τιμών: ${name}` : 'Πίνακας τιμών';
}

/**
 * The whole table for paper, built as printing starts while the trace table is the view shown:
 * every row, the head repeated on each page by the print style sheet.
 */
function preparePrintout() {
  if (!view || shown !== 'trace') return;
  const sheet = view.sheet;
  const title = printTitle();
  const heading = document.createElement('h1');
  heading.textContent = title;
  const summary = document.createElement('p');
  summary.className = 'trace-print-summary';
  summary.textContent = view.count.textContent;

  const printed = document.createElement('table');
  printed.className = 'trace-print-table';
  const head = document.createElement('thead');
  const headRow = document.createElement('tr');
  for (const name of table.headings()) {
    const th = document.createElement('th');
    th.scope = 'col';
    th.textContent = name;
    headRow.append(th);
  }
  head.append(headRow);
  const body = document.createElement('tbody');
  const rows = document.createDocumentFragment();
  for (const row of table.rows) {
    const tr = document.createElement('tr');
    for (const text of table.fields(row)) {
      const td = document.createElement('td');
      td.textContent = text;
      tr.append(td);
    }
    rows.append(tr);
  }
  body.append(rows);
  printed.append(head, body);
  sheet.replaceChildren(heading, summary, printed);
  if (table.cut) {
    const note = document.createElement('p');
    note.className = 'trace-print-cut';
    note.textContent = TRACE_CUT_MESSAGE;
    sheet.append(note);
  }
  sheet.hidden = false;
  document.documentElement.classList.add('printing-trace');
  // The browser puts the page's title at the head of each sheet and names a PDF after it.
  titleBefore ??= document.title;
  document.title = sheet.dataset.title = title;
}

/** @type {string | null} the page's own title while the printout's stands in its place */
let titleBefore = null;

function clearPrintout() {
  if (!view || titleBefore === null) return;
  document.documentElement.classList.remove('printing-trace');
  view.sheet.hidden = true;
  view.sheet.replaceChildren();
  // Unless the page has named itself anew meanwhile.
  if (document.title === view.sheet.dataset.title) document.title = titleBefore;
  titleBefore = null;
}
