// The variables panel's rows: how snapshot rows expand into display rows (arrays as a head that
// folds), how a display row finds its element among the assigned cells, and which rows are
// marked as changed since the scope's previous showing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Cells } from '../../web/cells.js';
import { FOLD_ABOVE, IMPLICIT_SIZE, displayRow, expandRows, scalarValues } from '../../web/variables-rows.js';

/** Assigned cells listed as [i, text] or [i, j, text]. */
const cells = (rank, elements) => Cells.of(rank, elements);

/**
 * All display rows of some snapshot rows: "name=value" for values, "▸name" or "▾name" for an
 * array's head, folded or not; "*" before a row marked as changed.
 */
function shown(rows, options) {
  const { groups, total } = expandRows(rows, options);
  return Array.from({ length: total }, (_, k) => {
    const row = displayRow(groups, k);
    const text = row.kind === 'head' ? `${row.group?.folded ? '▸' : '▾'}${row.name}` : `${row.name}=${row.value}`;
    return (row.changed ? '*' : '') + text;
  });
}

test('scalars, one- and two-dimensional arrays expand in order under their heads, unassigned cells empty', () => {
  assert.deepEqual(
    shown([
      { name: 'ν', value: '3' },
      { name: 'Α', array: true, dims: [3], values: cells(1, [[2, '20']]) },
      { name: 'Π', array: true, dims: [2, 3], values: cells(2, [[1, 3, 'x'], [2, 1, 'y']]) },
      { name: 'κενή' },
    ]),
    ['ν=3', '▾Α[3]', 'Α[1]=', 'Α[2]=20', 'Α[3]=', '▾Π[2, 3]', 'Π[1,1]=', 'Π[1,2]=', 'Π[1,3]=x', 'Π[2,1]=y', 'Π[2,2]=', 'Π[2,3]=', 'κενή='],
  );
});

test('arrays of the implicit size reach only their highest assigned index; empty ones show no rows', () => {
  assert.deepEqual(
    shown([
      { name: 'Α', array: true, dims: [IMPLICIT_SIZE], values: cells(1, [[1, 'a'], [4, 'd']]) },
      { name: 'Β', array: true, dims: [IMPLICIT_SIZE, IMPLICIT_SIZE], values: cells(2, [[1, 3, 'p'], [2, 1, 'q']]) },
      { name: 'Γ', array: true, dims: [IMPLICIT_SIZE], values: cells(1, []) },
      { name: 'τ', value: 'ΑΛΗΘΗΣ' },
    ]),
    ['▾Α[4]', 'Α[1]=a', 'Α[2]=', 'Α[3]=', 'Α[4]=d', '▾Β[2, 3]', 'Β[1,1]=', 'Β[1,2]=', 'Β[1,3]=p', 'Β[2,1]=q', 'Β[2,2]=', 'Β[2,3]=', 'τ=ΑΛΗΘΗΣ'],
  );
});

test('arrays whose size cannot be listed are left out; the rows after them stay reachable', () => {
  const cases = [
    { dims: [], why: 'no dimensions' },
    { dims: [2 ** 53], why: 'beyond exact doubles' },
    { dims: [2 ** 30, 2 ** 30], why: 'product beyond exact doubles' },
    { dims: [2.5], why: 'not whole' },
    { dims: [-1], why: 'negative' },
    { dims: [2, 2, 2], why: 'three dimensions' },
  ];
  for (const { dims, why } of cases) {
    assert.deepEqual(shown([{ name: 'Χ', array: true, dims, values: cells(Math.max(1, dims.length), []) }, { name: 'ν', value: '1' }]), ['ν=1'], why);
  }
});

test(`arrays of more than ${FOLD_ABOVE} cells start folded; the user's choice holds either way`, () => {
  const array = (dims, elements = []) => ({ name: 'Α', array: true, dims, values: cells(dims.length, elements) });
  const cases = [
    { dims: [100], folds: undefined, head: '▾Α[100]', rows: 102 },
    { dims: [101], folds: undefined, head: '▸Α[101]', rows: 2 },
    { dims: [10, 10], folds: undefined, head: '▾Α[10, 10]', rows: 102 },
    { dims: [300, 300], folds: undefined, head: '▸Α[300, 300]', rows: 2 },
    { dims: [300, 300], folds: new Map([['Α', false]]), head: '▾Α[300, 300]', rows: 90_002 },
    { dims: [3], folds: new Map([['Α', true]]), head: '▸Α[3]', rows: 2 },
    { dims: [3], folds: new Map([['Β', true]]), head: '▾Α[3]', rows: 5 },
    // A Ψευδογλώσσα array folds by the rows it has reached.
    { dims: [IMPLICIT_SIZE], elements: [[150, 'x']], folds: undefined, head: '▸Α[150]', rows: 2 },
  ];
  for (const { dims, elements, folds, head, rows } of cases) {
    const all = shown([array(dims, elements), { name: 'ν', value: '1' }], { folds });
    assert.equal(all[0], head, head);
    assert.equal(all.length, rows, head);
    assert.equal(all.at(-1), 'ν=1', head);
  }
});

test('values that differ from the scope\'s previous showing are marked; a first showing marks nothing', () => {
  const rows = [
    { name: 'α', value: '1' },
    { name: 'β', value: '2' },
    { name: 'γ', value: '' },
    { name: 'δ', value: 'νέο' },
    { name: 'Α', array: true, dims: [3], values: cells(1, [[1, 'a'], [3, 'c']]), changed: Cells.indicesOnly(1, Float64Array.of(2, 3)) },
    { name: 'Β', array: true, dims: [200], values: cells(1, [[7, 'ζ']]), changed: Cells.indicesOnly(1, Float64Array.of(7)) },
    { name: 'Γ', array: true, dims: [2], values: cells(1, [[1, 'a']]), changed: Cells.indicesOnly(1, new Float64Array(0)) },
  ];
  const before = new Map([['α', '1'], ['β', '3'], ['γ', '9'], ['δ', '']]);
  assert.deepEqual(shown(rows, { before }), [
    'α=1', '*β=2', '*γ=', '*δ=νέο',
    // An element that lost its value is marked too; the head tells that something inside changed.
    '*▾Α[3]', 'Α[1]=a', '*Α[2]=', '*Α[3]=c',
    // A folded array marks its head alone.
    '*▸Β[200]',
    '▾Γ[2]', 'Γ[1]=a', 'Γ[2]=',
  ]);
  const first = shown(rows.map((row) => (row.array ? { ...row, changed: null } : row)), { before: null });
  assert.deepEqual(first.filter((text) => text.startsWith('*')), []);
  assert.deepEqual([...scalarValues(rows)], [['α', '1'], ['β', '2'], ['γ', ''], ['δ', 'νέο']]);
});

test('a million-cell array is found by position without listing it', () => {
  const values = cells(1, Array.from({ length: 1_000_000 }, (_, i) => [i + 1, String(i * 2)]));
  const sparse = cells(1, [[7, 'επτά'], [999_999, 'σχεδόν']]);
  const unfolded = new Map([['Μ', false]]);
  for (const [list, probes] of [
    [values, [[1, 'Μ[1]=0'], [123_457, 'Μ[123457]=246912'], [1_000_000, 'Μ[1000000]=1999998']]],
    [sparse, [[7, 'Μ[7]=επτά'], [8, 'Μ[8]='], [999_999, 'Μ[999999]=σχεδόν'], [1_000_000, 'Μ[1000000]=']]],
  ]) {
    const rows = [{ name: 'Μ', array: true, dims: [1_000_000], values: list }, { name: 'ν', value: '5' }];
    const { groups, total } = expandRows(rows, { folds: unfolded });
    assert.equal(total, 1_000_002);
    for (const [k, expected] of probes) {
      const { name, value } = displayRow(groups, k);
      assert.equal(`${name}=${value}`, expected);
    }
    assert.equal(displayRow(groups, 1_000_001).name, 'ν');
    assert.equal(displayRow(groups, 1_000_002).name, '');
    // Folded by default: its head, then the next variable.
    assert.deepEqual(shown(rows), ['▸Μ[1000000]', 'ν=5']);
  }
});
