// @ts-check
// A value's whole text beside its cell, in a popover: it leaves the page usable, stands in the
// top layer above every panel's edge, and closes at Escape or at a press elsewhere (the
// platform's light dismiss). A refused edit's message stands in the same place, but leaves the
// keyboard in the edit field and stays until the edit ends.

const GAP = 4;
const MARGIN = 8;

/** @type {{ box: HTMLElement, name: HTMLElement, text: HTMLElement } | null} */
let popover = null;
/** @type {HTMLElement | null} */
let anchor = null;
let serial = 0;

function build() {
  if (popover) return popover;
  const box = document.createElement('div');
  box.id = 'value-popover';
  box.className = 'value-popover';
  box.popover = 'auto';
  box.tabIndex = -1;
  box.setAttribute('role', 'dialog');
  const name = document.createElement('div');
  name.className = 'value-popover-name';
  const text = document.createElement('div');
  text.className = 'value-popover-text';
  box.append(name, text);
  box.setAttribute('aria-labelledby', (name.id = 'value-popover-name'));
  // Closed while it held the focus (Escape, a new pause): the focus goes back to the cell, unless
  // a press elsewhere has already put it somewhere.
  box.addEventListener('toggle', (event) => {
    if (/** @type {ToggleEvent} */ (event).newState !== 'closed' || box.matches(':popover-open')) return;
    const lost = document.activeElement === null || document.activeElement === document.body;
    if (lost && anchor?.isConnected) anchor.focus({ preventScroll: true });
  });
  document.body.append(box);
  popover = { box, name, text };
  return popover;
}

/**
 * Shows a value's text beside its cell. The text may come later (fetched); a popover opened
 * again meanwhile is not overwritten by it.
 * @param {HTMLElement} cell
 * @param {string} name the variable or element
 * @param {Promise<string>} text
 */
export function showValue(cell, name, text) {
  const p = build();
  const token = ++serial;
  anchor = cell;
  p.name.textContent = name;
  p.text.textContent = '…';
  if (!p.box.matches(':popover-open')) p.box.showPopover();
  place(p.box, cell);
  p.box.focus({ preventScroll: true });
  text.then(
    (full) => {
      if (token !== serial || !p.box.matches(':popover-open')) return;
      p.text.textContent = full;
      place(p.box, cell);
    },
    () => {},
  );
}

/** Closes the popover (a new pause shows other values). */
export function hideValue() {
  serial += 1;
  if (popover?.box.matches(':popover-open')) popover.box.hidePopover();
}

/** @type {HTMLElement | null} */
let note = null;
export const NOTE_ID = 'value-note';

/**
 * Shows a message beside a cell, announced at once, without taking the focus.
 * @param {HTMLElement} cell
 * @param {string} text
 */
export function showNote(cell, text) {
  if (!note) {
    note = document.createElement('div');
    note.id = NOTE_ID;
    note.className = 'value-note';
    note.popover = 'manual';
    note.setAttribute('role', 'alert');
    document.body.append(note);
  }
  note.textContent = text;
  if (!note.matches(':popover-open')) note.showPopover();
  place(note, cell);
}

export function hideNote() {
  if (note?.matches(':popover-open')) note.hidePopover();
}

/** Whether the popover is open. */
export function valueShown() {
  return Boolean(popover?.box.matches(':popover-open'));
}

/**
 * Below the cell, or above it where the window has no room below, and always inside the window.
 * @param {HTMLElement} box
 * @param {HTMLElement} cell
 */
function place(box, cell) {
  // Measured at the window's corner, where it may take its whole width.
  box.style.left = '0px';
  box.style.top = '0px';
  const at = cell.getBoundingClientRect();
  const size = box.getBoundingClientRect();
  const width = document.documentElement.clientWidth;
  const height = document.documentElement.clientHeight;
  const left = Math.max(MARGIN, Math.min(at.left, width - size.width - MARGIN));
  const below = at.bottom + GAP;
  const top = below + size.height <= height - MARGIN ? below : Math.max(MARGIN, at.top - GAP - size.height);
  box.style.left = `${Math.round(left)}px`;
  box.style.top = `${Math.round(top)}px`;
}
