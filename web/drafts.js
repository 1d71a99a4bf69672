// @ts-check
// Unsaved work that survives a crash. While the page holds unsaved work, the drafts of both
// languages (code, input data, file name) are kept in local storage under a key of this page's
// own; a page that ends cleanly removes its record. Each page holds a Web Lock named after its key
// for as long as it lives, so a record whose lock nobody holds was left by a page that died (a
// crashed tab, a killed web process, a power cut): the next page to start takes that lock, puts
// the work back and goes on keeping it under the same key. Other pages open at the same time keep
// theirs. Where the browser has no Web Locks, one record serves the one page.

import { readSetting, removeSetting, settingKeys, writeSetting } from './storage.js';

export const DRAFTS_PREFIX = 'vex.drafts.';
export const RESTORED_NOTICE = 'Ανακτήθηκε η εργασία που δεν είχε αποθηκευτεί.';
/** At most this long after a change the record is written: a crash loses at most a second's typing. */
const WRITE_DELAY = 1000;

/** @typedef {'glossa' | 'pseudo'} Mode */
/** @typedef {{ code: string, input: string, name: string }} Draft */
/** @typedef {{ mode: Mode, modes: Record<Mode, Draft> }} Drafts */

/**
 * @param {Drafts} drafts
 * @param {number} saved when, for choosing the newest of several left behind
 */
export function draftsText(drafts, saved) {
  return JSON.stringify({ version: 1, saved, mode: drafts.mode, modes: drafts.modes });
}

/**
 * A stored record, checked field by field; null for anything else (a damaged or foreign value).
 * @param {string | null} text
 * @returns {{ saved: number, drafts: Drafts } | null}
 */
export function readDrafts(text) {
  if (text === null) return null;
  /** @type {any} */
  let record;
  try {
    record = JSON.parse(text);
  } catch {
    return null;
  }
  if (!record || record.version !== 1 || typeof record.saved !== 'number') return null;
  if (record.mode !== 'glossa' && record.mode !== 'pseudo') return null;
  /** @type {Partial<Record<Mode, Draft>>} */
  const modes = {};
  for (const mode of /** @type {Mode[]} */ (['glossa', 'pseudo'])) {
    const draft = record.modes?.[mode];
    if (!draft || typeof draft.code !== 'string' || typeof draft.input !== 'string' || typeof draft.name !== 'string') {
      return null;
    }
    modes[mode] = { code: draft.code, input: draft.input, name: draft.name };
  }
  return { saved: record.saved, drafts: { mode: record.mode, modes: /** @type {Record<Mode, Draft>} */ (modes) } };
}

/** @param {Drafts} drafts */
export function holdsWork(drafts) {
  return Object.values(drafts.modes).some((draft) => draft.code !== '' || draft.input !== '');
}

/**
 * Records whose page is gone (no lock of theirs is held), newest first.
 * @param {{ key: string, saved: number }[]} records
 * @param {Set<string>} held names of the locks held now
 */
export function orphanedRecords(records, held) {
  return records.filter((record) => !held.has(record.key)).sort((a, b) => b.saved - a.saved);
}

/** @returns {LockManager | null} */
function lockManager() {
  try {
    return typeof navigator.locks?.request === 'function' ? navigator.locks : null;
  } catch {
    return null;
  }
}

/**
 * Takes a lock for the page's lifetime when nobody holds it.
 * @param {LockManager} locks
 * @param {string} name
 * @returns {Promise<boolean>}
 */
function holdLock(locks, name) {
  return new Promise((resolve) => {
    try {
      locks
        .request(name, { ifAvailable: true }, (lock) => {
          resolve(lock !== null);
          // The lock is released when the page goes, and only then.
          return lock === null ? undefined : new Promise(() => {});
        })
        .catch(() => resolve(false));
    } catch {
      // A document that may not take locks (an opaque origin) keeps no drafts across pages.
      resolve(false);
    }
  });
}

/**
 * The restored-work notice, over the page's header until the pupil closes it or edits.
 * @param {HTMLElement[]} editors
 */
function showNotice(editors) {
  const notice = document.createElement('div');
  notice.className = 'drafts-notice';
  notice.setAttribute('role', 'status');
  const words = document.createElement('span');
  const close = document.createElement('button');
  close.type = 'button';
  close.textContent = '✕';
  close.setAttribute('aria-label', 'Κλείσιμο ειδοποίησης');
  notice.append(words, close);
  document.body.append(notice);
  // Filled once in the document, so that screen readers announce it.
  words.textContent = RESTORED_NOTICE;
  const remove = () => {
    notice.remove();
    for (const editor of editors) editor.removeEventListener('input', remove);
  };
  close.addEventListener('click', remove);
  for (const editor of editors) editor.addEventListener('input', remove);
}

/**
 * @param {{
 *   collect: () => Drafts,
 *   hasUnsavedWork: () => boolean,
 *   restore: (drafts: Drafts) => void,
 *   editors: HTMLElement[],
 * }} parts `restore` puts drafts into the page
 * @returns {{ changed: () => void }} `changed` after a change the editors do not announce (a save)
 */
export function bindDrafts({ collect, hasUnsavedWork, restore, editors }) {
  /** @type {string | null} the page's record, known once the start has settled */
  let key = null;
  /** @type {ReturnType<typeof setTimeout> | null} */
  let timer = null;
  /** @type {string | null} the drafts last written (without their time), '' for none kept */
  let written = null;
  let closed = false;

  const write = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    if (key === null || closed) return;
    if (!hasUnsavedWork()) {
      if (written !== '') removeSetting(key);
      written = '';
      return;
    }
    const drafts = collect();
    // A moved caret changes nothing: the store is written (a long program costs milliseconds)
    // only when the drafts did change.
    const content = JSON.stringify(drafts);
    if (content === written) return;
    writeSetting(key, draftsText(drafts, Date.now()));
    written = content;
  };

  // Written when the page is next idle, between keystrokes rather than in the way of one.
  const writeWhenIdle = () => {
    if (typeof window.requestIdleCallback === 'function') window.requestIdleCallback(write, { timeout: WRITE_DELAY });
    else write();
  };

  const changed = () => {
    if (timer === null && !closed) timer = setTimeout(writeWhenIdle, WRITE_DELAY);
  };

  // A clean end: the page unloads, with nothing unsaved or after the pupil chose to leave; the
  // desktop window announces its close (`vex:leave`) before it ends the page without unloading it.
  const discard = () => {
    closed = true;
    if (timer !== null) clearTimeout(timer);
    timer = null;
    if (key !== null) removeSetting(key);
  };

  for (const editor of editors) editor.addEventListener('input', changed);
  document.addEventListener('vex:position', changed);
  // A hidden page is the one most likely to be ended without warning.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden' && timer !== null) write();
  });
  window.addEventListener('pagehide', (event) => {
    if (!event.persisted) discard();
  });
  window.addEventListener('vex:leave', discard);

  const settle = async () => {
    const records = [];
    for (const name of settingKeys(DRAFTS_PREFIX)) {
      const found = readDrafts(readSetting(name));
      if (found) records.push({ key: name, ...found });
    }
    const locks = lockManager();
    /** @type {{ key: string, saved: number, drafts: Drafts } | null} */
    let adopted = null;
    if (locks === null) {
      key = `${DRAFTS_PREFIX}page`;
      adopted = records.find((record) => record.key === key) ?? null;
    } else {
      /** @type {Set<string>} */
      let held = new Set();
      try {
        const state = await locks.query();
        held = new Set((state.held ?? []).map((lock) => lock.name ?? ''));
      } catch {
        // Without the list every record counts as left behind; taking its lock still decides.
      }
      // Work typed before the start settled is not buried under restored work.
      const candidates = hasUnsavedWork() ? [] : orphanedRecords(records, held);
      for (const record of candidates) {
        if (await holdLock(locks, record.key)) {
          adopted = record;
          break;
        }
      }
      if (adopted) {
        key = adopted.key;
      } else {
        const id = `${Date.now().toString(36)}${Math.random().toString(36).slice(2, 10)}`;
        key = `${DRAFTS_PREFIX}${id}`;
        await holdLock(locks, key);
      }
    }
    if (closed) return;
    if (adopted && !hasUnsavedWork() && holdsWork(adopted.drafts)) {
      restore(adopted.drafts);
      showNotice(editors);
    }
    write();
  };
  // Keeping drafts is an aid: whatever fails here leaves the workbench as it was.
  settle().catch(() => {});

  return { changed };
}
