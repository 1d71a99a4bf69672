// @ts-check
// The page's own work between two moments, from a trace of its main thread: the time its tasks
// took, without the time the thread waited for the display's next frame. A frame is produced at
// the display's pace, so the time to a shown frame holds up to one frame of waiting that no page
// can shorten; the work is what the page itself costs.
//
// The page marks the moments with performance.mark(name); the marks of one measurement share a
// prefix and come in pairs: `${prefix}:start` then `${prefix}:end`.

/**
 * Starts tracing the page's main thread.
 * @param {import('playwright-core').Page} page
 * @returns {Promise<{ stop: (prefix: string) => Promise<number[]> }>} stop() ends the trace and
 *   returns the work (ms) between each start mark with that prefix and the end mark after it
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
            return workBetweenMarks(events, prefix);
        },
    };
}

/**
 * @param {any[]} events trace events
 * @param {string} prefix
 * @returns {number[]}
 */
function workBetweenMarks(events, prefix) {
    const marks = events
        .filter((e) => e.cat?.includes('blink.user_timing') && typeof e.name === 'string' && e.name.startsWith(`${prefix}:`))
        .sort((a, b) => a.ts - b.ts);
    if (marks.length === 0) return [];
    // The page's main thread: the one that set the marks.
    const thread = marks[0].tid;
    const tasks = events
        .filter((e) => e.tid === thread && e.ph === 'X' && e.name === 'RunTask' && typeof e.dur === 'number')
        .sort((a, b) => a.ts - b.ts);
    /** @type {number[]} */
    const work = [];
    for (let k = 0; k + 1 < marks.length; k++) {
        if (!marks[k].name.endsWith(':start') || !marks[k + 1].name.endsWith(':end')) continue;
        // From the start of the task that set the start mark: reading the message is work too.
        const enclosing = tasks.find((task) => task.ts <= marks[k].ts && marks[k].ts < task.ts + task.dur);
        const from = enclosing ? enclosing.ts : marks[k].ts;
        const to = marks[k + 1].ts;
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
    }
    return work;
}
