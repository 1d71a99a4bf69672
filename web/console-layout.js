// @ts-check
// How the console shows what a run writes.

/** @typedef {{ text?: string, newline?: boolean, group?: 'data'|'results' }} WritePiece */

/**
 * The text a write shows: a ΓΡΑΨΕ line left open ends in a blank that only marks it open, so that
 * one final blank is dropped; a data prompt («α = ») and every other piece keep their text.
 * @param {WritePiece} piece
 * @returns {string}
 */
export function displayWriteText(piece) {
    const text = piece.text ?? '';
    if (!piece.group && piece.newline === false && text.endsWith(' ')) return text.slice(0, -1);
    return text;
}

/**
 * The console's text for a piece: its shown text and, unless it keeps the line open, a line end.
 * @param {WritePiece} piece
 * @returns {string}
 */
export function consoleText(piece) {
    return displayWriteText(piece) + (piece.newline === false ? '' : '\n');
}

/**
 * The class of a piece's span: the data and results sections have colours of their own.
 * @param {WritePiece} piece
 * @returns {string}
 */
export function writeClass(piece) {
    return piece.group === 'data' ? 'output-data' : piece.group === 'results' ? 'output-results' : '';
}
