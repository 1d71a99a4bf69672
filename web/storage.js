// @ts-check
// Persisted settings. The store may be missing, disabled by the browser or full; touching even
// the `localStorage` property can throw, so every access stays inside the guard and a failure
// simply leaves the caller's default.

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
