// @ts-check
// The variables panel's rows as data. A scalar is one row; an array is a head row with its name
// and size, followed by one row per element unless it is folded. Arrays may hold millions of
// elements, so a display row is found by its number without listing the rows before it, and an
// element by binary search among the assigned cells.

import { Cells } from './cells.js';

/** Size of a Ψευδογλώσσα array, which declares none: rows go up to the highest assigned index. */
export const IMPLICIT_SIZE = 2147483647;
/** Arrays of more cells than this start folded, so that the variables after them stay in view. */
export const FOLD_ABOVE = 100;

/**
 * @typedef {import('./engine.js').SnapshotRow} SnapshotRow
 * @typedef {{ start: number, length: number, name: string, value: string, changed: boolean,
 *             values: Cells | null, columns: number, size: string, cells: number, folded: boolean,
 *             changedCells: Cells | null, variable: string, editable: boolean }} Group
 *   A scalar (values null) or an array. changed: the scalar's value, or any of the array's
 *   cells, differs from the scope's previous showing. columns: 0 for a one-dimensional array,
 *   the size of the second dimension otherwise. size: the head's text, «Β[300, 300]».
 *   variable: the name the run knows the row by; editable: a variable or an array's elements,
 *   not a constant or a function's result.
 * @typedef {{ kind: 'scalar' | 'head' | 'cell', name: string, value: string, changed: boolean,
 *             group: Group | null, indices: number[] }} DisplayRow
 *   indices: an element's, 1-based
 * @typedef {{ before?: Map<string, string> | null, folds?: Map<string, boolean> }} ExpandOptions
 *   before: the scope's scalar values at its previous showing (none: nothing counts as changed);
 *   folds: arrays folded or unfolded by the user, by name (the others fold by their size)
 */

/**
 * Expands snapshot rows into groups of display rows.
 * @param {SnapshotRow[]} rows
 * @param {ExpandOptions} [options]
 * @returns {{ groups: Group[], total: number }}
 */
export function expandRows(rows, options = {}) {
  const before = options.before ?? null;
  const folds = options.folds;
  /** @type {Group[]} */
  const groups = [];
  let start = 0;
  for (const row of rows) {
    if (!row.array) {
      const value = row.value ?? '';
      const earlier = before?.get(row.name);
      const changed = earlier !== undefined && earlier !== value;
      const name = row.result ? `${row.name} (αποτέλεσμα)` : row.name;
      groups.push({ start, length: 1, name, value, changed, values: null, columns: 0, size: '', cells: 0,
        folded: false, changedCells: null, variable: row.name, editable: !row.result && !row.constant });
      start += 1;
      continue;
    }
    const values = row.values ?? new Cells(row.dims?.length ?? 1);
    const shape = arrayShape(row.dims ?? [], values);
    if (!shape || shape.length === 0) continue;
    const folded = folds?.get(row.name) ?? shape.length > FOLD_ABOVE;
    const changedCells = row.changed ?? null;
    groups.push({
      start,
      length: folded ? 1 : 1 + shape.length,
      name: row.name,
      value: '',
      changed: changedCells !== null && changedCells.length > 0,
      values,
      columns: shape.columns,
      size: `${row.name}[${shape.sizes.join(', ')}]`,
      cells: shape.length,
      folded,
      changedCells,
      variable: row.name,
      editable: true,
    });
    start += folded ? 1 : 1 + shape.length;
  }
  return { groups, total: start };
}

/**
 * The scalar values of a snapshot by name, to compare the scope's next showing with.
 * @param {SnapshotRow[]} rows
 */
export function scalarValues(rows) {
  /** @type {Map<string, string>} */
  const values = new Map();
  for (const row of rows) if (!row.array) values.set(row.name, row.value ?? '');
  return values;
}

/** @param {number} n */
function isCount(n) {
  return Number.isSafeInteger(n) && n >= 0;
}

/**
 * Number of element rows of an array and the sizes its head shows, or null when it cannot be
 * shown.
 * @param {number[]} dims
 * @param {Cells} values assigned cells in ascending index order
 * @returns {{ length: number, columns: number, sizes: number[] } | null}
 */
function arrayShape(dims, values) {
  const last = values.length - 1;
  if (dims.length === 1) {
    let size = dims[0];
    if (size === IMPLICIT_SIZE) size = last >= 0 ? values.indexAt(last, 0) : 0;
    return isCount(size) ? { length: size, columns: 0, sizes: [size] } : null;
  }
  if (dims.length === 2) {
    let [rows, columns] = dims;
    if (rows === IMPLICIT_SIZE) rows = last >= 0 ? values.indexAt(last, 0) : 0;
    if (columns === IMPLICIT_SIZE) {
      columns = 0;
      for (let k = 0; k <= last; k += 1) columns = Math.max(columns, values.indexAt(k, 1));
    }
    if (!isCount(rows) || !isCount(columns) || !isCount(rows * columns)) return null;
    return { length: rows * columns, columns, sizes: [rows, columns] };
  }
  return null;
}

/** @type {DisplayRow} */
const NO_ROW = Object.freeze({ kind: 'scalar', name: '', value: '', changed: false, group: null, indices: [] });

/**
 * Display row k.
 * @param {Group[]} groups
 * @param {number} k
 * @returns {DisplayRow}
 */
export function displayRow(groups, k) {
  let low = 0;
  let high = groups.length - 1;
  while (low <= high) {
    const mid = (low + high) >> 1;
    const g = groups[mid];
    if (k < g.start) high = mid - 1;
    else if (k >= g.start + g.length) low = mid + 1;
    else return groupRow(g, k - g.start);
  }
  return NO_ROW;
}

/**
 * @param {Group} g
 * @param {number} n row within the group
 * @returns {DisplayRow}
 */
function groupRow(g, n) {
  if (!g.values) return { kind: 'scalar', name: g.name, value: g.value, changed: g.changed, group: g, indices: [] };
  if (n === 0) return { kind: 'head', name: g.size, value: '', changed: g.changed, group: g, indices: [] };
  const e = n - 1;
  const indices = g.columns === 0 ? [e + 1] : [Math.floor(e / g.columns) + 1, (e % g.columns) + 1];
  const changed = g.changedCells !== null && g.changedCells.length > 0 && g.changedCells.search(indices, 0) >= 0;
  const name = `${g.name}[${indices.join(',')}]`;
  return { kind: 'cell', name, value: cellText(g.values, e, indices), changed, group: g, indices };
}

/**
 * The text of a cell, or empty text when it was never assigned.
 * @param {Cells} values
 * @param {number} guess where the cell stands when every cell is assigned
 * @param {number[]} indices
 */
function cellText(values, guess, indices) {
  const direct = guess < values.length && values.indexAt(guess, 0) === indices[0] &&
    (indices.length === 1 || values.indexAt(guess, 1) === indices[1]);
  const at = direct ? guess : values.search(indices, 0);
  return at >= 0 ? values.textAt(at) : '';
}
