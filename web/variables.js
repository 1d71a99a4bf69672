// @ts-check
// The variables panel: the scope shown at a pause, one row per variable and per array element,
// and the latest tested condition. Arrays may hold millions of elements, so only the rows in
// view are built; an element is found by binary search in the array's list of assigned cells.

import { Cells } from './cells.js';
import { readSetting, writeSetting } from './storage.js';

const ROW_HEIGHT = 27;
const ROWS_ABOVE = 6;
const ROWS_EXTRA = 14;
const MIN_WIDTH = 175;
const MAX_WIDTH = 580;
const DEFAULT_WIDTH = 270;
const KEY_STEP = 20;
const DEFAULT_TITLE = 'Μεταβλητές';
/** Size of a Ψευδογλώσσα array, which declares none: rows go up to the highest assigned index. */
export const IMPLICIT_SIZE = 2147483647;
/** Browsers stop laying out content taller than about 2^25 px; beyond this the scroll is scaled. */
const MAX_SCROLL_HEIGHT = 16_000_000;

/**
 * @typedef {import('./engine.js').SnapshotRow} SnapshotRow
 * @typedef {import('./engine.js').Snapshot} Snapshot
 * @typedef {{ start: number, length: number, name: string, value: string,
 *             values: Cells | null, columns: number }} Group
 *   columns: 0 for a scalar or a one-dimensional array, the size of the second dimension otherwise
 */

/**
 * Expands snapshot rows into groups of display rows.
 * @param {SnapshotRow[]} rows
 * @returns {{ groups: Group[], total: number }}
 */
export function expandRows(rows) {
  /** @type {Group[]} */
  const groups = [];
  let start = 0;
  for (const row of rows) {
    if (!row.array) {
      groups.push({ start, length: 1, name: row.name, value: row.value ?? '', values: null, columns: 0 });
      start += 1;
      continue;
    }
    const values = row.values ?? new Cells(row.dims?.length ?? 1);
    const shape = arrayShape(row.dims ?? [], values);
    if (!shape) continue;
    groups.push({ start, length: shape.length, name: row.name, value: '', values, columns: shape.columns });
    start += shape.length;
  }
  return { groups, total: start };
}

/** @param {number} n */
function isCount(n) {
  return Number.isSafeInteger(n) && n >= 0;
}

/**
 * Number of display rows of an array, or null when it cannot be shown.
 * @param {number[]} dims
 * @param {Cells} values assigned cells in ascending index order
 * @returns {{ length: number, columns: number } | null}
 */
function arrayShape(dims, values) {
  const last = values.length - 1;
  if (dims.length === 1) {
    let size = dims[0];
    if (size === IMPLICIT_SIZE) size = last >= 0 ? values.indexAt(last, 0) : 0;
    return isCount(size) ? { length: size, columns: 0 } : null;
  }
  if (dims.length === 2) {
    let [rows, columns] = dims;
    if (rows === IMPLICIT_SIZE) rows = last >= 0 ? values.indexAt(last, 0) : 0;
    if (columns === IMPLICIT_SIZE) {
      columns = 0;
      for (let k = 0; k <= last; k += 1) columns = Math.max(columns, values.indexAt(k, 1));
    }
    if (!isCount(rows) || !isCount(columns) || !isCount(rows * columns)) return null;
    return { length: rows * columns, columns };
  }
  return null;
}

/**
 * Name and value of display row k.
 * @param {Group[]} groups
 * @param {number} k
 * @returns {{ name: string, value: string }}
 */
export function displayRow(groups, k) {
  let low = 0;
  let high = groups.length - 1;
  while (low <= high) {
    const mid = (low + high) >> 1;
    const g = groups[mid];
    if (k < g.start) high = mid - 1;
    else if (k >= g.start + g.length) low = mid + 1;
    else return groupRow(g, k - g.start);
  }
  return { name: '', value: '' };
}

/**
 * @param {Group} g
 * @param {number} n row within the group
 */
function groupRow(g, n) {
  if (!g.values) return { name: g.name, value: g.value };
  if (g.columns === 0) {
    const i = n + 1;
    return { name: `${g.name}[${i}]`, value: cellText(g.values, n, i, 0) };
  }
  const i = Math.floor(n / g.columns) + 1;
  const j = (n % g.columns) + 1;
  return { name: `${g.name}[${i},${j}]`, value: cellText(g.values, n, i, j) };
}

/**
 * The text of cell (i) or (i, j), or empty text when it was never assigned.
 * @param {Cells} values
 * @param {number} guess where the cell stands when every cell is assigned
 * @param {number} i
 * @param {number} j 0 for a one-dimensional array
 */
function cellText(values, guess, i, j) {
  const direct = guess < values.length && values.indexAt(guess, 0) === i && (j === 0 || values.indexAt(guess, 1) === j);
  const at = direct ? guess : values.search(j === 0 ? [i] : [i, j], 0);
  return at >= 0 ? values.textAt(at) : '';
}

/**
 * @param {string} id
 * @returns {HTMLElement}
 */
function byId(id) {
  const element = document.getElementById(id);
  if (!element) throw new Error(`Program error: missing #${id}`);
  return element;
}

/** @type {{ shell: HTMLElement, panel: HTMLElement, divider: HTMLElement, toggle: HTMLElement,
 *           hide: HTMLElement, title: HTMLElement, condition: HTMLElement, scroller: HTMLElement,
 *           body: HTMLElement } | null} */
let view = null;
/** @type {Group[]} */
let groups = [];
let total = 0;
/** @type {Snapshot['fullValue'] | null} the shown pause's source of whole values */
let fetchValue = null;
let conditionText = '';
let conditionPending = false;
let width = DEFAULT_WIDTH;
let paintQueued = false;
// The scroller's height and offset, kept from its own events so that painting reads no layout.
let viewHeight = 0;
let scrollOffset = 0;
/** @type {number | null} */
let dragPointer = null;

/** Whether the panel is shown (its visibility is a persisted preference). */
export function variablesVisible() {
  return Boolean(view && !view.shell.classList.contains('variables-hidden'));
}

export function initVariablesPanel() {
  view = {
    shell: byId('workspace-shell'),
    panel: byId('variables-panel'),
    divider: byId('variables-divider'),
    toggle: byId('variables-toggle'),
    hide: byId('variables-hide'),
    title: byId('variables-title'),
    condition: byId('condition-value'),
    scroller: byId('variables-scroll'),
    body: byId('variables-body'),
  };
  const stored = Number(readSetting('vex.variablesWidth'));
  setWidth(Number.isFinite(stored) && stored !== 0 ? stored : DEFAULT_WIDTH);
  setVisible(readSetting('vex.variablesVisible') !== 'false');

  const v = view;
  v.toggle.addEventListener('click', () => setVisible(!variablesVisible()));
  v.hide.addEventListener('click', () => setVisible(false));
  v.scroller.addEventListener(
    'scroll',
    () => {
      scrollOffset = v.scroller.scrollTop;
      queuePaint();
    },
    { passive: true },
  );
  // The observer reports the height itself: reading it from the scroller would lay out again.
  new ResizeObserver((entries) => {
    viewHeight = entries[entries.length - 1].contentRect.height;
    queuePaint();
  }).observe(v.scroller);
  viewHeight = v.scroller.clientHeight;
  window.addEventListener('resize', queuePaint);
  bindDivider(v.shell, v.divider);
  bindValueCells(v.body);
  renderVariables(null);
  // A viewful of rows stands ready out of sight: the first pause fills them instead of building,
  // styling and laying out a table while the pupil waits.
  shownRows(v.body, rowsBuilt());
}

/** How many rows a painting builds at most: those in view and a margin around them. */
function rowsBuilt() {
  return Math.ceil(Math.max(viewHeight, ROW_HEIGHT) / ROW_HEIGHT) + ROWS_EXTRA;
}

/**
 * Shows a snapshot; null shows the empty panel.
 * @param {Snapshot | null | undefined} snapshot
 * @param {number} [_line] the paused line; recorded by the caller, not shown here
 */
export function renderVariables(snapshot, _line) {
  if (!view) return;
  const shot = snapshot ?? { name: '', rows: [] };
  view.title.textContent = shot.name || DEFAULT_TITLE;
  fetchValue = shot.fullValue ?? null;
  ({ groups, total } = expandRows(shot.rows ?? []));
  view.condition.textContent = conditionPending ? conditionText : '';
  conditionPending = false;
  paint();
}

export function resetVariables() {
  conditionPending = false;
  if (view) view.scroller.scrollTop = 0;
  scrollOffset = 0;
  renderVariables({ name: DEFAULT_TITLE, rows: [] });
}

/**
 * @param {number} _line
 * @param {string} value "ΑΛΗΘΗΣ" or "ΨΕΥΔΗΣ"
 */
export function updateCondition(_line, value) {
  conditionText = value;
  conditionPending = true;
  if (view) view.condition.textContent = value;
}

function queuePaint() {
  if (paintQueued) return;
  paintQueued = true;
  requestAnimationFrame(() => {
    paintQueued = false;
    paint();
  });
}

/** Builds the rows in view, with spacers standing for the rest. */
function paint() {
  if (!view) return;
  const { scroller, body } = view;
  const height = Math.max(viewHeight, ROW_HEIGHT);
  const fullHeight = total * ROW_HEIGHT;
  // A smaller picture than the last one: the browser would clamp the scroll only after laying
  // out the new rows, so clamp it here first.
  const maxScroll = Math.max(0, Math.min(fullHeight, MAX_SCROLL_HEIGHT) + ROW_HEIGHT - height);
  if (scrollOffset > maxScroll) {
    scrollOffset = maxScroll;
    scroller.scrollTop = maxScroll;
  }
  let first;
  let end;
  let topSpace;
  if (fullHeight <= MAX_SCROLL_HEIGHT) {
    first = Math.max(0, Math.floor(scrollOffset / ROW_HEIGHT) - ROWS_ABOVE);
    end = Math.min(total, first + rowsBuilt());
    topSpace = first * ROW_HEIGHT;
  } else {
    // Too tall to lay out: the scroll range maps proportionally onto the rows, so that the
    // last rows stand fully below the table's head at the end of the range.
    const fitting = Math.max(1, Math.floor((height - ROW_HEIGHT) / ROW_HEIGHT));
    const range = Math.max(1, MAX_SCROLL_HEIGHT + ROW_HEIGHT - height);
    const fraction = Math.min(1, Math.max(0, scrollOffset / range));
    const top = Math.round(fraction * Math.max(0, total - fitting));
    first = Math.max(0, top - ROWS_ABOVE);
    end = Math.min(total, first + rowsBuilt());
    topSpace = Math.max(0, scrollOffset - (top - first) * ROW_HEIGHT);
  }
  const contentHeight = Math.min(fullHeight, MAX_SCROLL_HEIGHT);
  const bottomSpace = Math.max(0, contentHeight - topSpace - (end - first) * ROW_HEIGHT);

  // An empty picture hides the rows instead of dropping them: the first pause of the next run
  // fills the same rows, which are then neither built nor styled nor laid out again.
  scroller.classList.toggle('variables-empty', total === 0);
  if (total === 0) return;
  const { top, bottom, rows } = shownRows(body, end - first);
  setSpace(top, topSpace);
  setSpace(bottom, bottomSpace);
  for (let k = first; k < end; k += 1) {
    const { name, value } = displayRow(groups, k);
    fillRow(rows[k - first], name, value);
  }
}

/**
 * The panel's rows between its two spacers, as many as asked for. The rows of the last painting
 * are kept and only their texts change: a step that changes one value lays out one cell.
 * @param {HTMLElement} body
 * @param {number} count
 * @returns {{ top: HTMLTableRowElement, bottom: HTMLTableRowElement, rows: HTMLTableRowElement[] }}
 */
function shownRows(body, count) {
  let top = /** @type {HTMLTableRowElement | null} */ (body.firstElementChild);
  let bottom = /** @type {HTMLTableRowElement | null} */ (body.lastElementChild);
  if (!top || !bottom || top === bottom || !top.classList.contains('variables-spacer') || !bottom.classList.contains('variables-spacer')) {
    top = spacer();
    bottom = spacer();
    body.replaceChildren(top, bottom);
  }
  const rows = /** @type {HTMLTableRowElement[]} */ (Array.from(body.children).slice(1, -1));
  while (rows.length < count) {
    const tr = row();
    bottom.before(tr);
    rows.push(tr);
  }
  while (rows.length > count) /** @type {HTMLTableRowElement} */ (rows.pop()).remove();
  return { top, bottom, rows };
}

/** A row standing for the rows out of view above or below the built ones. */
function spacer() {
  const tr = document.createElement('tr');
  tr.className = 'variables-spacer';
  tr.setAttribute('aria-hidden', 'true');
  const td = document.createElement('td');
  td.colSpan = 2;
  tr.append(td);
  return tr;
}

/**
 * @param {HTMLTableRowElement} spacerRow
 * @param {number} height
 */
function setSpace(spacerRow, height) {
  spacerRow.hidden = height <= 0;
  const cell = /** @type {HTMLElement} */ (spacerRow.firstElementChild);
  const css = `${Math.max(0, height)}px`;
  if (cell.style.height !== css) cell.style.height = css;
}

/** An empty row of a name and a value cell. */
function row() {
  const tr = document.createElement('tr');
  const nameCell = document.createElement('td');
  nameCell.className = 'variables-name';
  const valueCell = document.createElement('td');
  valueCell.className = 'variables-value';
  tr.append(nameCell, valueCell);
  return tr;
}

/**
 * Shows a name and a value in a row, touching only what differs from what it shows.
 * @param {HTMLTableRowElement} tr
 * @param {string} name
 * @param {string} value
 */
function fillRow(tr, name, value) {
  const nameCell = /** @type {HTMLElement} */ (tr.cells[0]);
  const valueCell = /** @type {HTMLElement} */ (tr.cells[1]);
  if (nameCell.textContent !== name) nameCell.textContent = name;
  if (valueCell.textContent === value && valueCell.hasAttribute('tabindex') === (value !== '')) return;
  valueCell.textContent = value;
  if (value !== '') {
    valueCell.title = value;
    valueCell.setAttribute('aria-label', value);
    valueCell.tabIndex = 0;
  } else {
    valueCell.removeAttribute('title');
    valueCell.removeAttribute('aria-label');
    valueCell.removeAttribute('tabindex');
  }
}

/**
 * A value cell shows its whole value in a message box. A pause sends long texts shortened, so
 * the whole text comes from the paused run; once the run has moved on, the cell's own text.
 * @param {HTMLElement} body
 */
function bindValueCells(body) {
  /** @param {EventTarget | null} target */
  const show = async (target) => {
    const cell = target instanceof Element ? target.closest('td.variables-value') : null;
    const shown = cell?.textContent ?? '';
    if (shown === '') return;
    // The name cell reads «x», «Α[3]» or «Α[2,5]».
    const label = cell?.previousElementSibling?.textContent ?? '';
    const parts = /^([^[]+)(?:\[(\d+)(?:,(\d+))?\])?$/.exec(label);
    const indices = parts ? [parts[2], parts[3]].filter((i) => i !== undefined).map(Number) : [];
    const whole = parts && fetchValue ? await fetchValue(parts[1], indices) : null;
    window.alert(whole ?? shown);
  };
  body.addEventListener('click', (event) => show(event.target));
  body.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    if (!(event.target instanceof Element) || !event.target.matches('td.variables-value')) return;
    event.preventDefault();
    show(event.target);
  });
}

/** @param {number} value */
function setWidth(value) {
  width = Math.min(MAX_WIDTH, Math.max(MIN_WIDTH, value));
  if (!view) return;
  view.shell.style.setProperty('--variables-width', `${width}px`);
  view.divider.setAttribute('aria-valuenow', String(Math.round(width)));
}

/** @param {boolean} visible */
export function setVisible(visible) {
  if (!view) return;
  view.shell.classList.toggle('variables-hidden', !visible);
  view.toggle.setAttribute('aria-pressed', String(visible));
  writeSetting('vex.variablesVisible', String(visible));
  window.dispatchEvent(new Event('resize'));
}

/**
 * @param {HTMLElement} shell
 * @param {HTMLElement} divider
 */
function bindDivider(shell, divider) {
  divider.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'mouse' && event.button !== 0) return;
    dragPointer = event.pointerId;
    try {
      divider.setPointerCapture(event.pointerId);
    } catch {
      // The document-level listeners below keep the drag without the capture.
    }
    event.preventDefault();
  });
  document.addEventListener('pointermove', (event) => {
    if (dragPointer === null || event.pointerId !== dragPointer) return;
    setWidth(shell.getBoundingClientRect().right - event.clientX);
    window.dispatchEvent(new Event('resize'));
    event.preventDefault();
  });
  /** @param {PointerEvent} event */
  const end = (event) => {
    if (dragPointer === null || event.pointerId !== dragPointer) return;
    dragPointer = null;
    try {
      if (divider.hasPointerCapture(event.pointerId)) divider.releasePointerCapture(event.pointerId);
    } catch {
      // Already released.
    }
    if (event.type === 'pointerup') writeSetting('vex.variablesWidth', String(width));
  };
  document.addEventListener('pointerup', end);
  document.addEventListener('pointercancel', end);
  divider.addEventListener('keydown', (event) => {
    if (event.key !== 'ArrowLeft' && event.key !== 'ArrowRight') return;
    event.preventDefault();
    setWidth(width + (event.key === 'ArrowLeft' ? KEY_STEP : -KEY_STEP));
  });
}
