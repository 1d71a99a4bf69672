// Running programs on the workbench page as a pupil does: the Run button and its keys, answers
// in the console and from the input-data tab, errors, Stop and the console's limit.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { answer, consoleText, errorText, selectedCode, setCode, workbenchForTests, waitStatus, pressTool } from './workbench.mjs';

const bench = workbenchForTests();

/** @param {string} body statements of the program body, one per line */
const program = (body, declarations = 'ΑΚΕΡΑΙΕΣ: α, β, γ') =>
  `ΠΡΟΓΡΑΜΜΑ Δοκιμή\nΜΕΤΑΒΛΗΤΕΣ\n  ${declarations}\nΑΡΧΗ\n${body}\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n`;

test('a program runs from the button, Ctrl+Enter in the editor and F9 anywhere, formatted first', async () => {
  const page = await bench.open();
  // Typed without indentation: Run indents it before running.
  await setCode(page, 'ΠΡΟΓΡΑΜΜΑ Δοκιμή\nΑΡΧΗ\nΓΡΑΨΕ \'πρώτη\'\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n');
  await page.click('#run');
  await waitStatus(page, 'Ολοκληρώθηκε');
  assert.equal(await consoleText(page), 'πρώτη\n');
  assert.equal(
    await page.inputValue('#code'),
    "ΠΡΟΓΡΑΜΜΑ Δοκιμή\nΑΡΧΗ\n  ΓΡΑΨΕ 'πρώτη'\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n",
  );

  await setCode(page, program("  ΓΡΑΨΕ 'δεύτερη', 2 + 3"));
  await page.focus('#code');
  await page.keyboard.press('Control+Enter');
  await waitStatus(page, 'Ολοκληρώθηκε');
  assert.equal(await consoleText(page), 'δεύτερη5\n');

  await setCode(page, program("  ΓΡΑΨΕ 'τρίτη'"));
  await page.focus('#decimals');
  await page.keyboard.press('F9');
  await waitStatus(page, 'Ολοκληρώθηκε');
  assert.equal(await consoleText(page), 'τρίτη\n');
  assert.equal(await page.isDisabled('#stop'), true);
  assert.equal(await page.isDisabled('#run'), false);
  await page.close();
});

test('ΔΙΑΒΑΣΕ waits in the console; the answer is echoed on the prompt line exactly as typed', async () => {
  const page = await bench.open();
  await setCode(page, program("  ΓΡΑΨΕ 'Δώσε αριθμό: '\n  ΔΙΑΒΑΣΕ α\n  ΓΡΑΨΕ α * α"));
  await page.click('#run');
  await waitStatus(page, 'Αναμονή εισόδου');
  assert.equal(await page.isDisabled('#run'), true);
  assert.equal(await page.isEnabled('#stop'), true);
  const field = page.locator('#output .console-input');
  assert.equal(await field.evaluate((input) => input === document.activeElement), true);
  assert.equal(await field.getAttribute('aria-label'), 'Τιμή για τη ΔΙΑΒΑΣΕ');
  await page.keyboard.type(' 12');
  await page.keyboard.press('Enter');
  await waitStatus(page, 'Ολοκληρώθηκε');
  assert.equal(await consoleText(page), 'Δώσε αριθμό: 12\n144\n');
  assert.equal(await page.locator('#output .console-input').count(), 0);
  await page.close();
});

test('input data answer ΔΙΑΒΑΣΕ from the queue; unticked «Χρήση» and a bare ΔΙΑΒΑΣΕ use the console', async () => {
  const page = await bench.open();
  const readThree = program('  ΔΙΑΒΑΣΕ α\n  ΔΙΑΒΑΣΕ β\n  ΔΙΑΒΑΣΕ γ\n  ΓΡΑΨΕ α + β + γ');
  await setCode(page, readThree);
  await page.click('#tab-input');
  assert.equal(await page.isVisible('#input-data'), true);
  assert.equal(await page.isVisible('#code'), false);
  assert.equal(await page.textContent('#editor-hint'), 'Μία τιμή ανά γραμμή · Ctrl+Enter: εκτέλεση');
  await page.fill('#input-data', '1\n2\n');

  // Two queued values answer at once; the third is asked for.
  await page.keyboard.press('Control+Enter');
  await waitStatus(page, 'Αναμονή εισόδου');
  assert.equal(await consoleText(page), '1\n2\n');
  await answer(page, '3');
  await waitStatus(page, 'Ολοκληρώθηκε');
  assert.equal(await consoleText(page), '1\n2\n3\n6\n');

  // With «Χρήση» unticked the queue stays untouched.
  await page.uncheck('#use-input-file');
  await page.click('#run');
  await waitStatus(page, 'Αναμονή εισόδου');
  assert.equal(await consoleText(page), '');
  await answer(page, '10');
  await answer(page, '20');
  await answer(page, '30');
  await waitStatus(page, 'Ολοκληρώθηκε');
  assert.equal(await consoleText(page), '10\n20\n30\n60\n');

  // A bare ΔΙΑΒΑΣΕ waits for Enter even with values queued, and echoes what was typed.
  await page.check('#use-input-file');
  await page.click('#tab-code');
  await setCode(page, program("  ΔΙΑΒΑΣΕ\n  ΔΙΑΒΑΣΕ α\n  ΓΡΑΨΕ 'α=', α"));
  await page.click('#run');
  await waitStatus(page, 'Αναμονή εισόδου');
  assert.equal(await page.getAttribute('#output .console-input', 'aria-label'), 'Πάτησε Enter για συνέχεια');
  await answer(page, 'οκ');
  await waitStatus(page, 'Ολοκληρώθηκε');
  assert.equal(await consoleText(page), 'οκ\n1\nα=1\n');
  await page.close();
});

test('an error shows «Γραμμή n: …» and selects that line; a conversion error has no line', async () => {
  const page = await bench.open();
  await setCode(page, program("  ΓΡΑΨΕ 'πριν'\n  α <- β + 1\n  ΓΡΑΨΕ 'μετά'"));
  await page.click('#run');
  await waitStatus(page, 'Σφάλμα');
  assert.equal(await consoleText(page), 'πριν\n');
  assert.equal(
    await errorText(page),
    "Γραμμή 6: Η μεταβλητή 'β' χρησιμοποιήθηκε χωρίς πρώτα να έχει αρχικοποιηθεί",
  );
  assert.equal(await selectedCode(page), '  α <- β + 1');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'code');
  assert.equal(await page.textContent('#position'), 'Γρ. 6');

  await setCode(page, program('  ΔΙΑΒΑΣΕ α'));
  await page.click('#run');
  await answer(page, 'δύο');
  await waitStatus(page, 'Σφάλμα');
  assert.equal(
    await errorText(page),
    "Περίμενα να διαβάσω ακέραια τιμή στη μεταβλητή α αλλά έλαβα μη έγκυρη ακέραια τιμή 'δύο'",
  );

  // The next run hides the box again.
  await setCode(page, program("  ΓΡΑΨΕ 'εντάξει'"));
  await page.click('#run');
  await waitStatus(page, 'Ολοκληρώθηκε');
  assert.equal(await errorText(page), null);
  await page.close();
});

test('Stop ends an endless loop at once; editing the code or the input data ends a run too', async () => {
  const page = await bench.open();
  const endless = program("  α <- 0\n  ΟΣΟ α >= 0 ΕΠΑΝΑΛΑΒΕ\n    α <- (α + 1) MOD 7\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ");
  await setCode(page, endless);
  await page.click('#run');
  await waitStatus(page, 'Εκτέλεση…');
  await page.waitForTimeout(300);
  // The page stays responsive while the loop runs.
  await pressTool(page, 'theme-toggle');
  assert.equal(await page.getAttribute('html', 'data-theme'), 'dark');
  await page.click('#stop');
  await waitStatus(page, 'Διακόπηκε');
  assert.equal(await page.isDisabled('#stop'), true);
  assert.equal(await page.isEnabled('#glossa'), true);

  await page.click('#run');
  await waitStatus(page, 'Εκτέλεση…');
  await page.focus('#code');
  await page.keyboard.press('End');
  await page.keyboard.type(' ');
  await waitStatus(page, 'Διακόπηκε λόγω αλλαγής κώδικα');

  await setCode(page, program('  ΔΙΑΒΑΣΕ α'));
  await page.click('#run');
  await waitStatus(page, 'Αναμονή εισόδου');
  await page.click('#tab-input');
  await page.keyboard.type('5');
  await waitStatus(page, 'Διακόπηκε λόγω αλλαγής δεδομένων εισόδου');
  assert.equal(await page.locator('#output .console-input').count(), 0);
  await page.close();
});

test('a program that prints without end stops at the console limit with «Διακοπή»', async () => {
  const page = await bench.open();
  await setCode(page, program("  ΟΣΟ ΑΛΗΘΗΣ ΕΠΑΝΑΛΑΒΕ\n    ΓΡΑΨΕ 'γραμμή εξόδου της δοκιμής'\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ"));
  await page.click('#run');
  await waitStatus(page, 'Διακοπή');
  assert.equal(await errorText(page), 'Η έξοδος ξεπέρασε το όριο του 1.000.000 χαρακτήρων της οθόνης εκτέλεσης· η εκτέλεση σταμάτησε.');
  const length = (await consoleText(page)).length;
  // Checked before each piece: the console passes the limit by at most one line.
  assert.ok(length > 1000000 && length <= 1000000 + 'γραμμή εξόδου της δοκιμής\n'.length, String(length));
  assert.equal(await page.isDisabled('#stop'), true);
  await page.close();
});

test('decimals apply to the next run and Ψευδογλώσσα sections show in their colours', async () => {
  const page = await bench.open();
  await page.click('#pseudo');
  await setCode(page, 'Αλγόριθμος Μέσος\nΔεδομένα // α, β //\nμ ← (α + β) / 2\nΑποτελέσματα // μ //\nΤέλος Μέσος\n');
  await page.selectOption('#decimals', '2');
  await page.click('#tab-input');
  await page.fill('#input-data', '3\n4\n');
  await page.click('#run');
  await waitStatus(page, 'Ολοκληρώθηκε');
  assert.equal(await consoleText(page), 'Είσοδος δεδομένων:\nα = 3\nβ = 4\nΈξοδος αποτελεσμάτων:\nμ = 3.50\n');
  const classes = await page.evaluate(() =>
    [...document.querySelectorAll('#output .output-block > span')].map((span) => [span.className, span.textContent]),
  );
  assert.ok(classes.length > 0 && classes.every(([name]) => name === 'output-data' || name === 'output-results'));
  assert.deepEqual(
    classes.filter(([name]) => name === 'output-results').map(([, text]) => text).join(''),
    'Έξοδος αποτελεσμάτων:\nμ = 3.50\n',
  );
  await page.close();
});

test('Tab indents as typing does: two spaces, whole lines of a selection, and Undo takes it back', async () => {
  const page = await bench.open();
  await setCode(page, 'ΑΡΧΗ\nα <- 1\nβ <- 2\nΤΕΛΟΣ');
  await page.focus('#code');
  await page.keyboard.press('Escape'); // closes the completion list the paste opened
  assert.equal(await page.isHidden('#completion-list'), true);
  // Lines 2 and 3 selected, from inside the second to the start of the fourth.
  await page.evaluate(() => {
    const code = /** @type {HTMLTextAreaElement} */ (document.getElementById('code'));
    code.setSelectionRange(7, code.value.indexOf('ΤΕΛΟΣ'));
  });
  await page.keyboard.press('Tab');
  assert.equal(await page.inputValue('#code'), 'ΑΡΧΗ\n  α <- 1\n  β <- 2\nΤΕΛΟΣ');
  assert.equal(await selectedCode(page), '  α <- 1\n  β <- 2');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await page.inputValue('#code'), 'ΑΡΧΗ\nα <- 1\nβ <- 2\nΤΕΛΟΣ');
  await page.keyboard.press('Control+z');
  assert.equal(await page.inputValue('#code'), 'ΑΡΧΗ\n  α <- 1\n  β <- 2\nΤΕΛΟΣ');
  await page.keyboard.press('Control+z');
  assert.equal(await page.inputValue('#code'), 'ΑΡΧΗ\nα <- 1\nβ <- 2\nΤΕΛΟΣ');

  // Without a selection over lines: two spaces at the caret, which stays in the editor.
  await page.evaluate(() => /** @type {HTMLTextAreaElement} */ (document.getElementById('code')).setSelectionRange(5, 5));
  await page.keyboard.press('Tab');
  assert.equal(await page.inputValue('#code'), 'ΑΡΧΗ\n  α <- 1\nβ <- 2\nΤΕΛΟΣ');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'code');
  await page.close();
});

test('input data edited while paused feed the next ΔΙΑΒΑΣΕ from where the queue stood', async () => {
  const page = await bench.open();
  await setCode(page, program('  ΔΙΑΒΑΣΕ α\n  ΔΙΑΒΑΣΕ β\n  ΔΙΑΒΑΣΕ γ\n  ΓΡΑΨΕ α, β, γ'));
  await page.click('#tab-input');
  await page.fill('#input-data', '1\n2\n3\n');
  await page.click('#tab-code');
  await page.waitForFunction(() => document.querySelectorAll('#code-lines .gutter-row').length >= 9);
  await page.click('#code-lines .gutter-row[data-line="5"]');
  await page.click('#run');
  await waitStatus(page, 'Παύση στη γραμμή 6');
  await page.click('#tab-input');
  await page.fill('#input-data', '1\n8\n9\n');
  assert.equal(await page.textContent('#status'), 'Παύση στη γραμμή 6', 'editing while paused keeps the run');
  await page.uncheck('#use-input-file');
  await page.keyboard.press('F9');
  await waitStatus(page, 'Αναμονή εισόδου');
  await page.check('#use-input-file');
  await answer(page, '5');
  await waitStatus(page, 'Ολοκληρώθηκε');
  // α from the queue, β typed (the box was unticked), γ the value that now stands second.
  assert.equal(await consoleText(page), '1\n5\n8\n1 5 8\n');
  await page.close();
});
