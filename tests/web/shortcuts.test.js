// The page's keys as the browser reports them, on Latin and Greek keyboard layouts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { commandOf } from '../../web/shortcuts.js';

test('Ctrl with a key is read by its letter, or by its place when the layout gives another alphabet', () => {
    const cases = [
        [{ key: 's', code: 'KeyS', ctrlKey: true }, 'save'],
        [{ key: 'σ', code: 'KeyS', ctrlKey: true }, 'save'], // Greek layout
        [{ key: 'ο', code: 'KeyO', ctrlKey: true }, 'open'],
        [{ key: 'ν', code: 'KeyN', ctrlKey: true }, 'new'],
        [{ key: 'o', code: 'KeyS', ctrlKey: true }, 'open'], // a Latin layout whose letter is elsewhere
        [{ key: 's', code: 'KeyS', metaKey: true }, 'save'],
        [{ key: 's', code: 'KeyS' }, null], // typing
        [{ key: 'S', code: 'KeyS', ctrlKey: true, shiftKey: true }, null], // another command's key
        [{ key: 's', code: 'KeyS', ctrlKey: true, altKey: true }, null], // AltGr on some layouts
        [{ key: '=', code: 'Equal', ctrlKey: true }, 'zoomIn'],
        [{ key: '+', code: 'Equal', ctrlKey: true, shiftKey: true }, 'zoomIn'],
        [{ key: '+', code: 'NumpadAdd', ctrlKey: true }, 'zoomIn'],
        [{ key: '-', code: 'Minus', ctrlKey: true }, 'zoomOut'],
        [{ key: '-', code: 'NumpadSubtract', ctrlKey: true }, 'zoomOut'],
        [{ key: '0', code: 'Digit0', ctrlKey: true }, 'zoomReset'],
        [{ key: 'Enter', code: 'Enter', ctrlKey: true }, null], // runs, elsewhere
    ];
    for (const [event, command] of cases) {
        const full = { ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, ...event };
        assert.equal(commandOf(/** @type {KeyboardEvent} */ (/** @type {unknown} */ (full))), command, JSON.stringify(event));
    }
});
