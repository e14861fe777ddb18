// Times the WebAssembly build on the benchmark workloads, in this Node and
// in headless Chromium, through the package's run(): each run a fresh
// instance of the compiled module, the word and the rules in its in-memory
// folder. Prints one JSON line per measurement:
//   {"env":"node"|"chromium","workload":W,"seconds":median,"length":n,"sha256":hex}
//
//   node bench/webrun.mjs --npm DIR --data DIR --runs N
//        [--chromium PATH --puppeteer DIR] WORKLOAD...
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { readFileSync, existsSync, statSync } from 'node:fs';
import { join, extname, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const opts = { runs: 5, workloads: [] };
for (let k = 2; k < process.argv.length; ++k) {
  const a = process.argv[k];
  if (a.startsWith('--')) opts[a.slice(2)] = process.argv[++k];
  else opts.workloads.push(a);
}
opts.runs = Number(opts.runs);

const Types = {
  '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.css': 'text/css', '.wasm': 'application/wasm', '.json': 'application/json',
};

function median(xs) {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

function emit(o) { process.stdout.write(JSON.stringify(o) + '\n'); }

async function timeNode() {
  const api = await import(pathToFileURL(join(resolve(opts.npm), 'index.js')).href);
  for (const w of opts.workloads) {
    const d = join(opts.data, w);
    const files = { rules: readFileSync(join(d, 'rules')), input: readFileSync(join(d, 'input')) };
    const args = ['-i', 'input', '-r', 'rules', '-o', 'output'];
    let out = null;
    const times = [];
    for (let k = 0; k <= opts.runs; ++k) {  // the first run compiles the module
      const t0 = performance.now();
      const r = await api.run('tavri', args, { files });
      const t = (performance.now() - t0) / 1000;
      if (r.status !== 0) throw new Error(`${w}: status ${r.status}`);
      out = r.files.output;
      if (k > 0) times.push(t);
    }
    emit({ env: 'node', workload: w, seconds: median(times), length: out.length,
           sha256: createHash('sha256').update(out).digest('hex') });
  }
}

// Serves /npm/ from the package folder, /data/ from the workloads and
// /bench.html, which loads the package.
function serve() {
  const roots = { npm: resolve(opts.npm), data: resolve(opts.data) };
  const bench = `<!doctype html><meta charset="utf-8"><title>bench</title><script type="module">
import * as api from '/npm/index.js';
async function bytes(u) { return new Uint8Array(await (await fetch(u)).arrayBuffer()); }
window.benchrun = async (w, runs) => {
  const files = { rules: await bytes('/data/' + w + '/rules'), input: await bytes('/data/' + w + '/input') };
  const args = ['-i', 'input', '-r', 'rules', '-o', 'output'];
  const times = []; let out = null;
  for (let k = 0; k <= runs; ++k) {
    const t0 = performance.now();
    const r = await api.run('tavri', args, { files });
    const t = (performance.now() - t0) / 1000;
    if (r.status !== 0) throw new Error(w + ': status ' + r.status);
    out = r.files.output; if (k > 0) times.push(t);
  }
  const sha = Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', out)))
    .map((b) => b.toString(16).padStart(2, '0')).join('');
  return { times, length: out.length, sha256: sha };
};
window.benchready = true;
</script>`;
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (path === '/bench.html') {
      res.writeHead(200, { 'content-type': 'text/html' });
      res.end(bench);
      return;
    }
    const m = /^\/(npm|data)\/(.*)$/.exec(path);
    const file = m ? join(roots[m[1]], m[2]) : '';
    if (!m || m[2].includes('..') || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'content-type': Types[extname(file)] || 'application/octet-stream' });
    res.end(readFileSync(file));
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok(server)));
}

async function timeChromium() {
  const puppeteer = (await import(pathToFileURL(join(resolve(opts.puppeteer), 'node_modules',
                                                     'puppeteer-core', 'lib', 'esm', 'puppeteer',
                                                     'puppeteer-core.js')).href)).default;
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await puppeteer.launch({
    executablePath: opts.chromium,
    headless: true,
    // the sandbox refuses root: --no-sandbox there alone
    args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--headless', '--disable-gpu',
           '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  try {
    const page = await browser.newPage();
    await page.goto(`${base}/bench.html`);
    await page.waitForFunction('window.benchready === true');
    for (const w of opts.workloads) {
      const r = await page.evaluate((x, n) => window.benchrun(x, n), w, opts.runs);
      emit({ env: 'chromium', workload: w, seconds: median(r.times), length: r.length,
             sha256: r.sha256 });
    }
  } finally {
    await browser.close();
    server.close();
  }
}

await timeNode();
if (opts.chromium) await timeChromium();
