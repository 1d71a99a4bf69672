// @ts-check
// Texts the page composes around a run. Numbers themselves are formatted by the core, which
// prints them for the console and the variables panel alike.

/**
 * The error box's text: "Γραμμή {n}: " and the message when the error has a line.
 * @param {{ message: string, line?: number }} error 0-based line; absent or negative for none
 * @returns {string}
 */
export function errorText(error) {
    const line = error.line;
    return Number.isInteger(line) && /** @type {number} */ (line) >= 0
        ? `Γραμμή ${/** @type {number} */ (line) + 1}: ${error.message}`
        : error.message;
}

/**
 * The run's decimals setting from the selector's value: "auto" stays text, "0" to "15" become
 * numbers; anything else is the default of 8.
 * @param {string} choice
 * @returns {'auto'|number}
 */
export function decimalDigits(choice) {
    if (choice === 'auto') return 'auto';
    return /^(?:[0-9]|1[0-5])$/.test(choice) ? Number(choice) : 8;
}
