// @ts-check
// The unsaved-change tracker: per language mode, the code and input data last opened, saved or
// cleared, against which the editors' texts are compared.

/** @typedef {{ code: string, input: string }} SavedTexts */

/**
 * @typedef {object} UnsavedTracker
 * @property {(mode: string, code: string, input: string) => boolean} isDirty
 *   true when the mode has no stored texts or either text differs from them (exact comparison)
 * @property {(mode: string, code: string, input: string) => void} markClean
 *   stores the two texts as the mode's last confirmed ones
 * @property {(mode: string) => SavedTexts | null} snapshot
 *   a copy of the mode's stored texts, or null when it has none
 */

/**
 * Creates the tracker. Every mode starts clean with two empty texts, so an untouched page has
 * nothing to lose.
 * @param {readonly string[]} [modes] the language modes, "glossa" and "pseudo" by default
 * @returns {UnsavedTracker}
 */
export function createUnsavedTracker(modes = ['glossa', 'pseudo']) {
    /** @type {Map<string, SavedTexts>} */
    const saved = new Map(modes.map((mode) => [mode, { code: '', input: '' }]));

    return {
        isDirty(mode, code, input) {
            const texts = saved.get(mode);
            return !texts || texts.code !== code || texts.input !== input;
        },
        markClean(mode, code, input) {
            saved.set(mode, { code, input });
        },
        snapshot(mode) {
            const texts = saved.get(mode);
            return texts ? { code: texts.code, input: texts.input } : null;
        },
    };
}

/**
 * @typedef {{
 *   addEventListener(type: 'beforeunload', listener: (event: BeforeUnloadEvent) => void): void
 * }} UnloadSource
 */

/**
 * Holds back leaving the page (reload, close, navigation) with the browser's leave-page
 * confirmation while `hasUnsavedWork()` is true. The desktop host's window close goes through
 * the same event.
 * @param {UnloadSource} host the page's environment (`window`)
 * @param {() => boolean} hasUnsavedWork usually the controller's `hasAnyUnsavedChanges`
 * @returns {void}
 */
export function bindLeaveConfirmation(host, hasUnsavedWork) {
    host.addEventListener('beforeunload', (event) => {
        if (!hasUnsavedWork()) return;
        event.preventDefault();
        // Engines that ignore preventDefault() here ask when returnValue is a non-empty text (the
        // text itself is never shown).
        event.returnValue = 'unsaved';
    });
}
