// Changing a value while a run is paused, as a pupil does it in the variables panel: the run
// reads the text as a ΔΙΑΒΑΣΕ answer, refuses a wrong one with the same message, and goes on
// with the new value.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { consoleText, setCode, variableRows, waitStatus, workbenchForTests } from './workbench.mjs';

const bench = workbenchForTests();

const PROGRAM = [
  'ΠΡΟΓΡΑΜΜΑ Τιμή',
  'ΣΤΑΘΕΡΕΣ',
  '  Μ = 3',
  'ΜΕΤΑΒΛΗΤΕΣ',
  '  ΑΚΕΡΑΙΕΣ: ν, Α[2]',
  'ΑΡΧΗ',
  '  ν <- 5',
  '  Α[1] <- ν', //                   8: the breakpoint
  '  ΓΡΑΨΕ ν * 2, Α[1] + 1, Α[2] + Μ',
  'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ',
].join('\n');

/**
 * The value cell of a row by its name.
 * @param {import('playwright-core').Page} page
 * @param {string} name
 */
function valueCell(page, name) {
  return page.locator(`#variables-body td.variables-name:text-is("${name}") + td.variables-value`);
}

test('a value changed at a pause is what the run goes on with; a wrong one is refused with its message', async () => {
  const page = await bench.open();
  await setCode(page, PROGRAM);
  await page.waitForFunction(() => document.querySelectorAll('#code-lines .gutter-row').length === 10);
  await page.click('#code-lines .gutter-row[data-line="7"]');
  await page.click('#run');
  await waitStatus(page, 'Παύση στη γραμμή 8');
  assert.deepEqual(await variableRows(page), [['Μ', '3'], ['ν', '5'], ['▾ Α[2]', ''], ['Α[1]', ''], ['Α[2]', '']]);

  // A double press opens the field with the value; a wrong text is refused beside the row.
  const field = page.locator('#variables-body input.variables-input');
  const note = page.locator('#value-note');
  await valueCell(page, 'ν').dblclick();
  assert.equal(await field.getAttribute('aria-label'), 'Νέα τιμή για ν');
  assert.equal(await field.inputValue(), '5');
  assert.equal(await field.evaluate((input) => input === document.activeElement), true);
  await field.fill('5,5');
  await field.press('Enter');
  await page.waitForFunction(() => document.getElementById('value-note')?.matches(':popover-open'));
  assert.equal(await note.textContent(), "Περίμενα να διαβάσω ακέραια τιμή στη μεταβλητή ν αλλά έλαβα μη έγκυρη ακέραια τιμή '5,5'");
  assert.equal(await field.getAttribute('aria-invalid'), 'true');
  assert.equal(await field.getAttribute('aria-describedby'), 'value-note');
  // Escape leaves the value as it was and gives the keyboard back to the cell.
  await field.press('Escape');
  assert.equal(await field.count(), 0);
  assert.equal(await note.evaluate((box) => box.matches(':popover-open')), false);
  assert.equal(await valueCell(page, 'ν').evaluate((td) => td === document.activeElement), true);
  assert.deepEqual((await variableRows(page))[1], ['ν', '5']);
  assert.equal(await page.textContent('#status'), 'Παύση στη γραμμή 8');

  // From the keyboard: Enter opens the field, Enter gives the value, marked as changed at once.
  await page.keyboard.press('Enter');
  await field.fill(' 21 ');
  await field.press('Enter');
  await page.waitForFunction(() => !document.querySelector('#variables-body input'));
  assert.deepEqual((await variableRows(page))[1], ['ν', '21', 'changed']);
  assert.equal(await valueCell(page, 'ν').evaluate((td) => td === document.activeElement), true);

  // An element never assigned, reached with the keyboard, given a value with F2.
  await valueCell(page, 'Α[2]').focus();
  await page.keyboard.press('F2');
  assert.equal(await field.getAttribute('aria-label'), 'Νέα τιμή για Α[2]');
  await page.keyboard.type('4');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => !document.querySelector('#variables-body input'));
  assert.deepEqual((await variableRows(page)).slice(2), [['▾ Α[2]', '', 'changed'], ['Α[1]', ''], ['Α[2]', '4', 'changed']]);

  // A constant keeps its value: no field opens, only its popover.
  const popoverOpen = () => page.locator('#value-popover').evaluate((box) => box.matches(':popover-open'));
  await valueCell(page, 'Μ').dblclick();
  assert.equal(await field.count(), 0);
  assert.equal(await popoverOpen(), true);
  await page.keyboard.press('Escape');

  // A single press still shows the whole value.
  await valueCell(page, 'ν').click();
  assert.equal(await popoverOpen(), true);
  assert.equal(await field.count(), 0);
  await page.keyboard.press('Escape');

  // The next step shows the new value at work, and marks only what the step changed; the output
  // follows the new values.
  await page.keyboard.press('F7');
  await waitStatus(page, 'Παύση στη γραμμή 9');
  assert.deepEqual((await variableRows(page)).slice(1), [['ν', '21'], ['▾ Α[2]', '', 'changed'], ['Α[1]', '21', 'changed'], ['Α[2]', '4']]);
  await page.keyboard.press('F9');
  await waitStatus(page, 'Ολοκληρώθηκε');
  assert.equal(await consoleText(page), '42 22 7\n');

  // Once the run has ended the values are only shown.
  await valueCell(page, 'ν').dblclick();
  assert.equal(await field.count(), 0);
  await page.keyboard.press('Escape');
  await page.close();
});

test('a text typed in the field goes to the run when the pupil steps on without pressing Enter', async () => {
  const page = await bench.open();
  await setCode(page, PROGRAM);
  await page.click('#step-into');
  await waitStatus(page, 'Παύση στη γραμμή 1');
  await page.keyboard.press('F7');
  await waitStatus(page, 'Παύση στη γραμμή 7');
  await page.keyboard.press('F7');
  await waitStatus(page, 'Παύση στη γραμμή 8');
  await valueCell(page, 'ν').dblclick();
  await page.locator('#variables-body input.variables-input').fill('-1');
  await page.keyboard.press('F7');
  await waitStatus(page, 'Παύση στη γραμμή 9');
  assert.deepEqual((await variableRows(page)).slice(1, 4), [['ν', '-1'], ['▾ Α[2]', '', 'changed'], ['Α[1]', '-1', 'changed']]);
  await page.click('#stop');
  await page.close();
});
