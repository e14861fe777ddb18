// tavri as an ES module: tavri, tavri-trace and tavri-lint run on a fresh
// in-memory working folder, in this thread (run) or in a worker (start);
// test checks a rule set against a table of cases as tavri-test --json
// does (startTest in a worker), and the Stepper walks a run of tavri-trace
// forward and back. Works in
// Node 20 and in a module Web Worker. The programs are the files
// lib/web/<program>.mjs and .wasm next to this module (configure moves
// them).

const isNode =
  typeof process === 'object' && process.versions != null && typeof process.versions.node === 'string';

const PROGRAMS = ['tavri', 'tavri-trace', 'tavri-lint'];
const TEST_PROGRAM = 'tavri-test'; // run by test() alone
const FOLDER = '/work';  // the working folder of a run
const DEFAULT_PROGRESS_EVERY = 65536;

let locateFile = null;
const compiledModules = new Map();  // URL of a .wasm -> Promise of its WebAssembly.Module
const factories = new Map();  // URL of a .mjs -> Promise of its factory

// Where a program's file is (tavri.mjs, tavri.wasm, ...): locate's
// answer, or lib/web/ next to this module.
function urlOf(file) {
  if (locateFile !== null) return new URL(String(locateFile(file)), import.meta.url);
  return new URL('./lib/web/' + file, import.meta.url);
}

export function configure(o = {}) {
  if ('locate' in o) locateFile = o.locate ?? null;
  compiledModules.clear();
  factories.clear();
}

function checkProgram(program) {
  if (!PROGRAMS.includes(program)) throw new TypeError(`unknown program ${JSON.stringify(program)}`);
}

async function readBytes(url) {
  if (isNode && url.protocol === 'file:') {
    const fs = await import('node:fs/promises');
    return fs.readFile(url);
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`cannot load ${url.href}: HTTP ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

// Each program's code is compiled once; every run instantiates it anew.
function loadModule(program) {
  const url = urlOf(program + '.wasm');
  if (!compiledModules.has(url.href)) {
    const p = readBytes(url).then((bytes) => WebAssembly.compile(bytes));
    p.catch(() => compiledModules.delete(url.href));
    compiledModules.set(url.href, p);
  }
  return compiledModules.get(url.href);
}

function loadFactory(program) {
  const url = urlOf(program + '.mjs');
  if (!factories.has(url.href)) {
    const p = import(url.href).then((m) => m.default);
    p.catch(() => factories.delete(url.href));
    factories.set(url.href, p);
  }
  return factories.get(url.href);
}

const utf8Encoder = new TextEncoder();

function toBytes(data) {
  if (typeof data === 'string') return utf8Encoder.encode(data);
  if (data instanceof Uint8Array) return data;
  if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  throw new TypeError('file contents and stdin must be a Uint8Array or a string');
}

// Bytes written one at a time, kept in a buffer that doubles.
class ByteSink {
  constructor() {
    this.buf = new Uint8Array(256);
    this.len = 0;
  }
  push(b) {
    if (this.len === this.buf.length) {
      const more = new Uint8Array(this.buf.length * 2);
      more.set(this.buf);
      this.buf = more;
    }
    this.buf[this.len++] = b & 255;
  }
  add(bytes) {
    for (const b of bytes) this.push(b);
  }
  bytes() {
    return this.buf.slice(0, this.len);
  }
}

// The files to write, checked before the instance is made: the parts of
// each name under the working folder, and the bytes.
function fileList(files) {
  return Object.entries(files).map(([name, data]) => {
    const parts = name.split('/').filter((p) => p !== '' && p !== '.');
    if (parts.length === 0 || parts.includes('..')) throw new TypeError(`bad file name ${JSON.stringify(name)}`);
    return { parts, bytes: toBytes(data) };
  });
}

function writeFiles(fileSystem, list) {
  for (const { parts, bytes } of list) {
    let dir = FOLDER;
    for (const part of parts.slice(0, -1)) {
      dir += '/' + part;
      if (!fileSystem.analyzePath(dir).exists) fileSystem.mkdir(dir);
    }
    fileSystem.writeFile(dir + '/' + parts[parts.length - 1], bytes);
  }
}

// Every regular file under the working folder, by its name from there.
function readFiles(fileSystem) {
  const files = {};
  const walk = (dir, prefix) => {
    for (const name of fileSystem.readdir(dir)) {
      if (name === '.' || name === '..') continue;
      const path = dir + '/' + name;
      const mode = fileSystem.lstat(path).mode;
      if (fileSystem.isDir(mode)) walk(path, prefix + name + '/');
      else if (fileSystem.isFile(mode)) files[prefix + name] = fileSystem.readFile(path);
    }
  };
  walk(FOLDER, '');
  return files;
}

export async function run(program, args, options = {}) {
  checkProgram(program);
  return runProgram(program, args, options);
}

async function runProgram(program, args, options) {
  if (!Array.isArray(args)) throw new TypeError('args must be an array of strings');
  const [factory, module] = await Promise.all([loadFactory(program), loadModule(program)]);
  const stdin = options.stdin === undefined ? new Uint8Array(0) : toBytes(options.stdin);
  const files = fileList(options.files ?? {});
  const stdout = new ByteSink();
  const stderr = new ByteSink();
  let at = 0;
  let failed;
  const failure = new Promise((resolve, reject) => { failed = reject; });
  const settings = {
    thisProgram: program,  // the name the messages give
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module), failed);
      return {};
    },
    preRun: [(starting) => {
      starting.FS.init(
        () => (at < stdin.length ? stdin[at++] : null),
        (b) => stdout.push(b),
        (b) => stderr.push(b));
      try {
        starting.FS.mkdir(FOLDER);
        starting.FS.chdir(FOLDER);
        writeFiles(starting.FS, files);
      } catch (e) {
        failed(e);  // a name both a file and a folder
      }
    }],
    // Only the runtime's own complaints come this way (an abort); the
    // program's output goes through the devices set up above.
    print: (text) => stdout.add(utf8Encoder.encode(text + '\n')),
    printErr: (text) => stderr.add(utf8Encoder.encode(text + '\n')),
  };
  if (typeof options.onProgress === 'function') {
    const report = options.onProgress;
    settings.onProgress = (steps, length) => report({ steps, length });
    settings.progressEvery = Math.max(1, Math.floor(options.progressEvery ?? DEFAULT_PROGRESS_EVERY));
  }
  const runtime = await Promise.race([factory(settings), failure]);
  let status;
  try {
    status = runtime.callMain(args);
  } catch (e) {
    const err = new Error(`${program} failed: ${e && e.message ? e.message : e}`);
    err.stderr = stderr.bytes();
    throw err;
  }
  return { status, stdout: stdout.bytes(), stderr: stderr.bytes(), files: readFiles(runtime.FS) };
}

// The error of a run ended by stop().
function stoppedError(program) {
  const e = new Error(`${program} was stopped`);
  e.name = 'StoppedError';
  return e;
}

// A request run by lib/web/worker.js in a thread of its own: { result,
// stop } as start() gives them. urls are the files the worker loads.
function startWorker(request, label, onProgress) {
  let worker = null;
  let done = false;
  let settle;
  const result = new Promise((resolve, reject) => { settle = { resolve, reject }; });
  const finish = (ok, value) => {
    if (done) return;
    done = true;
    if (worker !== null) worker.terminate();
    if (ok) settle.resolve(value);
    else settle.reject(value);
  };
  const onMessage = (m) => {
    if (m.kind === 'progress') {
      if (!done && typeof onProgress === 'function') onProgress(m.progress);
    } else if (m.kind === 'done') {
      finish(true, m.result);
    } else if (m.kind === 'error') {
      const e = new Error(m.message);
      if (m.name) e.name = m.name;
      if (m.status !== undefined) e.status = m.status;
      if (m.stderr) e.stderr = m.stderr;
      finish(false, e);
    }
  };
  const launch = async () => {
    // The worker imports this module by its place in the package.
    const url = new URL('./lib/web/worker.js', import.meta.url);
    if (isNode) {
      const { Worker } = await import('node:worker_threads');
      if (done) return;
      worker = new Worker(url);
      worker.on('message', onMessage);
      worker.on('error', (e) => finish(false, e));
      worker.on('exit', (code) => finish(false, new Error(`the worker of ${label} ended (${code})`)));
    } else {
      worker = new Worker(url, { type: 'module' });
      worker.onmessage = (e) => onMessage(e.data);
      worker.onerror = (e) => {
        e.preventDefault?.();
        finish(false, new Error(e.message || `the worker of ${label} failed`));
      };
    }
    worker.postMessage(request);
  };
  launch().catch((e) => finish(false, e));
  return {
    result,
    stop() {
      finish(false, stoppedError(label));
    },
  };
}

// The worker cannot be handed locate itself: it gets its answers.
function programUrls(program) {
  return { [program + '.mjs']: urlOf(program + '.mjs').href, [program + '.wasm']: urlOf(program + '.wasm').href };
}

export function start(program, args, options = {}) {
  checkProgram(program);
  const request = {
    program,
    args,
    files: options.files ?? {},
    stdin: options.stdin,
    progressEvery: options.progressEvery,
    isProgress: typeof options.onProgress === 'function',
    urls: programUrls(program),
  };
  return startWorker(request, program, options.onProgress);
}

// ---- test(): tavri-test --json on the rule file "rules" and the cases
// file "cases", its JSON Lines as objects.

// A count given as a number, a bigint or a string of digits.
function countArg(name, value) {
  const text = typeof value === 'string' ? value : String(value);
  const isWhole = typeof value === 'bigint' || typeof value === 'string' || Number.isSafeInteger(value);
  if (!isWhole || !/^[0-9]+$/.test(text)) throw new TypeError(`${name} must be a whole number of 0 or more`);
  return text;
}

function testArgs(options) {
  const args = ['--json'];
  if (options.limit !== undefined) args.push('-l', countArg('limit', options.limit));
  if (options.maxLength !== undefined) args.push('--max-length', countArg('maxLength', options.maxLength));
  if (options.sort === false) args.push('-ns');
  if (options.check === false) args.push('-nc');
  return [...args, '-c', 'cases', 'rules'];
}

const utf8Decoder = new TextDecoder();

// A case's record as test() gives it: its members in camelCase, words as
// bytes, the name as text; each member the record has not, left out.
function caseOf(o) {
  const c = {
    file: o.file,
    line: o.line,
    name: utf8Decoder.decode(latin1Bytes(o.name)),
    input: latin1Bytes(o.input),
  };
  if ('steplimit' in o) c.stepLimit = o.steplimit;
  c.passed = o.passed;
  c.expect = o.expect;
  if ('expected' in o) c.expected = latin1Bytes(o.expected);
  c.end = o.end;
  c.steps = o.steps;
  if ('loopfrom' in o) {
    c.loopFrom = o.loopfrom;
    c.loopRuleCount = o.looprulecount;
    c.loopRules = o.looprules;
  }
  if ('limit' in o) c.limit = o.limit;
  if ('length' in o) c.length = o.length;
  if ('word' in o) c.word = latin1Bytes(o.word);
  if ('wordfrom' in o) {
    c.wordFrom = o.wordfrom;
    c.wordPart = latin1Bytes(o.wordpart);
  }
  if ('difference' in o) c.difference = o.difference;
  if ('message' in o) c.message = o.message;
  return c;
}

function testResultOf(r) {
  const lines = latin1Decoder.decode(r.stdout).split('\n').filter((t) => t.startsWith('{'));
  const objects = lines.map((t) => JSON.parse(t));
  const summary = objects.find((o) => 'rules' in o && !('line' in o));
  // No summary, or status 2: the cases file or an argument was refused, or
  // the run failed under a case (out of memory); stderr says why. A rule
  // file that cannot be used has a summary with its error, and status 1.
  if (summary === undefined || (r.status !== 0 && r.status !== 1)) {
    const text = latin1Decoder.decode(r.stderr).trimEnd();
    const e = new Error(text === '' ? `tavri-test ended with status ${r.status}` : text);
    e.name = 'TestError';
    e.status = r.status;
    e.stderr = r.stderr;
    throw e;
  }
  const result = {
    status: r.status,
    cases: objects.filter((o) => 'line' in o).map(caseOf),
    passed: summary.passed,
    failed: summary.failed,
  };
  if ('error' in summary) result.error = summary.error;
  return result;
}

export async function test(rules, cases, options = {}) {
  const args = testArgs(options);
  const files = { rules: toBytes(rules), cases: toBytes(cases) };
  return testResultOf(await runProgram(TEST_PROGRAM, args, { files }));
}

export function startTest(rules, cases, options = {}) {
  testArgs(options); // refused here, not in the worker
  const request = {
    test: true,
    rules: toBytes(rules),
    cases: toBytes(cases),
    options: { limit: options.limit, maxLength: options.maxLength, sort: options.sort, check: options.check },
    urls: programUrls(TEST_PROGRAM),
  };
  return startWorker(request, TEST_PROGRAM, null);
}

// The Stepper: the state after any step of a run of tavri-trace, forward
// and back. It keeps checkpoints, the word after some of the steps, and
// gets to a step by runs of tavri-trace from the nearest checkpoint before
// it: plain runs of at most #every steps each (the word each one reaches
// becomes a checkpoint), then one traced step (-t --json --width 0 -l 1)
// for the step's StepInfo and word. #every grows (doubling) while a run of
// that many steps takes less than SEGMENT_TIME; when the checkpoints hold
// more than CHECKPOINT_BUDGET bytes, every other one goes and #every
// doubles. So a far step is reached by one replay, which leaves
// checkpoints behind for any step before it, and going back costs one run
// of at most #every steps plus one traced step. untilRule goes forward in
// traced hops (-t --json --width 1: a line a step without the word),
// 256 steps first and twice as many each time up to 65536, each hop's
// last word a checkpoint.
const CHECKPOINT_BUDGET = 64 * 1024 * 1024;
const SEGMENT_TIME = 250;  // milliseconds
const FIRST_EVERY = 4096;
const MOST_EVERY = 2 ** 30;
const FIRST_HOP = 256;  // steps of untilRule's first traced hop; they double
const MOST_HOP = 65536;

// JSON strings of the trace hold one byte a code point.
function latin1Bytes(s) {
  const bytes = new Uint8Array(s.length);
  for (let i = 0; i < s.length; ++i) bytes[i] = s.charCodeAt(i);
  return bytes;
}

const latin1Decoder = new TextDecoder('latin1');

// The JSON Lines of a trace on standard error that are steps after the
// first (step 0 is the word at the start).
function stepLines(stderr) {
  const lines = [];
  for (const text of latin1Decoder.decode(stderr).split('\n')) {
    if (!text.startsWith('{"step":')) continue;
    const line = JSON.parse(text);
    if (line.step !== 0) lines.push(line);
  }
  return lines;
}

function stepInfoOf(line, base) {
  return {
    step: base + line.step,
    rule: line.rule,
    line: line.line,
    column: line.column,
    priority: line.priority,
    terminating: line.terminating,
    left: latin1Bytes(line.left),
    right: latin1Bytes(line.right),
    pos: line.pos,
    word: latin1Bytes(line.word),
  };
}

export class Stepper {
  #rules;
  #flags;
  #checkpointSteps = [];  // ascending, 0 first
  #checkpointWords = [];
  #checkpointBytes = 0;
  #every = FIRST_EVERY;
  #step = 0;
  #word;
  #last = null;
  #end = null;
  #queue = Promise.resolve();

  constructor(rules, word, flags) {
    this.#rules = rules;
    this.#flags = flags;
    this.#word = word;
    this.#addCheckpoint(0, word);
  }

  static async create(o) {
    const flags = [...(o.sort === false ? ['-ns'] : []), ...(o.check === false ? ['-nc'] : [])];
    const stepper = new Stepper(toBytes(o.rules), toBytes(o.word), flags);
    // The rules are read, and the start word checked for a rule that
    // applies (status 3: the limit of 0 steps stopped the run).
    const r = await stepper.#trace(stepper.#word, ['-l', '0']);
    if (r.status === 0) stepper.#setEnd('norule', 0);
    return stepper;
  }

  get step() { return this.#step; }
  get word() { return this.#word; }
  get last() { return this.#last; }
  get end() { return this.#end; }

  goto(n) { return this.#serial(() => this.#goto(n)); }
  forward(k = 1) { return this.#serial(() => this.#goto(this.#step + k)); }
  back(k = 1) { return this.#serial(() => this.#goto(Math.max(0, this.#step - k))); }
  untilRule(rule, maxSteps = Infinity) { return this.#serial(() => this.#untilRule(rule, maxSteps)); }

  // One call at a time, in the order they came.
  #serial(fn) {
    const p = this.#queue.then(fn);
    this.#queue = p.catch(() => {});
    return p;
  }

  async #trace(word, args) {
    const r = await run('tavri-trace', ['-r', 'rules', '-i', 'word', '-o', 'out', ...this.#flags, ...args],
      { files: { rules: this.#rules, word } });
    if (r.status !== 0 && r.status !== 3) {
      const text = latin1Decoder.decode(r.stderr).trimEnd();
      const e = new Error(text === '' ? `tavri-trace ended with status ${r.status}` : text);
      e.status = r.status;
      e.stderr = r.stderr;
      throw e;
    }
    return r;
  }

  #addCheckpoint(step, word) {
    let i = this.#checkpointSteps.length;
    while (i > 0 && this.#checkpointSteps[i - 1] > step) --i;
    if (i > 0 && this.#checkpointSteps[i - 1] === step) return;
    this.#checkpointSteps.splice(i, 0, step);
    this.#checkpointWords.splice(i, 0, word);
    this.#checkpointBytes += word.length;
    while (this.#checkpointBytes > CHECKPOINT_BUDGET && this.#checkpointSteps.length > 2) {
      const steps = [], words = [];
      let bytes = 0;
      for (let j = 0; j < this.#checkpointSteps.length; ++j) {
        if (j % 2 === 1) continue;
        steps.push(this.#checkpointSteps[j]);
        words.push(this.#checkpointWords[j]);
        bytes += this.#checkpointWords[j].length;
      }
      this.#checkpointSteps = steps;
      this.#checkpointWords = words;
      this.#checkpointBytes = bytes;
      this.#every = Math.min(MOST_EVERY, this.#every * 2);
    }
  }

  // The end of the run, learned: no step at all after step, or its last.
  #setEnd(kind, step) {
    this.#end = { kind, step };
  }

  // Step number base + 1 from word, the word after step base: becomes the
  // state. Returns false, with the end set, when no rule applies to word.
  async #oneStep(base, word) {
    const r = await this.#trace(word, ['-t', '--json', '--width', '0', '-l', '1']);
    const lines = stepLines(r.stderr);
    if (lines.length === 0) {
      this.#setEnd('norule', base);
      return false;
    }
    const info = stepInfoOf(lines[0], base);
    this.#step = info.step;
    this.#word = info.word;
    this.#last = info;
    if (info.terminating) this.#setEnd('terminated', info.step);
    else if (r.status === 0) this.#setEnd('norule', info.step);
    return true;
  }

  // Steps from the word after step from to the word after step to, in
  // plain runs with a checkpoint after each; returns that word, or null
  // once the run ends by step to (the end then set: the caller goes no
  // further than it).
  async #reach(from, word, to) {
    while (from < to) {
      const next = Math.min(to, (Math.floor(from / this.#every) + 1) * this.#every);
      const k = next - from;
      const began = Date.now();
      const r = await this.#trace(word, ['-l', String(k)]);
      if (r.status === 0) {
        // It ended within k steps: how many, the statistics say.
        const s = await this.#trace(word, ['-s', '--json', '-l', String(k)]);
        const stats = latin1Decoder.decode(s.stderr).split('\n').find((t) => t.startsWith('{"steps":'));
        const { steps, end } = JSON.parse(stats);
        this.#setEnd(end === 'terminated' ? 'terminated' : 'norule', from + steps);
        return null;
      }
      word = r.files.out;
      from = next;
      this.#addCheckpoint(from, word);
      if (Date.now() - began < SEGMENT_TIME / 2 && k === this.#every) {
        this.#every = Math.min(MOST_EVERY, this.#every * 2);
      }
    }
    return word;
  }

  async #goto(n) {
    n = Math.max(0, Math.floor(Number(n)));
    if (Number.isNaN(n)) throw new RangeError('a step number is a number');
    for (;;) {
      if (this.#end !== null && n > this.#end.step) n = this.#end.step;
      if (n === this.#step) return;
      if (n === 0) {
        this.#step = 0;
        this.#word = this.#checkpointWords[0];
        this.#last = null;
        return;
      }
      // The nearest known word at or before step n - 1.
      let i = this.#checkpointSteps.length - 1;
      while (this.#checkpointSteps[i] > n - 1) --i;
      let from = this.#checkpointSteps[i], word = this.#checkpointWords[i];
      if (this.#step <= n - 1 && this.#step > from) {
        from = this.#step;
        word = this.#word;
      }
      const before = await this.#reach(from, word, n - 1);
      if (before === null) continue;  // the end came first: n moves to it
      if (await this.#oneStep(n - 1, before)) return;
    }
  }

  async #untilRule(rule, maxSteps) {
    let from = this.#step, word = this.#word;
    let left = maxSteps;
    let hop = FIRST_HOP;
    while (left > 0 && (this.#end === null || from < this.#end.step)) {
      const k = Math.min(hop, left);
      hop = Math.min(MOST_HOP, hop * 2);
      const r = await this.#trace(word, ['-t', '--json', '--width', '1', '-l', String(k)]);
      const lines = stepLines(r.stderr);
      const hit = lines.find((line) => line.rule === rule);
      if (hit !== undefined) {
        await this.#goto(from + hit.step);
        return true;
      }
      if (r.status === 0) {
        const last = lines[lines.length - 1];
        if (last === undefined) this.#setEnd('norule', from);
        else this.#setEnd(last.terminating ? 'terminated' : 'norule', from + last.step);
        return false;
      }
      from += k;
      word = r.files.out;
      this.#addCheckpoint(from, word);
      left -= k;
    }
    return false;
  }
}
