// The page's worker: runs tavri-lint, tavri-trace, the API's test() and its Stepper off
// the page's thread, so that the page never waits on the core. It serves
// the requests of protocol.js. The API module is loaded from the folder
// next to this script at run time, not bundled, so that it finds its wasm
// files next to itself.
import { serveRequests } from './protocol.js';

const api = import(new URL('./tavri/index.js', import.meta.url).href);

const PROGRESS_EVERY = 16384; // steps between two progress events of a run
const PROGRESS_GAP = 50; // milliseconds between two progress messages
const CURVE_STEPS = 1000000; // a run this short gets its whole length curve
const FIRST_HOP = 4096; // steps of the first plain run of step.until; they double
const MOST_HOP = 1 << 24;
const TRACED_HOP = 256; // step.until traces hops this short to find its step

const latin1 = new TextDecoder('latin1');

function switchArgs(m) {
  return [...(m.sort ? [] : ['-ns']), ...(m.check ? [] : ['-nc'])];
}

// The JSON lines of standard error, parsed; other lines are skipped.
function jsonLines(stderr) {
  const out = [];
  for (const line of latin1.decode(stderr).split('\n')) {
    if (line.startsWith('{')) out.push(JSON.parse(line));
  }
  return out;
}

// Progress messages at most every PROGRESS_GAP ms, the events since the
// last message in one batch, so that a fast run does not flood the page.
function batcher(progress) {
  let batch = [];
  let sent = 0;
  const add = (p) => {
    batch.push(p);
    const now = performance.now();
    if (now - sent >= PROGRESS_GAP) flush(now);
  };
  const flush = (now = performance.now()) => {
    if (batch.length > 0) progress(batch);
    batch = [];
    sent = now;
  };
  return { add, flush };
}

async function warm(m) {
  const { run, test } = await api;
  if (m.program === 'tavri-test') await test('', '("" => "")');
  else await run(m.program, ['-a']);
  return true;
}

// The cases file against the rules, as tavri-test --json checks them.
async function testCases(m) {
  const { test } = await api;
  return test(m.rules, m.cases, { limit: m.limit, sort: m.sort, check: m.check });
}

// The rules in the order they are tried, as tavri-trace's statistics list
// them: a run of no steps on the empty word. None when tavri-trace refuses
// the rules.
async function ruleTable(m) {
  const { run } = await api;
  const args = ['-r', 'rules', '-i', 'input', '-o', 'output', '-l', '0', '-s', '--json', ...switchArgs(m)];
  const r = await run('tavri-trace', args, { files: { rules: m.rules, input: '' } });
  if (r.status !== 3 && r.status !== 0) return [];
  return jsonLines(r.stderr).find((o) => 'steps' in o)?.rules ?? [];
}

async function lint(m) {
  const { run } = await api;
  const args = ['--json', '--no-caret', ...switchArgs(m), '--', 'rules'];
  const r = await run('tavri-lint', args, { files: { rules: m.rules } });
  return { diagnostics: jsonLines(r.stdout), rules: await ruleTable(m) };
}

function traceArgs(m, limit) {
  return ['-r', 'rules', '-i', 'input', '-o', 'output', '-l', String(limit), ...switchArgs(m)];
}

async function runRules(m, progress) {
  const { run } = await api;
  const sink = batcher(progress);
  const r = await run('tavri-trace', [...traceArgs(m, m.limit), '--loops', '-s', '--json'], {
    files: { rules: m.rules, input: m.word },
    onProgress: (p) => sink.add({ steps: p.steps, length: p.length }),
    progressEvery: PROGRESS_EVERY,
  });
  sink.flush();
  // A short run is made again for the curve of its length, with about 400
  // samples: the same steps, since each depends on the word alone.
  let curve = null;
  const steps = jsonLines(r.stderr).find((o) => 'steps' in o && 'end' in o)?.steps ?? 0;
  if (steps > 0 && steps <= CURVE_STEPS) {
    curve = [];
    await run('tavri-trace', traceArgs(m, steps), {
      files: { rules: m.rules, input: m.word },
      onProgress: (p) => curve.push({ steps: p.steps, length: p.length }),
      progressEvery: Math.ceil(steps / 400),
    });
  }
  return { status: r.status, stderr: r.stderr, output: r.files.output ?? null, curve };
}

// ---- stepping: one session a rule set and word. Its stepper is the
// current step; a second one walks to the rows the trace panel asks for,
// so that scrolling never moves the current step.

let session = null;

function stateOf(s) {
  return { step: s.step, word: s.word, last: s.last, end: s.end };
}

async function stepCreate(m) {
  const { Stepper } = await api;
  session = null;
  const o = { rules: m.rules, word: m.word, sort: m.sort, check: m.check };
  const [stepper, rows, rules] = await Promise.all([Stepper.create(o), Stepper.create(o), ruleTable(m)]);
  session = { rules: m.rules, flags: switchArgs(m), stepper, rows };
  return { state: stateOf(stepper), rules };
}

function current() {
  if (session === null) throw new Error('no stepper');
  return session;
}

async function stepGoto(m) {
  const { stepper } = current();
  await stepper.goto(m.step);
  return { state: stateOf(stepper) };
}

// A run of tavri-trace on the session's rules from a word; status 0 and 3
// (the limit) are answers, any other status an error.
async function traceFrom(word, args, options = {}) {
  const { run } = await api;
  const s = current();
  const r = await run('tavri-trace', ['-r', 'rules', '-i', 'word', '-o', 'out', ...s.flags, ...args], {
    ...options,
    files: { rules: s.rules, word },
  });
  if (r.status !== 0 && r.status !== 3) {
    const text = latin1.decode(r.stderr).trim();
    const e = new Error(text === '' ? `tavri-trace ended with status ${r.status}` : text);
    e.status = r.status;
    e.stderr = r.stderr;
    throw e;
  }
  return r;
}

// How often a rule applied in up to k steps from word, by a plain run with
// statistics: { applied, steps, ended, word after them }.
async function countRule(word, k, rule, onProgress) {
  const options = onProgress ? { onProgress, progressEvery: PROGRESS_EVERY } : {};
  const r = await traceFrom(word, ['-s', '--json', '-l', String(k)], options);
  const stats = jsonLines(r.stderr).find((o) => 'steps' in o && 'end' in o);
  const applied = stats.rules.find((x) => x.rule === rule)?.applied ?? 0;
  return { applied, steps: stats.steps, ended: r.status === 0, word: r.files.out };
}

// The first step, from 1, of the at most k steps from word at which the
// rule applies, which it does: halves of the span by plain runs, then a
// traced run over the last few steps.
async function firstApplying(word, k, rule) {
  let base = 0;
  while (k > TRACED_HOP) {
    const half = Math.floor(k / 2);
    const c = await countRule(word, half, rule, null);
    if (c.applied > 0) {
      k = half;
    } else {
      base += half;
      word = c.word;
      k -= half;
    }
  }
  const r = await traceFrom(word, ['-t', '--json', '--width', '1', '-l', String(k)]);
  const hit = jsonLines(r.stderr).find((o) => o.step > 0 && o.rule === rule);
  return base + hit.step;
}

// Forward to the next step that applies a rule, within maxSteps: plain
// runs that double, each telling its progress, until one counts the rule.
async function stepUntil(m, progress) {
  const { stepper } = current();
  const sink = batcher(progress);
  let from = stepper.step;
  let word = stepper.word;
  let searched = 0;
  let hop = FIRST_HOP;
  while (searched < m.maxSteps && (stepper.end === null || from < stepper.end.step)) {
    const k = Math.min(hop, m.maxSteps - searched);
    hop = Math.min(MOST_HOP, hop * 2);
    const done = searched;
    const c = await countRule(word, k, m.rule, (p) => sink.add({ steps: done + p.steps, length: p.length }));
    if (c.applied > 0) {
      sink.flush();
      const at = from + (await firstApplying(word, k, m.rule));
      await stepper.goto(at);
      return { state: stateOf(stepper), hit: true };
    }
    searched += c.steps;
    sink.add({ steps: searched, length: c.word.length });
    if (c.ended) {
      sink.flush();
      return { state: stateOf(stepper), hit: false, endsAt: from + c.steps };
    }
    from += c.steps;
    word = c.word;
  }
  sink.flush();
  return { state: stateOf(stepper), hit: false, endsAt: stepper.end?.step ?? null };
}

// Rows for the trace panel: steps from..from+count-1 as tavri-trace -t
// --json shows them, with a window of `width` columns of the word. end is
// the last step when the run ends within them.
async function traceRows(m) {
  const { rows } = current();
  const start = Math.max(0, m.from - 1);
  await rows.goto(start);
  if (rows.step < start) return { rows: [], end: rows.end };
  const r = await traceFrom(rows.word, ['-t', '--json', '--width', String(m.width), '-l', String(m.count)]);
  const lines = jsonLines(r.stderr).filter((o) => 'step' in o && !('steps' in o) && !('stopped' in o));
  const out = [];
  for (const o of lines) {
    const step = start + o.step;
    if (step < m.from || step >= m.from + m.count) continue;
    out.push({ ...o, step });
  }
  let end = null;
  if (r.status === 0) {
    const last = lines[lines.length - 1];
    end = {
      kind: last && last.step > 0 && last.terminating ? 'terminated' : 'norule',
      step: start + (last?.step ?? 0),
    };
  }
  return { rows: out, end };
}

serveRequests({
  warm,
  lint,
  run: runRules,
  'step.create': stepCreate,
  'step.goto': stepGoto,
  'step.until': stepUntil,
  'trace.rows': traceRows,
  test: testCases,
});
