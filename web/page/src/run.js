// Running the rules: the run in the run worker, its progress (the run's
// own progress events, against the step limit) and the length curve while
// it goes, the result in words, Stop, and the word a stopped run reached.
import { batch } from '@preact/signals';
import { parseWord, utf8Text, lineColumn, placeText } from './bytes.js';
import { describeRun, readStderr, steps, count } from './messages.js';
import { worker, replaceWorker } from './workers.js';
import { ruleBytes } from './rules.js';
import { followRun, reachStep, stopStepping } from './stepping.js';
import * as store from './store.js';

const MOST_SAMPLES = 4000; // a long run keeps every other sample past this
const CURVE_GAP = 100; // milliseconds between two redraws of the curve

let firstResult = true;

export function readLimit() {
  const text = store.limitInput.value.trim();
  return /^\d{1,20}$/.test(text) ? text : null;
}

function countRun() {
  document.body.dataset.runs = String(Number(document.body.dataset.runs ?? 0) + 1);
}

function refuse(text) {
  batch(() => {
    store.result.value = { kind: 'error', text, hint: '', status: null, output: null, stats: null };
    store.announcement.value = text;
  });
  countRun();
}

export async function runRules() {
  if (store.busy.value === 'run') return;
  const word = parseWord(store.wordInput.value);
  if (word.error) return refuse(`The word cannot be read: ${word.error}.`);
  const limit = readLimit();
  if (limit === null) return refuse('The step limit must be a whole number of steps, such as 10000000.');
  if (store.busy.value !== null) return;
  const rules = ruleBytes();
  const limitNumber = Number(limit);
  const startLength = word.bytes.length;
  let samples = [{ steps: 0, length: startLength }];
  const started = performance.now();
  batch(() => {
    store.busy.value = 'run';
    store.result.value = {
      kind: 'running',
      text: 'Running…',
      hint: '',
      status: null,
      output: null,
      stats: null,
    };
    store.progress.value = {
      steps: 0,
      length: startLength,
      limit: limitNumber,
      what: 'run',
      startedAt: started,
    };
    store.curve.value = { samples, limit: limitNumber, peak: null, running: true };
  });
  let drawn = started;
  const onProgress = (list) => {
    samples.push(...list);
    if (samples.length > MOST_SAMPLES)
      samples = samples.filter((x, i) => i % 2 === 0 || i === samples.length - 1);
    const p = list[list.length - 1];
    store.progress.value = {
      steps: p.steps,
      length: p.length,
      limit: limitNumber,
      what: 'run',
      startedAt: started,
    };
    const now = performance.now();
    if (now - drawn > CURVE_GAP) {
      drawn = now;
      store.curve.value = { samples: samples.slice(), limit: limitNumber, peak: null, running: true };
    }
  };
  try {
    const r = await worker('run').call(
      'run',
      { rules, word: word.bytes, limit, sort: store.sortRules.value, check: store.checkRules.value },
      onProgress,
    );
    const seconds = (performance.now() - started) / 1000;
    const read = readStderr(utf8Text(r.stderr));
    const place = (offset) => {
      const at = lineColumn(rules, offset);
      return placeText(rules, at.line, at.column);
    };
    const d = describeRun({ status: r.status, ...read }, { place, diagnostics: store.diagnostics.value });
    const stats = read.stats;
    if (stats) {
      samples = r.curve ? [samples[0], ...r.curve] : samples;
      const last = samples[samples.length - 1];
      if (last.steps !== stats.steps) samples.push({ steps: stats.steps, length: stats.finallength });
    }
    batch(() => {
      store.result.value = { ...d, status: r.status, output: r.output, stats, seconds };
      store.curve.value = stats
        ? { samples, limit: limitNumber, peak: stats.peaklength, running: false }
        : { samples: [], limit: limitNumber, peak: null, running: false };
      store.announcement.value = d.text;
    });
    if (stats)
      followRun({ ended: stats.end === 'terminated' || stats.end === 'norule', lastStep: stats.steps });
    if (firstResult) {
      firstResult = false;
      performance.mark('tavri-first-result');
    }
  } catch (err) {
    if (err.name !== 'StoppedError') {
      store.result.value = {
        kind: 'error',
        text: `The run failed: ${err.message}`,
        hint: '',
        status: null,
        output: null,
      };
      return;
    }
    // Stopped: the word reached is worked out in the step worker, from the
    // step of the last progress event.
    const at = samples[samples.length - 1];
    const text = `You stopped the run after about ${steps(at.steps)}.`;
    batch(() => {
      store.result.value = {
        kind: 'stopped',
        text,
        hint: `Finding the word after step ${count(at.steps)}…`,
        status: null,
        output: null,
        stats: null,
        stoppedAt: at.steps,
      };
      store.curve.value = { samples: samples.slice(), limit: limitNumber, peak: null, running: false };
      store.announcement.value = text;
    });
    reachStep(at.steps, (state) => {
      const r = store.result.value;
      if (r?.stoppedAt !== at.steps) return;
      store.result.value = {
        ...r,
        hint: `Below is the word after step ${count(state.step)}, the last step the run reported; the steps panel is there too.`,
        output: state.word,
        reached: state.step,
      };
    });
  } finally {
    batch(() => {
      if (store.busy.value === 'run') store.busy.value = null;
      if (store.progress.value?.what === 'run') store.progress.value = null;
    });
    countRun();
  }
}

// Stop ends whatever goes on: a run at once (its worker is ended), a
// search of "Run to it" or the way to a stopped run's word likewise.
export function stop() {
  const b = store.busy.value;
  if (b === 'run') replaceWorker('run');
  else if (b === 'until' || b === 'reach') stopStepping();
  const r = store.result.value;
  if (b === 'reach' && r?.stoppedAt !== undefined && r.output === null) {
    store.result.value = { ...r, hint: 'You stopped the search for the word it reached as well.' };
  }
}
