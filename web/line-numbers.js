// @ts-check
// Line gutters of the code editor, the input-data editor and the console. Each logical line
// gets its number; every further visual row of a soft-wrapped line gets "&". The code gutter's
// rows are also the breakpoint buttons.
//
// Measuring wrapped lines costs a layout, so a gutter re-measures only the lines that changed
// since its last rendering (a console that grows measures only its new lines); the whole text is
// measured again only when the width or the font changes.

const BREAKPOINT_SET = (/** @type {number} */ line) => `Σημείο διακοπής στη γραμμή ${line + 1}. Κλικ για αφαίρεση`;
const BREAKPOINT_ADD = 'Κλικ για προσθήκη σημείου διακοπής';
const FALLBACK_LINE_HEIGHT = 28;

/**
 * @typedef {object} Gutter
 * @property {HTMLElement} area the text field or the console
 * @property {HTMLElement} gutter
 * @property {HTMLElement} content the block of rows, shifted with the area's scrolling
 * @property {HTMLElement} measurer
 * @property {boolean} isCode rows are breakpoint buttons
 * @property {boolean} isOutput the text is the console's shown text, not an editor value
 * @property {string} lastText
 * @property {number} lastWidth
 * @property {string[]} lines logical lines at the last rendering
 * @property {number[]} counts visual rows of each logical line then
 * @property {HTMLElement[]} rows one row block per logical line
 * @property {boolean[]} marked breakpoint state drawn on each row (code gutter)
 * @property {boolean} scheduled an update waits for the next frame
 * @property {string} font the area's font at the last measuring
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

/** @param {LineNumbersOptions} options */
export function initLineNumbers(options) {
  const breakpoints = options.breakpoints ?? new Set();
  const onToggle = options.onToggleBreakpoint ?? (() => {});

  const code = bind(options.code, options.codeLines, { isCode: true, isOutput: false });
  const input = bind(options.input, options.inputLines, { isCode: false, isOutput: false });
  const output = bind(options.output, options.outputLines, { isCode: false, isOutput: true });
  const all = [code, input, output];

  /** @param {Gutter} g */
  const schedule = (g) => {
    if (g.scheduled) return;
    g.scheduled = true;
    requestAnimationFrame(() => {
      g.scheduled = false;
      update(g, breakpoints, false);
    });
  };

  for (const g of all) {
    g.area.addEventListener('scroll', () => shift(g), { passive: true });
    if (!g.isOutput) g.area.addEventListener('input', () => schedule(g));
    new ResizeObserver(() => schedule(g)).observe(g.area);
  }
  new MutationObserver(() => schedule(output)).observe(output.area, {
    childList: true,
    characterData: true,
    subtree: true,
  });

  document.addEventListener('vex:breakpoints', () => {
    update(code, breakpoints, false);
    drawMarks(code, breakpoints);
  });
  document.addEventListener('vex:position', () => {
    update(code, breakpoints, false);
    update(input, breakpoints, false);
  });
  // Layout changes come in bursts (a dragged divider): one update per frame is enough.
  document.addEventListener('vex:layout', () => {
    for (const g of all) schedule(g);
  });
  // A font that arrives late (the code font is swapped in) changes every wrap.
  if (document.fonts) {
    document.fonts.addEventListener('loadingdone', () => {
      for (const g of all) update(g, breakpoints, true);
    });
  }

  // Buttons whose handlers change texts or visibility without an edit event.
  const refreshAfter = ['tab-code', 'tab-input', 'open', 'format-code', 'new', 'glossa', 'pseudo', 'run', 'step-into', 'step-over'];
  for (const id of refreshAfter) {
    document.getElementById(id)?.addEventListener('click', () => {
      setTimeout(() => {
        for (const g of all) update(g, breakpoints, false);
      }, 0);
    });
  }

  bindBreakpointButtons(code, onToggle);
  for (const g of all) update(g, breakpoints, false);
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
  gutter.replaceChildren(content);
  const measurer = document.createElement('div');
  measurer.className = 'vex-wrap-measurer';
  measurer.setAttribute('aria-hidden', 'true');
  document.body.append(measurer);
  return {
    area,
    gutter,
    content,
    measurer,
    ...kind,
    lastText: '',
    lastWidth: -1,
    lines: [],
    counts: [],
    rows: [],
    marked: [],
    scheduled: false,
    font: '',
  };
}

/** @param {Gutter} g */
function shownText(g) {
  if (g.isOutput) return g.area.textContent ?? '';
  return /** @type {HTMLTextAreaElement} */ (g.area).value;
}

/** @param {Gutter} g */
function shift(g) {
  g.content.style.transform = `translateY(${-g.area.scrollTop}px)`;
}

/**
 * Brings a gutter up to date with its area's text and width.
 * @param {Gutter} g
 * @param {Set<number>} breakpoints
 * @param {boolean} remeasure measure every line again even if text and width are unchanged
 */
function update(g, breakpoints, remeasure) {
  const area = g.area;
  if (area.hidden || area.clientWidth === 0) return; // brought up to date when shown
  const style = getComputedStyle(area);
  const width = Math.max(
    1,
    area.clientWidth - (parseFloat(style.paddingLeft) || 0) - (parseFloat(style.paddingRight) || 0),
  );
  const font = `${style.fontFamily}|${style.fontSize}|${style.fontWeight}|${style.letterSpacing}|${style.lineHeight}|${style.tabSize}`;
  const text = shownText(g);
  if (remeasure || width !== g.lastWidth || font !== g.font) {
    remeasureAll(g, text.split('\n'), style, width, breakpoints);
    g.lastWidth = width;
    g.font = font;
  } else if (text !== g.lastText) {
    const next = text.startsWith(g.lastText) ? appendedLines(g, text) : text.split('\n');
    const { from, oldEnd, newEnd } = changedRange(g.lines, next);
    rebuildRange(g, next, from, oldEnd, newEnd, style, width, breakpoints);
  }
  g.lastText = text;
  shift(g);
}

/**
 * The lines of a text that extends the last one: only its tail is split.
 * @param {Gutter} g
 * @param {string} text
 */
function appendedLines(g, text) {
  const keep = Math.max(0, g.lines.length - 1);
  const tailStart = g.lastText.lastIndexOf('\n') + 1;
  const tail = text.slice(tailStart).split('\n');
  return g.lines.slice(0, keep).concat(tail);
}

/**
 * The range of lines that differ: old lines [from, oldEnd) became new lines [from, newEnd).
 * @param {string[]} before
 * @param {string[]} after
 */
export function changedRange(before, after) {
  const shortest = Math.min(before.length, after.length);
  let from = 0;
  while (from < shortest && before[from] === after[from]) from += 1;
  let tail = 0;
  while (
    tail < shortest - from &&
    before[before.length - 1 - tail] === after[after.length - 1 - tail]
  ) {
    tail += 1;
  }
  return { from, oldEnd: before.length - tail, newEnd: after.length - tail };
}

/**
 * Measures every line again (new width or font). Rows whose count of visual rows changed get
 * their continuation marks adjusted; the rows themselves stay.
 * @param {Gutter} g
 * @param {string[]} lines
 * @param {CSSStyleDeclaration} style
 * @param {number} width
 * @param {Set<number>} breakpoints
 */
function remeasureAll(g, lines, style, width, breakpoints) {
  if (lines.length !== g.lines.length || lines.some((line, i) => line !== g.lines[i])) {
    for (const row of g.rows) row.remove();
    g.rows = [];
    g.counts = [];
    g.marked = [];
    g.lines = [];
    rebuildRange(g, lines, 0, 0, lines.length, style, width, breakpoints);
    return;
  }
  const counts = measure(g, lines, style, width);
  for (let i = 0; i < counts.length; i += 1) {
    if (counts[i] === g.counts[i]) continue;
    const row = g.rows[i];
    while (row.childElementCount > counts[i]) row.lastElementChild?.remove();
    for (let n = row.childElementCount; n < counts[i]; n += 1) row.append(continuation());
    g.counts[i] = counts[i];
  }
}

function continuation() {
  const more = document.createElement('div');
  more.className = 'gutter-visual-line gutter-continuation';
  more.setAttribute('aria-hidden', 'true');
  more.textContent = '&';
  return more;
}

/**
 * Replaces the rows of old lines [from, oldEnd) by rows for new lines [from, newEnd).
 * @param {Gutter} g
 * @param {string[]} lines the whole new list of lines
 * @param {number} from
 * @param {number} oldEnd
 * @param {number} newEnd
 * @param {CSSStyleDeclaration} style
 * @param {number} width
 * @param {Set<number>} breakpoints
 */
function rebuildRange(g, lines, from, oldEnd, newEnd, style, width, breakpoints) {
  const changed = lines.slice(from, newEnd);
  const counts = measure(g, changed, style, width);
  const fragment = document.createDocumentFragment();
  /** @type {HTMLElement[]} */
  const rows = [];
  /** @type {boolean[]} */
  const marked = [];
  for (let i = 0; i < changed.length; i += 1) {
    const line = from + i;
    const mark = g.isCode && breakpoints.has(line);
    const row = makeRow(g, line, counts[i], mark);
    rows.push(row);
    marked.push(mark);
    fragment.append(row);
  }
  for (let i = from; i < oldEnd; i += 1) g.rows[i].remove();
  const after = g.rows[oldEnd] ?? null;
  g.content.insertBefore(fragment, after);

  g.rows.splice(from, oldEnd - from, ...rows);
  g.counts.splice(from, oldEnd - from, ...counts);
  g.marked.splice(from, oldEnd - from, ...marked);
  g.lines = lines;

  // Lines after an inserted or removed block moved: renumber their rows.
  if (newEnd !== oldEnd) {
    for (let line = newEnd; line < g.rows.length; line += 1) {
      const row = g.rows[line];
      row.dataset.line = String(line);
      /** @type {HTMLElement} */ (row.firstChild).textContent = String(line + 1);
      if (g.isCode) {
        const mark = breakpoints.has(line);
        g.marked[line] = mark;
        labelRow(row, line, mark);
      }
    }
  }
  if (g.isCode) keepOneTabStop(g);
}

/**
 * @param {Gutter} g
 * @param {number} line
 * @param {number} visualRows
 * @param {boolean} mark
 */
function makeRow(g, line, visualRows, mark) {
  const row = document.createElement('div');
  row.className = 'gutter-row';
  row.dataset.line = String(line);
  const number = document.createElement('div');
  number.className = 'gutter-visual-line';
  number.textContent = String(line + 1);
  row.append(number);
  for (let i = 1; i < visualRows; i += 1) row.append(continuation());
  if (g.isCode) {
    row.setAttribute('role', 'button');
    row.tabIndex = -1;
    labelRow(row, line, mark);
  }
  return row;
}

/**
 * @param {HTMLElement} row
 * @param {number} line
 * @param {boolean} mark
 */
function labelRow(row, line, mark) {
  row.classList.toggle('has-breakpoint', mark);
  row.title = mark ? BREAKPOINT_SET(line) : BREAKPOINT_ADD;
  // The spoken name carries the line number the row shows.
  row.setAttribute('aria-label', mark ? BREAKPOINT_SET(line) : `Γραμμή ${line + 1}. ${BREAKPOINT_ADD}`);
  row.setAttribute('aria-pressed', String(mark));
}

/**
 * Redraws the breakpoint dots of rows whose state changed.
 * @param {Gutter} g
 * @param {Set<number>} breakpoints
 */
function drawMarks(g, breakpoints) {
  for (let line = 0; line < g.rows.length; line += 1) {
    const mark = breakpoints.has(line);
    if (g.marked[line] === mark) continue;
    g.marked[line] = mark;
    labelRow(g.rows[line], line, mark);
  }
}

/**
 * Only one row of the code gutter is in the Tab order; the arrows move between rows.
 * @param {Gutter} g
 */
function keepOneTabStop(g) {
  const current = g.content.querySelector('.gutter-row[tabindex="0"]');
  if (current || g.rows.length === 0) return;
  g.rows[0].tabIndex = 0;
}

/**
 * @param {Gutter} g
 * @param {(line: number) => void} onToggle
 */
function bindBreakpointButtons(g, onToggle) {
  /** @param {EventTarget | null} target */
  const rowOf = (target) =>
    target instanceof Element ? /** @type {HTMLElement | null} */ (target.closest('.gutter-row')) : null;
  /** @param {HTMLElement} row */
  const focusRow = (row) => {
    for (const other of g.content.querySelectorAll('.gutter-row[tabindex="0"]')) {
      /** @type {HTMLElement} */ (other).tabIndex = -1;
    }
    row.tabIndex = 0;
    row.focus();
  };
  g.gutter.addEventListener('click', (event) => {
    const row = rowOf(event.target);
    if (row) onToggle(Number(row.dataset.line));
  });
  g.gutter.addEventListener('keydown', (event) => {
    const row = rowOf(event.target);
    if (!row) return;
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      onToggle(Number(row.dataset.line));
      return;
    }
    const step = event.key === 'ArrowDown' ? 1 : event.key === 'ArrowUp' ? -1 : 0;
    if (step === 0) return;
    event.preventDefault();
    const next = g.rows[Number(row.dataset.line) + step];
    if (next) {
      focusRow(next);
      revealRow(g, next);
    }
  });
}

/**
 * Scrolls the code editor so that a focused gutter row is in view.
 * @param {Gutter} g
 * @param {HTMLElement} row
 */
function revealRow(g, row) {
  const top = row.offsetTop;
  const area = g.area;
  if (top < area.scrollTop) area.scrollTop = top;
  else if (top + row.offsetHeight > area.scrollTop + area.clientHeight) {
    area.scrollTop = top + row.offsetHeight - area.clientHeight;
  }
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
  if (lines.length === 0) return [];
  const m = g.measurer;
  m.style.width = `${width}px`;
  m.style.fontFamily = style.fontFamily;
  m.style.fontSize = style.fontSize;
  m.style.fontWeight = style.fontWeight;
  m.style.letterSpacing = style.letterSpacing;
  m.style.lineHeight = style.lineHeight;
  m.style.tabSize = style.tabSize;
  const lineHeight = parseFloat(style.lineHeight) || FALLBACK_LINE_HEIGHT;
  const fragment = document.createDocumentFragment();
  /** @type {HTMLElement[]} */
  const blocks = [];
  for (const line of lines) {
    const block = document.createElement('div');
    block.className = 'vex-measured-line';
    block.textContent = line === '' ? '\u200B' : line;
    blocks.push(block);
    fragment.append(block);
  }
  m.replaceChildren(fragment);
  const counts = blocks.map((block) => Math.max(1, Math.round(block.getBoundingClientRect().height / lineHeight)));
  m.replaceChildren();
  return counts;
}
