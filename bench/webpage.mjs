// Measures the page in headless chromium: the bytes it transfers (html, js,
// css, json, wasm) and the time from navigation start to the first result
// of a run (the performance mark 'tavri-first-result'), over a share link
// of binary increment.
//   TAVRI_PAGE=build-web/web node webpage.mjs   (beside node_modules with
//   puppeteer-core; bench/web.py sets that up and runs it)
import http from 'node:http';
import { readFileSync, existsSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import { join, extname, resolve, sep } from 'node:path';
import { tmpdir } from 'node:os';
import puppeteer from 'puppeteer-core';

const root = resolve(process.env.TAVRI_PAGE ?? 'build-web/web');
const types = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css',
  '.json': 'application/json', '.wasm': 'application/wasm' };
const server = http.createServer((req, res) => {
  const file = resolve(join(root, decodeURIComponent(new URL(req.url, 'http://x').pathname)));
  if (!file.startsWith(root + sep) || !existsSync(file) || !statSync(file).isFile()) return res.writeHead(404).end();
  res.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' }).end(readFileSync(file));
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const profile = mkdtempSync(join(tmpdir(), 'tavri-measure-'));
const browser = await puppeteer.launch({
  executablePath: process.env.TAVRI_CHROMIUM ?? '/usr/bin/chromium', headless: true, userDataDir: profile,
  // the sandbox refuses root: --no-sandbox there alone
  args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--headless', '--disable-gpu', '--disable-quic',
    '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const b64 = (s) => Buffer.from(s).toString('base64url');
const hash = `#r=${b64('("1+" => "+0") ($ "0+" => "1") ($ "+" => "1")')}&w=${b64('1011+')}`;
const times = [];
const ready = [];
let sizes;
for (let i = 0; i < 5; i++) {
  const page = await browser.newPage();
  await page.setCacheEnabled(false);
  sizes = {};
  page.on('response', async (r) => {
    const kind = extname(new URL(r.url()).pathname).slice(1) || 'other';
    try { sizes[kind] = (sizes[kind] ?? 0) + (await r.buffer()).length; } catch { /* a redirect has no body */ }
  });
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html${hash}`);
  await page.waitForSelector('body[data-ready="true"]');
  ready.push(await page.evaluate(() => performance.now()));
  await page.click('[data-testid="run"]');
  await page.waitForFunction(() => performance.getEntriesByName('tavri-first-result').length > 0);
  times.push(await page.evaluate(() => performance.getEntriesByName('tavri-first-result')[0].startTime));
  await page.close();
}
await browser.close();
server.close();
rmSync(profile, { recursive: true, force: true });
times.sort((a, b) => a - b);
console.log('bytes by kind (uncompressed):', JSON.stringify(sizes));
ready.sort((a, b) => a - b);
console.log(`load to ready page, ms: median ${ready[2].toFixed(0)}`);
console.log(`load to first result, ms: median ${times[2].toFixed(0)}, all ${times.map((t) => t.toFixed(0)).join(' ')}`);
