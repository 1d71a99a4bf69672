// @ts-check
// The workbench controller: the two language modes with their drafts, New/Open/Save, runs in a
// background worker with the console and its input, stepping and automatic stepping, the error
// box, the breakpoint set, the keyboard shortcuts and the persisted view settings.

import { prepareCore, startRun } from './engine.js';
import { consoleText, writeClass } from './console-layout.js';
import {
  decodeSource,
  sourceMode,
  splitSourceAndInput,
  joinSourceAndInput,
  inputLines,
  MAX_SOURCE_BYTES,
  FILE_TOO_LARGE_MESSAGE,
  ENCODING_MESSAGE,
} from './files.js';
import { saveSourceTo, saveTableFile } from './save.js';
import { sourceFromFile, pickWithHost, acceptHostFiles } from './open-source.js';
import { createUnsavedTracker, bindLeaveConfirmation } from './unsaved.js';
import { formatIndent } from './indent.js';
import { initSyntaxHighlight } from './syntax-highlight.js';
import { bindKeywordInput } from './keywords.js';
import { bindOperatorInput } from './operators.js';
import { bindCompletion } from './completion.js';
import { initLineNumbers, codeLineBox } from './line-numbers.js';
import { initVariablesPanel, lockValues, renderVariables, resetVariables, updateCondition, valueEditing } from './variables.js';
import { clearCallStack, initCallStack, showCallStack, suspendCallStack } from './call-stack.js';
import { readSetting, writeSetting } from './storage.js';
import { setSymbolText } from './glyphs.js';
import { createConsole } from './console-output.js';
import { clearLineMarks, lineMarks, markLine } from './line-marks.js';
import { applyDesktopWords } from './desktop-words.js';
import { bindGallery } from './gallery.js';
import { bindDrafts } from './drafts.js';
import { bindPageKeys, bindTitle } from './shortcuts.js';
import { programName } from './trace-table.js';
import { applyTrace, clearCurrentStep, clearTrace, initTraceView, markCurrentStep, showConsoleView } from './trace-view.js';

/** @typedef {'glossa' | 'pseudo'} Mode */
/** @typedef {'read' | 'data' | 'enter'} InputKind */
/** @typedef {ReturnType<typeof startRun>} RunControl */
/** @typedef {{ control: RunControl | null }} Session one run; handlers of an older one are ignored */

const MODE_NAMES = { glossa: 'ΓΛΩΣΣΑ', pseudo: 'Ψευδογλώσσα' };
const CONSOLE_LIMIT = 1000000;
const DEFAULT_AUTO_DELAY = 500;

const STATUS = {
  ready: 'Έτοιμο',
  running: 'Εκτέλεση…',
  waiting: 'Αναμονή εισόδου',
  done: 'Ολοκληρώθηκε',
  error: 'Σφάλμα',
  stopped: 'Διακόπηκε',
  limit: 'Διακοπή',
  codeChanged: 'Διακόπηκε λόγω αλλαγής κώδικα',
  inputChanged: 'Διακόπηκε λόγω αλλαγής δεδομένων εισόδου',
};

const MESSAGES = {
  outputLimit: 'Η έξοδος ξεπέρασε το όριο του 1.000.000 χαρακτήρων της οθόνης εκτέλεσης· η εκτέλεση σταμάτησε.',
  formatRefused: 'Η μορφοποίηση δεν έγινε: κάποιο μπλοκ του κώδικα δεν κλείνει σωστά.',
  loadFailure: 'Αδυναμία φόρτωσης ή εκτέλεσης της εφαρμογής. ',
  discard: 'Υπάρχουν μη αποθηκευμένες αλλαγές στον Κώδικα ή στο Αρχείο εισόδου. Να απορριφθούν;',
  fileUnreadable: 'Δεν ήταν δυνατό το άνοιγμα του αρχείου.',
  saveFailed: 'Η αποθήκευση απέτυχε.',
};

const INPUT_LABELS = { enter: 'Πάτησε Enter για συνέχεια', data: 'Δεδομένο', read: 'Τιμή για τη ΔΙΑΒΑΣΕ' };

/**
 * @template {HTMLElement} T
 * @param {string} id
 * @returns {T}
 */
function byId(id) {
  const element = document.getElementById(id);
  if (!element) throw new Error(`Program error: missing #${id}`);
  return /** @type {T} */ (element);
}

const ui = {
  glossa: byId('glossa'),
  pseudo: byId('pseudo'),
  newButton: /** @type {HTMLButtonElement} */ (byId('new')),
  open: /** @type {HTMLButtonElement} */ (byId('open')),
  examples: /** @type {HTMLButtonElement} */ (byId('examples')),
  save: byId('save'),
  saveAs: byId('save-as'),
  format: byId('format-code'),
  themeToggle: byId('theme-toggle'),
  themeIcon: byId('theme-icon'),
  themeLabel: byId('theme-label'),
  about: byId('about-button'),
  file: /** @type {HTMLInputElement} */ (byId('file')),
  decimals: /** @type {HTMLSelectElement} */ (byId('decimals')),
  workspace: byId('workspace'),
  tabCode: byId('tab-code'),
  tabInput: byId('tab-input'),
  useInput: /** @type {HTMLInputElement} */ (byId('use-input-file')),
  modeLabel: byId('mode-label'),
  expandCode: byId('expand-code'),
  expandOutput: byId('expand-output'),
  codeLayer: /** @type {HTMLElement} */ (document.querySelector('.code-layer')),
  inputLayer: /** @type {HTMLElement} */ (document.querySelector('.input-layer')),
  codeLines: byId('code-lines'),
  inputLines: byId('input-lines'),
  outputLines: byId('output-lines'),
  highlight: byId('code-highlight'),
  completion: byId('completion-list'),
  code: /** @type {HTMLTextAreaElement} */ (byId('code')),
  inputData: /** @type {HTMLTextAreaElement} */ (byId('input-data')),
  hint: byId('editor-hint'),
  position: byId('position'),
  status: byId('status'),
  output: byId('output'),
  error: byId('error'),
  run: /** @type {HTMLButtonElement} */ (byId('run')),
  stepInto: /** @type {HTMLButtonElement} */ (byId('step-into')),
  stepOver: /** @type {HTMLButtonElement} */ (byId('step-over')),
  autoStep: /** @type {HTMLButtonElement} */ (byId('auto-step')),
  stop: /** @type {HTMLButtonElement} */ (byId('stop')),
  delayBox: /** @type {HTMLElement} */ (document.querySelector('.auto-delay')),
  delayToggle: byId('auto-delay-toggle'),
  delayPopup: byId('auto-delay-popup'),
  delayValue: byId('auto-delay-value'),
  delaySlider: /** @type {HTMLInputElement} */ (byId('auto-delay-slider')),
  aboutDialog: /** @type {HTMLDialogElement} */ (byId('about-dialog')),
  aboutClose: byId('about-close'),
  galleryDialog: /** @type {HTMLDialogElement} */ (byId('gallery-dialog')),
  galleryList: byId('gallery-list'),
  galleryClose: byId('gallery-close'),
};

const app = {
  /** @type {Mode} */
  mode: 'glossa',
  /** @type {Record<Mode, string | null>} */
  drafts: { glossa: null, pseudo: null },
  /** @type {Record<Mode, string>} */
  inputDrafts: { glossa: '', pseudo: '' },
  /** @type {Record<Mode, string>} */
  filenames: { glossa: 'programma.vex', pseudo: 'algorithmos.psg' },
  /** What «Αποθήκευση» writes in place, per language: the file opened or last saved. */
  /** @type {Record<Mode, import('./save.js').SaveTarget>} */
  targets: { glossa: null, pseudo: null },
  /** @type {'code' | 'input'} */
  editorTab: 'code',
  /** @type {Session | null} a run is active exactly while this is set */
  run: null,
  /** @type {InputKind} */
  inputKind: 'read',
  /** 0-based line of the ΔΙΑΒΑΣΕ whose answer was just sent, until the run goes on (−1: none) */
  answeredLine: -1,
  /** 0-based line of the last ΔΙΑΒΑΣΕ that asked */
  readLine: -1,
  /** @type {string[]} */
  queuedInput: [],
  queuedIndex: 0,
  /** @type {Set<number>} */
  breakpoints: new Set(),
  /** @type {HTMLInputElement | null} */
  consoleInput: null,
  unsaved: createUnsavedTracker(),
  debugPaused: false,
  debugDepth: 0,
  /** counts pauses, so a pending automatic step knows it still belongs to the pause it was set for */
  pauseSerial: 0,
  autoStepping: false,
  /** @type {ReturnType<typeof setTimeout> | null} the one pending automatic step */
  autoStepTimer: null,
  autoDelay: DEFAULT_AUTO_DELAY,
  /** @type {'code' | 'output' | null} */
  expandedPanel: null,
};

// ---- Small text helpers ---------------------------------------------------------------------

/** @param {unknown} error */
function messageOf(error) {
  if (error instanceof Error) return error.message;
  if (typeof error === 'string') return error;
  return '';
}

/**
 * Start and end offsets of a 0-based line, the line end excluded; null beyond the text.
 * @param {string} text
 * @param {number} line
 */
function lineRange(text, line) {
  let start = 0;
  for (let i = 0; i < line; i += 1) {
    const next = text.indexOf('\n', start);
    if (next < 0) return null;
    start = next + 1;
  }
  const end = text.indexOf('\n', start);
  return { start, end: end < 0 ? text.length : end };
}

/**
 * 0-based line that holds an offset.
 * @param {string} text
 * @param {number} offset
 */
function lineAt(text, offset) {
  let line = 0;
  for (let i = text.indexOf('\n'); i >= 0 && i < offset; i = text.indexOf('\n', i + 1)) line += 1;
  return line;
}

/** @param {string} text */
function countLines(text) {
  return lineAt(text, text.length) + 1;
}

/** @param {Mode} mode */
function otherMode(mode) {
  return mode === 'glossa' ? 'pseudo' : 'glossa';
}

// ---- Control states -------------------------------------------------------------------------

let controlsRunning = false;

/**
 * What the status shows, for its colour and sign (drawn by the style sheet from `data-state`).
 * @typedef {'ready' | 'running' | 'waiting' | 'paused' | 'done' | 'stopped' | 'error' | 'notice'} StatusKind
 */

/** @type {Record<string, StatusKind>} */
const STATUS_KINDS = {
  [STATUS.ready]: 'ready',
  [STATUS.running]: 'running',
  [STATUS.waiting]: 'waiting',
  [STATUS.done]: 'done',
  [STATUS.error]: 'error',
  [STATUS.stopped]: 'stopped',
  [STATUS.limit]: 'stopped',
  [STATUS.codeChanged]: 'stopped',
  [STATUS.inputChanged]: 'stopped',
};

/**
 * Shows a status text and enables the controls that fit the run's state.
 * @param {string} status
 * @param {boolean} running
 * @param {StatusKind} [kind] the state's colour and sign; by default the one of a fixed status
 */
function state(status, running, kind = STATUS_KINDS[status] ?? 'notice') {
  ui.status.textContent = status;
  if (ui.status.dataset.state !== kind) ui.status.dataset.state = kind;
  controlsRunning = running;
  refreshControls();
}

let runLabel = '';

function refreshControls() {
  const idleOrPaused = !controlsRunning || app.debugPaused;
  // While paused the same button goes on with the run.
  const label = controlsRunning && app.debugPaused ? 'Συνέχεια' : 'Εκτέλεση';
  if (label !== runLabel) {
    runLabel = label;
    ui.run.textContent = `▶ ${label}`;
  }
  ui.run.disabled = !idleOrPaused;
  ui.stepInto.disabled = !idleOrPaused;
  ui.stepOver.disabled = !idleOrPaused;
  ui.autoStep.disabled = !(idleOrPaused || app.autoStepping);
  ui.stop.disabled = !controlsRunning;
  for (const button of [ui.glossa, ui.pseudo, ui.newButton, ui.open, ui.examples]) {
    /** @type {HTMLButtonElement} */ (button).disabled = controlsRunning;
  }
}

/**
 * Ends the active run: the worker is terminated at once, never asked to stop.
 * @param {string} status
 */
function finish(status) {
  setAutoStepping(false);
  const session = app.run;
  app.run = null;
  app.debugPaused = false;
  if (session?.control) {
    try {
      session.control.stop();
    } catch {
      // The worker is already gone.
    }
  }
  lockValues();
  removeConsoleInput();
  clearCallStack();
  clearCurrentStep();
  // The run's line is no longer executing; an error's line stays marked until the next edit or run.
  if ([...lineMarks().values()].some((kind) => kind !== 'error')) clearLineMarks();
  state(status, false);
}

/**
 * Shows an error; with a line, selects that line of the code.
 * @param {string} message
 * @param {number} [line] 0-based
 */
function report(message, line) {
  const located = typeof line === 'number' && Number.isInteger(line) && line >= 0;
  ui.error.textContent = located ? `Γραμμή ${line + 1}: ${message}` : message;
  ui.error.hidden = false;
  if (!located) return;
  markLine(line, 'error');
  if (app.editorTab !== 'code') showEditorTab('code');
  if (selectLine(line, false)) {
    revealExecutionLine(line);
    position();
  }
}

function hideError() {
  ui.error.hidden = true;
  ui.error.textContent = '';
  fileProblemShown = false;
}

/** The error box holds a problem of opening or saving a file, not of the program. */
let fileProblemShown = false;

/** @param {string} message */
function reportFileProblem(message) {
  report(message);
  fileProblemShown = true;
}

/**
 * Selects a whole line of the code editor (its line end excluded).
 * @param {number} line 0-based
 * @param {boolean} preventScroll
 * @returns {boolean} whether the line exists
 */
function selectLine(line, preventScroll) {
  const range = lineRange(ui.code.value, line);
  if (!range) return false;
  ui.code.focus({ preventScroll });
  ui.code.setSelectionRange(range.start, range.end);
  return true;
}

/**
 * Scrolls the code editor so that a line stands in the middle when it is near an edge or out
 * of view. Wrapped lines are accounted for through the gutter's rows.
 * @param {number} line 0-based
 */
function revealExecutionLine(line) {
  if (!Number.isInteger(line) || line < 0) return;
  const code = ui.code;
  const style = getComputedStyle(code);
  const lineHeight = parseFloat(style.lineHeight) || 28;
  // The gutter knows how many visual rows every line takes; without it, one row each.
  const box = codeLineBox(line) ?? { top: (parseFloat(style.paddingTop) || 0) + line * lineHeight, height: lineHeight };
  const { top, height } = box;
  const visibleTop = code.scrollTop;
  const visibleBottom = visibleTop + code.clientHeight;
  if (top < visibleTop + lineHeight || top + height > visibleBottom - lineHeight) {
    code.scrollTop = Math.max(0, top - (code.clientHeight - height) / 2);
    code.dispatchEvent(new Event('scroll'));
  }
}

// ---- Console --------------------------------------------------------------------------------

const output = createConsole(ui.output);

/**
 * Appends a batch of output pieces. The limit is checked before each piece, so a program that
 * prints without end stops once the console holds more than the limit.
 * @param {Array<{ text: string, newline?: boolean, group?: 'data' | 'results' }>} pieces
 */
function writePieces(pieces) {
  let limitReached = false;
  // Neighbouring pieces of the same colour are appended together: a batch of thousands of lines
  // adds a handful of nodes.
  let text = '';
  /** @type {string | null} */
  let className = null;
  let shownLength = output.length;
  for (const piece of pieces) {
    if (shownLength > CONSOLE_LIMIT) {
      limitReached = true;
      break;
    }
    const shown = consoleText(piece);
    const pieceClass = writeClass(piece) || null;
    if (pieceClass !== className) {
      if (text !== '') output.append(text, className);
      text = '';
      className = pieceClass;
    }
    text += shown;
    shownLength += shown.length;
  }
  if (text !== '') output.append(text, className);
  output.scrollToEnd();
  if (limitReached) {
    report(MESSAGES.outputLimit);
    finish(STATUS.limit);
  }
}

/**
 * @param {string} value
 * @param {InputKind} kind
 */
function echoInputValue(value, kind) {
  output.append(`${value}\n`, kind === 'data' ? 'output-data' : null);
  output.scrollToEnd();
}

function clearConsole() {
  removeConsoleInput();
  output.clear();
}

/** @param {HTMLInputElement} field */
function sizeConsoleInput(field) {
  const characters = [...field.value].length;
  field.style.width = `${characters + 1}ch`;
}

function showConsoleInput() {
  removeConsoleInput();
  // The question is answered where it is asked.
  showConsoleView();
  const field = document.createElement('input');
  field.type = 'text';
  field.className = 'console-input';
  field.autocomplete = 'off';
  field.spellcheck = false;
  field.setAttribute('autocapitalize', 'off');
  field.setAttribute('autocorrect', 'off');
  field.setAttribute('aria-label', INPUT_LABELS[app.inputKind]);
  field.addEventListener('input', () => sizeConsoleInput(field));
  field.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' || event.isComposing || event.keyCode === 229) return;
    event.preventDefault();
    if (!app.run?.control) return;
    const value = field.value;
    removeConsoleInput();
    echoInputValue(value, app.inputKind);
    const control = app.run.control;
    clearLineMarks();
    app.answeredLine = app.readLine;
    state(STATUS.running, true);
    control.input(value);
  });
  output.attachField(field);
  app.consoleInput = field;
  sizeConsoleInput(field);
  output.scrollToEnd();
  field.focus({ preventScroll: true });
}

function removeConsoleInput() {
  const field = app.consoleInput;
  app.consoleInput = null;
  if (!field) return;
  const hadFocus = document.activeElement === field;
  output.detachField();
  // Keep the keyboard in the console rather than dropping it on the page.
  if (hadFocus) ui.output.focus({ preventScroll: true });
}

function clearExecution() {
  resetVariables();
  clearTrace();
  clearConsole();
  hideError();
}

// ---- Runs -----------------------------------------------------------------------------------

/** @returns {'auto' | number} */
function decimalsSetting() {
  const value = ui.decimals.value;
  return value === 'auto' ? 'auto' : Number(value);
}

/** The warning that the document was opened straight from a file (set by file-warning.js). */
function openedFromFile() {
  return window.location.protocol === 'file:';
}

/** @param {boolean} debug */
function startExecution(debug) {
  resetVariables();
  if (app.run) return;
  if (openedFromFile()) {
    setAutoStepping(false);
    report(document.documentElement.dataset.fileWarning ?? '');
    return;
  }
  clearLineMarks();
  applyFormatting();
  app.queuedInput = inputLines(ui.inputData.value);
  app.queuedIndex = 0;
  clearConsole();
  clearTrace({ name: programName(ui.code.value), fileName: app.filenames[app.mode] });
  hideError();
  app.debugPaused = false;
  /** @type {Session} */
  const session = { control: null };
  app.run = session;
  state(STATUS.running, true);
  const request = {
    mode: app.mode,
    debug,
    breakpoints: sortedBreakpoints(),
    code: ui.code.value,
    settings: { decimalDigits: decimalsSetting() },
    trace: true,
  };
  try {
    session.control = startRun(request, handlersFor(session));
  } catch (error) {
    if (app.run === session) {
      report(messageOf(error) || MESSAGES.loadFailure);
      finish(STATUS.error);
    }
    return;
  }
  // A handler that ran inside startRun may already have ended this run.
  if (app.run !== session) session.control.stop();
}

/**
 * @param {Session} session
 * @returns {Parameters<typeof startRun>[1]}
 */
function handlersFor(session) {
  const current = () => app.run === session;
  return {
    write(pieces) {
      if (!current()) return;
      app.answeredLine = -1;
      writePieces(pieces);
    },
    condition(c) {
      if (!current()) return;
      app.answeredLine = -1;
      updateCondition(c.line, c.value);
    },
    trace(t) {
      if (current()) applyTrace(t);
    },
    read(request) {
      if (!current()) return;
      app.answeredLine = -1;
      onRead(session, request.kind ?? 'read', request.line);
    },
    paused(pause) {
      if (!current()) return;
      app.answeredLine = -1;
      onPaused(pause);
    },
    done() {
      if (current()) finish(STATUS.done);
    },
    error(e) {
      if (!current()) return;
      report(e.message, e.line);
      // A refused answer is reported without a line: it belongs to the ΔΙΑΒΑΣΕ that asked.
      if (!(typeof e.line === 'number' && e.line >= 0) && app.answeredLine >= 0) markLine(app.answeredLine, 'error');
      finish(STATUS.error);
    },
    failure(description) {
      if (!current()) return;
      report(MESSAGES.loadFailure + description);
      finish(STATUS.error);
    },
  };
}

/**
 * One input request: a queued value answers at once, otherwise the console asks.
 * @param {Session} session
 * @param {InputKind} kind
 * @param {number} line 0-based line of the ΔΙΑΒΑΣΕ
 */
function onRead(session, kind, line) {
  app.inputKind = kind;
  app.readLine = line;
  if (kind !== 'enter' && ui.useInput.checked && app.queuedIndex < app.queuedInput.length) {
    const value = app.queuedInput[app.queuedIndex];
    app.queuedIndex += 1;
    app.answeredLine = line;
    echoInputValue(value, kind);
    state(STATUS.running, true);
    session.control?.input(value);
    return;
  }
  showConsoleInput();
  markLine(line, 'waiting');
  state(STATUS.waiting, true);
}

/**
 * @param {{ line: number, depth: number, breakpoint: boolean,
 *           snapshot: import('./variables.js').Snapshot, frames: import('./engine.js').FrameInfo[] }} pause
 */
function onPaused(pause) {
  // The line is selected and brought into view before the panel's rows are built: focusing and
  // measuring the editor then need no layout of the new rows, which the next frame does once.
  if (selectLine(pause.line, true)) {
    revealExecutionLine(pause.line);
    position();
  }
  renderVariables(pause.snapshot, pause.line);
  showCallStack(pause.frames, pause.line);
  markCurrentStep();
  app.debugPaused = true;
  app.debugDepth = pause.depth;
  app.pauseSerial += 1;
  state(`Παύση στη γραμμή ${pause.line + 1}`, true, 'paused');
  if (app.autoStepping) {
    if (pause.breakpoint) setAutoStepping(false);
    else scheduleAutoStep();
  }
}

/** @param {'run' | 'into' | 'over'} kind */
function resumeDebug(kind) {
  if (kind !== 'into' && app.autoStepping) setAutoStepping(false);
  cancelAutoTimer();
  if (!app.run) {
    startExecution(true);
    return;
  }
  if (!app.debugPaused || !app.run.control) return;
  app.debugPaused = false;
  clearCurrentStep();
  const control = app.run.control;
  // Before the resume, so that a value typed but not yet sent reaches the run first.
  lockValues();
  // A step keeps the line marked until the next pause (a call stepped over runs from it); going
  // on with the run leaves it.
  if (kind === 'run') clearLineMarks();
  suspendCallStack();
  state(STATUS.running, true);
  control.resume(kind, app.debugDepth);
}

/** @param {boolean} active */
function setAutoStepping(active) {
  app.autoStepping = active;
  cancelAutoTimer();
  ui.autoStep.textContent = active ? 'Ⅱ Παύση' : '▶ Αυτόματα';
  ui.autoStep.setAttribute('aria-pressed', String(active));
  refreshControls();
}

function cancelAutoTimer() {
  if (app.autoStepTimer === null) return;
  clearTimeout(app.autoStepTimer);
  app.autoStepTimer = null;
}

function scheduleAutoStep() {
  cancelAutoTimer();
  if (!app.autoStepping || !app.run || !app.debugPaused) return;
  const session = app.run;
  const pause = app.pauseSerial;
  app.autoStepTimer = setTimeout(() => {
    app.autoStepTimer = null;
    if (app.autoStepping && app.run === session && app.debugPaused && app.pauseSerial === pause) {
      // The pupil is changing a value: the step waits for the edit to end.
      if (valueEditing()) scheduleAutoStep();
      else resumeDebug('into');
    }
  }, app.autoDelay);
}

/** @param {number} value milliseconds */
function setAutoDelay(value) {
  const rounded = Math.floor(value / 100 + 0.5) * 100;
  app.autoDelay = Math.min(5000, Math.max(100, rounded));
  ui.delaySlider.value = String(app.autoDelay);
  ui.delayValue.textContent = `${app.autoDelay} ms`;
  ui.delayToggle.textContent = `${app.autoDelay} ms ▾`;
  writeSetting('vex.autoDelay', String(app.autoDelay));
  if (app.autoStepping && app.run && app.debugPaused) scheduleAutoStep();
}

function sortedBreakpoints() {
  return [...app.breakpoints].sort((a, b) => a - b);
}

function announceBreakpoints() {
  document.dispatchEvent(new Event('vex:breakpoints'));
}

/** @param {number} line 0-based */
function toggleBreakpoint(line) {
  if (app.breakpoints.has(line)) app.breakpoints.delete(line);
  else app.breakpoints.add(line);
  announceBreakpoints();
  app.run?.control?.setBreakpoints(sortedBreakpoints());
}

function clearBreakpoints() {
  app.breakpoints.clear();
  announceBreakpoints();
  app.run?.control?.setBreakpoints([]);
}

// ---- Editors --------------------------------------------------------------------------------

/** The editor of the visible tab. */
function activeEditor() {
  return app.editorTab === 'code' ? ui.code : ui.inputData;
}

/** What the line indicator last followed: the editor, its text and its caret. */
let positionSeen = { editor: /** @type {HTMLTextAreaElement | null} */ (null), text: '', caret: -1 };

function position() {
  const editor = activeEditor();
  const text = editor.value;
  const caret = editor.selectionStart;
  // Each aid reports its edit: the second report of the same keystroke has nothing new.
  const seen = positionSeen;
  if (seen.editor === editor && seen.caret === caret && seen.text === text) return;
  positionSeen = { editor, text, caret };
  const shown = `Γρ. ${lineAt(text, caret) + 1}`;
  // Rewriting the same text would still lay the page out at the next keystroke.
  if (ui.position.textContent !== shown) ui.position.textContent = shown;
  document.dispatchEvent(new Event('vex:position'));
}

/**
 * Replaces the code editor's text (not a user edit: no run stops, no breakpoint goes).
 * @param {string} text
 */
function setCode(text) {
  clearLineMarks();
  ui.code.value = text;
  ui.code.setSelectionRange(0, 0);
}

/** @returns {boolean} whether the formatter accepted the text */
function applyFormatting() {
  const before = ui.code.value;
  /** @type {{ ok: boolean, text: string }} */
  let result;
  try {
    result = formatIndent(before, app.mode);
  } catch {
    return false;
  }
  if (!result || !result.ok) return false;
  if (result.text === before) return true;
  if (app.breakpoints.size > 0 && countLines(result.text) !== countLines(before)) clearBreakpoints();

  // Keep the caret on its line, at the same place relative to the line's first character.
  const caret = ui.code.selectionStart;
  const line = lineAt(before, caret);
  const oldRange = lineRange(before, line);
  const scrollTop = ui.code.scrollTop;
  ui.code.value = result.text;
  const newRange = lineRange(result.text, line);
  if (oldRange && newRange) {
    const oldIndent = before.slice(oldRange.start, oldRange.end).search(/\S|$/);
    const newIndent = result.text.slice(newRange.start, newRange.end).search(/\S|$/);
    const column = Math.max(0, caret - oldRange.start - oldIndent + newIndent);
    const at = Math.min(newRange.end, newRange.start + column);
    ui.code.setSelectionRange(at, at);
  }
  ui.code.scrollTop = scrollTop;
  position();
  return true;
}

/**
 * Tab indents: two spaces in place of the selection, or, with a selection over several lines,
 * those lines indented (Shift: unindented). Inserted as typing, so Undo takes it back.
 * @param {boolean} outdent
 */
function tabEdit(outdent) {
  if (app.run) finish(STATUS.codeChanged);
  const code = ui.code;
  const text = code.value;
  const start = code.selectionStart;
  const end = code.selectionEnd;
  if (!text.slice(start, end).includes('\n')) {
    insertAsTyped('  ');
    position();
    return;
  }
  const first = text.lastIndexOf('\n', start - 1) + 1;
  // A selection that ends at the start of a line leaves that line alone.
  const lastEnd = text[end - 1] === '\n' ? end - 1 : end;
  const stopAt = text.indexOf('\n', lastEnd);
  const blockEnd = stopAt < 0 ? text.length : stopAt;
  const block = text.slice(first, blockEnd);
  const changed = block
    .split('\n')
    .map((line) => (outdent ? line.replace(/^( {1,2}|\t)/, '') : line === '' ? line : `  ${line}`))
    .join('\n');
  if (changed !== block) {
    code.setSelectionRange(first, blockEnd);
    insertAsTyped(changed);
  }
  code.setSelectionRange(first, first + changed.length);
  position();
}

/**
 * Inserts text at the code editor's selection so that it enters the undo history.
 * @param {string} text
 */
function insertAsTyped(text) {
  const code = ui.code;
  code.focus();
  let inserted = false;
  try {
    inserted = document.execCommand('insertText', false, text);
  } catch {
    inserted = false;
  }
  if (!inserted) {
    code.setRangeText(text, code.selectionStart, code.selectionEnd, 'end');
    code.dispatchEvent(new InputEvent('input', { inputType: 'insertText', data: text }));
  }
}

/** @param {'code' | 'input'} tab */
function showEditorTab(tab) {
  app.editorTab = tab;
  const code = tab === 'code';
  ui.codeLayer.hidden = !code;
  ui.code.hidden = !code;
  ui.inputLayer.hidden = code;
  ui.inputData.hidden = code;
  for (const [button, chosen] of /** @type {const} */ ([[ui.tabCode, code], [ui.tabInput, !code]])) {
    button.classList.toggle('active', chosen);
    button.setAttribute('aria-selected', String(chosen));
    button.tabIndex = chosen ? 0 : -1;
  }
  ui.hint.textContent = code ? 'Tab: εσοχή · Ctrl+Enter: εκτέλεση' : 'Μία τιμή ανά γραμμή · Ctrl+Enter: εκτέλεση';
  position();
  activeEditor().focus();
}

function resetEditorViewport() {
  const reset = () => {
    ui.code.scrollTop = 0;
    ui.code.scrollLeft = 0;
    ui.code.dispatchEvent(new Event('scroll'));
  };
  reset();
  requestAnimationFrame(() => {
    reset();
    requestAnimationFrame(reset);
  });
}

// ---- Modes, files, unsaved changes ------------------------------------------------------------

/** @param {Mode} next */
function setMode(next) {
  if (app.run) return;
  if (next !== app.mode) {
    clearExecution();
    clearBreakpoints();
  }
  app.drafts[app.mode] = ui.code.value;
  app.inputDrafts[app.mode] = ui.inputData.value;
  const changed = next !== app.mode;
  app.mode = next;
  if (changed) {
    setCode(app.drafts[next] ?? '');
    ui.inputData.value = app.inputDrafts[next];
    ui.code.scrollTop = 0;
  }
  for (const mode of /** @type {Mode[]} */ (['glossa', 'pseudo'])) {
    const button = mode === 'glossa' ? ui.glossa : ui.pseudo;
    button.classList.toggle('selected', mode === next);
    button.setAttribute('aria-pressed', String(mode === next));
  }
  ui.modeLabel.textContent = MODE_NAMES[next];
  position();
  showTitle();
}

function hasUnsavedChanges() {
  return app.unsaved.isDirty(app.mode, ui.code.value, ui.inputData.value);
}

/** @param {Mode} mode */
function modeIsDirty(mode) {
  if (mode === app.mode) return hasUnsavedChanges();
  return app.unsaved.isDirty(mode, app.drafts[mode] ?? '', app.inputDrafts[mode]);
}

function hasAnyUnsavedChanges() {
  return hasUnsavedChanges() || modeIsDirty(otherMode(app.mode));
}

/**
 * Asks before the texts of a mode are replaced.
 * @param {Mode} [mode] the mode whose code and input data would be lost
 */
function confirmDiscard(mode = app.mode) {
  if (!modeIsDirty(mode)) return true;
  return window.confirm(MESSAGES.discard);
}

function newProgram() {
  if (!confirmDiscard()) return;
  if (app.run) finish(STATUS.stopped);
  setCode('');
  ui.inputData.value = '';
  clearBreakpoints();
  app.drafts[app.mode] = '';
  app.inputDrafts[app.mode] = '';
  app.unsaved.markClean(app.mode, '', '');
  app.targets[app.mode] = null;
  showTitle();
  app.queuedInput = [];
  app.queuedIndex = 0;
  clearExecution();
  state(STATUS.ready, false);
  activeEditor().focus();
  position();
}

/**
 * Opens a file from the file field, the desktop's open dialog or the desktop host (a file given
 * on its command line while a run goes on stops the run, as New does).
 * @param {import('./open-source.js').OpenedSource} file
 * @param {boolean} [stopsRun]
 */
async function openSource(file, stopsRun = false) {
  if (app.run && !stopsRun) return;
  if (file.size > MAX_SOURCE_BYTES) {
    reportFileProblem(FILE_TOO_LARGE_MESSAGE);
    return;
  }
  /** @type {Uint8Array} */
  let bytes;
  try {
    bytes = await file.read();
  } catch {
    reportFileProblem(MESSAGES.fileUnreadable);
    return;
  }
  /** @type {string} */
  let text;
  try {
    text = decodeSource(bytes);
  } catch {
    reportFileProblem(ENCODING_MESSAGE);
    return;
  }
  /** @type {{ code: string, input: string }} */
  let parts;
  /** @type {Mode} */
  let mode;
  try {
    parts = splitSourceAndInput(text);
    mode = /** @type {Mode} */ (sourceMode(file.name, parts.code));
  } catch (error) {
    reportFileProblem(messageOf(error));
    return;
  }
  if (app.run && !stopsRun) return;
  // The question concerns the language whose work the file replaces, not the one on screen.
  if (!confirmDiscard(mode)) return;
  if (app.run) finish(STATUS.stopped);

  setMode(mode);
  clearBreakpoints();
  setCode(parts.code);
  ui.inputData.value = parts.input;
  app.inputDrafts[mode] = parts.input;
  clearExecution();
  app.filenames[mode] = file.name;
  app.targets[mode] = file.target;
  app.unsaved.markClean(mode, parts.code, parts.input);
  app.drafts[mode] = parts.code;
  showTitle();
  showEditorTab('code');
  hideError();
  state(`Άνοιξε: ${file.name}`, false);
  ui.code.focus({ preventScroll: true });
  ui.code.setSelectionRange(0, 0);
  resetEditorViewport();
  position();
}

/** The page's environment as saving and opening look it up. */
function fileHost() {
  return /** @type {import('./save.js').SaveHost} */ (/** @type {unknown} */ (window));
}

/**
 * «Αποθήκευση» writes the file this language opened or last saved; «Αποθήκευση ως…» (asking)
 * always asks for a name. Either way the outcome is shown and replaces the previous one.
 * @param {boolean} asking
 */
async function saveProgram(asking) {
  const mode = app.mode;
  const code = ui.code.value;
  const input = ui.inputData.value;
  try {
    // Joining refuses code holding the marker line, which would split the file when reopened.
    const text = joinSourceAndInput(code, input);
    const saved = await saveSourceTo(text, app.filenames[mode], fileHost(), mode === 'pseudo' ? '.psg' : '.vex', {
      target: app.targets[mode],
      ask: asking,
    });
    if (!saved) return;
    app.filenames[mode] = saved.name;
    app.targets[mode] = saved.target;
    app.unsaved.markClean(mode, code, input);
    if (fileProblemShown) hideError();
    // During a run the status keeps the run's state; the title loses its unsaved mark.
    if (!app.run) state(`Αποθηκεύτηκε: ${saved.name}`, false, 'done');
    drafts?.changed();
    showTitle();
  } catch (error) {
    reportFileProblem(messageOf(error) || MESSAGES.saveFailed);
  }
}

/**
 * «Εξαγωγή CSV» of the trace table: the desktop's save dialog, the browser's picker or a
 * download; the outcome is shown as a save's is.
 * @param {Uint8Array} bytes
 * @param {string} name
 */
async function exportTable(bytes, name) {
  try {
    const saved = await saveTableFile(bytes, name, fileHost());
    if (!saved) return;
    if (fileProblemShown) hideError();
    if (!app.run) state(`Αποθηκεύτηκε: ${saved}`, false, 'done');
  } catch (error) {
    reportFileProblem(messageOf(error) || MESSAGES.saveFailed);
  }
}

/** «Άνοιγμα αρχείου»: the desktop's own open dialog, or the page's file field in a browser. */
function chooseFile() {
  const picked = pickWithHost(fileHost(), app.targets[app.mode]);
  if (!picked) {
    ui.file.click();
    return;
  }
  picked.then(
    (source) => source && openSource(source),
    (error) => report(messageOf(error) || MESSAGES.fileUnreadable),
  );
}

// ---- View ----------------------------------------------------------------------------------

/** Writes the document's title from the current file (set up at start). */
let showTitle = () => {};

/** @param {string} theme */
function setTheme(theme) {
  const dark = theme === 'dark';
  document.documentElement.dataset.theme = dark ? 'dark' : 'light';
  ui.themeIcon.textContent = dark ? '☀' : '☾';
  ui.themeLabel.textContent = dark ? 'Φωτεινό' : 'Σκοτεινό';
  // Named by its visible word; the tooltip (its description) names the theme it switches to.
  ui.themeToggle.title = dark ? 'Φωτεινή εμφάνιση' : 'Σκοτεινή εμφάνιση';
}

/** @param {'code' | 'output'} panel */
function setExpandedPanel(panel) {
  app.expandedPanel = app.expandedPanel === panel ? null : panel;
  ui.workspace.classList.toggle('panel-code-only', app.expandedPanel === 'code');
  ui.workspace.classList.toggle('panel-output-only', app.expandedPanel === 'output');
  const buttons = /** @type {const} */ ([
    [ui.expandCode, 'code', 'Κώδικα'],
    [ui.expandOutput, 'output', 'Οθόνης εκτέλεσης'],
  ]);
  for (const [button, name, words] of buttons) {
    const expanded = app.expandedPanel === name;
    button.setAttribute('aria-pressed', String(expanded));
    setSymbolText(button, expanded ? '↙' : '⛶');
    const label = `${expanded ? 'Επαναφορά' : 'Μεγιστοποίηση'} ${words}`;
    button.title = label;
    button.setAttribute('aria-label', label);
  }
  if (app.expandedPanel === 'output' && app.consoleInput) app.consoleInput.focus();
  else if (app.expandedPanel === 'code') activeEditor().focus();
}

// ---- Wiring --------------------------------------------------------------------------------

function bindRunControls() {
  // A press with the pointer leaves the keyboard focus where it is, mostly in the editor: the
  // paused line stays selected there between steps instead of fading while a button holds the
  // focus, and the next pause need not take the focus back. The keyboard reaches them as before.
  for (const button of [ui.run, ui.stepInto, ui.stepOver, ui.autoStep, ui.stop]) {
    button.addEventListener('mousedown', (event) => event.preventDefault());
  }
  ui.run.addEventListener('click', () => {
    if (app.autoStepping) setAutoStepping(false);
    if (app.run) {
      if (app.debugPaused) resumeDebug('run');
      return;
    }
    startExecution(false);
  });
  ui.stepInto.addEventListener('click', () => {
    if (app.autoStepping) setAutoStepping(false);
    resumeDebug('into');
  });
  ui.stepOver.addEventListener('click', () => {
    if (app.autoStepping) setAutoStepping(false);
    resumeDebug('over');
  });
  ui.autoStep.addEventListener('click', () => {
    if (app.autoStepping) {
      setAutoStepping(false);
      return;
    }
    if (app.run && !app.debugPaused) return;
    setAutoStepping(true);
    if (!app.run) startExecution(true);
    else scheduleAutoStep();
  });
  ui.stop.addEventListener('click', () => {
    if (app.run) finish(STATUS.stopped);
  });

  // Automatic-step interval and its pop-up.
  const stored = readSetting('vex.autoDelay');
  const delay = stored === null || stored.trim() === '' ? NaN : Number(stored);
  if (delay >= 100 && delay <= 5000) setAutoDelay(delay);
  ui.delaySlider.addEventListener('input', () => setAutoDelay(Number(ui.delaySlider.value)));
  /** @param {boolean} open */
  const showPopup = (open) => {
    ui.delayPopup.hidden = !open;
    ui.delayToggle.setAttribute('aria-expanded', String(open));
  };
  ui.delayToggle.addEventListener('click', () => showPopup(ui.delayPopup.hidden));
  document.addEventListener('pointerdown', (event) => {
    if (!ui.delayPopup.hidden && !(event.target instanceof Node && ui.delayBox.contains(event.target))) showPopup(false);
  });
  ui.delayPopup.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape') return;
    event.preventDefault();
    showPopup(false);
    ui.delayToggle.focus();
  });

  // Step keys and Run, anywhere in the page; a disabled button ignores the press.
  document.addEventListener('keydown', (event) => {
    if (event.altKey || event.ctrlKey || event.metaKey || ui.aboutDialog.open || ui.galleryDialog.open) return;
    const button = { F7: ui.stepInto, F8: ui.stepOver, F9: ui.run }[event.key];
    if (!button) return;
    event.preventDefault();
    button.click();
  });
}

function bindEditors() {
  ui.code.addEventListener('input', () => {
    if (app.breakpoints.size > 0) clearBreakpoints();
    if (app.run) finish(STATUS.codeChanged);
    clearLineMarks();
  });
  ui.code.addEventListener('keydown', (event) => {
    if (!ui.completion.hidden) return; // the completion list takes its keys first
    if (event.key === 'Enter' && event.ctrlKey) {
      event.preventDefault();
      ui.run.click();
    } else if (event.key === 'Tab' && !event.ctrlKey && !event.altKey && !event.metaKey) {
      event.preventDefault();
      tabEdit(event.shiftKey);
    }
  });
  ui.inputData.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && event.ctrlKey) {
      event.preventDefault();
      ui.run.click();
    }
  });
  ui.inputData.addEventListener('input', () => {
    if (app.run && !app.debugPaused) finish(STATUS.inputChanged);
    else if (app.run) app.queuedInput = inputLines(ui.inputData.value);
    position();
  });
  for (const editor of [ui.code, ui.inputData]) {
    editor.addEventListener('keyup', position);
    editor.addEventListener('click', position);
  }

  ui.tabCode.addEventListener('click', () => showEditorTab('code'));
  ui.tabInput.addEventListener('click', () => showEditorTab('input'));
  for (const tab of [ui.tabCode, ui.tabInput]) {
    tab.addEventListener('keydown', (event) => {
      if (event.key !== 'ArrowLeft' && event.key !== 'ArrowRight') return;
      event.preventDefault();
      const next = app.editorTab === 'code' ? 'input' : 'code';
      showEditorTab(next);
      (next === 'code' ? ui.tabCode : ui.tabInput).focus();
    });
  }

  // Re-wrapping after a change of the editor's size can move its scroll offset without a
  // scroll event; announce it, so that the coloured overlay and the gutter follow the text.
  new ResizeObserver(() => {
    requestAnimationFrame(() => ui.code.dispatchEvent(new Event('scroll')));
  }).observe(ui.code);

  // A click on the console while it waits for input puts the caret back into the field.
  ui.output.addEventListener('click', () => {
    const selection = window.getSelection();
    if (app.consoleInput && (!selection || selection.isCollapsed)) app.consoleInput.focus();
  });
}

function bindFileControls() {
  ui.glossa.addEventListener('click', () => setMode('glossa'));
  ui.pseudo.addEventListener('click', () => setMode('pseudo'));
  ui.newButton.addEventListener('click', newProgram);
  ui.open.addEventListener('click', chooseFile);
  ui.file.addEventListener('change', () => {
    const file = ui.file.files?.[0];
    ui.file.value = '';
    if (file) openSource(sourceFromFile(file));
  });
  ui.save.addEventListener('click', () => saveProgram(false));
  ui.saveAs.addEventListener('click', () => saveProgram(true));
  window.addEventListener('keydown', (event) => {
    if ((event.ctrlKey || event.metaKey) && event.shiftKey && !event.altKey && event.code === 'KeyS') {
      event.preventDefault();
      saveProgram(true);
    }
  });
  acceptHostFiles(window, (source) => openSource(source, true));
  ui.format.addEventListener('click', () => {
    if (app.run) finish(STATUS.codeChanged);
    if (!applyFormatting()) state(MESSAGES.formatRefused, false, 'error');
    ui.code.focus();
  });
  bindLeaveConfirmation(window, hasAnyUnsavedChanges);
}

function bindViewControls() {
  ui.expandCode.addEventListener('click', () => setExpandedPanel('code'));
  ui.expandOutput.addEventListener('click', () => setExpandedPanel('output'));
  ui.themeToggle.addEventListener('click', () => {
    const next = document.documentElement.dataset.theme === 'dark' ? 'light' : 'dark';
    setTheme(next);
    writeSetting('vex.theme', next);
  });
}

function bindDecimals() {
  const stored = readSetting('vex.decimals');
  if (stored !== null && [...ui.decimals.options].some((option) => option.value === stored)) {
    ui.decimals.value = stored;
  }
  ui.decimals.addEventListener('change', () => writeSetting('vex.decimals', ui.decimals.value));
}

/** @type {{ changed: () => void } | null} */
let drafts = null;

/** @param {Mode} mode */
function draftOf(mode) {
  const shown = mode === app.mode;
  return {
    code: shown ? ui.code.value : (app.drafts[mode] ?? ''),
    input: shown ? ui.inputData.value : app.inputDrafts[mode],
    name: app.filenames[mode],
  };
}

/**
 * Puts back the drafts of a page that ended without closing cleanly (drafts.js).
 * @param {import('./drafts.js').Drafts} kept
 */
function restoreDrafts(kept) {
  setMode(kept.mode);
  for (const mode of /** @type {Mode[]} */ (['glossa', 'pseudo'])) {
    app.drafts[mode] = kept.modes[mode].code;
    app.inputDrafts[mode] = kept.modes[mode].input;
    app.filenames[mode] = kept.modes[mode].name;
  }
  setCode(kept.modes[kept.mode].code);
  ui.inputData.value = kept.modes[kept.mode].input;
  showEditorTab('code');
  position();
}

function bindAbout() {
  ui.about.addEventListener('click', () => ui.aboutDialog.showModal());
  ui.aboutClose.addEventListener('click', () => ui.aboutDialog.close());
  // A click on the backdrop lands on the dialog element itself.
  ui.aboutDialog.addEventListener('click', (event) => {
    if (event.target === ui.aboutDialog) ui.aboutDialog.close();
  });
}

/**
 * Starts an editor aid; one that fails leaves the workbench running without it.
 * @param {() => void} start
 * @returns {boolean}
 */
function startAid(start) {
  try {
    start();
    return true;
  } catch {
    return false;
  }
}

function start() {
  // Compiled while the pupil writes, the core is ready for the first run.
  prepareCore();
  applyDesktopWords(document, /** @type {import('./save.js').SaveHost} */ (/** @type {unknown} */ (window)));
  initVariablesPanel();
  initCallStack({
    fetch: (index) => app.run?.control?.frame(index) ?? Promise.resolve(null),
    reveal: revealExecutionLine,
  });
  initTraceView({ save: exportTable });
  bindRunControls();
  bindEditors();
  bindFileControls();
  bindViewControls();
  const currentMode = () => app.mode;
  startAid(() => bindOperatorInput(ui.code, currentMode, position));
  startAid(() => bindKeywordInput(ui.code, currentMode, position));
  setCode('');
  position();
  bindDecimals();
  bindAbout();
  setTheme(readSetting('vex.theme') === 'dark' ? 'dark' : 'light');
  startAid(() => initSyntaxHighlight(ui.code, ui.highlight, currentMode));
  startAid(() =>
    bindCompletion(ui.code, ui.completion, currentMode, () => {
      if (app.breakpoints.size > 0) clearBreakpoints();
      if (app.run) finish(STATUS.codeChanged);
      position();
    }),
  );
  startAid(() =>
    initLineNumbers({
      code: ui.code,
      input: ui.inputData,
      output: ui.output,
      codeLines: ui.codeLines,
      inputLines: ui.inputLines,
      outputLines: ui.outputLines,
      breakpoints: app.breakpoints,
      onToggleBreakpoint: toggleBreakpoint,
    }),
  );
  showTitle = bindTitle(() => ({ name: app.filenames[app.mode], unsaved: hasUnsavedChanges() }));
  bindPageKeys({ save: ui.save, open: ui.open, newProgram: ui.newButton, blocked: () => ui.aboutDialog.open });
  state(STATUS.ready, false);
  bindGallery({
    button: ui.examples,
    dialog: ui.galleryDialog,
    list: ui.galleryList,
    close: ui.galleryClose,
    open: (file) => {
      openSource(sourceFromFile(file));
    },
  });
  drafts = bindDrafts({
    collect: () => ({ mode: app.mode, modes: { glossa: draftOf('glossa'), pseudo: draftOf('pseudo') } }),
    hasUnsavedWork: hasAnyUnsavedChanges,
    restore: restoreDrafts,
    editors: [ui.code, ui.inputData],
  });
  ui.code.focus({ preventScroll: true });
}

start();
