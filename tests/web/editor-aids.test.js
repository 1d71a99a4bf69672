// @ts-check
// The typing aids, the overlay and the completion list bound to a real text field in headless
// Chromium, driven by real key presses: what a pupil sees while typing.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { serve } from './static-server.js';
import { haveChromium, startChromium } from './browser.js';

/** @typedef {import('playwright-core').Page} Page */

describe('editor aids in the browser', { skip: haveChromium() ? false : 'needs /usr/bin/chromium' }, () => {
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
     * A fresh editor page with its caret in the editor; page errors fail the test.
     * @param {string} [query]
     * @returns {Promise<Page & { errors: string[] }>}
     */
    async function open(query = '') {
        const page = /** @type {Page & { errors: string[] }} */ (await browser.context.newPage());
        page.errors = [];
        page.on('pageerror', (err) => page.errors.push(err.message));
        await page.goto(`${server.url}tests/web/fixtures/editor.html${query}`);
        await page.click('#code');
        return page;
    }

    /** @param {Page} page */
    const editorState = (page) => page.$eval('#code', (e) => {
        const code = /** @type {HTMLTextAreaElement} */ (e);
        return { value: code.value, start: code.selectionStart, end: code.selectionEnd };
    });
    /** @param {Page} page */
    const value = async (page) => (await editorState(page)).value;

    /** @param {Page} page */
    const listState = (page) => page.$eval('#completion-list', (l) => ({
        hidden: /** @type {HTMLElement} */ (l).hidden,
        choices: [...l.children].map((b) => b.textContent),
        active: [...l.children].findIndex((b) => b.classList.contains('active')),
    }));

    /**
     * Whether the overlay shows exactly the editor's text, coloured as highlightHtml colours it.
     * @param {Page} page
     */
    const overlayInStep = (page) => page.evaluate(async () => {
        const { highlightHtml } = await import('/web/syntax-highlight.js');
        const code = /** @type {HTMLTextAreaElement} */ (document.getElementById('code'));
        const overlay = /** @type {HTMLElement} */ (document.getElementById('code-highlight'));
        const mode = /** @type {any} */ (window).vexAids.mode;
        const shown = [...overlay.children].flatMap((run) => [...run.children]).map((line) => line.innerHTML).join('');
        const expected = document.createElement('div');
        expected.innerHTML = highlightHtml(code.value, mode);
        return shown === expected.innerHTML;
    });

    test('ΓΛΩΣΣΑ: a keyword at the end waits for a delimiter; in the middle it converts at once', async () => {
        const page = await open();
        await page.keyboard.type('αν');
        assert.equal(await value(page), 'αν');
        await page.keyboard.type(' x > 1 τότε');
        assert.equal(await value(page), 'ΑΝ x > 1 τότε');
        // Enter after a complete keyword starts the line, and the line end converts the word.
        await page.keyboard.press('Enter');
        assert.deepEqual(await editorState(page), { value: 'ΑΝ x > 1 ΤΟΤΕ\n', start: 14, end: 14 });

        await page.$eval('#code', (e) => {
            const code = /** @type {HTMLTextAreaElement} */ (e);
            code.value = '\nΤΕΛΟΣ_ΑΝ';
            code.setSelectionRange(0, 0);
        });
        await page.keyboard.type('αν');
        assert.equal(await value(page), 'ΑΝ\nΤΕΛΟΣ_ΑΝ');
        await page.keyboard.type('οιγμα');
        assert.equal(await value(page), 'ΑΝοιγμα\nΤΕΛΟΣ_ΑΝ');
        assert.ok(await overlayInStep(page));
        assert.deepEqual(page.errors, []);
        await page.close();
    });

    test('never inside literals or comments, and only whole words', async () => {
        const page = await open();
        await page.keyboard.type("ΓΡΑΨΕ 'αν τότε' ! και αν\nγραψε αντικειμενο ");
        assert.equal(await value(page), "ΓΡΑΨΕ 'αν τότε' ! και αν\nΓΡΑΨΕ αντικειμενο ");
        await page.close();
    });

    test('a word typed last converts when the editor loses the focus, and the overlay follows', async () => {
        const page = await open();
        await page.keyboard.type('x <- α_μ(y) div');
        assert.equal(await value(page), 'x <- Α_Μ(y) div');
        await page.keyboard.type(' 2 mod τοτε');
        await page.click('#elsewhere');
        assert.equal(await value(page), 'x <- Α_Μ(y) div 2 mod ΤΟΤΕ');
        assert.ok(await overlayInStep(page));
        await page.close();
    });

    test('Ψευδογλώσσα: operators become symbols as typed; deleting or undoing does not bring them back', async () => {
        const page = await open('?mode=pseudo');
        await page.keyboard.type('αν x <> 1 τοτε y <- 2');
        assert.deepEqual(await editorState(page), { value: 'Αν x ≠ 1 τότε y ← 2', start: 19, end: 19 });
        for (let k = 0; k < 3; k++) await page.keyboard.press('Backspace');
        assert.equal(await value(page), 'Αν x ≠ 1 τότε y ');
        await page.keyboard.type('<');
        await page.keyboard.type('-');
        assert.equal(await value(page), 'Αν x ≠ 1 τότε y ←');
        await page.keyboard.press('Control+z');
        assert.equal(await value(page), 'Αν x ≠ 1 τότε y <-', 'undo takes back the symbol only');
        await page.keyboard.press('End');
        await page.keyboard.type(' 3');
        assert.equal(await value(page), 'Αν x ≠ 1 τότε y <- 3', 'the undone pair stays as typed');
        assert.ok(await overlayInStep(page));
        await page.close();
    });

    test('ΓΛΩΣΣΑ keeps two-character operators; text put in by the page is never converted', async () => {
        const page = await open();
        await page.keyboard.type('x <- 1 ; y <= 2 ');
        assert.equal(await value(page), 'x <- 1 ; y <= 2 ');
        await page.click('#pseudo');
        await page.$eval('#code', (e) => { /** @type {HTMLTextAreaElement} */ (e).value = 'αν x <- 1 τοτε\n'; });
        await page.click('#code');
        await page.keyboard.press('End');
        assert.equal(await value(page), 'αν x <- 1 τοτε\n');
        assert.ok(await overlayInStep(page), 'the overlay shows the new text and mode after the click');
        await page.close();
    });

    test('a paste is converted throughout, its last word included', async () => {
        const page = await open('?mode=pseudo');
        await browser.context.grantPermissions(['clipboard-read', 'clipboard-write']);
        await page.evaluate(() => navigator.clipboard.writeText("αν x <- 'a <- b' τοτε"));
        await page.keyboard.press('Control+v');
        assert.equal(await value(page), "Αν x ← 'a <- b' τότε");
        await page.close();
    });

    test('completion: lists keywords for the word at the caret and takes the keys while shown', async () => {
        const page = await open();
        await page.keyboard.type('ΤΕ');
        assert.deepEqual(await listState(page), {
            hidden: false,
            choices: ['ΤΕΛΟΣ_ΑΝ', 'ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ', 'ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ',
                'ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ', 'ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ'],
            active: 0,
        });
        for (let k = 0; k < 6; k++) await page.keyboard.press('ArrowDown');
        assert.equal((await listState(page)).active, 0, 'Down on the last choice selects the first');
        await page.keyboard.press('ArrowUp');
        assert.equal((await listState(page)).active, 5);
        await page.keyboard.press('Enter');
        assert.deepEqual(await editorState(page), { value: 'ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ', start: 14, end: 14 });
        assert.equal((await listState(page)).hidden, true, 'the list stays hidden after a choice');
        assert.equal(await page.evaluate(() => /** @type {any} */ (window).vexAids.inserts), 1);
        await page.keyboard.press('Enter');
        assert.equal(await value(page), 'ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\n', 'the next Enter starts a new line');
        await page.keyboard.press('Control+z');
        await page.keyboard.press('Control+z');
        assert.equal(await value(page), 'ΤΕ', 'the insertion is one undoable step');
        await page.close();
    });

    test('completion: Escape keeps the word; Tab and a click insert; no list in literals or comments', async () => {
        const page = await open();
        await page.keyboard.type('ΑΛΛΙΩΣ');
        assert.deepEqual((await listState(page)).choices, ['ΑΛΛΙΩΣ_ΑΝ', 'ΑΛΛΙΩΣ']);
        await page.keyboard.press('Escape');
        await page.keyboard.press('Enter');
        assert.equal(await value(page), 'ΑΛΛΙΩΣ\n');

        await page.keyboard.type('με');
        assert.deepEqual((await listState(page)).choices, ['ΜΕΤΑΒΛΗΤΕΣ', 'ΜΕΧΡΙ', 'ΜΕ_ΒΗΜΑ', 'ΜΕΧΡΙΣ_ΟΤΟΥ']);
        await page.keyboard.press('ArrowDown');
        await page.keyboard.press('Tab');
        assert.equal(await value(page), 'ΑΛΛΙΩΣ\nΜΕΧΡΙ');

        await page.keyboard.type(' ΓΡ');
        await page.click('#completion-list button');
        const state = await editorState(page);
        assert.deepEqual(state, { value: 'ΑΛΛΙΩΣ\nΜΕΧΡΙ ΓΡΑΨΕ', start: 18, end: 18 });
        assert.equal(await page.evaluate(() => document.activeElement?.id), 'code', 'the focus stays in the editor');

        for (const typed of [" 'ΤΕ", ' ! ΤΕ']) {
            await page.keyboard.press('Enter');
            await page.keyboard.type(typed);
            assert.equal((await listState(page)).hidden, true, typed);
        }
        await page.keyboard.press('Enter');
        await page.keyboard.type('Τ');
        assert.equal((await listState(page)).hidden, true, 'a single letter opens no list');
        await page.close();
    });

    test('completion never changes what is typed: Enter after a keyword ends the line, Tab still chooses, clicks open nothing', async () => {
        const page = await open();
        await page.keyboard.type('ΑΛΛΙΩΣ');
        assert.deepEqual((await listState(page)).choices, ['ΑΛΛΙΩΣ_ΑΝ', 'ΑΛΛΙΩΣ']);
        await page.keyboard.press('Enter');
        assert.equal(await value(page), 'ΑΛΛΙΩΣ\n');
        assert.equal((await listState(page)).hidden, true);
        await page.keyboard.type('αλλιως');
        await page.keyboard.press('Tab');
        assert.equal(await value(page), 'ΑΛΛΙΩΣ\nΑΛΛΙΩΣ_ΑΝ', 'Tab inserts the selected choice');

        // A list whose only choice is the word typed is not shown.
        await page.keyboard.press('Enter');
        await page.keyboard.type('ΤΕΛΟΣ_ΑΝ');
        assert.equal((await listState(page)).hidden, true);

        // Ctrl+Enter is the run key: the list hides and nothing is inserted.
        await page.keyboard.press('Enter');
        await page.keyboard.type('ΤΕ');
        assert.equal((await listState(page)).hidden, false);
        await page.keyboard.press('Control+Enter');
        assert.equal((await listState(page)).hidden, true);
        assert.equal(await value(page), 'ΑΛΛΙΩΣ\nΑΛΛΙΩΣ_ΑΝ\nΤΕΛΟΣ_ΑΝ\nΤΕ');

        // A click or a caret move never opens it, even on a word that would.
        await page.keyboard.press('ArrowLeft');
        assert.equal((await listState(page)).hidden, true);
        await page.keyboard.press('End');
        assert.equal((await listState(page)).hidden, true);
        await page.click('#code');
        assert.equal((await listState(page)).hidden, true);
        await page.close();
    });

    test('completion closes at a press elsewhere that leaves the focus in the editor, when the page selects a line, and at a function key', async () => {
        const page = await open();
        await page.keyboard.type('ΤΕ');
        assert.equal((await listState(page)).hidden, false);
        // A control that keeps the focus in the editor when pressed, as the run controls do.
        await page.$eval('#elsewhere', (field) => field.addEventListener('mousedown', (e) => e.preventDefault()));
        await page.click('#elsewhere');
        assert.equal(await page.evaluate(() => document.activeElement?.id), 'code');
        assert.equal((await listState(page)).hidden, true);

        await page.keyboard.type('Λ');
        assert.equal((await listState(page)).hidden, false);
        await page.$eval('#code', (e) => /** @type {HTMLTextAreaElement} */ (e).setSelectionRange(0, 3));
        await page.waitForFunction(() => document.getElementById('completion-list')?.hidden);

        // A function key (F9 runs the program) closes it too and goes on.
        await page.keyboard.press('End');
        await page.keyboard.type('Ο');
        assert.equal((await listState(page)).hidden, false);
        await page.keyboard.press('F9');
        assert.equal((await listState(page)).hidden, true);
        assert.equal(await value(page), 'ΤΕΛΟ');
        await page.close();
    });

    test('completion stands below the row of the caret when the line above it or its own line wraps', async () => {
        const page = await open();
        await page.keyboard.type(`ΓΡΑΨΕ '${'λέξη '.repeat(30)}'\n  ${'x '.repeat(60)}ΤΕ`);
        assert.equal((await listState(page)).hidden, false);
        // The list is placed in the frame after the keystroke.
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        const { top, expected } = await page.evaluate(() => {
            const overlay = /** @type {HTMLElement} */ (document.getElementById('code-highlight'));
            const lineHeight = parseFloat(getComputedStyle(overlay).lineHeight);
            const blocks = [...overlay.querySelectorAll(':scope > div > div')];
            const rows = blocks.map((b) => Math.round(b.getBoundingClientRect().height / lineHeight));
            // The caret ends the second line: its row is the last one of that line.
            const caretRow = rows[0] + rows[1] - 1;
            const code = /** @type {HTMLTextAreaElement} */ (document.getElementById('code'));
            return {
                top: /** @type {HTMLElement} */ (document.getElementById('completion-list')).style.top,
                expected: `${20 + caretRow * lineHeight - code.scrollTop + lineHeight}px`,
            };
        });
        assert.equal(top, expected);
        await page.close();
    });

    test('completion in Ψευδογλώσσα: its own words, none after "//"', async () => {
        const page = await open('?mode=pseudo');
        await page.keyboard.type('αλ');
        assert.deepEqual((await listState(page)).choices, ['Αλγόριθμος', 'αλλιώς_αν', 'αλλιώς', 'Αληθής']);
        await page.keyboard.press('Enter');
        await page.keyboard.type(' Α\nΔεδομένα // αλ');
        assert.equal((await listState(page)).hidden, true);
        assert.equal(await value(page), 'Αλγόριθμος Α\nΔεδομένα // αλ');
        await page.close();
    });

    test('a failing aid leaves the others and the page working', async () => {
        const page = await open('?broken=keywords');
        const failures = /** @type {string[]} */ ([]);
        page.on('console', (m) => { if (m.type() === 'error') failures.push(m.text()); });
        await page.keyboard.type('αν x τοτε ΤΕ');
        await page.keyboard.press('Enter');
        assert.equal(await value(page), 'αν x τοτε ΤΕΛΟΣ_ΑΝ', 'completion still works, keywords stay as typed');
        assert.ok(await overlayInStep(page), 'the overlay still follows');
        assert.deepEqual(page.errors, [], 'no fault escapes to the page');
        assert.ok(failures.some((f) => f.includes('keywords')), 'the failure is reported for developers');
        await page.close();
    });

    test('the overlay patched edit by edit always equals a fresh rendering of the text', async () => {
        const page = await open('?only=syntax-highlight');
        const faults = await page.evaluate(async () => {
            const { highlightHtml } = await import('/web/syntax-highlight.js');
            const code = /** @type {HTMLTextAreaElement} */ (document.getElementById('code'));
            const overlay = /** @type {HTMLElement} */ (document.getElementById('code-highlight'));
            const expected = document.createElement('div');
            let seed = 7;
            const random = (/** @type {number} */ n) => {
                seed = (seed * 1103515245 + 12345) % 2147483648;
                return seed % n;
            };
            const samples = ['x', '\n', 'ΑΝ ', "'", '! σχόλιο', '\n\n\n', 'ΤΕΛΟΣ_ΑΝ\n',
                'ΓΡΑΨΕ "<&>"\n'.repeat(150), 'α\n'.repeat(300)];
            const found = [];
            code.focus();
            for (let step = 0; step < 300; step++) {
                const n = code.value.length;
                const start = random(n + 1);
                const end = random(4) === 0 ? Math.min(n, start + random(4000)) : start;
                code.setSelectionRange(start, end);
                const text = random(5) === 0 ? '' : samples[random(samples.length)];
                if (text === '' && start === end) continue;
                if (text === '') document.execCommand('delete');
                else document.execCommand('insertText', false, text);
                await new Promise((resolve) => setTimeout(resolve, 0));
                const runs = [...overlay.children];
                expected.innerHTML = highlightHtml(code.value, 'glossa');
                const shown = runs.flatMap((run) => [...run.children]).map((line) => line.innerHTML).join('');
                if (shown !== expected.innerHTML) found.push(`step ${step}: overlay differs`);
                if (runs.some((run) => run.childElementCount === 0 || run.childElementCount > 128)) {
                    found.push(`step ${step}: run sizes ${runs.map((r) => r.childElementCount)}`);
                }
                if (found.length > 0) break;
            }
            return { found, lines: code.value.split('\n').length };
        });
        assert.deepEqual(faults.found, []);
        assert.ok(faults.lines > 200, `the text grew long enough to need many runs (${faults.lines} lines)`);
        await page.close();
    });

    test('long lines wrap in the overlay where they wrap in the editor, beside a scroll bar too', async () => {
        for (const query of ['?only=syntax-highlight', '?only=syntax-highlight&scrollbar']) {
            const page = await open(query);
            const result = await page.evaluate(async () => {
                const code = /** @type {HTMLTextAreaElement} */ (document.getElementById('code'));
                const overlay = /** @type {HTMLElement} */ (document.getElementById('code-highlight'));
                // Lines of every length around the wrapping width, words and blanks among them.
                const lines = [];
                for (let n = 40; n < 160; n++) lines.push(n % 3 === 0 ? 'ΑΝ x '.repeat(n / 5) : 'x'.repeat(n));
                code.value = lines.join('\n') + '\n\n';
                code.dispatchEvent(new Event('input'));
                // The overlay matches the editor's scroll bar in the next frame.
                await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
                code.scrollTop = 1e6;
                // The scroll event comes with the next frame.
                await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
                return {
                    scrollbar: code.offsetWidth - code.clientWidth,
                    heights: [code.scrollHeight, overlay.scrollHeight],
                    scroll: [code.scrollTop, overlay.scrollTop],
                };
            });
            assert.equal(result.heights[1], result.heights[0], `${query}: same wrapped height`);
            assert.equal(result.scroll[1], result.scroll[0], `${query}: same scroll offset at the bottom`);
            if (query.includes('scrollbar')) assert.ok(result.scrollbar > 0, 'the scroll bar takes room');
            await page.close();
        }
    });

    test('the overlay follows a new text that arrives with a change of classes in the working area', async () => {
        const page = await open();
        await page.evaluate(() => {
            const code = /** @type {HTMLTextAreaElement} */ (document.getElementById('code'));
            code.value = "ΠΡΟΓΡΑΜΜΑ α\nΓΡΑΨΕ '<b>&amp;'\n";
            document.querySelector('.code-layer')?.classList.add('opened');
        });
        await page.waitForFunction(() => document.getElementById('code-highlight')?.textContent ===
            "ΠΡΟΓΡΑΜΜΑ α\nΓΡΑΨΕ '<b>&amp;'\n\n");
        assert.ok(await overlayInStep(page));
        await page.close();
    });
});
