// @ts-check
// The «Κλήσεις» list above the variables: the chain of active calls at a pause, the program
// first and the activation paused in last. Choosing an activation shows its own variables (each
// recursive call apart) and marks the line where it stands; the next pause shows the innermost
// again. The outer activations' call lines carry a lighter mark than the paused line.

import { markLines } from './line-marks.js';
import { showActivation } from './variables.js';

/**
 * @typedef {import('./engine.js').FrameInfo} FrameInfo
 * @typedef {import('./engine.js').Snapshot} Snapshot
 * @typedef {{ fetch(index: number): Promise<Snapshot | null>, reveal(line: number): void }} CallStackHooks
 *   // fetch: the variables of one activation of the pause shown; reveal: brings a line into view
 */

/** Deep recursion lists its first and last calls only, with a line for those left out. */
const LIST_HEAD = 10;
const LIST_TAIL = 50;

/** @type {{ nav: HTMLElement, list: HTMLOListElement } | null} */
let view = null;
/** @type {FrameInfo[]} */
let frames = [];
let pausedLine = -1;
let chosen = -1;
// Answers that arrive after another choice or a later pause are dropped.
let choiceSerial = 0;
/** @type {CallStackHooks | null} */
let hooks = null;

/** @param {CallStackHooks} callStackHooks */
export function initCallStack(callStackHooks) {
  hooks = callStackHooks;
  const nav = document.getElementById('call-stack');
  const list = document.getElementById('call-stack-list');
  if (!nav || !(list instanceof HTMLOListElement)) throw new Error('Program error: missing #call-stack');
  view = { nav, list };
  list.addEventListener('click', (event) => {
    const button = event.target instanceof Element ? event.target.closest('button[data-frame]') : null;
    if (button) choose(Number(button.getAttribute('data-frame')));
  });
  list.addEventListener('keydown', (event) => {
    if (event.key !== 'ArrowUp' && event.key !== 'ArrowDown' && event.key !== 'Home' && event.key !== 'End') return;
    const buttons = Array.from(list.querySelectorAll('button[data-frame]'));
    const at = buttons.indexOf(/** @type {Element} */ (document.activeElement));
    if (at < 0) return;
    event.preventDefault();
    const next = event.key === 'Home' ? 0 : event.key === 'End' ? buttons.length - 1
      : Math.min(buttons.length - 1, Math.max(0, at + (event.key === 'ArrowUp' ? -1 : 1)));
    /** @type {HTMLElement} */ (buttons[next]).focus();
  });
  clearCallStack();
}

/**
 * Shows the chain of a new pause with its innermost activation chosen, and marks the lines.
 * @param {FrameInfo[]} chain outermost first
 * @param {number} line the paused line (0-based)
 */
export function showCallStack(chain, line) {
  frames = chain;
  pausedLine = line;
  chosen = chain.length - 1;
  choiceSerial += 1;
  applyMarks();
  render();
}

/**
 * The run goes on: the list stays in place (stepping would make it flicker) but nothing can be
 * chosen until the next pause.
 */
export function suspendCallStack() {
  choiceSerial += 1;
  chosen = -1;
  if (!view) return;
  for (const button of view.list.querySelectorAll('button')) button.disabled = true;
}

/** The run has ended: no chain to show. */
export function clearCallStack() {
  frames = [];
  chosen = -1;
  choiceSerial += 1;
  if (!view) return;
  view.nav.hidden = true;
  view.list.replaceChildren();
}

/**
 * Shows the variables of one activation and marks its line.
 * @param {number} index
 */
async function choose(index) {
  if (!hooks || !Number.isInteger(index) || index < 0 || index >= frames.length || index === chosen) return;
  const serial = ++choiceSerial;
  const innermost = index === frames.length - 1;
  const snapshot = innermost ? null : await hooks.fetch(index);
  if (serial !== choiceSerial || (!innermost && !snapshot)) return;
  chosen = index;
  showActivation(snapshot, innermost ? null : index);
  applyMarks();
  updateChoice();
  hooks.reveal(innermost ? pausedLine : frames[index].line);
}

/** The paused line, the outer activations' call lines, and the activation chosen. */
function applyMarks() {
  /** @type {Array<[number, import('./line-marks.js').LineMarkKind]>} */
  const entries = [[pausedLine, 'paused']];
  if (chosen >= 0 && chosen < frames.length - 1) entries.push([frames[chosen].line, 'chosen']);
  for (let i = frames.length - 2; i >= 0; i -= 1) entries.push([frames[i].line, 'caller']);
  markLines(entries);
}

function render() {
  if (!view) return;
  const { nav, list } = view;
  // The program alone needs no list.
  nav.hidden = frames.length < 2;
  if (nav.hidden) {
    list.replaceChildren();
    return;
  }
  /** @type {HTMLLIElement[]} */
  const items = [];
  const left = frames.length - LIST_HEAD - LIST_TAIL;
  for (let i = 0; i < frames.length; i += 1) {
    if (left > 0 && i === LIST_HEAD) {
      const gap = document.createElement('li');
      gap.className = 'call-stack-gap';
      gap.textContent = `… ${left.toLocaleString('el-GR')} ακόμη κλήσεις …`;
      items.push(gap);
      i += left - 1;
      continue;
    }
    items.push(item(i));
  }
  list.replaceChildren(...items);
  updateChoice();
  // The activation paused in is the last entry: keep it in sight in a long chain.
  list.lastElementChild?.scrollIntoView({ block: 'nearest' });
}

/** @param {number} index */
function item(index) {
  const frame = frames[index];
  const li = document.createElement('li');
  const button = document.createElement('button');
  button.type = 'button';
  button.setAttribute('data-frame', String(index));
  // Recursive calls share a name: the position in the chain tells them apart.
  const position = document.createElement('span');
  position.className = 'call-stack-position';
  position.textContent = `${index + 1}.`;
  const name = document.createElement('span');
  name.className = 'call-stack-name';
  name.textContent = frame.name;
  const line = document.createElement('span');
  line.className = 'call-stack-line';
  line.textContent = `γραμμή ${frame.line + 1}`;
  button.append(position, name, line);
  button.title = index === frames.length - 1 ? 'Η κλήση που εκτελείται' : 'Προβολή των μεταβλητών αυτής της κλήσης';
  li.append(button);
  return li;
}

function updateChoice() {
  if (!view) return;
  for (const button of view.list.querySelectorAll('button[data-frame]')) {
    const current = Number(button.getAttribute('data-frame')) === chosen;
    if (current) button.setAttribute('aria-current', 'true');
    else button.removeAttribute('aria-current');
  }
}
