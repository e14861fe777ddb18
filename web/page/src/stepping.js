// Stepping through a run and the rows of the trace: a Stepper in the step
// worker, made again whenever the rules, the word or the switches changed
// since the last one; steps one after another; "Run to it" with progress,
// which Stop ends; the way to the step a stopped run reached; and the
// trace rows, fetched a page at a time and kept in a small cache.
import { batch } from '@preact/signals';
import { parseWord, jsonBytes, utf8Text } from './bytes.js';
import { steps as stepsText, count } from './messages.js';
import { worker, replaceWorker } from './workers.js';
import { ruleBytes, markLine, placeOf } from './rules.js';
import * as store from './store.js';

export const PAGE_ROWS = 64; // trace rows fetched at once
const CACHED_PAGES = 64;
const WORD_COLUMNS = 48; // columns of the word in a trace row

let stepKey = null; // what the stepper was made for
let queue = Promise.resolve();
const pages = new Map(); // page number -> rows, in the order they were used
const asked = new Set(); // page numbers on their way

function currentKey() {
  return JSON.stringify([
    store.rulesText.value,
    store.wordInput.value,
    store.sortRules.value,
    store.checkRules.value,
  ]);
}

function limitOf() {
  const text = store.limitInput.value.trim();
  return /^\d{1,15}$/.test(text) ? Number(text) : Number(store.DEFAULT_LIMIT);
}

function setTrace(changes) {
  const t = store.trace.value;
  store.trace.value = { ...t, ...changes, version: t.version + 1 };
}

// The rules, the word or a switch changed: the steps shown are of another
// run now.
export function dropStepper() {
  if (store.busy.value === 'until' || store.busy.value === 'reach') {
    replaceWorker('step');
    batch(() => {
      store.busy.value = null;
      store.progress.value = null;
    });
  }
  stepKey = null;
  pages.clear();
  asked.clear();
  batch(() => {
    store.stepState.value = null;
    store.stepMessage.value = null;
    setTrace({ total: 0, end: null });
  });
  markLine(null);
}

function showState(state, { announce = true } = {}) {
  batch(() => {
    store.stepState.value = state;
    const t = store.trace.value;
    const end = state.end ?? t.end;
    const total = end ? end.step + 1 : Math.max(t.total, state.step + 1 + PAGE_ROWS);
    setTrace({ end, total: Math.min(total, limitOf() + 1) });
  });
  markLine(state.last ? state.last.line : null);
  if (announce) store.announcement.value = stepSentence(state);
}

export function stepSentence(s) {
  if (!s.last) return `Step 0: the start word.`;
  const l = s.last;
  return `Step ${count(s.step)}: rule ${l.rule} (line ${l.line}) at position ${count(l.pos)}.`;
}

// A Stepper for the current rules, word and switches; false (with the
// reason shown) if there can be none.
async function ensureStepper() {
  const key = currentKey();
  if (key === stepKey) return true;
  const word = parseWord(store.wordInput.value);
  if (word.error) {
    store.stepMessage.value = { text: `The word cannot be read: ${word.error}.`, kind: 'error' };
    return false;
  }
  const made = await worker('step').call('step.create', {
    rules: ruleBytes(),
    word: word.bytes,
    sort: store.sortRules.value,
    check: store.checkRules.value,
  });
  if (currentKey() !== key) return false; // changed meanwhile: the next call makes another
  stepKey = key;
  pages.clear();
  asked.clear();
  batch(() => {
    store.stepMessage.value = null;
    store.trace.value = { total: 0, end: null, version: store.trace.value.version + 1 };
    if (store.ruleTable.value.text !== store.rulesText.value || made.rules.length > 0) {
      store.ruleTable.value = { text: store.rulesText.value, rules: made.rules };
    }
  });
  showState(made.state, { announce: false });
  return true;
}

function failed(err) {
  if (err.name === 'StoppedError') return;
  stepKey = null;
  const text = err.stderr ? utf8Text(err.stderr).trim() : err.message;
  store.stepMessage.value = { text: `Cannot step: ${text}`, kind: 'error' };
}

// One stepping job after another.
function serial(job) {
  queue = queue.then(job).catch(failed);
  return queue;
}

export function goTo(target) {
  return serial(async () => {
    const from = store.stepState.value?.step ?? 0;
    const n = typeof target === 'function' ? target(from) : target;
    if (!(await ensureStepper())) return;
    if (n === store.stepState.value.step) return showState(store.stepState.value);
    const r = await worker('step').call('step.goto', { step: Math.max(0, n) });
    showState(r.state);
  });
}

export const stepForward = () => goTo((n) => n + 1);
export const stepBack = () => goTo((n) => Math.max(0, n - 1));

// Forward to the next step of a rule, with progress, within the limit.
export function runToRule(rule) {
  return serial(async () => {
    if (!(await ensureStepper())) return;
    const before = store.stepState.value.step;
    const limit = limitOf();
    const startedAt = performance.now();
    batch(() => {
      store.busy.value = 'until';
      store.progress.value = {
        steps: 0,
        length: store.stepState.value.word.length,
        limit,
        what: 'until',
        startedAt,
      };
      store.stepMessage.value = { text: `Looking for the next step of rule ${rule}…`, kind: 'running' };
    });
    try {
      const r = await worker('step').call('step.until', { rule, maxSteps: limit }, (list) => {
        const p = list[list.length - 1];
        store.progress.value = { steps: p.steps, length: p.length, limit, what: 'until', startedAt };
      });
      showState(r.state);
      let text;
      if (r.hit) text = `Rule ${rule} applies at step ${count(r.state.step)}.`;
      else if (r.endsAt !== null)
        text = `Rule ${rule} does not apply again: the run ends at step ${count(r.endsAt)}.`;
      else
        text = `Rule ${rule} does not apply within the step limit (${stepsText(limit)} after step ${count(before)}).`;
      store.stepMessage.value = { text, kind: r.hit ? 'ok' : 'stopped' };
      store.announcement.value = text;
    } finally {
      batch(() => {
        if (store.busy.value === 'until') store.busy.value = null;
        if (store.progress.value?.what === 'until') store.progress.value = null;
      });
    }
  });
}

// Stop: the step worker is ended and a new one takes its place; the next
// job makes the stepper again and goes back to the step shown.
export function stopStepping() {
  const was = store.busy.value;
  replaceWorker('step');
  stepKey = null;
  pages.clear();
  asked.clear();
  const at = store.stepState.value?.step ?? 0;
  batch(() => {
    store.busy.value = null;
    store.progress.value = null;
    if (was === 'until') {
      store.stepMessage.value = {
        text: `You stopped the search. The steps stay at step ${count(at)}.`,
        kind: 'stopped',
      };
    }
  });
  if (was === 'until') goTo(at);
}

// After a run: the trace of that run, from the start, as long as the run
// was (to its end, when it had one).
export function followRun({ ended, lastStep }) {
  return serial(async () => {
    if (!(await ensureStepper())) return;
    if (ended) setTrace({ end: { step: lastStep }, total: lastStep + 1 });
    else setTrace({ total: Math.max(store.trace.value.total, Math.min(lastStep, limitOf()) + 1) });
  });
}

export function reachStep(n, onReached) {
  const key = currentKey();
  return serial(async () => {
    if (currentKey() !== key) return;
    store.busy.value = 'reach';
    try {
      if (!(await ensureStepper()) || currentKey() !== key) return;
      const r = await worker('step').call('step.goto', { step: n });
      showState(r.state);
      onReached(r.state);
    } finally {
      if (store.busy.value === 'reach') store.busy.value = null;
    }
  });
}

// ---- the trace rows

function rowOf(o) {
  const word = jsonBytes(o.word);
  if (o.step === 0 || o.rule === undefined) {
    return { step: o.step, rule: null, word, from: o.from, length: o.length, markFrom: -1, markTo: -1 };
  }
  const right = jsonBytes(o.right);
  const rule = { ...o, left: jsonBytes(o.left), right };
  return {
    step: o.step,
    rule,
    place: placeOf(o.line, o.column),
    pos: o.pos,
    word,
    from: o.from,
    length: o.length,
    markFrom: Math.max(0, o.pos - o.from),
    markTo: Math.min(word.length, o.pos - o.from + right.length),
  };
}

function fetchPage(p) {
  if (asked.has(p)) return;
  asked.add(p);
  const key = currentKey();
  serial(async () => {
    try {
      if (!(await ensureStepper()) || currentKey() !== key) return;
      const r = await worker('step').call('trace.rows', {
        from: p * PAGE_ROWS,
        count: PAGE_ROWS,
        width: WORD_COLUMNS,
      });
      if (currentKey() !== key) return;
      pages.set(p, r.rows.map(rowOf));
      while (pages.size > CACHED_PAGES) pages.delete(pages.keys().next().value);
      const t = store.trace.value;
      if (r.end) setTrace({ end: r.end, total: r.end.step + 1 });
      else if (t.end === null)
        setTrace({ total: Math.min(limitOf() + 1, Math.max(t.total, (p + 2) * PAGE_ROWS)) });
      else setTrace({});
    } finally {
      asked.delete(p);
    }
  });
}

// The rows of steps from..from+n-1 that are at hand (undefined for the
// others, which are asked for).
export function traceRows(from, n) {
  const out = [];
  for (let s = from; s < from + n; s++) {
    const p = Math.floor(s / PAGE_ROWS);
    const rows = pages.get(p);
    if (rows === undefined) {
      fetchPage(p);
      out.push(undefined);
      continue;
    }
    if (s === from || s % PAGE_ROWS === 0) {
      // the latest used last, for the cache's order
      pages.delete(p);
      pages.set(p, rows);
    }
    out.push(rows[s - p * PAGE_ROWS]);
  }
  return out;
}
