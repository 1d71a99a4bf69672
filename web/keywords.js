// @ts-check
// The keyword aid: a keyword the user types or pastes takes its canonical spelling (ΓΛΩΣΣΑ in
// capitals without accents, Ψευδογλώσσα in the curriculum's mixed case with accents), whatever
// case and accents were typed. Literals and comments are never touched, nor is text the page
// itself puts in the editor (Open, New, mode switches, formatting).

import { applyEdits, changedRange, followUserEdits, guarded, replaceRange, startAid } from './editor-edits.js';
import {
    GLOSSA_TABLE, PSEUDO_TABLE, isWordChar, isWordStart, scanCode, tableFor, wordEnd, wordKey, wordStartBefore,
} from './words.js';

/** @typedef {import('./editor-edits.js').Edit} Edit */

const MAX_SUGGESTIONS = 9;

/**
 * The keyword edits of a text: every word outside literals and "!" comments that overlaps
 * from…to (its start before `to`, its end after `from`), is a keyword of the mode and is spelt
 * otherwise than the table spells it.
 * @param {string} text
 * @param {string} mode "glossa" or "pseudo"; any other mode yields no edits
 * @param {number} [from] start of the range (default: the start of the text)
 * @param {number} [to] end of the range (default: the end of the text)
 * @returns {Edit[]} in text order
 */
export function keywordEdits(text, mode, from = 0, to = text.length) {
    const table = mode === 'glossa' ? GLOSSA_TABLE : mode === 'pseudo' ? PSEUDO_TABLE : null;
    /** @type {Edit[]} */
    const edits = [];
    if (!table) return edits;
    scanCode(text, from, to, (i) => {
        if (!isWordStart(text, i)) return i + 1;
        const end = wordEnd(text, i);
        if (end > from) {
            const word = text.slice(i, end);
            const canonical = table.get(wordKey(word));
            if (canonical !== undefined && canonical !== word) edits.push({ start: i, end, text: canonical });
        }
        return end;
    });
    return edits;
}

/**
 * The keywords that complete a prefix: the canonical spellings of the table entries whose key
 * starts with the prefix's key, in table order, at most nine; none for a key shorter than two.
 * @param {string} prefix the word typed so far
 * @param {string} mode "glossa" or "pseudo" (anything else reads as ΓΛΩΣΣΑ)
 * @returns {string[]}
 */
export function keywordSuggestions(prefix, mode) {
    const key = wordKey(prefix);
    /** @type {string[]} */
    const found = [];
    if (key.length < 2) return found;
    for (const [entry, spelling] of tableFor(mode)) {
        if (entry.startsWith(key)) {
            found.push(spelling);
            if (found.length === MAX_SUGGESTIONS) break;
        }
    }
    return found;
}

/**
 * Binds the keyword aid to the code editor. After each edit the user makes (typing, pasting,
 * dropping) the keywords it touched take their canonical spelling as one undoable step. A word
 * typed at the very end of the text may still be growing: it is converted by the next delimiter,
 * or when the editor loses the focus. Undo and redo convert nothing.
 *
 * Expects `#code`; bind it after the operator aid so that it sees the text after that aid's
 * symbols.
 * @param {HTMLTextAreaElement} editor the code editor `#code`
 * @param {() => string} readMode returns "glossa" or "pseudo"
 * @param {() => void} onChange runs after every handled edit (the position refresh)
 */
export function bindKeywordInput(editor, readMode, onChange) {
    startAid('keywords', () => bindKeywords(editor, readMode, onChange));
}

/** @type {typeof bindKeywordInput} */
function bindKeywords(editor, readMode, onChange) {
    const aid = 'keywords';
    const edits = followUserEdits(editor, aid, (before, pasted) => {
        const after = editor.value;
        let { from, to } = changedRange(before, after);
        if (to <= from) return;
        // A typed delimiter completes the word just before it.
        if (!pasted && from > 0 && !isWordChar(after, from)) {
            const start = wordStartBefore(after, from);
            if (start >= 0) from = start;
        }
        let found = keywordEdits(after, readMode(), from, to);
        if (!pasted) found = found.filter((e) => e.end !== after.length);
        applyEdits(editor, found);
    }, onChange);
    editor.addEventListener('blur', guarded(aid, () => {
        if (edits.composing()) return;
        completeWordAtCaret(editor, readMode());
        edits.settle();
        onChange();
    }));
}

/**
 * Converts the word that ends exactly at the caret, if it is a keyword spelt otherwise; a caret
 * inside a word changes nothing.
 * @param {HTMLTextAreaElement} editor
 * @param {string} mode
 */
function completeWordAtCaret(editor, mode) {
    const text = editor.value;
    const caret = editor.selectionEnd;
    if (editor.selectionStart !== caret || isWordChar(text, caret)) return;
    const start = wordStartBefore(text, caret);
    if (start < 0) return;
    const edits = keywordEdits(text, mode, start, caret);
    if (edits.length !== 1 || edits[0].end !== caret) return;
    const edit = edits[0];
    replaceRange(editor, edit.start, edit.end, edit.text);
    const after = edit.start + edit.text.length;
    editor.setSelectionRange(after, after);
}
