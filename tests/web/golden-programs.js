// @ts-check
// The programs of the golden case files, with the language each is written in, so that the page
// modules can be tried on every program the core is tested with.

import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

const FOLDER = new URL('../programs/', import.meta.url);

/**
 * @typedef {{ file: string, name: string, mode: 'glossa' | 'pseudo', text: string }} GoldenProgram
 */

/**
 * Every "--- program" section of tests/programs/*.cases. A case is Ψευδογλώσσα when its file
 * name ends in .psg or its arguments ask for --mode pseudo; otherwise ΓΛΩΣΣΑ.
 * @returns {GoldenProgram[]}
 */
export function goldenPrograms() {
    /** @type {GoldenProgram[]} */
    const programs = [];
    const folder = FOLDER.pathname;
    for (const file of readdirSync(folder).filter((f) => f.endsWith('.cases')).sort()) {
        const lines = readFileSync(join(folder, file), 'utf8').split('\n');
        /** @type {{ name: string, sections: Map<string, string[]>, fileName: string } | null} */
        let current = null;
        /** @type {string[] | null} */
        let section = null;
        const finish = () => {
            if (!current || !current.sections.has('program')) return;
            const body = [...(current.sections.get('program') ?? [])];
            while (body.length > 0 && body[body.length - 1] === '') body.pop();
            const args = (current.sections.get('args') ?? []).join('\n');
            // The name may also stand on the line after "--- file".
            const fileName = current.sections.get('file')?.find((l) => l.trim() !== '') ?? current.fileName;
            const pseudo = /\.psg$/i.test(fileName.trim()) || /--mode\s+pseudo/.test(args);
            programs.push({
                file, name: current.name, mode: pseudo ? 'pseudo' : 'glossa',
                text: body.length > 0 ? body.join('\n') + '\n' : '',
            });
        };
        for (const line of lines) {
            if (line.startsWith('=== ')) {
                finish();
                current = { name: line.slice(4).trim(), sections: new Map(), fileName: 'case.vex' };
                section = null;
            } else if (line.startsWith('--- ') && current) {
                const [kind, ...rest] = line.slice(4).trim().split(' ');
                section = [];
                current.sections.set(kind, section);
                if (kind === 'file' && rest.length > 0) {
                    current.fileName = rest.join(' ');
                    section = null;
                }
            } else if (section) {
                section.push(line);
            }
        }
        finish();
    }
    return programs;
}
