// The cases panel's actions: the table filled from a cases file (a file
// opened, an exercise link, an example) or edited row by row, the file it
// stands for (the bytes of a file read in, until a row changes), and its
// check: tavri-test's verdicts for the rules in the editor, made in the
// cases worker a moment after the rules, a switch, the step limit or the
// table change, or at once on Ctrl+Enter; a newer check or Stop ends one
// that runs.
import { batch, effect } from '@preact/signals';
import { casesFileOf, isWritable, newRow, rowsOfCases } from './casefile.js';
import { ruleBytes } from './rules.js';
import { dropStepper } from './stepping.js';
import { worker, replaceWorker } from './workers.js';
import * as store from './store.js';

const DELAY = 300; // milliseconds from the last change to the check

// A file read in, and the rows made of it: while the table is those rows,
// the file is that file, byte for byte.
let held = { bytes: null, rows: null };
let timer = null;
let running = false;
let version = 0; // of the check asked for last

export function casesBytes() {
  const rows = store.caseRows.value;
  if (rows === held.rows) return held.bytes;
  return casesFileOf(rows);
}

function setRows(rows) {
  store.caseRows.value = rows;
}

// Reads a cases file into the table: its cases through tavri-test (with no
// rules, so that each stops at once), which says what is wrong with a file
// that does not parse. Resolves to null, or the error's text (the table is
// then as it was).
export async function readCasesFile(bytes) {
  let result;
  try {
    result = await worker('lint').call('test', {
      rules: new Uint8Array(0),
      cases: bytes,
      sort: true,
      check: true,
    });
  } catch (err) {
    return err.name === 'TestError' ? err.message : `The cases could not be read: ${err.message}`;
  }
  const rows = rowsOfCases(result.cases, { utf8: store.showUtf8.value });
  held = { bytes, rows };
  setRows(rows);
  return null;
}

export function clearCases() {
  held = { bytes: null, rows: null };
  batch(() => {
    setRows([]);
    store.exercise.value = null;
  });
}

export function addRow() {
  const row = newRow();
  setRows([...store.caseRows.value, row]);
  return row;
}

export function updateRow(id, changes) {
  setRows(store.caseRows.value.map((r) => (r.id === id ? { ...r, ...changes } : r)));
}

export function deleteRow(id) {
  setRows(store.caseRows.value.filter((r) => r.id !== id));
}

// A row's word into the run and the steps.
export function takeRowWord(row) {
  store.wordInput.value = row.word;
  dropStepper();
}

function limit() {
  const text = store.limitInput.value.trim();
  return /^\d{1,20}$/.test(text) ? text : store.DEFAULT_LIMIT;
}

function setCheck(changes) {
  store.caseCheck.value = { ...store.caseCheck.peek(), ...changes };
}

// Checks the table now, ending a check that runs.
export async function checkCases() {
  clearTimeout(timer);
  timer = null;
  const rows = store.caseRows.value;
  const mine = ++version;
  if (running) {
    replaceWorker('cases');
    running = false;
  }
  if (rows.length === 0) {
    setCheck({ state: 'idle', result: null, rows, text: '' });
    return;
  }
  if (!isWritable(rows)) {
    setCheck({
      state: 'error',
      result: null,
      rows,
      text: 'Some cases cannot be read: see the marked fields.',
    });
    return;
  }
  setCheck({ state: 'running', text: 'Checking…' });
  running = true;
  try {
    const result = await worker('cases').call('test', {
      rules: ruleBytes(),
      cases: casesBytes(),
      limit: limit(),
      sort: store.sortRules.value,
      check: store.checkRules.value,
    });
    if (mine !== version) return;
    setCheck({ state: 'done', result, rows, text: '' });
  } catch (err) {
    if (mine !== version) return;
    if (err.name === 'StoppedError') setCheck({ state: 'idle', text: 'You stopped the check.' });
    else
      setCheck({
        state: 'error',
        result: null,
        rows,
        text: `The cases could not be checked: ${err.message}`,
      });
  } finally {
    if (mine === version) running = false;
  }
}

export function stopCases() {
  clearTimeout(timer);
  timer = null;
  ++version;
  if (running) {
    replaceWorker('cases');
    running = false;
  }
  setCheck({ state: 'idle', text: 'You stopped the check.' });
}

// A check a moment after any change of what it depends on.
export function watchCases() {
  return effect(() => {
    // What the check reads; the effect runs again when any of them changes.
    void [
      store.rulesText.value,
      store.caseRows.value,
      store.sortRules.value,
      store.checkRules.value,
      store.limitInput.value,
    ];
    clearTimeout(timer);
    if (store.caseRows.peek().length === 0) {
      timer = null;
      if (!running) setCheck({ state: 'idle', result: null, rows: [], text: '' });
      return;
    }
    setCheck({ state: 'waiting' });
    timer = setTimeout(checkCases, DELAY);
  });
}
