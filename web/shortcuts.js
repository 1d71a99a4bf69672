// @ts-check
// Keys of the whole page (save, open, new, and the zoom of the code and the console), the zoom
// itself, kept with the other settings, and the document's title: the file's name with a mark
// while it has unsaved changes, which the desktop window shows as its own title.

import { readSetting, writeSetting } from './storage.js';

const ZOOM_KEY = 'vex.zoom';
/** Zoom levels as code font sizes of 12 to 32 px over the 16 px of the document. */
const ZOOM_LEVELS = [0.75, 0.875, 1, 1.125, 1.25, 1.5, 1.75, 2];
const PRODUCT = 'VEX';
const UNSAVED_MARK = '• ';

/**
 * @typedef {object} PageCommands
 * @property {HTMLElement} save pressed by Ctrl+S
 * @property {HTMLElement} open pressed by Ctrl+O
 * @property {HTMLElement} newProgram pressed by Ctrl+N
 * @property {() => boolean} blocked true while a modal dialog keeps the page's keys to itself
 */

/** @type {number} */
let zoom = 1;

/** The zoom of the code and the console, 1 for the document's own sizes. */
export function zoomLevel() {
  return zoom;
}

/**
 * Sets the zoom to the nearest level and keeps it. Announced as a resize: the working area
 * refits the console's lines and the gutters measure the new rows.
 * @param {number} value
 * @param {boolean} [keep] store the level (not when it was just read from the store)
 */
export function setZoom(value, keep = true) {
  if (!Number.isFinite(value)) return;
  let level = ZOOM_LEVELS[0];
  for (const candidate of ZOOM_LEVELS) if (Math.abs(candidate - value) < Math.abs(level - value)) level = candidate;
  zoom = level;
  document.documentElement.style.setProperty('--zoom', String(level));
  if (keep) writeSetting(ZOOM_KEY, String(level));
  window.dispatchEvent(new Event('resize'));
}

/** @param {-1 | 1} direction */
function stepZoom(direction) {
  const at = ZOOM_LEVELS.indexOf(zoom);
  const next = ZOOM_LEVELS[Math.min(ZOOM_LEVELS.length - 1, Math.max(0, at + direction))];
  if (next !== zoom) setZoom(next);
}

/**
 * The command of a key press with Ctrl (or ⌘), or null. Letters are read from the key's place
 * when the layout gives another alphabet's letter (Ctrl+S on a Greek layout reports "σ").
 * @param {KeyboardEvent} event
 * @returns {'save' | 'open' | 'new' | 'zoomIn' | 'zoomOut' | 'zoomReset' | null}
 */
export function commandOf(event) {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return null;
  const key = event.key;
  if (key === '+' || key === '=' || event.code === 'NumpadAdd') return 'zoomIn';
  if (key === '-' || event.code === 'NumpadSubtract') return 'zoomOut';
  if (key === '0' || event.code === 'Numpad0' || event.code === 'Digit0') return 'zoomReset';
  if (event.shiftKey) return null;
  const letter = /^[a-z]$/i.test(key) ? key.toLowerCase() : /^Key[A-Z]$/.test(event.code) ? event.code[3].toLowerCase() : '';
  return letter === 's' ? 'save' : letter === 'o' ? 'open' : letter === 'n' ? 'new' : null;
}

/**
 * Binds the page's keys and applies the stored zoom.
 * @param {PageCommands} commands
 */
export function bindPageKeys(commands) {
  const stored = readSetting(ZOOM_KEY);
  if (stored !== null && stored.trim() !== '') setZoom(Number(stored), false);
  document.addEventListener('keydown', (event) => {
    if (event.defaultPrevented || event.isComposing) return;
    const command = commandOf(event);
    if (!command) return;
    // The browser's own page zoom and file commands would act instead; a disabled button (a run
    // is on) ignores the press, as its click would.
    event.preventDefault();
    if (command === 'zoomIn') stepZoom(1);
    else if (command === 'zoomOut') stepZoom(-1);
    else if (command === 'zoomReset') setZoom(1);
    else if (!commands.blocked()) ({ save: commands.save, open: commands.open, new: commands.newProgram })[command].click();
  });
}

/**
 * The document's title: «• όνομα — VEX» with unsaved changes, «όνομα — VEX» without.
 * @param {string} name
 * @param {boolean} unsaved
 */
export function pageTitle(name, unsaved) {
  return `${unsaved ? UNSAVED_MARK : ''}${name} — ${PRODUCT}`;
}

/**
 * Keeps the title in step with the file: after every edit (each edit moves the position, which
 * the controller announces) and whenever the controller calls the returned function.
 * @param {() => { name: string, unsaved: boolean }} describe
 * @returns {() => void}
 */
export function bindTitle(describe) {
  const update = () => {
    const { name, unsaved } = describe();
    const title = pageTitle(name, unsaved);
    // Writing the same title would still reach the desktop window.
    if (document.title !== title) document.title = title;
  };
  document.addEventListener('vex:position', update);
  update();
  return update;
}
