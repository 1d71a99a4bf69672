// @ts-check
// How the typing aids change the editor: through the browser's own text insertion, so that every
// change they make is one step of the editor's undo history, with the selection carried over.

/**
 * A replacement of text[start, end) by text.
 * @typedef {{ start: number, end: number, text: string }} Edit
 */

/** Depth of the replacements the aids are making right now; their own input events are ignored. */
let replacing = 0;

/** Whether the current input event comes from a replacement made by a typing aid. */
export function isAidEdit() {
    return replacing > 0;
}

/**
 * The range of `after` that differs from `before`: from the end of their common prefix to the
 * end of the differing part, found by walking back from both ends without crossing `from`.
 * Empty (to === from) when text was only deleted.
 * @param {string} before
 * @param {string} after
 * @returns {{ from: number, to: number }}
 */
export function changedRange(before, after) {
    const limit = Math.min(before.length, after.length);
    // Long equal stretches go by in blocks (one native comparison each), the rest by characters:
    // a keystroke in a long program would otherwise walk the whole text in script.
    let from = 0;
    for (let size = 1024; size >= 8; size >>= 3) {
        while (from + size <= limit && before.slice(from, from + size) === after.slice(from, from + size)) from += size;
    }
    while (from < limit && before.charCodeAt(from) === after.charCodeAt(from)) from++;
    let b = before.length;
    let a = after.length;
    for (let size = 1024; size >= 8; size >>= 3) {
        while (a - size >= from && b - size >= from && before.slice(b - size, b) === after.slice(a - size, a)) {
            a -= size;
            b -= size;
        }
    }
    while (a > from && b > from && before.charCodeAt(b - 1) === after.charCodeAt(a - 1)) {
        a--;
        b--;
    }
    return { from, to: a };
}

/**
 * Where a position lands after an edit: behind the edit it moves with the text, strictly inside
 * the replaced part it goes to the end of the replacement, before it it stays.
 * @param {number} pos
 * @param {Edit} edit
 */
export function carryPosition(pos, edit) {
    if (pos >= edit.end) return pos + edit.text.length - (edit.end - edit.start);
    if (pos > edit.start) return edit.start + edit.text.length;
    return pos;
}

/**
 * Replaces editor.value[start, end) by text as an ordinary, undoable insertion when the editor
 * has the focus (its input events then reach every listener), and directly otherwise.
 * @param {HTMLTextAreaElement} editor
 * @param {number} start
 * @param {number} end
 * @param {string} text
 * @param {boolean} [asAid] mark the resulting input events as the aids' own
 */
export function replaceRange(editor, start, end, text, asAid = true) {
    const original = editor.value;
    const doc = editor.ownerDocument;
    let done = false;
    if (doc.activeElement === editor && typeof doc.execCommand === 'function') {
        if (asAid) replacing++;
        try {
            editor.setSelectionRange(start, end);
            // Listeners of the insertion may change the text further; it happened all the same.
            done = doc.execCommand('insertText', false, text) && editor.value !== original;
        } catch {
            done = false;
        } finally {
            if (asAid) replacing--;
        }
    }
    if (!done && editor.value === original) {
        // No undoable insertion here (no focus, or a view without it): keep the text right, and
        // the caret and scroll position where they were.
        editor.setRangeText(text, start, end, 'preserve');
    }
    return done;
}

/**
 * Applies edits (sorted by position, not overlapping) from the last to the first, carrying the
 * selection over each, and then sets the carried selection with its direction, so that a caret
 * standing behind a replaced pair does not end up selecting the new symbol.
 * @param {HTMLTextAreaElement} editor
 * @param {readonly Edit[]} edits
 */
export function applyEdits(editor, edits) {
    if (edits.length === 0) return;
    let selStart = editor.selectionStart;
    let selEnd = editor.selectionEnd;
    const direction = editor.selectionDirection ?? 'none';
    for (let k = edits.length - 1; k >= 0; k--) {
        const edit = edits[k];
        replaceRange(editor, edit.start, edit.end, edit.text);
        selStart = carryPosition(selStart, edit);
        selEnd = carryPosition(selEnd, edit);
    }
    editor.setSelectionRange(selStart, selEnd, direction);
}

/**
 * Reports a failing editor aid to the developer tools; the page and its runs go on without it.
 * @param {string} aid
 * @param {unknown} err
 */
export function reportAidFailure(aid, err) {
    console.error(`VEX: the editor aid «${aid}» failed`, err);
}

/**
 * Wraps an event handler of an aid so that a fault in it is reported and goes no further.
 * @template {unknown[]} A
 * @param {string} aid
 * @param {(...args: A) => void} handler
 * @returns {(...args: A) => void}
 */
export function guarded(aid, handler) {
    return (...args) => {
        try {
            handler(...args);
        } catch (err) {
            reportAidFailure(aid, err);
        }
    };
}

/**
 * Starts an aid; a fault while binding it is reported and leaves the page without that aid.
 * @template T
 * @param {string} aid
 * @param {() => T} start
 * @returns {T | undefined}
 */
export function startAid(aid, start) {
    try {
        return start();
    } catch (err) {
        reportAidFailure(aid, err);
        return undefined;
    }
}

/**
 * Follows the edits the user makes in the editor: after each one (typing, pasting, dropping, a
 * finished composition) `handle(before, pasted)` runs with the text as it stood before the edit,
 * then `onChange`. Undo, redo and the aids' own edits convert nothing; they only move the
 * remembered text on.
 * @param {HTMLTextAreaElement} editor
 * @param {string} aid
 * @param {(before: string, pasted: boolean) => void} handle
 * @param {() => void} onChange
 * @returns {{ composing(): boolean, settle(): void }} `settle` takes the editor's text as it
 *   stands now as the text before the next edit
 */
export function followUserEdits(editor, aid, handle, onChange) {
    let before = editor.value;
    let composing = false;
    /** @param {boolean} pasted */
    const converted = (pasted) => {
        handle(before, pasted);
        before = editor.value;
        onChange();
    };
    const remember = guarded(aid, () => {
        if (!composing && !isAidEdit()) before = editor.value;
    });
    editor.addEventListener('beforeinput', remember);
    editor.addEventListener('keydown', remember);
    editor.addEventListener('compositionstart', guarded(aid, () => {
        composing = true;
        before = editor.value;
    }));
    editor.addEventListener('compositionend', guarded(aid, () => {
        composing = false;
        converted(false);
    }));
    editor.addEventListener('input', guarded(aid, (/** @type {Event} */ e) => {
        const event = /** @type {InputEvent} */ (e);
        if (isAidEdit() || composing || event.isComposing) return;
        if (event.inputType === 'historyUndo' || event.inputType === 'historyRedo') {
            before = editor.value;
            onChange();
            return;
        }
        const type = event.inputType ?? '';
        converted(type.startsWith('insertFromPaste') || type === 'insertFromDrop');
    }));
    return {
        composing: () => composing,
        settle: () => {
            before = editor.value;
        },
    };
}
