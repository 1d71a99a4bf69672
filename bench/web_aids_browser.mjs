// @ts-check
// Keystroke to highlighted frame in headless Chromium, in a 2 000-line program: the time from a
// key press in the code editor to the end of the frame that shows it (target: one frame, 16 ms,
// median). Usage: node bench/web_aids_browser.mjs [URL of a page with #code and #code-highlight]
// Without a URL it measures the workbench from `make serve`, after the bare text field of the
// browser tests as the floor.

import { serve } from '../tests/web/static-server.js';
import { haveChromium, startChromium } from '../tests/web/browser.js';
import { generateProgram } from './web_aids_programs.mjs';
import { traceMainThread } from './main-thread.mjs';
import { startWorkbench } from '../tests/e2e/page/workbench.mjs';

const KEYSTROKES = Number(process.env.BENCH_KEYSTROKES ?? 60);
// Keys at a fast typist's pace, ten a second: each keystroke is measured on its own, not with
// the leftovers of a key pressed a few milliseconds before it.
const TYPING_GAP = 100;

if (!haveChromium()) {
    console.log('web_aids_browser: /usr/bin/chromium is missing (scripts/setup installs it); skipped.');
    process.exit(0);
}

// Without a URL: the bare text field of the browser tests (no aids), the floor of the figure,
// then the workbench itself from `make serve`.
const server = process.argv[2] ? null : await serve();
const workbench = process.argv[2] ? null : await startWorkbench();
const pages = process.argv[2]
    ? [[process.argv[2], 'keystroke to highlighted frame, 2 000 lines']]
    : [[`${server?.url}tests/web/fixtures/editor.html?only=none`, 'keystroke to frame, bare text field, 2 000 lines'],
        [workbench?.url ?? '', 'keystroke to highlighted frame, workbench, 2 000 lines']];
const browser = await startChromium();
try {
    for (const [url, what] of pages) await measure(url, what, url.includes('only=none'));
} finally {
    await browser.close();
    await server?.close();
    await workbench?.close();
}

/** @param {number[]} values */
function figures(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const at = (/** @type {number} */ q) => sorted[Math.floor(sorted.length * q)]?.toFixed(1);
    return `median ${at(0.5)} ms, 90th percentile ${at(0.9)} ms`;
}

/**
 * @param {string} url
 * @param {string} what
 * @param {boolean} bare the page has no overlay to check
 */
async function measure(url, what, bare) {
    const page = await browser.context.newPage();
    await page.setViewportSize({ width: 1360, height: 900 });
    await page.goto(url);
    await page.waitForSelector('#code');
    const program = generateProgram(2000);
    // Put the program in the editor as a paste would, then place the caret mid-way.
    await page.evaluate((text) => {
        const editor = /** @type {HTMLTextAreaElement} */ (document.getElementById('code'));
        editor.focus();
        editor.value = text;
        editor.dispatchEvent(new InputEvent('input', { inputType: 'insertFromPaste', bubbles: true }));
        const middle = text.indexOf('\n', text.length >> 1);
        editor.setSelectionRange(middle, middle);
        // Each key press marks its moment; the trace gives the work up to the frame that shows it.
        editor.addEventListener('keydown', () => performance.mark('vex-key:start'), { capture: true });
    }, program);
    await page.waitForTimeout(300);
    const trace = await traceMainThread(page);
    for (let k = 0; k < KEYSTROKES; k++) {
        await page.keyboard.press(k % 2 === 0 ? 'x' : 'Backspace');
        await page.waitForTimeout(TYPING_GAP);
    }
    const moments = await trace.stop('vex-key');
    const overlayOk = bare || await page.evaluate(() => {
        const editor = /** @type {HTMLTextAreaElement} */ (document.getElementById('code'));
        return document.getElementById('code-highlight')?.textContent === editor.value + '\n';
    });
    console.log(`${what} (${moments.work.length} keys)`.padEnd(60) +
        ` page work ${figures(moments.work)}, wall ${figures(moments.span)}` +
        (bare ? '' : '  (target one frame, 16 ms)') + (overlayOk ? '' : '  OVERLAY OUT OF STEP'));
    console.log(`  key press to presented frame, the browser's event timing`.padEnd(60) +
        ` ${figures(moments.eventDurations('keydown'))}`);
    await page.close();
}
