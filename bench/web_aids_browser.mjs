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
        // Each key press: from keydown to the end of the next frame (a task posted from the frame
        // callback runs after that frame's style, layout and paint).
        const times = /** @type {number[]} */ ([]);
        const channel = new MessageChannel();
        let start = 0;
        channel.port1.onmessage = () => {
            performance.mark('vex-key:end');
            times.push(performance.now() - start);
        };
        editor.addEventListener('keydown', () => {
            performance.mark('vex-key:start');
            start = performance.now();
            requestAnimationFrame(() => channel.port2.postMessage(null));
        }, { capture: true });
        Object.assign(window, { vexBenchTimes: times });
    }, program);
    await page.waitForTimeout(300);
    const trace = await traceMainThread(page);
    for (let k = 0; k < KEYSTROKES; k++) {
        await page.keyboard.press(k % 2 === 0 ? 'x' : 'Backspace');
        await page.waitForTimeout(20);
    }
    const work = (await trace.stop('vex-key')).sort((a, b) => a - b);
    const times = /** @type {number[]} */ (await page.evaluate(() => /** @type {any} */ (window).vexBenchTimes));
    const overlayOk = bare || await page.evaluate(() => {
        const editor = /** @type {HTMLTextAreaElement} */ (document.getElementById('code'));
        return document.getElementById('code-highlight')?.textContent === editor.value + '\n';
    });
    times.sort((a, b) => a - b);
    const median = times[Math.floor(times.length / 2)];
    const p90 = times[Math.floor(times.length * 0.9)];
    console.log(`${what} (${times.length} keys)`.padEnd(60) +
        ` median ${median.toFixed(1)} ms, 90th percentile ${p90.toFixed(1)} ms` +
        (bare ? '' : '  (target one frame, 16 ms)') + (overlayOk ? '' : '  OVERLAY OUT OF STEP'));
    const workMedian = work[Math.floor(work.length / 2)];
    console.log(`  the page's work in it, without the wait for the frame`.padEnd(60) +
        ` median ${workMedian?.toFixed(1)} ms, 90th percentile ${work[Math.floor(work.length * 0.9)]?.toFixed(1)} ms`);
    await page.close();
}
