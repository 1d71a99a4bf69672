// @ts-check
// Colours the code editor. The editor is a plain text field whose letters are transparent; an
// overlay beneath it shows the same text with keywords, string literals and comments coloured.
// The overlay only mirrors the editor: it never changes the text a run gets or a file keeps.

import { tableFor, wordKey } from './words.js';
import { guarded, reportAidFailure, startAid } from './editor-edits.js';
import { changedLines, linesOf } from './text-lines.js';
import { MARKS_EVENT, lineMarks } from './line-marks.js';

/** @typedef {import('./words.js').KeywordTable} KeywordTable */

// The tokens that get a colour, in the order a scan tries them at one position: a literal from a
// quote to the same quote (a doubled quote stays inside; an unclosed one ends with the line), a
// comment from "!" (or "//" in Ψευδογλώσσα) to the end of the line, and a word. Anything between
// two matches is plain text. Lines are matched one at a time, since no token crosses a line end.
const WORD_SOURCE = String.raw`[\p{L}_][\p{L}\p{Nd}\p{M}_]*`;
const LITERAL_SOURCE = String.raw`'(?:[^'\r]|'')*'?|"(?:[^"\r]|"")*"?`;
const GLOSSA_TOKENS = new RegExp(`${LITERAL_SOURCE}|![^\\r]*|${WORD_SOURCE}`, 'gu');
const PSEUDO_TOKENS = new RegExp(`${LITERAL_SOURCE}|(?:!|//)[^\\r]*|${WORD_SOURCE}`, 'gu');

const ESCAPES = /[&<>"']/g;
/** @type {Record<string, string>} */
const REFERENCES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

/** @param {string} text */
function escapeHtml(text) {
    return text.replace(ESCAPES, (c) => REFERENCES[c]);
}

// Whether a word is a keyword, remembered per table: a program repeats its words, and decomposing
// each one again on every keystroke would cost more than the rest of the scan.
/** @type {WeakMap<KeywordTable, Map<string, boolean>>} */
const keywordCache = new WeakMap();
const CACHE_LIMIT = 20000;

/** @param {KeywordTable} keys @param {string} word */
function isKeyword(keys, word) {
    let cache = keywordCache.get(keys);
    if (!cache) keywordCache.set(keys, (cache = new Map()));
    let known = cache.get(word);
    if (known === undefined) {
        if (cache.size >= CACHE_LIMIT) cache.clear();
        known = keys.has(wordKey(word));
        cache.set(word, known);
    }
    return known;
}

/**
 * The markup of one line (without its line end).
 * @param {string} line
 * @param {KeywordTable} keys
 * @param {RegExp} tokens
 */
function lineHtml(line, keys, tokens) {
    let html = '';
    let plainFrom = 0;
    tokens.lastIndex = 0;
    for (let m = tokens.exec(line); m !== null; m = tokens.exec(line)) {
        const token = m[0];
        const first = token.charCodeAt(0);
        let cls;
        if (first === 39 || first === 34) cls = 'syn-string';
        else if (first === 33 || first === 47) cls = 'syn-comment';
        else if (isKeyword(keys, token)) cls = 'syn-keyword';
        else continue;
        if (plainFrom < m.index) html += escapeHtml(line.slice(plainFrom, m.index));
        html += `<span class="${cls}">${escapeHtml(token)}</span>`;
        plainFrom = m.index + token.length;
    }
    return plainFrom === 0 && html === '' ? escapeHtml(line) : html + escapeHtml(line.slice(plainFrom));
}

/**
 * Markup for each line of a text, each followed by its line end.
 * @param {readonly string[]} lines
 * @param {string} mode
 * @returns {string[]}
 */
function linesHtml(lines, mode) {
    const keys = tableFor(mode);
    const tokens = mode === 'pseudo' ? PSEUDO_TOKENS : GLOSSA_TOKENS;
    return lines.map((line) => lineHtml(line, keys, tokens) + '\n');
}

/**
 * The overlay's markup for a text: keywords, literals and comments in spans of the classes
 * `syn-keyword`, `syn-string` and `syn-comment`, everything else as escaped plain text, and one
 * line end more, so that an empty last line has a height and the overlay scrolls as far as the
 * editor.
 * @param {string} text the editor's text
 * @param {string} mode "glossa" or "pseudo" (anything else reads as ΓΛΩΣΣΑ)
 * @returns {string}
 */
export function highlightHtml(text, mode) {
    return linesHtml(text.split('\n'), mode).join('');
}

/** @type {((line: number, column: number) => number | null) | null} */
let rowInOverlay = null;

/**
 * The visual row (0-based, from the top of the text) on which a position of the editor's text
 * stands, measured on the overlay, which wraps exactly as the editor does; null when no overlay
 * shows the editor's current text.
 * @param {number} line 0-based
 * @param {number} column characters from the start of the line
 * @returns {number | null}
 */
export function overlayRow(line, column) {
    return rowInOverlay ? rowInOverlay(line, column) : null;
}

/** Lines per run of line blocks in the overlay, and the most lines an edit patches in place. */
const RUN_LINES = 64;
const MAX_PATCH_LINES = 512;

/** Elements outside the editor whose clicks may bring new text or a new mode. */
const TEXT_CHANGING_BUTTONS = ['glossa', 'pseudo', 'new', 'format-code', 'run', 'step-into', 'step-over'];

/**
 * Binds the overlay to the editor and renders it once. Renderings are requested by every edit,
 * the end of an input-method composition, key releases (edits by the typing aids and Tab), the
 * editor losing the focus (a keyword completed then), clicks on the mode, New, Format, Run and
 * step buttons, a file chosen in `#file`, and changes of `class` or `hidden` inside `#workspace`
 * that come with a new text or mode (Open, showing the code tab again). Requests merge into one
 * rendering at the end of the current task; scrolling only copies the offsets.
 *
 * Expects the page's `#code` text field (its letters drawn transparent above the overlay) and
 * the `#code-highlight` block; the buttons, `#file` and `#workspace` are looked up by id when
 * present.
 * @param {HTMLTextAreaElement} editor the code editor `#code`
 * @param {HTMLElement} overlay the overlay `#code-highlight`
 * @param {() => string} readMode returns the current mode, "glossa" or "pseudo"
 * @returns {() => void} a function that requests a rendering
 */
export function initSyntaxHighlight(editor, overlay, readMode) {
    return startAid('syntax-highlight', () => bindOverlay(editor, overlay, readMode)) ?? (() => {});
}

/** @type {typeof initSyntaxHighlight} */
function bindOverlay(editor, overlay, readMode) {
    const aid = 'syntax-highlight';
    const doc = editor.ownerDocument;
    let pending = false;
    /** @type {string | null} */
    let shownText = null;
    let shownMode = '';

    const copyScroll = guarded(aid, () => {
        overlay.scrollTop = editor.scrollTop;
        overlay.scrollLeft = editor.scrollLeft;
    });

    // The editor's vertical scroll bar narrows its text; the overlay's style sheet reserves the
    // same width, or long lines would wrap at other places than the editor's.
    let scrollbar = -1;
    const matchScrollbar = () => {
        const width = Math.max(0, editor.offsetWidth - editor.clientWidth - (overlay.offsetWidth - overlay.clientWidth));
        if (width !== scrollbar) {
            scrollbar = width;
            overlay.style.setProperty('--code-scrollbar', `${width}px`);
        }
    };

    // The overlay holds one block per line (its markup and its line end), grouped in runs of
    // blocks, so that a keystroke replaces and lays out only the lines it changed and one run.
    // Every line end is a forced break anyway: the blocks wrap exactly as the editor's text does.
    /** @type {string[]} */
    let shownLines = [];
    /** @type {Element[]} */
    let lineNodes = [];
    const template = doc.createElement('template');

    /** @param {readonly string[]} lines @param {string} mode @returns {Element[]} */
    const build = (lines, mode) => {
        template.innerHTML = linesHtml(lines, mode).map((html) => `<div>${html}</div>`).join('');
        return Array.from(template.content.children);
    };

    /** @param {Element[]} nodes */
    const newRun = (nodes) => {
        const run = doc.createElement('div');
        run.append(...nodes);
        return run;
    };

    /** Splits a run grown past twice the usual length. @param {Element} run */
    const splitRun = (run) => {
        for (let current = run; current.childElementCount > 2 * RUN_LINES;) {
            const rest = newRun(Array.from(current.children).slice(RUN_LINES));
            current.after(rest);
            current = rest;
        }
    };

    /** @param {string[]} lines @param {string} mode */
    const rebuild = (lines, mode) => {
        lineNodes = build(lines, mode);
        const runs = [];
        for (let k = 0; k < lineNodes.length; k += RUN_LINES) runs.push(newRun(lineNodes.slice(k, k + RUN_LINES)));
        overlay.replaceChildren(...runs);
    };

    /** @param {string[]} lines @param {string} mode */
    const update = (lines, mode) => {
        if (mode !== shownMode || lineNodes.length !== shownLines.length || !lineNodes[0]?.isConnected) {
            rebuild(lines, mode);
            return;
        }
        const { from: head, oldEnd, newEnd } = changedLines(shownLines, lines);
        const removed = oldEnd - head;
        const added = newEnd - head;
        if (removed > MAX_PATCH_LINES || added > MAX_PATCH_LINES) {
            rebuild(lines, mode);
            return;
        }
        // Where the new lines go: before the first unchanged line behind them, else at the end of
        // the run of the last unchanged line in front of them.
        const next = lineNodes[head + removed];
        const previous = head > 0 ? lineNodes[head - 1] : undefined;
        for (let k = head; k < head + removed; k++) {
            const run = lineNodes[k].parentElement;
            lineNodes[k].remove();
            if (run && run.childElementCount === 0) run.remove();
        }
        const nodes = build(lines.slice(head, head + added), mode);
        if (nodes.length > 0) {
            if (next) next.before(...nodes);
            else if (previous?.parentElement) previous.parentElement.append(...nodes);
            else overlay.append(newRun(nodes));
            const run = nodes[0].parentElement;
            if (run) splitRun(run);
        }
        lineNodes.splice(head, removed, ...nodes);
    };

    // The marked lines (a pause, an error) carry their band as an attribute of their block; a
    // block built anew by an edit has none, and the marks are put back after each rendering.
    /** @type {Element[]} */
    let markedNodes = [];
    const applyMarks = () => {
        for (const node of markedNodes) node.removeAttribute('data-mark');
        markedNodes = [];
        for (const [line, kind] of lineMarks()) {
            const node = lineNodes[line];
            if (!node) continue;
            node.setAttribute('data-mark', kind);
            markedNodes.push(node);
        }
    };

    rowInOverlay = (line, column) => {
        const view = doc.defaultView;
        const block = lineNodes[line];
        if (!view || !block || shownText !== editor.value || shownMode !== readMode()) return null;
        const walker = doc.createTreeWalker(block, view.NodeFilter.SHOW_TEXT);
        let rest = column;
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
            const length = node.nodeValue?.length ?? 0;
            if (rest > length) {
                rest -= length;
                continue;
            }
            const range = doc.createRange();
            range.setStart(node, rest);
            const at = range.getBoundingClientRect();
            const style = view.getComputedStyle(overlay);
            const lineHeight = parseFloat(style.lineHeight);
            if (!(lineHeight > 0) || at.height === 0) return null;
            const y = at.top + at.height / 2 - overlay.getBoundingClientRect().top + overlay.scrollTop - (parseFloat(style.paddingTop) || 0);
            return Math.max(0, Math.floor(y / lineHeight));
        }
        return null;
    };

    // Reading the editor's geometry takes a layout: it waits for the frame, which lays the page
    // out anyway, rather than costing one more inside every keystroke.
    let geometryPending = false;
    const syncGeometry = guarded(aid, () => {
        geometryPending = false;
        matchScrollbar();
        copyScroll();
    });
    const requestGeometry = () => {
        if (geometryPending) return;
        geometryPending = true;
        requestAnimationFrame(syncGeometry);
    };

    const render = () => {
        pending = false;
        const text = editor.value;
        const mode = readMode();
        // Key releases and clicks ask again after every edit: only a new text or mode costs work.
        if (text !== shownText || mode !== shownMode) {
            const lines = linesOf(text);
            update(lines, mode);
            shownLines = lines;
            shownText = text;
            shownMode = mode;
        }
        if (markedNodes.length > 0 || lineMarks().size > 0) applyMarks();
        requestGeometry();
    };

    // A rendering that failed half-way leaves the overlay unknown: the next one starts afresh.
    const renderSafely = () => {
        try {
            render();
        } catch (err) {
            pending = false;
            shownText = null;
            shownMode = '';
            reportAidFailure(aid, err);
        }
    };

    const request = guarded(aid, () => {
        if (pending) return;
        pending = true;
        queueMicrotask(renderSafely);
    });

    editor.addEventListener('input', request);
    editor.addEventListener('compositionend', request);
    editor.addEventListener('keyup', request);
    editor.addEventListener('blur', request);
    editor.addEventListener('scroll', copyScroll, { passive: true });

    for (const id of TEXT_CHANGING_BUTTONS) doc.getElementById(id)?.addEventListener('click', request);
    doc.getElementById('file')?.addEventListener('change', () => setTimeout(request, 0));

    const View = doc.defaultView;
    if (View && 'ResizeObserver' in View) new View.ResizeObserver(guarded(aid, matchScrollbar)).observe(editor);

    const workspace = doc.getElementById('workspace');
    if (workspace && View) {
        const observer = new View.MutationObserver(guarded(aid, () => {
            if (editor.value !== shownText || readMode() !== shownMode) request();
        }));
        observer.observe(workspace, { subtree: true, attributes: true, attributeFilter: ['class', 'hidden'] });
    }

    // Marks set together with a new text wait for its rendering.
    doc.addEventListener(MARKS_EVENT, guarded(aid, () => {
        if (pending || editor.value !== shownText || readMode() !== shownMode) request();
        else applyMarks();
    }));

    renderSafely();
    return request;
}
