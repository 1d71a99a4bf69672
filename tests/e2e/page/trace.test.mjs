// The trace table («Πίνακας τιμών») as a pupil uses it: a short loop run, then stepped with the
// table in view, filling row by row with the step just taken marked, then exported; the CSV file
// holds exactly the bytes the command line's `vex trace --csv` gives for the same run.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { setCode, waitStatus, workbenchForTests } from './workbench.mjs';

const bench = workbenchForTests();

const LOOP = [
  'ΠΡΟΓΡΑΜΜΑ Άθροισμα', //        1  header pause
  'ΜΕΤΑΒΛΗΤΕΣ',
  '  ΑΚΕΡΑΙΕΣ: ι, σ',
  'ΑΡΧΗ',
  '  σ <- 0', //                   5
  '  ι <- 1', //                   6
  '  ΟΣΟ ι < 3 ΕΠΑΝΑΛΑΒΕ', //      7
  '    σ <- σ + ι', //             8
  '    ι <- ι + 1', //             9
  '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ', //        10
  "  ΓΡΑΨΕ 'σ, ι: ', σ, ι", //    11
  'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ', //        12
].join('\n');

/** The table's rows as the pupil reads them: Γραμμή | ι | σ | Συνθήκη | Έξοδος. */
const ROWS = [
  '5||0||',
  '6|1|||',
  '7|||ι < 3: ΑΛΗΘΗΣ|',
  '8||1||',
  '9|2|||',
  '7|||ι < 3: ΑΛΗΘΗΣ|',
  '8||3||',
  '9|3|||',
  '7|||ι < 3: ΨΕΥΔΗΣ|',
  '11||||σ, ι: 3 3',
];

/** Each pause of the stepped run (1-based line) and how many rows the table holds there. */
const PAUSES = [
  [1, 0], [5, 0], [6, 1], [7, 2], [8, 3], [9, 4], [10, 5], [7, 5],
  [8, 6], [9, 7], [10, 8], [7, 8], [10, 9], [11, 9], [12, 10],
];

const CSV =
  '\uFEFFΓραμμή,ι,σ,Συνθήκη,Έξοδος\r\n' +
  '5,,0,,\r\n' +
  '6,1,,,\r\n' +
  '7,,,ι < 3: ΑΛΗΘΗΣ,\r\n' +
  '8,,1,,\r\n' +
  '9,2,,,\r\n' +
  '7,,,ι < 3: ΑΛΗΘΗΣ,\r\n' +
  '8,,3,,\r\n' +
  '9,3,,,\r\n' +
  '7,,,ι < 3: ΨΕΥΔΗΣ,\r\n' +
  '11,,,,"σ, ι: 3 3"\r\n';

/**
 * The table as shown: its head, its rows ("*" before the marked one) and its row count.
 * @param {import('playwright-core').Page} page
 */
function table(page) {
  return page.evaluate(() => ({
    head: [...document.querySelectorAll('#trace-head th')].map((cell) => cell.textContent),
    rows: [...document.querySelectorAll('#trace-body tr:not(.trace-spacer)')].map(
      (row) => (row.classList.contains('trace-current') ? '*' : '') + [...row.children].map((cell) => cell.textContent).join('|'),
    ),
    count: document.getElementById('trace-count')?.textContent,
  }));
}

/** @param {number} rows */
function countText(rows) {
  return rows === 0 ? 'Καμία γραμμή' : `${rows} ${rows === 1 ? 'γραμμή' : 'γραμμές'}`;
}

/**
 * Waits until the table shows these rows (painted at the frame after they arrive), then gives
 * what it shows, so that a failure says what stood there instead.
 * @param {import('playwright-core').Page} page
 * @param {string[]} rows
 */
async function tableShowing(page, rows) {
  await page
    .waitForFunction(
      (expected) =>
        JSON.stringify(
          [...document.querySelectorAll('#trace-body tr:not(.trace-spacer)')].map(
            (row) => (row.classList.contains('trace-current') ? '*' : '') + [...row.children].map((cell) => cell.textContent).join('|'),
          ),
        ) === JSON.stringify(expected),
      rows,
      { timeout: 5000 },
    )
    .catch(() => {});
  return table(page);
}

test('a short loop fills the trace table when run and row by row when stepped, then exports the exact CSV', async () => {
  const page = await bench.open({
    // No save-file picker, so the export downloads as in most browsers.
    init: () => {
      delete (/** @type {any} */ (window).showSaveFilePicker);
    },
  });
  await setCode(page, LOOP);
  await page.click('#tab-trace');
  assert.equal(await page.getAttribute('#tab-trace', 'aria-selected'), 'true');
  assert.equal(await page.isVisible('#output'), false);
  assert.equal(await page.isDisabled('#trace-export'), true);

  // Run: the whole table at once, no row marked.
  await page.click('#run');
  await waitStatus(page, 'Ολοκληρώθηκε');
  assert.deepEqual(await tableShowing(page, ROWS), { head: ['Γραμμή', 'ι', 'σ', 'Συνθήκη', 'Έξοδος'], rows: ROWS, count: countText(10) });

  // Step: a new run starts empty, and each step adds the rows of the statement just executed,
  // the last of them marked while paused there.
  for (const [index, [line, rows]] of PAUSES.entries()) {
    await page.keyboard.press('F7');
    await waitStatus(page, `Παύση στη γραμμή ${line}`);
    const expected = ROWS.slice(0, rows).map((row, k) => (k === rows - 1 ? `*${row}` : row));
    const shown = await tableShowing(page, expected);
    assert.deepEqual([shown.rows, shown.count], [expected, countText(rows)], `pause ${index + 1} at line ${line}`);
  }
  await page.keyboard.press('F7');
  await waitStatus(page, 'Ολοκληρώθηκε');
  assert.deepEqual((await tableShowing(page, ROWS)).rows, ROWS, 'no row is marked once the run has ended');
  // The console kept the program's output all the while.
  await page.click('#tab-output');
  assert.equal(await page.textContent('#output'), 'σ, ι: 3 3\n');
  await page.click('#tab-trace');

  const download = page.waitForEvent('download');
  await page.click('#trace-export');
  const file = await download;
  assert.equal(file.suggestedFilename(), 'Άθροισμα_πίνακας_τιμών.csv');
  const chunks = [];
  for await (const chunk of await file.createReadStream()) chunks.push(chunk);
  assert.deepEqual(Buffer.concat(chunks), Buffer.from(CSV, 'utf8'));
  assert.equal(await page.textContent('#status'), 'Αποθηκεύτηκε: Άθροισμα_πίνακας_τιμών.csv');
  await page.close();
});
