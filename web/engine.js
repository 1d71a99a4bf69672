// @ts-check
// The page's side of a run: starts one module worker per run (web/worker.js), sends it the run
// and the user's commands, and hands each of its messages to the controller's handlers. A run
// that has ended or been stopped is forgotten at once: its worker is terminated and nothing it
// may still have queued reaches a handler.

import { Cells } from './cells.js';

/**
 * @typedef {{ mode: 'glossa'|'pseudo', debug: boolean, breakpoints: number[], code: string,
 *             settings: { decimalDigits: 'auto'|number }, trace?: boolean }} RunRequest
 *   // trace: record the trace table (handlers.trace receives it)
 * @typedef {import('./worker.js').TraceRow} TraceRow
 * @typedef {{ columns?: string[], rows: TraceRow[], cut?: true }} TraceBatch
 *   // columns: the whole ordered list of variable columns, when it changed; cut: no row follows
 * @typedef {{ text: string, newline?: boolean, group?: 'data'|'results' }} WritePiece
 * @typedef {{ name: string, value?: string, array?: boolean, dims?: number[], values?: Cells,
 *             changed?: Cells | null, result?: boolean, constant?: boolean }} SnapshotRow
 *   // result: a function's result, shown once assigned, named as the function
 *   // array rows: the assigned elements only, and the indices of those changed, new or gone since
 *   // the row's previous showing in the run (null at its first)
 * @typedef {{ message: string } | { value: string }} ValueEdit
 *   // message: the refusal, as a ΔΙΑΒΑΣΕ of that text would give it; value: done, as now shown
 * @typedef {(frame: number, name: string, indices: number[], text: string) => Promise<ValueEdit|null>} SetValue
 *   // frame: the activation, 0 the program, -1 the innermost; null once the run is no longer
 *   // paused or has no such value
 * @typedef {{ name: string, rows: SnapshotRow[],
 *             fullValue?: (name: string, indices: number[]) => Promise<string|null>,
 *             setValue?: SetValue }} Snapshot
 *   // fullValue: the whole text of a value the pause sent shortened, while the run stays paused
 *   // setValue: gives a variable or element a new value, while the run stays paused
 * @typedef {{
 *   write(pieces: WritePiece[]): void,
 *   condition(c: { line: number, value: string }): void,
 *   read(r: { kind: 'read'|'data'|'enter', line: number, name?: string }): void,
 *   paused(p: { line: number, depth: number, breakpoint: boolean, snapshot: Snapshot, frames: FrameInfo[] }): void,
 *   done(): void,
 *   error(e: { message: string, line?: number, column?: number }): void,
 *   failure(description: string): void,
 *   trace?: (batch: TraceBatch) => void,
 * }} RunHandlers
 * @typedef {{ input(value: string): void, resume(mode: 'run'|'into'|'over', depth: number): void,
 *             setBreakpoints(lines: number[]): void, stop(): void,
 *             fullValue(name: string, ...indices: number[]): Promise<string|null>,
 *             frame(index: number): Promise<Snapshot|null>, setValue: SetValue }} RunControl
 *   // fullValue: null once the run is no longer paused or has no such value
 *   // frame: every variable of one activation of the pause's chain (0: the program), null once
 *   // the run is no longer paused
 * @typedef {import('./worker.js').FrameInfo} FrameInfo
 * @typedef {import('./worker.js').ArrayRowChanges} ArrayRowChanges
 * @typedef {import('./worker.js').SnapshotChanges} SnapshotChanges
 */

const WORKER_URL = new URL('./worker.js', import.meta.url);
const CORE_URL = new URL('./core/vex-core.wasm', import.meta.url);

/** @type {Promise<WebAssembly.Module|null>|null} */
let compiledCore = null;

/**
 * Compiles the core once for all the runs of the page, so that a run's worker starts on code
 * compiled (and optimised) before instead of compiling the core again beside the page. Null when
 * the page cannot: each worker then loads the core itself.
 * @returns {Promise<WebAssembly.Module|null>}
 */
export function prepareCore() {
    compiledCore ??= fetch(CORE_URL)
        .then((response) => (response.ok ? response.arrayBuffer() : Promise.reject(new Error(response.statusText))))
        .then((bytes) => WebAssembly.compile(bytes))
        .catch(() => null);
    return compiledCore;
}

/**
 * Starts a fresh worker with one `run` message.
 * @param {RunRequest} request
 * @param {RunHandlers} handlers
 * @returns {RunControl}
 */
export function startRun(request, handlers) {
    let current = true;
    /** @type {Worker|null} */
    let worker = null;
    const rows = new ArrayRows();
    /** @type {Map<number, (answer: any) => void>} whole values, activations and edits asked for, by request */
    const asked = new Map();
    let lastAsked = 0;

    const end = () => {
        current = false;
        worker?.terminate();
        worker = null;
        for (const settle of asked.values()) settle(null);
        asked.clear();
    };
    // The run message waits for the compiled core; what the page sends meanwhile follows it.
    let running = false;
    /** @type {any[]} */
    const waiting = [];
    /** @param {any} message */
    const send = (message) => {
        if (!current || !worker) return;
        if (running) worker.postMessage(message);
        else waiting.push(message);
    };

    try {
        worker = new Worker(WORKER_URL, { type: 'module' });
        worker.addEventListener('message', (event) => {
            if (!current) return;
            const message = event.data;
            switch (message?.type) {
                case 'write':
                    handlers.write(message.pieces);
                    break;
                case 'condition':
                    handlers.condition({ line: message.line, value: message.value });
                    break;
                case 'trace': {
                    /** @type {TraceBatch} */
                    const batch = { rows: message.rows };
                    if (message.columns) batch.columns = message.columns;
                    if (message.cut) batch.cut = true;
                    handlers.trace?.(batch);
                    break;
                }
                case 'read': {
                    /** @type {{ kind: 'read'|'data'|'enter', line: number, name?: string }} */
                    const read = { kind: message.kind, line: message.line };
                    if (message.name !== undefined) read.name = message.name;
                    handlers.read(read);
                    break;
                }
                case 'paused':
                    handlers.paused({
                        line: message.line,
                        depth: message.depth,
                        breakpoint: message.breakpoint,
                        snapshot: { ...rows.snapshot(message.snapshot), fullValue: (name, indices) => fullValue(name, ...indices),
                            setValue },
                        frames: Array.isArray(message.frames) ? message.frames : [],
                    });
                    break;
                case 'value':
                case 'frame':
                case 'set': {
                    const settle = asked.get(message.id);
                    asked.delete(message.id);
                    settle?.(message.type === 'value' ? message.text : message.type === 'frame' ? message.snapshot
                        : typeof message.message === 'string' ? { message: message.message }
                        : typeof message.value === 'string' ? { value: message.value } : null);
                    break;
                }
                case 'done':
                    end();
                    handlers.done();
                    break;
                case 'error': {
                    end();
                    /** @type {{ message: string, line?: number, column?: number }} */
                    const error = { message: message.message };
                    if (message.line !== undefined) {
                        error.line = message.line;
                        error.column = message.column;
                    }
                    handlers.error(error);
                    break;
                }
            }
        });
        // The worker's script failed to load, or an error escaped it.
        worker.addEventListener('error', (event) => {
            event.preventDefault();
            if (!current) return;
            end();
            handlers.failure(describeFailure(event));
        });
        worker.addEventListener('messageerror', () => {
            if (!current) return;
            end();
            handlers.failure('Ένα μήνυμα της εκτέλεσης δεν διαβάστηκε.');
        });
        const run = {
            type: 'run',
            mode: request.mode,
            debug: request.debug,
            breakpoints: [...request.breakpoints],
            code: request.code,
            settings: { decimalDigits: request.settings.decimalDigits },
            trace: request.trace === true,
        };
        prepareCore().then((core) => {
            if (!current || !worker) return;
            try {
                worker.postMessage({ ...run, core });
            } catch {
                worker.postMessage(run);  // a browser that cannot hand compiled code to a worker
            }
            running = true;
            for (const message of waiting.splice(0)) worker.postMessage(message);
        });
    } catch (failure) {
        // No worker could be made or reached: the failure's own text, after startRun has returned.
        end();
        const message = failure instanceof Error ? failure.message : String(failure);
        queueMicrotask(() => handlers.error({ message: message || 'Άγνωστη αιτία.' }));
    }

    /**
     * Asks the worker and settles with its answer (null once the run has ended).
     * @param {Record<string, unknown>} message
     * @returns {Promise<any>}
     */
    function ask(message) {
        if (!current || !worker) return Promise.resolve(null);
        const id = ++lastAsked;
        return new Promise((settle) => {
            asked.set(id, (answer) => settle(answer ?? null));
            send({ ...message, id });
        });
    }

    /** @param {number | undefined} frame absent: the innermost @param {string} name @param {number[]} indices */
    function frameValue(frame, name, ...indices) {
        return ask({ type: 'value', frame, name: String(name), indices: indices.map(Number) }).then(
            (text) => (typeof text === 'string' ? text : null));
    }

    /** @param {string} name @param {number[]} indices */
    function fullValue(name, ...indices) {
        return frameValue(undefined, name, ...indices);
    }

    /** @param {number} index @returns {Promise<Snapshot|null>} */
    async function frame(index) {
        const sent = await ask({ type: 'frame', frame: index });
        if (!sent || !Array.isArray(sent.rows)) return null;
        // Each activation shows every element afresh, kept apart from the pauses' running rows.
        return { ...new ArrayRows().snapshot(sent), fullValue: (name, indices) => frameValue(index, name, ...indices),
            setValue };
    }

    /** @type {SetValue} */
    function setValue(frame, name, indices, text) {
        return ask({ type: 'set', frame: Number(frame), name: String(name), indices: indices.map(Number), text: String(text) });
    }

    return {
        input(value) {
            send({ type: 'input', value: String(value) });
        },
        fullValue,
        frame,
        setValue,
        resume(mode, depth) {
            send({ type: 'resume', mode, depth });
        },
        setBreakpoints(lines) {
            send({ type: 'breakpoints', lines: [...lines] });
        },
        stop: end,
    };
}

/** @param {ErrorEvent|Event} event */
function describeFailure(event) {
    if ('message' in event && event.message) {
        const where = event.filename ? ` (${event.filename}:${event.lineno})` : '';
        return event.message + where;
    }
    return 'Άγνωστη αιτία.';
}

/**
 * The array rows of a run as the panel sees them. The worker sends an array's elements once and
 * afterwards only what changed; the elements kept here are brought up to date in place.
 */
export class ArrayRows {
    constructor() {
        /** @type {Map<string, Cells>} */
        this.kept = new Map();
    }

    /**
     * The whole snapshot from one the worker sent.
     * @param {SnapshotChanges} sent
     * @returns {Snapshot}
     */
    snapshot(sent) {
        return {
            name: sent.name,
            rows: sent.rows.map((row) => ('array' in row ? this.arrayRow(row) : { ...row })),
        };
    }

    /** @param {ArrayRowChanges} row @returns {SnapshotRow} */
    arrayRow(row) {
        const rank = row.dims.length;
        let cells = this.kept.get(row.key);
        // What changed since the row's previous showing; nothing at its first.
        /** @type {Cells | null} */
        let changed = null;
        if (cells && row.changesOnly) {
            cells.update(row.index, row.lengths, row.text, row.removed);
            changed = Cells.touched(rank, row.index, row.removed);
        } else {
            const whole = Cells.sent(rank, row.index, row.lengths, row.text);
            if (cells) {
                if (cells.rank === rank) changed = Cells.differences(cells, whole);
                Object.assign(cells, whole);
            } else {
                this.kept.set(row.key, (cells = whole));
            }
        }
        return { name: row.name, array: true, dims: row.dims, values: cells, changed };
    }
}
