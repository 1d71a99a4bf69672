// @ts-check
// Re-indents a whole program by its blocks, two spaces a level, and normalises the blanks of each
// line. Each line is recognised by its first words; when the blocks do not nest, the text is left
// exactly as it was. Lines are never added, removed or joined, so line numbers and breakpoints
// keep their meaning, and literals and comments are never touched.

import { formatSpacing } from './spacing.js';
import { isQuote, isWordStart, literalEnd, wordEnd, wordKey } from './words.js';

/** @typedef {'if' | 'loop' | 'repeat' | 'switch' | 'unit'} BlockKind */

/**
 * What a line does to the stack of open blocks.
 * @typedef {{ role: 'opens' | 'closes' | 'branch', kind: BlockKind }
 *   | { role: 'body' } | { role: 'case' } | { role: 'plain' }} LineRole
 */

/** @typedef {{ ok: boolean, text: string }} FormatResult */

const INDENT = '  ';
const BANG = 33;

/** @type {LineRole} */ const PLAIN = { role: 'plain' };
/** @type {LineRole} */ const BODY = { role: 'body' };
/** @type {LineRole} */ const CASE = { role: 'case' };

/** @param {BlockKind} kind @returns {LineRole} */
const opens = (kind) => ({ role: 'opens', kind });
/** @param {BlockKind} kind @returns {LineRole} */
const closes = (kind) => ({ role: 'closes', kind });
/** @param {BlockKind} kind @returns {LineRole} */
const branch = (kind) => ({ role: 'branch', kind });

/** Lines recognised by their first word alone, per language. */
const GLOSSA_FIRST = new Map([
    ['ΤΕΛΟΣ_ΑΝ', closes('if')],
    ['ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ', closes('loop')],
    ['ΜΕΧΡΙΣ_ΟΤΟΥ', closes('repeat')],
    ['ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ', closes('switch')],
    ['ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ', closes('unit')],
    ['ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ', closes('unit')],
    ['ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ', closes('unit')],
    ['ΑΛΛΙΩΣ', branch('if')],
    ['ΑΛΛΙΩΣ_ΑΝ', branch('if')],
    ['ΠΕΡΙΠΤΩΣΗ', CASE],
    ['ΕΠΙΛΕΞΕ', opens('switch')],
    ['ΠΡΟΓΡΑΜΜΑ', opens('unit')],
    ['ΔΙΑΔΙΚΑΣΙΑ', opens('unit')],
    ['ΣΥΝΑΡΤΗΣΗ', opens('unit')],
]);

const PSEUDO_FIRST = new Map([
    ['ΤΕΛΟΣ_ΑΝ', closes('if')],
    ['ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ', closes('loop')],
    ['ΜΕΧΡΙΣ_ΟΤΟΥ', closes('repeat')],
    ['ΤΕΛΟΣ', closes('unit')],
    ['ΑΛΛΙΩΣ', branch('if')],
    ['ΑΛΛΙΩΣ_ΑΝ', branch('if')],
    ['ΑΛΓΟΡΙΘΜΟΣ', opens('unit')],
]);

/** Declaration sections of a ΓΛΩΣΣΑ unit, at the unit's own level, and their lines, one in. */
const SECTION_HEADS = new Set(['ΣΤΑΘΕΡΕΣ', 'ΜΕΤΑΒΛΗΤΕΣ']);
const DECLARATIONS = new Set(['ΑΚΕΡΑΙΕΣ', 'ΠΡΑΓΜΑΤΙΚΕΣ', 'ΧΑΡΑΚΤΗΡΕΣ', 'ΛΟΓΙΚΕΣ']);

/**
 * The words of a line as the formatter reads them: accent-free, upper case, without its comment
 * and without the contents of its literals. Any character that is not a letter, digit or "_" ends
 * a word, so «ΑΝ(x > 1) ΤΟΤΕ» reads as ΑΝ … ΤΟΤΕ.
 * @param {string} line a trimmed line
 * @returns {{ words: string[], startsWithWord: boolean, endsWithWord: boolean }}
 */
function lineWords(line) {
    /** @type {string[]} */
    const words = [];
    const n = line.length;
    let i = 0;
    let lastWordEnd = -1;
    let codeEnd = n;
    while (i < n) {
        const c = line.charCodeAt(i);
        if (isQuote(c)) {
            i = literalEnd(line, i);
        } else if (c === BANG) {
            codeEnd = i;
            break;
        } else if (isWordStart(line, i)) {
            const end = wordEnd(line, i);
            words.push(wordKey(line.slice(i, end)));
            if (words.length === 1 && i !== 0) return { words, startsWithWord: false, endsWithWord: false };
            lastWordEnd = end;
            i = end;
        } else {
            i++;
        }
    }
    // Blanks between the code and its comment do not count as text after the last word.
    let end = codeEnd;
    while (end > 0 && /\s/.test(line[end - 1])) end--;
    return { words, startsWithWord: words.length > 0, endsWithWord: lastWordEnd === end };
}

/**
 * The role of a line in its language.
 * @param {string} line a trimmed, non-blank line
 * @param {boolean} pseudo
 * @returns {{ role: LineRole, first: string }}
 */
function classify(line, pseudo) {
    const { words, startsWithWord, endsWithWord } = lineWords(line);
    if (!startsWithWord) return { role: PLAIN, first: '' };
    const first = words[0];
    const last = words[words.length - 1];
    const only = words.length === 1 && endsWithWord;
    const byFirst = (pseudo ? PSEUDO_FIRST : GLOSSA_FIRST).get(first);
    if (byFirst) return { role: byFirst, first };
    const endsWith = (/** @type {string} */ word) => words.length > 1 && endsWithWord && last === word;
    if (first === 'ΑΝ' && endsWith('ΤΟΤΕ')) return { role: opens('if'), first };
    if (first === 'ΓΙΑ' && words.indexOf('ΜΕΧΡΙ', 1) > 0) return { role: opens('loop'), first };
    if (first === 'ΟΣΟ' && endsWith('ΕΠΑΝΑΛΑΒΕ')) return { role: opens('loop'), first };
    if (first === 'ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ' && only) return { role: opens('repeat'), first };
    if (!pseudo && first === 'ΑΡΧΗ' && only) return { role: BODY, first };
    return { role: PLAIN, first };
}

/**
 * Re-indents a program of either language.
 * @param {string} source the editor's text
 * @param {string} mode "glossa" or "pseudo" (anything else reads as ΓΛΩΣΣΑ)
 * @returns {FormatResult} the formatted text, or ok false and the source unchanged when its
 *   blocks do not nest
 */
export function formatIndent(source, mode) {
    const pseudo = mode === 'pseudo';
    const refused = { ok: false, text: source };
    const lines = source.replace(/\r\n?/g, '\n').split('\n');
    /** @type {BlockKind[]} */
    const stack = [];
    /** @type {string[]} */
    const out = new Array(lines.length);

    for (let k = 0; k < lines.length; k++) {
        const line = lines[k].trim();
        if (line === '') {
            out[k] = '';
            continue;
        }
        const { role, first } = classify(line, pseudo);
        let level = stack.length;
        switch (role.role) {
            case 'closes':
            case 'branch':
                if (stack[stack.length - 1] !== role.kind) return refused;
                level = stack.length - 1;
                if (role.role === 'closes') stack.pop();
                break;
            case 'case':
                // One level inside ΕΠΙΛΕΞΕ, like the statements of the case.
                if (stack[stack.length - 1] !== 'switch') return refused;
                break;
            case 'body':
                if (stack.length !== 1 || stack[0] !== 'unit') return refused;
                level = 0;
                break;
            case 'opens':
                // Units never nest: a ΔΙΑΔΙΚΑΣΙΑ follows the ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ.
                if (role.kind === 'unit' && stack.length > 0) return refused;
                break;
            default:
                break;
        }
        if (!pseudo && stack.length === 1 && stack[0] === 'unit') {
            if (SECTION_HEADS.has(first)) level = 0;
            else if (DECLARATIONS.has(first)) level = 1;
        }
        out[k] = INDENT.repeat(level) + formatSpacing(line);
        if (role.role === 'opens') stack.push(role.kind);
    }
    if (stack.length > 0) return refused;
    return { ok: true, text: out.join('\n') };
}
