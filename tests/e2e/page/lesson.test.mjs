// The workbench as a class meets it in its first lesson: programs typed a key at a time, the run's
// line marked whatever the pupil clicks, line numbers level with their lines, and a state that
// shows at a glance.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { answer, consoleText, errorText, pressTool, setCode, waitStatus, workbenchForTests } from './workbench.mjs';

const bench = workbenchForTests();

/** @typedef {import('playwright-core').Page} Page */

/**
 * Types a program as a pupil does: each line's text key by key, then Enter.
 * @param {Page} page
 * @param {string[]} lines
 */
async function typeLines(page, lines) {
  for (const line of lines) {
    await page.keyboard.type(line, { delay: 5 });
    await page.keyboard.press('Enter');
  }
}

/** @param {Page} page */
const codeLines = (page) => page.$eval('#code', (e) => /** @type {HTMLTextAreaElement} */ (e).value.split('\n'));

test('programs typed key by key with Enter at each line end come out as typed, and run', async () => {
  const cases = [
    {
      mode: 'glossa',
      typed: [
        'ΠΡΟΓΡΑΜΜΑ Άρτιος',
        'ΜΕΤΑΒΛΗΤΕΣ',
        'ΑΚΕΡΑΙΕΣ: χ',
        'ΑΡΧΗ',
        'χ <- 4',
        'ΑΝ χ MOD 2 = 0 ΤΟΤΕ',
        "ΓΡΑΨΕ 'άρτιος'",
        'ΑΛΛΙΩΣ',
        "ΓΡΑΨΕ 'περιττός'",
        'ΤΕΛΟΣ_ΑΝ',
        'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ',
      ],
      // The keyword aid spells MOD as the language does; nothing else changes.
      expected: (/** @type {string[]} */ typed) => typed.map((line) => line.replace('MOD', 'mod')),
      output: 'άρτιος\n',
    },
    {
      mode: 'pseudo',
      typed: [
        'Αλγόριθμος Σύγκριση',
        'α <- 3',
        'Αν α > 5 τότε',
        "Εμφάνισε 'μεγάλο'",
        'αλλιώς',
        "Εμφάνισε 'μικρό'",
        'Τέλος_αν',
        'Τέλος Σύγκριση',
      ],
      expected: (/** @type {string[]} */ typed) => typed.map((line) => line.replace('<-', '←')),
      output: 'μικρό\n',
    },
  ];
  for (const { mode, typed, expected, output } of cases) {
    const page = await bench.open();
    if (mode === 'pseudo') await page.click('#pseudo');
    await page.click('#code');
    await typeLines(page, typed);
    assert.deepEqual(await codeLines(page), [...expected(typed), ''], mode);
    // Ctrl+Enter right after the last keyword runs the program (formatted first).
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Control+Enter');
    await waitStatus(page, 'Ολοκληρώθηκε');
    assert.equal(await consoleText(page), output, mode);
    await page.close();
  }
});

/**
 * Pixels of the code editor's row for a 0-based line, read from a screenshot: the colour at the
 * band's place (after the text) and at the gutter's sign.
 * @param {Page} page
 * @param {number} line
 */
async function rowPixels(page, line) {
  const box = await page.evaluate((n) => {
    const block = document.querySelectorAll('#code-highlight > div > div')[n].getBoundingClientRect();
    const gutter = /** @type {Element} */ (document.getElementById('code-lines')).getBoundingClientRect();
    const editor = /** @type {Element} */ (document.getElementById('code')).getBoundingClientRect();
    return { y: Math.round(block.top + block.height / 2), bandX: Math.round(editor.right - 40), signX: Math.round(gutter.left + 8) };
  }, line);
  const shot = await page.screenshot({ clip: { x: 0, y: box.y, width: box.bandX + 1, height: 1 } });
  // Decoded on a blank page: the workbench's policy refuses data addresses.
  const blank = await page.context().newPage();
  const pixels = await blank.evaluate(async (data) => {
    const image = await createImageBitmap(await (await fetch(`data:image/png;base64,${data}`)).blob());
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = /** @type {OffscreenCanvasRenderingContext2D} */ (canvas.getContext('2d'));
    context.drawImage(image, 0, 0);
    return [...context.getImageData(0, 0, image.width, 1).data];
  }, shot.toString('base64'));
  await blank.close();
  const at = (/** @type {number} */ x) => pixels.slice(4 * x, 4 * x + 3).join(',');
  return { band: at(box.bandX), sign: at(box.signX) };
}

const ASKING = [
  'ΠΡΟΓΡΑΜΜΑ Σημάδια',
  'ΜΕΤΑΒΛΗΤΕΣ',
  '  ΑΚΕΡΑΙΕΣ: α',
  'ΑΡΧΗ',
  '  α <- 1',
  '  ΔΙΑΒΑΣΕ α',
  '  ΓΡΑΨΕ 10 DIV (α - 1)',
  'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ',
].join('\n');

test('the paused, waiting and error lines stay marked whatever is clicked, and go with the run or the next edit', async () => {
  for (const theme of ['light', 'dark']) {
    const page = await bench.open();
    if (theme === 'dark') await pressTool(page, 'theme-toggle');
    await setCode(page, ASKING);
    await page.click('#code-lines .gutter-row[data-line="4"]');
    await page.mouse.move(0, 0);
    // Lines with no mark, one with a breakpoint's dot.
    const plain = await rowPixels(page, 5);
    const withDot = await rowPixels(page, 4);

    await page.click('#run');
    await waitStatus(page, 'Παύση στη γραμμή 5');
    const paused = await rowPixels(page, 4);
    assert.notEqual(paused.band, plain.band, `${theme}: a band behind the paused line`);
    assert.notEqual(paused.sign, withDot.sign, `${theme}: a sign in the gutter, over the breakpoint`);
    for (const elsewhere of ['#variables-panel', '#output', '#decimals', '#about-button']) {
      if (elsewhere === '#about-button') await pressTool(page, 'about-button');
      else await page.click(elsewhere);
      await page.keyboard.press('Escape');
      assert.deepEqual(await rowPixels(page, 4), paused, `${theme}: still marked after a click on ${elsewhere}`);
    }
    assert.match(await page.textContent('#run') ?? '', /Συνέχεια/);
    assert.equal(await page.getAttribute('#status', 'data-state'), 'paused');

    await page.click('#run');
    await waitStatus(page, 'Αναμονή εισόδου');
    assert.equal(await page.getAttribute('#status', 'data-state'), 'waiting');
    assert.deepEqual(await rowPixels(page, 4), withDot, `${theme}: going on leaves the paused line`);
    const waiting = await rowPixels(page, 5);
    assert.equal(waiting.band, paused.band, `${theme}: the ΔΙΑΒΑΣΕ line carries the same band`);
    assert.notEqual(waiting.sign, plain.sign, `${theme}: and a sign`);
    await page.click('#variables-panel');
    assert.deepEqual(await rowPixels(page, 5), waiting);

    // A refused answer marks its ΔΙΑΒΑΣΕ as an error, in a colour of its own.
    await answer(page, 'δύο');
    await waitStatus(page, 'Σφάλμα');
    const refused = await rowPixels(page, 5);
    assert.notEqual(refused.band, plain.band);
    assert.notEqual(refused.band, paused.band, `${theme}: an error is not a pause`);
    await page.click('#output');
    assert.deepEqual(await rowPixels(page, 5), refused);

    // A run error marks its own line; the next run clears it, and so does an edit.
    await page.click('#code-lines .gutter-row[data-line="4"]');
    await page.mouse.move(0, 0);
    await page.click('#run');
    await answer(page, '1');
    await waitStatus(page, 'Σφάλμα');
    assert.deepEqual(await rowPixels(page, 5), plain, `${theme}: the next run cleared the old mark`);
    assert.deepEqual(await rowPixels(page, 6), refused, `${theme}: the error line`);
    await page.click('#tab-input');
    await page.click('#tab-code');
    assert.deepEqual(await rowPixels(page, 6), refused);
    await page.click('#code');
    await page.keyboard.press('End');
    await page.keyboard.type(' ');
    assert.deepEqual(await rowPixels(page, 6), plain, `${theme}: an edit clears the error mark`);
    await page.close();
  }
});

test('the status names the state with its own colour; a refused formatting and a save say so', async () => {
  const page = await bench.open();
  assert.equal(await page.getAttribute('#status', 'data-state'), 'ready');
  await setCode(page, ASKING.replace('  ΔΙΑΒΑΣΕ α\n', '').replace('10 DIV (α - 1)', 'α'));
  await page.click('#run');
  await waitStatus(page, 'Ολοκληρώθηκε');
  const colour = (/** @type {Page} */ p) => p.$eval('#status', (s) => getComputedStyle(s).backgroundColor);
  const done = await colour(page);
  await page.click('#step-into');
  await waitStatus(page, /^Παύση/);
  const paused = await colour(page);
  await page.click('#stop');
  await waitStatus(page, 'Διακόπηκε');
  assert.equal(new Set([done, paused, await colour(page)]).size, 3);

  await setCode(page, 'ΠΡΟΓΡΑΜΜΑ Α\nΑΡΧΗ\nΑΝ 1 = 1 ΤΟΤΕ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ');
  await pressTool(page, 'format-code');
  await waitStatus(page, 'Η μορφοποίηση δεν έγινε: κάποιο μπλοκ του κώδικα δεν κλείνει σωστά.');
  assert.equal(await page.getAttribute('#status', 'data-state'), 'error');

  // A save refused for the marker line shows why; the next good save clears it.
  await setCode(page, 'ΠΡΟΓΡΑΜΜΑ Α\n!ArxeioEisodou\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ');
  await page.click('#save');
  assert.match(await errorText(page) ?? '', /^Η γραμμή 2 του κώδικα είναι το σημάδι/);
  await setCode(page, 'ΠΡΟΓΡΑΜΜΑ Α\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ');

  // The browser's save picker is not there: saving asks for a name and downloads.
  await page.evaluate(() => delete (/** @type {any} */ (window).showSaveFilePicker));
  page.once('dialog', (dialog) => dialog.accept('άσκηση').catch(() => {}));
  const download = page.waitForEvent('download');
  await page.click('#save');
  await (await download).path();
  await waitStatus(page, 'Αποθηκεύτηκε: άσκηση.vex');
  assert.equal(await page.getAttribute('#status', 'data-state'), 'done');
  assert.equal(await errorText(page), null, 'the earlier error is gone');
  await page.close();
});

/**
 * For each gutter row near the top and the bottom of the view, its number and how far it stands
 * from the line it numbers (the text's own line box, found through the text).
 * @param {Page} page
 * @param {string} areaId
 * @param {string} gutterId
 */
function gutterOffsets(page, areaId, gutterId) {
  return page.evaluate(([area, gutter]) => {
    const box = /** @type {HTMLElement} */ (document.getElementById(area));
    const view = box.getBoundingClientRect();
    const rows = [...document.querySelectorAll(`#${gutter} .gutter-row`)]
      .filter((row) => {
        const r = row.getBoundingClientRect();
        return r.top >= view.top + 20 && r.bottom <= view.bottom - 20;
      });
    const picked = [rows[0], rows[rows.length - 1]];
    // The start of each line in the area's text.
    const walker = document.createTreeWalker(box, NodeFilter.SHOW_TEXT);
    /** @type {Array<[Text, number]>} */
    const starts = [];
    let atLineStart = true;
    for (let node = /** @type {Text | null} */ (walker.nextNode()); node; node = /** @type {Text | null} */ (walker.nextNode())) {
      const text = node.data;
      for (let i = 0; i < text.length; i += 1) {
        if (atLineStart) starts.push([node, i]);
        atLineStart = text.charCodeAt(i) === 10;
      }
    }
    return picked.map((row) => {
      const line = Number(/** @type {HTMLElement} */ (row).dataset.line);
      const [node, at] = starts[line];
      const range = document.createRange();
      range.setStart(node, at);
      range.setEnd(node, at + 1);
      // Centres: the text's box is its font's, inside a taller line box.
      const text = range.getBoundingClientRect();
      const number = /** @type {Element} */ (row.firstElementChild).getBoundingClientRect();
      const offset = Math.abs(number.top + number.height / 2 - (text.top + text.height / 2));
      return { number: row.firstElementChild?.textContent, line: line + 1, offset };
    });
  }, [areaId, gutterId]);
}

test('console line numbers stay level with 8 000 and 30 000 lines of output', async () => {
  const page = await bench.open();
  for (const count of [8000, 30000]) {
    // Every 97th line is long and wraps: blocks of the console out of view must still take the
    // room of their rows.
    await setCode(page, `ΠΡΟΓΡΑΜΜΑ Πολλές\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: ι\nΑΡΧΗ\n  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ ${count}\n` +
      `    ΑΝ ι MOD 97 = 0 ΤΟΤΕ\n      ΓΡΑΨΕ ι, '${'λέξη '.repeat(40)}'\n    ΑΛΛΙΩΣ\n      ΓΡΑΨΕ ι\n    ΤΕΛΟΣ_ΑΝ\n` +
      '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ');
    await page.click('#run');
    await waitStatus(page, 'Ολοκληρώθηκε');
    const height = await page.$eval('#output', (o) => o.scrollHeight);
    for (const fraction of [0, 0.27, 0.5, 7995 / count, 0.93, 1]) {
      await page.$eval('#output', (o, f) => { o.scrollTop = f * (o.scrollHeight - o.clientHeight); }, fraction);
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      for (const row of await gutterOffsets(page, 'output', 'output-lines')) {
        assert.equal(row.number, String(row.line));
        assert.ok(row.offset < 4, `${count} lines, at ${Math.round(fraction * height)} px: «${row.number}» stands ${row.offset} px off its line`);
      }
    }
  }
  await page.close();
});

test('line numbers stand beside their lines: the empty editor, and a gutter row reached by the keyboard', async () => {
  const page = await bench.open();
  assert.deepEqual(await page.$$eval('#code-lines .gutter-row', (rows) => rows.map((row) => row.textContent)), ['1']);

  const program = ['ΠΡΟΓΡΑΜΜΑ Μακρύ', 'ΑΡΧΗ', ...Array.from({ length: 62 }, (_, k) => `  ΓΡΑΨΕ ${k + 1}`), 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ'];
  await setCode(page, program.join('\n'));
  for (const scroll of [0, 900]) {
    await page.$eval('#code', (c, top) => { c.scrollTop = top; c.dispatchEvent(new Event('scroll')); }, scroll);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    await page.focus('#expand-code');
    await page.keyboard.press('Tab');
    const focused = await page.evaluate(() => /** @type {HTMLElement} */ (document.activeElement).dataset.line);
    assert.ok(focused !== undefined, 'Tab reaches the gutter');
    await page.keyboard.press('Enter');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    assert.equal(await page.$eval('#code-lines', (g) => g.scrollTop), 0, 'the gutter never scrolls itself');
    const level = await page.evaluate(() => {
      const blocks = document.querySelectorAll('#code-highlight > div > div');
      return [...document.querySelectorAll('#code-lines .gutter-row.has-breakpoint, #code-lines .gutter-row:focus')].map((row) => {
        const line = Number(/** @type {HTMLElement} */ (row).dataset.line);
        return Math.abs(row.getBoundingClientRect().top - blocks[line].getBoundingClientRect().top);
      });
    });
    assert.equal(level.length, 2);
    for (const offset of level) assert.ok(offset < 1, `a row stands ${offset} px off its line (scrolled to ${scroll})`);
    const inView = await page.evaluate(() => {
      const row = /** @type {Element} */ (document.activeElement).getBoundingClientRect();
      const view = /** @type {Element} */ (document.getElementById('code')).getBoundingClientRect();
      return row.top >= view.top && row.bottom <= view.bottom;
    });
    assert.ok(inView, 'the focused row is in view');
    await page.keyboard.press('Enter');
  }
  await page.close();
});

test('in the desktop window the page does not speak of an online service; in a browser it does', async () => {
  const texts = (/** @type {Page} */ page) => page.evaluate(() => ['eyebrow', 'about-intro', 'about-privacy', 'about-hosting']
    .map((id) => document.getElementById(id)?.textContent ?? ''));
  const browser = await bench.open();
  const [eyebrow, intro, privacy, hosting] = await texts(browser);
  assert.equal(eyebrow, 'ΔΙΑΔΙΚΤΥΑΚΟ ΠΡΟΓΡΑΜΜΑΤΙΣΤΙΚΟ ΠΕΡΙΒΑΛΛΟΝ');
  assert.match(intro, /^Διαδικτυακό/);
  assert.match(privacy, /στον browser/);
  assert.match(hosting, /^Ο διακομιστής φιλοξενίας/);
  await browser.close();

  // The desktop host injects its command bridge before the page's scripts run.
  const desktop = await bench.open({ init: () => { /** @type {any} */ (window).vexBridge = { invoke: async () => null }; } });
  const shown = await texts(desktop);
  assert.equal(shown[0], 'ΠΡΟΓΡΑΜΜΑΤΙΣΤΙΚΟ ΠΕΡΙΒΑΛΛΟΝ');
  for (const text of shown) assert.doesNotMatch(text, /[Δδ]ιαδικτυακ|διακομιστής φιλοξενίας|τοπικά στον browser/, text);
  assert.match(shown[2], /φάκελο δεδομένων του χρήστη/);
  await desktop.close();
});
