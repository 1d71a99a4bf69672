// The page's one way to the desktop host, injected before the document's own scripts:
// window.vexBridge.invoke(name, args) settles with the command's result or fails with its message.
(() => {
    'use strict';
    const channel = window.webkit.messageHandlers.vexHost;
    const post = channel.postMessage.bind(channel);
    // A source file as Open reads it back; the trace table's CSV file, which is never opened.
    const maxBytes = (args) => (args.extension === '.csv' ? 32 : 2) * 1024 * 1024;

    // A file's bytes cross as one base64 text: a list of numbers (or a typed array, which the
    // channel turns into an object of numbered fields) is rebuilt value by value on the window's
    // main loop, minutes for a large file. A list holding anything but bytes crosses as it is,
    // and another typed array as nothing, for the host to refuse.
    const packed = (args) => {
        const bytes = args !== null && typeof args === 'object' ? args.bytes : undefined;
        if (ArrayBuffer.isView(bytes) && !(bytes instanceof Uint8Array)) return { ...args, bytes: null };
        if (!Array.isArray(bytes) && !(bytes instanceof Uint8Array)) return args;
        // Too many to be a file Open could read back: only the count crosses.
        if (bytes.length > maxBytes(args)) return { ...args, bytes: { size: bytes.length } };
        let latin1 = '';
        for (let start = 0; start < bytes.length; start += 8192) {
            const chunk = Array.prototype.slice.call(bytes, start, start + 8192);
            for (let i = 0; i < chunk.length; i++) {
                const byte = chunk[i];
                if (!Number.isInteger(byte) || byte < 0 || byte > 255) return args;
            }
            latin1 += String.fromCharCode.apply(null, chunk);
        }
        return { ...args, bytes: btoa(latin1) };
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
