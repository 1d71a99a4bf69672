// @ts-check
// Symbols of the interface that common system fonts lack (⛶, ⓘ) are drawn from small icons of
// our own; the character stays in the text, so the button still reads as written.

/** @type {Record<string, string>} */
const DRAWN = { '⛶': 'glyph-corners', 'ⓘ': 'glyph-info' };

/**
 * A symbol for a button's text.
 * @param {string} symbol
 * @returns {HTMLSpanElement}
 */
export function glyph(symbol) {
  const span = document.createElement('span');
  span.className = DRAWN[symbol] ? `glyph ${DRAWN[symbol]}` : 'glyph';
  span.setAttribute('aria-hidden', 'true');
  span.textContent = symbol;
  return span;
}

/**
 * Sets a button's text to a symbol followed by words (none for a bare symbol).
 * @param {HTMLElement} button
 * @param {string} symbol
 * @param {string} [words]
 */
export function setSymbolText(button, symbol, words) {
  if (words) button.replaceChildren(glyph(symbol), ` ${words}`);
  else button.replaceChildren(glyph(symbol));
}
