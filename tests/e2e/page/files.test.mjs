// Languages and files on the workbench page: drafts kept per language, opening files in either
// encoding with their input data, saving through a download, and the questions before work is lost.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { consoleText, errorText, openFile, setCode, workbenchForTests, waitError, waitStatus } from './workbench.mjs';

// Without a save-file picker the page saves through a name prompt and a download, as in
// browsers that offer none.
const bench = workbenchForTests({}, (started) =>
  started.context.addInitScript(() => {
    delete (/** @type {any} */ (window).showSaveFilePicker);
  }),
);

/** @param {string} text */
function utf16le(text, byteOrderMark = true) {
  const units = Buffer.from(text, 'utf16le');
  return byteOrderMark ? Buffer.concat([Buffer.from([0xff, 0xfe]), units]) : units;
}

const GLOSSA = "ΠΡΟΓΡΑΜΜΑ Διπλό\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: α\nΑΡΧΗ\n  ΔΙΑΒΑΣΕ α\n  ΓΡΑΨΕ 2 * α\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ";

/** @param {() => boolean} done */
async function until(done) {
  for (let i = 0; i < 200 && !done(); i += 1) await new Promise((resolve) => setTimeout(resolve, 25));
  assert.ok(done(), 'the awaited event never came');
}

/**
 * Collects the page's questions, answering each with `reply`.
 * @param {import('playwright-core').Page} page
 * @param {(dialog: import('playwright-core').Dialog) => Promise<void>} reply
 */
function answerDialogs(page, reply) {
  /** @type {{ type: string, message: string }[]} */
  const asked = [];
  page.on('dialog', (dialog) => {
    asked.push({ type: dialog.type(), message: dialog.message() });
    reply(dialog).catch(() => {});
  });
  return asked;
}

test('switching languages keeps the code and input data of each, and clears the run display', async () => {
  const page = await bench.open();
  await setCode(page, GLOSSA);
  await page.click('#tab-input');
  await page.fill('#input-data', '21\n');
  await page.click('#run');
  await waitStatus(page, 'Ολοκληρώθηκε');
  assert.equal(await consoleText(page), '21\n42\n');

  await page.click('#pseudo');
  assert.equal(await page.inputValue('#code'), '');
  assert.equal(await page.inputValue('#input-data'), '');
  assert.equal(await consoleText(page), '');
  assert.equal(await page.textContent('#mode-label'), 'Ψευδογλώσσα');
  assert.equal(await page.getAttribute('#pseudo', 'aria-pressed'), 'true');
  assert.equal(await page.getAttribute('#glossa', 'class'), '');
  // The input tab stays the visible one.
  assert.equal(await page.isVisible('#input-data'), true);
  await page.fill('#input-data', '7');
  await page.click('#tab-code');
  await setCode(page, 'Αλγόριθμος Α\nΔιάβασε χ\nΕμφάνισε χ\nΤέλος Α');

  await page.click('#glossa');
  assert.equal(await page.inputValue('#code'), GLOSSA);
  assert.equal(await page.inputValue('#input-data'), '21\n');
  assert.equal(await page.textContent('#mode-label'), 'ΓΛΩΣΣΑ');
  await page.click('#pseudo');
  assert.equal(await page.inputValue('#code'), 'Αλγόριθμος Α\nΔιάβασε χ\nΕμφάνισε χ\nΤέλος Α');
  assert.equal(await page.inputValue('#input-data'), '7');
  await page.close();
});

test('a UTF-16 .vex file opens with its input data; a UTF-8 .psg file switches the language', async () => {
  const page = await bench.open();
  const file = `${GLOSSA.replaceAll('\n', '\r\n')}\r\n!ArxeioEisodou\r\n5\r\n`;
  await openFile(page, 'diplo.vex', utf16le(file));
  await waitStatus(page, 'Άνοιξε: diplo.vex');
  assert.equal(await page.inputValue('#code'), GLOSSA);
  assert.equal(await page.inputValue('#input-data'), '5\n');
  assert.equal(await page.isVisible('#code'), true);
  await page.click('#run');
  await waitStatus(page, 'Ολοκληρώθηκε');
  assert.equal(await consoleText(page), '5\n10\n');

  const algorithm = 'Αλγόριθμος Διπλό\nΔιάβασε χ\nΕμφάνισε 2 * χ\nΤέλος Διπλό\n';
  await openFile(page, 'διπλό.psg', Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from(algorithm)]));
  await waitStatus(page, 'Άνοιξε: διπλό.psg');
  assert.equal(await page.textContent('#mode-label'), 'Ψευδογλώσσα');
  assert.equal(await page.inputValue('#code'), algorithm);
  assert.equal(await consoleText(page), '', 'opening clears the console');

  // The ΓΛΩΣΣΑ file is still there as that language's draft.
  await page.click('#glossa');
  assert.equal(await page.inputValue('#code'), GLOSSA);

  // Files that cannot be opened say why and change nothing.
  const unknownEncoding = 'Δεν αναγνωρίστηκε η κωδικοποίηση. Χρειάζεται UTF-8 ή UTF-16.';
  await openFile(page, 'palio.vex', Buffer.from([0x50, 0xd1, 0xcf, 0xc3, 0xd1, 0xc1, 0xcc, 0xcc, 0xc1]));
  assert.equal(await waitError(page, unknownEncoding), unknownEncoding);
  const wrongExtension = 'Η επέκταση .vex αντιστοιχεί σε ΓΛΩΣΣΑ, αλλά ο κώδικας είναι σε Ψευδογλώσσα. Διόρθωσε την επέκταση του αρχείου και άνοιξέ το ξανά.';
  await openFile(page, 'lathos.vex', Buffer.from(algorithm));
  assert.equal(await waitError(page, wrongExtension), wrongExtension);
  assert.equal(await page.inputValue('#code'), GLOSSA);
  await page.close();
});

test('Open asks about the unsaved work of the language it replaces, not of the one on screen', async () => {
  const page = await bench.open();
  const asked = answerDialogs(page, (dialog) => dialog.dismiss());
  await setCode(page, 'ΠΡΟΓΡΑΜΜΑ Πρόχειρο\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ');
  await page.click('#pseudo');

  // Ψευδογλώσσα has nothing to lose: its file opens without a question.
  await openFile(page, 'a.psg', Buffer.from('Αλγόριθμος Α\nΤέλος Α\n'));
  await waitStatus(page, 'Άνοιξε: a.psg');
  assert.deepEqual(asked, []);

  // A ΓΛΩΣΣΑ file would replace the unsaved ΓΛΩΣΣΑ draft: asked, refused, nothing changes.
  await openFile(page, 'b.vex', Buffer.from(GLOSSA));
  await until(() => asked.length > 0);
  assert.deepEqual(asked, [
    { type: 'confirm', message: 'Υπάρχουν μη αποθηκευμένες αλλαγές στον Κώδικα ή στο Αρχείο εισόδου. Να απορριφθούν;' },
  ]);
  assert.equal(await page.textContent('#mode-label'), 'Ψευδογλώσσα');
  await page.click('#glossa');
  assert.equal(await page.inputValue('#code'), 'ΠΡΟΓΡΑΜΜΑ Πρόχειρο\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ');
  await page.close();
});

test('Save downloads the exact bytes: FF FE, UTF-16LE, CR LF and the marker before the input data', async () => {
  const page = await bench.open();
  /** @type {string[]} */
  const prompts = [];
  page.on('dialog', (dialog) => {
    prompts.push(`${dialog.type()}|${dialog.message()}|${dialog.defaultValue()}`);
    dialog.accept(dialog.type() === 'prompt' ? 'άσκηση 1' : undefined).catch(() => {});
  });
  await setCode(page, `${GLOSSA}\n\n`);
  await page.click('#tab-input');
  await page.fill('#input-data', '3\n4');
  const download = page.waitForEvent('download');
  await page.click('#save');
  const file = await download;
  assert.equal(file.suggestedFilename(), 'άσκηση 1.vex');
  const bytes = await readFile(/** @type {string} */ (await file.path()));
  assert.deepEqual(bytes, utf16le(`${GLOSSA.replaceAll('\n', '\r\n')}\r\n!ArxeioEisodou\r\n3\r\n4`));
  assert.deepEqual(prompts, ['prompt|Αποθήκευση ως\nΌνομα αρχείου (.vex):|programma.vex']);

  // Saved: New asks nothing and the next Save suggests the saved name.
  await page.click('#new');
  assert.equal(await page.inputValue('#code'), '');
  assert.equal(prompts.length, 1);
  const again = page.waitForEvent('download');
  await page.click('#save');
  await again;
  assert.equal(prompts[1], 'prompt|Αποθήκευση ως\nΌνομα αρχείου (.vex):|άσκηση 1.vex');

  // A code line that reads as the marker would split the file when reopened: refused.
  await page.click('#tab-code');
  await setCode(page, 'ΠΡΟΓΡΑΜΜΑ Α\n  !ArxeioEisodou\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ');
  await page.click('#save');
  assert.equal(
    await errorText(page),
    'Η γραμμή 2 του κώδικα είναι το σημάδι !ArxeioEisodou· άλλαξέ τη για να αποθηκευτεί σωστά.',
  );
  assert.equal(prompts.length, 2);

  // The next good save, here through «Αποθήκευση ως…», says so and clears the message.
  await setCode(page, GLOSSA);
  const third = page.waitForEvent('download');
  await page.click('#save-as');
  await third;
  assert.equal(prompts.length, 3);
  assert.equal(await page.textContent('#status'), 'Αποθηκεύτηκε: άσκηση 1.vex');
  assert.equal(await page.isHidden('#error'), true);
  await page.close();
});

test('New and leaving the page ask before unsaved work is lost, in either language', async () => {
  const page = await bench.open();
  /** @type {string[]} */
  let replies = [];
  const asked = answerDialogs(page, (dialog) => (replies.shift() === 'yes' ? dialog.accept() : dialog.dismiss()));
  await page.focus('#code');
  await page.keyboard.type('ΠΡΟΓΡΑΜΜΑ Α');
  replies = ['no'];
  await page.click('#new');
  assert.equal(await page.inputValue('#code'), 'ΠΡΟΓΡΑΜΜΑ Α');
  replies = ['yes'];
  await page.click('#new');
  assert.equal(await page.inputValue('#code'), '');
  assert.equal(await page.textContent('#status'), 'Έτοιμο');
  assert.deepEqual(asked.map((question) => question.type), ['confirm', 'confirm']);

  // Unsaved work only in the language not shown still holds the page back.
  await page.keyboard.type('ΠΡΟΓΡΑΜΜΑ Β');
  await page.click('#pseudo');
  replies = ['no'];
  await page.close({ runBeforeUnload: true });
  await until(() => asked.at(-1)?.type === 'beforeunload');
  assert.equal(page.isClosed(), false);
  replies = ['yes'];
  await page.close({ runBeforeUnload: true });
});
