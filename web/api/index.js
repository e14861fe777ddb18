// tavri as an ES module: tavri, tavri-trace and tavri-lint run on a fresh
// in-memory working folder, in this thread (run) or in a worker (start),
// and the Stepper walks a run of tavri-trace forward and back. Works in
// Node 20 and in a module Web Worker. The programs are the files
// lib/web/<program>.mjs and .wasm next to this module (configure moves
// them).

const Isnode =
  typeof process === 'object' && process.versions != null && typeof process.versions.node === 'string';

const Programs = ['tavri', 'tavri-trace', 'tavri-lint'];
const Folder = '/work';  // the working folder of a run
const Defaultprogressevery = 65536;

let Locate = null;
const Compiled = new Map();  // URL of a .wasm -> Promise of its WebAssembly.Module
const Factories = new Map();  // URL of a .mjs -> Promise of its factory

// Where a file of the package is: locate's answer, or next to this module
// (the programs under lib/web/, the worker beside index.js).
function Where(file) {
  if (Locate !== null) return new URL(String(Locate(file)), import.meta.url);
  return new URL(file === 'worker.js' ? './worker.js' : './lib/web/' + file, import.meta.url);
}

export function configure(o = {}) {
  if ('locate' in o) Locate = o.locate ?? null;
  Compiled.clear();
  Factories.clear();
}

function Checkprogram(program) {
  if (!Programs.includes(program)) throw new TypeError(`unknown program ${JSON.stringify(program)}`);
}

async function Readbytes(url) {
  if (Isnode && url.protocol === 'file:') {
    const fs = await import('node:fs/promises');
    return fs.readFile(url);
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`cannot load ${url.href}: HTTP ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

// Each program's code is compiled once; every run instantiates it anew.
function Loadmodule(program) {
  const url = Where(program + '.wasm');
  if (!Compiled.has(url.href)) {
    const p = Readbytes(url).then((bytes) => WebAssembly.compile(bytes));
    p.catch(() => Compiled.delete(url.href));
    Compiled.set(url.href, p);
  }
  return Compiled.get(url.href);
}

function Loadfactory(program) {
  const url = Where(program + '.mjs');
  if (!Factories.has(url.href)) {
    const p = import(url.href).then((m) => m.default);
    p.catch(() => Factories.delete(url.href));
    Factories.set(url.href, p);
  }
  return Factories.get(url.href);
}

const Encoder = new TextEncoder();

function Tobytes(data) {
  if (typeof data === 'string') return Encoder.encode(data);
  if (data instanceof Uint8Array) return data;
  if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  throw new TypeError('file contents and stdin must be a Uint8Array or a string');
}

// Bytes written one at a time, kept in a buffer that doubles.
class Bytesink {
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

function Writefiles(FS, files) {
  for (const [name, data] of Object.entries(files)) {
    const parts = name.split('/').filter((p) => p !== '' && p !== '.');
    if (parts.length === 0 || parts.includes('..')) throw new TypeError(`bad file name ${JSON.stringify(name)}`);
    let dir = Folder;
    for (const part of parts.slice(0, -1)) {
      dir += '/' + part;
      if (!FS.analyzePath(dir).exists) FS.mkdir(dir);
    }
    FS.writeFile(Folder + '/' + parts.join('/'), Tobytes(data));
  }
}

// Every regular file under the working folder, by its name from there.
function Readfiles(FS) {
  const files = {};
  const walk = (dir, prefix) => {
    for (const name of FS.readdir(dir)) {
      if (name === '.' || name === '..') continue;
      const path = dir + '/' + name;
      const mode = FS.lstat(path).mode;
      if (FS.isDir(mode)) walk(path, prefix + name + '/');
      else if (FS.isFile(mode)) files[prefix + name] = FS.readFile(path);
    }
  };
  walk(Folder, '');
  return files;
}

export async function run(program, args, options = {}) {
  Checkprogram(program);
  if (!Array.isArray(args)) throw new TypeError('args must be an array of strings');
  const [factory, module] = await Promise.all([Loadfactory(program), Loadmodule(program)]);
  const stdin = options.stdin === undefined ? new Uint8Array(0) : Tobytes(options.stdin);
  const files = options.files ?? {};
  const stdout = new Bytesink();
  const stderr = new Bytesink();
  let at = 0;
  let instantiatefailed;
  const failure = new Promise((resolve, reject) => { instantiatefailed = reject; });
  const settings = {
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module), instantiatefailed);
      return {};
    },
    preRun: [(M) => {
      M.FS.init(
        () => (at < stdin.length ? stdin[at++] : null),
        (b) => stdout.push(b),
        (b) => stderr.push(b));
      M.FS.mkdir(Folder);
      M.FS.chdir(Folder);
      Writefiles(M.FS, files);
    }],
    // Only the runtime's own complaints come this way (an abort); the
    // program's output goes through the devices set up above.
    print: (text) => stdout.add(Encoder.encode(text + '\n')),
    printErr: (text) => stderr.add(Encoder.encode(text + '\n')),
  };
  if (typeof options.onProgress === 'function') {
    const report = options.onProgress;
    settings.onProgress = (steps, length) => report({ steps, length });
    settings.progressEvery = Math.max(1, Math.floor(options.progressEvery ?? Defaultprogressevery));
  }
  const M = await Promise.race([factory(settings), failure]);
  let status;
  try {
    status = M.callMain(args);
  } catch (e) {
    const err = new Error(`${program} failed: ${e && e.message ? e.message : e}`);
    err.stderr = stderr.bytes();
    throw err;
  }
  return { status, stdout: stdout.bytes(), stderr: stderr.bytes(), files: Readfiles(M.FS) };
}

// The error of a run ended by stop().
function Stoppederror(program) {
  const e = new Error(`${program} was stopped`);
  e.name = 'StoppedError';
  return e;
}

export function start(program, args, options = {}) {
  Checkprogram(program);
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
  const onmessage = (m) => {
    if (m.kind === 'progress') {
      if (!done && typeof options.onProgress === 'function') options.onProgress(m.progress);
    } else if (m.kind === 'done') {
      finish(true, m.result);
    } else if (m.kind === 'error') {
      const e = new Error(m.message);
      if (m.stderr) e.stderr = m.stderr;
      finish(false, e);
    }
  };
  const request = {
    program,
    args,
    files: options.files ?? {},
    stdin: options.stdin,
    progressEvery: options.progressEvery,
    isprogress: typeof options.onProgress === 'function',
    // The worker cannot be handed locate itself: it gets its answers.
    urls: { [program + '.mjs']: Where(program + '.mjs').href, [program + '.wasm']: Where(program + '.wasm').href },
  };
  const launch = async () => {
    const url = Where('worker.js');
    if (Isnode) {
      const { Worker } = await import('node:worker_threads');
      if (done) return;
      worker = new Worker(url);
      worker.on('message', onmessage);
      worker.on('error', (e) => finish(false, e));
      worker.on('exit', (code) => finish(false, new Error(`the worker of ${program} ended (${code})`)));
    } else {
      worker = new Worker(url, { type: 'module' });
      worker.onmessage = (e) => onmessage(e.data);
      worker.onerror = (e) => {
        e.preventDefault?.();
        finish(false, new Error(e.message || `the worker of ${program} failed`));
      };
    }
    worker.postMessage(request);
  };
  launch().catch((e) => finish(false, e));
  return {
    result,
    stop() {
      finish(false, Stoppederror(program));
    },
  };
}
