#!/usr/bin/env node
// Makes the small font that draws the operator symbols of the code (←, ≠, ≤, ≥) at the size of
// the letters around them. The code font draws them at the height of its lower-case letters,
// which reads as small beside the capitals of ΓΛΩΣΣΑ on a projector. The glyphs are the code
// font's own, enlarged about the maths axis (the middle of "="), and keep the advance of every
// other character, so columns and wrapping stay those of the code font.
//
// Usage: operator-font.mjs SOURCE.ttf OUT.otf
// The result is a modified version of the font under the same licence (SIL OFL 1.1), named
// without the original's reserved name.
import { readFileSync, writeFileSync } from 'node:fs';
import opentype from 'opentype.js';

/** Enlargement of each symbol: the arrow to the height of a digit, the comparisons to that of "<". */
const SCALES = new Map([
  ['←', 1.3],
  ['≠', 1.25],
  ['≤', 1.2],
  ['≥', 1.2],
]);

const [sourcePath, outPath] = process.argv.slice(2);
if (!sourcePath || !outPath) {
  console.error('usage: operator-font.mjs SOURCE.ttf OUT.otf');
  process.exit(2);
}
const bytes = readFileSync(sourcePath);
const source = opentype.parse(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength));
const equals = source.charToGlyph('=');
const advance = equals.advanceWidth ?? source.unitsPerEm * 0.6;
const equalsBox = equals.getBoundingBox();
const axis = (equalsBox.y1 + equalsBox.y2) / 2;

const glyphs = [new opentype.Glyph({ name: '.notdef', advanceWidth: advance, path: new opentype.Path() })];
for (const [symbol, scale] of SCALES) {
  const glyph = source.charToGlyph(symbol);
  if (!glyph || glyph.index === 0) throw new Error(`the code font has no ${symbol}`);
  const box = glyph.getBoundingBox();
  const centreX = (box.x1 + box.x2) / 2;
  const centreY = (box.y1 + box.y2) / 2;
  const x = (/** @type {number} */ value) => advance / 2 + (value - centreX) * scale;
  const y = (/** @type {number} */ value) => axis + (value - centreY) * scale;
  const path = new opentype.Path();
  for (const command of glyph.path.commands) {
    /** @type {any} */
    const moved = { type: command.type };
    for (const [kx, ky] of [['x', 'y'], ['x1', 'y1'], ['x2', 'y2']]) {
      if (kx in command) {
        moved[kx] = x(/** @type {any} */ (command)[kx]);
        moved[ky] = y(/** @type {any} */ (command)[ky]);
      }
    }
    path.commands.push(moved);
  }
  const code = /** @type {number} */ (symbol.codePointAt(0));
  glyphs.push(new opentype.Glyph({ name: `uni${code.toString(16).toUpperCase()}`, unicode: code, advanceWidth: advance, path }));
}

const font = new opentype.Font({
  familyName: 'VEX Operators',
  styleName: 'Regular',
  unitsPerEm: source.unitsPerEm,
  ascender: source.ascender,
  descender: source.descender,
  copyright: source.names.copyright?.en,
  license: 'SIL Open Font License 1.1 (fonts/OFL.txt); modified from the code font',
  glyphs,
});
writeFileSync(outPath, Buffer.from(font.toArrayBuffer()));
