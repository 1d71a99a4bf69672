// @ts-check
// Line gutters of the code editor, the input-data editor and the console. Each logical line
// gets its number; every further visual row of a soft-wrapped line gets "&". The code gutter's
// rows are also the breakpoint buttons.
//
// Two costs are kept proportional to what changed or what is seen, so that a console of 100 000
// lines or a long program stays quick:
// - measuring wrapped lines takes a layout, so a gutter measures only the lines that changed
//   since its last rendering (a growing console measures only its new lines), and all of them
//   again only when the width or the font changes;
// - only the rows near the visible part of the area are built; the rows above them are one
//   spacer whose height is the sum of their visual rows.

import { changedLines, linesOf } from './text-lines.js';
import { MARKS_EVENT, lineMark } from './line-marks.js';

const BREAKPOINT_SET = (/** @type {number} */ line) => `Σημείο διακοπής στη γραμμή ${line + 1}. Κλικ για αφαίρεση`;
const BREAKPOINT_ADD = 'Κλικ για προσθήκη σημείου διακοπής';
/** Spoken before a marked row's own name. */
const MARK_WORDS = {
  paused: 'Η εκτέλεση είναι σε αυτή τη γραμμή. ',
  waiting: 'Η εκτέλεση είναι σε αυτή τη γραμμή. ',
  error: 'Σφάλμα σε αυτή τη γραμμή. ',
  caller: 'Κλήση σε εξέλιξη σε αυτή τη γραμμή. ',
  chosen: 'Η κλήση που προβάλλεται είναι σε αυτή τη γραμμή. ',
};
const FALLBACK_LINE_HEIGHT = 28;
/** Rows laid out to read the row pitch: enough that the engine's rounding shows in the total. */
const PITCH_ROWS = 1024;
/** Visual rows built beyond each edge of the visible part. */
const OVERSCAN = 12;

/**
 * @typedef {object} Gutter
 * @property {HTMLElement} area the text field or the console
 * @property {HTMLElement} gutter
 * @property {HTMLElement} content the block of rows, shifted with the area's scrolling
 * @property {HTMLElement} spacer stands for the rows above the built ones
 * @property {HTMLElement} rows the built rows
 * @property {HTMLElement} measurer
 * @property {boolean} isCode rows are breakpoint buttons
 * @property {boolean} isOutput the text is the console's shown text, not an editor value
 * @property {string} lastText
 * @property {number} lastWidth
 * @property {string} font the area's font at the last measuring
 * @property {string[]} lines logical lines at the last rendering
 * @property {number[]} counts visual rows of each logical line then
 * @property {Float64Array} starts visual row at which each line starts (one more entry: the total)
 * @property {number} rowHeight pixels of one visual row, as the rows are painted now
 * @property {number} pitch pixels of one visual row as the area lays its text out (measured)
 * @property {number[]} sized heights given to the console's blocks, by block
 * @property {number} padTop the area's top padding
 * @property {number} first first line built (−1: none)
 * @property {number} end line after the last one built
 * @property {boolean} scheduled an update waits for the next frame
 * @property {boolean} sizeDirty the area's size or layout may have changed since the last update
 * @property {number} tabStop the line whose row is in the Tab order (code gutter)
 * @property {number} plainFit columns of plain characters that surely fit in one row (0: the
 *   font does not draw them all at one advance)
 */

/**
 * @typedef {object} LineNumbersOptions
 * @property {HTMLTextAreaElement} code
 * @property {HTMLTextAreaElement} input
 * @property {HTMLElement} output
 * @property {HTMLElement} codeLines
 * @property {HTMLElement} inputLines
 * @property {HTMLElement} outputLines
 * @property {Set<number>} [breakpoints]
 * @property {(line: number) => void} [onToggleBreakpoint]
 */

/** @type {Gutter | null} */
let codeGutter = null;
/** @type {Set<number>} */
let marks = new Set();

/** @param {LineNumbersOptions} options */
export function initLineNumbers(options) {
  marks = options.breakpoints ?? new Set();
  const onToggle = options.onToggleBreakpoint ?? (() => {});

  const code = bind(options.code, options.codeLines, { isCode: true, isOutput: false });
  const input = bind(options.input, options.inputLines, { isCode: false, isOutput: false });
  const output = bind(options.output, options.outputLines, { isCode: false, isOutput: true });
  const all = [code, input, output];
  codeGutter = code;

  /** @param {Gutter} g */
  const schedule = (g) => {
    if (g.scheduled) return;
    g.scheduled = true;
    requestAnimationFrame(() => {
      g.scheduled = false;
      update(g, false);
    });
  };

  for (const g of all) {
    g.area.addEventListener('scroll', () => paint(g, g.area.scrollTop), { passive: true });
    if (!g.isOutput) g.area.addEventListener('input', () => schedule(g));
    new ResizeObserver(() => {
      g.sizeDirty = true;
      schedule(g);
    }).observe(g.area);
  }
  new MutationObserver(() => schedule(output)).observe(output.area, {
    childList: true,
    characterData: true,
    subtree: true,
  });

  const repaintCode = () => {
    update(code, false);
    paint(code, code.area.scrollTop, true);
  };
  document.addEventListener('vex:breakpoints', repaintCode);
  // A pause moves the mark: the built rows change their mark in place.
  document.addEventListener(MARKS_EVENT, () => {
    for (const row of /** @type {HTMLCollectionOf<HTMLElement>} */ (code.rows.children)) labelRow(row, Number(row.dataset.line));
  });
  // The caret moved, often with an edit: the gutters follow in the next frame, so that a
  // keystroke costs one layout, not one more inside its event.
  document.addEventListener('vex:position', () => {
    schedule(code);
    schedule(input);
  });
  // Layout changes come in bursts (a dragged divider): one update per frame is enough.
  document.addEventListener('vex:layout', () => {
    for (const g of all) {
      g.sizeDirty = true;
      schedule(g);
    }
  });
  // A font that arrives late (the code font is swapped in) changes every wrap.
  document.fonts?.addEventListener('loadingdone', () => {
    for (const g of all) update(g, true);
  });

  // Buttons whose handlers change texts or visibility without an edit event.
  const refreshAfter = ['tab-code', 'tab-input', 'open', 'format-code', 'new', 'glossa', 'pseudo', 'run', 'step-into', 'step-over'];
  for (const id of refreshAfter) {
    document.getElementById(id)?.addEventListener('click', () => {
      setTimeout(() => {
        for (const g of all) update(g, false);
      }, 0);
    });
  }

  bindBreakpointButtons(code, onToggle);
  for (const g of all) update(g, false);
}

/**
 * Where a line of the code editor stands: its top (from the top of the text, the top padding
 * included) and its height with its wrapped continuations; null when the gutter does not know it.
 * @param {number} line 0-based
 * @returns {{ top: number, height: number } | null}
 */
export function codeLineBox(line) {
  const g = codeGutter;
  if (g?.scheduled) update(g, false);
  if (!g || line < 0 || line >= g.counts.length) return null;
  return { top: g.padTop + g.starts[line] * g.rowHeight, height: g.counts[line] * g.rowHeight };
}

/**
 * @param {HTMLElement} area
 * @param {HTMLElement} gutter
 * @param {{ isCode: boolean, isOutput: boolean }} kind
 * @returns {Gutter}
 */
function bind(area, gutter, kind) {
  const content = document.createElement('div');
  content.className = 'line-numbers';
  const spacer = document.createElement('div');
  spacer.className = 'gutter-spacer';
  const rows = document.createElement('div');
  rows.className = 'gutter-rows';
  content.append(spacer, rows);
  gutter.replaceChildren(content);
  const measurer = document.createElement('div');
  measurer.className = 'vex-wrap-measurer';
  measurer.setAttribute('aria-hidden', 'true');
  document.body.append(measurer);
  return {
    area,
    gutter,
    content,
    spacer,
    rows,
    measurer,
    ...kind,
    lastText: '',
    lastWidth: -1,
    font: '',
    lines: [''],
    counts: [],
    starts: new Float64Array(1),
    rowHeight: FALLBACK_LINE_HEIGHT,
    pitch: FALLBACK_LINE_HEIGHT,
    sized: [],
    padTop: 0,
    first: -1,
    end: -1,
    scheduled: false,
    sizeDirty: true,
    tabStop: 0,
    plainFit: 0,
  };
}

/** @param {Gutter} g */
function shownText(g) {
  if (g.isOutput) return g.area.textContent ?? '';
  return /** @type {HTMLTextAreaElement} */ (g.area).value;
}

/**
 * Brings a gutter up to date with its area's text and width.
 * @param {Gutter} g
 * @param {boolean} remeasure measure every line again even if text and width are unchanged
 */
function update(g, remeasure) {
  const area = g.area;
  // Nothing to do without a new text or size: the caret moves often, and reading the area's
  // geometry would lay the page out.
  const text = shownText(g);
  if (!remeasure && !g.sizeDirty && text === g.lastText) return;
  if (area.hidden || area.clientWidth === 0) return; // brought up to date when shown
  g.sizeDirty = false;
  const scrollTop = area.scrollTop;
  const style = getComputedStyle(area);
  const width = Math.max(
    1,
    area.clientWidth - (parseFloat(style.paddingLeft) || 0) - (parseFloat(style.paddingRight) || 0),
  );
  const font = `${style.fontFamily}|${style.fontSize}|${style.fontWeight}|${style.letterSpacing}|${style.lineHeight}|${style.tabSize}`;
  let changed = false;
  let appended = false;
  if (remeasure || width !== g.lastWidth || font !== g.font) {
    const lines = text === g.lastText ? g.lines : linesOf(text);
    g.plainFit = plainFit(g, style, width);
    g.pitch = rowPitch(g, style, width);
    g.counts = measure(g, lines, style, width);
    g.lines = lines;
    g.lastWidth = width;
    g.font = font;
    changed = true;
  } else if (text !== g.lastText) {
    appended = text.startsWith(g.lastText);
    // A console cleared for a new run holds new blocks.
    if (!appended) g.sized = [];
    const next = appended ? appendedLines(g, text) : linesOf(text);
    const { from, oldEnd, newEnd } = changedLines(g.lines, next);
    const counts = measure(g, next.slice(from, newEnd), style, width);
    // An edit inside lines that keeps their number and their rows changes no row of the gutter.
    const sameRows = newEnd === oldEnd && counts.every((count, k) => count === g.counts[from + k]);
    if (!sameRows) g.counts = replaceSlice(g.counts, from, oldEnd, counts);
    g.lines = next;
    changed = !sameRows;
  }
  g.lastText = text;
  if (changed) {
    if (g.rowHeight !== g.pitch) {
      g.rowHeight = g.pitch;
      g.content.style.setProperty('--row-pitch', `${g.pitch}px`);
    }
    g.padTop = parseFloat(style.paddingTop) || 0;
    g.starts = startsOf(g.counts);
  }
  if (g.isOutput && changed) sizeBlocks(g, appended);
  paint(g, scrollTop, changed);
}

/**
 * Gives each console block (but the last, which grows) the height of its rows, so that a block
 * the browser skips while out of view takes exactly the room its text will take. A console kept
 * at its end stays there. Output that only grew leaves the blocks sized before alone.
 * @param {Gutter} g
 * @param {boolean} appended
 */
function sizeBlocks(g, appended) {
  const area = g.area;
  const blocks = /** @type {HTMLCollectionOf<HTMLElement>} */ (area.children);
  if (!appended || blocks.length < g.sized.length) g.sized = [];
  const atEnd = area.scrollTop + area.clientHeight >= area.scrollHeight - 2;
  let resized = false;
  for (let k = Math.max(0, g.sized.length - 1); k + 1 < blocks.length; k += 1) {
    const first = Number(blocks[k].dataset.first);
    const next = Number(blocks[k + 1].dataset.first);
    if (!(next > first) || next >= g.starts.length) continue;
    const height = (g.starts[next] - g.starts[first]) * g.rowHeight;
    if (g.sized[k] !== height) {
      blocks[k].style.containIntrinsicBlockSize = `auto ${height}px`;
      g.sized[k] = height;
      resized = true;
    }
  }
  if (resized && atEnd) area.scrollTop = area.scrollHeight;
}

/**
 * The lines of a text that extends the last one: only its tail is split.
 * @param {Gutter} g
 * @param {string} text
 */
function appendedLines(g, text) {
  const tail = text.slice(g.lastText.lastIndexOf('\n') + 1).split('\n');
  return g.lines.slice(0, Math.max(0, g.lines.length - 1)).concat(tail);
}

/**
 * A list with items [from, to) replaced; appending reuses the list. No argument spreading:
 * lists may hold a hundred thousand lines.
 * @template T
 * @param {T[]} list
 * @param {number} from
 * @param {number} to
 * @param {T[]} items
 * @returns {T[]}
 */
function replaceSlice(list, from, to, items) {
  if (to === list.length) {
    list.length = from;
    for (const item of items) list.push(item);
    return list;
  }
  return list.slice(0, from).concat(items, list.slice(to));
}

/**
 * Visual row at which each line starts, and the total after the last line.
 * @param {number[]} counts
 */
function startsOf(counts) {
  const starts = new Float64Array(counts.length + 1);
  for (let i = 0; i < counts.length; i += 1) starts[i + 1] = starts[i] + counts[i];
  return starts;
}

/**
 * The line that holds a visual row.
 * @param {Float64Array} starts
 * @param {number} row
 */
function lineAtRow(starts, row) {
  let low = 0;
  let high = starts.length - 2;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if (starts[mid] <= row) low = mid;
    else high = mid - 1;
  }
  return Math.max(0, low);
}

/**
 * Builds the rows near the visible part and shifts them with the area's scrolling.
 * @param {Gutter} g
 * @param {number} scrollTop
 * @param {boolean} [rebuild] the lines or the breakpoints changed: build the rows afresh
 */
function paint(g, scrollTop, rebuild = false) {
  g.content.style.transform = `translateY(${-scrollTop}px)`;
  const total = g.counts.length;
  if (total === 0) return;
  const height = g.area.clientHeight || 600;
  const topRow = Math.floor((scrollTop - g.padTop) / g.rowHeight) - OVERSCAN;
  const bottomRow = Math.ceil((scrollTop + height - g.padTop) / g.rowHeight) + OVERSCAN;
  const first = lineAtRow(g.starts, Math.max(0, topRow));
  let end = lineAtRow(g.starts, Math.max(0, bottomRow)) + 1;
  end = Math.min(total, end);
  if (!rebuild && first === g.first && end === g.end) return;

  const focused = g.isCode && g.rows.contains(document.activeElement) ? Number(/** @type {HTMLElement} */ (document.activeElement).dataset.line) : -1;
  g.first = first;
  g.end = end;
  g.spacer.style.height = `${g.starts[first] * g.rowHeight}px`;
  const fragment = document.createDocumentFragment();
  // The row in the Tab order is one the pupil can see: the first visible line, unless the focus
  // is on a row already.
  if (g.isCode && focused >= first && focused < end) {
    g.tabStop = focused;
  } else if (g.isCode) {
    const shownFirst = lineAtRow(g.starts, Math.max(0, Math.floor((scrollTop - g.padTop) / g.rowHeight)));
    const shownLast = lineAtRow(g.starts, Math.max(0, Math.floor((scrollTop + height - g.padTop - 1) / g.rowHeight)));
    if (g.tabStop < shownFirst || g.tabStop > shownLast || g.tabStop >= end) g.tabStop = Math.min(shownFirst, total - 1);
  }
  for (let line = first; line < end; line += 1) fragment.append(makeRow(g, line));
  g.rows.replaceChildren(fragment);
  if (focused >= 0) rowOf(g, focused)?.focus({ preventScroll: true });
}

/**
 * @param {Gutter} g
 * @param {number} line
 */
function makeRow(g, line) {
  const row = document.createElement('div');
  row.className = 'gutter-row';
  row.dataset.line = String(line);
  const number = document.createElement('div');
  number.className = 'gutter-visual-line';
  number.textContent = String(line + 1);
  row.append(number);
  for (let i = 1; i < g.counts[line]; i += 1) {
    const more = document.createElement('div');
    more.className = 'gutter-visual-line gutter-continuation';
    more.setAttribute('aria-hidden', 'true');
    more.textContent = '&';
    row.append(more);
  }
  if (g.isCode) {
    const mark = marks.has(line);
    row.classList.toggle('has-breakpoint', mark);
    row.setAttribute('role', 'button');
    row.tabIndex = line === g.tabStop ? 0 : -1;
    row.title = mark ? BREAKPOINT_SET(line) : BREAKPOINT_ADD;
    row.setAttribute('aria-pressed', String(mark));
    labelRow(row, line);
  }
  return row;
}

/**
 * A code gutter row's run mark and spoken name, which carries the line number the row shows.
 * @param {HTMLElement} row
 * @param {number} line
 */
function labelRow(row, line) {
  const name = marks.has(line) ? BREAKPOINT_SET(line) : `Γραμμή ${line + 1}. ${BREAKPOINT_ADD}`;
  const runMark = lineMark(line);
  if (runMark) {
    if (row.dataset.mark !== runMark) row.dataset.mark = runMark;
  } else if (row.dataset.mark) {
    delete row.dataset.mark;
  }
  const label = runMark ? MARK_WORDS[runMark] + name : name;
  if (row.getAttribute('aria-label') !== label) row.setAttribute('aria-label', label);
}

/**
 * @param {Gutter} g
 * @param {number} line
 * @returns {HTMLElement | null}
 */
function rowOf(g, line) {
  return g.rows.querySelector(`.gutter-row[data-line="${line}"]`);
}

/**
 * @param {Gutter} g
 * @param {(line: number) => void} onToggle
 */
function bindBreakpointButtons(g, onToggle) {
  /** @param {EventTarget | null} target */
  const rowAt = (target) =>
    target instanceof Element ? /** @type {HTMLElement | null} */ (target.closest('.gutter-row')) : null;
  g.gutter.addEventListener('click', (event) => {
    const row = rowAt(event.target);
    if (row) onToggle(Number(row.dataset.line));
  });
  // The gutter never scrolls itself (its rows follow the area): a focused row brings its line
  // into the area's view instead.
  g.gutter.addEventListener('scroll', () => {
    g.gutter.scrollTop = 0;
    g.gutter.scrollLeft = 0;
  });
  g.gutter.addEventListener('focusin', (event) => {
    const row = rowAt(event.target);
    if (!row) return;
    const line = Number(row.dataset.line);
    g.tabStop = line;
    if (revealLine(g, line)) {
      paint(g, g.area.scrollTop, true);
      rowOf(g, line)?.focus({ preventScroll: true });
    }
  });
  g.gutter.addEventListener('keydown', (event) => {
    const row = rowAt(event.target);
    if (!row) return;
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      onToggle(Number(row.dataset.line));
      return;
    }
    const step = event.key === 'ArrowDown' ? 1 : event.key === 'ArrowUp' ? -1 : 0;
    const line = Number(row.dataset.line) + step;
    if (step === 0 || line < 0 || line >= g.counts.length) return;
    event.preventDefault();
    // Bring the line into view (the rows follow the editor's scrolling), then focus its row.
    revealLine(g, line);
    g.tabStop = line;
    paint(g, g.area.scrollTop, true);
    rowOf(g, line)?.focus({ preventScroll: true });
  });
}

/**
 * Scrolls the area so that a whole line is in view.
 * @param {Gutter} g
 * @param {number} line
 * @returns {boolean} whether the area scrolled
 */
function revealLine(g, line) {
  const area = g.area;
  const top = g.padTop + g.starts[line] * g.rowHeight;
  const bottom = top + g.counts[line] * g.rowHeight;
  const before = area.scrollTop;
  if (top < area.scrollTop) area.scrollTop = top;
  else if (bottom > area.scrollTop + area.clientHeight) area.scrollTop = bottom - area.clientHeight;
  return area.scrollTop !== before;
}

/**
 * Counts the visual rows of each line, all measured in one batch.
 * @param {Gutter} g
 * @param {string[]} lines
 * @param {CSSStyleDeclaration} style
 * @param {number} width
 * @returns {number[]}
 */
function measure(g, lines, style, width) {
  /** @type {number[]} */
  const counts = new Array(lines.length).fill(1);
  // No glyph of the code font or its fallbacks is wider than two ems, so a line that short
  // cannot wrap: most console lines are never laid out here. Nor can a line of plain characters
  // that the font draws at one advance each, when it is shorter than a row.
  const fitting = Math.floor(width / (2 * (parseFloat(style.fontSize) || 16)));
  const tabSize = parseFloat(style.tabSize) || 8;
  const fragment = document.createDocumentFragment();
  /** @type {Array<[number, HTMLElement]>} */
  const blocks = [];
  for (let i = 0; i < lines.length; i += 1) {
    const line = lines[i];
    if (line.length <= fitting) continue;
    if (g.plainFit > 0 && line.length <= g.plainFit && PLAIN_LINE.test(line) && plainColumns(line, tabSize) <= g.plainFit) continue;
    const block = document.createElement('div');
    block.className = 'vex-measured-line';
    block.textContent = line;
    blocks.push([i, block]);
    fragment.append(block);
  }
  if (blocks.length === 0) return counts;
  const m = g.measurer;
  setMeasurer(m, style, width);
  const lineHeight = parseFloat(style.lineHeight) || FALLBACK_LINE_HEIGHT;
  m.replaceChildren(fragment);
  for (const [i, block] of blocks) {
    counts[i] = Math.max(1, Math.round(block.getBoundingClientRect().height / lineHeight));
  }
  m.replaceChildren();
  return counts;
}

/**
 * The height of one row as the area lays its text out. A line height such as 27.2 px is laid out
 * in the engine's own units, a little off the nominal value: rows placed at the nominal pitch
 * drift by a line every few thousand lines, so the pitch is read from a block of laid-out rows.
 * @param {Gutter} g
 * @param {CSSStyleDeclaration} style
 * @param {number} width
 */
function rowPitch(g, style, width) {
  const nominal = parseFloat(style.lineHeight) || FALLBACK_LINE_HEIGHT;
  const m = g.measurer;
  setMeasurer(m, style, width);
  const block = document.createElement('div');
  block.className = 'vex-measured-line';
  block.textContent = '0\n'.repeat(PITCH_ROWS - 1) + '0';
  m.replaceChildren(block);
  const height = block.getBoundingClientRect().height;
  m.replaceChildren();
  const pitch = height / PITCH_ROWS;
  return pitch > 0 && Math.abs(pitch - nominal) < 1 ? pitch : nominal;
}

/**
 * Gives the measurer the area's text width and font.
 * @param {HTMLElement} m
 * @param {CSSStyleDeclaration} style
 * @param {number} width
 */
function setMeasurer(m, style, width) {
  m.style.width = `${width}px`;
  m.style.fontFamily = style.fontFamily;
  m.style.fontSize = style.fontSize;
  m.style.fontWeight = style.fontWeight;
  m.style.letterSpacing = style.letterSpacing;
  // As a factor of the font size, as the areas give it: a line height in pixels is rounded to
  // the engine's units along another path, and the rows would not add up as the area's do.
  const factor = parseFloat(style.lineHeight) / parseFloat(style.fontSize);
  m.style.lineHeight = Number.isFinite(factor) && factor > 0 ? String(factor) : style.lineHeight;
  m.style.tabSize = style.tabSize;
}

// Characters the code font is expected to draw at one and the same advance: ASCII, the Greek
// letters with their accents, guillemets, ellipsis, arrows and the comparison signs. Checked
// against the font in use before it is relied on (plainFit).
const PLAIN_RANGES = [
  [0x20, 0x7e], [0xab, 0xab], [0xb7, 0xb7], [0xbb, 0xbb], [0x386, 0x386], [0x388, 0x38a],
  [0x38c, 0x38c], [0x38e, 0x3a1], [0x3a3, 0x3ce], [0x2026, 0x2026], [0x2190, 0x2193],
  [0x2260, 0x2260], [0x2264, 0x2265],
];
const hex = (/** @type {number} */ code) => `\\u${code.toString(16).padStart(4, '0')}`;
const PLAIN_LINE = new RegExp(`^[\\t${PLAIN_RANGES.map(([a, b]) => `${hex(a)}-${hex(b)}`).join('')}]*$`);
const PLAIN_SAMPLE = PLAIN_RANGES.map(([a, b]) => Array.from({ length: b - a + 1 }, (_, k) => String.fromCharCode(a + k)).join('')).join('');

/**
 * Columns of a line of plain characters: one each, a tab at most its tab size.
 * @param {string} line
 * @param {number} tabSize
 */
function plainColumns(line, tabSize) {
  let columns = line.length;
  for (let i = line.indexOf('\t'); i >= 0; i = line.indexOf('\t', i + 1)) columns += tabSize - 1;
  return columns;
}

/**
 * How many columns of plain characters surely fit in one row of the area: two fewer than a row
 * holds, so that rounding and the caret's room never matter. 0 when the area's font does not
 * draw every plain character at the advance of a digit (then every long line is measured).
 * @param {Gutter} g
 * @param {CSSStyleDeclaration} style
 * @param {number} width
 */
function plainFit(g, style, width) {
  const m = g.measurer;
  setMeasurer(m, style, width);
  const sample = document.createElement('span');
  sample.className = 'vex-measured-sample';
  sample.textContent = PLAIN_SAMPLE;
  const digits = document.createElement('span');
  digits.className = 'vex-measured-sample';
  digits.textContent = '0'.repeat(PLAIN_SAMPLE.length);
  m.replaceChildren(sample, digits);
  const sampleWidth = sample.getBoundingClientRect().width;
  const digitsWidth = digits.getBoundingClientRect().width;
  m.replaceChildren();
  const advance = digitsWidth / PLAIN_SAMPLE.length;
  if (!(advance > 0) || Math.abs(sampleWidth - digitsWidth) > 0.5) return 0;
  return Math.max(0, Math.floor(width / advance) - 2);
}
