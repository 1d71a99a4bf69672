// Every control in reach at every window size from 850 × 600 up, in both arrangements: the
// toolbar's controls (those gathered into its «⋯» menu too) stand on screen and answer a press at
// their centre, panel heads clip no title and overlap nothing, the editor keeps 40 % of the width
// beside the console, the stacked console shows eight lines (or rows of the trace table), and
// from 1280 px the run controls stand on one row with Διακοπή beside Εκτέλεση.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { workbenchForTests, pressTool } from './workbench.mjs';

const bench = workbenchForTests();

/** @typedef {import('playwright-core').Page} Page */

const SIZES = [
  { width: 850, height: 600 },
  { width: 1366, height: 768 },
  { width: 1920, height: 1080 },
];

/**
 * Controls whose centre is off screen or answers a press with another element, as lines.
 * @param {Page} page
 * @param {string} selector
 */
function unreachable(page, selector) {
  return page.evaluate((query) => {
    /** @type {string[]} */
    const found = [];
    for (const control of document.querySelectorAll(query)) {
      if (!(control instanceof HTMLElement) || !control.checkVisibility()) continue;
      const box = control.getBoundingClientRect();
      const x = box.left + box.width / 2;
      const y = box.top + box.height / 2;
      const name = control.id || control.className;
      if (x < 0 || y < 0 || x >= window.innerWidth || y >= window.innerHeight) {
        found.push(`${name} off screen at ${Math.round(x)},${Math.round(y)}`);
        continue;
      }
      const hit = document.elementFromPoint(x, y);
      if (!hit || !(hit === control || control.contains(hit))) found.push(`${name} covered by ${hit?.id || hit?.className}`);
    }
    return found;
  }, selector);
}

/**
 * What is wrong with the panel heads: clipped titles, overlapping or escaping controls.
 * @param {Page} page
 */
function headProblems(page) {
  return page.evaluate(() => {
    /** @type {string[]} */
    const found = [];
    for (const head of document.querySelectorAll('.panel-head')) {
      if (!(head instanceof HTMLElement) || !head.checkVisibility()) continue;
      const panel = /** @type {HTMLElement} */ (head.parentElement).getBoundingClientRect();
      const parts = [...head.querySelectorAll('h2, [role="tab"], label, #mode-label, #status, button.panel-expand')]
        .filter((part) => part instanceof HTMLElement && part.checkVisibility() && part.getBoundingClientRect().width > 0)
        .map((part) => ({ name: part.id || part.className || part.tagName, box: part.getBoundingClientRect(), part }));
      for (const { name, box, part } of parts) {
        if (part.matches('h2, [role="tab"]') && part.scrollWidth > part.clientWidth) found.push(`${name} clipped`);
        if (box.left < panel.left || box.right > panel.right + 0.5) found.push(`${name} outside its panel`);
      }
      for (let i = 0; i < parts.length; i += 1) {
        for (let j = i + 1; j < parts.length; j += 1) {
          const a = parts[i];
          const b = parts[j];
          if (a.part.contains(b.part) || b.part.contains(a.part)) continue;
          const apart = a.box.right <= b.box.left + 0.5 || b.box.right <= a.box.left + 0.5 ||
            a.box.bottom <= b.box.top + 0.5 || b.box.bottom <= a.box.top + 0.5;
          if (!apart) found.push(`${a.name} overlaps ${b.name}`);
        }
      }
    }
    return found;
  });
}

/** @param {Page} page */
function nextFrames(page) {
  return page.evaluate(() => new Promise((frame) => requestAnimationFrame(() => requestAnimationFrame(frame))));
}

/**
 * Presses a tool as a user would: through the «⋯» menu when it is gathered there.
 * @param {Page} page
 * @param {string} id
 */

/** @param {Page} page */
function geometry(page) {
  return page.evaluate(() => {
    const box = (/** @type {string} */ query) => /** @type {Element} */ (document.querySelector(query)).getBoundingClientRect();
    const output = /** @type {HTMLElement} */ (document.getElementById('output'));
    const style = getComputedStyle(output);
    const lines = (output.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom)) / parseFloat(style.lineHeight);
    const actions = [...document.querySelectorAll('.actions > *')].map((element) => element.getBoundingClientRect());
    return {
      editor: box('.editor-panel').width,
      console: box('.console-panel').width,
      consoleLines: lines,
      actionRows: new Set(actions.map((rect) => Math.round(rect.top))).size,
      run: box('#run'),
      stop: box('#stop'),
      gap: parseFloat(getComputedStyle(/** @type {Element} */ (document.querySelector('.actions'))).columnGap),
    };
  });
}

for (const size of SIZES) {
  test(`at ${size.width} × ${size.height} every control is in reach in both arrangements`, async () => {
    const page = await bench.open();
    await page.setViewportSize(size);
    for (const stacked of [false, true]) {
      const where = `${stacked ? 'stacked' : 'side by side'} at ${size.width}`;
      if (stacked) await pressTool(page, 'layout-toggle');
      await nextFrames(page);
      await page.evaluate(() => window.scrollTo(0, 0));
      assert.deepEqual(await unreachable(page, '.toolbar button, .toolbar select'), [], where);

      // The tools gathered into the menu are reached by opening it; together with those on the
      // toolbar they are all the tools, each once.
      const gathered = await page.$$eval('#tools-menu button', (buttons) => buttons.map((button) => button.id));
      const onToolbar = await page.$$eval('.tools button', (buttons) => buttons.map((button) => button.id));
      assert.deepEqual(
        [...onToolbar, ...gathered],
        ['new', 'open', 'examples', 'save', 'save-as', 'format-code', 'theme-toggle', 'variables-toggle', 'layout-toggle', 'fullscreen-toggle', 'about-button'],
        where,
      );
      assert.equal(await page.isVisible('#tools-more'), gathered.length > 0, where);
      if (gathered.length > 0) {
        await page.click('#tools-more');
        assert.deepEqual(await unreachable(page, '#tools-menu button'), [], `${where}, menu open`);
        await page.keyboard.press('Escape');
        assert.equal(await page.getAttribute('#tools-more', 'aria-expanded'), 'false');
      }

      assert.deepEqual(await headProblems(page), [], where);
      const shape = await geometry(page);
      if (stacked) {
        assert.ok(shape.consoleLines >= 8, `${where}: ${shape.consoleLines.toFixed(1)} console lines`);
      } else {
        const share = shape.editor / (shape.editor + shape.console);
        assert.ok(share >= 0.4, `${where}: the editor has ${(share * 100).toFixed(1)} % of the width`);
      }
      if (size.width >= 1280) {
        assert.equal(shape.actionRows, 1, `${where}: run controls on one row`);
        assert.equal(Math.round(shape.stop.top), Math.round(shape.run.top), where);
        assert.ok(Math.abs(shape.stop.left - shape.run.right - shape.gap) < 1, `${where}: Διακοπή beside Εκτέλεση`);
      }

      // The trace table in the console's place: its commands and the run's in reach, and,
      // stacked, eight of its rows in view.
      await page.click('#tab-trace');
      await nextFrames(page);
      // A low window scrolls the page to the stacked console.
      await page.$eval('.console-panel', (panel) => panel.scrollIntoView({ block: 'end' }));
      assert.deepEqual(await unreachable(page, '.console-tabs button, .trace-bar button, .actions > button'), [], `${where}, trace table`);
      assert.deepEqual(await headProblems(page), [], `${where}, trace table`);
      if (stacked) {
        const rows = await page.$eval('#trace-scroll', (scroller) => scroller.clientHeight / 27);
        assert.ok(rows >= 8, `${where}: ${rows.toFixed(1)} rows of the trace table`);
      }
      await page.click('#tab-output');
    }
    await page.close();
  });
}

test('the «⋯» menu works from the keyboard, closes after a choice and takes any tool added to the group', async () => {
  const page = await bench.open();
  await page.setViewportSize({ width: 850, height: 600 });
  await nextFrames(page);
  const toolbarBoxes = () =>
    page.$$eval('.toolbar button:not([hidden]), .toolbar select', (controls) =>
      controls.map((control) => {
        const box = control.getBoundingClientRect();
        return `${control.id} ${Math.round(box.left)} ${Math.round(box.width)}`;
      }),
    );
  // Switching language moves nothing on the row.
  const before = await toolbarBoxes();
  await page.click('#pseudo');
  assert.deepEqual(await toolbarBoxes(), before);

  await page.focus('#tools-more');
  await page.keyboard.press('Enter');
  assert.equal(await page.getAttribute('#tools-more', 'aria-expanded'), 'true');
  const first = await page.$eval('#tools-menu button', (button) => button.id);
  await page.waitForFunction((id) => document.activeElement?.id === id, first);
  await page.keyboard.press('ArrowDown');
  const second = await page.$$eval('#tools-menu button', (buttons) => buttons[1].id);
  assert.equal(await page.evaluate(() => document.activeElement?.id), second);
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => document.getElementById('tools-menu')?.matches(':popover-open')), false);
  assert.equal(await page.getAttribute('#tools-more', 'aria-expanded'), 'false');
  await page.waitForFunction(() => document.activeElement?.id === 'tools-more');

  // A gathered tool keeps its handler; the menu closes once it has acted.
  await pressTool(page, 'theme-toggle');
  assert.equal(await page.getAttribute('html', 'data-theme'), 'dark');
  assert.equal(await page.evaluate(() => document.getElementById('tools-menu')?.matches(':popover-open')), false);

  // A tool added to the group later takes its place in the order and everything still fits.
  await page.evaluate(() => {
    const button = document.createElement('button');
    button.id = 'added-tool';
    button.type = 'button';
    button.textContent = 'Νέο εργαλείο';
    document.getElementById('save')?.after(button);
  });
  await page.waitForFunction(() => document.querySelector('.toolbar')?.scrollWidth === document.querySelector('.toolbar')?.clientWidth);
  const order = await page.$$eval('.tools button, #tools-menu button', (buttons) => buttons.map((button) => button.id));
  assert.deepEqual(order.slice(0, 5), ['new', 'open', 'examples', 'save', 'added-tool']);
  assert.deepEqual(await unreachable(page, '.toolbar button, .toolbar select'), []);
  await page.close();
});

test('←, ≠, ≤ and ≥ stand at the height of the capitals around them, one column wide each', async () => {
  const page = await bench.open();
  await page.fill('#code', 'Αν α ≤ β ή δ ≠ Π[i] τότε x ← 3');
  const sizes = await page.evaluate(async () => {
    const style = getComputedStyle(/** @type {Element} */ (document.getElementById('code')));
    const font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    await document.fonts.load(font, '←≠≤≥Π');
    const context = /** @type {CanvasRenderingContext2D} */ (document.createElement('canvas').getContext('2d'));
    context.font = font;
    /** @param {string} text */
    const measure = (text) => {
      const metrics = context.measureText(text);
      return { height: metrics.actualBoundingBoxAscent + metrics.actualBoundingBoxDescent, width: metrics.width };
    };
    const capital = measure('Π');
    return ['←', '≠', '≤', '≥'].map((symbol) => {
      const size = measure(symbol);
      return { symbol, height: size.height / capital.height, width: size.width / capital.width };
    });
  });
  for (const { symbol, height, width } of sizes) {
    assert.ok(height >= 0.95, `${symbol} is ${(height * 100).toFixed(0)} % of a capital's height`);
    assert.equal(width, 1, `${symbol} takes one column`);
  }
  await page.close();
});
