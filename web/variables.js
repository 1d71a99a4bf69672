// @ts-check
// The variables panel: the scope shown at a pause, one row per variable, arrays as rows that
// fold, and the latest tested condition. A value that changed since the scope's previous showing
// in the run is marked. Arrays may hold millions of elements, so only the rows in view are built
// (variables-rows.js finds each one).

import { readSetting, writeSetting } from './storage.js';
import { hideValue, showValue } from './value-popover.js';
import { displayRow, expandRows, scalarValues } from './variables-rows.js';

const ROW_HEIGHT = 27;
const ROWS_ABOVE = 6;
const ROWS_EXTRA = 14;
const MIN_WIDTH = 175;
const MAX_WIDTH = 580;
const DEFAULT_WIDTH = 270;
const KEY_STEP = 20;
const DEFAULT_TITLE = 'Μεταβλητές';
/** Browsers stop laying out content taller than about 2^25 px; beyond this the scroll is scaled. */
const MAX_SCROLL_HEIGHT = 16_000_000;

/**
 * @typedef {import('./engine.js').SnapshotRow} SnapshotRow
 * @typedef {import('./engine.js').Snapshot} Snapshot
 * @typedef {import('./variables-rows.js').Group} Group
 * @typedef {import('./variables-rows.js').DisplayRow} DisplayRow
 */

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
// The picture shown: its scope, its rows, and its scope's values at the previous showing.
let scope = '';
/** @type {SnapshotRow[]} */
let shownSnapshot = [];
/** @type {Map<string, string> | null} */
let valuesBefore = null;
// The pause's own picture (its innermost activation), shown again when the pupil goes back to it
// from an outer activation of the chain.
/** @type {{ shot: Snapshot, before: Map<string, string> | null } | null} */
let pausePicture = null;
/** The activation shown when it is not the innermost one: its index in the pause's chain. */
/** @type {number | null} */
let shownFrame = null;
// Kept for the run, per scope: the scalar values last shown, and the arrays the user folded or
// unfolded (the others fold by their size).
/** @type {Map<string, Map<string, string>>} */
const seen = new Map();
/** @type {Map<string, Map<string, boolean>>} */
const folds = new Map();
/** The display row of the first built row. */
let firstBuilt = 0;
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
  bindRows(v.body);
  // A value's popover belongs to the rows in view: scrolling them away closes it.
  v.scroller.addEventListener('scroll', hideValue, { passive: true });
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
  // The first showing of a scope in a run marks nothing: every value would be new.
  const before = seen.get(shot.name) ?? null;
  if ((shot.rows ?? []).length > 0) seen.set(shot.name, scalarValues(shot.rows));
  pausePicture = { shot, before };
  shownFrame = null;
  show(shot, before);
  view.condition.textContent = conditionPending ? conditionText : '';
  conditionPending = false;
}

/**
 * Shows the variables of another activation of the pause's chain, with nothing marked as
 * changed; null goes back to the pause's own picture.
 * @param {Snapshot | null} snapshot
 * @param {number | null} frame its index in the chain
 */
export function showActivation(snapshot, frame) {
  if (!view) return;
  if (snapshot) {
    shownFrame = frame;
    show(snapshot, null);
  } else if (pausePicture) {
    shownFrame = null;
    show(pausePicture.shot, pausePicture.before);
  }
}

/**
 * @param {Snapshot} shot
 * @param {Map<string, string> | null} before the scope's values at its previous showing
 */
function show(shot, before) {
  if (!view) return;
  hideValue();
  view.title.textContent = shot.name || DEFAULT_TITLE;
  scope = shot.name;
  shownSnapshot = shot.rows ?? [];
  valuesBefore = before;
  expand();
  fetchValue = shot.fullValue ?? null;
  paint();
}

/** Empties the panel for a new run, which starts with no values to compare and no folds chosen. */
export function resetVariables() {
  conditionPending = false;
  pausePicture = null;
  fetchValue = null;
  seen.clear();
  folds.clear();
  if (view) view.scroller.scrollTop = 0;
  scrollOffset = 0;
  renderVariables({ name: DEFAULT_TITLE, rows: [] });
}

function expand() {
  ({ groups, total } = expandRows(shownSnapshot, { before: valuesBefore, folds: folds.get(scope) }));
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
  firstBuilt = first;
  for (let k = first; k < end; k += 1) fillRow(rows[k - first], displayRow(groups, k));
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

const ROW_CLASSES = {
  scalar: ['', 'variables-changed'],
  head: ['variables-head', 'variables-head variables-changed'],
  cell: ['variables-element', 'variables-element variables-changed'],
};

/**
 * Shows a display row in a built row, touching only what differs from what it shows.
 * @param {HTMLTableRowElement} tr
 * @param {DisplayRow} shown
 */
function fillRow(tr, shown) {
  const nameCell = /** @type {HTMLElement} */ (tr.cells[0]);
  const valueCell = /** @type {HTMLElement} */ (tr.cells[1]);
  const rowClass = ROW_CLASSES[shown.kind][shown.changed ? 1 : 0];
  if (tr.className !== rowClass) tr.className = rowClass;
  if (shown.kind === 'head') fillHead(nameCell, shown);
  else if (nameCell.firstElementChild || nameCell.textContent !== shown.name) nameCell.textContent = shown.name;

  const value = shown.value;
  const label = shown.changed && value !== '' ? `${value} (άλλαξε)` : value;
  if (valueCell.textContent === value && valueCell.getAttribute('aria-label') === (value === '' ? null : label)) return;
  valueCell.textContent = value;
  if (value !== '') {
    valueCell.title = value;
    valueCell.setAttribute('aria-label', label);
    valueCell.tabIndex = 0;
  } else {
    valueCell.removeAttribute('title');
    valueCell.removeAttribute('aria-label');
    valueCell.removeAttribute('tabindex');
  }
}

/**
 * An array's head: a button that folds and unfolds its elements.
 * @param {HTMLElement} nameCell
 * @param {DisplayRow} shown
 */
function fillHead(nameCell, shown) {
  let button = nameCell.firstElementChild;
  if (!(button instanceof HTMLButtonElement)) {
    button = document.createElement('button');
    button.type = 'button';
    button.className = 'variables-fold';
    nameCell.replaceChildren(button);
  }
  const folded = shown.group?.folded ?? false;
  if (button.textContent !== shown.name) button.textContent = shown.name;
  const expanded = String(!folded);
  if (button.getAttribute('aria-expanded') !== expanded) {
    button.setAttribute('aria-expanded', expanded);
    button.title = folded ? 'Ανάπτυξη του πίνακα' : 'Σύμπτυξη του πίνακα';
  }
}

/**
 * The display row that a built row shows.
 * @param {Element} tr
 */
function displayedAt(tr) {
  if (!view) return -1;
  const position = Array.prototype.indexOf.call(view.body.children, tr);
  return position < 1 ? -1 : firstBuilt + position - 1;
}

/**
 * Folds an unfolded array or unfolds a folded one; the choice holds for the rest of the run.
 * @param {number} k the array's head row
 */
function toggleFold(k) {
  if (!view) return;
  const shown = displayRow(groups, k);
  if (shown.kind !== 'head' || !shown.group) return;
  const button = view.body.children[k - firstBuilt + 1]?.querySelector('button');
  const hadFocus = Boolean(button) && document.activeElement === button;
  let choices = folds.get(scope);
  if (!choices) folds.set(scope, (choices = new Map()));
  choices.set(shown.group.name, !shown.group.folded);
  hideValue();
  expand();
  paint();
  // A fold near the end moves the rows up: the keyboard stays on the same head.
  if (hadFocus) view.body.children[k - firstBuilt + 1]?.querySelector('button')?.focus({ preventScroll: true });
}

/**
 * The whole text of a row's value, for the popover.
 * @param {DisplayRow} shown
 * @returns {Promise<string>}
 */
async function fullText(shown) {
  // A pause sends long texts shortened: the whole text comes from the paused run, or, once the
  // run has moved on, the text the panel holds.
  const name = shown.group?.name;
  const whole = fetchValue && name ? await fetchValue(name, shown.indices) : null;
  return whole ?? shown.value;
}

/**
 * Shows the whole value of a value cell in a popover (long texts are cut in the cell).
 * @param {Element} cell
 */
function openValue(cell) {
  const tr = cell.closest('tr');
  const k = tr ? displayedAt(tr) : -1;
  if (k < 0) return;
  const shown = displayRow(groups, k);
  if (shown.value === '') return;
  showValue(/** @type {HTMLElement} */ (cell), shown.name, fullText(shown));
}

/**
 * A press on an array's head folds or unfolds it; one on a value shows its whole text.
 * @param {HTMLElement} body
 */
function bindRows(body) {
  body.addEventListener('click', (event) => {
    const target = event.target instanceof Element ? event.target : null;
    const fold = target?.closest('button.variables-fold');
    const tr = fold?.closest('tr');
    if (tr) {
      toggleFold(displayedAt(tr));
      return;
    }
    const cell = target?.closest('td.variables-value[tabindex]');
    if (cell) openValue(cell);
  });
  body.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    if (!(event.target instanceof Element) || !event.target.matches('td.variables-value[tabindex]')) return;
    event.preventDefault();
    openValue(event.target);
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
