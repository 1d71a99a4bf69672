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
  pressTool,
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
  assert.deepEqual(await variableRows(page), [['ι', ''], ['σ', ''], ['▾ Α[3]', ''], ['Α[1]', ''], ['Α[2]', ''], ['Α[3]', '']]);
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
  assert.deepEqual((await variableRows(page)).slice(0, 4), [['ι', '1'], ['σ', '0'], ['▾ Α[3]', '', 'changed'], ['Α[1]', '10', 'changed']]);
  for (const line of [6, 7, 8, 6, 8, 9]) await step(page, 'F7', line);

  // Over the call: the procedure runs through, and the caller's next statement pauses.
  await step(page, 'F8', 10);
  assert.equal(await page.textContent('#variables-title'), 'Βήματα');
  assert.deepEqual(await variableRows(page), [['ι', '3'], ['σ', '7', 'changed'], ['▾ Α[3]', ''], ['Α[1]', '10'], ['Α[2]', '20'], ['Α[3]', '']]);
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

  // Switched on again from the pause, then off by a manual step. The interval is long now, so
  // that the manual step, not the next automatic one, follows line 11 on a slow machine.
  await page.click('#auto-delay-toggle');
  await page.focus('#auto-delay-slider');
  for (let press = 0; press < 19; press++) await page.keyboard.press('ArrowRight');
  assert.equal(await page.textContent('#auto-delay-toggle'), '2000 ms ▾');
  await page.keyboard.press('Escape');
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
  // The million-cell array starts folded, so that the variables after it stay in view.
  assert.deepEqual(await variableRows(page), [
    ['▸ Μ[1000000]', ''],
    ['▾ Π[2, 3]', ''],
    ['Π[1,1]', ''],
    ['Π[1,2]', '12'],
    ['Π[1,3]', ''],
    ['Π[2,1]', ''],
    ['Π[2,2]', ''],
    ['Π[2,3]', ''],
    ['τέλος', '1'],
  ]);
  await page.click('#variables-body button:text-is("Μ[1000000]")');
  const first = await variableRows(page);
  assert.deepEqual(first.slice(0, 3), [['▾ Μ[1000000]', ''], ['Μ[1]', ''], ['Μ[2]', '']]);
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
  assert.deepEqual(last.slice(-10), [
    ['Μ[999999]', '5'],
    ['Μ[1000000]', ''],
    ['▾ Π[2, 3]', ''],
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
    ['▾ Α[3]', ''],
    ['Α[1]', ''],
    ['Α[2]', ''],
    ['Α[3]', '5'],
    ['▾ Β[2, 4]', ''],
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
  await page.click('#stop');
  await page.close();
});

test('an array of more than 100 cells starts folded; a press or Enter unfolds and folds it, and the choice holds for the run', async () => {
  const page = await bench.open();
  await setCode(
    page,
    [
      'ΠΡΟΓΡΑΜΜΑ Πίνακες',
      'ΜΕΤΑΒΛΗΤΕΣ',
      '  ΑΚΕΡΑΙΕΣ: Β[300, 300], Γ[101], ν, Δ[100]',
      'ΑΡΧΗ',
      '  Β[1, 2] <- 12',
      '  ν <- 1',
      '  ν <- 2',
      'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ',
    ].join('\n'),
  );
  await page.waitForFunction(() => document.querySelectorAll('#code-lines .gutter-row').length === 8);
  await page.click('#code-lines .gutter-row[data-line="5"]');
  const head = (/** @type {string} */ name) => page.locator(`#variables-body button:text-is("${name}")`);
  const focused = () => page.evaluate(() => [document.activeElement?.textContent, document.activeElement?.getAttribute('aria-expanded')]);

  for (let run = 0; run < 2; run += 1) {
    await page.click('#run');
    await waitStatus(page, 'Παύση στη γραμμή 6');
    // Each run starts with its arrays folded by their size.
    assert.deepEqual((await variableRows(page)).slice(0, 5), [['▸ Β[300, 300]', ''], ['▸ Γ[101]', ''], ['ν', ''], ['▾ Δ[100]', ''], ['Δ[1]', '']]);
    assert.equal(await head('Β[300, 300]').getAttribute('aria-expanded'), 'false');

    await head('Β[300, 300]').click();
    assert.deepEqual((await variableRows(page)).slice(0, 4), [['▾ Β[300, 300]', ''], ['Β[1,1]', ''], ['Β[1,2]', '12'], ['Β[1,3]', '']]);
    // From the keyboard: Enter folds it again and the focus stays on its head; Tab reaches the next head.
    await page.keyboard.press('Enter');
    assert.deepEqual((await variableRows(page)).slice(0, 2), [['▸ Β[300, 300]', ''], ['▸ Γ[101]', '']]);
    assert.deepEqual(await focused(), ['Β[300, 300]', 'false']);
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    assert.deepEqual(await focused(), ['Γ[101]', 'true']);
    assert.deepEqual((await variableRows(page)).slice(0, 4), [['▸ Β[300, 300]', ''], ['▾ Γ[101]', ''], ['Γ[1]', ''], ['Γ[2]', '']]);

    // The next pause keeps the choices.
    await page.keyboard.press('F7');
    await waitStatus(page, 'Παύση στη γραμμή 7');
    assert.deepEqual((await variableRows(page)).slice(0, 3), [['▸ Β[300, 300]', ''], ['▾ Γ[101]', ''], ['Γ[1]', '']]);
    await page.click('#stop');
    await waitStatus(page, 'Διακόπηκε');
  }
  await page.close();
});

test('a value changed since the previous pause of its scope is marked at that pause and not at the next', async () => {
  const page = await bench.open();
  await setCode(
    page,
    [
      'ΠΡΟΓΡΑΜΜΑ Αλλαγές', //            1
      'ΜΕΤΑΒΛΗΤΕΣ',
      '  ΑΚΕΡΑΙΕΣ: α, β, Π[3]',
      'ΑΡΧΗ',
      '  α <- 1', //                     5
      '  β <- 2', //                     6
      '  Π[2] <- 5', //                  7
      '  β <- 2', //                     8
      '  ΚΑΛΕΣΕ Αύξηση(α)', //           9
      '  β <- 4', //                    10
      'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ', //          11
      '',
      'ΔΙΑΔΙΚΑΣΙΑ Αύξηση(χ)', //        13
      'ΜΕΤΑΒΛΗΤΕΣ',
      '  ΑΚΕΡΑΙΕΣ: χ',
      'ΑΡΧΗ',
      '  χ <- χ + 1', //                17
      'ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ', //           18
    ].join('\n'),
  );
  const marked = async () => (await variableRows(page)).filter((row) => row[2] === 'changed').map((row) => `${row[0]}=${row[1]}`);
  await page.click('#step-into');
  await waitStatus(page, 'Παύση στη γραμμή 1');
  assert.deepEqual(await marked(), [], 'the first pause of a run marks nothing');
  // At each pause, what the statements since the previous one changed: β given its own value
  // again is not marked; the procedure's first pause marks nothing (its parameter takes α's
  // value after it), and back in the program the call's change to α is marked.
  const expected = [
    [5, []],
    [6, ['α=1']],
    [7, ['β=2']],
    [8, ['▾ Π[3]=', 'Π[2]=5']],
    [9, []],
    [13, []],
    [17, ['χ=1']],
    [18, ['χ=2']],
    [10, ['α=2']],
    [11, ['β=4']],
  ];
  for (const [line, rows] of expected) {
    await step(page, 'F7', /** @type {number} */ (line));
    assert.deepEqual(await marked(), rows, `line ${line}`);
  }

  // The mark shows in both themes with readable text: the value on the tinted cell keeps 4.5:1.
  for (const theme of ['light', 'dark']) {
    if ((await page.getAttribute('html', 'data-theme')) !== theme) await pressTool(page, 'theme-toggle');
    const look = await page.evaluate(() => {
      /** @param {string} css */
      const luminance = (css) => {
        const [r, g, b] = (css.match(/[\d.]+/g) ?? []).slice(0, 3).map((c) => {
          const v = Number(c) / 255;
          return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
        });
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
      };
      const rows = [...document.querySelectorAll('#variables-body tr:not(.variables-spacer)')];
      const cell = (/** @type {Element | undefined} */ row) => getComputedStyle(/** @type {Element} */ (row?.querySelector('td.variables-value')));
      const changed = cell(rows.find((row) => row.classList.contains('variables-changed')));
      const plain = cell(rows.find((row) => !row.classList.contains('variables-changed')));
      const [light, dark] = [luminance(changed.color), luminance(changed.backgroundColor)].sort((a, b) => b - a);
      return { changed: changed.backgroundColor, plain: plain.backgroundColor, contrast: (light + 0.05) / (dark + 0.05) };
    });
    assert.notEqual(look.changed, look.plain, theme);
    assert.ok(look.contrast >= 4.5, `${theme}: ${look.contrast.toFixed(2)}:1`);
  }
  await page.click('#stop');
  await page.close();
});

test('a click on a value shows its whole text in a popover that leaves the page usable and closes at Escape or a press elsewhere', async () => {
  const page = await bench.open();
  const long = Array.from({ length: 60 }, (_, k) => `λέξη${k + 1}`).join(' ');
  await setCode(
    page,
    ['ΠΡΟΓΡΑΜΜΑ Κείμενο', 'ΜΕΤΑΒΛΗΤΕΣ', '  ΧΑΡΑΚΤΗΡΕΣ: κ', '  ΑΚΕΡΑΙΕΣ: ν', 'ΑΡΧΗ', `  κ <- '${long}'`, '  ν <- 1', '  ν <- 2', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ'].join('\n'),
  );
  /** @type {string[]} */
  const dialogs = [];
  page.on('dialog', (dialog) => {
    dialogs.push(dialog.message());
    dialog.dismiss();
  });
  await page.waitForFunction(() => document.querySelectorAll('#code-lines .gutter-row').length === 9);
  await page.click('#code-lines .gutter-row[data-line="6"]');
  // The smallest window, where the panel is narrowest.
  await page.setViewportSize({ width: 850, height: 600 });
  await page.click('#run');
  await waitStatus(page, 'Παύση στη γραμμή 7');
  const cell = page.locator('#variables-body td.variables-name:text-is("κ") + td.variables-value');
  assert.ok(await cell.evaluate((td) => td.scrollWidth > td.clientWidth), 'the cell cuts the long value');
  const popover = page.locator('#value-popover');
  const isOpen = () => popover.evaluate((box) => box.matches(':popover-open'));

  await cell.click();
  assert.equal(await isOpen(), true);
  // The text comes from the paused run: the popover shows «…» until it arrives.
  await page.waitForFunction(
    (text) => document.querySelector('#value-popover .value-popover-text')?.textContent === text,
    long,
  );
  assert.equal(await popover.locator('.value-popover-name').textContent(), 'κ');
  // Whole and inside the window, wider than the panel's value column: no edge clips it.
  const box = await popover.boundingBox();
  const column = await cell.boundingBox();
  assert.ok(box && column && box.x >= 0 && box.y >= 0 && box.x + box.width <= 850 && box.y + box.height <= 600, JSON.stringify(box));
  assert.ok(box.width > column.width * 1.5, `${box.width} beside ${column.width}`);
  assert.ok(await popover.evaluate((p) => p.scrollWidth <= p.clientWidth), 'no text runs out sideways');

  await page.keyboard.press('Escape');
  assert.equal(await isOpen(), false);
  assert.equal(await cell.evaluate((td) => td === document.activeElement), true, 'Escape gives the focus back to the cell');
  // From the keyboard (Enter would edit the value), then closed by a press elsewhere, which goes
  // on to what it pressed.
  await page.keyboard.press(' ');
  assert.equal(await isOpen(), true);
  await page.click('#code');
  assert.equal(await isOpen(), false);
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'code');

  // Open, it stops nothing: the run steps on, and the new pause closes it.
  await cell.click();
  assert.equal(await isOpen(), true);
  await step(page, 'F7', 8);
  assert.equal(await isOpen(), false);
  assert.deepEqual(dialogs, []);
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
  // The array starts folded (a million cells); unfolded, its cells show their texts shortened.
  assert.deepEqual((await variableRows(page))[0], ['▸ Κ[1000000]', '']);
  await page.click('#variables-body button.variables-fold');
  await page.waitForFunction(() => /Κ\[1\]/.test(document.getElementById('variables-body')?.textContent ?? ''));
  assert.deepEqual((await variableRows(page)).slice(1, 3), [['Κ[1]', shortened], ['Κ[2]', shortened]]);

  // The popover comes once the whole text has arrived; row 0 is the array's head.
  const popover = page.locator('#value-popover .value-popover-text');
  const clickValue = async (/** @type {number} */ row, /** @type {string} */ expected) => {
    await page.keyboard.press('Escape');
    await page.locator('#variables-body tr:not(.variables-spacer) td.variables-value').nth(row).click();
    await page.waitForFunction(
      (text) => document.querySelector('#value-popover .value-popover-text')?.textContent === text,
      expected,
    );
    assert.equal(await popover.textContent(), expected);
  };
  await clickValue(1, text);

  // A step later the changed element is shown and fetched as it is now.
  await page.keyboard.press('Escape');
  await page.keyboard.press('F7');
  await waitStatus(page, 'Παύση στη γραμμή 11');
  assert.deepEqual((await variableRows(page))[2].slice(0, 2), ['Κ[2]', 'β']);
  await clickValue(2, 'β');

  // Once the run has ended the cell's own text is all there is.
  await page.keyboard.press('Escape');
  await page.click('#stop');
  await waitStatus(page, 'Διακόπηκε');
  const rows = await variableRows(page);
  assert.deepEqual(rows[1], ['Κ[1]', shortened]);
  await clickValue(1, shortened);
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
  // Tall enough for every row to be built; the lines are made around the width of one row,
  // whatever room the panels leave the editor.
  await page.setViewportSize({ width: 1360, height: 1200 });
  const columns = await page.evaluate(() => {
    const code = /** @type {HTMLElement} */ (document.getElementById('code'));
    const style = getComputedStyle(code);
    const context = /** @type {CanvasRenderingContext2D} */ (document.createElement('canvas').getContext('2d'));
    context.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    const width = code.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    return Math.floor(width / context.measureText('0').width);
  });
  const lines = [];
  for (let n = columns - 7; n <= columns + 7; n += 1) lines.push(line(n));
  for (let n = columns - 9; n <= columns + 5; n += 2) lines.push(line(n, '\t\t'));
  lines.push(`${line(30)}\u0301${line(columns - 29)}`);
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

test('inside a function its result shows as a row of its own once assigned', async () => {
  const page = await bench.open();
  await setCode(page, [
    'ΠΡΟΓΡΑΜΜΑ Αποτέλεσμα',
    'ΜΕΤΑΒΛΗΤΕΣ',
    '  ΑΚΕΡΑΙΕΣ: χ',
    'ΑΡΧΗ',
    '  χ <- Τριπλό(4)',
    'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ',
    'ΣΥΝΑΡΤΗΣΗ Τριπλό(ν): ΑΚΕΡΑΙΑ',
    'ΜΕΤΑΒΛΗΤΕΣ',
    '  ΑΚΕΡΑΙΕΣ: ν',
    'ΑΡΧΗ',
    '  Τριπλό <- 3 * ν',
    'ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ',
  ].join('\n'));
  await page.click('#code-lines .gutter-row[data-line="10"]');
  await page.click('#run');
  await waitStatus(page, 'Παύση στη γραμμή 11');
  assert.deepEqual(await variableRows(page), [['ν', '4']]);
  await step(page, 'F7', 12);
  assert.deepEqual((await variableRows(page)).map((row) => row.slice(0, 2)), [['ν', '4'], ['Τριπλό (αποτέλεσμα)', '12']]);
  await page.close();
});

test('in a recursive function the call list walks the activations, each with its own variables and line', async () => {
  const page = await bench.open();
  await setCode(page, [
    'ΠΡΟΓΡΑΜΜΑ Αναδρομή',
    'ΜΕΤΑΒΛΗΤΕΣ',
    '  ΑΚΕΡΑΙΕΣ: χ',
    'ΑΡΧΗ',
    '  χ <- Π(3)', //                   5
    '  ΓΡΑΨΕ χ',
    'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ',
    'ΣΥΝΑΡΤΗΣΗ Π(ν): ΑΚΕΡΑΙΑ',
    'ΜΕΤΑΒΛΗΤΕΣ',
    '  ΑΚΕΡΑΙΕΣ: ν',
    'ΑΡΧΗ',
    '  ΑΝ ν <= 1 ΤΟΤΕ',
    '    Π <- 1', //                    13
    '  ΑΛΛΙΩΣ',
    '    Π <- ν * Π(ν - 1)', //         15
    '  ΤΕΛΟΣ_ΑΝ',
    'ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ',
  ].join('\n'));
  const calls = () => page.evaluate(() => {
    const nav = /** @type {HTMLElement} */ (document.getElementById('call-stack'));
    if (nav.hidden) return null;
    return [...nav.querySelectorAll('li')].map((li) => {
      const button = li.querySelector('button');
      const text = `${li.querySelector('.call-stack-name')?.textContent} ${li.querySelector('.call-stack-line')?.textContent}`;
      return button?.getAttribute('aria-current') === 'true' ? `${text} *` : text;
    });
  });
  /** The run's marks in the gutter, by 1-based line. */
  const marks = () => page.evaluate(() => Object.fromEntries(
    [...document.querySelectorAll('#code-lines .gutter-row[data-mark]')].map((row) => [
      Number(row.getAttribute('data-line')) + 1, row.getAttribute('data-mark')])));

  // The pause before the run shows the program alone: no list.
  await page.click('#step-into');
  await waitStatus(page, 'Παύση στη γραμμή 1');
  assert.equal(await calls(), null);

  await page.click('#code-lines .gutter-row[data-line="12"]');
  await page.click('#run');
  await waitStatus(page, 'Παύση στη γραμμή 13');
  assert.deepEqual(await calls(), ['Αναδρομή γραμμή 5', 'Π γραμμή 15', 'Π γραμμή 15', 'Π γραμμή 13 *']);
  assert.deepEqual(await variableRows(page), [['ν', '1']]);
  assert.deepEqual(await marks(), { 5: 'caller', 13: 'paused', 15: 'caller' });

  // By keyboard to the first call of Π: its own ν, its call line marked as chosen.
  await page.focus('#call-stack-list button[data-frame="3"]');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelector('#call-stack-list button[data-frame="1"]')?.getAttribute('aria-current') === 'true');
  assert.deepEqual(await variableRows(page), [['ν', '3']]);
  assert.deepEqual(await marks(), { 5: 'caller', 13: 'paused', 15: 'chosen' });
  await page.click('#call-stack-list button[data-frame="2"]');
  await page.waitForFunction(() => document.querySelector('#call-stack-list button[data-frame="2"]')?.getAttribute('aria-current') === 'true');
  assert.deepEqual(await variableRows(page), [['ν', '2']]);
  // A value edited in an outer activation (the second call) is that activation's own and stays there.
  const field = page.locator('#variables-body input.variables-input');
  await page.locator('#variables-body td.variables-value').first().dblclick();
  await field.fill('5');
  await field.press('Enter');
  await page.waitForFunction(() => !document.querySelector('#variables-body input'));
  assert.deepEqual(await variableRows(page), [['ν', '5', 'changed']]);
  await page.click('#call-stack-list button[data-frame="0"]');
  await page.waitForFunction(() => document.getElementById('variables-title')?.textContent === 'Αναδρομή');
  assert.deepEqual(await variableRows(page), [['χ', '']]);
  assert.deepEqual(await marks(), { 5: 'chosen', 13: 'paused', 15: 'caller' });

  // The next step shows the innermost activation again, now with its result.
  await step(page, 'F7', 16);
  assert.deepEqual(await calls(), ['Αναδρομή γραμμή 5', 'Π γραμμή 15', 'Π γραμμή 15', 'Π γραμμή 16 *']);
  assert.deepEqual((await variableRows(page)).map((row) => row.slice(0, 2)), [['ν', '1'], ['Π (αποτέλεσμα)', '1']]);
  await page.click('#call-stack-list button[data-frame="1"]');
  await page.waitForFunction(() => document.querySelector('#call-stack-list button[data-frame="1"]')?.getAttribute('aria-current') === 'true');
  assert.deepEqual(await variableRows(page), [['ν', '3']]);
  await page.click('#call-stack-list button[data-frame="2"]');
  await page.waitForFunction(() => document.querySelector('#call-stack-list button[data-frame="2"]')?.getAttribute('aria-current') === 'true');
  assert.deepEqual(await variableRows(page), [['ν', '5']]);
  await page.click('#run');
  await waitStatus(page, 'Ολοκληρώθηκε');
  assert.equal(await calls(), null);
  // The second call had read its ν before calling, as the left operand of its product.
  assert.equal((await consoleText(page)).trim(), '6');
  await page.close();
});
