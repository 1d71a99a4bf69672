// @ts-check
// The completion list: while the user types a word, the keywords that start with it are offered
// in a small list beside the caret. Up and Down choose, Tab or Enter insert, Escape closes it.
// Typing naturally must give the program typed: the list opens only after typing, never at a
// click, and Enter after a word that already is a keyword starts the new line.

import { keywordSuggestions } from './keywords.js';
import { guarded, replaceRange, startAid } from './editor-edits.js';
import { insideLiteralOrComment, isWordChar, wordKey, wordStartBefore } from './words.js';
import { overlayRow } from './syntax-highlight.js';

/** Padding of the editor's text area and the fallback line height, in pixels. */
const TEXT_PADDING = 20;
const FALLBACK_LINE_HEIGHT = 28;
/** Approximate advance of one character of the 16 px code font. */
const CHAR_WIDTH = 9;
/** Room kept for the list at the bottom and right edges of the editor. */
const BOTTOM_ROOM = 65;
const RIGHT_ROOM = 220;
const EDGE = 5;
/** Delay before hiding after the editor loses the focus, so that a click on a choice counts. */
const BLUR_HIDE_MS = 120;

/**
 * Where the list goes for a caret: below the caret's row, kept inside the editor. Lines that wrap
 * above the caret push it down by their further rows: `rowOf` gives the caret's visual row when
 * it is known (otherwise every line counts as one row).
 * @param {string} text the editor's text
 * @param {number} caret
 * @param {{ lineHeight: number, scrollTop: number, scrollLeft: number, width: number, height: number,
 *           rowOf?: (line: number, column: number) => number | null }} box
 * @returns {{ top: number, left: number }} pixels from the editor's top left corner
 */
export function completionPlacement(text, caret, box) {
    let line = 0;
    let lineStart = 0;
    for (let i = 0; i < caret; i++) {
        if (text.charCodeAt(i) === 10) {
            line++;
            lineStart = i + 1;
        }
    }
    const column = caret - lineStart;
    const clamp = (/** @type {number} */ v, /** @type {number} */ hi) => Math.max(EDGE, Math.min(v, hi));
    const row = box.rowOf?.(line, column) ?? line;
    const top = TEXT_PADDING + row * box.lineHeight - box.scrollTop + box.lineHeight;
    const left = TEXT_PADDING + column * CHAR_WIDTH - box.scrollLeft;
    return { top: clamp(top, box.height - BOTTOM_ROOM), left: clamp(left, box.width - RIGHT_ROOM) };
}

/**
 * The word the completion list would complete at the caret, or null when the list should stay
 * hidden: a selection, a caret inside a literal or comment ("//" ones too in Ψευδογλώσσα), no
 * word ending at the caret, or one going on behind it (inserting there would split it).
 * @param {string} text
 * @param {number} selStart
 * @param {number} selEnd
 * @param {string} mode
 * @returns {{ start: number, end: number, word: string } | null}
 */
export function wordToComplete(text, selStart, selEnd, mode) {
    if (selStart !== selEnd) return null;
    const caret = selEnd;
    if (isWordChar(text, caret)) return null;
    if (insideLiteralOrComment(text, caret, mode === 'pseudo')) return null;
    const start = wordStartBefore(text, caret);
    if (start < 0) return null;
    return { start, end: caret, word: text.slice(start, caret) };
}

/**
 * The choices to offer for a typed word, and whether the word already is one of them (a complete
 * keyword, whatever its case and accents). A list whose only choice is the word itself is empty.
 * @param {string} word
 * @param {string} mode
 * @returns {{ choices: string[], complete: boolean }}
 */
export function choicesFor(word, mode) {
    const choices = keywordSuggestions(word, mode);
    const key = wordKey(word);
    const complete = choices.some((choice) => wordKey(choice) === key);
    if (complete && choices.length === 1) return { choices: [], complete };
    return { choices, complete };
}

/**
 * Binds the completion list to the code editor. The list is refreshed after every typed edit (once
 * the other aids have changed the text), never at a click or a caret move, and hidden shortly after
 * the editor loses the focus. While it is shown, Escape, Up, Down, Tab and Enter belong to it before
 * any other handler; Enter after a complete keyword and Ctrl+Enter pass on to the editor. An inserted choice is an ordinary, undoable edit that every other listener
 * of the editor sees; the list then stays hidden until the user's next edit or click.
 *
 * Expects `#code` and the `#completion-list` element (a list box, hidden at start) positioned
 * absolutely in the same layer as the editor.
 * @param {HTMLTextAreaElement} editor the code editor `#code`
 * @param {HTMLElement} list the list element `#completion-list`
 * @param {() => string} readMode returns "glossa" or "pseudo"
 * @param {() => void} onInsert runs after a choice is inserted (the controller ends a run and
 *   refreshes the position)
 */
export function bindCompletion(editor, list, readMode, onInsert) {
    startAid('completion', () => bindList(editor, list, readMode, onInsert));
}

/** @type {typeof bindCompletion} */
function bindList(editor, list, readMode, onInsert) {
    const aid = 'completion';
    const doc = editor.ownerDocument;
    const view = doc.defaultView;
    /** @type {string[]} */
    let choices = [];
    let selected = 0;
    // The word at the caret already is a keyword: Enter ends the line instead of choosing.
    let complete = false;
    let inserting = false;
    let quiet = false; // after a choice, until the user's next edit or click
    /** @type {ReturnType<typeof setTimeout> | undefined} */
    let hideTimer;

    list.setAttribute('role', 'listbox');
    list.hidden = true;

    const shown = () => !list.hidden;

    const hide = () => {
        // Setting the attribute again would still restyle the list at every keystroke.
        if (list.hidden) return;
        list.hidden = true;
        editor.removeAttribute('aria-activedescendant');
    };

    /** @param {boolean} [scroll] bring the selected choice into the list's view */
    const markSelected = (scroll = true) => {
        const buttons = list.children;
        for (let k = 0; k < buttons.length; k++) {
            const active = k === selected;
            buttons[k].classList.toggle('active', active);
            buttons[k].setAttribute('aria-selected', String(active));
            if (active) {
                editor.setAttribute('aria-activedescendant', buttons[k].id);
                if (scroll) keepInView(/** @type {HTMLElement} */ (buttons[k]));
            }
        }
    };

    // Scrolls the list alone (never the page or the editor) to show the selected choice.
    const keepInView = (/** @type {HTMLElement} */ button) => {
        if (list.hidden) return;
        const top = button.offsetTop;
        const bottom = top + button.offsetHeight;
        if (top < list.scrollTop) list.scrollTop = top;
        else if (bottom > list.scrollTop + list.clientHeight) list.scrollTop = bottom - list.clientHeight;
    };

    const place = () => {
        const style = view?.getComputedStyle(editor);
        const lineHeight = Number.parseFloat(style?.lineHeight ?? '');
        const { top, left } = completionPlacement(editor.value, editor.selectionEnd, {
            lineHeight: Number.isFinite(lineHeight) && lineHeight > 0 ? lineHeight : FALLBACK_LINE_HEIGHT,
            scrollTop: editor.scrollTop,
            scrollLeft: editor.scrollLeft,
            width: editor.clientWidth,
            height: editor.clientHeight,
            rowOf: overlayRow,
        });
        list.style.top = `${top}px`;
        list.style.left = `${left}px`;
    };

    // Placing reads the editor's geometry, which takes a layout: it waits for the frame that
    // shows the list, which lays the page out anyway, rather than costing one more per keystroke.
    let placing = false;
    const placeInFrame = () => {
        if (placing) return;
        placing = true;
        (view ?? globalThis).requestAnimationFrame(guarded(aid, () => {
            placing = false;
            if (list.hidden) return;
            place();
            list.scrollTop = 0;
        }));
    };

    const refresh = () => {
        if (quiet || doc.activeElement !== editor) return hide();
        const target = wordToComplete(editor.value, editor.selectionStart, editor.selectionEnd, readMode());
        const offer = target ? choicesFor(target.word, readMode()) : { choices: [], complete: false };
        const found = offer.choices;
        if (found.length === 0) return hide();
        choices = found;
        complete = offer.complete;
        selected = 0;
        list.replaceChildren(...found.map((choice, k) => {
            const button = doc.createElement('button');
            button.type = 'button';
            button.tabIndex = -1;
            button.id = `completion-choice-${k}`;
            button.setAttribute('role', 'option');
            button.textContent = choice;
            return button;
        }));
        // The first choice is selected and the list scrolled to its top when it is placed.
        markSelected(false);
        list.hidden = false;
        placeInFrame();
    };

    /** @param {string} choice */
    const insert = (choice) => {
        const target = wordToComplete(editor.value, editor.selectionStart, editor.selectionEnd, readMode());
        hide();
        if (!target) return;
        quiet = true;
        inserting = true;
        try {
            // Not marked as an aid's own edit: the controller, the other aids, the highlighter
            // and the gutter take it as the user's edit.
            const announced = replaceRange(editor, target.start, target.end, choice, false);
            const caret = target.start + choice.length;
            editor.setSelectionRange(caret, caret);
            if (!announced) editor.dispatchEvent(new Event('input', { bubbles: true }));
        } finally {
            inserting = false;
        }
        onInsert();
        editor.focus();
    };

    editor.addEventListener('input', guarded(aid, (/** @type {Event} */ e) => {
        if (inserting) return;
        quiet = false;
        const kind = /** @type {InputEvent} */ (e).inputType ?? '';
        // Typing opens the list; deleting keeps an open list in step; a paste, an undo or a drop
        // is not typing a word.
        if (kind.startsWith('insertText') || kind === 'insertCompositionText' || kind === 'insertReplacementText') {
            queueMicrotask(guarded(aid, refresh));
        } else if (kind.startsWith('delete') && shown()) {
            queueMicrotask(guarded(aid, refresh));
        } else {
            hide();
        }
    }));
    // A click or a caret move elsewhere leaves the word: the list closes.
    editor.addEventListener('click', guarded(aid, hide));
    editor.addEventListener('blur', guarded(aid, () => {
        clearTimeout(hideTimer);
        hideTimer = setTimeout(guarded(aid, () => {
            if (doc.activeElement !== editor) hide();
        }), BLUR_HIDE_MS);
    }));
    // Some controls leave the focus in the editor when pressed (the run controls): a press
    // anywhere but in the editor and the list closes the list all the same.
    doc.addEventListener('pointerdown', guarded(aid, (/** @type {Event} */ e) => {
        const target = /** @type {Node | null} */ (e.target);
        if (target !== editor && !list.contains(target)) hide();
    }), { capture: true });
    // A line selected by the page (a pause, an error) leaves no word to complete.
    editor.addEventListener('select', guarded(aid, () => {
        if (editor.selectionStart !== editor.selectionEnd) hide();
    }));

    // Keys reach the list before every other handler of the editor while it is shown.
    const keyTarget = view ?? doc;
    keyTarget.addEventListener('keydown', guarded(aid, (/** @type {Event} */ e) => {
        const event = /** @type {KeyboardEvent} */ (e);
        if (event.target !== editor || !shown() || event.isComposing) return;
        switch (event.key) {
            case 'Escape':
                hide();
                break;
            case 'ArrowDown':
                selected = (selected + 1) % choices.length;
                markSelected();
                break;
            case 'ArrowUp':
                selected = (selected - 1 + choices.length) % choices.length;
                markSelected();
                break;
            case 'Enter':
                // Ctrl+Enter runs; after a complete keyword Enter starts the new line.
                if (event.ctrlKey || event.metaKey || complete) {
                    hide();
                    return;
                }
                insert(choices[selected]);
                break;
            case 'Tab':
                insert(choices[selected]);
                break;
            case 'ArrowLeft':
            case 'ArrowRight':
            case 'Home':
            case 'End':
            case 'PageUp':
            case 'PageDown':
                hide();
                return;
            default:
                // A function key is a command (F9 runs), not typing: the list closes and the key
                // goes on to its own handler.
                if (/^F\d+$/.test(event.key)) hide();
                return;
        }
        event.preventDefault();
        event.stopImmediatePropagation();
    }), { capture: true });

    // A press on a choice keeps the focus in the editor; the click inserts it.
    list.addEventListener('mousedown', (e) => e.preventDefault());
    list.addEventListener('click', guarded(aid, (/** @type {Event} */ e) => {
        const button = /** @type {Element} */ (e.target).closest?.('button');
        if (!button || !list.contains(button)) return;
        const k = Array.prototype.indexOf.call(list.children, button);
        if (k >= 0 && k < choices.length) insert(choices[k]);
    }));
}
