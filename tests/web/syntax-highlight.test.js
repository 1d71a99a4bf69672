// @ts-check
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { highlightHtml } from '../../web/syntax-highlight.js';
import { GLOSSA_WORDS, PSEUDO_WORDS, COMMON_WORDS } from '../../web/words.js';

const kw = (/** @type {string} */ s) => `<span class="syn-keyword">${s}</span>`;
const str = (/** @type {string} */ s) => `<span class="syn-string">${s}</span>`;
const com = (/** @type {string} */ s) => `<span class="syn-comment">${s}</span>`;

test('keywords, literals and comments in both languages', () => {
    const cases = [
        // [mode, text, expected markup without the final line end]
        ['glossa', 'ΑΝ x ΤΟΤΕ', `${kw('ΑΝ')} x ${kw('ΤΟΤΕ')}`],
        ['glossa', 'αν άν Αν', `${kw('αν')} ${kw('άν')} ${kw('Αν')}`],
        ['glossa', "ΓΡΑΨΕ 'ΑΝ' ! ΑΝ\nΑΝ", `${kw('ΓΡΑΨΕ')} ${str('&#39;ΑΝ&#39;')} ${com('! ΑΝ')}\n${kw('ΑΝ')}`],
        ['glossa', "'It''s' x", `${str('&#39;It&#39;&#39;s&#39;')} x`],
        ['glossa', '"say ""hi""" x', `${str('&quot;say &quot;&quot;hi&quot;&quot;&quot;')} x`],
        // An unclosed literal colours to the end of its line only.
        ['glossa', "'abc ΑΝ\nΑΝ 'x'", `${str('&#39;abc ΑΝ')}\n${kw('ΑΝ')} ${str('&#39;x&#39;')}`],
        ['glossa', '"a \'b" \'c "d\'', `${str('&quot;a &#39;b&quot;')} ${str('&#39;c &quot;d&#39;')}`],
        ['glossa', "! it's a comment\nx", `${com('! it&#39;s a comment')}\nx`],
        ['glossa', "'a ! b' c", `${str('&#39;a ! b&#39;')} c`],
        ['glossa', 'ΑΝΑ Α1 ΑΝ_ Τ_Α DIV Div mod ε', `ΑΝΑ Α1 ΑΝ_ ${kw('Τ_Α')} ${kw('DIV')} ${kw('Div')} ${kw('mod')} ${kw('ε')}`],
        ['glossa', 'x1ΑΝ 2ΑΝ', `x1ΑΝ 2${kw('ΑΝ')}`],
        // "//" is a comment in Ψευδογλώσσα only; in ΓΛΩΣΣΑ the words after it are scanned.
        ['pseudo', 'Δεδομένα // α, ή //', `${kw('Δεδομένα')} ${com('// α, ή //')}`],
        ['glossa', 'Δεδομένα // α, ή //', `Δεδομένα // α, ${kw('ή')} //`],
        ['pseudo', 'x / 2 ! σ', `x / 2 ${com('! σ')}`],
        ['pseudo', 'Αλγόριθμος ΠΡΟΓΡΑΜΜΑ', `${kw('Αλγόριθμος')} ΠΡΟΓΡΑΜΜΑ`],
        ['glossa', 'Αλγόριθμος ΠΡΟΓΡΑΜΜΑ', `Αλγόριθμος ${kw('ΠΡΟΓΡΑΜΜΑ')}`],
        // Any other mode reads as ΓΛΩΣΣΑ.
        ['basic', 'ΠΡΟΓΡΑΜΜΑ // x', `${kw('ΠΡΟΓΡΑΜΜΑ')} // x`],
        // A decomposed accent does not split a word.
        ['pseudo', 'α\u0301ν', kw('α\u0301ν')],
    ];
    for (const [mode, text, expected] of cases) {
        assert.equal(highlightHtml(text, mode), expected + '\n', `${mode}: ${JSON.stringify(text)}`);
    }
});

test('every word of both lists is a keyword in its own language, in any case', () => {
    for (const [mode, words] of /** @type {const} */ ([['glossa', GLOSSA_WORDS], ['pseudo', PSEUDO_WORDS]])) {
        for (const word of [...words, ...COMMON_WORDS]) {
            for (const spelling of [word, word.toLowerCase(), word.toUpperCase()]) {
                assert.equal(highlightHtml(spelling, mode), kw(spelling) + '\n', `${mode}: ${spelling}`);
            }
        }
    }
});

test('markup characters are escaped everywhere and the text survives the markup', () => {
    const text = 'x <- 1 & y > 2 "<b>" \'&amp;\' ! <script>\n<i>&lt;';
    const html = highlightHtml(text, 'pseudo');
    assert.doesNotMatch(html.replace(/<\/?span( class="syn-(keyword|string|comment)")?>/g, ''), /[<>"']/);
    const decoded = html
        .replace(/<\/?span[^>]*>/g, '')
        .replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&#39;/g, "'")
        .replace(/&amp;/g, '&');
    assert.equal(decoded, text + '\n');
});

test('the overlay ends with one line end more than the text', () => {
    assert.equal(highlightHtml('', 'glossa'), '\n');
    assert.equal(highlightHtml('x\n', 'glossa'), 'x\n\n');
});
