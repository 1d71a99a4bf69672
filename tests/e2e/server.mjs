// A static server for the browser tests and benchmarks: build/web at the root (the page modules
// also straight from web/ until they have been copied there), the test harness under /harness/
// and the benchmark page under /bench/, with the page's
// Content-Security-Policy on every answer, so the core must run without generated code.
//
// Prefixes that make a run fail to load, for the tests of those failures:
//   /no-core/...    the same tree, without core/ (the core cannot be imported)
//   /no-wasm/...    the same tree, without the .wasm file
//   /no-worker/...  the same tree, without worker.js
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const ROOT = resolve(fileURLToPath(new URL('../..', import.meta.url)));

export const POLICY =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self'; style-src 'self'; " +
    "img-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

const TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.css': 'text/css; charset=utf-8',
    '.json': 'application/json',
};

const FAULTS = {
    '/no-core': (path) => path.startsWith('/core/'),
    '/no-wasm': (path) => path.endsWith('.wasm'),
    '/no-worker': (path) => path === '/worker.js',
};

/** The file for a URL path, or null. */
async function fileFor(path) {
    const mounts = path.startsWith('/harness/')
        ? [[join(ROOT, 'tests/e2e/harness'), path.slice('/harness'.length)]]
        : path.startsWith('/bench/')
            ? [[join(ROOT, 'bench/web'), path.slice('/bench'.length)]]
            : [[join(ROOT, 'build/web'), path], [join(ROOT, 'web'), path]];
    for (const [dir, rest] of mounts) {
        const file = normalize(join(dir, rest));
        if (!file.startsWith(dir + sep)) return null;
        try {
            return { file, body: await readFile(file) };
        } catch {
            // not in this folder
        }
    }
    return null;
}

/** Starts the server on a free port; resolves to { url, close }. */
export function startServer() {
    const server = createServer(async (request, response) => {
        let path = decodeURIComponent(new URL(request.url ?? '/', 'http://x').pathname);
        const fault = Object.keys(FAULTS).find((prefix) => path.startsWith(prefix + '/'));
        if (fault) path = path.slice(fault.length);
        if (path.endsWith('/')) path += 'index.html';
        const found = fault && FAULTS[fault](path) ? null : await fileFor(path);
        if (!found) {
            response.writeHead(404, { 'Content-Type': 'text/plain' });
            response.end('not found');
            return;
        }
        response.writeHead(200, {
            'Content-Type': TYPES[extname(found.file)] ?? 'application/octet-stream',
            'Content-Security-Policy': POLICY,
            'Cache-Control': 'no-store',
        });
        response.end(found.body);
    });
    return new Promise((resolveStart) => {
        server.listen(0, '127.0.0.1', () => {
            const { port } = /** @type {import('node:net').AddressInfo} */ (server.address());
            resolveStart({ url: `http://127.0.0.1:${port}`, close: () => new Promise((done) => server.close(done)) });
        });
    });
}
