// Lighthouse (the version of this folder's lock file) on the built page:
// the scores for performance, accessibility and best practices, as a phone
// (Lighthouse's default, a slow network and a slow processor simulated) and
// as a desktop, and the bytes of the first load. The page is served from a
// folder by a static server on 127.0.0.1 that compresses text with gzip,
// as a static file server in use does; chromium is TAVRI_CHROMIUM or the
// first on PATH.
//   npm ci --prefix bench/lighthouse
//   node bench/lighthouse/lighthouse.mjs [build-web/web] [--json FILE]
import http from 'node:http';
import { gzipSync } from 'node:zlib';
import { readFileSync, existsSync, mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join, extname, resolve, sep, delimiter } from 'node:path';
import { tmpdir } from 'node:os';
import lighthouse from 'lighthouse';
import desktopConfig from 'lighthouse/core/config/desktop-config.js';
import * as chromeLauncher from 'chrome-launcher';

const args = process.argv.slice(2);
const jsonAt = args.indexOf('--json');
const jsonFile = jsonAt >= 0 ? args.splice(jsonAt, 2)[1] : null;
const root = resolve(args[0] ?? 'build-web/web');
if (!existsSync(join(root, 'index.html'))) {
  console.error(`no page in ${root}: build it first (README, "In the browser")`);
  process.exit(2);
}

const TYPES = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.css': 'text/css',
  '.json': 'application/json',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
};
const COMPRESSED = new Set(['.html', '.js', '.mjs', '.css', '.json', '.svg', '.wasm']);

const server = http.createServer((req, res) => {
  const path = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
  const file = resolve(join(root, path.endsWith('/') ? path + 'index.html' : path));
  if (!file.startsWith(root + sep) || !existsSync(file) || !statSync(file).isFile()) {
    res.writeHead(404).end();
    return;
  }
  const kind = extname(file);
  const headers = {
    'content-type': TYPES[kind] ?? 'application/octet-stream',
    'cache-control': 'max-age=3600',
  };
  let body = readFileSync(file);
  if (COMPRESSED.has(kind) && /\bgzip\b/.test(req.headers['accept-encoding'] ?? '')) {
    body = gzipSync(body, { level: 9 });
    headers['content-encoding'] = 'gzip';
  }
  res.writeHead(200, headers).end(body);
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const url = `http://127.0.0.1:${server.address().port}/index.html`;

function chromiumPath() {
  if (process.env.TAVRI_CHROMIUM) return process.env.TAVRI_CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      if (existsSync(join(dir, name))) return join(dir, name);
    }
  }
  throw new Error('no chromium: set TAVRI_CHROMIUM or put chromium on PATH');
}

const profile = mkdtempSync(join(tmpdir(), 'tavri-lighthouse-'));
const chrome = await chromeLauncher.launch({
  chromePath: chromiumPath(),
  userDataDir: profile,
  ignoreDefaultFlags: true,
  chromeFlags: [
    ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
    '--headless',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-extensions',
  ],
});

const CATEGORIES = ['performance', 'accessibility', 'best-practices'];
const report = {};
try {
  for (const [name, config] of [
    ['phone', undefined],
    ['desktop', desktopConfig],
  ]) {
    const result = await lighthouse(
      url,
      { port: chrome.port, output: 'json', logLevel: 'error', onlyCategories: CATEGORIES },
      config,
    );
    const lhr = result.lhr;
    const requests = lhr.audits['network-requests'].details.items;
    report[name] = {
      scores: Object.fromEntries(CATEGORIES.map((c) => [c, Math.round(lhr.categories[c].score * 100)])),
      transferred: lhr.audits['total-byte-weight'].numericValue,
      // each file once: the workers ask again for what the page has cached
      unpacked: [...new Map(requests.map((r) => [r.url, r.resourceSize ?? 0])).values()].reduce(
        (a, b) => a + b,
        0,
      ),
      files: new Set(requests.map((r) => r.url)).size,
      requests: requests.length,
      metrics: Object.fromEntries(
        [
          'first-contentful-paint',
          'largest-contentful-paint',
          'total-blocking-time',
          'cumulative-layout-shift',
        ].map((a) => [a, lhr.audits[a].displayValue]),
      ),
      below: Object.values(lhr.audits)
        .filter((a) => a.score !== null && a.score < 0.9 && a.scoreDisplayMode !== 'informative')
        .map((a) => a.id),
    };
  }
} finally {
  await chrome.kill();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}

for (const [name, r] of Object.entries(report)) {
  const scores = CATEGORIES.map((c) => `${c} ${r.scores[c]}`).join(', ');
  console.log(`${name}: ${scores}`);
  console.log(
    `  first load: ${r.files} files in ${r.requests} requests, ${r.transferred.toLocaleString('en-US')} bytes ` +
      `transferred (gzip), ${r.unpacked.toLocaleString('en-US')} bytes unpacked`,
  );
  console.log(
    `  ${Object.entries(r.metrics)
      .map(([k, v]) => `${k} ${v}`)
      .join(', ')}`,
  );
  if (r.below.length) console.log(`  audits below 90: ${r.below.join(', ')}`);
}
if (jsonFile) writeFileSync(jsonFile, JSON.stringify(report, null, 2) + '\n');
