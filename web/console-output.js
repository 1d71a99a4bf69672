// @ts-check
// The console's text. Output is appended in blocks of whole lines: the browser lays out each
// block on its own, so appending to a console that already holds thousands of lines costs only
// the last block, not the whole text. A block ends only after a line end, so a line (a prompt
// and the answer typed after it) never spans two blocks, and the console's text, its copy and
// its line numbers read exactly as one preformatted text.

export const LINES_PER_BLOCK = 200;

/**
 * @param {HTMLElement} element the console (`#output`)
 */
export function createConsole(element) {
  /** @type {HTMLElement | null} */
  let block = null;
  let blockLines = 0;
  let endsWithLineEnd = true;
  let length = 0;
  let total = 0; // line ends in the console
  /** @type {HTMLElement | null} */
  let field = null;
  let scrollQueued = false;

  function newBlock() {
    block = document.createElement('span');
    block.className = 'output-block';
    // The first line it holds: the gutter gives a block out of view its height from its lines.
    block.dataset.first = String(total);
    element.append(block);
    blockLines = 0;
    return block;
  }

  /**
   * @param {string} text
   * @param {string | null} className
   */
  function appendPart(text, className) {
    const span = document.createElement('span');
    if (className) span.className = className;
    span.textContent = text;
    const target = block ?? newBlock();
    if (field && field.parentNode === target) target.insertBefore(span, field);
    else target.append(span);
  }

  return {
    /** Characters of text in the console. */
    get length() {
      return length;
    },

    /**
     * Appends text in one colour class (none for plain output).
     * @param {string} text
     * @param {string | null} className
     */
    append(text, className) {
      length += text.length;
      let from = 0;
      while (from < text.length) {
        if (!block || (endsWithLineEnd && blockLines >= LINES_PER_BLOCK && !field)) newBlock();
        // Fill the block up to its share of lines; an open line is first completed in its block.
        const room = field ? Infinity : Math.max(1, LINES_PER_BLOCK - blockLines);
        let to = text.length;
        let lines = 0;
        for (let at = text.indexOf('\n', from); at >= 0; at = text.indexOf('\n', at + 1)) {
          lines += 1;
          if (lines === room) {
            to = at + 1;
            break;
          }
        }
        appendPart(from === 0 && to === text.length ? text : text.slice(from, to), className);
        blockLines += lines;
        total += lines;
        endsWithLineEnd = text.charCodeAt(to - 1) === 10;
        from = to;
      }
    },

    /**
     * Places an input field at the end of the text, on the last line.
     * @param {HTMLElement} input
     */
    attachField(input) {
      field = input;
      (block ?? newBlock()).append(input);
    },

    detachField() {
      field?.remove();
      field = null;
    },

    clear() {
      field = null;
      element.replaceChildren();
      block = null;
      blockLines = 0;
      endsWithLineEnd = true;
      length = 0;
      total = 0;
    },

    /** Scrolls to the last line on the next frame (once, however many batches came). */
    scrollToEnd() {
      if (scrollQueued) return;
      scrollQueued = true;
      requestAnimationFrame(() => {
        scrollQueued = false;
        element.scrollTop = element.scrollHeight;
      });
    },
  };
}
