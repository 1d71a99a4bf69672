// @ts-check
// The lines of an editor's text, split once per text, and the lines an edit changed: after a
// keystroke the overlay and the gutter both need them for the same long text.

let lastText = '';
/** @type {string[]} */
let lastLines = [''];

/**
 * The lines of a text. The list is shared: callers read it and never change it.
 * @param {string} text
 * @returns {string[]}
 */
export function linesOf(text) {
  if (text !== lastText) {
    lastText = text;
    lastLines = text.split('\n');
  }
  return lastLines;
}

/**
 * The range of lines that differ: old lines [from, oldEnd) became new lines [from, newEnd).
 * @param {string[]} before
 * @param {string[]} after
 */
export function changedLines(before, after) {
  const shortest = Math.min(before.length, after.length);
  let from = 0;
  while (from < shortest && before[from] === after[from]) from += 1;
  let tail = 0;
  while (
    tail < shortest - from &&
    before[before.length - 1 - tail] === after[after.length - 1 - tail]
  ) {
    tail += 1;
  }
  return { from, oldEnd: before.length - tail, newEnd: after.length - tail };
}
