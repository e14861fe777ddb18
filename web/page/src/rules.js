// The rule file behind the editor: its bytes (those of a file that was
// opened stand for its text until it is edited, so that a file that is not
// UTF-8 runs, checks and saves as it is), the checks as you type, and the
// editor's handle for the other actions (go to a place, mark a line).
import { batch } from '@preact/signals';
import { utf8Bytes, utf8Text, jsonBytes, placeText, charColumn } from './bytes.js';
import { worker } from './workers.js';
import * as store from './store.js';

let heldBytes = null;
let heldText = null;
let editor = null; // { setText, jumpTo, markLine, recheck } of the editor panel

export function attachEditor(api) {
  editor = api;
}

export function bytesOfText(text) {
  return text === heldText ? heldBytes : utf8Bytes(text);
}

export function ruleBytes() {
  return bytesOfText(store.rulesText.value);
}

// Puts a rule file into the editor; the example it is, if it is one.
export function loadRules(bytes, exampleName = '') {
  const text = utf8Text(bytes);
  heldText = text;
  heldBytes = bytes;
  editor?.setText(text);
  batch(() => {
    store.rulesText.value = text;
    store.exampleName.value = exampleName;
  });
}

// The editor's text changed: the example menu names an example only while
// the text is that example's.
export function textChanged(text) {
  batch(() => {
    store.rulesText.value = text;
    const e = store.examples.value.find((x) => x.name === store.exampleName.value);
    if (e && text !== e.text) store.exampleName.value = '';
  });
}

export function jumpTo(line, column) {
  editor?.jumpTo(line, column);
}

export function markLine(line) {
  editor?.markLine(line);
}

export function recheck() {
  editor?.recheck();
}

// The place of a rule or a diagnostic, the column in characters.
export function placeOf(line, column, bytes = ruleBytes()) {
  return placeText(bytes, line, column);
}

// tavri-lint on the text, for the editor's lint source: the diagnostics go
// into the store (with their places in characters), and CodeMirror's marks
// come back. The rule list comes with them, for "next step by".
export async function check(text) {
  const bytes = bytesOfText(text);
  let found;
  try {
    found = await worker('lint').call('lint', {
      rules: bytes,
      sort: store.sortRules.value,
      check: store.checkRules.value,
    });
  } catch {
    found = { diagnostics: [], rules: [] };
  }
  const list = found.diagnostics.map((d) => ({
    line: d.line,
    column: d.column,
    charColumn: charColumn(bytes, d.line, d.column),
    place: placeText(bytes, d.line, d.column),
    severity: d.severity === 'error' ? 'error' : 'warning',
    text: utf8Text(jsonBytes(d.message)),
  }));
  batch(() => {
    store.diagnostics.value = list;
    store.ruleTable.value = { text, rules: found.rules };
  });
  return list;
}
