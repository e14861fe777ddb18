// The playground page in headless chromium: the examples, the diagnostics,
// the loop guard, Stop, stepping and share links, through the page's own
// controls. The page is served from TAVRI_PAGE by a small static server on
// 127.0.0.1; chromium is TAVRI_CHROMIUM; the examples come from
// TAVRI_EXAMPLES.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { readFileSync, readdirSync, existsSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import { join, extname, resolve, sep } from 'node:path';
import { tmpdir } from 'node:os';
import puppeteer from 'puppeteer-core';

const Root = resolve(process.env.TAVRI_PAGE);
const Examples = resolve(process.env.TAVRI_EXAMPLES);
const Types = {
  '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css',
  '.json': 'application/json', '.wasm': 'application/wasm',
};

let Server;
let Base;
let Browser;
let Profile;

before(async () => {
  Server = http.createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    const file = resolve(join(Root, path.endsWith('/') ? path + 'index.html' : path));
    if (!file.startsWith(Root + sep) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'content-type': Types[extname(file)] ?? 'application/octet-stream' });
    res.end(readFileSync(file));
  });
  await new Promise((ok) => Server.listen(0, '127.0.0.1', ok));
  Base = `http://127.0.0.1:${Server.address().port}/`;
  Profile = mkdtempSync(join(tmpdir(), 'tavri-browser-'));
  Browser = await puppeteer.launch({
    executablePath: process.env.TAVRI_CHROMIUM,
    headless: true,
    userDataDir: Profile,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  await Browser?.close();
  Server?.close();
  if (Profile) rmSync(Profile, { recursive: true, force: true });
});

const B64 = (bytes) => Buffer.from(bytes).toString('base64url');

function Sharehash(rules, word, limit) {
  let h = `#r=${B64(Buffer.from(rules))}&w=${B64(Buffer.from(word))}`;
  if (limit !== undefined) h += `&l=${B64(Buffer.from(String(limit)))}`;
  return h;
}

// A page that has loaded, whose script errors fail the test.
async function Open(hash = '') {
  const page = await Browser.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e));
  await page.goto(Base + 'index.html' + hash);
  await page.waitForSelector('body[data-ready="true"]');
  return page;
}

async function Close(page) {
  assert.deepEqual(page.errors.map(String), []);
  await page.close();
}

const Text = (page, id) => page.$eval(`[data-testid="${id}"]`, (e) => e.textContent);

// Clicks Run and waits for the run's result; returns the status line.
async function Run(page) {
  const runs = await page.evaluate(() => Number(document.body.dataset.runs ?? 0));
  await page.click('[data-testid="run"]');
  await page.waitForFunction((n) => Number(document.body.dataset.runs ?? 0) > n, { timeout: 60000 }, runs);
  return Text(page, 'status');
}

const Editortext = (page) =>
  page.$$eval('[data-testid="rules"] .cm-line', (lines) => lines.map((l) => l.textContent).join('\n'));

test('every example run through the page gives its expected word', async () => {
  const page = await Open();
  const names = readdirSync(Examples).filter((n) => existsSync(join(Examples, n, 'expected'))).sort();
  assert.ok(names.length >= 5);
  for (const name of names) {
    await page.select('#examples', name);
    const status = await Run(page);
    assert.match(status, /^status 0: ended/, name);
    const got = await page.$eval('[data-testid="output"]', (e) => e.dataset.base64);
    assert.equal(got, B64(readFileSync(join(Examples, name, 'expected'))), name);
    assert.ok((await page.$$('[data-testid="stats"] tr')).length > 2, name);
  }
  await Close(page);
});

test('a broken rule file shows its diagnostic at its line and column', async () => {
  const page = await Open(Sharehash('("a" => "b")\n  ("c" =x "d")\n', 'a'));
  await page.waitForSelector('[data-testid="diagnostics"] li.error');
  const items = await page.$$eval('[data-testid="diagnostics"] li', (l) => l.map((e) => e.textContent));
  assert.deepEqual(items, ['2:9: error: expected `=>`']);
  await page.waitForSelector('.cm-lintRange-error');
  assert.equal(await page.$eval('.cm-lintRange-error', (e) => e.textContent), 'x');
  // a click on the item puts the cursor on that line
  await page.click('[data-testid="diagnostics"] li.error');
  await page.waitForFunction(() => document.querySelector('.cm-activeLine')?.textContent === '  ("c" =x "d")');
  assert.match(await Run(page), /^status 16: rule file error at 2:9: /);
  // a fixed file leaves no diagnostic
  await page.click('.cm-activeLine');
  await page.keyboard.press('End');
  for (let i = 0; i < 6; i++) await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('Delete');
  await page.keyboard.type('>');
  await page.waitForFunction(() => document.querySelectorAll('[data-testid="diagnostics"] li').length === 0);
  assert.equal(await Editortext(page), '("a" => "b")\n  ("c" => "d")\n');
  assert.match(await Run(page), /^status 0: ended: no rule applies, after 1 step$/);
  await Close(page);
});

test('the check switch is -nc for the checks as you type and for the run', async () => {
  const page = await Open(Sharehash('(p1 "a" => "b")\n(p1 "c" => "d")\n', 'ac'));
  await page.waitForSelector('[data-testid="diagnostics"] li.error');
  assert.match(await Text(page, 'diagnostics'), /^2:1: error: more than one rule owns priority 1: /);
  assert.equal(await Run(page), 'status 18: more then one rule owns priority 1, halting');
  assert.equal(await Text(page, 'output'), '');
  await page.click('#check');
  await page.waitForFunction(() => document.querySelectorAll('[data-testid="diagnostics"] li').length === 0);
  assert.equal(await Run(page), 'status 0: ended: no rule applies, after 2 steps');
  assert.equal(await Text(page, 'output'), 'bd');
  await Close(page);
});

test('a run that comes back to a word is reported as never ending, with both steps', async () => {
  const page = await Open(Sharehash('("a" => "b") ("b" => "a")', 'a'));
  assert.equal(await Run(page),
    'status 4: the run never ends: the word after step 2 is the word after step 0');
  assert.equal(await Text(page, 'output'), 'a');
  await Close(page);
});

test('the step limit stops a run and says so', async () => {
  const page = await Open(Sharehash('("a" => "aa")', 'a', 7));
  // Ctrl+Enter runs, from anywhere on the page
  const runs = await page.evaluate(() => Number(document.body.dataset.runs ?? 0));
  await page.focus('[data-testid="word"]');
  await page.keyboard.down('Control');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Control');
  await page.waitForFunction((n) => Number(document.body.dataset.runs ?? 0) > n, {}, runs);
  assert.equal(await Text(page, 'status'), 'status 3: stopped at the step limit, after 7 steps');
  assert.equal(await Text(page, 'output'), 'aaaaaaaa');
  await Close(page);
});

test('Stop ends a run that never ends within a second, and the page goes on', async () => {
  // a binary counter that never repeats a word and never stops growing
  const counter = '("1i" => "i0") ("0i" => "1d") ("si" => "s1d") ("d0" => "0d") ("d1" => "1d") ("de" => "ie")';
  const page = await Open(Sharehash(counter, 'sie', '100000000000000'));
  await page.click('[data-testid="run"]');
  await page.waitForFunction(() => /steps/.test(document.getElementById('progress').textContent), { timeout: 20000 });
  assert.equal(await Text(page, 'status'), 'running…');
  const t0 = Date.now();
  await page.click('[data-testid="stop"]');
  await page.waitForFunction(() => /^stopped by you/.test(document.querySelector('[data-testid="status"]').textContent),
    { timeout: 1000 });
  assert.ok(Date.now() - t0 < 1000);
  // the same page goes on: it takes new rules and a new run gives its result
  await page.evaluate((h) => { location.hash = h; }, Sharehash('("a" => "b")', 'aa'));
  await page.waitForFunction(() => document.getElementById('word').value === 'aa');
  assert.match(await Run(page), /^status 0: ended: no rule applies, after 2 steps/);
  assert.equal(await Text(page, 'output'), 'bb');
  await Close(page);
});

test('Stop ends a word growing without end', async () => {
  const page = await Open(Sharehash('("x" => "xx")', 'x', '100000000000000'));
  await page.click('[data-testid="run"]');
  await new Promise((ok) => setTimeout(ok, 300));
  const t0 = Date.now();
  await page.click('[data-testid="stop"]');
  await page.waitForFunction(() => !/^running/.test(document.querySelector('[data-testid="status"]').textContent),
    { timeout: 1000 });
  assert.ok(Date.now() - t0 < 1000);
  assert.match(await Text(page, 'status'), /^stopped by you/);
  await Close(page);
});

test('five steps forward and five back give the start word, the step marked', async () => {
  // bytes outside printable ASCII and a # in the word, shown as #N
  const start = Buffer.from([1, 97, 35, 255, 97, 97, 97, 97]);
  const page = await Open(Sharehash('("b#" => "#b") ("a" => "b")', start));
  assert.equal(await page.$eval('[data-testid="word"]', (e) => e.value), '#1a#35#255aaaa');
  const startword = B64(start);
  for (let i = 1; i <= 5; i++) {
    await page.click('[data-testid="step"]');
    await page.waitForFunction((n) => document.querySelector('[data-testid="trace"]').dataset.step === String(n), {}, i);
  }
  const trace = await Text(page, 'trace');
  assert.match(trace, /^step 5: rule /);
  assert.ok(await page.$('[data-testid="trace"] mark'));
  assert.ok(await page.$('.cm-stepped'));
  for (let i = 4; i >= 0; i--) {
    await page.click('[data-testid="back"]');
    await page.waitForFunction((n) => document.querySelector('[data-testid="trace"]').dataset.step === String(n), {}, i);
  }
  assert.equal(await page.$eval('[data-testid="trace"]', (e) => e.dataset.base64), startword);
  // the keys step too
  await page.keyboard.down('Alt');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.up('Alt');
  await page.waitForFunction(() => document.querySelector('[data-testid="trace"]').dataset.step === '1');
  await Close(page);
});

test('stepping jumps to a step and runs to the next step of a chosen rule', async () => {
  const page = await Open(Sharehash('("x" => "y")\n("a" => "b")\n', 'aaxx'));
  const Waitstep = (n) =>
    page.waitForFunction((k) => document.querySelector('[data-testid="trace"]').dataset.step === String(k), {}, n);
  await page.type('#gotostep', '2');
  await page.click('#goto');
  await Waitstep(2);
  assert.equal(await page.$eval('[data-testid="trace"]', (e) => e.dataset.base64), B64('aayy'));
  await page.waitForFunction(() => document.querySelectorAll('#breakrule option').length === 2);
  await page.select('#breakrule', '2');
  await page.click('#until');
  await Waitstep(3);
  assert.equal(await page.$eval('[data-testid="trace"] div', (e) => e.textContent),
    'step 3: rule 2 at 2:1 (p1 "a" => "b") pos 0');
  assert.equal(await page.$eval('[data-testid="trace"] mark', (e) => e.textContent), 'b');
  assert.equal(await page.$eval('.cm-stepped', (e) => e.textContent), '("a" => "b")');
  await page.select('#breakrule', '1');
  await page.click('#until');
  await page.waitForFunction(() => /the run ends at step 4$/.test(document.querySelector('[data-testid="trace"]').textContent));
  await Close(page);
});

test('rules that are not UTF-8 run as their bytes until edited', async () => {
  // the byte 233 alone, as in a Latin-1 file
  const rules = Buffer.concat([Buffer.from('("'), Buffer.from([233]), Buffer.from('" => "e")\n')]);
  const page = await Open(Sharehash(rules, Buffer.from([233, 233])));
  assert.equal(await Run(page), 'status 0: ended: no rule applies, after 2 steps');
  assert.equal(await Text(page, 'output'), 'ee');
  await page.click('#share');
  const link = await page.$eval('#sharelink', (e) => e.value);
  assert.ok(link.includes(`#r=${B64(rules)}&`));
  await Close(page);
});

test('a share link opens with its rules, word and limit, and Share makes one', async () => {
  const rules = '-- swap\n(p3 $ "ba" => "ab")\n("" => "b")\n';
  const page = await Open(Sharehash(rules, 'ab#\n', 42));
  assert.equal(await Editortext(page), rules);
  assert.equal(await page.$eval('[data-testid="word"]', (e) => e.value), 'ab#35#10');
  assert.equal(await page.$eval('[data-testid="limit"]', (e) => e.value), '42');
  await page.click('#share');
  const link = await page.$eval('#sharelink', (e) => e.value);
  assert.ok(link.startsWith(Base + 'index.html#r='));
  const again = await Browser.newPage();
  await again.goto(link);
  await again.waitForSelector('body[data-ready="true"]');
  assert.equal(await Editortext(again), rules);
  assert.equal(await again.$eval('[data-testid="word"]', (e) => e.value), 'ab#35#10');
  assert.equal(await again.$eval('[data-testid="limit"]', (e) => e.value), '42');
  await again.close();
  await Close(page);
});
