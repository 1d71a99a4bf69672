// @ts-check
// One run, in a module worker of its own: loads the WebAssembly core, takes the one `run`
// message, drives the run session in time slices and posts what the run says. The page
// terminates the worker when the run ends or is stopped.
//
// Between slices the worker yields to its message queue, so `breakpoints`, `resume` and `input`
// are handled while a program computes. Writes of a slice go out as one `write` message, in
// order, and only the latest condition of a slice is posted; both are flushed before a
// `read`, `paused`, `done` or `error`, so the page sees everything in the run's order. A run that
// asked for its trace table gets the table's rows of a slice as one `trace` message, posted
// before the writes and the event that follow them.

/**
 * @typedef {{ mode: 'glossa'|'pseudo', debug: boolean, breakpoints: number[], code: string,
 *             settings?: { decimalDigits?: 'auto'|number }, core?: WebAssembly.Module|null, trace?: boolean }} RunMessage
 *   // core: the core as the page compiled it, when it could; trace: record the trace table
 * @typedef {{ line: number, cells: [string, string][], condition?: string, output?: string }} TraceRow
 * @typedef {{ columns?: string[], rows: TraceRow[], cut?: true }} TraceBatch
 * @typedef {{ text: string, newline?: boolean, group?: 'data'|'results' }} WritePiece
 * @typedef {{ name: string, value: string, result?: boolean, constant?: boolean }} ScalarRow
 * @typedef {{ name: string, array: true, dims: number[], key: string, changesOnly: boolean,
 *             index: Float64Array, lengths: Float64Array, text: string, removed: Float64Array }} ArrayRowChanges
 *   // index: the elements' 1-based indices, dims.length numbers each; text: their texts one
 *   // after another, lengths[i] characters each; removed: indices of elements no longer assigned
 * @typedef {{ name: string, rows: Array<ScalarRow|ArrayRowChanges> }} SnapshotChanges
 * @typedef {{ name: string, line: number }} FrameInfo
 *   // one active call at a pause, outermost (the program) first; line: 0-based, where it stands
 * @typedef {{
 *   HEAPU8: Uint8Array, HEAPU16: Uint16Array, HEAP32: Int32Array, HEAPF64: Float64Array,
 *   _vex_alloc(bytes: number): number, _vex_free(pointer: number): void,
 *   _vex_start(mode: number, debug: number, decimals: number, code: number, codeLength: number,
 *              breakpoints: number, breakpointCount: number, trace: number): number,
 *   _vex_end(session: number): void,
 *   _vex_next(session: number, budget: number): number,
 *   _vex_answer(session: number, text: number, length: number): void,
 *   _vex_resume(session: number, mode: number): void,
 *   _vex_state(session: number): number,
 *   _vex_set_breakpoints(session: number, lines: number, count: number): void,
 *   _vex_full_value(session: number, frame: number, name: number, nameLength: number, indices: number,
 *                   indexCount: number): number,
 *   _vex_frame_snapshot(session: number, frame: number): number,
 *   _vex_set_value(session: number, frame: number, name: number, nameLength: number, indices: number,
 *                  indexCount: number, text: number, textLength: number): number,
 * }} Core
 */

/** How long one slice computes before the worker looks at its messages (ms). */
const SLICE_MS = 15;
/** Loop iterations and calls the core runs before it checks the clock again. */
const BUDGET = 20000;

// Event kinds, in the order of the core's event variant.
const WRITE = 0, READ = 1, PAUSED = 2, CONDITION = 3, SLICE = 4, DONE = 5, ERROR = 6, TRACE = 7;
const READ_KINDS = /** @type {const} */ (['read', 'data', 'enter']);
const GROUPS = [undefined, 'data', 'results'];
const STEP_MODES = { run: 0, into: 1, over: 2 };
// Where the run stands (the core's run states).
const RUNNING = 0, WAITING_FOR_INPUT = 1, PAUSED_STATE = 2;

/** @type {Core|null} */
let core = null;
/** @type {unknown} */
let loadFailure;
/** @type {RunMessage|null} the run that waits for the core */
let waitingRun = null;
/** @type {number[]|null} breakpoints that arrived before the run started */
let laterBreakpoints = null;
let session = 0;
let finished = false;
let scheduled = false;

/** @type {WritePiece[]} */
let writes = [];
/** @type {{ line: number, value: string }|null} */
let condition = null;
/** @type {TraceBatch|null} the trace rows of the slice, not yet posted */
let trace = null;

// The listener is in place before anything else, so no message is lost while the core loads.
self.addEventListener('message', (event) => handle(event.data));

const glue = import('./core/vex-core.js');
glue.catch(() => {});  // a glue that cannot load is reported when the run asks for the core

/**
 * Loads the core: from the module the page compiled when the run brings one, else by fetching
 * and compiling it here.
 * @param {WebAssembly.Module|null} compiled
 */
function loadCore(compiled) {
    glue.then((module) => new Promise((resolve, reject) => {
        const options = compiled && {
            /** @param {WebAssembly.Imports} imports @param {(instance: WebAssembly.Instance, module: WebAssembly.Module) => void} receive */
            instantiateWasm(imports, receive) {
                WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled), reject);
                return {};
            },
        };
        module.default(options || undefined).then(resolve, reject);
    })).then(
        (loaded) => {
            core = /** @type {Core} */ (loaded);
            // A task of its own: a fault while starting must reach the page as the worker's failure.
            if (waitingRun) setTimeout(start, 0, waitingRun);
        },
        (error) => {
            loadFailure = error;
            if (waitingRun) reportLoadFailure();
        },
    );
}

// A zero-delay yield that lets queued messages in first (timers would be clamped to 4 ms).
const yieldChannel = new MessageChannel();
yieldChannel.port1.onmessage = () => pump();

/** @param {any} message */
function handle(message) {
    if (!message || typeof message !== 'object') return;
    switch (message.type) {
        case 'run':
            if (waitingRun || session) return;  // a worker serves one run
            waitingRun = message;
            loadCore(message.core instanceof WebAssembly.Module ? message.core : null);
            break;
        case 'breakpoints': {
            const lines = lineList(message.lines);
            if (session) setBreakpoints(lines);
            else laterBreakpoints = lines;
            break;
        }
        case 'resume':
            if (!session || finished) return;
            resume(message.mode);
            break;
        case 'input':
            if (!session || finished || !core || core._vex_state(session) !== WAITING_FOR_INPUT) return;
            answer(String(message.value ?? ''));
            break;
        case 'value':
            self.postMessage({ type: 'value', id: message.id,
                text: fullValue(message.frame, message.name, message.indices) });
            break;
        case 'frame': {
            const shown = frameSnapshot(message.frame);
            self.postMessage({ type: 'frame', id: message.id, snapshot: shown?.snapshot ?? null }, shown?.transfer ?? []);
            break;
        }
        case 'set':
            self.postMessage({ type: 'set', id: message.id, ...setValue(message.frame, message.name, message.indices, message.text) });
            break;
    }
}

/** @returns {boolean} */
function isPaused() {
    return Boolean(session && !finished && core && core._vex_state(session) === PAUSED_STATE);
}

/** @param {unknown} frame @returns {number} an activation of the chain, or -1 for the innermost */
function frameIndex(frame) {
    return Number.isSafeInteger(frame) && Number(frame) >= 0 && Number(frame) < 2 ** 31 ? Number(frame) : -1;
}

/**
 * Every variable of one activation of the pause's chain (0: the program); null when the run is
 * not paused or has no such activation.
 * @param {unknown} frame
 */
function frameSnapshot(frame) {
    const at = frameIndex(frame);
    if (!isPaused() || at < 0) return null;
    const wire = /** @type {Core} */ (core)._vex_frame_snapshot(session, at);
    return wire ? readSnapshot(wire >> 2) : null;
}

/**
 * Gives a variable of the paused run, or one of its array elements, the value its text gives as
 * a ΔΙΑΒΑΣΕ answer. `message`: the refusal; `value`: the value as the panel now shows it; neither
 * when the run is not paused or has no such value.
 * @param {unknown} frame the activation, 0 the program; negative: the innermost
 * @param {unknown} name
 * @param {unknown} indices
 * @param {unknown} text
 * @returns {{ message?: string, value?: string }}
 */
function setValue(frame, name, indices, text) {
    if (!isPaused()) return {};
    const list = Array.isArray(indices) ? indices : [];
    if (typeof name !== 'string' || typeof text !== 'string' || !Number.isSafeInteger(frame) ||
        list.length > 2 || !list.every((i) => Number.isSafeInteger(i))) return {};
    const c = /** @type {Core} */ (core);
    const namePointer = copyText(name);
    const textPointer = copyText(text);
    const indexPointer = c._vex_alloc(list.length * 8);
    c.HEAPF64.set(list, indexPointer >> 3);
    const at = c._vex_set_value(session, Math.max(-1, Math.min(Number(frame), 2 ** 31 - 1)), namePointer, name.length,
        indexPointer, list.length, textPointer, text.length) >> 2;
    const done = c.HEAP32[at];
    const said = done < 0 ? '' : textAt(c.HEAP32[at + 1], c.HEAP32[at + 2]);
    c._vex_free(namePointer);
    c._vex_free(textPointer);
    c._vex_free(indexPointer);
    return done < 0 ? {} : done ? { value: said } : { message: said };
}

/**
 * The whole text of a variable or array element of an activation (absent: the innermost), which
 * the pause sent shortened; null when the run is not paused or has no such value.
 * @param {unknown} frame
 * @param {unknown} name
 * @param {unknown} indices
 * @returns {string|null}
 */
function fullValue(frame, name, indices) {
    if (!isPaused()) return null;
    const list = Array.isArray(indices) ? indices : [];
    if (typeof name !== 'string' || list.length > 2 || !list.every((i) => Number.isSafeInteger(i))) return null;
    const c = /** @type {Core} */ (core);
    const namePointer = copyText(name);
    const indexPointer = c._vex_alloc(list.length * 8);
    c.HEAPF64.set(list, indexPointer >> 3);
    const full = c._vex_full_value(session, frameIndex(frame), namePointer, name.length, indexPointer, list.length) >> 2;
    const length = c.HEAP32[full + 1];
    const text = length < 0 ? null : textAt(c.HEAP32[full], length);
    c._vex_free(namePointer);
    c._vex_free(indexPointer);
    return text;
}

function reportLoadFailure() {
    const reason = loadFailure instanceof Error ? loadFailure.message : loadFailure ? String(loadFailure) : '';
    finished = true;
    self.postMessage({
        type: 'error',
        message: 'Αδυναμία φόρτωσης του πυρήνα της γλώσσας. ' + (reason || 'Άγνωστη αιτία.'),
    });
}

/** @param {unknown} lines @returns {number[]} */
function lineList(lines) {
    if (!Array.isArray(lines)) return [];
    return lines.filter((line) => Number.isInteger(line) && line >= 0 && line < 2 ** 31);
}

/** @param {RunMessage} run */
function start(run) {
    const c = /** @type {Core} */ (core);
    const digits = run.settings?.decimalDigits;
    // The core refuses anything but -1 ("auto") and 0..15 with its own message.
    const decimals = digits === undefined || digits === 'auto' ? -1 : Number.isInteger(digits) ? Number(digits) : 99;
    const code = String(run.code ?? '');
    const breakpoints = laterBreakpoints ?? lineList(run.breakpoints);
    const codePointer = copyText(code);
    const linesPointer = copyLines(breakpoints);
    session = c._vex_start(run.mode === 'pseudo' ? 1 : 0, run.debug ? 1 : 0, decimals, codePointer, code.length,
        linesPointer, breakpoints.length, run.trace === true ? 1 : 0);
    c._vex_free(codePointer);
    c._vex_free(linesPointer);
    schedule();
}

/** @param {string} text @returns {number} a copy of the text in the core's memory (UTF-16) */
function copyText(text) {
    const c = /** @type {Core} */ (core);
    const pointer = c._vex_alloc(text.length * 2);
    const units = c.HEAPU16;
    const at = pointer >> 1;
    for (let i = 0; i < text.length; i++) units[at + i] = text.charCodeAt(i);
    return pointer;
}

/** @param {number[]} lines */
function copyLines(lines) {
    const c = /** @type {Core} */ (core);
    const pointer = c._vex_alloc(lines.length * 4);
    c.HEAP32.set(lines, pointer >> 2);
    return pointer;
}

/** @param {number[]} lines */
function setBreakpoints(lines) {
    const c = /** @type {Core} */ (core);
    const pointer = copyLines(lines);
    c._vex_set_breakpoints(session, pointer, lines.length);
    c._vex_free(pointer);
}

/** @param {unknown} mode */
function resume(mode) {
    const c = /** @type {Core} */ (core);
    const paused = c._vex_state(session) === PAUSED_STATE;
    c._vex_resume(session, mode === 'run' ? STEP_MODES.run : mode === 'over' ? STEP_MODES.over : STEP_MODES.into);
    if (paused) schedule();
}

/** @param {string} value */
function answer(value) {
    const c = /** @type {Core} */ (core);
    const pointer = copyText(value);
    c._vex_answer(session, pointer, value.length);
    c._vex_free(pointer);
    schedule();
}

function schedule() {
    if (scheduled || finished) return;
    scheduled = true;
    yieldChannel.port2.postMessage(null);
}

/** Text of `length` UTF-16 units at `pointer` in the core's memory. */
const utf16 = new TextDecoder('utf-16le');
/** @param {number} pointer @param {number} length */
function textAt(pointer, length) {
    const c = /** @type {Core} */ (core);
    if (length === 0) return '';
    if (length < 64) {
        const units = c.HEAPU16;
        const at = pointer >> 1;
        let s = '';
        for (let i = 0; i < length; i++) s += String.fromCharCode(units[at + i]);
        return s;
    }
    return utf16.decode(c.HEAPU8.subarray(pointer, pointer + length * 2));
}

function flush() {
    if (trace) {
        self.postMessage({ type: 'trace', ...trace });
        trace = null;
    }
    if (writes.length) {
        self.postMessage({ type: 'write', pieces: writes });
        writes = [];
    }
    if (condition) {
        self.postMessage({ type: 'condition', ...condition });
        condition = null;
    }
}

/** Runs the session for one slice, or until it needs the page. */
function pump() {
    scheduled = false;
    if (finished || !session) return;
    const c = /** @type {Core} */ (core);
    if (c._vex_state(session) !== RUNNING) return;
    const deadline = performance.now() + SLICE_MS;
    let events = 0;
    for (;;) {
        const wire = c._vex_next(session, BUDGET) >> 2;
        const w = c.HEAP32;
        const type = w[wire];
        switch (type) {
            case WRITE: {
                /** @type {WritePiece} */
                const piece = { text: textAt(w[wire + 10], w[wire + 11]) };
                if (!w[wire + 6]) piece.newline = false;
                const group = GROUPS[w[wire + 7]];
                if (group) piece.group = /** @type {'data'|'results'} */ (group);
                writes.push(piece);
                break;
            }
            case CONDITION:
                condition = { line: w[wire + 1], value: w[wire + 9] ? 'ΑΛΗΘΗΣ' : 'ΨΕΥΔΗΣ' };
                break;
            case TRACE: {
                // A slice's rows go out together, before its writes (the table and the console
                // are apart, so only their order against a pause, a read or the end matters).
                /** @type {TraceBatch & { type?: string }} */
                const batch = JSON.parse(textAt(w[wire + 10], w[wire + 11]));
                delete batch.type;
                if (!trace) trace = { rows: [] };
                if (batch.columns) trace.columns = batch.columns;
                for (const row of batch.rows) trace.rows.push(row);
                if (batch.cut) trace.cut = true;
                break;
            }
            case READ: {
                flush();
                const kind = READ_KINDS[w[wire + 8]];
                /** @type {{ type: 'read', kind: string, line: number, name?: string }} */
                const message = { type: 'read', kind, line: w[wire + 1] };
                if (kind === 'data') message.name = textAt(w[wire + 10], w[wire + 11]);
                self.postMessage(message);
                return;
            }
            case PAUSED: {
                flush();
                const { snapshot, frames, transfer } = readSnapshot(wire);
                self.postMessage({ type: 'paused', line: w[wire + 1], depth: w[wire + 4], breakpoint: !!w[wire + 5], snapshot,
                    frames }, transfer);
                return;
            }
            case DONE:
                flush();
                finished = true;
                self.postMessage({ type: 'done' });
                return;
            case ERROR: {
                flush();
                finished = true;
                /** @type {{ type: 'error', message: string, line?: number, column?: number }} */
                const message = { type: 'error', message: textAt(w[wire + 10], w[wire + 11]) };
                if (w[wire + 3]) {
                    message.line = w[wire + 1];
                    message.column = w[wire + 2];
                }
                self.postMessage(message);
                return;
            }
            case SLICE:
                break;
            default:
                throw new Error(`Program error: unknown event ${type} from the core`);
        }
        // Every event may have taken a while; the clock is cheap next to a posted message.
        if ((++events & 63) === 0 || type === SLICE) {
            if (performance.now() >= deadline) break;
        }
    }
    flush();
    schedule();
}

/**
 * The pause's snapshot and chain of calls from the core's flat numbers and texts (see
 * wasm/binding.cpp).
 * @param {number} wire
 * @returns {{ snapshot: SnapshotChanges, frames: FrameInfo[], transfer: ArrayBuffer[] }}
 */
function readSnapshot(wire) {
    const c = /** @type {Core} */ (core);
    const w = c.HEAP32;
    const numbersAt = w[wire + 12] >> 3;
    const n = c.HEAPF64.subarray(numbersAt, numbersAt + w[wire + 13]);
    const chars = textAt(w[wire + 14], w[wire + 15]);
    let p = 0;
    let t = 0;
    /** @param {number} length */
    const take = (length) => chars.slice(t, (t += length));
    const scope = n[p++];
    const name = take(n[p++]);
    const rowCount = n[p++];
    /** @type {Array<ScalarRow|ArrayRowChanges>} */
    const rows = [];
    /** @type {ArrayBuffer[]} */
    const transfer = [];
    for (let r = 0; r < rowCount; r++) {
        const kind = n[p++]; // 0 a variable, 1 an array, 2 a function's result, 3 a constant
        const rowName = take(n[p++]);
        if (kind !== 1) {
            /** @type {ScalarRow} */
            const row = { name: rowName, value: take(n[p++]) };
            if (kind === 2) row.result = true;
            if (kind === 3) row.constant = true;
            rows.push(row);
            continue;
        }
        const dimCount = n[p++];
        const dims = Array.from(n.subarray(p, (p += dimCount)));
        const changesOnly = n[p++] === 1;
        const cellCount = n[p++];
        const removedCount = n[p++];
        const index = n.slice(p, (p += cellCount * dimCount));
        const lengths = n.slice(p, (p += cellCount));
        const removed = n.slice(p, (p += removedCount * dimCount));
        let textLength = 0;
        for (let i = 0; i < cellCount; i++) textLength += lengths[i];
        rows.push({ name: rowName, array: true, dims, key: `${scope}:${r}`, changesOnly, index, lengths,
            text: take(textLength), removed });
        transfer.push(index.buffer, lengths.buffer, removed.buffer);
    }
    /** @type {FrameInfo[]} */
    const frames = [];
    const frameCount = n[p++];
    for (let f = 0; f < frameCount; f++) {
        const frameName = take(n[p++]);
        frames.push({ name: frameName, line: n[p++] });
    }
    return { snapshot: { name, rows }, frames, transfer };
}
