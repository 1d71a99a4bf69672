// The page's one way to the desktop host, injected before the document's own scripts:
// window.vexBridge.invoke(name, args) settles with the command's result or fails with its message.
(() => {
    'use strict';
    const channel = window.webkit.messageHandlers.vexHost;
    const post = channel.postMessage.bind(channel);

    // Bytes travel as one typed array instead of an array of numbers, but only when every element
    // is a byte: anything else goes as it came, and the host refuses it.
    const isByte = (b) => Number.isInteger(b) && b >= 0 && b <= 255;
    const packed = (args) => {
        if (args === null || typeof args !== 'object' || !Array.isArray(args.bytes)) return args;
        if (!args.bytes.every(isByte)) return args;
        return Object.assign({}, args, { bytes: Uint8Array.from(args.bytes) });
    };

    const invoke = (name, args) =>
        post({ command: String(name), args: packed(args === undefined ? {} : args) }).then((answer) => {
            if (answer !== null && typeof answer === 'object' && answer.ok === true) return answer.value ?? null;
            throw String(answer !== null && typeof answer === 'object' ? answer.error : answer);
        });

    Object.defineProperty(window, 'vexBridge', {
        value: Object.freeze({ invoke }),
        enumerable: false,
        configurable: false,
        writable: false,
    });
})();
