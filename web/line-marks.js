// @ts-check
// The lines a run points at: the line paused at or waiting for input, and the line of an error.
// Selecting a line fades as soon as another control takes the focus, so these marks are drawn
// apart from the selection, as a band behind the line (the highlighting overlay) and a sign in
// the gutter, and stay until the run ends, the next run starts or the code is edited. Inside a
// subprogram the lines of the calls in progress carry a lighter mark ('caller'), and the one whose
// variables the pupil chose to see its own ('chosen').

/** @typedef {'paused' | 'waiting' | 'error' | 'caller' | 'chosen'} LineMarkKind */

/** @type {Map<number, LineMarkKind>} */
const marks = new Map();

/** Announced on the document whenever the marked lines change. */
export const MARKS_EVENT = 'vex:marks';

/**
 * The mark of a 0-based line of the code, if any.
 * @param {number} line
 * @returns {LineMarkKind | undefined}
 */
export function lineMark(line) {
  return marks.get(line);
}

/** @returns {ReadonlyMap<number, LineMarkKind>} */
export function lineMarks() {
  return marks;
}

/**
 * Marks one line, replacing every other mark; a line that is not a whole number clears them.
 * @param {number | undefined} line 0-based
 * @param {LineMarkKind} kind
 */
export function markLine(line, kind) {
  const valid = typeof line === 'number' && Number.isInteger(line) && line >= 0;
  if (valid && marks.size === 1 && marks.get(line) === kind) return;
  marks.clear();
  if (valid) marks.set(line, kind);
  document.dispatchEvent(new Event(MARKS_EVENT));
}

/**
 * Marks several lines, replacing every other mark; on a line named twice the first mark stays.
 * @param {Array<[number, LineMarkKind]>} entries 0-based lines
 */
export function markLines(entries) {
  marks.clear();
  for (const [line, kind] of entries) {
    if (Number.isInteger(line) && line >= 0 && !marks.has(line)) marks.set(line, kind);
  }
  document.dispatchEvent(new Event(MARKS_EVENT));
}

export function clearLineMarks() {
  if (marks.size === 0) return;
  marks.clear();
  document.dispatchEvent(new Event(MARKS_EVENT));
}
