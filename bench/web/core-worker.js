// @ts-check
// Runs whole programs on the WebAssembly core as the run worker drives it (the same budget per
// call), with nothing else around: the time of the core itself, for the comparison with the
// native command line.
const ready = import('../core/vex-core.js').then((module) => module.default());

self.addEventListener('message', async (event) => {
    const core = await ready;
    const { code, mode } = event.data;
    const t0 = performance.now();
    const pointer = core._vex_alloc(code.length * 2);
    for (let i = 0; i < code.length; i++) core.HEAPU16[(pointer >> 1) + i] = code.charCodeAt(i);
    const session = core._vex_start(mode === 'pseudo' ? 1 : 0, 0, 8, pointer, code.length, 0, 0, 0);
    core._vex_free(pointer);
    const output = [];
    const decoder = new TextDecoder('utf-16le');
    for (;;) {
        const wire = core._vex_next(session, 20000) >> 2;
        const type = core.HEAP32[wire];
        if (type === 0) {
            const at = core.HEAP32[wire + 10];
            output.push(decoder.decode(core.HEAPU8.subarray(at, at + core.HEAP32[wire + 11] * 2)));
        } else if (type === 5 || type === 6) {
            const failed = type === 6;
            core._vex_end(session);
            self.postMessage({ ms: performance.now() - t0, output: output.join('\n'), failed });
            return;
        }
    }
});
