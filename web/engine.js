// @ts-check
// The page's side of a run: starts one module worker per run (web/worker.js), sends it the run
// and the user's commands, and hands each of its messages to the controller's handlers. A run
// that has ended or been stopped is forgotten at once: its worker is terminated and nothing it
// may still have queued reaches a handler.

/**
 * @typedef {{ mode: 'glossa'|'pseudo', debug: boolean, breakpoints: number[], code: string,
 *             settings: { decimalDigits: 'auto'|number } }} RunRequest
 * @typedef {{ text: string, newline?: boolean, group?: 'data'|'results' }} WritePiece
 * @typedef {{ name: string, value?: string, array?: boolean, dims?: number[],
 *             values?: Array<Array<number|string>> }} SnapshotRow
 *   // array rows: values = [[i, text], ...] or [[i, j, text], ...], ascending, assigned cells only
 * @typedef {{ name: string, rows: SnapshotRow[] }} Snapshot
 * @typedef {{
 *   write(pieces: WritePiece[]): void,
 *   condition(c: { line: number, value: string }): void,
 *   read(r: { kind: 'read'|'data'|'enter', line: number, name?: string }): void,
 *   paused(p: { line: number, depth: number, breakpoint: boolean, snapshot: Snapshot }): void,
 *   done(): void,
 *   error(e: { message: string, line?: number, column?: number }): void,
 *   failure(description: string): void,
 * }} RunHandlers
 * @typedef {{ input(value: string): void, resume(mode: 'run'|'into'|'over', depth: number): void,
 *             setBreakpoints(lines: number[]): void, stop(): void }} RunControl
 * @typedef {import('./worker.js').ArrayRowChanges} ArrayRowChanges
 * @typedef {import('./worker.js').SnapshotChanges} SnapshotChanges
 */

const WORKER_URL = new URL('./worker.js', import.meta.url);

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

    const end = () => {
        current = false;
        worker?.terminate();
        worker = null;
    };
    /** @param {any} message */
    const send = (message) => {
        if (current && worker) worker.postMessage(message);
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
                        snapshot: rows.snapshot(message.snapshot),
                    });
                    break;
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
        worker.postMessage({
            type: 'run',
            mode: request.mode,
            debug: request.debug,
            breakpoints: [...request.breakpoints],
            code: request.code,
            settings: { decimalDigits: request.settings.decimalDigits },
        });
    } catch (failure) {
        // No worker could be made or reached: the failure's own text, after startRun has returned.
        end();
        const message = failure instanceof Error ? failure.message : String(failure);
        queueMicrotask(() => handlers.error({ message: message || 'Άγνωστη αιτία.' }));
    }

    return {
        input(value) {
            send({ type: 'input', value: String(value) });
        },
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
 * afterwards only what changed; the rows kept here are brought up to date in place.
 */
export class ArrayRows {
    constructor() {
        /** @type {Map<string, Array<Array<number|string>>>} */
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
            rows: sent.rows.map((row) => ('array' in row ? this.arrayRow(row) : { name: row.name, value: row.value })),
        };
    }

    /** @param {ArrayRowChanges} row @returns {SnapshotRow} */
    arrayRow(row) {
        let values = this.kept.get(row.key);
        if (!values) {
            values = [];
            this.kept.set(row.key, values);
        }
        const sent = elementsOf(row);
        if (!row.changesOnly) {
            values.length = 0;
            for (const element of sent) values.push(element);
        } else {
            applyChanges(values, sent, elementsAt(row.removed, row.dims.length));
        }
        return { name: row.name, array: true, dims: row.dims, values };
    }
}

/** @param {ArrayRowChanges} row @returns {Array<Array<number|string>>} */
function elementsOf(row) {
    const rank = row.dims.length;
    const count = row.lengths.length;
    const out = new Array(count);
    let t = 0;
    for (let i = 0; i < count; i++) {
        const text = row.text.slice(t, (t += row.lengths[i]));
        out[i] = rank === 1 ? [row.index[i], text] : [row.index[2 * i], row.index[2 * i + 1], text];
    }
    return out;
}

/** @param {Float64Array} index @param {number} rank */
function elementsAt(index, rank) {
    /** @type {number[][]} */
    const out = [];
    for (let i = 0; i < index.length; i += rank) out.push(Array.from(index.subarray(i, i + rank)));
    return out;
}

/**
 * Order of two elements (or index lists) by their indices.
 * @param {Array<number|string>} a @param {Array<number|string>} b @param {number} rank
 */
function compareIndices(a, b, rank) {
    for (let d = 0; d < rank; d++) {
        if (a[d] !== b[d]) return /** @type {number} */ (a[d]) - /** @type {number} */ (b[d]);
    }
    return 0;
}

/**
 * Position of the element with these indices in the ascending list, or -1.
 * @param {Array<Array<number|string>>} values @param {Array<number|string>} indices @param {number} rank
 */
function find(values, indices, rank) {
    let lo = 0;
    let hi = values.length - 1;
    while (lo <= hi) {
        const mid = (lo + hi) >> 1;
        const c = compareIndices(values[mid], indices, rank);
        if (c === 0) return mid;
        if (c < 0) lo = mid + 1;
        else hi = mid - 1;
    }
    return -1;
}

/**
 * Brings the ascending element list up to date: changed texts in place, new elements merged in
 * at their places, vanished ones dropped.
 * @param {Array<Array<number|string>>} values
 * @param {Array<Array<number|string>>} changed ascending
 * @param {number[][]} removed
 */
export function applyChanges(values, changed, removed) {
    const rank = changed.length ? changed[0].length - 1 : removed.length ? removed[0].length : 0;
    /** @type {Array<Array<number|string>>} */
    const added = [];
    for (const element of changed) {
        const at = find(values, element, rank);
        if (at >= 0) values[at][rank] = element[rank];
        else added.push(element);
    }
    if (!added.length && !removed.length) return;
    const gone = new Set();
    for (const indices of removed) {
        const at = find(values, indices, rank);
        if (at >= 0) gone.add(values[at]);
    }
    const merged = [];
    let a = 0;
    for (const element of values) {
        if (gone.has(element)) continue;
        while (a < added.length && compareIndices(added[a], element, rank) < 0) merged.push(added[a++]);
        merged.push(element);
    }
    while (a < added.length) merged.push(added[a++]);
    values.length = 0;
    for (const element of merged) values.push(element);
}
