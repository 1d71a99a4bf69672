// @ts-check
// Colours the code editor. The editor is a plain text field whose letters are transparent; an
// overlay beneath it shows the same text with keywords, string literals and comments coloured.
// The overlay only mirrors the editor: it never changes the text a run gets or a file keeps.

import {
    isCommentStart, isLineEnd, isQuote, isWordStart, literalEnd, tableFor, wordEnd, wordKey,
} from './words.js';
import { guarded, reportAidFailure } from './editor-edits.js';

const ESCAPES = /[&<>"']/g;
/** @type {Record<string, string>} */
const REFERENCES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

/** @param {string} text */
function escapeHtml(text) {
    return text.replace(ESCAPES, (c) => REFERENCES[c]);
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
    const keys = tableFor(mode);
    const slashComments = mode === 'pseudo';
    const n = text.length;
    /** @type {string[]} */
    const out = [];
    let plainFrom = 0; // start of the plain text not yet written
    let i = 0;

    /** @param {number} start @param {number} end @param {string} cls */
    const span = (start, end, cls) => {
        if (plainFrom < start) out.push(escapeHtml(text.slice(plainFrom, start)));
        out.push('<span class="', cls, '">', escapeHtml(text.slice(start, end)), '</span>');
        plainFrom = end;
    };

    while (i < n) {
        const c = text.charCodeAt(i);
        if (isQuote(c)) {
            const end = literalEnd(text, i);
            span(i, end, 'syn-string');
            i = end;
        } else if (isCommentStart(text, i, slashComments)) {
            let end = i + 1;
            while (end < n && !isLineEnd(text.charCodeAt(end))) end++;
            span(i, end, 'syn-comment');
            i = end;
        } else if (isWordStart(text, i)) {
            const end = wordEnd(text, i);
            if (keys.has(wordKey(text.slice(i, end)))) span(i, end, 'syn-keyword');
            i = end;
        } else {
            i++;
        }
    }
    if (plainFrom < n) out.push(escapeHtml(text.slice(plainFrom)));
    out.push('\n');
    return out.join('');
}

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

    const render = () => {
        pending = false;
        const text = editor.value;
        const mode = readMode();
        // Key releases and clicks ask again after every edit: only a new text or mode costs work.
        if (text !== shownText || mode !== shownMode) {
            overlay.innerHTML = highlightHtml(text, mode);
            shownText = text;
            shownMode = mode;
        }
        copyScroll();
    };

    const request = guarded(aid, () => {
        if (pending) return;
        pending = true;
        queueMicrotask(() => {
            try {
                render();
            } catch (err) {
                pending = false;
                reportAidFailure(aid, err);
            }
        });
    });

    editor.addEventListener('input', request);
    editor.addEventListener('compositionend', request);
    editor.addEventListener('keyup', request);
    editor.addEventListener('blur', request);
    editor.addEventListener('scroll', copyScroll, { passive: true });

    for (const id of TEXT_CHANGING_BUTTONS) doc.getElementById(id)?.addEventListener('click', request);
    doc.getElementById('file')?.addEventListener('change', () => setTimeout(request, 0));

    const workspace = doc.getElementById('workspace');
    const View = doc.defaultView;
    if (workspace && View) {
        const observer = new View.MutationObserver(guarded(aid, () => {
            if (editor.value !== shownText || readMode() !== shownMode) request();
        }));
        observer.observe(workspace, { subtree: true, attributes: true, attributeFilter: ['class', 'hidden'] });
    }

    try {
        render();
    } catch (err) {
        reportAidFailure(aid, err);
    }
    return request;
}
