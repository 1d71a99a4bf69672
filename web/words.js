// @ts-check
// What the editor aids know about the text: the keyword lists of both languages, word keys,
// words, string literals and comments. The aids read the text on their own, without the
// language's lexer, so a program that does not compile is still coloured, completed and formatted.

/** @typedef {'glossa' | 'pseudo'} Mode */

/** ΓΛΩΣΣΑ keywords, in the order the completion list offers them. */
export const GLOSSA_WORDS = Object.freeze([
    'ΠΡΟΓΡΑΜΜΑ', 'ΣΤΑΘΕΡΕΣ', 'ΜΕΤΑΒΛΗΤΕΣ', 'ΑΚΕΡΑΙΕΣ', 'ΠΡΑΓΜΑΤΙΚΕΣ', 'ΧΑΡΑΚΤΗΡΕΣ', 'ΛΟΓΙΚΕΣ',
    'ΑΡΧΗ', 'ΓΡΑΨΕ', 'ΔΙΑΒΑΣΕ', 'ΑΝ', 'ΤΟΤΕ', 'ΑΛΛΙΩΣ_ΑΝ', 'ΑΛΛΙΩΣ', 'ΤΕΛΟΣ_ΑΝ', 'ΓΙΑ', 'ΑΠΟ',
    'ΜΕΧΡΙ', 'ΜΕ_ΒΗΜΑ', 'ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ', 'ΟΣΟ', 'ΕΠΑΝΑΛΑΒΕ', 'ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ', 'ΜΕΧΡΙΣ_ΟΤΟΥ',
    'ΚΑΛΕΣΕ', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ', 'ΔΙΑΔΙΚΑΣΙΑ', 'ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ', 'ΣΥΝΑΡΤΗΣΗ',
    'ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ', 'ΑΚΕΡΑΙΑ', 'ΠΡΑΓΜΑΤΙΚΗ', 'ΧΑΡΑΚΤΗΡΑΣ', 'ΛΟΓΙΚΗ', 'ΑΛΗΘΗΣ', 'ΨΕΥΔΗΣ', 'Η',
    'ΚΑΙ', 'ΟΧΙ', 'ΕΠΙΛΕΞΕ', 'ΠΕΡΙΠΤΩΣΗ', 'ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ',
]);

/** Ψευδογλώσσα keywords, spelt as the curriculum writes them. */
export const PSEUDO_WORDS = Object.freeze([
    'Αλγόριθμος', 'Δεδομένα', 'Εμφάνισε', 'Εκτύπωσε', 'Γράψε', 'Διάβασε', 'Αντιμετάθεσε', 'Αν',
    'τότε', 'αλλιώς_αν', 'αλλιώς', 'Τέλος_αν', 'Για', 'από', 'μέχρι', 'με_βήμα', 'Τέλος_επανάληψης',
    'Όσο', 'επανάλαβε', 'Αρχή_επανάληψης', 'Μέχρις_ότου', 'Αποτελέσματα', 'Τέλος', 'Αληθής',
    'Ψευδής', 'ή', 'και', 'όχι',
]);

/** Built-in functions and the word operators, common to both languages. */
export const COMMON_WORDS = Object.freeze([
    'Α_Μ', 'Α_Τ', 'Ε', 'ΕΦ', 'ΗΜ', 'ΛΟΓ', 'ΣΥΝ', 'Τ_Ρ', 'Τ_Π', 'Τ_Α', 'div', 'mod',
]);

const ACCENTS = /[\u0300-\u036f]/g;
// Words made only of ASCII and unaccented Greek letters need no decomposition.
const MAY_DECOMPOSE = /[^\x00-\x7f\u0391-\u03a9\u03b1-\u03c9]/;

/**
 * The key by which keywords are compared: decomposed, without accents, upper case
 * (so «άν», «Αν» and «ΑΝ» share the key ΑΝ, and a final ς becomes Σ).
 * @param {string} word
 * @returns {string}
 */
export function wordKey(word) {
    if (!MAY_DECOMPOSE.test(word)) return word.toUpperCase();
    return word.normalize('NFD').replace(ACCENTS, '').toUpperCase();
}

/**
 * A keyword table: keys in table order mapped to the spelling the aids write.
 * @typedef {ReadonlyMap<string, string>} KeywordTable
 */

/** @param {readonly string[]} words @returns {KeywordTable} */
function tableOf(words) {
    /** @type {Map<string, string>} */
    const table = new Map();
    for (const w of words) table.set(wordKey(w), w);
    return table;
}

/** @type {KeywordTable} */
export const GLOSSA_TABLE = tableOf([...GLOSSA_WORDS, ...COMMON_WORDS]);
/** @type {KeywordTable} */
export const PSEUDO_TABLE = tableOf([...PSEUDO_WORDS, ...COMMON_WORDS]);

/**
 * The keyword table of a mode; anything but "pseudo" reads as ΓΛΩΣΣΑ.
 * @param {string} mode
 * @returns {KeywordTable}
 */
export function tableFor(mode) {
    return mode === 'pseudo' ? PSEUDO_TABLE : GLOSSA_TABLE;
}

// Character classes. Words are letters of any script or "_", followed by letters, digits of any
// script and "_"; combining marks continue a word, so a decomposed «ά» does not split it.
const LETTER = /\p{L}/u;
const WORD_PART = /[\p{L}\p{Nd}\p{M}_]/u;

// Classes of the first code points (Latin, Greek, Cyrillic and more), worked out once: bit 1 a
// word may start here, bit 2 a word may go on here. Keystrokes rescan text, so this is hot.
const TABLE_SIZE = 0x800;
const START = 1, PART = 2;
const classes = new Uint8Array(TABLE_SIZE);
for (let cp = 0; cp < TABLE_SIZE; cp++) {
    const ch = String.fromCodePoint(cp);
    classes[cp] = (LETTER.test(ch) || cp === 95 ? START : 0) | (WORD_PART.test(ch) ? PART : 0);
}

/** @param {number} cp a code point */
function isStartCode(cp) {
    return cp < TABLE_SIZE ? (classes[cp] & START) !== 0 : LETTER.test(String.fromCodePoint(cp));
}

/** @param {number} cp a code point */
function isPartCode(cp) {
    return cp < TABLE_SIZE ? (classes[cp] & PART) !== 0 : WORD_PART.test(String.fromCodePoint(cp));
}

/**
 * Whether a word starts at index i (a letter or "_").
 * @param {string} text
 * @param {number} i
 */
export function isWordStart(text, i) {
    const cp = text.codePointAt(i);
    return cp !== undefined && isStartCode(cp);
}

/**
 * Whether the character at index i is a word character (letter, digit, "_").
 * @param {string} text
 * @param {number} i
 */
export function isWordChar(text, i) {
    const cp = text.codePointAt(i);
    return cp !== undefined && isPartCode(cp);
}

/**
 * The end (exclusive) of the word characters that begin at index i.
 * @param {string} text
 * @param {number} i
 */
export function wordEnd(text, i) {
    const n = text.length;
    while (i < n) {
        const cp = /** @type {number} */ (text.codePointAt(i));
        if (!isPartCode(cp)) break;
        i += cp > 0xffff ? 2 : 1;
    }
    return i;
}

/**
 * The start of the word that ends exactly at index end, or -1 when none does. Digits in front
 * of the first letter do not belong to it, as a scan from the left would read them.
 * @param {string} text
 * @param {number} end
 */
export function wordStartBefore(text, end) {
    let i = end;
    while (i > 0) {
        let j = i - 1;
        const unit = text.charCodeAt(j);
        if (unit >= 0xdc00 && unit <= 0xdfff && j > 0) {
            const high = text.charCodeAt(j - 1);
            if (high >= 0xd800 && high <= 0xdbff) j -= 1;
        }
        if (!isPartCode(/** @type {number} */ (text.codePointAt(j)))) break;
        i = j;
    }
    while (i < end && !isWordStart(text, i)) {
        const cp = /** @type {number} */ (text.codePointAt(i));
        i += cp > 0xffff ? 2 : 1;
    }
    return i < end ? i : -1;
}

/** @param {number} unit a UTF-16 code unit */
export function isLineEnd(unit) {
    return unit === 10 || unit === 13;
}

/**
 * The end (exclusive) of the string literal whose opening quote is at index i: just after the
 * same quote, where two such quotes in a row stay inside; without one, the end of the line.
 * @param {string} text
 * @param {number} i
 */
export function literalEnd(text, i) {
    const quote = text.charCodeAt(i);
    const n = text.length;
    let j = i + 1;
    while (j < n) {
        const c = text.charCodeAt(j);
        if (c === quote) {
            if (text.charCodeAt(j + 1) === quote) { j += 2; continue; }
            return j + 1;
        }
        if (isLineEnd(c)) return j;
        j++;
    }
    return n;
}

/**
 * The end (exclusive) of the line that holds index i, not counting its line end.
 * @param {string} text
 * @param {number} i
 */
export function lineEnd(text, i) {
    const n = text.length;
    while (i < n && !isLineEnd(text.charCodeAt(i))) i++;
    return i;
}

/**
 * The start of the line that holds index i. Literals and comments never cross a line end, so a
 * scan for them may begin here instead of at the start of the text.
 * @param {string} text
 * @param {number} i
 */
export function lineStart(text, i) {
    while (i > 0 && !isLineEnd(text.charCodeAt(i - 1))) i--;
    return i;
}

const QUOTE = 39, DOUBLE_QUOTE = 34, BANG = 33, SLASH = 47;

/**
 * Whether index i starts a comment: "!" always, and "//" when slashComments is set (the
 * Ψευδογλώσσα reading of the highlighter and the completion list).
 * @param {string} text
 * @param {number} i
 * @param {boolean} slashComments
 */
export function isCommentStart(text, i, slashComments) {
    const c = text.charCodeAt(i);
    return c === BANG || (slashComments && c === SLASH && text.charCodeAt(i + 1) === SLASH);
}

/**
 * Walks the code of a text that lies between the start of from's line and `to`, passing over
 * string literals and "!" comments: `visit(i)` runs at every other position and returns where
 * the walk goes on (past i).
 * @param {string} text
 * @param {number} from
 * @param {number} to
 * @param {(i: number) => number} visit
 */
export function scanCode(text, from, to, visit) {
    const n = text.length;
    let i = lineStart(text, Math.max(0, Math.min(from, n)));
    while (i < n && i < to) {
        const c = text.charCodeAt(i);
        if (isQuote(c)) i = literalEnd(text, i);
        else if (c === BANG) i = lineEnd(text, i);
        else i = visit(i);
    }
}

/** @param {number} unit */
export function isQuote(unit) {
    return unit === QUOTE || unit === DOUBLE_QUOTE;
}

/**
 * Whether the position pos (between characters) lies inside a string literal or a comment,
 * that is, whether text typed there would belong to one.
 * @param {string} text
 * @param {number} pos
 * @param {boolean} slashComments
 */
export function insideLiteralOrComment(text, pos, slashComments) {
    let i = lineStart(text, pos);
    const n = text.length;
    while (i < pos) {
        const c = text.charCodeAt(i);
        if (isQuote(c)) {
            let j = i + 1;
            let closed = false;
            while (j < n) {
                const d = text.charCodeAt(j);
                if (d === c) {
                    if (text.charCodeAt(j + 1) === c) { j += 2; continue; }
                    j += 1;
                    closed = true;
                    break;
                }
                if (isLineEnd(d)) break;
                j++;
            }
            // A literal closed exactly at pos is behind it; one left open runs on past it.
            if (j > pos || (j === pos && !closed)) return true;
            i = j;
        } else if (isCommentStart(text, i, slashComments)) {
            return true;
        } else {
            i++;
        }
    }
    return false;
}
