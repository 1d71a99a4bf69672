// Accessibility audit of the workbench page with axe-core, in both themes: at rest (also in the
// smallest window, with the toolbar's «⋯» menu open), paused with the variables shown (with a
// value's edit refused, and with the trace table in the console's place), and with the gallery or
// the about dialog open (paused with a folded array). No serious or critical violation is
// allowed, colour contrast included (WCAG AA).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { pressTool, setCode, workbenchForTests, waitStatus } from './workbench.mjs';

const AXE = fileURLToPath(new URL('../../../node_modules/axe-core/axe.min.js', import.meta.url));

// The audit's script is injected into the page, which the page's own policy would refuse.
const bench = workbenchForTests({ bypassCSP: true });

/**
 * Serious and critical violations, as readable lines.
 * @param {import('playwright-core').Page} page
 */
async function audit(page) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ path: AXE });
  const found = await page.evaluate(async () => {
    const result = await /** @type {any} */ (window).axe.run(document, { resultTypes: ['violations'] });
    return result.violations.flatMap((/** @type {any} */ violation) =>
      violation.nodes
        .filter((/** @type {any} */ node) => node.impact === 'serious' || node.impact === 'critical')
        .map((/** @type {any} */ node) => ({
          rule: violation.id,
          target: node.target.join(' '),
          colours: node.any?.[0]?.data?.fgColor ? `${node.any[0].data.fgColor}/${node.any[0].data.bgColor}` : '',
        })),
    );
  });
  return found.map((v) => `${v.rule}: ${v.target} ${v.colours}`.trim());
}

const PROGRAM = [
  'ΠΡΟΓΡΑΜΜΑ Έλεγχος',
  'ΜΕΤΑΒΛΗΤΕΣ',
  '  ΑΚΕΡΑΙΕΣ: α, Π[3], Μ[200]',
  '  ΧΑΡΑΚΤΗΡΕΣ: όνομα',
  'ΑΡΧΗ',
  "  όνομα <- 'Ελένη'",
  '  Μ[7] <- 49',
  '  Π[2] <- 5',
  '  α <- 1',
  '  ΑΝ α > 0 ΤΟΤΕ',
  "    ΓΡΑΨΕ 'θετικός'",
  '  ΤΕΛΟΣ_ΑΝ',
  'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ',
].join('\n');

for (const theme of ['light', 'dark']) {
  test(`the page in the ${theme} theme passes the audit at rest, with the gallery, paused with variables and with the about dialog`, async () => {
    const page = await bench.open();
    if (theme === 'dark') await pressTool(page, 'theme-toggle');
    assert.equal(await page.getAttribute('html', 'data-theme'), theme);
    assert.deepEqual(await audit(page), [], 'at rest');
    await page.setViewportSize({ width: 850, height: 600 });
    await page.click('#tools-more');
    assert.deepEqual(await audit(page), [], 'at 850 × 600 with the tools menu open');
    await page.keyboard.press('Escape');
    await page.setViewportSize({ width: 1360, height: 900 });

    await page.click('#examples');
    await page.waitForSelector('.gallery-program');
    assert.deepEqual(await audit(page), [], 'gallery dialog');
    await page.keyboard.press('Escape');

    await setCode(page, PROGRAM);
    await page.click('#code-lines .gutter-row[data-line="10"]');
    await page.click('#run');
    await waitStatus(page, 'Παύση στη γραμμή 11');
    assert.ok((await page.locator('#variables-body td').count()) >= 10);
    assert.equal(await page.getAttribute('#variables-body button[aria-expanded]:text("Μ[200]")', 'aria-expanded'), 'false', 'a folded array');
    assert.equal(await page.textContent('#condition-value'), 'ΑΛΗΘΗΣ');
    assert.deepEqual(await audit(page), [], 'paused');
    // The trace table in the console's place, the step just taken marked.
    await page.click('#tab-trace');
    await page.waitForFunction(() => document.querySelectorAll('#trace-head th').length > 0);
    assert.deepEqual(await audit(page), [], 'paused, with the trace table');
    await page.click('#tab-output');

    // A value being edited, refused with its message beside the row.
    await page.locator('#variables-body td.variables-name:text-is("α") + td.variables-value').dblclick();
    await page.fill('#variables-body input.variables-input', 'ένα');
    await page.press('#variables-body input.variables-input', 'Enter');
    await page.waitForFunction(() => document.getElementById('value-note')?.matches(':popover-open'));
    assert.deepEqual(await audit(page), [], 'an edit refused');
    await page.press('#variables-body input.variables-input', 'Escape');

    await pressTool(page, 'about-button');
    assert.deepEqual(await audit(page), [], 'about dialog');
    await page.close();
  });
}
