// The ways rules come in and go out: the examples, share links
// (#r=RULES&w=WORD&l=LIMIT, each base64url of its bytes) and exercise links
// (the same with c=CASES, a cases file, and t=TEXT, a title line and a
// statement in UTF-8), files from and to disk. A link that does not read
// says what is wrong with it and keeps the parts that do.
import { batch } from '@preact/signals';
import { base64url, unbase64url, utf8Bytes, utf8Text, wordText, parseWord } from './bytes.js';
import { loadRules, ruleBytes } from './rules.js';
import { casesBytes, clearCases, readCasesFile } from './cases.js';
import { dropStepper } from './stepping.js';
import * as store from './store.js';

function clearResult() {
  batch(() => {
    store.result.value = null;
    store.curve.value = { samples: [], limit: 0, peak: null, running: false };
    store.progress.value = null;
  });
  dropStepper();
}

export async function loadExamples() {
  let list;
  try {
    const r = await fetch(new URL('examples.json', document.baseURI));
    list = await r.json();
  } catch {
    list = [];
  }
  store.examples.value = list.map((e) => ({ ...e, text: utf8Text(unbase64url(e.rules)) }));
}

// An example, with its cases when it has a cases file.
export async function openExample(name) {
  const e = store.examples.value.find((x) => x.name === name);
  if (!e) return;
  loadRules(unbase64url(e.rules), name);
  store.wordInput.value = wordText(unbase64url(e.input), { utf8: store.showUtf8.value });
  store.notice.value = null;
  clearResult();
  clearCases();
  if (e.cases) await readCasesFile(unbase64url(e.cases));
}

// The exercise's text: its first line the title, the rest the statement.
function exerciseOf(text) {
  const at = text.indexOf('\n');
  const title = (at < 0 ? text : text.slice(0, at)).trim();
  const statement = at < 0 ? '' : text.slice(at + 1).trim();
  return title === '' && statement === '' ? null : { title, statement };
}

function exerciseText(e) {
  return e.statement === '' ? e.title : `${e.title}\n${e.statement}`;
}

export function openFile(bytes) {
  loadRules(bytes);
  clearResult();
}

export function shareLink() {
  const word = parseWord(store.wordInput.value);
  const parts = [`r=${base64url(ruleBytes())}`, `w=${base64url(word.bytes ?? new Uint8Array())}`];
  const limit = store.limitInput.value.trim();
  if (/^\d{1,20}$/.test(limit) && limit !== store.DEFAULT_LIMIT)
    parts.push(`l=${base64url(utf8Bytes(limit))}`);
  // With cases, an exercise link.
  if (store.caseRows.value.length > 0) {
    parts.push(`c=${base64url(casesBytes())}`);
    if (store.exercise.value) parts.push(`t=${base64url(utf8Bytes(exerciseText(store.exercise.value)))}`);
  }
  const url = new URL(location.href);
  url.hash = parts.join('&');
  return url.href;
}

const PART_NAMES = { r: 'rules', w: 'word', l: 'step limit', c: 'cases', t: 'title and statement' };

// Reads a share link's address; false if it is none (no r, w, l, c or t in
// it). Its cases are read in the cases worker, after it returns.
export function readHash() {
  const h = new URLSearchParams(location.hash.slice(1));
  if (!Object.keys(PART_NAMES).some((k) => h.has(k))) return false;
  const problems = [];
  const part = (key) => {
    if (!h.has(key)) return null;
    try {
      return unbase64url(h.get(key));
    } catch (err) {
      problems.push(`its ${PART_NAMES[key]} (${key}=) do not read: ${err.message}`);
      return null;
    }
  };
  const rules = part('r');
  const word = part('w');
  const limitBytes = part('l');
  const cases = part('c');
  const textBytes = part('t');
  if (!h.has('r')) problems.unshift('it holds no rules (r=)');
  let limit = store.DEFAULT_LIMIT;
  if (limitBytes !== null) {
    const text = utf8Text(limitBytes);
    if (/^\d{1,20}$/.test(text)) limit = text;
    else problems.push(`its step limit (l=) is not a whole number: ${JSON.stringify(text)}`);
  }
  loadRules(rules ?? new Uint8Array());
  const broken = (list) =>
    list.length
      ? { text: `This share link is broken: ${list.join('; ')}. The page keeps what it could read.` }
      : null;
  clearCases();
  batch(() => {
    store.wordInput.value = word === null ? '' : wordText(word, { utf8: store.showUtf8.value });
    store.limitInput.value = limit;
    store.exercise.value = textBytes === null ? null : exerciseOf(utf8Text(textBytes));
    store.notice.value = broken(problems);
  });
  clearResult();
  if (cases !== null) {
    readCasesFile(cases).then((error) => {
      if (error !== null) store.notice.value = broken([...problems, `its cases (c=) do not read: ${error}`]);
    });
  }
  return true;
}

export function download(bytes, name) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  a.download = name;
  a.click();
  setTimeout(() => URL.revokeObjectURL(a.href), 1000);
}
