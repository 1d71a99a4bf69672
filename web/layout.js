// @ts-check
// Arrangement of the working area: side by side or stacked, the divider between editor and
// console (pointer and keyboard), full screen, and the height of the working area, which fills
// the window down to the footer on wide screens. Also what keeps every control in reach at any
// window size: the toolbar gathers the tools that do not fit into its «⋯» menu, and the console
// claims the room its run controls and eight lines of output need.

import { readSetting, writeSetting } from './storage.js';
import { setSymbolText } from './glyphs.js';

const NARROW_WIDTH = 820;
const DIVIDER_TRACK = 18;
const KEY_STEP = 24;
const MIN_RATIO = 0.12;
const MAX_RATIO = 0.88;
const START_RATIO = 0.55;
const MIN_HEIGHT = 440;
const FOOTER_GAP = 14;
/** The editor's least share of the width beside the console when the console claims room. */
const MIN_EDITOR_SHARE = 0.4;
/** Lines of output the stacked console always shows, and code lines the editor keeps above it. */
const CONSOLE_LINES = 8;
const EDITOR_LINES = 5;

/**
 * @param {string} id
 * @returns {HTMLElement}
 */
function byId(id) {
  const element = document.getElementById(id);
  if (!element) throw new Error(`Program error: missing #${id}`);
  return element;
}

const workspace = byId('workspace');
const shell = byId('workspace-shell');
const divider = byId('workspace-divider');
const layoutButton = byId('layout-toggle');
const fullscreenButton = byId('fullscreen-toggle');
const footer = document.querySelector('footer');
const toolbar = /** @type {HTMLElement} */ (document.querySelector('.toolbar'));
const tools = /** @type {HTMLElement} */ (document.querySelector('.tools'));
const moreBox = /** @type {HTMLElement} */ (document.querySelector('.tools-more'));
const moreButton = byId('tools-more');
const menu = byId('tools-menu');
const editorPanel = /** @type {HTMLElement} */ (document.querySelector('.editor-panel'));
const consolePanel = /** @type {HTMLElement} */ (document.querySelector('.console-panel'));
const actions = /** @type {HTMLElement} */ (document.querySelector('.actions'));
const output = byId('output');
const outputView = byId('output-view');
const traceScroll = byId('trace-scroll');
const code = byId('code');
const inputData = byId('input-data');

let splitRatio = START_RATIO;
let stacked = false;
/** @type {number | null} */
let dragPointer = null;

/** True when no panel is expanded: only then do the divider and the height rule apply. */
export function usable() {
  return !workspace.classList.contains('panel-code-only') && !workspace.classList.contains('panel-output-only');
}

export function layoutChanged() {
  document.dispatchEvent(new Event('vex:layout'));
}

/** At narrow widths both arrangements stand in one column, so the divider moves vertically. */
function movesVertically() {
  return stacked || window.innerWidth <= NARROW_WIDTH;
}

function writeSplit() {
  workspace.style.setProperty('--split', `${(splitRatio * 100).toFixed(4)}%`);
  divider.setAttribute('aria-valuenow', String(Math.round(splitRatio * 100)));
}

/** @param {number} value */
export function setSplitRatio(value) {
  if (!Number.isFinite(value)) return;
  splitRatio = Math.min(MAX_RATIO, Math.max(MIN_RATIO, value));
  writeSplit();
  layoutChanged();
}

/**
 * @param {number} x pointer position in window coordinates
 * @param {number} y
 */
export function setSplitFromPosition(x, y) {
  const rect = workspace.getBoundingClientRect();
  const vertical = movesVertically();
  const available = (vertical ? rect.height : rect.width) - DIVIDER_TRACK;
  if (available <= 0) return;
  const position = vertical ? y - rect.top : x - rect.left;
  const minimum = Math.min(vertical ? 90 : 120, Math.max(35, available * 0.2));
  const low = minimum / available;
  const ratio = (position - DIVIDER_TRACK / 2) / available;
  setSplitRatio(Math.min(1 - low, Math.max(low, ratio)));
}

/**
 * Pixels an element takes beyond a number of text lines of an area inside it: the element's
 * height less the area's inner height, plus the area's padding.
 * @param {HTMLElement} panel
 * @param {HTMLElement} area
 * @param {number} lines
 */
function heightForLines(panel, area, lines) {
  const style = getComputedStyle(area);
  const padding = (parseFloat(style.paddingTop) || 0) + (parseFloat(style.paddingBottom) || 0);
  const lineHeight = parseFloat(style.lineHeight) || 28;
  const chrome = panel.getBoundingClientRect().height - (area.clientHeight || area.getBoundingClientRect().height);
  return Math.ceil(chrome + padding + lines * lineHeight);
}

/** Width of the run controls on one row, from their own widths (they never wrap their text). */
function actionsRowWidth() {
  const style = getComputedStyle(actions);
  const gap = parseFloat(style.columnGap) || 0;
  const shown = [...actions.children].filter((child) => child instanceof HTMLElement && child.offsetWidth > 0);
  let width = (parseFloat(style.paddingLeft) || 0) + (parseFloat(style.paddingRight) || 0) + gap * Math.max(0, shown.length - 1);
  for (const child of shown) width += child.getBoundingClientRect().width;
  // The panel's borders, and a pixel for rounding.
  return Math.ceil(width + 3);
}

/** The width the console claims beside the editor (0: none). */
let consoleClaim = 0;

/**
 * The console's least size. Side by side it claims the width that keeps its run controls on one
 * row, as long as the editor keeps its share beside it; stacked, the height of its controls and
 * eight lines of output.
 * @param {boolean} keepClaim the window is unchanged: the claim may grow but never shrinks, so
 *   labels that change with the run (Παύση, Συνέχεια) never move the panels back and forth
 * @returns {number} the stacked arrangement's least height of the whole area (0 side by side)
 */
function fitConsole(keepClaim) {
  const oneColumn = stacked || window.innerWidth <= NARROW_WIDTH;
  if (oneColumn || !usable()) {
    consoleClaim = 0;
  } else {
    const most = (workspace.getBoundingClientRect().width - DIVIDER_TRACK) * (1 - MIN_EDITOR_SHARE);
    const need = actionsRowWidth();
    const claim = need <= most ? need : 0;
    consoleClaim = keepClaim && consoleClaim <= most ? Math.max(claim, consoleClaim) : claim;
  }
  workspace.style.setProperty('--console-min', `${consoleClaim}px`);
  if (!oneColumn || !usable()) {
    workspace.style.setProperty('--console-min-height', '0px');
    return 0;
  }
  // Eight lines of output, or eight rows of the trace table when that is the view shown.
  const consoleHeight = heightForLines(consolePanel, outputView.hidden ? traceScroll : output, CONSOLE_LINES);
  workspace.style.setProperty('--console-min-height', `${consoleHeight}px`);
  const editor = code.hidden ? inputData : code;
  return consoleHeight + DIVIDER_TRACK + heightForLines(editorPanel, editor, EDITOR_LINES);
}

/** @param {boolean} [keepClaim] see fitConsole */
export function updateWorkspaceHeight(keepClaim = false) {
  const least = fitConsole(keepClaim);
  if (window.innerWidth <= NARROW_WIDTH || !usable()) {
    workspace.style.removeProperty('--workspace-height');
    shell.style.removeProperty('--workspace-height');
    return;
  }
  const top = workspace.getBoundingClientRect().top + window.scrollY;
  const footerHeight = footer ? footer.getBoundingClientRect().height : 0;
  const available = window.innerHeight - top - footerHeight - FOOTER_GAP;
  // A low window scrolls the page rather than squeeze the stacked console below its lines.
  const height = `${Math.max(MIN_HEIGHT, least, Math.round(available))}px`;
  workspace.style.setProperty('--workspace-height', height);
  shell.style.setProperty('--workspace-height', height);
}

// ---- The toolbar's «⋯» menu ----------------------------------------------------------------

const toolsObserver = new MutationObserver(() => fitToolbar());
let refitWhenClosed = false;

/** Buttons of the tools group in their order: those on the toolbar, then those in the menu. */
function toolButtons() {
  return /** @type {HTMLButtonElement[]} */ ([...tools.children, ...menu.children].filter(
    (child) => child instanceof HTMLButtonElement,
  ));
}

/**
 * Puts on the toolbar as many tools as fit on its row, in their order; the rest go, in the same
 * order, into the menu. A button keeps its id and handlers wherever it stands, so shortcuts and
 * the controller find it as before. Any button added to the tools group takes part.
 */
export function fitToolbar() {
  // An open menu stays as the user opened it; the toolbar is fitted again once it closes.
  if (menu.matches(':popover-open')) {
    refitWhenClosed = true;
    return;
  }
  refitWhenClosed = false;
  const buttons = toolButtons();
  const focused = document.activeElement;
  tools.append(...buttons.filter((button) => button.parentElement === menu));
  moreBox.hidden = true;
  toolbar.classList.add('toolbar-measuring');
  const overflows = () => toolbar.scrollWidth > toolbar.clientWidth;
  if (overflows()) {
    moreBox.hidden = false;
    for (let k = buttons.length - 1; k >= 0 && overflows(); k -= 1) menu.prepend(buttons[k]);
  }
  toolbar.classList.remove('toolbar-measuring');
  // The moves above are not news for the observer of added tools.
  toolsObserver.takeRecords();
  // A focused tool that moved into the closed menu leaves the keyboard on the menu's button.
  if (focused instanceof HTMLElement && menu.contains(focused)) moreButton.focus({ preventScroll: true });
}

/** @param {number} step +1 or −1 through the menu's buttons, 0 for the first */
function focusMenuButton(step) {
  const buttons = toolButtons().filter((button) => button.parentElement === menu && !button.disabled);
  if (buttons.length === 0) return;
  const at = buttons.indexOf(/** @type {HTMLButtonElement} */ (document.activeElement));
  const next = step === 0 || at < 0 ? 0 : (at + step + buttons.length) % buttons.length;
  buttons[next].focus();
}

/** Under its button, right edges aligned, before it is first drawn. */
function placeMenu() {
  const anchor = moreButton.getBoundingClientRect();
  menu.style.setProperty('top', `${Math.round(anchor.bottom + 4)}px`);
  menu.style.setProperty('right', `${Math.round(Math.max(8, document.documentElement.clientWidth - anchor.right))}px`);
}

function bindMenu() {
  menu.addEventListener('beforetoggle', (event) => {
    const open = /** @type {ToggleEvent} */ (event).newState === 'open';
    moreButton.setAttribute('aria-expanded', String(open));
    if (open) placeMenu();
  });
  menu.addEventListener('toggle', (event) => {
    if (/** @type {ToggleEvent} */ (event).newState === 'open') {
      focusMenuButton(0);
    } else {
      if (document.activeElement === document.body || menu.contains(document.activeElement)) {
        moreButton.focus({ preventScroll: true });
      }
      if (refitWhenClosed) fitToolbar();
    }
  });
  menu.addEventListener('keydown', (event) => {
    const step = { ArrowDown: 1, ArrowRight: 1, ArrowUp: -1, ArrowLeft: -1 }[event.key];
    if (step !== undefined) {
      event.preventDefault();
      focusMenuButton(step);
    } else if (event.key === 'Escape') {
      // The popover closes itself on Escape too; this keeps the key from other handlers.
      event.preventDefault();
      menu.hidePopover();
    }
  });
  // A chosen tool closes the menu after its own handler has run.
  menu.addEventListener('click', (event) => {
    if (event.target instanceof Element && event.target.closest('button') && menu.matches(':popover-open')) menu.hidePopover();
  });
  // A toolbar of another height moves the working area, which fills the window below it.
  let toolbarHeight = -1;
  new ResizeObserver(() => {
    fitToolbar();
    const height = toolbar.getBoundingClientRect().height;
    if (height === toolbarHeight) return;
    toolbarHeight = height;
    updateWorkspaceHeight();
    layoutChanged();
  }).observe(toolbar);
  toolsObserver.observe(tools, { childList: true });
}

function afterNextFrame() {
  requestAnimationFrame(() => {
    updateWorkspaceHeight();
    layoutChanged();
  });
}

/** @param {boolean} vertical true for the stacked arrangement */
export function setLayout(vertical) {
  stacked = Boolean(vertical);
  workspace.classList.toggle('layout-vertical', stacked);
  writeSplit();
  // The button offers the other arrangement. Its name is its visible words (what a user of
  // speech input says); the tooltip, read as its description, says more.
  setSymbolText(layoutButton, stacked ? '▥' : '▤', stacked ? 'Δίπλα δίπλα' : 'Πάνω κάτω');
  layoutButton.title = stacked ? 'Οριζόντια διάταξη (δίπλα δίπλα)' : 'Κατακόρυφη διάταξη (πάνω κάτω)';
  layoutButton.setAttribute('aria-pressed', String(stacked));
  divider.setAttribute('aria-orientation', stacked ? 'horizontal' : 'vertical');
  writeSetting('vex.layout', stacked ? 'vertical' : 'horizontal');
  afterNextFrame();
}

export function updateFullscreen() {
  const full = Boolean(document.fullscreenElement);
  setSymbolText(fullscreenButton, '⛶', full ? 'Έξοδος από πλήρη οθόνη' : 'Πλήρης οθόνη');
  const label = full ? 'Έξοδος από πλήρη οθόνη (Esc)' : 'Πλήρης οθόνη';
  fullscreenButton.title = label;
  fullscreenButton.setAttribute('aria-label', label);
  fullscreenButton.setAttribute('aria-pressed', String(full));
  afterNextFrame();
}

function fullscreenRefused() {
  fullscreenButton.title = 'Ο browser δεν επέτρεψε την πλήρη οθόνη';
}

function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
    return;
  }
  const root = document.documentElement;
  if (typeof root.requestFullscreen !== 'function') {
    fullscreenRefused();
    return;
  }
  try {
    root.requestFullscreen().catch(fullscreenRefused);
  } catch {
    fullscreenRefused();
  }
}

/** @param {PointerEvent} [event] */
function endDrag(event) {
  if (dragPointer === null || (event && event.pointerId !== dragPointer)) return;
  const pointer = dragPointer;
  dragPointer = null;
  try {
    if (divider.hasPointerCapture(pointer)) divider.releasePointerCapture(pointer);
  } catch {
    // The capture may already be gone with the element's geometry; the drag has ended anyway.
  }
}

function bindDivider() {
  divider.addEventListener('pointerdown', (event) => {
    if (!usable() || event.button !== 0) return;
    dragPointer = event.pointerId;
    try {
      divider.setPointerCapture(event.pointerId);
    } catch {
      // Document-level listeners keep the drag going without the capture.
    }
    setSplitFromPosition(event.clientX, event.clientY);
    event.preventDefault();
  });
  // On the document, so a drag survives a capture lost while the grid resizes under it.
  document.addEventListener('pointermove', (event) => {
    if (dragPointer === null || event.pointerId !== dragPointer) return;
    setSplitFromPosition(event.clientX, event.clientY);
    event.preventDefault();
  });
  document.addEventListener('pointerup', endDrag);
  document.addEventListener('pointercancel', endDrag);
  window.addEventListener('blur', () => endDrag());

  divider.addEventListener('keydown', (event) => {
    let step = 0;
    switch (event.key) {
      case 'Home':
        event.preventDefault();
        setSplitRatio(0.5);
        return;
      case 'ArrowLeft':
      case 'ArrowUp':
        step = -KEY_STEP;
        break;
      case 'ArrowRight':
      case 'ArrowDown':
        step = KEY_STEP;
        break;
      default:
        return;
    }
    event.preventDefault();
    const rect = workspace.getBoundingClientRect();
    const length = Math.max(1, (movesVertically() ? rect.height : rect.width) - DIVIDER_TRACK);
    setSplitRatio(splitRatio + step / length);
  });
  divider.addEventListener('dblclick', () => setSplitRatio(0.5));
}

function start() {
  bindDivider();
  bindMenu();
  // Texts of the run controls change with the run (Συνέχεια, Παύση, the step interval).
  const actionsObserver = new ResizeObserver(() => updateWorkspaceHeight(true));
  for (const child of actions.children) actionsObserver.observe(child);
  layoutButton.addEventListener('click', () => setLayout(!stacked));
  fullscreenButton.addEventListener('click', toggleFullscreen);
  document.addEventListener('fullscreenchange', updateFullscreen);
  window.addEventListener('resize', () => {
    updateWorkspaceHeight();
    layoutChanged();
  });
  // Expanding or restoring a panel (the controller's classes) changes which height rule holds.
  let expanded = !usable();
  new MutationObserver(() => {
    if (expanded === !usable()) return;
    expanded = !usable();
    afterNextFrame();
  }).observe(workspace, { attributes: true, attributeFilter: ['class'] });

  setLayout(readSetting('vex.layout') === 'vertical');
  updateFullscreen();
}

start();
