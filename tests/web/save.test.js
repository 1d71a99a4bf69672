// Writing source files: names, bytes and the three ways of saving.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
    fileNameForDownload,
    suggestedFileName,
    encodeSource,
    saveSource,
    saveSourceTo,
    saveTableFile,
    BRIDGE_NAME,
    FILE_NAME_MESSAGE,
    SAVE_TOO_LARGE_MESSAGE,
} from '../../web/save.js';
import { decodeSource, joinSourceAndInput, splitSourceAndInput, MAX_SOURCE_BYTES } from '../../web/files.js';

test('the file-name message lists the nine characters', () => {
    assert.equal(
        FILE_NAME_MESSAGE,
        'Δώσε μόνο όνομα αρχείου, χωρίς διαδρομή ή τους χαρακτήρες \\ / : * ? " < > |.',
    );
});

test('fileNameForDownload trims, gives the extension and refuses forbidden characters', () => {
    const cases = [
        ['prog', '.vex', 'prog.vex'],
        ['prog.psg', '.vex', 'prog.vex'],
        ['prog.vex', '.psg', 'prog.psg'],
        ['notes.txt', '.vex', 'notes.txt.vex'],
        ['Prog.VEX', '.vex', 'Prog.VEX'],
        ['prog.PsG', '.vex', 'prog.vex'],
        ['  άσκηση 1  ', '.psg', 'άσκηση 1.psg'],
        ['a.vex.psg', '.vex', 'a.vex.vex'],
        ['', '.vex', null],
        [' \t ', '.vex', null],
    ];
    for (const [name, extension, expected] of cases) {
        assert.equal(fileNameForDownload(name, extension), expected, `${name} ${extension}`);
    }
    assert.equal(fileNameForDownload('prog'), 'prog.vex', 'the extension defaults to .vex');
    const refused = ['a\\b', 'dir/prog', 'C:prog', 'a*', 'a?', 'a"b', '<a', 'a>', 'a|b'];
    refused.push('a\u0000b', 'a\tb', 'a\u001fb', '\u001f', 'a\u007fb', 'a\u0085b');
    // Marks that turn the text's direction would make the name show what it is not.
    refused.push('exe\u202Egpj', 'a\u2066b\u2069', 'a\u200Fb');
    for (const name of refused) {
        const label = JSON.stringify(name);
        assert.throws(() => fileNameForDownload(name, '.vex'), { message: FILE_NAME_MESSAGE }, label);
    }
});

test('a suggested name is mended rather than refused', () => {
    const cases = [
        ['what?.vex', '.vex', 'what_.vex'],
        ['a:b.txt', '.vex', 'a_b.txt.vex'],
        ['ΑΣΚ|1*.psg', '.psg', 'ΑΣΚ_1_.psg'],
        ['x.psg', '.vex', 'x.vex'],
        ['???', '.vex', 'programma.vex'],
        ['::.psg', '.psg', 'algorithmos.psg'],
        ['', '.psg', 'algorithmos.psg'],
        ['programma.vex', '.vex', 'programma.vex'],
        ['exe\u202Egpj.vex', '.vex', 'exe_gpj.vex'],
    ];
    for (const [name, extension, expected] of cases) {
        assert.equal(suggestedFileName(name, extension), expected, `${name} ${extension}`);
    }
});

test('encodeSource writes FF FE, UTF-16LE code units and CR LF for every line end', () => {
    const expected = [
        0xff, 0xfe,
        0x91, 0x03, // Α
        0x0d, 0x00, 0x0a, 0x00,
        0x62, 0x00,
        0x0d, 0x00, 0x0a, 0x00,
        0x63, 0x00,
        0x0d, 0x00, 0x0a, 0x00,
        0x3d, 0xd8, 0x00, 0xde, // a character beyond the basic plane as a surrogate pair
        0x0d, 0x00, 0x0a, 0x00,
        0x0d, 0x00, 0x0a, 0x00,
    ];
    assert.deepEqual([...encodeSource('Α\nb\r\nc\r😀\n\r\n')], expected);
    assert.deepEqual([...encodeSource('')], [0xff, 0xfe]);
});

test('a saved file opens with the same code and input data', () => {
    const pairs = [
        // Halves of characters, as a paste may leave them, become U+FFFD so the file opens again.
        ['ΓΡΑΨΕ "\ud83d"\nΓΡΑΨΕ "\ude00x\ud83d"', ''],
        ['ΠΡΟΓΡΑΜΜΑ Α\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: χ\nΑΡΧΗ\n  ΔΙΑΒΑΣΕ χ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ', '5\n\n7\n'],
        ['ΑΛΓΟΡΙΘΜΟΣ Α\r\nΤέλος Α\r\n\r\n\r\n', ' 1 \r\n2'],
        ['ΓΡΑΨΕ "😀"\n\n', ''],
    ];
    for (const [code, input] of pairs) {
        const bytes = encodeSource(joinSourceAndInput(code, input));
        const text = decodeSource(bytes);
        assert.ok(!text.includes('\r'));
        const split = splitSourceAndInput(text);
        const lf = (s) => s.replace(/\r\n?/g, '\n');
        assert.equal(split.input, lf(input));
        const whole = lf(code).toWellFormed();
        assert.equal(split.code, input === '' ? whole : whole.replace(/\n+$/, ''));
    }
});

/**
 * A fake page environment that records what saving asks of it. Each way is present only when
 * given, so the order of preference can be checked.
 */
function fakeHost({ bridge, picker, promptAnswer } = {}) {
    const log = {
        invoked: [], pickerOptions: [], prompts: [], links: [], timers: [], revoked: [], blobs: [],
    };
    const host = { log };
    if (bridge) {
        host[BRIDGE_NAME] = {
            invoke(command, args) {
                log.invoked.push({ command, args });
                return bridge(args);
            },
        };
    }
    if (picker) {
        host.showSaveFilePicker = function (options) {
            assert.equal(this, host, 'the picker is called on the window');
            log.pickerOptions.push(options);
            return picker(options);
        };
    }
    host.prompt = (message, value) => {
        log.prompts.push({ message, value });
        return promptAnswer;
    };
    host.Blob = class extends Blob {
        constructor(parts, options) {
            super(parts, options);
            log.blobs.push(this);
        }
    };
    host.URL = {
        createObjectURL: (blob) => `blob:${log.blobs.indexOf(blob)}`,
        revokeObjectURL: (url) => log.revoked.push(url),
    };
    host.setTimeout = (callback, ms) => log.timers.push({ callback, ms });
    const body = { children: [], append: (el) => body.children.push(el) };
    host.document = {
        body,
        createElement(tag) {
            const link = {
                tag,
                clicks: 0,
                click() {
                    this.clicks++;
                    this.inDocument = body.children.includes(this);
                },
                remove() {
                    body.children.splice(body.children.indexOf(this), 1);
                },
            };
            log.links.push(link);
            return link;
        },
    };
    return host;
}

const neverCalled = () => assert.fail('a later way of saving was used');

test('under the desktop host the save command gets the cleaned name, the extension and the bytes', async () => {
    const host = fakeHost({ bridge: async () => 'λύση.psg', picker: neverCalled });
    const name = await saveSource('ΑΛΓΟΡΙΘΜΟΣ Α\nΤέλος Α', 'άσκηση?.txt', host, '.psg');
    assert.equal(name, 'λύση.psg');
    assert.equal(host.log.invoked.length, 1);
    const { command, args } = host.log.invoked[0];
    assert.equal(command, 'save_source_native');
    assert.deepEqual(Object.keys(args).sort(), ['bytes', 'extension', 'suggestedName']);
    assert.equal(args.suggestedName, 'άσκηση_.txt.psg');
    assert.equal(args.extension, '.psg');
    assert.ok(Array.isArray(args.bytes), 'bytes travel as a plain list of numbers');
    assert.deepEqual(args.bytes, [...encodeSource('ΑΛΓΟΡΙΘΜΟΣ Α\r\nΤέλος Α')]);
    assert.equal(host.log.prompts.length, 0);
});

test('the save command: a cancelled dialog gives null, a failure keeps its message', async () => {
    assert.equal(await saveSource('a', 'p.vex', fakeHost({ bridge: async () => null })), null);
    const failing = fakeHost({ bridge: () => Promise.reject('Permission denied (os error 13)') });
    await assert.rejects(saveSource('a', 'p.vex', failing), { message: 'Permission denied (os error 13)' });
    // A bridge without invoke is not the host's: the next way is used.
    const host = fakeHost({
        picker: async () => {
            throw new DOMException('no', 'AbortError');
        },
    });
    host[BRIDGE_NAME] = { invoke: 'nothing' };
    assert.equal(await saveSource('a', 'p.vex', host), null);
    assert.equal(host.log.pickerOptions.length, 1);
});

/** A picker that answers with a handle whose writable records or fails as told. */
function pickerWith({ failWrite, failClose, failAbort } = {}) {
    const file = { written: [], closed: false, aborted: false };
    const picker = async () => ({
        name: 'chosen.vex',
        async createWritable() {
            return {
                async write(data) {
                    if (failWrite) throw new Error('disk full');
                    file.written.push(data);
                },
                async close() {
                    if (failClose) throw new Error('close failed');
                    file.closed = true;
                },
                async abort() {
                    file.aborted = true;
                    if (failAbort) throw new Error('abort failed');
                },
            };
        },
    });
    return { picker, file };
}

test('in a browser with a save-file picker the bytes are written to the chosen file', async () => {
    const { picker, file } = pickerWith();
    const host = fakeHost({ picker });
    assert.equal(await saveSource('ΓΡΑΨΕ 1\n', 'what:.vex', host, '.vex'), 'chosen.vex');
    assert.deepEqual(host.log.pickerOptions, [
        {
            suggestedName: 'what_.vex',
            types: [{ description: 'Πρόγραμμα ΓΛΩΣΣΑΣ', accept: { 'text/plain': ['.vex'] } }],
        },
    ]);
    assert.deepEqual([...file.written[0]], [...encodeSource('ΓΡΑΨΕ 1\n')]);
    assert.ok(file.closed && !file.aborted);

    const psg = fakeHost({ picker: pickerWith().picker });
    await saveSource('', 'algorithmos.psg', psg, '.psg');
    assert.equal(psg.log.pickerOptions[0].types[0].description, 'Αλγόριθμος Ψευδογλώσσας');
    assert.deepEqual(psg.log.pickerOptions[0].types[0].accept, { 'text/plain': ['.psg'] });
});

test('the picker: cancelling gives null; other failures reach the caller, abandoning the write', async () => {
    const failWith = (name) => async () => {
        throw new DOMException('picker failed', name);
    };
    const cancel = fakeHost({ picker: failWith('AbortError') });
    assert.equal(await saveSource('a', 'p.vex', cancel), null);

    const refused = fakeHost({ picker: failWith('SecurityError') });
    await assert.rejects(saveSource('a', 'p.vex', refused), { name: 'SecurityError' });

    // A failed write is a Greek sentence naming the file, with the browser's reason.
    for (const [failure, reason] of [
        [{ failWrite: true }, 'disk full'],
        [{ failClose: true }, 'close failed'],
        [{ failWrite: true, failAbort: true }, 'disk full'],
    ]) {
        const { picker, file } = pickerWith(failure);
        const message = `Το αρχείο «chosen.vex» δεν αποθηκεύτηκε: σφάλμα του περιηγητή (${reason}).`;
        await assert.rejects(saveSource('a', 'p.vex', fakeHost({ picker })), { message }, JSON.stringify(failure));
        assert.ok(file.aborted, 'the write is abandoned');
    }
});

test('saving again writes the same file in place; saving as always asks', async () => {
    // The desktop host: the number of the window's file goes back with the next save.
    const answers = [{ name: 'askisi.vex', file: 3 }, { name: 'askisi.vex', file: 3 }, { name: 'neo.vex', file: 4 }];
    const host = fakeHost({ bridge: async () => answers.shift() });
    const first = await saveSourceTo('a', 'p.vex', host, '.vex');
    assert.deepEqual(first, { name: 'askisi.vex', target: 3 });
    await saveSourceTo('b', 'askisi.vex', host, '.vex', { target: first.target });
    const as = await saveSourceTo('c', 'askisi.vex', host, '.vex', { target: first.target, ask: true });
    assert.deepEqual(as, { name: 'neo.vex', target: 4 });
    assert.deepEqual(
        host.log.invoked.map(({ args }) => [args.file, args.ask]),
        [[undefined, undefined], [3, undefined], [3, true]],
    );

    // A browser with a picker: its handle is written again without showing the picker.
    const { picker, file } = pickerWith();
    const browser = fakeHost({ picker });
    const saved = await saveSourceTo('x', 'p.vex', browser, '.vex');
    assert.equal(saved?.name, 'chosen.vex');
    const again = await saveSourceTo('y', 'p.vex', browser, '.vex', { target: saved?.target });
    assert.equal(again?.target, saved?.target);
    assert.equal(browser.log.pickerOptions.length, 1, 'the picker is shown once');
    assert.deepEqual([...file.written[1]], [...encodeSource('y')]);
    await saveSourceTo('z', 'p.vex', browser, '.vex', { target: saved?.target, ask: true });
    assert.equal(browser.log.pickerOptions.length, 2, 'saving as shows the picker again');

    // A handle that fails in place: the sentence says the old file is untouched.
    const failing = pickerWith({ failWrite: true });
    const handle = await failing.picker();
    await assert.rejects(saveSourceTo('a', 'p.vex', fakeHost({}), '.vex', { target: handle }), {
        message: 'Το αρχείο «chosen.vex» δεν αποθηκεύτηκε: σφάλμα του περιηγητή (disk full). ' +
            'Το αρχείο που υπήρχε έμεινε όπως ήταν.',
    });

    // A download cannot be written again: it has no target.
    assert.deepEqual(await saveSourceTo('a', 'p.vex', fakeHost({ promptAnswer: 'x' })), { name: 'x.vex', target: null });
});

test('without a picker the name is asked for and the bytes are downloaded', async () => {
    const host = fakeHost({ promptAnswer: '  notes.txt ' });
    assert.equal(await saveSource('ΓΡΑΨΕ 1', 'a?b.psg', host, '.vex'), 'notes.txt.vex');
    assert.deepEqual(host.log.prompts, [{ message: 'Αποθήκευση ως\nΌνομα αρχείου (.vex):', value: 'a_b.vex' }]);

    const [link] = host.log.links;
    assert.equal(link.tag, 'a');
    assert.equal(link.download, 'notes.txt.vex');
    assert.equal(link.href, 'blob:0');
    assert.equal(link.clicks, 1);
    assert.ok(link.inDocument, 'the link is in the document when clicked');
    assert.equal(host.document.body.children.length, 0, 'and removed afterwards');

    const [blob] = host.log.blobs;
    assert.equal(blob.type, 'application/octet-stream');
    assert.deepEqual([...new Uint8Array(await blob.arrayBuffer())], [...encodeSource('ΓΡΑΨΕ 1')]);

    // The object is released only later, when the download has had time to read it.
    assert.deepEqual(host.log.revoked, []);
    assert.equal(host.log.timers.length, 1);
    assert.equal(host.log.timers[0].ms, 1000);
    host.log.timers[0].callback();
    assert.deepEqual(host.log.revoked, ['blob:0']);
});

test('the prompt: cancel and an empty name save nothing; a forbidden character is refused', async () => {
    for (const answer of [null, '', '   ']) {
        const host = fakeHost({ promptAnswer: answer });
        assert.equal(await saveSource('a', 'p.vex', host), null, JSON.stringify(answer));
        assert.equal(host.log.links.length, 0);
    }
    const host = fakeHost({ promptAnswer: 'dir/prog' });
    await assert.rejects(saveSource('a', 'p.vex', host), { message: FILE_NAME_MESSAGE });
    assert.equal(host.log.links.length, 0);
});

test('a file over 2 MiB is refused before anything is asked', async () => {
    // Two bytes of mark plus two per code unit: this text encodes to exactly 2 MiB.
    const fits = 'a'.repeat((MAX_SOURCE_BYTES - 2) / 2);
    const host = fakeHost({ bridge: async (args) => `${args.bytes.length}` });
    assert.equal(await saveSource(fits, 'p.vex', host), String(MAX_SOURCE_BYTES));

    // A line end grows by one code unit when written as CR LF.
    for (const text of [fits + 'a', fits.slice(1) + '\n']) {
        const refused = fakeHost({ bridge: neverCalled, picker: neverCalled, promptAnswer: 'x' });
        await assert.rejects(saveSource(text, 'p.vex', refused), { message: SAVE_TOO_LARGE_MESSAGE });
        assert.equal(refused.log.prompts.length, 0);
    }
});

test('the trace table goes to a new file each time: the host asks with its CSV filter, else the picker, else a download', async () => {
    const csv = new TextEncoder().encode('\uFEFFΓραμμή,Συνθήκη,Έξοδος\r\n');
    const name = 'Βήματα_πίνακας_τιμών.csv';

    const desktop = fakeHost({ bridge: async () => ({ name: 'πίνακας.csv', file: 7 }), picker: neverCalled });
    assert.equal(await saveTableFile(csv, name, desktop), 'πίνακας.csv');
    const { command, args } = desktop.log.invoked[0];
    assert.equal(command, 'save_source_native');
    assert.deepEqual(args, { suggestedName: name, extension: '.csv', bytes: [...csv], ask: true });
    assert.equal(await saveTableFile(csv, name, fakeHost({ bridge: async () => null })), null, 'a cancelled dialog');
    await assert.rejects(saveTableFile(csv, name, fakeHost({ bridge: () => Promise.reject('όχι') })), { message: 'όχι' });

    const { picker, file } = pickerWith();
    const browser = fakeHost({ picker });
    assert.equal(await saveTableFile(csv, name, browser), 'chosen.vex');
    assert.deepEqual(browser.log.pickerOptions, [
        { suggestedName: name, types: [{ description: 'Πίνακας τιμών (CSV)', accept: { 'text/csv': ['.csv'] } }] },
    ]);
    assert.deepEqual([...file.written[0]], [...csv]);
    const cancelled = fakeHost({ picker: async () => { throw new DOMException('no', 'AbortError'); } });
    assert.equal(await saveTableFile(csv, name, cancelled), null);

    // Without a picker nothing is asked: the download takes the offered name.
    const plain = fakeHost({ promptAnswer: 'never asked' });
    assert.equal(await saveTableFile(csv, name, plain), name);
    assert.deepEqual(plain.log.prompts, []);
    const [link] = plain.log.links;
    assert.equal(link.download, name);
    assert.equal(link.clicks, 1);
    const [blob] = plain.log.blobs;
    assert.equal(blob.type, 'text/csv;charset=utf-8');
    assert.deepEqual([...new Uint8Array(await blob.arrayBuffer())], [...csv]);
});
