// @ts-check
// The lines of an editor's text, split once per text: after a keystroke the overlay and the
// gutter both need the lines of the same long text.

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
