// @ts-check
// Reading source files: bytes to text, the language of a file, code and input data.
// A source file is the code, then (when there are input data) a marker line and the input data.

/** The line that separates the code from the input data; a comment line in both languages. */
export const INPUT_MARKER = '!ArxeioEisodou';

/** Largest file that Open accepts, in bytes. */
export const MAX_SOURCE_BYTES = 2 * 1024 * 1024;

/** Shown when a chosen file is larger than `MAX_SOURCE_BYTES`. */
export const FILE_TOO_LARGE_MESSAGE = 'Το αρχείο ξεπερνά τα 2 MB.';

/** Shown when the bytes of a file are neither UTF-8 nor UTF-16. */
export const ENCODING_MESSAGE = 'Δεν αναγνωρίστηκε η κωδικοποίηση. Χρειάζεται UTF-8 ή UTF-16.';

/** Shown when neither the extension nor the first keyword tells the language. */
export const UNKNOWN_LANGUAGE_MESSAGE =
    'Δεν αναγνωρίστηκε η γλώσσα. Επίλεξε αρχείο .vex για ΓΛΩΣΣΑ ή .psg για Ψευδογλώσσα.';

/** @typedef {'glossa' | 'pseudo'} Mode */
/** @typedef {{ code: string, input: string, hasInput: boolean }} SplitSource */

/** @type {Record<Mode, string>} */
const LANGUAGE_NAMES = { glossa: 'ΓΛΩΣΣΑ', pseudo: 'Ψευδογλώσσα' };

/** @type {Record<string, Mode>} */
const MODE_OF_EXTENSION = { vex: 'glossa', psg: 'pseudo' };

/** @type {Record<string, Mode>} */
const MODE_OF_KEYWORD = { 'ΠΡΟΓΡΑΜΜΑ': 'glossa', 'ΑΛΓΟΡΙΘΜΟΣ': 'pseudo' };

// Only files at least this long are examined for UTF-16 without a byte-order mark, and only
// this many byte pairs of them.
const DETECTION_MIN_BYTES = 8;
const DETECTION_MAX_PAIRS = 256;

/**
 * Turns CR LF and lone CR into LF.
 * @param {string} text
 * @returns {string}
 */
export function toLf(text) {
    return text.replace(/\r\n?/g, '\n');
}

/**
 * Throws the too-large message when a file of `byteLength` bytes may not be opened.
 * @param {number} byteLength
 * @throws {Error} `FILE_TOO_LARGE_MESSAGE`
 */
export function checkSourceSize(byteLength) {
    if (byteLength > MAX_SOURCE_BYTES) throw new Error(FILE_TOO_LARGE_MESSAGE);
}

/**
 * Picks the encoding of a file's bytes: a byte-order mark decides; without one, an even-length
 * file of at least 8 bytes is UTF-16 when most of its first byte pairs have 0x00 or 0x03 (the
 * high bytes of ASCII and of the Greek block) on the same side; everything else is UTF-8.
 * @param {Uint8Array} bytes
 * @returns {'utf-8' | 'utf-16le' | 'utf-16be'}
 */
export function detectEncoding(bytes) {
    if (bytes.length >= 2) {
        if (bytes[0] === 0xff && bytes[1] === 0xfe) return 'utf-16le';
        if (bytes[0] === 0xfe && bytes[1] === 0xff) return 'utf-16be';
    }
    if (bytes.length >= 3 && bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) {
        return 'utf-8';
    }
    if (bytes.length < DETECTION_MIN_BYTES || bytes.length % 2 !== 0) return 'utf-8';
    const pairs = Math.min(bytes.length / 2, DETECTION_MAX_PAIRS);
    let low = 0;
    let high = 0;
    for (let i = 0; i < pairs; i++) {
        const first = bytes[2 * i];
        const second = bytes[2 * i + 1];
        if (first === 0x00 || first === 0x03) low++;
        if (second === 0x00 || second === 0x03) high++;
    }
    if (high / pairs > 0.7 && low / pairs < 0.2) return 'utf-16le';
    if (low / pairs > 0.7 && high / pairs < 0.2) return 'utf-16be';
    return 'utf-8';
}

/**
 * Decodes the bytes of a source file to text with LF line ends. Strict: any byte sequence that
 * is invalid in the detected encoding (an odd trailing byte of UTF-16 included) fails the whole
 * file rather than turning into substitute characters. A leading byte-order mark is dropped, and
 * so is a second one directly after it (left by editors that added one to a file that had one).
 * @param {Uint8Array | ArrayBuffer} source
 * @returns {string}
 * @throws {Error} `FILE_TOO_LARGE_MESSAGE` over 2 MiB; `ENCODING_MESSAGE` on invalid bytes
 */
export function decodeSource(source) {
    const bytes = source instanceof Uint8Array ? source : new Uint8Array(source);
    checkSourceSize(bytes.length);
    const encoding = detectEncoding(bytes);
    let text;
    try {
        // ignoreBOM keeps the mark in the text so that it is dropped below the same way for every
        // encoding, together with a doubled one.
        text = new TextDecoder(encoding, { fatal: true, ignoreBOM: true }).decode(bytes);
    } catch {
        throw new Error(ENCODING_MESSAGE);
    }
    if (text.startsWith('\uFEFF')) text = text.slice(text.startsWith('\uFEFF\uFEFF') ? 2 : 1);
    return toLf(text);
}

/**
 * The upper-cased first word of a line with its accents removed, e.g. "Αλγόριθμος x" gives
 * "ΑΛΓΟΡΙΘΜΟΣ".
 * @param {string} line a trimmed line
 * @returns {string}
 */
function headerWord(line) {
    const word = line.split(/\s/u, 1)[0];
    return word.normalize('NFD').replace(/\p{M}/gu, '').toUpperCase();
}

/**
 * The language of a file from its name and its code: the extension ".vex" or ".psg" (any
 * case), and the first keyword of the first line that is neither blank nor a whole-line comment
 * (ΠΡΟΓΡΑΜΜΑ or ΑΛΓΟΡΙΘΜΟΣ, with any accents and case). Other extensions (".txt", ".γλώσσα")
 * leave the choice to the keyword.
 * @param {string} fileName
 * @param {string} code the code part of the file, without its input data
 * @returns {Mode}
 * @throws {Error} "Η επέκταση .{ext} αντιστοιχεί σε {language}, αλλά ο κώδικας είναι σε
 *   {language}. Διόρθωσε την επέκταση του αρχείου και άνοιξέ το ξανά." when the two disagree;
 *   `UNKNOWN_LANGUAGE_MESSAGE` when neither decides
 */
export function sourceMode(fileName, code) {
    const point = fileName.lastIndexOf('.');
    const extension = (point < 0 ? fileName : fileName.slice(point + 1)).toLowerCase();
    const byExtension = Object.hasOwn(MODE_OF_EXTENSION, extension)
        ? MODE_OF_EXTENSION[extension]
        : undefined;

    let byHeader;
    for (const rawLine of toLf(code).split('\n')) {
        const line = rawLine.trim();
        if (line === '' || line.startsWith('!')) continue;
        const word = headerWord(line);
        byHeader = Object.hasOwn(MODE_OF_KEYWORD, word) ? MODE_OF_KEYWORD[word] : undefined;
        break;
    }

    if (byExtension && byHeader && byExtension !== byHeader) {
        throw new Error(
            'Η επέκταση .' + extension + ' αντιστοιχεί σε ' + LANGUAGE_NAMES[byExtension] +
                ', αλλά ο κώδικας είναι σε ' + LANGUAGE_NAMES[byHeader] +
                '. Διόρθωσε την επέκταση του αρχείου και άνοιξέ το ξανά.',
        );
    }
    const mode = byExtension ?? byHeader;
    if (!mode) throw new Error(UNKNOWN_LANGUAGE_MESSAGE);
    return mode;
}

/**
 * The 0-based index of the first line that is the input-data marker (surrounding blanks
 * allowed, case significant), or -1.
 * @param {string[]} lines
 * @returns {number}
 */
function markerIndex(lines) {
    return lines.findIndex((line) => line.trim() === INPUT_MARKER);
}

/**
 * Splits the text of a file at its first marker line. The code loses its trailing line ends;
 * the input data are kept exactly, a final line end included; later marker lines are input.
 * @param {string} text
 * @returns {SplitSource} `hasInput` tells whether a marker line was found
 */
export function splitSourceAndInput(text) {
    const normalised = toLf(text);
    const lines = normalised.split('\n');
    const at = markerIndex(lines);
    if (at < 0) return { code: normalised, input: '', hasInput: false };
    return {
        code: lines.slice(0, at).join('\n').replace(/\n+$/, ''),
        input: lines.slice(at + 1).join('\n'),
        hasInput: true,
    };
}

/**
 * The 1-based number of the first code line that reads as the input-data marker, or 0 when
 * there is none. Such a line would split the file at the next Open.
 * @param {string} code
 * @returns {number}
 */
export function markerLineInCode(code) {
    return markerIndex(toLf(code).split('\n')) + 1;
}

/**
 * The text of a file holding `code` and `input`, with LF line ends (the encoder writes CR LF).
 * Without input data it is the code unchanged; otherwise the code without its trailing line
 * ends, the marker line and the input data unchanged.
 * @param {string} code
 * @param {string} input
 * @returns {string}
 * @throws {Error} "Η γραμμή {n} του κώδικα είναι το σημάδι !ArxeioEisodou· άλλαξέ τη για να
 *   αποθηκευτεί σωστά." when a code line is the marker, since the file would not open as saved
 */
export function joinSourceAndInput(code, input) {
    const line = markerLineInCode(code);
    if (line > 0) {
        throw new Error(
            'Η γραμμή ' + line + ' του κώδικα είναι το σημάδι ' + INPUT_MARKER +
                '· άλλαξέ τη για να αποθηκευτεί σωστά.',
        );
    }
    if (input === '') return code;
    return code.replace(/[\r\n]+$/, '') + '\n' + INPUT_MARKER + '\n' + input;
}

/**
 * The input values of an input-data text, one per line, exactly as written (blanks kept, an
 * empty line in the middle is an empty value); a final line end adds no value.
 * @param {string} input
 * @returns {string[]}
 */
export function inputLines(input) {
    if (input === '') return [];
    const values = toLf(input).split('\n');
    if (values[values.length - 1] === '') values.pop();
    return values;
}
