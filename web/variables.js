// @ts-check
// The variables panel: the scope shown at a pause, one row per variable, arrays as rows that
// fold, and the latest tested condition. A value that changed since the scope's previous showing
// in the run is marked. Arrays may hold millions of elements, so only the rows in view are built
// (variables-rows.js finds each one). While the run is paused, a variable's or an element's
// value can be edited in its cell; the run reads the text as a ΔΙΑΒΑΣΕ answer.

import { readSetting, writeSetting } from './storage.js';
import { hideNote, hideValue, NOTE_ID, showNote, showValue } from './value-popover.js';
import { displayRow, expandRows, scalarValues } from './variables-rows.js';

const ROW_HEIGHT = 27;
const ROWS_ABOVE = 6;
const ROWS_EXTRA = 14;
const MIN_WIDTH = 175;
const MAX_WIDTH = 580;
const DEFAULT_WIDTH = 270;
const KEY_STEP = 20;
const DEFAULT_TITLE = 'Μεταβλητές';
const EDIT_HINT = 'Διπλό κλικ, F2 ή Enter για αλλαγή της τιμής';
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
/** @type {import('./engine.js').SetValue | null} the shown pause's edits; none while the run goes on */
let storeValue = null;
/** The activation whose variables are shown and edited: 0 the program, -1 the innermost. */
let shownFrame = -1;
/**
 * The value being edited: its display row, the built cell holding the field, and whether its
 * text is with the run.
 * @type {{ k: number, shown: DisplayRow, cell: HTMLElement, input: HTMLInputElement, sent: boolean } | null}
 */
let editing = null;
/** Rows whose value the pupil changed at this pause («Α» or «Α[2,3]»): marked as changed until
 * the next pause, which marks what the run changed since. */
/** @type {Set<string>} */
const edited = new Set();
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
  // A value's popover and an edit belong to the rows in view: scrolling them away closes both,
  // and the keyboard stays in the panel.
  v.scroller.addEventListener('scroll', hideValue, { passive: true });
  v.scroller.addEventListener('scroll', () => {
    if (!editing) return;
    const hadFocus = document.activeElement === editing.input;
    endEdit(false);
    if (hadFocus) v.scroller.focus({ preventScroll: true });
  }, { passive: true });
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
  edited.clear();
  const shot = snapshot ?? { name: '', rows: [] };
  // The first showing of a scope in a run marks nothing: every value would be new.
  const before = seen.get(shot.name) ?? null;
  if ((shot.rows ?? []).length > 0) seen.set(shot.name, scalarValues(shot.rows));
  pausePicture = { shot, before };
  shownFrame = -1;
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
  edited.clear();
  if (snapshot) {
    shownFrame = frame ?? -1;
    show(snapshot, null);
  } else if (pausePicture) {
    shownFrame = -1;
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
  endEdit(false);
  view.title.textContent = shot.name || DEFAULT_TITLE;
  scope = shot.name;
  shownSnapshot = shot.rows ?? [];
  valuesBefore = before;
  expand();
  fetchValue = shot.fullValue ?? null;
  storeValue = shot.setValue ?? null;
  paint();
}

/** Empties the panel for a new run, which starts with no values to compare and no folds chosen. */
export function resetVariables() {
  conditionPending = false;
  pausePicture = null;
  fetchValue = null;
  storeValue = null;
  shownFrame = -1;
  seen.clear();
  folds.clear();
  if (view) view.scroller.scrollTop = 0;
  scrollOffset = 0;
  renderVariables({ name: DEFAULT_TITLE, rows: [] });
}

/**
 * The run goes on or has ended: the values shown can no longer be edited. A text typed in an
 * open field goes to the run first, as leaving the field would send it.
 */
export function lockValues() {
  if (!storeValue && !editing) return;
  // Sent before the resume, the edit reaches the run while it is still paused.
  const edit = editing;
  const group = edit?.shown.group;
  if (edit && group && storeValue && !edit.sent && edit.input.value !== edit.shown.value &&
      !edit.input.hasAttribute('aria-invalid')) {
    const picture = shownSnapshot;
    // The answer comes before the next pause: the picture kept until then shows the new value.
    storeValue(shownFrame, group.variable, edit.shown.indices, edit.input.value).then((outcome) => {
      if (!outcome || !('value' in outcome) || shownSnapshot !== picture) return;
      applyEdit(edit.shown, outcome.value);
      expand();
      paint();
    });
  }
  storeValue = null;
  endEdit(false);
  paint();
}

/** Whether the pupil is editing a value (automatic stepping waits meanwhile). */
export function valueEditing() {
  return editing !== null;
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
  // The edited row scrolled out of the built ones: the edit ends, as the popover closes.
  if (editing && (editing.k < first || editing.k >= end || rows[editing.k - first] !== editing.cell.parentElement)) {
    endEdit(false);
  }
  for (let k = first; k < end; k += 1) fillRow(rows[k - first], displayRow(groups, k));
}

/** @param {DisplayRow} shown */
function editable(shown) {
  return storeValue !== null && shown.kind !== 'head' && Boolean(shown.group?.editable);
}

/** @param {DisplayRow} shown the key of a row in `edited` */
function editKey(shown) {
  return shown.kind === 'cell' ? `${shown.group?.variable}[${shown.indices.join(',')}]` : shown.group?.variable ?? '';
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
  const changed = shown.changed || (edited.size > 0 && (edited.has(editKey(shown)) ||
    (shown.kind === 'head' && [...edited].some((key) => key.startsWith(`${shown.group?.variable}[`)))));
  const rowClass = ROW_CLASSES[shown.kind][changed ? 1 : 0];
  if (tr.className !== rowClass) tr.className = rowClass;
  if (shown.kind === 'head') fillHead(nameCell, shown);
  else if (nameCell.firstElementChild || nameCell.textContent !== shown.name) nameCell.textContent = shown.name;
  if (editing?.cell === valueCell) return;

  const value = shown.value;
  const label = changed && value !== '' ? `${value} (άλλαξε)` : value;
  const canEdit = editable(shown);
  // An empty value that can be edited still takes the focus, so the keyboard reaches it.
  const title = value !== '' ? value : canEdit ? EDIT_HINT : null;
  if (valueCell.textContent === value && valueCell.getAttribute('aria-label') === (value === '' ? null : label) &&
      valueCell.getAttribute('title') === title) return;
  valueCell.textContent = value;
  if (value !== '') valueCell.setAttribute('aria-label', label);
  else valueCell.removeAttribute('aria-label');
  if (title !== null) {
    valueCell.title = title;
    valueCell.tabIndex = 0;
  } else {
    valueCell.removeAttribute('title');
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
 * Opens the edit field in a value cell, holding the value's whole text.
 * @param {Element} cell
 */
function startEdit(cell) {
  const tr = cell.closest('tr');
  const k = tr ? displayedAt(tr) : -1;
  if (k < 0 || !(cell instanceof HTMLElement)) return;
  const shown = displayRow(groups, k);
  if (!editable(shown)) return;
  hideValue();
  endEdit(false);
  const input = document.createElement('input');
  input.type = 'text';
  input.className = 'variables-input';
  input.value = shown.value;
  input.autocomplete = 'off';
  input.spellcheck = false;
  input.setAttribute('autocapitalize', 'off');
  input.setAttribute('aria-label', `Νέα τιμή για ${shown.name}`);
  input.title = 'Enter: αλλαγή, Escape: ακύρωση';
  const edit = { k, shown, cell, input, sent: false };
  editing = edit;
  cell.classList.add('variables-editing');
  cell.replaceChildren(input);
  input.focus({ preventScroll: true });
  input.select();
  // A long text was sent shortened: the field gets the whole of it, unless typing has begun.
  if (shown.value.endsWith('…')) {
    fullText(shown).then((whole) => {
      if (editing === edit && input.value === shown.value) {
        input.value = whole;
        input.select();
      }
    });
  }
  input.addEventListener('keydown', (event) => {
    if (event.isComposing) return;
    if (event.key === 'Enter') {
      event.preventDefault();
      commitEdit(edit);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      endEdit(true);
    }
  });
  input.addEventListener('input', () => {
    if (editing !== edit) return;
    hideNote();
    input.removeAttribute('aria-invalid');
    input.removeAttribute('aria-describedby');
  });
  // Leaving the field keeps what was typed, as a spreadsheet does; an unchanged text just closes,
  // and a refused one stays with its message.
  input.addEventListener('blur', () => {
    if (editing !== edit || edit.sent || input.hasAttribute('aria-invalid')) return;
    if (input.value === shown.value) endEdit(false);
    else commitEdit(edit);
  });
}

/**
 * Sends the field's text to the paused run: done, the row shows the new value, marked as
 * changed; refused, the message stands beside the row and the field stays for another try.
 * @param {NonNullable<typeof editing>} edit
 */
async function commitEdit(edit) {
  if (!storeValue || edit.sent) return;
  const { shown, input } = edit;
  const group = shown.group;
  if (!group) return;
  edit.sent = true;
  const outcome = await storeValue(shownFrame, group.variable, shown.indices, input.value);
  edit.sent = false;
  if (editing !== edit) return;
  if (!outcome) {
    endEdit(false);
    return;
  }
  if ('message' in outcome) {
    input.setAttribute('aria-invalid', 'true');
    input.setAttribute('aria-describedby', NOTE_ID);
    showNote(edit.cell, outcome.message);
    return;
  }
  applyEdit(shown, outcome.value);
  const hadFocus = document.activeElement === input;
  endEdit(false);
  expand();
  paint();
  if (hadFocus) focusValue(edit.k);
}

/**
 * Shows a value the run took: in the picture, marked as edited, and as what the pupil has seen,
 * so that the next pause marks only what the run changes (the run remembers it so too).
 * @param {DisplayRow} shown
 * @param {string} value as the run now shows it
 */
function applyEdit(shown, value) {
  const group = shown.group;
  if (!group) return;
  if (group.values) {
    group.values.update(Float64Array.from(shown.indices), [value.length], value, new Float64Array(0));
  } else {
    const row = shownSnapshot.find((r) => !r.array && !r.result && r.name === group.variable);
    if (row) row.value = value;
    // What the pauses compare with is the innermost activation's.
    if (shownFrame === -1) seen.get(scope)?.set(group.variable, value);
  }
  edited.add(editKey(shown));
}

/**
 * Closes the edit field, leaving the value as it is.
 * @param {boolean} refocus give the keyboard back to the cell
 */
function endEdit(refocus) {
  const edit = editing;
  if (!edit) return;
  editing = null;
  hideNote();
  edit.cell.classList.remove('variables-editing');
  edit.input.remove();
  // The cell is empty now: painting it again puts its value back.
  const tr = edit.cell.parentElement;
  if (tr instanceof HTMLTableRowElement && displayedAt(tr) === edit.k) fillRow(tr, displayRow(groups, edit.k));
  if (refocus) focusValue(edit.k);
}

/** @param {number} k a display row */
function focusValue(k) {
  const cell = view?.body.children[k - firstBuilt + 1]?.querySelector('td.variables-value');
  if (cell instanceof HTMLElement) cell.focus({ preventScroll: true });
}

/**
 * A press on an array's head folds or unfolds it; one on a value shows its whole text, and a
 * double press on a value that can change opens it for editing (so do F2 and Enter).
 * @param {HTMLElement} body
 */
function bindRows(body) {
  body.addEventListener('click', (event) => {
    const target = event.target instanceof Element ? event.target : null;
    if (target?.closest('input.variables-input')) return;
    const fold = target?.closest('button.variables-fold');
    const tr = fold?.closest('tr');
    if (tr) {
      toggleFold(displayedAt(tr));
      return;
    }
    const cell = target?.closest('td.variables-value[tabindex]');
    if (cell) openValue(cell);
  });
  body.addEventListener('dblclick', (event) => {
    const target = event.target instanceof Element ? event.target : null;
    if (target?.closest('input.variables-input')) return;
    const cell = target?.closest('td.variables-value');
    if (cell) startEdit(cell);
  });
  body.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' && event.key !== ' ' && event.key !== 'F2') return;
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    if (!(event.target instanceof Element) || !event.target.matches('td.variables-value[tabindex]')) return;
    const tr = event.target.closest('tr');
    const k = tr ? displayedAt(tr) : -1;
    const canEdit = k >= 0 && editable(displayRow(groups, k));
    if (event.key === 'F2' && !canEdit) return;
    event.preventDefault();
    if (event.key !== ' ' && canEdit) startEdit(event.target);
    else openValue(event.target);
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
