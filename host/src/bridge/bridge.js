// The desktop page bridge: defines window.meridDesktop in the main frame of the interface's own
// origin. Every method returns a promise that settles exactly once; refusals reject with a
// MeridDesktopError carrying `code` and a message the page can show. Also installs the shell
// plug-in's link handler. Runs at document creation, after qwebchannel.js.
(function installMeridDesktop() {
    'use strict';
    if (window.top !== window || Object.prototype.hasOwnProperty.call(window, 'meridDesktop')) {
        return;
    }
    const transport = window.qt && window.qt.webChannelTransport;
    if (!transport || typeof QWebChannel !== 'function') return;

    class MeridDesktopError extends Error {
        constructor(code, message) {
            super(message);
            this.name = 'MeridDesktopError';
            this.code = code;
        }
    }

    const pending = new Map();
    const outbox = [];
    let endpoint = null;
    let nextId = 0;

    function settle(reply) {
        const call = pending.get(reply.id);
        if (!call) return;
        pending.delete(reply.id);
        if (reply.ok) call.resolve(reply.value);
        else call.reject(new MeridDesktopError(reply.error.code, reply.error.message));
    }

    new QWebChannel(transport, (channel) => {
        endpoint = channel.objects.merid;
        endpoint.settled.connect(settle);
        for (const message of outbox.splice(0)) endpoint.call(message);
    });

    function call(op, args) {
        return new Promise((resolve, reject) => {
            nextId += 1;
            const id = String(nextId);
            pending.set(id, { resolve, reject });
            const message = { id, op, args: args || {} };
            if (endpoint) endpoint.call(message);
            else outbox.push(message);
        });
    }

    function bytesOf(base64) {
        const binary = atob(base64);
        const bytes = new Uint8Array(binary.length);
        for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
        return bytes;
    }

    const api = Object.freeze({
        invoke: (command) => call('core.invoke', { command }),
        app: Object.freeze({
            name: () => call('app.name'),
            version: () => call('app.version'),
            identifier: () => call('app.identifier'),
        }),
        dialog: Object.freeze({
            open: (options) => call('dialog.open', options),
            save: (options) => call('dialog.save', options),
            message: (message, options) => call('dialog.message', { ...options, message }),
        }),
        fs: Object.freeze({
            read_dir: (path) => call('fs.read_dir', { path }),
            read_file: (path) => call('fs.read_file', { path }).then(bytesOf),
            stat: (path) => call('fs.stat', { path }),
        }),
        path: Object.freeze({
            join: (...parts) => call('path.join', { parts }),
            basename: (path, suffix) => call('path.basename', { path, suffix }),
            dirname: (path) => call('path.dirname', { path }),
            extname: (path) => call('path.extname', { path }),
            normalize: (path) => call('path.normalize', { path }),
            resolve: (...parts) => call('path.resolve', { parts }),
        }),
        shell: Object.freeze({
            open: (url) => call('shell.open', { url }),
        }),
    });
    Object.defineProperty(window, 'meridDesktop', { value: api, enumerable: true });

    // A click on a target="_blank" anchor to a web, mail or telephone address opens in the
    // system's handler and the page stays where it is; every other click is the web view's.
    const externalPrefixes = ['http://', 'https://', 'mailto:', 'tel:'];
    window.addEventListener('click', (event) => {
        if (event.defaultPrevented) return;
        const anchor = event.composedPath().find((node) => node instanceof HTMLAnchorElement);
        if (!anchor || anchor.target !== '_blank') return;
        const href = anchor.href;
        if (!externalPrefixes.some((prefix) => href.startsWith(prefix) && href.length > prefix.length)) {
            return;
        }
        event.preventDefault();
        api.shell.open(href).catch((error) => console.warn('Could not open the link:', error.message));
    });
})();
