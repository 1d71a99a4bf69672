// @ts-check
// The operator aid of Ψευδογλώσσα: "<-", "<>", "<=" and ">=" typed or pasted become "←", "≠",
// "≤" and "≥". Only what the user has just inserted is converted, never inside literals or
// comments, so deleting a symbol or undoing its conversion leaves the two characters alone.

import { applyEdits, changedRange, followUserEdits, startAid } from './editor-edits.js';
import { scanCode } from './words.js';

/** @typedef {import('./editor-edits.js').Edit} Edit */

/** @type {ReadonlyMap<string, string>} */
export const OPERATOR_SYMBOLS = new Map([['<-', '←'], ['<>', '≠'], ['<=', '≤'], ['>=', '≥']]);

const LESS = 60, GREATER = 62;

/**
 * The operator edits of a text: every two-character operator outside literals and "!" comments
 * that overlaps from…to. After a pair the scan goes on behind both of its characters.
 * @param {string} text
 * @param {number} [from] start of the range (default: the start of the text)
 * @param {number} [to] end of the range (default: the end of the text)
 * @returns {Edit[]} in text order
 */
export function operatorEdits(text, from = 0, to = text.length) {
    /** @type {Edit[]} */
    const edits = [];
    scanCode(text, from, to, (i) => {
        const c = text.charCodeAt(i);
        const symbol = c === LESS || c === GREATER ? OPERATOR_SYMBOLS.get(text.slice(i, i + 2)) : undefined;
        if (symbol === undefined) return i + 1;
        if (i + 2 > from) edits.push({ start: i, end: i + 2, text: symbol });
        return i + 2;
    });
    return edits;
}

/**
 * Binds the operator aid to the code editor; it acts in Ψευδογλώσσα only. Each conversion is one
 * undoable step; undo, redo and deletions convert nothing.
 *
 * Expects `#code`; bind it before the keyword aid.
 * @param {HTMLTextAreaElement} editor the code editor `#code`
 * @param {() => string} readMode returns "glossa" or "pseudo"
 * @param {() => void} onChange runs after every handled edit (the position refresh)
 */
export function bindOperatorInput(editor, readMode, onChange) {
    startAid('operators', () => bindOperators(editor, readMode, onChange));
}

/** @type {typeof bindOperatorInput} */
function bindOperators(editor, readMode, onChange) {
    followUserEdits(editor, 'operators', (before) => {
        if (readMode() !== 'pseudo') return;
        const after = editor.value;
        const { from, to } = changedRange(before, after);
        if (to > from) applyEdits(editor, operatorEdits(after, from, to));
    }, onChange);
}
