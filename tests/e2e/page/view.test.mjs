// The workbench's view: arrangement and divider, panel expansion, full screen, and the
// preferences that survive a reload (and a store that refuses them).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ROOT, answer, setCode, workbenchForTests, waitStatus, pressTool } from './workbench.mjs';

const bench = workbenchForTests();

/** @param {import('playwright-core').Page} page */
function split(page) {
  return page.evaluate(() => document.getElementById('workspace')?.style.getPropertyValue('--split'));
}

/** @param {import('playwright-core').Page} page */
async function centre(page, selector) {
  const box = await page.locator(selector).boundingBox();
  assert.ok(box);
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

test('theme, arrangement, decimals, step interval and the variables panel survive a reload', async () => {
  const page = await bench.open();
  await pressTool(page, 'theme-toggle');
  await pressTool(page, 'layout-toggle');
  await page.selectOption('#decimals', 'auto');
  await page.click('#auto-delay-toggle');
  await page.focus('#auto-delay-slider');
  await page.keyboard.press('End');
  const grip = await centre(page, '#variables-divider');
  const shellRight = await page.evaluate(() => document.getElementById('workspace-shell')?.getBoundingClientRect().right ?? 0);
  await page.mouse.move(grip.x, grip.y);
  await page.mouse.down();
  await page.mouse.move(shellRight - 420, grip.y, { steps: 4 });
  await page.mouse.up();
  await page.click('#variables-hide');
  assert.equal(await page.isVisible('#variables-panel'), false);

  await page.reload();
  await waitStatus(page, 'Έτοιμο');
  assert.equal(await page.getAttribute('html', 'data-theme'), 'dark');
  assert.equal(await page.textContent('#theme-label'), 'Φωτεινό');
  assert.equal(await page.getAttribute('#theme-toggle', 'title'), 'Φωτεινή εμφάνιση');
  assert.equal(await page.getAttribute('#workspace', 'class'), 'workspace layout-vertical');
  assert.equal(await page.textContent('#layout-toggle'), '▥ Δίπλα δίπλα');
  assert.equal(await page.getAttribute('#workspace-divider', 'aria-orientation'), 'horizontal');
  assert.equal(await page.inputValue('#decimals'), 'auto');
  assert.equal(await page.textContent('#auto-delay-toggle'), '5000 ms ▾');
  assert.equal(await page.isVisible('#variables-panel'), false);
  assert.equal(await page.getAttribute('#variables-toggle', 'aria-pressed'), 'false');

  await pressTool(page, 'variables-toggle');
  const width = await page.evaluate(() => document.getElementById('variables-panel')?.getBoundingClientRect().width);
  assert.equal(Math.round(width ?? 0), 420);
  assert.equal(
    await page.evaluate(() => document.getElementById('workspace-shell')?.style.getPropertyValue('--variables-width')),
    '420px',
  );
  await page.close();
});

test('a store that refuses every access leaves the defaults and the page working', async () => {
  const page = await bench.open({
    keepSettings: true,
    init: () => {
      Object.defineProperty(window, 'localStorage', {
        get() {
          throw new DOMException('refused', 'SecurityError');
        },
      });
    },
  });
  assert.equal(await page.getAttribute('html', 'data-theme'), 'light');
  assert.equal(await page.inputValue('#decimals'), '8');
  await pressTool(page, 'theme-toggle');
  await pressTool(page, 'layout-toggle');
  assert.equal(await page.getAttribute('html', 'data-theme'), 'dark');
  await setCode(page, "ΠΡΟΓΡΑΜΜΑ Α\nΑΡΧΗ\n  ΓΡΑΨΕ 'ναι'\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ");
  await page.click('#run');
  await waitStatus(page, 'Ολοκληρώθηκε');
  await page.close();
});

test('the working area fills the window; the divider follows pointer, keys and double click within its limits', async () => {
  const page = await bench.open();
  await page.waitForFunction(() => document.getElementById('workspace')?.style.getPropertyValue('--workspace-height') !== '');
  const fits = await page.evaluate(() => document.documentElement.scrollHeight <= window.innerHeight);
  assert.equal(fits, true, 'no page scroll at 1360 × 900');
  assert.equal(await split(page), '55.0000%');

  await page.focus('#workspace-divider');
  await page.keyboard.press('Home');
  assert.equal(await split(page), '50.0000%');
  const width = await page.evaluate(() => document.getElementById('workspace')?.getBoundingClientRect().width ?? 0);
  await page.keyboard.press('ArrowRight');
  assert.equal(await split(page), `${((0.5 + 24 / (width - 18)) * 100).toFixed(4)}%`);

  // Dragged past the left edge: stopped at the smallest panel, never below 12 %.
  const grip = await centre(page, '#workspace-divider');
  await page.mouse.move(grip.x, grip.y);
  await page.mouse.down();
  await page.mouse.move(0, grip.y, { steps: 5 });
  await page.mouse.up();
  const low = Math.max(0.12, Math.min(120, Math.max(35, (width - 18) * 0.2)) / (width - 18));
  assert.equal(await split(page), `${(low * 100).toFixed(4)}%`);
  await page.dblclick('#workspace-divider');
  assert.equal(await split(page), '50.0000%');

  // Stacked, the divider moves vertically.
  await pressTool(page, 'layout-toggle');
  const stackedGrip = await centre(page, '#workspace-divider');
  await page.mouse.move(stackedGrip.x, stackedGrip.y);
  await page.mouse.down();
  await page.mouse.move(stackedGrip.x, stackedGrip.y + 60, { steps: 3 });
  await page.mouse.up();
  assert.ok(parseFloat(await split(page)) > 50);
  await page.close();
});

test('expanding the console while it waits for input keeps the field, its text and the focus', async () => {
  const page = await bench.open();
  await setCode(page, 'ΠΡΟΓΡΑΜΜΑ Α\nΜΕΤΑΒΛΗΤΕΣ\n  ΧΑΡΑΚΤΗΡΕΣ: λ\nΑΡΧΗ\n  ΔΙΑΒΑΣΕ λ\n  ΓΡΑΨΕ λ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ');
  await page.click('#run');
  await waitStatus(page, 'Αναμονή εισόδου');
  await page.click('#code');
  await page.click('#expand-output');
  assert.equal(await page.getAttribute('#workspace', 'class'), 'workspace panel-output-only');
  assert.equal(await page.isVisible('#code'), false);
  assert.equal(await page.getAttribute('#expand-output', 'aria-label'), 'Επαναφορά Οθόνης εκτέλεσης');
  assert.equal(await page.textContent('#expand-output'), '↙');
  assert.equal(await page.evaluate(() => document.activeElement?.className), 'console-input');
  await page.keyboard.type('γει');

  // Back to both panels, then the code panel alone, then both again.
  await page.click('#expand-output');
  assert.equal(await page.getAttribute('#workspace', 'class'), 'workspace');
  await page.click('#expand-code');
  assert.equal(await page.getAttribute('#workspace', 'class'), 'workspace panel-code-only');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'code');
  await page.click('#expand-code');
  assert.equal(await page.getAttribute('#workspace', 'class'), 'workspace');
  assert.equal(await page.textContent('#expand-code'), '⛶');
  assert.equal(await page.inputValue('#output .console-input'), 'γει');
  await answer(page, 'γεια');
  await waitStatus(page, 'Ολοκληρώθηκε');
  await page.close();
});

test('full screen toggles its button, and a refused request only changes the tooltip', async () => {
  const page = await bench.open();
  await pressTool(page, 'fullscreen-toggle');
  await page.waitForFunction(() => document.fullscreenElement !== null);
  await page.waitForFunction(() => document.getElementById('fullscreen-toggle')?.textContent === '⛶ Έξοδος από πλήρη οθόνη');
  assert.equal(await page.getAttribute('#fullscreen-toggle', 'aria-label'), 'Έξοδος από πλήρη οθόνη (Esc)');
  await pressTool(page, 'fullscreen-toggle');
  await page.waitForFunction(() => document.fullscreenElement === null);
  await page.waitForFunction(() => document.getElementById('fullscreen-toggle')?.textContent === '⛶ Πλήρης οθόνη');
  await page.close();

  const refusing = await bench.open({
    init: () => {
      Element.prototype.requestFullscreen = () => Promise.reject(new TypeError('refused'));
    },
  });
  await pressTool(refusing, 'fullscreen-toggle');
  await refusing.waitForFunction(
    () => document.getElementById('fullscreen-toggle')?.title === 'Ο browser δεν επέτρεψε την πλήρη οθόνη',
  );
  assert.equal(await refusing.textContent('#fullscreen-toggle'), '⛶ Πλήρης οθόνη');
  await refusing.close();
});

test('the about dialog opens as a modal and closes with its button, Escape and the backdrop', async () => {
  const page = await bench.open();
  for (const close of ['button', 'escape', 'backdrop']) {
    await pressTool(page, 'about-button');
    assert.equal(await page.evaluate(() => /** @type {HTMLDialogElement} */ (document.getElementById('about-dialog')).open), true);
    if (close === 'button') await page.click('#about-close');
    else if (close === 'escape') await page.keyboard.press('Escape');
    else await page.mouse.click(10, 890);
    assert.equal(await page.evaluate(() => /** @type {HTMLDialogElement} */ (document.getElementById('about-dialog')).open), false, close);
  }
  const links = await page.evaluate(() =>
    [...document.querySelectorAll('footer a, .about-links a')].map((a) => `${a.getAttribute('href')} ${a.getAttribute('target')} ${a.getAttribute('rel')}`),
  );
  assert.deepEqual(links, [
    'LICENSE-MIT.txt _blank noopener noreferrer',
    'NOTICES.html _blank noopener noreferrer',
    'LICENSE-MIT.txt _blank noopener noreferrer',
    'NOTICES.html _blank noopener noreferrer',
    'fonts/OFL.txt _blank noopener noreferrer',
  ]);
  // The linked texts and the font are served with the page.
  for (const path of ['LICENSE-MIT.txt', 'NOTICES.html', 'fonts/OFL.txt', 'fonts/SourceCodePro-Regular.ttf']) {
    const response = await page.request.get(new URL(path, bench.url).href);
    assert.equal(response.status(), 200, path);
  }
  assert.equal(await page.evaluate(() => document.fonts.check('16px "Source Code Pro"')), true);
  await page.close();
});

test('opened straight from a file, the page says how to open it instead', async () => {
  const page = await bench.context.newPage();
  await page.goto(`file://${ROOT}build/web/index.html`);
  await page.waitForSelector('#error:not([hidden])');
  assert.match(
    (await page.textContent('#error')) ?? '',
    /^Το άνοιγμα της εφαρμογής απευθείας από αρχείο δεν υποστηρίζεται\. .*τοπικό διακομιστή/,
  );
  await page.close();
});
