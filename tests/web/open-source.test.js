// Where an opened file comes from: the host's records and its open command.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sourceFromHost, pickWithHost, decodeBase64, OPEN_COMMAND } from '../../web/open-source.js';
import { BRIDGE_NAME } from '../../web/save.js';

test("the host's record becomes a source; a file it could not read fails when read", async () => {
    const bytes = [0xff, 0xfe, 0xa0, 0x03, 0x0a, 0x00, 0x00, 0xff];
    const data = Buffer.from(bytes).toString('base64');
    const source = sourceFromHost({ name: 'άσκηση.vex', size: 8, file: 2, data });
    assert.equal(source.name, 'άσκηση.vex');
    assert.equal(source.size, 8);
    assert.equal(source.target, 2);
    assert.deepEqual([...(await source.read())], bytes);
    assert.deepEqual([...decodeBase64('')], []);

    for (const record of [
        { name: 'a.vex', size: 0, file: 1 },
        { name: 'big.vex', size: 3e6, file: 1 },
    ]) {
        await assert.rejects(sourceFromHost(record).read(), undefined, JSON.stringify(record));
    }
    assert.equal(sourceFromHost({ name: 'a.vex', size: 1, file: 0, data: 'YQ==' }).target, null);
});

test('the open command: the current file goes along, a cancel gives null, no host gives undefined', async () => {
    const calls = [];
    const answers = [null, { name: 'b.psg', size: 1, file: 5, data: 'YQ==' }];
    const host = { [BRIDGE_NAME]: { invoke: async (name, args) => (calls.push([name, args]), answers.shift()) } };
    assert.equal(await pickWithHost(host, 3), null);
    const picked = await pickWithHost(host, null);
    assert.equal(picked?.name, 'b.psg');
    assert.equal(picked?.target, 5);
    assert.deepEqual(calls, [[OPEN_COMMAND, { file: 3 }], [OPEN_COMMAND, {}]]);
    assert.equal(pickWithHost({}, null), undefined);
});
