// What the browser tests share: a static server for the built page on
// 127.0.0.1 (TAVRI_PAGE), headless chromium (TAVRI_CHROMIUM, or chromium
// on PATH) with a fresh profile, and pages opened on it whose script
// errors, console errors and Content-Security-Policy violations are kept
// for the test to check.
import http from 'node:http';
import { readFileSync, existsSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import { join, extname, resolve, sep, delimiter } from 'node:path';
import { tmpdir } from 'node:os';
import assert from 'node:assert/strict';
import puppeteer from 'puppeteer-core';

const TYPES = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.css': 'text/css',
  '.json': 'application/json',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
};

export const b64 = (bytes) => Buffer.from(bytes).toString('base64url');

export function shareHash(rules, word, limit) {
  let h = `#r=${b64(Buffer.from(rules))}&w=${b64(Buffer.from(word))}`;
  if (limit !== undefined) h += `&l=${b64(Buffer.from(String(limit)))}`;
  return h;
}

// chromium from the setting, or the first one on PATH.
export function chromiumPath() {
  if (process.env.TAVRI_CHROMIUM) return process.env.TAVRI_CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = join(dir, name);
      if (existsSync(file)) return file;
    }
  }
  throw new Error('no chromium: set TAVRI_CHROMIUM or put chromium on PATH');
}

// The flags of a headless chromium on a closed network; --no-sandbox only
// where it runs as root, which the sandbox refuses.
export function chromiumArgs(profile) {
  return [
    ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
    '--headless',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--user-data-dir=${profile}`,
  ];
}

export class Harness {
  server = null;
  base = null;
  browser = null;
  profile = null;

  async start() {
    const root = resolve(process.env.TAVRI_PAGE);
    this.server = http.createServer((req, res) => {
      const path = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
      const file = resolve(join(root, path.endsWith('/') ? path + 'index.html' : path));
      if (!file.startsWith(root + sep) || !existsSync(file) || !statSync(file).isFile()) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' });
      res.end(readFileSync(file));
    });
    await new Promise((ok) => this.server.listen(0, '127.0.0.1', ok));
    this.base = `http://127.0.0.1:${this.server.address().port}/`;
    this.profile = mkdtempSync(join(tmpdir(), 'tavri-browser-'));
    this.browser = await puppeteer.launch({
      executablePath: chromiumPath(),
      headless: true,
      args: chromiumArgs(this.profile),
    });
  }

  async stop() {
    await this.browser?.close();
    this.server?.close();
    if (this.profile) rmSync(this.profile, { recursive: true, force: true });
  }

  // A page that has loaded (its body data-ready), with its problems kept
  // in page.problems. viewport: { width, height }; scheme: 'light' or
  // 'dark'; bypassCsp: the page's Content-Security-Policy not applied.
  async open(hash = '', { viewport = { width: 1440, height: 900 }, scheme = 'light', bypassCsp = false } = {}) {
    const page = await this.browser.newPage();
    if (bypassCsp) await page.setBypassCSP(true);
    page.problems = [];
    page.on('pageerror', (e) => page.problems.push(`script error: ${e}`));
    page.on('console', (m) => {
      if (m.type() === 'error') page.problems.push(`console error: ${m.text()}`);
    });
    await page.setViewport(viewport);
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
    await page.evaluateOnNewDocument(() => {
      document.addEventListener('securitypolicyviolation', (e) => {
        console.error(`CSP violation: ${e.violatedDirective} ${e.blockedURI}`);
      });
    });
    await page.goto(this.base + 'index.html' + hash);
    await page.waitForSelector('body[data-ready="true"]');
    return page;
  }
}

export async function close(page) {
  assert.deepEqual(page.problems, []);
  await page.close();
}

export const text = (page, id) => page.$eval(`[data-testid="${id}"]`, (e) => e.textContent);

// Clicks Run and waits for the run's result; returns the status line.
export async function run(page) {
  const runs = await page.evaluate(() => Number(document.body.dataset.runs ?? 0));
  await page.click('[data-testid="run"]');
  await page.waitForFunction((n) => Number(document.body.dataset.runs ?? 0) > n, { timeout: 60000 }, runs);
  return text(page, 'status');
}

export const editorText = (page) =>
  page.$$eval('[data-testid="rules"] >>> .cm-line', (lines) => lines.map((l) => l.textContent).join('\n'));

export const waitStep = (page, n) =>
  page.waitForFunction(
    (k) => document.querySelector('[data-testid="trace"]').dataset.step === String(k),
    {},
    n,
  );
