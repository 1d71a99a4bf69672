// The unsaved-change tracker and the leave-page confirmation.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createUnsavedTracker, bindLeaveConfirmation } from '../../web/unsaved.js';

test('every mode starts clean with empty texts; any difference makes it dirty', () => {
    const tracker = createUnsavedTracker();
    const cases = [
        ['glossa', '', '', false],
        ['pseudo', '', '', false],
        ['glossa', 'ΓΡΑΨΕ 1', '', true],
        ['pseudo', '', '5', true],
        ['glossa', '\n', '', true],
        ['other', '', '', true], // a mode with nothing stored is never taken as saved
    ];
    for (const [mode, code, input, dirty] of cases) {
        assert.equal(tracker.isDirty(mode, code, input), dirty, JSON.stringify([mode, code, input]));
    }
});

test('markClean stores the texts of one mode only, compared exactly', () => {
    const tracker = createUnsavedTracker();
    tracker.markClean('glossa', 'ΠΡΟΓΡΑΜΜΑ Α', '1\n');
    assert.equal(tracker.isDirty('glossa', 'ΠΡΟΓΡΑΜΜΑ Α', '1\n'), false);
    assert.equal(tracker.isDirty('glossa', 'ΠΡΟΓΡΑΜΜΑ Α', '1'), true);
    assert.equal(tracker.isDirty('glossa', 'ΠΡΟΓΡΑΜΜΑ Α ', '1\n'), true);
    assert.equal(tracker.isDirty('pseudo', '', ''), false, 'the other mode keeps its own texts');
    assert.equal(tracker.isDirty('pseudo', 'ΠΡΟΓΡΑΜΜΑ Α', '1\n'), true);

    // New: clean with two empty texts again.
    tracker.markClean('glossa', '', '');
    assert.equal(tracker.isDirty('glossa', 'ΠΡΟΓΡΑΜΜΑ Α', '1\n'), true);
    assert.equal(tracker.isDirty('glossa', '', ''), false);
});

test('snapshot is a copy of the stored texts', () => {
    const tracker = createUnsavedTracker(['glossa']);
    tracker.markClean('glossa', 'a', 'b');
    const copy = tracker.snapshot('glossa');
    assert.deepEqual(copy, { code: 'a', input: 'b' });
    copy.code = 'changed';
    assert.deepEqual(tracker.snapshot('glossa'), { code: 'a', input: 'b' });
    assert.equal(tracker.snapshot('pseudo'), null, 'a mode outside the list has nothing stored');
    assert.equal(tracker.isDirty('pseudo', '', ''), true);
});

test('leaving the page is held back only while there is unsaved work', () => {
    let listener;
    const host = {
        addEventListener(type, fn) {
            assert.equal(type, 'beforeunload');
            listener = fn;
        },
    };
    bindLeaveConfirmation(host, () => dirty);
    const fire = () => {
        const event = {
            prevented: false,
            returnValue: undefined,
            preventDefault() {
                this.prevented = true;
            },
        };
        listener(event);
        return event;
    };
    let dirty = false;
    const clean = fire();
    assert.equal(clean.prevented, false);
    assert.equal(clean.returnValue, undefined);
    dirty = true;
    const held = fire();
    assert.equal(held.prevented, true);
    assert.equal(typeof held.returnValue, 'string');
    assert.notEqual(held.returnValue, '');
});
