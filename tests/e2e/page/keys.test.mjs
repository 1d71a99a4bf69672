// The page from the keyboard: the editor has the focus at start, Ctrl+S / Ctrl+O / Ctrl+N save,
// open and start anew, Ctrl+= / Ctrl+− / Ctrl+0 zoom the code and the console (kept across a
// reload, the gutters following), and the title names the file with a mark for unsaved work.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { setCode, workbenchForTests, waitStatus } from './workbench.mjs';

// Without a save-file picker the page saves through a name prompt and a download.
const bench = workbenchForTests({}, (started) =>
  started.context.addInitScript(() => {
    delete (/** @type {any} */ (window).showSaveFilePicker);
  }),
);

/** @typedef {import('playwright-core').Page} Page */

test('the title follows the file and its unsaved changes; Ctrl+S, Ctrl+O and Ctrl+N act on it', async () => {
  const page = await bench.open();
  /** @type {string[]} */
  const asked = [];
  page.on('dialog', (dialog) => {
    asked.push(dialog.type());
    dialog.accept(dialog.type() === 'prompt' ? 'ταξινόμηση' : undefined).catch(() => {});
  });
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'code');
  assert.equal(await page.title(), 'programma.vex — VEX');

  await page.keyboard.type('ΠΡΟΓΡΑΜΜΑ Α');
  assert.equal(await page.title(), '• programma.vex — VEX');
  const download = page.waitForEvent('download');
  await page.keyboard.press('Control+s');
  assert.equal((await download).suggestedFilename(), 'ταξινόμηση.vex');
  await page.waitForFunction(() => document.title === 'ταξινόμηση.vex — VEX');

  // The mark follows the text itself: typing sets it, taking the typing back clears it.
  await page.keyboard.type('Β');
  assert.equal(await page.title(), '• ταξινόμηση.vex — VEX');
  await page.keyboard.press('Backspace');
  assert.equal(await page.title(), 'ταξινόμηση.vex — VEX');
  await page.click('#pseudo');
  assert.equal(await page.title(), 'algorithmos.psg — VEX');
  await page.click('#glossa');
  assert.equal(await page.title(), 'ταξινόμηση.vex — VEX');

  const chooser = page.waitForEvent('filechooser');
  await page.keyboard.press('Control+o');
  await (await chooser).setFiles({ name: 'άθροισμα.vex', mimeType: 'text/plain', buffer: Buffer.from('ΠΡΟΓΡΑΜΜΑ Β\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ') });
  await waitStatus(page, 'Άνοιξε: άθροισμα.vex');
  assert.equal(await page.title(), 'άθροισμα.vex — VEX');

  await page.keyboard.type('x');
  await page.keyboard.press('Control+n');
  assert.equal(await page.inputValue('#code'), '');
  assert.deepEqual(asked, ['prompt', 'confirm']);
  assert.equal(await page.title(), 'άθροισμα.vex — VEX');

  // A run holds the file commands, as it holds their buttons.
  await setCode(page, 'ΠΡΟΓΡΑΜΜΑ Γ\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: α\nΑΡΧΗ\n  ΔΙΑΒΑΣΕ α\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ');
  await page.click('#run');
  await waitStatus(page, 'Αναμονή εισόδου');
  await page.focus('#code');
  await page.keyboard.press('Control+n');
  assert.equal(await page.inputValue('#code') !== '', true);
  assert.deepEqual(asked, ['prompt', 'confirm']);
  await page.close();
});

/**
 * Font size and line height of the code and the console, and where the gutter puts line 5
 * (once the gutter has drawn it: it follows the text a frame later).
 * @param {Page} page
 */
async function metrics(page) {
  await page.waitForSelector('#code-lines .gutter-row[data-line="4"]', { state: 'attached' });
  return page.evaluate(() => {
    const code = /** @type {HTMLElement} */ (document.getElementById('code'));
    const output = /** @type {HTMLElement} */ (document.getElementById('output'));
    const codeStyle = getComputedStyle(code);
    const row = /** @type {HTMLElement} */ (document.querySelector('#code-lines .gutter-row[data-line="4"]'));
    const gutterTop = /** @type {HTMLElement} */ (document.getElementById('code-lines')).getBoundingClientRect().top;
    return {
      code: `${codeStyle.fontSize} ${codeStyle.lineHeight}`,
      output: getComputedStyle(output).fontSize,
      // Line 5 starts four lines below the text's top padding.
      rowOffset: row.getBoundingClientRect().top - gutterTop - (parseFloat(codeStyle.paddingTop) + 4 * parseFloat(codeStyle.lineHeight) - code.scrollTop),
      rowHeight: row.getBoundingClientRect().height,
    };
  });
}

const TWELVE_LINES = Array.from({ length: 12 }, (_, k) => `ΓΡΑΨΕ ${k}`).join('\n');

test('Ctrl+= / Ctrl+− / Ctrl+0 zoom the code and the console, the gutter follows, and the zoom survives a reload', async () => {
  const page = await bench.open();
  await setCode(page, TWELVE_LINES);
  const plain = await metrics(page);
  assert.equal(plain.code, '16px 28px');
  assert.equal(plain.output, '16px');

  await page.keyboard.press('Control+=');
  await page.keyboard.press('Control+=');
  await page.waitForFunction(() => document.querySelector('#code-lines .gutter-row')?.getBoundingClientRect().height === 35);
  const larger = await metrics(page);
  assert.equal(larger.code, '20px 35px');
  assert.equal(larger.output, '20px');
  assert.ok(Math.abs(larger.rowOffset) < 1, `line 5's number stands ${larger.rowOffset}px off its line`);

  await page.reload();
  await waitStatus(page, 'Έτοιμο');
  await setCode(page, TWELVE_LINES);
  assert.equal((await metrics(page)).code, '20px 35px');
  await page.keyboard.press('Control+0');
  await page.keyboard.press('Control+-');
  await page.waitForFunction(() => document.querySelector('#code-lines .gutter-row')?.getBoundingClientRect().height === 24.5);
  const smaller = await metrics(page);
  assert.equal(smaller.code, '14px 24.5px');
  assert.ok(Math.abs(smaller.rowOffset) < 1, `line 5's number stands ${smaller.rowOffset}px off its line`);
  assert.equal(await page.evaluate(() => localStorage.getItem('vex.zoom')), '0.875');
  await page.close();
});
