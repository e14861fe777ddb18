// The cases panel in headless chromium: exercise links and their verdicts,
// the table checked again as the rules change (no Run), a loop, a cases
// file imported and exported byte for byte, the examples' cases, a row's
// word into the run, the share link of an exercise, and its text shown as
// text.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { tmpdir } from 'node:os';
import { Harness, b64, close, text } from './harness.mjs';

const examples = resolve(process.env.TAVRI_EXAMPLES);
const harness = new Harness();
let downloads;

before(async () => {
  await harness.start();
  downloads = mkdtempSync(join(tmpdir(), 'tavri-cases-'));
});
after(async () => {
  await harness.stop();
  rmSync(downloads, { recursive: true, force: true });
});

const inEditor = (selector) => `[data-testid="rules"] >>> ${selector}`;

// Three cases of binary to unary, a rule set that passes two of them, one
// that passes all, and one that loops on two.
const table = '(name "five" "101" => "|||||")\n(name "zero" "0" => "")\n(name "one" "1" => "|")\n';
const twoOfThree = '("1" => "0|")\n("|0" => "0|")\n("0" => "")\n';
const loops = '("1" => "0|")\n("0|" => "|0")\n("|0" => "0|")\n("0" => "")\n';

function exerciseHash(rules, cases, title) {
  let h = `#r=${b64(Buffer.from(rules))}&c=${b64(Buffer.from(cases))}`;
  if (title !== undefined) h += `&t=${b64(Buffer.from(title))}`;
  return h;
}

// The rows once a check of the table is done: [verdict, detail] each.
async function checkedRows(page, summary) {
  await page.waitForFunction(
    (s) => {
      const e = document.querySelector('[data-testid="cases-summary"]');
      return e && e.getAttribute('aria-busy') === 'false' && (s === undefined || e.textContent === s);
    },
    { timeout: 30000 },
    summary,
  );
  return page.$$eval('[data-testid="case-row"]', (rows) =>
    rows.map((r) => [r.dataset.verdict, r.querySelector('[data-testid="case-detail"]')?.textContent ?? '']),
  );
}

const runs = (page) => page.evaluate(() => Number(document.body.dataset.runs ?? 0));

test('an exercise link shows the verdicts, and the right rules turn every row to pass without Run', async () => {
  const title = 'Binary to unary\nWrite rules that turn a binary number into as many bars.\n<b>bold</b> & <img src=x>';
  const page = await harness.open(exerciseHash(twoOfThree, table, title));
  assert.deepEqual(await checkedRows(page, '2 passed, 1 failed'), [
    ['fail', 'expected ||[|]||, got ||[] after 7 steps (first difference at position 2)'],
    ['pass', ''],
    ['pass', ''],
  ]);
  // The title and the statement, as text.
  assert.equal(await text(page, 'exercise-title'), 'Binary to unary');
  assert.equal(
    await text(page, 'exercise-statement'),
    'Write rules that turn a binary number into as many bars.\n<b>bold</b> & <img src=x>',
  );
  assert.equal(await page.$$eval('[data-testid="exercise"] b, [data-testid="exercise"] img', (l) => l.length), 0);

  // A first line that makes them right; nothing runs them but the panel.
  const before = await runs(page);
  await page.click(inEditor('.cm-line'));
  await page.keyboard.press('Home');
  await page.keyboard.type('("|0" => "0||")\n');
  assert.deepEqual(await checkedRows(page, '3 passed, 0 failed'), [
    ['pass', ''],
    ['pass', ''],
    ['pass', ''],
  ]);
  assert.equal(await runs(page), before);
  await close(page);
});

test('a looping case shows the loop, and a case with its own step limit the limit', async () => {
  const cases = `${table}(steps 2 "11" => "|||")\n("1" => never)\n`;
  const page = await harness.open(exerciseHash(loops, cases));
  assert.deepEqual(await checkedRows(page, '2 passed, 3 failed'), [
    [
      'loop',
      'expected |||||, stopped after 7 steps: the word after step 7 is the word after step 5, the run never ends: the rules at 2:1 and 3:1 turn |0|00 into itself',
    ],
    ['pass', ''],
    [
      'loop',
      'expected |, stopped after 3 steps: the word after step 3 is the word after step 1, the run never ends: the rules at 2:1 and 3:1 turn 0| into itself',
    ],
    [
      'limit',
      'expected [|]||, stopped after 2 steps: the step limit, the word has 4 characters: [0]|0| (first difference at position 0)',
    ],
    ['pass', ''],
  ]);
  assert.equal(await page.$eval('[data-testid="case-row"]:nth-child(4) input[id$="-steps"]', (e) => e.value), '2');
  await close(page);
});

// The files the page saves go to the downloads folder; returns the bytes
// of the next one, by its name.
async function saved(page, click, name) {
  const dir = mkdtempSync(join(downloads, 'd-'));
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
  await page.click(click);
  const file = join(dir, name);
  for (let i = 0; i < 200 && !existsSync(file); i++) await new Promise((r) => setTimeout(r, 50));
  await new Promise((r) => setTimeout(r, 100));
  return readFileSync(file);
}

async function importCases(page, bytes) {
  const file = join(downloads, `in-${Date.now()}`);
  writeFileSync(file, bytes);
  const input = await page.$('[data-testid="cases-file"]');
  const count = await page.$$eval('[data-testid="case-row"]', (l) => l.length);
  await input.uploadFile(file);
  await page.waitForFunction(
    (n) => document.querySelectorAll('[data-testid="case-row"]').length !== n || document.querySelector('[data-testid="cases-read-error"]'),
    {},
    count,
  );
}

test('a cases file imported comes out byte for byte, and a table edited reads back as it was', async () => {
  // Comments, blanks, codes, both kinds of case and a name in UTF-8.
  const file = Buffer.concat([
    Buffer.from('-- from a course\r\n(name "f\u00fcnf" "101" =>\t"|||||")  -/ a comment\n/-\n'),
    Buffer.from('(steps 40 #49 #48 => "||")(  "1" => never )\n(name "x" "" => limit)'),
  ]);
  const page = await harness.open(exerciseHash(twoOfThree, '("1" => "|")\n'));
  await checkedRows(page, '1 passed, 0 failed');
  await importCases(page, file);
  const rows = await page.$$eval('[data-testid="case-row"] input', (l) => l.map((e) => e.value));
  assert.deepEqual(rows, ['101', '|||||', 'fünf', '', '10', '||', '', '40', '1', '', '', '', 'x', '']);
  await checkedRows(page, '0 passed, 4 failed');
  assert.deepEqual(await saved(page, '[data-testid="cases-export"]', 'cases'), file);

  // A row added: the file is written from the table, and reads
  // back into the same table.
  await page.click('[data-testid="cases-add"]');
  await page.keyboard.type('11');
  const last = '[data-testid="case-row"]:last-child';
  await page.type(`${last} input[id$="-expected"]`, '|||');
  await page.type(`${last} input[id$="-name"]`, 'three');
  const written = await saved(page, '[data-testid="cases-export"]', 'cases');
  assert.equal(
    written.toString(),
    '(name "fünf" "101" => "|||||")\n(steps 40 "10" => "||")\n("1" => never)\n(name "x" "" => limit)\n(name "three" "11" => "|||")\n',
  );
  const table1 = await page.$$eval('[data-testid="case-row"] input, [data-testid="case-row"] select', (l) =>
    l.map((e) => e.value),
  );
  await importCases(page, Buffer.from('("1" => "|")\n'));
  await importCases(page, written);
  const table2 = await page.$$eval('[data-testid="case-row"] input, [data-testid="case-row"] select', (l) =>
    l.map((e) => e.value),
  );
  assert.deepEqual(table2, table1);
  assert.deepEqual(await saved(page, '[data-testid="cases-export"]', 'cases'), written);

  // A file that does not parse says where, and leaves the table.
  await importCases(page, Buffer.from('("1" => "|")\n("2" =>)\n'));
  assert.equal(await text(page, 'cases-read-error'), 'cases:2:8: error: expected `"`, `#`, `limit` or `never` after `=>`');
  assert.equal((await page.$$('[data-testid="case-row"]')).length, 5);
  await close(page);
});

test('the examples with a cases file open with their cases, and every case passes', async () => {
  const page = await harness.open();
  const withCases = readdirSync(examples).filter((n) => existsSync(join(examples, n, 'cases'))).sort();
  assert.ok(withCases.length >= 2);
  for (const name of withCases) {
    await page.select('#examples', name);
    const count = readFileSync(join(examples, name, 'cases'), 'latin1').split('\n').filter((l) => l.startsWith('(')).length;
    const rows = await checkedRows(page, `${count} passed, 0 failed`);
    assert.equal(rows.length, count, name);
  }
  // One without: the panel is empty.
  await page.select('#examples', 'sort-letters');
  await page.waitForFunction(() => document.querySelectorAll('[data-testid="case-row"]').length === 0);
  assert.equal(await text(page, 'cases-summary'), 'No cases yet.');
  await close(page);
});

test('a row puts its word into the run, rows are added and deleted, and the share link keeps the exercise', async () => {
  const page = await harness.open(exerciseHash(twoOfThree, table, 'Bars'));
  await checkedRows(page, '2 passed, 1 failed');
  await page.click('[data-testid="case-row"]:nth-child(1) .case-verdict');
  assert.equal(await page.$eval('[data-testid="word"]', (e) => e.value), '101');
  await page.click('[data-testid="case-row"]:nth-child(3) .case-detail, [data-testid="case-row"]:nth-child(3) .case-head');
  assert.equal(await page.$eval('[data-testid="word"]', (e) => e.value), '1');

  await page.click('[data-testid="case-row"]:nth-child(1) .case-delete');
  assert.deepEqual(await checkedRows(page, '2 passed, 0 failed'), [
    ['pass', ''],
    ['pass', ''],
  ]);
  await page.click('[data-testid="cases-add"]');
  await page.keyboard.type('10');
  await page.type('[data-testid="case-row"]:last-child input[id$="-expected"]', '||');
  assert.deepEqual((await checkedRows(page, '2 passed, 1 failed')).map((r) => r[0]), ['pass', 'pass', 'fail']);

  // A word that does not read marks its field and stops the checks.
  await page.type('[data-testid="case-row"]:last-child input[id$="-expected"]', '#999');
  await page.waitForSelector('[data-testid="case-row"]:last-child input[aria-invalid="true"]');
  await checkedRows(page, 'Some cases cannot be read: see the marked fields.');
  for (let i = 0; i < 4; i++) await page.keyboard.press('Backspace');

  await page.click('#share');
  const link = await page.$eval('#sharelink', (e) => e.value);
  const h = new URLSearchParams(new URL(link).hash.slice(1));
  assert.equal(Buffer.from(h.get('c'), 'base64url').toString(), '(name "zero" "0" => "")\n(name "one" "1" => "|")\n("10" => "||")\n');
  assert.equal(Buffer.from(h.get('t'), 'base64url').toString(), 'Bars');
  const again = await harness.open(new URL(link).hash);
  assert.deepEqual((await checkedRows(again, '2 passed, 1 failed')).map((r) => r[0]), ['pass', 'pass', 'fail']);
  assert.equal(await text(again, 'exercise-title'), 'Bars');
  await close(again);
  await close(page);
});

test('Ctrl+Enter checks at once, Stop ends a check that runs, and a broken c= is named', async () => {
  const grow = '("a" => "aa")\n';
  const page = await harness.open(exerciseHash(grow, '(steps 100000000000 "a" => never)\n'));
  const state = (s) => page.waitForFunction((x) => document.querySelector('[data-testid="cases-summary"]').dataset.state === x, {}, s);
  await state('running');
  await page.click('[data-testid="cases-stop"]');
  await state('idle');
  assert.match(await page.$eval('[data-testid="cases"]', (e) => e.textContent), /You stopped the check\./);
  await page.keyboard.down('Control');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Control');
  await state('running');
  await page.click('[data-testid="cases-stop"]');
  await state('idle');
  await close(page);

  const broken = await harness.open(exerciseHash(twoOfThree, '("1" =>'));
  await broken.waitForSelector('[data-testid="notice"]');
  assert.match(await text(broken, 'notice'), /its cases \(c=\) do not read: cases:1:8: error: /);
  await close(broken);
});

test("the README's exercise link opens with its title and the verdicts it tells", async () => {
  const readme = readFileSync(join(examples, '..', 'README.md'), 'utf8');
  const link = readme.match(/^ *index\.html(#r=\S+)$/m);
  assert.ok(link, 'no exercise link in the README');
  const page = await harness.open(link[1]);
  assert.deepEqual(
    (await checkedRows(page, '1 passed, 2 failed')).map((r) => r[0]),
    ['pass', 'fail', 'fail'],
  );
  assert.equal(await text(page, 'exercise-title'), 'Binary to unary');
  await close(page);
});
