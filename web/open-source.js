// @ts-check
// Where an opened file comes from: the page's file field in a browser, the desktop host's open
// dialog, or a file the host was given (its command line, the file manager). Each becomes one
// source that the page opens by the same rules.

import { findBridge } from './save.js';

/** The host's open command: shows the system's open dialog and reads the chosen file. */
export const OPEN_COMMAND = 'open_source_native';

/** The page's function the desktop host calls with a file it was given. */
export const HOST_OPEN_NAME = 'vexOpenFile';

/**
 * A file to open: its name, its size in bytes, its bytes on demand, and what a later save in
 * place writes to (the host's number for the file; null for the browser's file field).
 * @typedef {{
 *   name: string,
 *   size: number,
 *   read(): Promise<Uint8Array>,
 *   target: import('./save.js').SaveTarget,
 * }} OpenedSource
 */

/**
 * The host's record of a file: `data` (base64) is missing when the file is too large to open
 * (as `size` tells) or could not be read.
 * @typedef {{ name: string, size: number, file: number, data?: string }} HostFile
 */

/**
 * @param {File} file
 * @returns {OpenedSource}
 */
export function sourceFromFile(file) {
    return {
        name: file.name,
        size: file.size,
        read: async () => new Uint8Array(await file.arrayBuffer()),
        target: null,
    };
}

/**
 * @param {string} text base64
 * @returns {Uint8Array}
 */
export function decodeBase64(text) {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
}

/**
 * @param {HostFile} record
 * @returns {OpenedSource}
 */
export function sourceFromHost(record) {
    const data = record.data;
    return {
        name: String(record.name),
        size: Number(record.size) || 0,
        read: async () => {
            if (typeof data !== 'string') throw new Error('unreadable');
            return decodeBase64(data);
        },
        target: typeof record.file === 'number' && record.file > 0 ? record.file : null,
    };
}

/**
 * The host's open dialog, when the page runs in the desktop host: the chosen file as a source,
 * or null when the dialog was cancelled. Without the host, undefined: the page's own file field
 * is the way.
 * @param {import('./save.js').SaveHost} host
 * @param {import('./save.js').SaveTarget} current the current file, whose folder the dialog shows
 * @returns {Promise<OpenedSource | null> | undefined}
 */
export function pickWithHost(host, current) {
    const bridge = findBridge(host);
    if (!bridge) return undefined;
    const args = typeof current === 'number' ? { file: current } : {};
    return bridge.invoke(OPEN_COMMAND, args).then((answer) => {
        if (answer === null || typeof answer !== 'object') return null;
        return sourceFromHost(/** @type {HostFile} */ (answer));
    });
}

/**
 * Lets the desktop host hand the page a file it was given; `open` settles when the page has
 * opened it or refused it.
 * @param {Window} win
 * @param {(source: OpenedSource) => Promise<void>} open
 */
export function acceptHostFiles(win, open) {
    Object.defineProperty(win, HOST_OPEN_NAME, {
        value: (/** @type {HostFile} */ record) => open(sourceFromHost(record)),
        enumerable: false,
        configurable: false,
        writable: false,
    });
}
