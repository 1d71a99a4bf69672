// @ts-check
// What a moment costs the page, from a trace of its main thread: from the task in which the page
// marks the moment (performance.mark(`${prefix}:start`)) to the end of the next frame's work on
// the main thread (its commit to the compositor), the frame that shows what that task changed.
// - work: the time the page's tasks took in that span, without any wait for the display's frame
//   (a frame is produced at the display's pace, a wait no page can shorten);
// - span: the wall time of that span.
// A task posted from a frame callback is not a reliable end: the scheduler runs pending input
// (the key's release) and even the next frame before it.

/**
 * Starts tracing the page's main thread.
 * @param {import('playwright-core').Page} page
 * @returns {Promise<{ stop: (prefix: string) => Promise<Moments> }>}
 */
export async function traceMainThread(page) {
    const cdp = await page.context().newCDPSession(page);
    /** @type {any[]} */
    const events = [];
    cdp.on('Tracing.dataCollected', (data) => events.push(...data.value));
    const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
    await cdp.send('Tracing.start', { categories: 'devtools.timeline,disabled-by-default-devtools.timeline,blink.user_timing', transferMode: 'ReportEvents' });
    return {
        async stop(prefix) {
            await cdp.send('Tracing.end');
            await complete;
            await cdp.detach();
            return moments(events, prefix);
        },
    };
}

/**
 * @typedef {object} Moments
 * @property {number[]} work ms of main-thread work from each start mark to its frame's commit
 * @property {number[]} span ms of wall time over the same
 * @property {(type: string) => number[]} eventDurations the browser's own event timing of the
 *   events of a type in the trace: from the event's creation to the presentation of the frame
 *   after its handlers (ms)
 */

/**
 * @param {any[]} events trace events
 * @param {string} prefix
 * @returns {Moments}
 */
function moments(events, prefix) {
    const starts = events
        .filter((e) => e.cat?.includes('blink.user_timing') && e.name === `${prefix}:start`)
        .sort((a, b) => a.ts - b.ts);
    const eventDurations = (/** @type {string} */ type) => events
        .filter((e) => e.name === 'EventTiming' && e.ph === 'b' && e.args?.data?.type === type)
        .map((e) => Number(e.args.data.duration))
        .filter((d) => Number.isFinite(d));
    if (starts.length === 0) return { work: [], span: [], eventDurations };
    // The page's main thread: the one that set the marks.
    const thread = starts[0].tid;
    const mine = events.filter((e) => e.tid === thread && e.ph === 'X' && typeof e.dur === 'number');
    const tasks = mine.filter((e) => e.name === 'RunTask').sort((a, b) => a.ts - b.ts);
    const commits = mine.filter((e) => e.name === 'Commit').sort((a, b) => a.ts - b.ts);
    /** @type {number[]} */
    const work = [];
    /** @type {number[]} */
    const span = [];
    for (const mark of starts) {
        // From the start of the task that set the mark: reading the message or the key is work too.
        const enclosing = tasks.find((task) => task.ts <= mark.ts && mark.ts < task.ts + task.dur);
        const from = enclosing ? enclosing.ts : mark.ts;
        const after = enclosing ? enclosing.ts + enclosing.dur : mark.ts;
        const commit = commits.find((c) => c.ts >= after);
        if (!commit) continue;
        const to = commit.ts + commit.dur;
        let busy = 0;
        let covered = from;
        for (const task of tasks) {
            const start = Math.max(task.ts, covered);
            const end = Math.min(task.ts + task.dur, to);
            if (end > start) {
                busy += end - start;
                covered = end;
            }
        }
        work.push(busy / 1000);
        span.push((to - from) / 1000);
    }
    return { work, span, eventDurations };
}
