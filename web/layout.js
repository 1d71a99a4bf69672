// @ts-check
// Arrangement of the working area: side by side or stacked, the divider between editor and
// console (pointer and keyboard), full screen, and the height of the working area, which fills
// the window down to the footer on wide screens.

import { readSetting, writeSetting } from './storage.js';
import { setSymbolText } from './glyphs.js';

const NARROW_WIDTH = 820;
const DIVIDER_TRACK = 18;
const KEY_STEP = 24;
const MIN_RATIO = 0.12;
const MAX_RATIO = 0.88;
const START_RATIO = 0.55;
const MIN_HEIGHT = 440;
const FOOTER_GAP = 38;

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

export function updateWorkspaceHeight() {
  if (window.innerWidth <= NARROW_WIDTH || !usable()) {
    workspace.style.removeProperty('--workspace-height');
    shell.style.removeProperty('--workspace-height');
    return;
  }
  const top = workspace.getBoundingClientRect().top + window.scrollY;
  const footerHeight = footer ? footer.getBoundingClientRect().height : 0;
  const available = window.innerHeight - top - footerHeight - FOOTER_GAP;
  const height = `${Math.max(MIN_HEIGHT, Math.round(available))}px`;
  workspace.style.setProperty('--workspace-height', height);
  shell.style.setProperty('--workspace-height', height);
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
