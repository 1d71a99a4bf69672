// The gallery of teaching programs: its index against the files beside it and their golden
// cases, and every program as the workbench opens it (language, layout, description).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { galleryChapters } from '../../web/gallery.js';
import { decodeSource, sourceMode, splitSourceAndInput } from '../../web/files.js';
import { formatIndent } from '../../web/indent.js';

const ROOT = fileURLToPath(new URL('../..', import.meta.url));
const GALLERY = join(ROOT, 'examples/gallery');
const chapters = galleryChapters(JSON.parse(readFileSync(join(GALLERY, 'index.json'), 'utf8')));
const programs = chapters.flatMap((chapter) => chapter.programs);

/** @param {string} folder @returns {string[]} */
function filesUnder(folder) {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) =>
    entry.isDirectory() ? filesUnder(join(folder, entry.name)) : [join(folder, entry.name)],
  );
}

test('the index lists the six chapters in teaching order and every program file exactly once', () => {
  assert.deepEqual(
    chapters.map((chapter) => chapter.title),
    ['Ακολουθία', 'Επιλογή', 'Επανάληψη', 'Πίνακες', 'Υποπρογράμματα', 'Ταξινόμηση και αναζήτηση'],
  );
  const listed = programs.map((program) => program.file).sort();
  const stored = filesUnder(GALLERY)
    .map((file) => relative(GALLERY, file))
    .filter((file) => file !== 'index.json')
    .sort();
  assert.deepEqual(listed, stored);
  assert.equal(new Set(listed).size, listed.length);
  for (const extension of ['.vex', '.psg']) {
    assert.ok(listed.some((file) => file.endsWith(extension)), `no ${extension} program`);
  }
});

test('every program opens in its language with the input data it reads, in the formatter layout, described by its first comment', () => {
  for (const program of programs) {
    const text = decodeSource(new Uint8Array(readFileSync(join(GALLERY, program.file))));
    const { code, input } = splitSourceAndInput(text);
    // A program that reads carries its input data, so that it runs without typing; no other does.
    const folded = code.normalize('NFD').replace(/\p{M}/gu, '').toUpperCase();
    assert.equal(input !== '', /(^|\s)(ΔΙΑΒΑΣΕ|ΔΕΔΟΜΕΝΑ)\s/u.test(folded), `${program.file}: input data`);
    const mode = sourceMode(program.file, code);
    assert.equal(mode, program.file.endsWith('.psg') ? 'pseudo' : 'glossa', program.file);
    // A run formats the code first: a program that changed there would become unsaved.
    const formatted = formatIndent(code, mode);
    assert.equal(formatted.ok, true, program.file);
    assert.equal(formatted.text, code, `${program.file} is not in the formatter's layout`);
    const comment = code.split('\n').find((line) => line.trim().startsWith('!'));
    assert.equal(comment?.trim().slice(1).trim(), program.description, program.file);
    assert.notEqual(program.title.trim(), '', program.file);
  }
});

test('every program has one golden case that runs its own file', () => {
  const cases = readFileSync(join(ROOT, 'tests/programs/gallery.cases'), 'utf8');
  const sources = [...cases.matchAll(/^--- source examples\/gallery\/(\S+)$/gm)].map((found) => found[1]);
  assert.deepEqual(sources.sort(), programs.map((program) => program.file).sort());
});

test('an index entry outside the gallery or without its texts is refused whole', () => {
  const good = { file: 'akolouthia/a.vex', title: 'Α', description: 'Β' };
  const refused = [
    {},
    { chapters: [{ title: 'Α' }] },
    { chapters: [{ title: 'Α', programs: [{ ...good, file: '../secret.vex' }] }] },
    { chapters: [{ title: 'Α', programs: [{ ...good, file: '/etc/a.vex' }] }] },
    { chapters: [{ title: 'Α', programs: [{ ...good, file: 'https://example.org/a.vex' }] }] },
    { chapters: [{ title: 'Α', programs: [{ ...good, file: 'a.txt' }] }] },
    { chapters: [{ title: 'Α', programs: [{ ...good, description: undefined }] }] },
  ];
  for (const index of refused) assert.throws(() => galleryChapters(index), JSON.stringify(index));
  assert.deepEqual(galleryChapters({ chapters: [{ title: 'Α', programs: [good] }] }), [
    { title: 'Α', programs: [good] },
  ]);
});
