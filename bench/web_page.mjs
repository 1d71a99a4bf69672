// @ts-check
// The workbench page in headless Chromium, with the real worker and core:
// - a program printing 1 000 000 characters, the console's cap (142 857 lines of seven): from the
//   press of Run until the run has ended and every line stands in the console with its gutter
//   numbers (target: 2 s);
// - a pause with a 10 000-element array: the page's work to show it, from the arrival of the pause
//   until the commit of the frame that shows the variables panel, without any wait for that
//   frame (target: one frame, 16 ms); then a step with the array unfolded into its element rows;
//   the wall time of the same stands beside it;
// - steps in a program holding a fully assigned 10^6-cell array, which the panel shows folded
//   (one row): the same page work at each step's pause, beside the same steps with the array
//   unfolded into its element rows, measured in the same run.
// Usage: node bench/web_page.mjs [URL of a running workbench]; without a URL it starts
// `make serve` itself. Prints figures; nothing here passes or fails.

import { setCode, startWorkbench, waitStatus } from '../tests/e2e/page/workbench.mjs';
import { traceMainThread } from './main-thread.mjs';

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 5);

if (process.argv[2]) process.env.VEX_PAGE_URL = process.argv[2];
const bench = await startWorkbench();

const PRINTING = [
  'ΠΡΟΓΡΑΜΜΑ Εκτύπωση',
  'ΜΕΤΑΒΛΗΤΕΣ',
  '  ΑΚΕΡΑΙΕΣ: ι',
  'ΑΡΧΗ',
  '  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 142857',
  "    ΓΡΑΨΕ 'αβγδεζ'",
  '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ',
  'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ',
].join('\n');

const ARRAY = [
  'ΠΡΟΓΡΑΜΜΑ Πίνακας',
  'ΜΕΤΑΒΛΗΤΕΣ',
  '  ΑΚΕΡΑΙΕΣ: Α[10000], ι',
  'ΑΡΧΗ',
  '  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 10000',
  '    Α[ι] <- ι * ι',
  '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ',
  '  ι <- 0',
  '  ι <- 1',
  'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ',
].join('\n');

// The stepped program: the breakpoint is on the store of the second loop (line 9); steps then
// pause at lines 10, 8, 9, … and each changes one element.
const MILLION = [
  'ΠΡΟΓΡΑΜΜΑ Μεγάλος',
  'ΜΕΤΑΒΛΗΤΕΣ',
  '  ΑΚΕΡΑΙΕΣ: ι, Α[1000000]',
  'ΑΡΧΗ',
  '  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 1000000',
  '    Α[ι] <- ι',
  '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ',
  '  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 1000000',
  '    Α[ι] <- -ι',
  '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ',
  'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ',
].join('\n');
const MILLION_STEPS = 6;

/** @param {number[]} values */
function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

/** @param {number[]} values */
function figures(values) {
  return `median ${median(values).toFixed(1)} ms, worst ${Math.max(...values).toFixed(1)} ms`;
}

/** Marks the arrival of every `paused` message of the page's workers. */
function markPauses() {
  const add = Worker.prototype.addEventListener;
  Worker.prototype.addEventListener = function (type, listener, options) {
    if (type === 'message' && typeof listener === 'function') {
      const inner = listener;
      listener = function (event) {
        if (event.data?.type === 'paused') performance.mark('vex-pause:start');
        return inner.call(this, event);
      };
    }
    return add.call(this, type, listener, options);
  };
}

try {
  const page = await bench.open({ init: markPauses });

  /** @type {number[]} */
  const printing = [];
  await setCode(page, PRINTING);
  for (let round = 0; round < ROUNDS; round += 1) {
    const elapsed = await page.evaluate(
      () =>
        new Promise((resolve) => {
          const start = performance.now();
          /** @type {HTMLButtonElement} */ (document.getElementById('run')).click();
          const check = () => {
            const status = document.getElementById('status')?.textContent;
            // Fully shown: the console scrolled to its end, where the gutter numbers the empty
            // line after the last.
            const last = document.querySelector('#output-lines .gutter-row:last-child');
            if (status === 'Ολοκληρώθηκε' && last?.textContent === '142858') resolve(performance.now() - start);
            else if (status !== 'Εκτέλεση…' && status !== 'Ολοκληρώθηκε') resolve(NaN);
            else requestAnimationFrame(check);
          };
          requestAnimationFrame(check);
        }),
    );
    if (Number.isNaN(elapsed)) throw new Error(`the printing run ended with «${await page.textContent('#status')}»`);
    printing.push(/** @type {number} */ (elapsed));
  }
  console.log(`1 000 000 printed characters, run to fully shown`.padEnd(60) + ` ${figures(printing)}  (target 2 s)`);

  await setCode(page, ARRAY);
  await page.waitForFunction(() => document.querySelectorAll('#code-lines .gutter-row').length === 10);
  await page.click('#code-lines .gutter-row[data-line="7"]');
  const trace = await traceMainThread(page);
  for (let round = 0; round < ROUNDS; round += 1) {
    await page.click('#run');
    await waitStatus(page, 'Παύση στη γραμμή 8');
    // Folded at its first pause; unfolded, the next step shows its element rows.
    await page.click('#variables-body button:text-is("Α[10000]")');
    await page.keyboard.press('F7');
    await waitStatus(page, 'Παύση στη γραμμή 9');
    await page.click('#stop');
    await waitStatus(page, 'Διακόπηκε');
  }
  await page.waitForTimeout(100);
  const { work, span } = await trace.stop('vex-pause');
  const firsts = (/** @type {number[]} */ list) => list.filter((_, i) => i % 2 === 0);
  const nexts = (/** @type {number[]} */ list) => list.filter((_, i) => i % 2 === 1);
  console.log(`pause with a 10 000-element array, page work`.padEnd(60) + ` ${figures(firsts(work))}  (target 16 ms)`);
  console.log(`next step of the same run, array unfolded, page work`.padEnd(60) + ` ${figures(nexts(work))}  (target 16 ms)`);
  console.log(`  the same, wall time`.padEnd(60) + ` ${figures(firsts(span))}; next steps ${figures(nexts(span))}`);

  await setCode(page, MILLION);
  await page.waitForFunction(() => document.querySelectorAll('#code-lines .gutter-row').length === 11);
  await page.click('#code-lines .gutter-row[data-line="8"]');
  for (const unfold of [false, true]) {
    const million = await traceMainThread(page);
    for (let round = 0; round < ROUNDS; round += 1) {
      await page.click('#run');
      await waitStatus(page, 'Παύση στη γραμμή 9');
      const head = page.locator('#variables-body button:text-is("Α[1000000]")');
      if ((await head.getAttribute('aria-expanded')) !== 'false') throw new Error('the 10^6-cell array is not folded at its first pause');
      // Unfolded, the choice holds for the rest of the run: the steps show its element rows.
      if (unfold) await head.click();
      for (let s = 0; s < MILLION_STEPS; s += 1) {
        await page.keyboard.press('F7');
        await waitStatus(page, `Παύση στη γραμμή ${[10, 8, 9][s % 3]}`);
      }
      await page.click('#stop');
      await waitStatus(page, 'Διακόπηκε');
    }
    await page.waitForTimeout(100);
    const moments = await million.stop('vex-pause');
    const isStep = (/** @type {number} */ _, /** @type {number} */ i) => i % (MILLION_STEPS + 1) !== 0;
    const steps = { work: moments.work.filter(isStep), span: moments.span.filter(isStep) };
    const first = moments.work.filter((w, i) => !isStep(w, i));
    const label = unfold ? 'the same array unfolded into its rows' : 'a pause with a folded 10^6-cell array';
    console.log(`${label}: step, page work`.padEnd(60) + ` ${figures(steps.work)}  (wall ${figures(steps.span)})`);
    console.log(`  its first pause, page work`.padEnd(60) + ` ${figures(first)}`);
  }
  await page.close();
} finally {
  await bench.close();
}
