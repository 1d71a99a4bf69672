// @ts-check
// A bare page around the run engine: the browser tests start runs here and read what each run's
// handlers received, in order.
import { startRun } from '../engine.js';

/**
 * @typedef {{ answers?: string[], count?: boolean }} Options
 *   answers: given in order to the run's input requests, as the input-data queue would be;
 *   count: keep no write texts, only check that they read 1, 2, 3, ... and count them
 * @typedef {{ log: any[], control: ReturnType<typeof startRun>, ended: boolean, lines: number,
 *             outOfOrder: number, batches: number, ticksAtFirstWrite: number, ticksAtEnd: number }} Run
 */

let ticks = 0;
setInterval(() => ticks++, 4);

/** @type {Run[]} */
const runs = [];

const harness = {
    /** @param {import('../engine.js').RunRequest} request @param {Options} [options] */
    start(request, options = {}) {
        const answers = [...(options.answers ?? [])];
        /** @type {Run} */
        const run = {
            log: [], control: /** @type {any} */ (null), ended: false, lines: 0, outOfOrder: 0, batches: 0,
            ticksAtFirstWrite: -1, ticksAtEnd: -1,
        };
        /** @param {any} entry */
        const record = (entry) => {
            if (run.ended) entry.afterEnd = true;
            run.log.push(entry);
        };
        const finish = () => {
            run.ended = true;
            run.ticksAtEnd = ticks;
        };
        run.control = startRun(request, {
            write(pieces) {
                if (run.ticksAtFirstWrite < 0) run.ticksAtFirstWrite = ticks;
                run.batches++;
                if (!options.count) {
                    record({ type: 'write', pieces });
                    return;
                }
                for (const piece of pieces) {
                    if (piece.text !== String(run.lines + 1)) run.outOfOrder++;
                    run.lines++;
                }
            },
            condition(c) {
                record({ type: 'condition', ...c });
            },
            read(r) {
                record({ type: 'read', ...r });
                if (answers.length) run.control.input(/** @type {string} */ (answers.shift()));
            },
            paused(p) {
                // A deep copy: the engine may update an array's element list in place at the next pause.
                record({ type: 'paused', ...JSON.parse(JSON.stringify(p)) });
            },
            done() {
                record({ type: 'done' });
                finish();
            },
            error(e) {
                record({ type: 'error', ...e });
                finish();
            },
            trace(batch) {
                record({ type: 'trace', ...batch });
            },
            failure(description) {
                record({ type: 'failure', description });
                finish();
            },
        });
        runs.push(run);
        return runs.length - 1;
    },
    /** @param {number} id */
    run(id) {
        const { log, ended, lines, outOfOrder, batches, ticksAtFirstWrite, ticksAtEnd } = runs[id];
        return { log, ended, lines, outOfOrder, batches, ticksAtFirstWrite, ticksAtEnd };
    },
    /** @param {number} id */
    control(id) {
        return runs[id].control;
    },
    /** @param {number} id */
    stop(id) {
        runs[id].control.stop();
        runs[id].ended = true;
    },
    ticks: () => ticks,
};

Object.assign(window, { harness });
document.body.dataset.ready = 'true';
