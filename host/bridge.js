// The page's one way to the desktop host, injected before the document's own scripts:
// window.vexBridge.invoke(name, args) settles with the command's result or fails with its message.
(() => {
    'use strict';
    const channel = window.webkit.messageHandlers.vexHost;
    const post = channel.postMessage.bind(channel);

    const invoke = (name, args) =>
        post({ command: String(name), args: args === undefined ? {} : args }).then((answer) => {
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
