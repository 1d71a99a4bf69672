// @ts-check
// Writing source files: the file name, the bytes on disk and the three ways of saving
// (the desktop host's save command, the browser's save-file picker, a download). The first two
// give back the file they wrote, so that the next «Αποθήκευση» writes it again in place. The
// trace table's CSV file goes the same three ways, always to a new file.

import { MAX_SOURCE_BYTES } from './files.js';

/** Global under which the desktop host injects its command bridge (an object with `invoke`). */
export const BRIDGE_NAME = 'vexBridge';

/** The host's save command: writes the window's file, or asks with the system's save dialog. */
export const SAVE_COMMAND = 'save_source_native';

/** Refusal of a typed file name that holds a path or a character file systems forbid. */
export const FILE_NAME_MESSAGE =
    'Δώσε μόνο όνομα αρχείου, χωρίς διαδρομή ή τους χαρακτήρες \\ / : * ? " < > |.';

/** Refusal of a file that Open could not read back. */
export const SAVE_TOO_LARGE_MESSAGE =
    'Το αρχείο ξεπερνά τα 2 MB και δεν θα μπορούσε να ανοιχτεί ξανά.';

/** @typedef {'.vex' | '.psg'} Extension */

/** The extension of the trace table's file, which the host's save command also takes. */
export const TABLE_EXTENSION = '.csv';

/**
 * The parts of the page's environment that saving looks up; a test passes a fake.
 * @typedef {{
 *   showSaveFilePicker?: unknown,
 *   prompt?: (message: string, value: string) => string | null,
 *   document?: Document,
 *   URL?: { createObjectURL(blob: Blob): string, revokeObjectURL(url: string): void },
 *   Blob?: typeof Blob,
 *   setTimeout?: (callback: () => void, ms: number) => unknown,
 *   [key: string]: unknown,
 * }} SaveHost
 */

/**
 * @typedef {{
 *   write(data: Uint8Array): Promise<void>,
 *   close(): Promise<void>,
 *   abort(): Promise<void>,
 * }} PickerWritable
 * @typedef {{ name: string, createWritable(): Promise<PickerWritable> }} PickerHandle
 * @typedef {(options: object) => Promise<PickerHandle>} SaveFilePicker
 * @typedef {{ invoke(command: string, args: object): Promise<unknown> }} CommandBridge
 * The file a save wrote, for the next save in place: the host's number for it, or the picker's
 * handle; null for a download, which cannot be written again.
 * @typedef {number | PickerHandle | null} SaveTarget
 * @typedef {{ name: string, target: SaveTarget }} SavedFile
 */

// Backslash, slash, colon, asterisk, question mark, double quote, less/greater than, bar and
// the control characters: the union of what common file systems refuse in a name; and the marks
// that turn the direction of the text, so that a name shows what it is. The host refuses the same.
const FORBIDDEN = /[\\/:*?"<>|\u0000-\u001f\u007f-\u009f\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/;
const FORBIDDEN_ALL = new RegExp(FORBIDDEN.source, 'g');
const SOURCE_EXTENSION = /\.(vex|psg)$/i;

/** @type {Record<Extension, string>} */
const DEFAULT_NAMES = { '.vex': 'programma.vex', '.psg': 'algorithmos.psg' };

/** @type {Record<Extension, string>} */
const PICKER_DESCRIPTIONS = { '.vex': 'Πρόγραμμα ΓΛΩΣΣΑΣ', '.psg': 'Αλγόριθμος Ψευδογλώσσας' };

/**
 * @param {string} extension
 * @returns {Extension}
 */
function checkExtension(extension) {
    if (extension !== '.vex' && extension !== '.psg') {
        throw new Error('Program error: unknown source extension ' + JSON.stringify(extension));
    }
    return extension;
}

/**
 * Cleans a file name typed by the user: trims it and gives it the extension. A name that already
 * ends with the extension (any case) is kept as it is; a final ".vex" or ".psg" of the other
 * language is replaced; any other extension is kept and the right one appended
 * (notes.txt gives notes.txt.vex).
 * @param {string} name
 * @param {string} [extension] ".vex" (default) or ".psg"
 * @returns {string | null} the cleaned name, or null when the name is blank
 * @throws {Error} `FILE_NAME_MESSAGE` when the name holds \ / : * ? " < > | or a control character
 */
export function fileNameForDownload(name, extension = '.vex') {
    const ext = checkExtension(extension);
    const trimmed = name.trim();
    if (trimmed === '') return null;
    if (FORBIDDEN.test(trimmed)) throw new Error(FILE_NAME_MESSAGE);
    if (trimmed.toLowerCase().endsWith(ext)) return trimmed;
    return trimmed.replace(SOURCE_EXTENSION, '') + ext;
}

/**
 * The name proposed when saving, made from the mode's current file name. Unlike a typed name it
 * is never refused: an opened file may carry characters that cannot be saved, so each of them
 * becomes "_"; when that leaves nothing of the name but such marks, or the name is blank, the
 * language's default name ("programma.vex" or "algorithmos.psg") is proposed.
 * @param {string} name
 * @param {string} [extension] ".vex" (default) or ".psg"
 * @returns {string}
 */
export function suggestedFileName(name, extension = '.vex') {
    const ext = checkExtension(extension);
    const trimmed = name.trim();
    if (!FORBIDDEN.test(trimmed)) return fileNameForDownload(trimmed, ext) ?? DEFAULT_NAMES[ext];
    const mended = trimmed.replace(FORBIDDEN_ALL, '_');
    const replaced = /** @type {string} */ (fileNameForDownload(mended, ext));
    const stem = replaced.slice(0, -ext.length);
    return /^[\s._]*$/.test(stem) ? DEFAULT_NAMES[ext] : replaced;
}

/**
 * The bytes of a source file: UTF-16 little-endian with the byte-order mark FF FE, every line
 * end (LF, CR or CR LF) written as CR LF; 2 + 2 × (code units) bytes long. A lone surrogate (half
 * of a pasted character) becomes U+FFFD, so that Open, which decodes strictly, reads the file back.
 * @param {string} text
 * @returns {Uint8Array}
 */
export function encodeSource(text) {
    const crlf = text.toWellFormed().replace(/\r\n?|\n/g, '\r\n');
    const bytes = new Uint8Array(2 + 2 * crlf.length);
    bytes[0] = 0xff;
    bytes[1] = 0xfe;
    for (let i = 0; i < crlf.length; i++) {
        const unit = crlf.charCodeAt(i);
        bytes[2 + 2 * i] = unit & 0xff;
        bytes[3 + 2 * i] = unit >> 8;
    }
    return bytes;
}

/**
 * The desktop host's command bridge, when the page runs inside the host.
 * @param {SaveHost} host
 * @returns {CommandBridge | null}
 */
export function findBridge(host) {
    const bridge = /** @type {any} */ (host[BRIDGE_NAME]);
    return bridge && typeof bridge.invoke === 'function' ? bridge : null;
}

/**
 * A failure as an Error carrying its text: the host's command fails with a bare string.
 * @param {unknown} failure
 * @returns {Error}
 */
function asError(failure) {
    if (failure instanceof Error) return failure;
    if (typeof failure === 'string') return new Error(failure);
    const message = /** @type {any} */ (failure)?.message;
    return new Error(typeof message === 'string' ? message : '');
}

/**
 * Saves through the host's command: in place when `target` is the number of the window's file
 * and the user did not ask for a new name, else through the system's save dialog.
 * @param {CommandBridge} bridge
 * @param {Uint8Array} bytes
 * @param {string} suggestedName
 * @param {string} extension
 * @param {SaveTarget} target
 * @param {boolean} ask
 * @returns {Promise<SavedFile | null>}
 */
async function saveWithBridge(bridge, bytes, suggestedName, extension, target, ask) {
    /** @type {Record<string, unknown>} */
    const args = { suggestedName, extension, bytes: Array.from(bytes) };
    if (typeof target === 'number') args.file = target;
    if (ask) args.ask = true;
    let answer;
    try {
        answer = await bridge.invoke(SAVE_COMMAND, args);
    } catch (failure) {
        throw asError(failure);
    }
    if (typeof answer === 'string' && answer !== '') return { name: answer, target: null };
    const record = /** @type {any} */ (answer);
    if (record === null || typeof record !== 'object' || typeof record.name !== 'string' || record.name === '') {
        return null;
    }
    return { name: record.name, target: typeof record.file === 'number' ? record.file : null };
}

/**
 * The Greek sentence for a picker's failed write.
 * @param {string} name
 * @param {unknown} failure
 * @param {boolean} existed the file was there before
 * @returns {Error}
 */
function pickerFailure(name, failure, existed) {
    const kind = /** @type {any} */ (failure)?.name;
    const reason =
        kind === 'QuotaExceededError'
            ? 'ο δίσκος είναι γεμάτος'
            : kind === 'NotAllowedError' || kind === 'SecurityError'
              ? 'δεν δόθηκε άδεια εγγραφής'
              : 'σφάλμα του περιηγητή (' + (asError(failure).message || String(kind ?? '')) + ')';
    const old = existed ? ' Το αρχείο που υπήρχε έμεινε όπως ήταν.' : '';
    const error = new Error('Το αρχείο «' + name + '» δεν αποθηκεύτηκε: ' + reason + '.' + old);
    error.cause = failure;
    return error;
}

/**
 * Writes the bytes to a picker's file; a failure abandons the write, which leaves the file as it
 * was, and reaches the caller as a Greek sentence.
 * @param {PickerHandle} handle
 * @param {Uint8Array} bytes
 * @param {boolean} existed
 * @returns {Promise<SavedFile>}
 */
async function writeToHandle(handle, bytes, existed) {
    let writable;
    try {
        writable = await handle.createWritable();
    } catch (failure) {
        throw pickerFailure(handle.name, failure, existed);
    }
    try {
        await writable.write(bytes);
        await writable.close();
    } catch (failure) {
        // Abandoning leaves the chosen file as it was; its own failure adds nothing for the user.
        try {
            await writable.abort();
        } catch {
            // ignored
        }
        throw pickerFailure(handle.name, failure, existed);
    }
    return { name: handle.name, target: handle };
}

/**
 * Saves through the browser's save-file picker.
 * @param {SaveFilePicker} picker
 * @param {Uint8Array} bytes
 * @param {string} suggestedName
 * @param {{ description: string, accept: Record<string, string[]> }} type the picker's one file type
 * @returns {Promise<SavedFile | null>}
 */
async function saveWithPicker(picker, bytes, suggestedName, type) {
    let handle;
    try {
        handle = await picker({ suggestedName, types: [type] });
    } catch (failure) {
        if (/** @type {any} */ (failure)?.name === 'AbortError') return null;
        throw failure;
    }
    return writeToHandle(handle, bytes, false);
}

/**
 * Asks for a name with the standard prompt and hands the bytes to the browser as a download.
 * @param {SaveHost} host
 * @param {Uint8Array} bytes
 * @param {string} suggestedName
 * @param {Extension} extension
 * @returns {string | null}
 */
function saveWithDownload(host, bytes, suggestedName, extension) {
    if (typeof host.prompt !== 'function' || !host.document || !host.URL) {
        throw new Error('Program error: no way of saving in this environment');
    }
    const entered = host.prompt('Αποθήκευση ως\nΌνομα αρχείου (' + extension + '):', suggestedName);
    if (entered === null || entered === undefined) return null;
    const name = fileNameForDownload(entered, extension);
    if (name === null) return null;
    download(host, bytes, name, 'application/octet-stream');
    return name;
}

/**
 * Hands bytes to the browser as a download under a name.
 * @param {SaveHost} host
 * @param {Uint8Array} bytes
 * @param {string} name
 * @param {string} type
 */
function download(host, bytes, name, type) {
    if (!host.document || !host.URL) throw new Error('Program error: no way of saving in this environment');
    const BlobClass = host.Blob ?? Blob;
    const part = /** @type {BlobPart} */ (bytes);
    const blob = new BlobClass([part], { type });
    const url = host.URL.createObjectURL(blob);
    const link = host.document.createElement('a');
    link.href = url;
    link.download = name;
    link.hidden = true;
    host.document.body.append(link);
    link.click();
    link.remove();
    // The download may still be reading the object when click() returns.
    const release = () => host.URL?.revokeObjectURL(url);
    if (typeof host.setTimeout === 'function') host.setTimeout(release, 1000);
    else setTimeout(release, 1000);
}

/**
 * The name of a saved file, for callers that need nothing more (see `saveSourceTo`).
 * @param {string} text
 * @param {string} suggestedName
 * @param {SaveHost} host
 * @param {string} [extension]
 * @returns {Promise<string | null>}
 */
export async function saveSource(text, suggestedName, host, extension = '.vex') {
    const saved = await saveSourceTo(text, suggestedName, host, extension);
    return saved?.name ?? null;
}

/**
 * Saves a source file, by the first way the environment offers: the desktop host's save
 * command, else the browser's save-file picker, else a name prompt and a download. With the
 * `target` of an earlier save or open, and without `ask` («Αποθήκευση ως…»), the host or the
 * picker's handle writes that file again without asking.
 * @param {string} text the file text (code and input data joined), any line ends
 * @param {string} suggestedName the mode's file name; characters that cannot be saved are
 *   replaced in the proposal, never refused
 * @param {SaveHost} host the page's environment (`window`)
 * @param {string} [extension] ".vex" (default) or ".psg"
 * @param {{ target?: SaveTarget, ask?: boolean }} [options]
 * @returns {Promise<SavedFile | null>} the saved file's name and target, or null when the user
 *   cancelled (a cancelled dialog, picker or prompt, or an empty typed name)
 * @throws {Error} `SAVE_TOO_LARGE_MESSAGE` when the encoded file is over 2 MiB (nothing is
 *   asked); `FILE_NAME_MESSAGE` for a typed name with forbidden characters; the host command's
 *   own message when it fails; a Greek sentence naming the file when the picker's write fails;
 *   the picker's own failure when it cannot be shown
 */
export async function saveSourceTo(text, suggestedName, host, extension = '.vex', options = {}) {
    const target = options.target ?? null;
    const ask = options.ask === true;
    const ext = checkExtension(extension);
    const bytes = encodeSource(text);
    if (bytes.length > MAX_SOURCE_BYTES) throw new Error(SAVE_TOO_LARGE_MESSAGE);
    const proposed = suggestedFileName(suggestedName, ext);

    const bridge = findBridge(host);
    if (bridge) return saveWithBridge(bridge, bytes, proposed, ext, target, ask);
    if (target !== null && typeof target === 'object' && !ask) return writeToHandle(target, bytes, true);
    if (typeof host.showSaveFilePicker === 'function') {
        const picker = /** @type {SaveFilePicker} */ (host.showSaveFilePicker.bind(host));
        const type = { description: PICKER_DESCRIPTIONS[ext], accept: { 'text/plain': [ext] } };
        return saveWithPicker(picker, bytes, proposed, type);
    }
    const name = saveWithDownload(host, bytes, proposed, ext);
    return name === null ? null : { name, target: null };
}

/**
 * Saves the trace table's CSV file, always under a new name: through the desktop host's save
 * command (its dialog, with the CSV filter), else the browser's save-file picker, else straight
 * as a download under the offered name (a download asks nothing: it never replaces a file).
 * @param {Uint8Array} bytes
 * @param {string} suggestedName a name ending in ".csv" that file systems accept
 * @param {SaveHost} host the page's environment (`window`)
 * @returns {Promise<string | null>} the saved file's name, or null when the user cancelled
 * @throws {Error} the host command's own message when it fails; a Greek sentence naming the
 *   file when the picker's write fails; the picker's own failure when it cannot be shown
 */
export async function saveTableFile(bytes, suggestedName, host) {
    const bridge = findBridge(host);
    if (bridge) {
        // The table's file is no file of the window's: each export asks where it goes.
        const saved = await saveWithBridge(bridge, bytes, suggestedName, TABLE_EXTENSION, null, true);
        return saved?.name ?? null;
    }
    if (typeof host.showSaveFilePicker === 'function') {
        const picker = /** @type {SaveFilePicker} */ (host.showSaveFilePicker.bind(host));
        const type = { description: 'Πίνακας τιμών (CSV)', accept: { 'text/csv': [TABLE_EXTENSION] } };
        const saved = await saveWithPicker(picker, bytes, suggestedName, type);
        return saved?.name ?? null;
    }
    download(host, bytes, suggestedName, 'text/csv;charset=utf-8');
    return suggestedName;
}
