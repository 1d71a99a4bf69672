// @ts-check
// Speed of the editor aids' pure functions under Node: formatting a 5 000-line program (target
// under 50 ms) and the overlay markup of a 2 000-line program. Prints the figures; no thresholds.

import { formatIndent } from '../web/indent.js';
import { highlightHtml } from '../web/syntax-highlight.js';
import { keywordEdits } from '../web/keywords.js';
import { operatorEdits } from '../web/operators.js';
import { generateProgram } from './web_aids_programs.mjs';

const REPEATS = Number(process.env.BENCH_REPEATS ?? 20);

/**
 * Best and median time of fn over REPEATS runs after a warm-up, in milliseconds.
 * @param {() => unknown} fn
 */
function measure(fn) {
    for (let k = 0; k < 3; k++) fn();
    const times = [];
    for (let k = 0; k < REPEATS; k++) {
        const t0 = performance.now();
        fn();
        times.push(performance.now() - t0);
    }
    times.sort((a, b) => a - b);
    return { best: times[0], median: times[Math.floor(times.length / 2)] };
}

/** @param {string} what @param {{ best: number, median: number }} t @param {string} [target] */
function report(what, t, target = '') {
    const figures = `best ${t.best.toFixed(2)} ms, median ${t.median.toFixed(2)} ms`;
    console.log(`${what.padEnd(52)} ${figures}${target ? `  (target ${target})` : ''}`);
}

const big = generateProgram(5000);
const result = formatIndent(big, 'glossa');
if (!result.ok) throw new Error('the generated program was refused by the formatter');
report('formatIndent, 5 000 lines', measure(() => formatIndent(big, 'glossa')), '< 50 ms');
report('formatIndent, 5 000 lines already formatted', measure(() => formatIndent(result.text, 'glossa')));

const medium = generateProgram(2000);
report('highlightHtml, 2 000 lines', measure(() => highlightHtml(medium, 'glossa')));
report('highlightHtml, 2 000 lines as Ψευδογλώσσα', measure(() => highlightHtml(medium, 'pseudo')));

// A keystroke in the middle of the program: the aids look at the changed line only.
const middle = medium.indexOf('\n', medium.length >> 1) + 1;
report('keywordEdits + operatorEdits, one keystroke, 2 000 lines', measure(() => {
    keywordEdits(medium, 'glossa', middle, middle + 1);
    operatorEdits(medium, middle, middle + 1);
}));
