// The gallery of teaching programs opened from its dialog, and unsaved drafts that survive a page
// that ended without closing (a crashed tab) but not one that closed cleanly.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { ROOT, consoleText, waitStatus, workbenchForTests } from './workbench.mjs';

const RESTORED = 'Ανακτήθηκε η εργασία που δεν είχε αποθηκευτεί.';

// Saving asks for the name with a prompt, which shows the name a language would save under.
const bench = workbenchForTests({}, (started) =>
  started.context.addInitScript(() => {
    delete (/** @type {any} */ (window).showSaveFilePicker);
  }),
);

/**
 * Answers the page's questions in turn ('yes' accepts, anything else dismisses) and records them.
 * @param {import('playwright-core').Page} page
 * @param {string[]} replies
 */
function answerDialogs(page, replies) {
  /** @type {{ type: string, message: string, defaultValue: string }[]} */
  const asked = [];
  page.on('dialog', (dialog) => {
    asked.push({ type: dialog.type(), message: dialog.message(), defaultValue: dialog.defaultValue() });
    (replies.shift() === 'yes' ? dialog.accept() : dialog.dismiss()).catch(() => {});
  });
  return asked;
}

/** A page on the workbench that keeps what local storage holds (no clearing, as a restart). */
async function reopen() {
  const page = await bench.context.newPage();
  page.on('pageerror', (error) => bench.problems.push(`page error: ${error.message}`));
  await page.goto(bench.url);
  return page;
}

/** @param {import('playwright-core').Page} page @param {string} text */
function draftsHold(page, text) {
  return page.waitForFunction(
    (wanted) =>
      Object.keys(localStorage).some((key) => key.startsWith('vex.drafts.') && localStorage.getItem(key)?.includes(wanted)),
    text,
  );
}

/**
 * Waits until pages of the workbench hold `count` locks on drafts: a page holds its own once its
 * start has settled, with or without restoring.
 * @param {import('playwright-core').Page} page
 * @param {number} count
 */
function settled(page, count) {
  return page.waitForFunction(
    async (wanted) =>
      (await navigator.locks.query()).held?.filter((lock) => lock.name?.startsWith('vex.drafts.')).length === wanted,
    count,
  );
}

/** @param {import('playwright-core').Page} page */
function notice(page) {
  return page.evaluate(() => document.querySelector('.drafts-notice')?.textContent ?? null);
}

/** @param {import('playwright-core').Page} page */
function draftKeys(page) {
  return page.evaluate(() => Object.keys(localStorage).filter((key) => key.startsWith('vex.drafts.')));
}

/** The console a golden case expects for a gallery program. */
async function expectedOutput(file) {
  const cases = await readFile(join(ROOT, 'tests/programs/gallery.cases'), 'utf8');
  const start = cases.indexOf(`--- source examples/gallery/${file}\n`);
  const stdout = cases.indexOf('--- stdout\n', start) + '--- stdout\n'.length;
  const end = cases.indexOf('\n=== ', stdout);
  return `${cases.slice(stdout, end < 0 ? undefined : end).replace(/\n+$/, '')}\n`;
}

test('a gallery program opens from the dialog as a file would, after the unsaved-work question, and runs clean', async () => {
  const page = await bench.open();
  const replies = ['no'];
  const asked = answerDialogs(page, replies);
  await page.click('#pseudo');
  await page.focus('#code');
  await page.keyboard.type('Αλγόριθμος Πρόχειρο');

  await page.click('#examples');
  await page.waitForSelector('#gallery-dialog .gallery-program');
  const chapters = await page.$$eval('#gallery-dialog h3', (headings) => headings.map((h) => h.textContent));
  assert.deepEqual(chapters, ['Ακολουθία', 'Επιλογή', 'Επανάληψη', 'Πίνακες', 'Υποπρογράμματα', 'Ταξινόμηση και αναζήτηση']);
  const choice = page.locator('.gallery-program', { hasText: 'Σειριακή αναζήτηση' });
  assert.match(await choice.textContent(), /Ψευδογλώσσα.*Σειριακή αναζήτηση ενός ονόματος/);

  // Refused: the dialog closes and the pupil's draft stays.
  const question = page.waitForEvent('dialog');
  await choice.click();
  await question;
  assert.equal(await page.$eval('#gallery-dialog', (dialog) => /** @type {HTMLDialogElement} */ (dialog).open), false);
  assert.equal(asked.length, 1);
  assert.equal(asked[0].type, 'confirm');
  assert.equal(await page.inputValue('#code'), 'Αλγόριθμος Πρόχειρο');

  // Accepted from ΓΛΩΣΣΑ: the program's language, code and input data replace the draft.
  await page.click('#glossa');
  replies.push('yes');
  await page.click('#examples');
  await choice.click();
  await waitStatus(page, 'Άνοιξε: seiriaki.psg');
  assert.equal(asked.length, 2);
  assert.equal(await page.textContent('#mode-label'), 'Ψευδογλώσσα');
  const stored = (await readFile(join(ROOT, 'examples/gallery/taxinomisi/seiriaki.psg'), 'utf8')).split('\n!ArxeioEisodou\n');
  assert.equal(await page.inputValue('#code'), stored[0]);
  assert.equal(await page.inputValue('#input-data'), stored[1]);

  await page.click('#run');
  await waitStatus(page, 'Ολοκληρώθηκε');
  assert.equal(await consoleText(page), await expectedOutput('taxinomisi/seiriaki.psg'));
  // The run changed nothing that would need saving: New asks nothing.
  await page.click('#new');
  assert.equal(await page.inputValue('#code'), '');
  assert.equal(asked.length, 2);
  await page.close();
});

test('after a crashed page the next start restores both languages\' drafts with their names, and says so', async () => {
  const page = await bench.open();
  answerDialogs(page, []);
  await page.click('#examples');
  await page.locator('.gallery-program', { hasText: 'Παραγοντικό' }).click();
  await waitStatus(page, 'Άνοιξε: paragontiko.vex');
  await page.focus('#code');
  await page.keyboard.press('Control+End');
  await page.keyboard.type('\n! αλλαγή');
  await page.click('#pseudo');
  await page.focus('#code');
  await page.keyboard.type('Αλγόριθμος Β');
  await page.click('#tab-input');
  await page.keyboard.type('4\n5');
  await draftsHold(page, '4\\n5');

  const cdp = await bench.context.newCDPSession(page);
  const crashed = new Promise((resolve) => page.once('crash', resolve));
  cdp.send('Page.crash').catch(() => {});
  await crashed;

  const restarted = await reopen();
  const asked = answerDialogs(restarted, []);
  await restarted.waitForSelector('.drafts-notice');
  assert.equal(await notice(restarted), `${RESTORED}✕`);
  assert.equal(await restarted.textContent('#mode-label'), 'Ψευδογλώσσα');
  assert.equal(await restarted.inputValue('#code'), 'Αλγόριθμος Β');
  // The editor's text is drawn by its coloured layer, which must show the restored text.
  await restarted.waitForFunction(() => document.getElementById('code-highlight')?.textContent?.includes('Αλγόριθμος Β'));
  assert.equal(await restarted.inputValue('#input-data'), '4\n5');
  await restarted.click('#glossa');
  assert.match(await restarted.inputValue('#code'), /^ΠΡΟΓΡΑΜΜΑ Παραγοντικό\n[^]*\n\s*! αλλαγή$/);
  assert.equal(await restarted.inputValue('#input-data'), '10\n');
  // The name of the opened file comes back with its work: Save proposes it.
  const prompt = restarted.waitForEvent('dialog');
  await restarted.click('#save');
  await prompt;
  assert.equal(asked[0]?.defaultValue, 'paragontiko.vex');
  // Restored work is unsaved work: the restarted page keeps it, and a further start finds none
  // to take while this page lives.
  assert.equal((await draftKeys(restarted)).length, 1);
  const another = await reopen();
  await settled(another, 2);
  assert.equal(await another.inputValue('#code'), '');
  assert.equal(await notice(another), null);
  await another.close();
  await restarted.close();
});

test('a clean close leaves nothing to restore: leaving over unsaved work, or with all work saved', async () => {
  const page = await bench.open();
  const replies = [];
  answerDialogs(page, replies);
  await page.focus('#code');
  await page.keyboard.type('ΠΡΟΓΡΑΜΜΑ Γ');
  await draftsHold(page, 'ΠΡΟΓΡΑΜΜΑ Γ');
  const closed = page.waitForEvent('close');
  replies.push('yes');
  await page.close({ runBeforeUnload: true });
  await closed;

  const next = await reopen();
  await settled(next, 1);
  assert.equal(await next.inputValue('#code'), '');
  assert.equal(await notice(next), null);
  assert.deepEqual(await draftKeys(next), []);

  // Work made clean again (New, after agreeing to discard) takes its draft away at once.
  answerDialogs(next, ['yes']);
  await next.focus('#code');
  await next.keyboard.type('ΠΡΟΓΡΑΜΜΑ Δ');
  await draftsHold(next, 'ΠΡΟΓΡΑΜΜΑ Δ');
  await next.click('#new');
  await next.waitForFunction(() => !Object.keys(localStorage).some((key) => key.startsWith('vex.drafts.')));
  await next.close();
});
