// The page's worker: runs tavri-lint, tavri-trace and a Stepper off the
// page's thread, so that the page never waits on the core. Each request is
// { id, kind, ... } and gets one reply { id, result } or { id, error };
// a run also sends { id, progress: [samples] } while it goes.
// The API module is loaded from the folder next to this script at run time,
// not bundled, so that it finds its wasm files next to itself.
const Api = import(new URL('./tavri/index.js', import.meta.url).href);

let Stepperheld = null;

function Stepstate(s) {
  return { step: s.step, word: s.word, last: s.last, end: s.end };
}

async function Lint(m) {
  const { run } = await Api;
  const args = ['--json', '--no-caret'];
  if (!m.sort) args.push('-ns');
  if (!m.check) args.push('-nc');
  const r = await run('tavri-lint', [...args, '--', 'rules'], { files: { rules: m.rules } });
  const lines = new TextDecoder().decode(r.stdout).split('\n').filter((l) => l.startsWith('{'));
  // the rules as tavri-trace numbers them, for the page's choice of a rule
  const rules = await Ruletable(m).catch(() => []);
  return { status: r.status, diagnostics: lines.map((l) => JSON.parse(l)), stderr: r.stderr, rules };
}

// Progress goes to the page at most every 50 ms, the samples since the last
// message in one batch, so that a fast run does not flood the page.
const Progressevery = 16384;
const Curvesteps = 1000000;  // a run this short gets its whole length curve

function Traceargs(m, limit) {
  const args = ['-r', 'rules', '-i', 'input', '-o', 'output', '-l', String(limit)];
  if (!m.sort) args.push('-ns');
  if (!m.check) args.push('-nc');
  return args;
}

async function Runtrace(m) {
  const { run } = await Api;
  let batch = [];
  let sent = 0;
  const r = await run('tavri-trace', [...Traceargs(m, m.limit), '--loops', '-s', '--json'], {
    files: { rules: m.rules, input: m.word },
    onProgress: (p) => {
      batch.push({ steps: p.steps, length: p.length });
      const now = performance.now();
      if (now - sent >= 50) {
        postMessage({ id: m.id, progress: batch });
        batch = [];
        sent = now;
      }
    },
    progressEvery: Progressevery,
  });
  // A short run is made again for the curve of its length, with about 400
  // samples: the same steps, since each depends on the word alone.
  let curve = null;
  const stats = new TextDecoder().decode(r.stderr).split('\n').find((l) => l.startsWith('{"steps"'));
  const steps = stats ? JSON.parse(stats).steps : 0;
  if (steps > 1 && steps <= Curvesteps) {
    curve = [];
    await run('tavri-trace', Traceargs(m, steps), {
      files: { rules: m.rules, input: m.word },
      onProgress: (p) => curve.push({ steps: p.steps, length: p.length }),
      progressEvery: Math.ceil(steps / 400),
    });
  }
  return { status: r.status, stderr: r.stderr, output: r.files.output ?? null, curve };
}

// The rules in the order they are tried, as tavri-trace's statistics list
// them: a run of no steps on the empty word.
async function Ruletable(m) {
  const { run } = await Api;
  const args = ['-r', 'rules', '-i', 'input', '-o', 'output', '-l', '0', '-s', '--json'];
  if (!m.sort) args.push('-ns');
  if (!m.check) args.push('-nc');
  const r = await run('tavri-trace', args, { files: { rules: m.rules, input: '' } });
  for (const l of new TextDecoder().decode(r.stderr).split('\n')) {
    if (l.startsWith('{"steps"')) return JSON.parse(l).rules;
  }
  return [];
}

// Loads and compiles a program ahead of its first real run: its about
// screen.
async function Warm(m) {
  const { run } = await Api;
  await run(m.program, ['-a']);
  return true;
}

async function Step(m) {
  const { Stepper } = await Api;
  if (m.kind === 'stepcreate') {
    Stepperheld = null;
    Stepperheld = await Stepper.create({ rules: m.rules, word: m.word, sort: m.sort, check: m.check });
    return { ...Stepstate(Stepperheld), rules: await Ruletable(m) };
  }
  if (Stepperheld === null) throw new Error('no stepper');
  let hit = null;
  if (m.kind === 'stepforward') await Stepperheld.forward(m.count);
  else if (m.kind === 'stepback') await Stepperheld.back(m.count);
  else if (m.kind === 'stepgoto') await Stepperheld.goto(m.step);
  else if (m.kind === 'stepuntil') hit = await Stepperheld.untilRule(m.rule, m.maxSteps);
  return { ...Stepstate(Stepperheld), hit };
}

const Handlers = {
  warm: Warm,
  lint: Lint,
  run: Runtrace,
  stepcreate: Step,
  stepforward: Step,
  stepback: Step,
  stepgoto: Step,
  stepuntil: Step,
};

// Requests are served one at a time, in order.
let Queue = Promise.resolve();

self.onmessage = (e) => {
  const m = e.data;
  Queue = Queue.then(async () => {
    try {
      postMessage({ id: m.id, result: await Handlers[m.kind](m) });
    } catch (err) {
      postMessage({
        id: m.id,
        error: { name: err?.name, message: String(err?.message ?? err), status: err?.status, stderr: err?.stderr },
      });
    }
  });
};
