// @ts-check
// Starts the system's Chromium headless through playwright-core, with a fresh profile.

import { mkdtempSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

export const CHROMIUM = '/usr/bin/chromium';

/** Whether the browser is installed (scripts/setup installs it). */
export function haveChromium() {
    return existsSync(CHROMIUM);
}

/**
 * A headless Chromium context with a throw-away profile; close() removes the profile.
 * @returns {Promise<{ context: import('playwright-core').BrowserContext, close: () => Promise<void> }>}
 */
export async function startChromium() {
    const profile = mkdtempSync(join(tmpdir(), 'vex-chromium-'));
    const context = await chromium.launchPersistentContext(profile, {
        executablePath: CHROMIUM,
        headless: true,
        // Scroll bars take room as on the desktop, so tests see the layout users get.
        ignoreDefaultArgs: ['--hide-scrollbars'],
        args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
            '--disable-component-update', '--disable-sync'],
    });
    return {
        context,
        close: async () => {
            await context.close();
            rmSync(profile, { recursive: true, force: true });
        },
    };
}
