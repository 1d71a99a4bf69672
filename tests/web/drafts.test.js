// The record of unsaved drafts: what is read back from local storage, and which records a new
// page may take over.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { draftsText, holdsWork, orphanedRecords, readDrafts } from '../../web/drafts.js';

const DRAFTS = {
  mode: /** @type {const} */ ('pseudo'),
  modes: {
    glossa: { code: 'ΠΡΟΓΡΑΜΜΑ Α\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ', input: '1\n\n2', name: 'άσκηση 3.vex' },
    pseudo: { code: '', input: '', name: 'algorithmos.psg' },
  },
};

test('a record is read back as written, line ends and empty texts included', () => {
  assert.deepEqual(readDrafts(draftsText(DRAFTS, 1700000000000)), { saved: 1700000000000, drafts: DRAFTS });
});

test('a damaged or foreign value is no record', () => {
  const record = JSON.parse(draftsText(DRAFTS, 5));
  const values = [
    null,
    '',
    '{"version":1',
    'null',
    JSON.stringify({ ...record, version: 2 }),
    JSON.stringify({ ...record, saved: '5' }),
    JSON.stringify({ ...record, mode: 'python' }),
    JSON.stringify({ ...record, modes: { glossa: record.modes.glossa } }),
    JSON.stringify({ ...record, modes: { ...record.modes, pseudo: { code: 1, input: '', name: 'a.psg' } } }),
    JSON.stringify({ ...record, modes: { ...record.modes, glossa: { code: '', input: '' } } }),
  ];
  for (const value of values) assert.equal(readDrafts(value), null, String(value));
});

test('only drafts with text count as work to restore', () => {
  assert.equal(holdsWork(DRAFTS), true);
  const names = { glossa: { code: '', input: '', name: 'a.vex' }, pseudo: { code: '', input: '', name: 'b.psg' } };
  assert.equal(holdsWork({ mode: 'glossa', modes: names }), false);
  assert.equal(holdsWork({ mode: 'glossa', modes: { ...names, pseudo: { ...names.pseudo, input: '7' } } }), true);
});

test('records of pages still open are left alone; the newest of the rest comes first', () => {
  const records = [
    { key: 'vex.drafts.a', saved: 10 },
    { key: 'vex.drafts.b', saved: 30 },
    { key: 'vex.drafts.c', saved: 20 },
  ];
  assert.deepEqual(
    orphanedRecords(records, new Set(['vex.drafts.b'])).map((record) => record.key),
    ['vex.drafts.c', 'vex.drafts.a'],
  );
  assert.deepEqual(orphanedRecords(records, new Set(['vex.drafts.a', 'vex.drafts.b', 'vex.drafts.c'])), []);
});
