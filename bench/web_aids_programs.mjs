// @ts-check
// Long programs for the editor aids' benchmarks: a ΓΛΩΣΣΑ program made of repeated blocks of
// every kind, with literals and comments, indented carelessly as a pupil might leave it.

const BLOCK = [
    '! block {n}: a loop with a condition inside',
    'ΓΙΑ i ΑΠΟ 1 ΜΕΧΡΙ 10 ΜΕ_ΒΗΜΑ 2',
    '    ΑΝ (i mod 2 = 0) ΚΑΙ (x{n} > 1)   ΤΟΤΕ',
    'ΓΡΑΨΕ  \'Άρτιο: \' ,i , "<b> & \'\'"   ! σχόλιο',
    '  ΑΛΛΙΩΣ_ΑΝ i > 5 ΤΟΤΕ',
    '      x{n} <- Α_Τ(x{n} - i) div 2',
    'ΑΛΛΙΩΣ',
    '   ΟΣΟ x{n} < i ΕΠΑΝΑΛΑΒΕ',
    'x{n} <- x{n} + 1',
    '        ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ',
    '  ΤΕΛΟΣ_ΑΝ',
    'ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ',
    'ΕΠΙΛΕΞΕ x{n}',
    'ΠΕΡΙΠΤΩΣΗ 1, 2',
    '    ΓΡΑΨΕ π[ 1 , x{n} ]',
    'ΠΕΡΙΠΤΩΣΗ ΑΛΛΙΩΣ',
    '  ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ',
    '      ΔΙΑΒΑΣΕ x{n}',
    '  ΜΕΧΡΙΣ_ΟΤΟΥ x{n} >= 0',
    'ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ',
];

/**
 * A ΓΛΩΣΣΑ program of exactly `lines` lines (at least 8) that the formatter accepts.
 * @param {number} lines
 * @returns {string}
 */
export function generateProgram(lines) {
    const head = ['ΠΡΟΓΡΑΜΜΑ Μεγάλο', 'ΜΕΤΑΒΛΗΤΕΣ', 'ΑΚΕΡΑΙΕΣ: i, π[10, 10]', 'ΑΡΧΗ'];
    const tail = ['ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ'];
    const body = [];
    for (let n = 0; body.length + BLOCK.length <= lines - head.length - tail.length; n++) {
        for (const line of BLOCK) body.push(line.replaceAll('{n}', String(n)));
    }
    while (body.length < lines - head.length - tail.length) body.push('  x0 <- x0 + 1');
    return [...head, ...body, ...tail].join('\n');
}
