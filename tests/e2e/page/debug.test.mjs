// Stepping through programs on the workbench page: step into and over, breakpoints set in the
// gutter, automatic stepping, and the variables panel at each pause.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  consoleText,
  gutterRows,
  selectedCode,
  setCode,
  workbenchForTests,
  variableRows,
  waitStatus,
} from './workbench.mjs';

const bench = workbenchForTests();
/** How many characters of a text a pause shows before «…». */
const SHOWN_LENGTH = 50;

// Line numbers (1-based) of the pause points are noted on the right.
const STEPS = [
  'ΠΡΟΓΡΑΜΜΑ Βήματα', //            1  header pause
  'ΜΕΤΑΒΛΗΤΕΣ',
  '  ΑΚΕΡΑΙΕΣ: ι, σ, Α[3]',
  'ΑΡΧΗ',
  '  σ <- 0', //                     5
  '  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 2', //        6
  '    Α[ι] <- ι * 10', //           7
  '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ', //           8
  '  ΚΑΛΕΣΕ Διπλό(σ)', //            9
  '  ΑΝ σ > 5 ΤΟΤΕ', //             10
  '    ΓΡΑΨΕ σ', //                 11
  '  ΤΕΛΟΣ_ΑΝ', //                  12
  'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ', //          13
  '',
  'ΔΙΑΔΙΚΑΣΙΑ Διπλό(χ)', //         15
  'ΜΕΤΑΒΛΗΤΕΣ',
  '  ΑΚΕΡΑΙΕΣ: χ',
  'ΑΡΧΗ',
  '  χ <- χ + 7', //                 19
  'ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ', //           20
  '',
].join('\n');

/** @param {import('playwright-core').Page} page */
function condition(page) {
  return page.textContent('#condition-value');
}

/**
 * Presses a key and waits for the pause at a 1-based line.
 * @param {import('playwright-core').Page} page
 * @param {string} key
 * @param {number} line
 */
async function step(page, key, line) {
  await page.keyboard.press(key);
  await waitStatus(page, `Παύση στη γραμμή ${line}`);
}

test('stepping into and over shows each pause: its line selected, the variables and the condition', async () => {
  const page = await bench.open();
  await setCode(page, STEPS);
  assert.deepEqual(await variableRows(page), []);
  assert.equal(await page.textContent('#variables-title'), 'Μεταβλητές');

  await page.click('#step-into');
  await waitStatus(page, 'Παύση στη γραμμή 1');
  assert.equal(await selectedCode(page), 'ΠΡΟΓΡΑΜΜΑ Βήματα');
  assert.equal(await page.textContent('#variables-title'), 'Βήματα');
  assert.deepEqual(await variableRows(page), [['ι', ''], ['σ', ''], ['Α[1]', ''], ['Α[2]', ''], ['Α[3]', '']]);
  assert.equal(await condition(page), '');
  // Paused: Run, the steps, automatic stepping and Stop are all available; New is not.
  for (const id of ['run', 'step-into', 'step-over', 'auto-step', 'stop']) assert.equal(await page.isEnabled(`#${id}`), true, id);
  assert.equal(await page.isDisabled('#new'), true);

  await step(page, 'F7', 5);
  await step(page, 'F7', 6);
  await step(page, 'F7', 7);
  assert.equal(await condition(page), 'ΑΛΗΘΗΣ');
  assert.equal(await selectedCode(page), '    Α[ι] <- ι * 10');
  await step(page, 'F7', 8);
  assert.equal(await condition(page), '', 'no condition was tested since the previous pause');
  assert.deepEqual((await variableRows(page)).slice(0, 3), [['ι', '1'], ['σ', '0'], ['Α[1]', '10']]);
  for (const line of [6, 7, 8, 6, 8, 9]) await step(page, 'F7', line);

  // Over the call: the procedure runs through, and the caller's next statement pauses.
  await step(page, 'F8', 10);
  assert.equal(await page.textContent('#variables-title'), 'Βήματα');
  assert.deepEqual(await variableRows(page), [['ι', '3'], ['σ', '7'], ['Α[1]', '10'], ['Α[2]', '20'], ['Α[3]', '']]);
  await step(page, 'F8', 11);
  assert.equal(await condition(page), 'ΑΛΗΘΗΣ');

  await page.keyboard.press('F9');
  await waitStatus(page, 'Ολοκληρώθηκε');
  assert.equal(await consoleText(page), '7\n');
  // The last picture stays after the end.
  assert.equal(await page.textContent('#variables-title'), 'Βήματα');

  // A new run empties the panel; this one never pauses. The button leaves the focus in the editor.
  await page.click('#run');
  await waitStatus(page, 'Ολοκληρώθηκε');
  assert.deepEqual(await variableRows(page), []);
  assert.equal(await page.textContent('#variables-title'), 'Μεταβλητές');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'code');
  await page.close();
});

test('a breakpoint set in the gutter stops a plain run inside the procedure; Step into enters calls', async () => {
  const page = await bench.open();
  await setCode(page, STEPS);
  await page.waitForFunction(() => document.querySelectorAll('#code-lines .gutter-row').length === 21);
  const row = page.locator('#code-lines .gutter-row[data-line="18"]');
  await row.click();
  assert.equal(await row.getAttribute('class'), 'gutter-row has-breakpoint');
  assert.equal(await row.getAttribute('title'), 'Σημείο διακοπής στη γραμμή 19. Κλικ για αφαίρεση');
  // The keyboard toggles too: a second mark, then removed again.
  await page.locator('#code-lines .gutter-row[data-line="4"]').focus();
  await page.keyboard.press('Enter');
  assert.equal(await page.locator('#code-lines .has-breakpoint').count(), 2);
  await page.keyboard.press(' ');
  assert.equal(await page.locator('#code-lines .has-breakpoint').count(), 1);

  await page.click('#run');
  await waitStatus(page, 'Παύση στη γραμμή 19');
  assert.equal(await page.textContent('#variables-title'), 'Διπλό');
  assert.deepEqual(await variableRows(page), [['χ', '0']]);
  assert.equal(await selectedCode(page), '  χ <- χ + 7');
  await page.click('#run');
  await waitStatus(page, 'Ολοκληρώθηκε');

  // Step into the call: the procedure's own line comes first.
  await page.click('#code-lines .gutter-row[data-line="18"]');
  assert.equal(await page.locator('#code-lines .has-breakpoint').count(), 0);
  await page.click('#code-lines .gutter-row[data-line="8"]');
  await page.click('#run');
  await waitStatus(page, 'Παύση στη γραμμή 9');
  await step(page, 'F7', 15);
  await step(page, 'F7', 19);
  await step(page, 'F7', 20);
  await step(page, 'F8', 10);

  // An edit clears every breakpoint and ends the run.
  await page.focus('#code');
  await page.keyboard.press('Control+End');
  await page.keyboard.type('!');
  await waitStatus(page, 'Διακόπηκε λόγω αλλαγής κώδικα');
  assert.equal(await page.locator('#code-lines .has-breakpoint').count(), 0);
  await page.close();
});

test('automatic stepping walks the pauses at the chosen interval and stops itself at a breakpoint', async () => {
  const page = await bench.open();
  await setCode(page, STEPS);
  await page.click('#auto-delay-toggle');
  assert.equal(await page.isVisible('#auto-delay-popup'), true);
  assert.equal(await page.getAttribute('#auto-delay-toggle', 'aria-expanded'), 'true');
  await page.focus('#auto-delay-slider');
  await page.keyboard.press('Home');
  assert.equal(await page.textContent('#auto-delay-toggle'), '100 ms ▾');
  assert.equal(await page.textContent('#auto-delay-value'), '100 ms');
  await page.mouse.click(5, 5); // a press outside closes the pop-up
  assert.equal(await page.isVisible('#auto-delay-popup'), false);

  await page.waitForFunction(() => document.querySelectorAll('#code-lines .gutter-row').length === 21);
  await page.click('#code-lines .gutter-row[data-line="9"]');
  await page.evaluate(() => {
    const seen = /** @type {string[]} */ ([]);
    /** @type {any} */ (window).statuses = seen;
    const status = /** @type {HTMLElement} */ (document.getElementById('status'));
    new MutationObserver(() => seen.push(status.textContent ?? '')).observe(status, { childList: true, characterData: true, subtree: true });
  });
  await page.click('#auto-step');
  assert.equal(await page.textContent('#auto-step'), 'Ⅱ Παύση');
  await waitStatus(page, 'Παύση στη γραμμή 10');
  assert.equal(await page.textContent('#auto-step'), '▶ Αυτόματα');
  await page.waitForTimeout(400); // well past the interval: no further step
  assert.equal(await page.textContent('#status'), 'Παύση στη γραμμή 10');
  const lines = (await page.evaluate(() => /** @type {any} */ (window).statuses))
    .filter((/** @type {string} */ text) => text.startsWith('Παύση'))
    .map((/** @type {string} */ text) => Number(text.split(' ').pop()));
  assert.deepEqual(lines, [1, 5, 6, 7, 8, 6, 7, 8, 6, 8, 9, 15, 19, 20, 10]);

  // Switched on again from the pause, then off by a manual step.
  await page.click('#auto-step');
  await waitStatus(page, 'Παύση στη γραμμή 11');
  await page.click('#step-over');
  assert.equal(await page.textContent('#auto-step'), '▶ Αυτόματα');
  await waitStatus(page, 'Παύση στη γραμμή 12');
  await page.waitForTimeout(300);
  assert.equal(await page.textContent('#status'), 'Παύση στη γραμμή 12');
  await page.click('#stop');
  await waitStatus(page, 'Διακόπηκε');
  await page.close();
});

test('the variables panel lists two-dimensional and huge arrays, and Ψευδογλώσσα arrays up to their highest cell', async () => {
  const page = await bench.open();
  await setCode(
    page,
    [
      'ΠΡΟΓΡΑΜΜΑ Μεγάλος',
      'ΜΕΤΑΒΛΗΤΕΣ',
      '  ΑΚΕΡΑΙΕΣ: Μ[1000000], Π[2, 3], τέλος',
      'ΑΡΧΗ',
      '  Μ[999999] <- 5',
      '  Π[1, 2] <- 12',
      '  τέλος <- 1',
      'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ',
    ].join('\n'),
  );
  await page.waitForFunction(() => document.querySelectorAll('#code-lines .gutter-row').length === 8);
  await page.click('#code-lines .gutter-row[data-line="7"]');
  await page.click('#run');
  await waitStatus(page, 'Παύση στη γραμμή 8');
  const first = await variableRows(page);
  assert.deepEqual(first.slice(0, 2), [['Μ[1]', ''], ['Μ[2]', '']]);
  assert.ok(first.length < 60, `only the rows in view are built (${first.length})`);

  // Half way down the scroll range stand the elements half way through the array.
  await page.evaluate(() => {
    const scroller = /** @type {HTMLElement} */ (document.getElementById('variables-scroll'));
    scroller.scrollTop = (scroller.scrollHeight - scroller.clientHeight) / 2;
  });
  await page.waitForFunction(() => /Μ\[4999\d\d\]|Μ\[5000\d\d\]/.test(document.getElementById('variables-body')?.textContent ?? ''));

  // Scrolled to the end: the last element, the 2 × 3 array in row order, the scalar.
  await page.evaluate(() => {
    const scroller = /** @type {HTMLElement} */ (document.getElementById('variables-scroll'));
    scroller.scrollTop = scroller.scrollHeight;
  });
  await page.waitForFunction(
    () => [...document.querySelectorAll('#variables-body tr:not(.variables-spacer) td')].at(-2)?.textContent === 'τέλος',
  );
  const last = await variableRows(page);
  assert.deepEqual(last.slice(-9), [
    ['Μ[999999]', '5'],
    ['Μ[1000000]', ''],
    ['Π[1,1]', ''],
    ['Π[1,2]', '12'],
    ['Π[1,3]', ''],
    ['Π[2,1]', ''],
    ['Π[2,2]', ''],
    ['Π[2,3]', ''],
    ['τέλος', '1'],
  ]);
  const lastRow = await page.locator('#variables-body tr:not(.variables-spacer)').last().boundingBox();
  const view = await page.locator('#variables-scroll').boundingBox();
  assert.ok(lastRow && view && lastRow.y + lastRow.height <= view.y + view.height + 1, 'the last row is in view');
  await page.click('#stop');

  await page.click('#pseudo');
  await setCode(page, 'Αλγόριθμος Πίνακες\nΑ[3] ← 5\nΒ[2, 4] ← 1\nΒ[1, 2] ← 2\nν ← 1\nΕμφάνισε ν\nΤέλος Πίνακες\n');
  await page.waitForFunction(() => document.querySelectorAll('#code-lines .gutter-row').length === 8);
  await page.click('#code-lines .gutter-row[data-line="5"]');
  await page.click('#run');
  await waitStatus(page, 'Παύση στη γραμμή 6');
  assert.deepEqual(await variableRows(page), [
    ['Α[1]', ''],
    ['Α[2]', ''],
    ['Α[3]', '5'],
    ['Β[1,1]', ''],
    ['Β[1,2]', '2'],
    ['Β[1,3]', ''],
    ['Β[1,4]', ''],
    ['Β[2,1]', ''],
    ['Β[2,2]', ''],
    ['Β[2,3]', ''],
    ['Β[2,4]', '1'],
    ['ν', '1'],
  ]);
  // A value cell shows its whole value in a message box.
  /** @type {string[]} */
  const shown = [];
  page.once('dialog', (dialog) => {
    shown.push(dialog.message());
    dialog.dismiss();
  });
  await page.click('#variables-body td.variables-value:text-is("5")');
  assert.deepEqual(shown, ['5']);
  await page.click('#stop');
  await page.close();
});

test('a million long texts pause shortened, and a value cell fetches its whole text from the paused run', async () => {
  const page = await bench.open();
  const text = 'α'.repeat(999) + 'ω';
  await setCode(
    page,
    [
      'ΠΡΟΓΡΑΜΜΑ Κείμενα',
      'ΜΕΤΑΒΛΗΤΕΣ',
      '  ΧΑΡΑΚΤΗΡΕΣ: Κ[1000000], λ',
      '  ΑΚΕΡΑΙΕΣ: ι',
      'ΑΡΧΗ',
      `  λ <- '${text}'`,
      '  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 1000000',
      '    Κ[ι] <- λ',
      '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ',
      "  Κ[2] <- 'β'",
      '  ι <- 0',
      'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ',
    ].join('\n'),
  );
  await page.waitForFunction(() => document.querySelectorAll('#code-lines .gutter-row').length === 12);
  await page.click('#code-lines .gutter-row[data-line="9"]');
  await page.click('#run');
  await waitStatus(page, 'Παύση στη γραμμή 10');
  const shortened = 'α'.repeat(SHOWN_LENGTH) + '…';
  assert.deepEqual((await variableRows(page)).slice(0, 2), [['Κ[1]', shortened], ['Κ[2]', shortened]]);

  /** @type {string[]} */
  const shown = [];
  // The message box comes once the whole text has arrived, after the click itself.
  const clickValue = async (/** @type {number} */ row) => {
    const dismissed = new Promise((done) => {
      page.once('dialog', (dialog) => {
        shown.push(dialog.message());
        dialog.dismiss().then(done);
      });
    });
    await page.locator('#variables-body tr:not(.variables-spacer) td.variables-value').nth(row).click();
    await dismissed;
  };
  await clickValue(0);
  assert.deepEqual(shown, [text]);

  // A step later the changed element is shown and fetched as it is now.
  await page.keyboard.press('F7');
  await waitStatus(page, 'Παύση στη γραμμή 11');
  assert.deepEqual((await variableRows(page))[1], ['Κ[2]', 'β']);
  await clickValue(1);
  assert.deepEqual(shown, [text, 'β']);

  // Once the run has ended the cell's own text is all there is.
  await page.click('#stop');
  await waitStatus(page, 'Διακόπηκε');
  await clickValue(0);
  assert.deepEqual(shown, [text, 'β', shortened]);
  await page.close();
});

test('the gutter numbers wrapped lines once and marks their continuations with «&»', async () => {
  const page = await bench.open();
  await setCode(page, `ΠΡΟΓΡΑΜΜΑ Μακριά\nΑΡΧΗ\n  ΓΡΑΨΕ '${'λέξη '.repeat(40)}'\n\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ`);
  await page.waitForFunction(() => document.querySelectorAll('#code-lines .gutter-row').length === 5);
  const rows = await gutterRows(page);
  assert.equal(rows[2].split(' ')[0], '3');
  assert.ok(rows[2].split(' ').length >= 3 && rows[2].split(' ').slice(1).every((mark) => mark === '&'), rows[2]);
  assert.deepEqual([rows[0], rows[1], rows[3], rows[4]], ['1', '2', '4', '5']);
  // Narrower panels wrap more.
  const before = rows[2].split(' ').length;
  await page.focus('#workspace-divider');
  for (let i = 0; i < 8; i += 1) await page.keyboard.press('ArrowLeft');
  await page.waitForFunction(
    (count) => (document.querySelector('#code-lines .gutter-row[data-line="2"]')?.childElementCount ?? 0) > count,
    before,
  );
  await page.close();
});

test('the gutter wraps each line as the editor does at every length around the row width', async () => {
  const page = await bench.open();
  // Plain characters (one advance each), tabs, and one accent the font draws with no advance.
  const pattern = 'Αβγ δ1←≤«»_ώ';
  const line = (/** @type {number} */ n, prefix = '') =>
    prefix + Array.from({ length: n }, (_, k) => pattern[k % pattern.length]).join('');
  const lines = [];
  for (let n = 42; n <= 56; n += 1) lines.push(line(n));
  for (let n = 40; n <= 54; n += 2) lines.push(line(n, '\t\t'));
  lines.push(`${line(30)}\u0301${line(20)}`);
  await setCode(page, lines.join('\n'));
  await page.waitForFunction((count) => document.querySelectorAll('#code-lines .gutter-row').length === count, lines.length);
  // The overlay's line blocks wrap exactly as the editor's text.
  const { gutter, editor } = await page.evaluate(() => {
    const lineHeight = parseFloat(getComputedStyle(/** @type {Element} */ (document.getElementById('code'))).lineHeight);
    return {
      gutter: [...document.querySelectorAll('#code-lines .gutter-row')].map((row) => row.childElementCount),
      editor: [...document.querySelectorAll('#code-highlight > div > div')].map((block) => Math.round(block.getBoundingClientRect().height / lineHeight)),
    };
  });
  assert.deepEqual(gutter, editor);
  assert.ok(editor.includes(1) && editor.includes(2), editor.join(' '));
  await page.close();
});
