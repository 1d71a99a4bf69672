// @ts-check
// Blanks within one line of code: runs of blanks become one space, none before "," "[" "(" "]",
// one after a comma. String literals and the comment are copied untouched, and no space is ever
// added around operators, so ":=" or "<-" keep what the user typed.

import { isQuote, literalEnd } from './words.js';

const SPACE = 32, TAB = 9, NBSP = 0xa0, COMMA = 44, BANG = 33;
const OPEN_BRACKET = 91, CLOSE_BRACKET = 93, OPEN_PAREN = 40, CLOSE_PAREN = 41;

/** @param {number} c */
function isBlank(c) {
    return c === SPACE || c === TAB || c === NBSP;
}

/** @param {string} out */
function dropTrailingSpaces(out) {
    let end = out.length;
    while (end > 0 && out.charCodeAt(end - 1) === SPACE) end--;
    return end === out.length ? out : out.slice(0, end);
}

/**
 * The line with its blanks normalised.
 * @param {string} line one line of code, already trimmed
 * @returns {string}
 */
export function formatSpacing(line) {
    const n = line.length;
    let out = '';
    let comment = null;
    let i = 0;
    while (i < n) {
        const c = line.charCodeAt(i);
        if (isQuote(c)) {
            const end = literalEnd(line, i);
            out += line.slice(i, end);
            i = end;
        } else if (c === BANG) {
            comment = line.slice(i).trimEnd();
            break;
        } else if (isBlank(c)) {
            let j = i + 1;
            while (j < n && isBlank(line.charCodeAt(j))) j++;
            const next = line.charCodeAt(j);
            const dropped = out === '' || j === n || next === COMMA || next === OPEN_BRACKET ||
                next === OPEN_PAREN || next === CLOSE_BRACKET;
            if (!dropped) out += ' ';
            i = j;
        } else if (c === COMMA) {
            out = dropTrailingSpaces(out) + ',';
            let j = i + 1;
            while (j < n && isBlank(line.charCodeAt(j))) j++;
            const next = line.charCodeAt(j);
            if (j < n && next !== BANG && next !== CLOSE_BRACKET && next !== CLOSE_PAREN) out += ' ';
            i = j;
        } else {
            const from = i;
            i++;
            // Copy a run of ordinary characters at once.
            while (i < n) {
                const d = line.charCodeAt(i);
                if (isQuote(d) || d === BANG || isBlank(d) || d === COMMA) break;
                i++;
            }
            out += line.slice(from, i);
        }
    }
    out = dropTrailingSpaces(out);
    if (comment === null) return out;
    return out === '' ? comment : out + ' ' + comment;
}
