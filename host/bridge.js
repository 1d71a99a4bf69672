// The page's one way to the desktop host, injected before the document's own scripts:
// window.vexBridge.invoke(name, args) settles with the command's result or fails with its message.
(() => {
    'use strict';
    const channel = window.webkit.messageHandlers.vexHost;
    const post = channel.postMessage.bind(channel);
    const MAX_BYTES = 2 * 1024 * 1024;

    // A file's bytes cross as one Uint8Array: a list of numbers would be unpacked number by number
    // on the window's main loop. A list over the limit crosses as an empty array of its size, which
    // the host refuses by its size alone; a list holding anything but bytes crosses as it is, for
    // the host to refuse.
    const packed = (args) => {
        const bytes = args !== null && typeof args === 'object' ? args.bytes : undefined;
        if (!Array.isArray(bytes)) return args;
        if (bytes.length > MAX_BYTES) return { ...args, bytes: new Uint8Array(bytes.length) };
        for (let i = 0; i < bytes.length; i++) {
            const byte = bytes[i];
            if (!Number.isInteger(byte) || byte < 0 || byte > 255) return args;
        }
        return { ...args, bytes: Uint8Array.from(bytes) };
    };

    const invoke = (name, args) =>
        post({ command: String(name), args: args === undefined ? {} : packed(args) }).then((answer) => {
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
