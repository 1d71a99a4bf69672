// @ts-check
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { formatSpacing } from '../../web/spacing.js';

test('blanks within a line', () => {
    const cases = [
        // [trimmed line, expected]
        ["ΓΡΑΨΕ  'a  b' ,x   ! σχόλιο", "ΓΡΑΨΕ 'a  b', x ! σχόλιο"],
        ['Α_Τ (x)', 'Α_Τ(x)'],
        ['π [ 1 ]', 'π[ 1]'],
        ['f( x )', 'f( x )'],
        ['α,β', 'α, β'],
        ['f(a, )', 'f(a,)'],
        ['π[1 ,2 ]', 'π[1, 2]'],
        ['α ,  ,β', 'α,, β'],
        ['x,! σχόλιο', 'x, ! σχόλιο'],
        ['x\t:=\u00a0\u00a0 y  +   1', 'x := y + 1'],
        // Operators get no spaces added: runs are only shortened.
        ['x<-y+1', 'x<-y+1'],
        ['ΑΝ (x > 1) ΤΟΤΕ', 'ΑΝ(x > 1) ΤΟΤΕ'],
        // Other Unicode spaces are not blanks of the language and stay as written.
        ['α\u2003β', 'α\u2003β'],
    ];
    for (const [line, expected] of cases) assert.equal(formatSpacing(line), expected, JSON.stringify(line));
});

test('literals and comments are copied untouched', () => {
    const cases = [
        ['!   only  a  comment ,  here', '!   only  a  comment ,  here'],
        ['ΓΡΑΨΕ "x ! y"  ,   \'a ,b\'', 'ΓΡΑΨΕ "x ! y", \'a ,b\''],
        ["ΓΡΑΨΕ 'It''s  ,  ok' , 1", "ΓΡΑΨΕ 'It''s  ,  ok', 1"],
        ['ΓΡΑΨΕ "a \'  b"  ,  2', 'ΓΡΑΨΕ "a \'  b", 2'],
        // A literal left open runs to the end of the line, comment sign included.
        ["ΓΡΑΨΕ  'open  ,  ! not a comment", "ΓΡΑΨΕ 'open  ,  ! not a comment"],
        ['x   !   σχόλιο  με   κενά  \t', 'x !   σχόλιο  με   κενά'],
    ];
    for (const [line, expected] of cases) assert.equal(formatSpacing(line), expected, JSON.stringify(line));
});

test('spacing a spaced line again changes nothing', () => {
    const lines = ['ΓΡΑΨΕ  \'a\' ,  π [ 1 , 2 ] ,f ( x , )  ! σ ,  χ', 'α , β ,γ', 'x , ', 'Α_Μ ( ( 1 ) ) ,[ ]'];
    for (const line of lines) {
        const once = formatSpacing(line.trim());
        assert.equal(formatSpacing(once), once, JSON.stringify(line));
    }
});
