// The variables panel's rows: how snapshot rows expand into display rows and how a display row
// finds its element among the assigned cells.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Cells } from '../../web/cells.js';
import { IMPLICIT_SIZE, displayRow, expandRows } from '../../web/variables.js';

/** Assigned cells listed as [i, text] or [i, j, text]. */
const cells = (rank, elements) => Cells.of(rank, elements);

/** All display rows of some snapshot rows, as "name=value". */
function shown(rows) {
  const { groups, total } = expandRows(rows);
  return Array.from({ length: total }, (_, k) => {
    const { name, value } = displayRow(groups, k);
    return `${name}=${value}`;
  });
}

test('scalars, one- and two-dimensional arrays expand in order, unassigned cells empty', () => {
  assert.deepEqual(
    shown([
      { name: 'ν', value: '3' },
      { name: 'Α', array: true, dims: [3], values: cells(1, [[2, '20']]) },
      { name: 'Π', array: true, dims: [2, 3], values: cells(2, [[1, 3, 'x'], [2, 1, 'y']]) },
      { name: 'κενή' },
    ]),
    ['ν=3', 'Α[1]=', 'Α[2]=20', 'Α[3]=', 'Π[1,1]=', 'Π[1,2]=', 'Π[1,3]=x', 'Π[2,1]=y', 'Π[2,2]=', 'Π[2,3]=', 'κενή='],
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
    ['Α[1]=a', 'Α[2]=', 'Α[3]=', 'Α[4]=d', 'Β[1,1]=', 'Β[1,2]=', 'Β[1,3]=p', 'Β[2,1]=q', 'Β[2,2]=', 'Β[2,3]=', 'τ=ΑΛΗΘΗΣ'],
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

test('a million-cell array is found by position without listing it', () => {
  const values = cells(1, Array.from({ length: 1_000_000 }, (_, i) => [i + 1, String(i * 2)]));
  const sparse = cells(1, [[7, 'επτά'], [999_999, 'σχεδόν']]);
  for (const [list, probes] of [
    [values, [[0, 'Μ[1]=0'], [123_456, 'Μ[123457]=246912'], [999_999, 'Μ[1000000]=1999998']]],
    [sparse, [[6, 'Μ[7]=επτά'], [7, 'Μ[8]='], [999_998, 'Μ[999999]=σχεδόν'], [999_999, 'Μ[1000000]=']]],
  ]) {
    const { groups, total } = expandRows([{ name: 'Μ', array: true, dims: [1_000_000], values: list }, { name: 'ν', value: '5' }]);
    assert.equal(total, 1_000_001);
    for (const [k, expected] of probes) {
      const { name, value } = displayRow(groups, k);
      assert.equal(`${name}=${value}`, expected);
    }
    assert.deepEqual(displayRow(groups, 1_000_000), { name: 'ν', value: '5' });
    assert.deepEqual(displayRow(groups, 1_000_001), { name: '', value: '' });
  }
});
