// The workbench in headless Chromium for the page's browser tests: `make serve` on a free port,
// one fresh Chromium profile per test file, and the steps a user takes on the page.
import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';

export const ROOT = fileURLToPath(new URL('../../..', import.meta.url));

const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/** @returns {Promise<number>} */
function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = /** @type {import('node:net').AddressInfo} */ (probe.address());
      probe.close(() => resolve(port));
    });
  });
}

/**
 * Starts `make serve` and waits for its address. VEX_PAGE_URL names a server that is already
 * running instead (for instance one started by hand with `make serve`).
 * @returns {Promise<{ url: string, stop: () => void }>}
 */
async function serve() {
  if (process.env.VEX_PAGE_URL) return { url: process.env.VEX_PAGE_URL, stop: () => {} };
  const port = await freePort();
  const child = spawn('make', ['-s', 'serve', `PORT=${port}`], {
    cwd: ROOT,
    detached: true,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let log = '';
  const url = await new Promise((resolve, reject) => {
    const onData = (/** @type {Buffer} */ chunk) => {
      log += chunk.toString();
      const found = /VEX: (http:\/\/\S+)/.exec(log);
      if (found) resolve(found[1]);
    };
    child.stdout.on('data', onData);
    child.stderr.on('data', onData);
    child.once('exit', (code) => reject(new Error(`make serve ended (${code}):\n${log}`)));
  });
  const stop = () => {
    try {
      process.kill(-(child.pid ?? 0), 'SIGTERM');
    } catch {
      // Already gone.
    }
  };
  return { url, stop };
}

/**
 * One server and one browser profile for a test file.
 * @param {{ viewport?: { width: number, height: number }, bypassCSP?: boolean }} [options]
 *   bypassCSP lets a test inject its own scripts (the accessibility audit)
 */
export async function startWorkbench(options = {}) {
  const server = await serve();
  const profile = await mkdtemp(join(tmpdir(), 'vex-page-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_ARGS,
    viewport: options.viewport ?? { width: 1360, height: 900 },
    acceptDownloads: true,
    bypassCSP: options.bypassCSP ?? false,
  });
  /** @type {string[]} */
  const problems = [];

  return {
    url: server.url,
    context,
    problems,
    /**
     * A page on the workbench with the stored settings cleared.
     * @param {{ keepSettings?: boolean, init?: () => void }} [how]
     *   init runs in the page before its own scripts, at every load
     */
    async open(how = {}) {
      const page = await context.newPage();
      // Playwright starts catching file choosers when a page gains its first listener for them,
      // without waiting for the browser to agree: a wait set up just before a click can miss the
      // chooser. Listening from the start leaves every later wait in time.
      page.on('filechooser', () => {});
      if (how.init) await page.addInitScript(how.init);
      page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
      page.on('console', (message) => {
        if (message.type() === 'error') problems.push(`console: ${message.text()}`);
      });
      // Dialogs nobody expects are dismissed by Playwright; a test answers the ones it expects.
      await page.goto(server.url);
      if (!how.keepSettings) {
        await page.evaluate(() => localStorage.clear());
        await page.reload();
      }
      await page.waitForFunction(() => document.getElementById('status')?.textContent === 'Έτοιμο');
      return page;
    },
    async close() {
      await context.close().catch(() => {});
      server.stop();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

/**
 * The workbench of one test file: started before its tests, closed after them, and no page error
 * or console error allowed in between. The returned object gains the workbench's members once the
 * file's tests begin.
 * @param {Parameters<typeof startWorkbench>[0]} [options]
 * @param {(bench: Awaited<ReturnType<typeof startWorkbench>>) => Promise<void>} [prepare] runs once it has started
 * @returns {Awaited<ReturnType<typeof startWorkbench>>}
 */
export function workbenchForTests(options, prepare) {
  const bench = /** @type {Awaited<ReturnType<typeof startWorkbench>>} */ ({});
  before(async () => {
    Object.assign(bench, await startWorkbench(options));
    await prepare?.(bench);
  });
  after(async () => {
    await bench.close?.();
    assert.deepEqual(bench.problems ?? [], []);
  });
  return bench;
}

/** @typedef {import('playwright-core').Page} Page */

/**
 * Puts a program into the code editor as a paste would.
 * @param {Page} page
 * @param {string} text
 */
export async function setCode(page, text) {
  await page.fill('#code', text);
}

/**
 * @param {Page} page
 * @param {string | RegExp} expected
 */
export async function waitStatus(page, expected) {
  const pattern = typeof expected === 'string' ? `^${escapeRegExp(expected)}$` : expected.source;
  try {
    await page.waitForFunction(
      (source) => new RegExp(source).test(document.getElementById('status')?.textContent ?? ''),
      pattern,
      { timeout: 15000 },
    );
  } catch (error) {
    const shown = await page.evaluate(() => ({
      status: document.getElementById('status')?.textContent,
      error: document.getElementById('error')?.textContent,
      output: document.getElementById('output')?.textContent?.slice(-300),
    }));
    throw new Error(`status never became ${expected}: ${JSON.stringify(shown)}`, { cause: error });
  }
}

/** @param {string} text */
function escapeRegExp(text) {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

/** @param {Page} page */
export function consoleText(page) {
  return page.evaluate(() => document.getElementById('output')?.textContent ?? '');
}

/** @param {Page} page */
export function errorText(page) {
  return page.evaluate(() => {
    const box = /** @type {HTMLElement} */ (document.getElementById('error'));
    return box.hidden ? null : box.textContent;
  });
}

/**
 * The error box's text once it reads `expected` (a file is read in the background), or what it
 * reads when the wait gives up.
 * @param {Page} page
 * @param {string} expected
 */
export async function waitError(page, expected) {
  await page
    .waitForFunction((text) => {
      const box = /** @type {HTMLElement} */ (document.getElementById('error'));
      return !box.hidden && box.textContent === text;
    }, expected, { timeout: 5000 })
    .catch(() => {});
  return errorText(page);
}

/**
 * The selected text of the code editor.
 * @param {Page} page
 */
export function selectedCode(page) {
  return page.evaluate(() => {
    const code = /** @type {HTMLTextAreaElement} */ (document.getElementById('code'));
    return code.value.slice(code.selectionStart, code.selectionEnd);
  });
}

/**
 * Rows of the variables panel as [name, value] pairs, in view order: the rows shown, not those
 * an empty panel keeps out of sight. An array's head reads «▸ Β[300, 300]» folded and «▾ …»
 * unfolded; a row marked as changed since the previous pause gets a third item, «changed».
 * @param {Page} page
 */
export function variableRows(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('#variables-body tr:not(.variables-spacer)')]
      .filter((row) => row.checkVisibility({ visibilityProperty: true }))
      .map((row) => {
        const [name, value] = [...row.querySelectorAll('td')].map((cell) => cell.textContent ?? '');
        const fold = row.querySelector('button[aria-expanded]');
        const sign = fold ? `${fold.getAttribute('aria-expanded') === 'true' ? '▾' : '▸'} ` : '';
        return row.classList.contains('variables-changed') ? [sign + name, value, 'changed'] : [sign + name, value];
      }),
  );
}

/**
 * Answers the live console field.
 * @param {Page} page
 * @param {string} value
 */
export async function answer(page, value) {
  await page.waitForSelector('#output .console-input');
  await page.fill('#output .console-input', value);
  await page.press('#output .console-input', 'Enter');
}

/**
 * Opens a file through the toolbar's chooser.
 * @param {Page} page
 * @param {string} name
 * @param {Uint8Array | Buffer} bytes
 */
export async function openFile(page, name, bytes) {
  const chooser = page.waitForEvent('filechooser');
  await page.click('#open');
  await (await chooser).setFiles({ name, mimeType: 'text/plain', buffer: Buffer.from(bytes) });
}

/** @param {Page} page */
export function gutterRows(page, id = 'code-lines') {
  return page.evaluate(
    (gutter) =>
      [...document.querySelectorAll(`#${gutter} .gutter-row`)].map((row) =>
        [...row.children].map((cell) => cell.textContent).join(' '),
      ),
    id,
  );
}

/**
 * Presses a tool of the toolbar, through the «⋯» menu when the tool is gathered there.
 * @param {Page} page
 * @param {string} id
 */
export async function pressTool(page, id) {
  if (await page.$(`#tools-menu #${id}`)) await page.click('#tools-more');
  await page.click(`#${id}`);
}
