// @ts-check
// Persisted settings and drafts. The store may be missing, disabled by the browser or full;
// touching even the `localStorage` property can throw, so every access stays inside the guard and
// a failure simply leaves the caller's default.

/**
 * @param {string} key
 * @returns {string | null} the stored text, or null when absent or unreadable
 */
export function readSetting(key) {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

/**
 * @param {string} key
 * @param {string} value
 */
export function writeSetting(key, value) {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // A refusing store keeps the setting for this session only.
  }
}

/** @param {string} key */
export function removeSetting(key) {
  try {
    window.localStorage.removeItem(key);
  } catch {
    // Nothing to remove from a store that cannot be read.
  }
}

/**
 * @param {string} prefix
 * @returns {string[]} the stored keys that start with the prefix; none when the store is unreadable
 */
export function settingKeys(prefix) {
  try {
    const store = window.localStorage;
    /** @type {string[]} */
    const keys = [];
    for (let i = 0; i < store.length; i += 1) {
      const key = store.key(i);
      if (key !== null && key.startsWith(prefix)) keys.push(key);
    }
    return keys;
  } catch {
    return [];
  }
}
