// The gutters re-measure only the lines an edit changed: the changed range must cover every
// changed line and nothing that merely moved.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { changedLines } from '../../web/text-lines.js';

test('the changed range of typical edits', () => {
  const cases = [
    { before: 'a\nb\nc', after: 'a\nB\nc', range: { from: 1, oldEnd: 2, newEnd: 2 }, why: 'one line typed in' },
    { before: 'a\nb\nc', after: 'a\nb\nx\nc', range: { from: 2, oldEnd: 2, newEnd: 3 }, why: 'a line inserted' },
    { before: 'a\nb\nc', after: 'a\nc', range: { from: 1, oldEnd: 2, newEnd: 1 }, why: 'a line removed' },
    { before: 'a\nb\n', after: 'a\nb\nc\n', range: { from: 2, oldEnd: 2, newEnd: 3 }, why: 'console output appended' },
    { before: 'x\nx\nx', after: 'x\nx', range: { from: 2, oldEnd: 3, newEnd: 2 }, why: 'equal lines do not overlap' },
    { before: 'same', after: 'same', range: { from: 1, oldEnd: 1, newEnd: 1 }, why: 'nothing changed' },
    { before: '', after: 'a\nb', range: { from: 0, oldEnd: 1, newEnd: 2 }, why: 'an empty area filled' },
  ];
  for (const { before, after, range, why } of cases) {
    assert.deepEqual(changedLines(before.split('\n'), after.split('\n')), range, why);
  }
});

test('replaying the range on the old lines always gives the new lines', () => {
  const lines = ['α', 'β', 'γ', 'β', 'α', ''];
  for (let start = 0; start < lines.length; start += 1) {
    for (let end = start; end <= lines.length; end += 1) {
      for (const insert of [[], ['β'], ['δ', 'α']]) {
        const next = [...lines.slice(0, start), ...insert, ...lines.slice(end)];
        const { from, oldEnd, newEnd } = changedLines(lines, next);
        const replayed = [...lines.slice(0, from), ...next.slice(from, newEnd), ...lines.slice(oldEnd)];
        assert.deepEqual(replayed, next);
        assert.ok(newEnd - from <= insert.length + (end - start), 'never more than was touched');
      }
    }
  }
});
