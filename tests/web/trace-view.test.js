// @ts-check
// The «Πίνακας τιμών» view on the workbench page in headless Chromium, fed the worker's trace
// messages directly: the tabs, rows under columns inserted as they come, the mark of the step
// just taken, a table of 10 000 rows built only where it is seen, the export and the printout.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { serve } from './static-server.js';
import { haveChromium, startChromium } from './browser.js';

/** @typedef {import('playwright-core').Page} Page */

/** Messages of a loop that fills an array, as the worker sends them. */
const LOOP = [
  { columns: ['ι', 'σ'], rows: [{ line: 4, cells: [['σ', '0']] }, { line: 5, cells: [['ι', '1']] }] },
  { rows: [{ line: 6, cells: [], condition: 'ι <= 2: ΑΛΗΘΗΣ' }] },
  { columns: ['ι', 'Α[1]', 'σ'], rows: [{ line: 7, cells: [['Α[1]', '10']] }, { line: 8, cells: [['σ', '10'], ['ι', '2']] }] },
  { rows: [{ line: 10, cells: [], output: 'σ, ι: 10 2' }] },
];

describe('the trace table view', { skip: haveChromium() ? false : 'needs /usr/bin/chromium' }, () => {
  /** @type {Awaited<ReturnType<typeof serve>>} */
  let server;
  /** @type {Awaited<ReturnType<typeof startChromium>>} */
  let browser;

  before(async () => {
    server = await serve();
    browser = await startChromium();
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });

  /**
   * The workbench page with the trace view's module at hand as `window.trace`; page errors fail
   * the test. The browser's save picker is taken away, so that an export downloads.
   * @returns {Promise<Page & { errors: string[] }>}
   */
  async function open() {
    const page = /** @type {Page & { errors: string[] }} */ (await browser.context.newPage());
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(error.message));
    await page.addInitScript(() => delete (/** @type {any} */ (window).showSaveFilePicker));
    await page.setViewportSize({ width: 1366, height: 768 });
    await page.goto(`${server.url}web/index.html`);
    await page.waitForFunction(() => document.getElementById('status')?.textContent === 'Έτοιμο');
    await page.evaluate(async () => {
      /** @type {any} */ (window).trace = await import('/web/trace-view.js');
    });
    return page;
  }

  /**
   * Feeds messages and waits for the next frame's painting.
   * @param {Page} page
   * @param {object[]} messages
   */
  function feed(page, messages) {
    return page.evaluate(async (list) => {
      for (const message of list) /** @type {any} */ (window).trace.applyTrace(message);
      await new Promise((frame) => requestAnimationFrame(() => requestAnimationFrame(frame)));
    }, messages);
  }

  /**
   * The head and the built rows as texts, "*" before the marked row.
   * @param {Page} page
   */
  function shown(page) {
    return page.evaluate(() => ({
      head: [...document.querySelectorAll('#trace-head th')].map((cell) => cell.textContent),
      rows: [...document.querySelectorAll('#trace-body tr:not(.trace-spacer)')].map((row) =>
        (row.classList.contains('trace-current') ? '*' : '') + [...row.children].map((cell) => cell.textContent).join('|')),
      count: document.getElementById('trace-count')?.textContent,
    }));
  }

  test('the tabs switch the console panel between the output and the table, by pointer and by keys', async () => {
    const page = await open();
    const state = () => page.evaluate(() => ({
      selected: [...document.querySelectorAll('.console-tabs [role="tab"]')].map((tab) => `${tab.id}:${tab.getAttribute('aria-selected')}:${/** @type {HTMLElement} */ (tab).tabIndex}`),
      output: /** @type {HTMLElement} */ (document.getElementById('output-view')).hidden,
      trace: /** @type {HTMLElement} */ (document.getElementById('trace-view')).hidden,
      focused: document.activeElement?.id,
    }));
    assert.deepEqual(await state(), { selected: ['tab-output:true:0', 'tab-trace:false:-1'], output: false, trace: true, focused: 'code' });
    await page.click('#tab-trace');
    assert.deepEqual((await state()).selected, ['tab-output:false:-1', 'tab-trace:true:0']);
    assert.equal((await state()).output, true);
    assert.equal(await page.textContent('#trace-count'), 'Καμία γραμμή');
    assert.equal(await page.isDisabled('#trace-export'), true);
    for (const [key, view] of [['ArrowRight', 'output'], ['ArrowLeft', 'trace'], ['Home', 'output'], ['End', 'trace']]) {
      await page.keyboard.press(key);
      const now = await state();
      assert.deepEqual([now.focused, now.output, now.trace], [`tab-${view}`, view !== 'output', view !== 'trace'], key);
    }
    // A ΔΙΑΒΑΣΕ asks in the console: the controller brings it forward.
    await page.evaluate(() => /** @type {any} */ (window).trace.showConsoleView());
    assert.equal((await state()).output, false);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('rows fill under their columns as they come, and the step just taken is marked while paused', async () => {
    const page = await open();
    await page.click('#tab-trace');
    await feed(page, LOOP.slice(0, 2));
    assert.deepEqual(await shown(page), {
      head: ['Γραμμή', 'ι', 'σ', 'Συνθήκη', 'Έξοδος'],
      rows: ['5||0||', '6|1|||', '7|||ι <= 2: ΑΛΗΘΗΣ|'],
      count: '3 γραμμές',
    });
    await page.evaluate(() => /** @type {any} */ (window).trace.markCurrentStep());
    await feed(page, []);
    assert.deepEqual((await shown(page)).rows, ['5||0||', '6|1|||', '*7|||ι <= 2: ΑΛΗΘΗΣ|']);
    assert.equal(await page.getAttribute('#trace-body tr.trace-current', 'aria-current'), 'step');
    // The run goes on: a new column in the middle, the mark gone until the next pause.
    await page.evaluate(() => /** @type {any} */ (window).trace.clearCurrentStep());
    await feed(page, LOOP.slice(2));
    assert.deepEqual(await shown(page), {
      head: ['Γραμμή', 'ι', 'Α[1]', 'σ', 'Συνθήκη', 'Έξοδος'],
      rows: ['5|||0||', '6|1||||', '7||||ι <= 2: ΑΛΗΘΗΣ|', '8||10|||', '9|2||10||', '11|||||σ, ι: 10 2'],
      count: '6 γραμμές',
    });
    await page.evaluate(() => /** @type {any} */ (window).trace.markCurrentStep());
    await feed(page, []);
    assert.equal((await shown(page)).rows.at(-1), '*11|||||σ, ι: 10 2');
    assert.equal(await page.isEnabled('#trace-export'), true);
    // A new run starts empty.
    await page.evaluate(() => /** @type {any} */ (window).trace.clearTrace({ name: 'Άλλο', fileName: '' }));
    await feed(page, []);
    assert.deepEqual(await shown(page), { head: ['Γραμμή', 'Συνθήκη', 'Έξοδος'], rows: [], count: 'Καμία γραμμή' });
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('«Εξαγωγή CSV» downloads the table under the program\'s name', async () => {
    const page = await open();
    await page.evaluate(() => /** @type {any} */ (window).trace.clearTrace({ name: 'Βήματα', fileName: 'programma.vex' }));
    await feed(page, LOOP);
    await page.click('#tab-trace');
    const download = page.waitForEvent('download');
    await page.click('#trace-export');
    const file = await download;
    assert.equal(file.suggestedFilename(), 'Βήματα_πίνακας_τιμών.csv');
    const chunks = [];
    for await (const chunk of await file.createReadStream()) chunks.push(chunk);
    assert.equal(
      Buffer.concat(chunks).toString('utf8'),
      '\uFEFFΓραμμή,ι,Α[1],σ,Συνθήκη,Έξοδος\r\n5,,,0,,\r\n6,1,,,,\r\n7,,,,ι <= 2: ΑΛΗΘΗΣ,\r\n8,,10,,,\r\n9,2,,10,,\r\n11,,,,,"σ, ι: 10 2"\r\n',
    );
    assert.equal(await page.textContent('#status'), 'Αποθηκεύτηκε: Βήματα_πίνακας_τιμών.csv');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('10 000 rows: only those in view are built, the table follows the run, a cut is told, all rows print', async () => {
    const page = await open();
    await page.click('#tab-trace');
    await page.evaluate(async () => {
      const trace = /** @type {any} */ (window).trace;
      trace.clearTrace({ name: 'Μεγάλο', fileName: '' });
      for (let batch = 0; batch < 100; batch += 1) {
        const rows = Array.from({ length: 100 }, (_, k) => ({ line: 5, cells: [['ι', String(batch * 100 + k + 1)]] }));
        trace.applyTrace(batch === 0 ? { columns: ['ι'], rows } : { rows, cut: batch === 99 ? true : undefined });
        await new Promise((frame) => requestAnimationFrame(frame));
      }
      await new Promise((frame) => requestAnimationFrame(() => requestAnimationFrame(frame)));
    });
    const built = await page.evaluate(() => {
      const scroller = /** @type {HTMLElement} */ (document.getElementById('trace-scroll'));
      const rows = [...document.querySelectorAll('#trace-body tr:not(.trace-spacer)')];
      const last = /** @type {HTMLElement} */ (rows.at(-1));
      return {
        rows: rows.length,
        last: last.getAttribute('aria-rowindex'),
        lastInView: last.getBoundingClientRect().bottom <= scroller.getBoundingClientRect().bottom + 1,
        rowCount: document.getElementById('trace-table')?.getAttribute('aria-rowcount'),
        cut: document.getElementById('trace-cut')?.hidden ? null : document.getElementById('trace-cut')?.textContent,
      };
    });
    assert.ok(built.rows < 60, `${built.rows} rows built`);
    assert.deepEqual({ ...built, rows: 0 }, {
      rows: 0, last: '10001', lastInView: true, rowCount: '10001', cut: 'Ο πίνακας τιμών κόπηκε στις 10.000 γραμμές.',
    });
    assert.equal(await page.textContent('#trace-count'), '10.000 γραμμές');

    // Scrolled to the middle, the rows there are built.
    await page.evaluate(() => {
      /** @type {HTMLElement} */ (document.getElementById('trace-scroll')).scrollTop = 5000 * 27;
    });
    await feed(page, []);
    const middle = await page.evaluate(() => [...document.querySelectorAll('#trace-body tr:not(.trace-spacer)')]
      .map((row) => Number(row.getAttribute('aria-rowindex'))));
    assert.ok(middle.includes(5002) && middle.length < 60, middle.join(' '));
    // New rows arriving while the user reads earlier ones leave the view where it is.
    await feed(page, [{ rows: [{ line: 7, cells: [], output: 'τέλος' }] }]);
    assert.equal(await page.evaluate(() => document.getElementById('trace-scroll')?.scrollTop), 5000 * 27);

    // Printing builds every row under one head that the print style sheet repeats, alone on the paper.
    await page.evaluate(() => window.dispatchEvent(new Event('beforeprint')));
    await page.emulateMedia({ media: 'print' });
    const printed = await page.evaluate(() => ({
      title: document.querySelector('#trace-print-sheet h1')?.textContent,
      documentTitle: document.title,
      rows: document.querySelectorAll('#trace-print-sheet tbody tr').length,
      head: getComputedStyle(/** @type {Element} */ (document.querySelector('#trace-print-sheet thead'))).display,
      cut: document.querySelector('#trace-print-sheet .trace-print-cut')?.textContent,
      shown: [...document.body.children].filter((child) => getComputedStyle(child).display !== 'none').map((child) => child.id),
    }));
    assert.deepEqual(printed, {
      title: 'Πίνακας τιμών: Μεγάλο',
      documentTitle: 'Πίνακας τιμών: Μεγάλο',
      rows: 10001,
      head: 'table-header-group',
      cut: 'Ο πίνακας τιμών κόπηκε στις 10.000 γραμμές.',
      shown: ['trace-print-sheet'],
    });
    await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
    await page.emulateMedia({ media: 'screen' });
    assert.equal(await page.evaluate(() => document.querySelectorAll('#trace-print-sheet *').length), 0);
    assert.notEqual(await page.title(), 'Πίνακας τιμών: Μεγάλο');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('an array filled element by element shows its first 100 variable columns and says so', async () => {
    const page = await open();
    await page.click('#tab-trace');
    const columns = Array.from({ length: 150 }, (_, i) => `Α[${i + 1}]`);
    await feed(page, [{ columns, rows: [{ line: 3, cells: [['Α[1]', '1'], ['Α[150]', '150']], output: 'τέλος' }] }]);
    const { head, rows } = await shown(page);
    assert.deepEqual([head.length, head.slice(0, 2), head.slice(-3)], [103, ['Γραμμή', 'Α[1]'], ['Α[100]', 'Συνθήκη', 'Έξοδος']]);
    assert.deepEqual(rows, [['4', '1', ...Array(99).fill(''), '', 'τέλος'].join('|')]);
    assert.equal(await page.textContent('#trace-wide'),
      'Φαίνονται οι πρώτες 100 από τις 150 στήλες μεταβλητών· η εξαγωγή CSV τις περιέχει όλες.');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
