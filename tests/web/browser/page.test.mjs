// The playground page in headless chromium: the examples, the diagnostics,
// the loop guard, Stop, stepping and share links, through the page's own
// controls. The page is served from TAVRI_PAGE by the harness's static
// server on 127.0.0.1; the examples come from TAVRI_EXAMPLES.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, existsSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { Harness, b64, shareHash, close, text, run, editorText, waitStep } from './harness.mjs';

const examples = resolve(process.env.TAVRI_EXAMPLES);
const harness = new Harness();

before(() => harness.start());
after(() => harness.stop());

const open = (hash) => harness.open(hash);
// The editor is in a shadow root: >>> reaches into it.
const inEditor = (selector) => `[data-testid="rules"] >>> ${selector}`;

test('every example run through the page gives its expected word', async () => {
  const page = await open();
  const names = readdirSync(examples).filter((n) => existsSync(join(examples, n, 'expected'))).sort();
  assert.ok(names.length >= 5);
  for (const name of names) {
    await page.select('#examples', name);
    const status = await run(page);
    assert.match(status, /^The run ended after /, name);
    assert.equal(await text(page, 'exit-status'), 'tavri ends such a run with exit status 0.', name);
    const got = await page.$eval('[data-testid="output"]', (e) => e.dataset.base64);
    assert.equal(got, b64(readFileSync(join(examples, name, 'expected'))), name);
    assert.ok((await page.$$('[data-testid="stats"] tr')).length > 2, name);
  }
  await close(page);
});

test('a broken rule file shows its diagnostic at its line and column', async () => {
  const page = await open(shareHash('("a" => "b")\n  ("c" =x "d")\n', 'a'));
  await page.waitForSelector('[data-testid="diagnostics"] li.error');
  const items = await page.$$eval('[data-testid="diagnostics"] li', (l) => l.map((e) => e.textContent));
  assert.deepEqual(items, ['2:9: error: expected `=>`']);
  await page.waitForSelector(inEditor('.cm-lintRange-error'));
  assert.equal(await page.$eval(inEditor('.cm-lintRange-error'), (e) => e.textContent), 'x');
  // a click on the item puts the cursor on that line
  await page.click('[data-testid="diagnostics"] li.error');
  await page.waitForFunction(
    () =>
      document.querySelector('[data-testid="rules"]').shadowRoot.querySelector('.cm-activeLine')?.textContent ===
      '  ("c" =x "d")',
  );
  assert.equal(await run(page), 'The rules do not read at 2:9: expected `=>`. Nothing ran.');
  assert.equal(await text(page, 'exit-status'), 'tavri ends such a run with exit status 16.');
  // a fixed file leaves no diagnostic
  await page.click(inEditor('.cm-activeLine'));
  await page.keyboard.press('End');
  for (let i = 0; i < 6; i++) await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('Delete');
  await page.keyboard.type('>');
  await page.waitForFunction(() => document.querySelectorAll('[data-testid="diagnostics"] li').length === 0);
  assert.equal(await editorText(page), '("a" => "b")\n  ("c" => "d")\n');
  assert.equal(await run(page), 'The run ended after 1 step: no rule applies to the word.');
  await close(page);
});

test('the check switch is -nc for the checks as you type and for the run', async () => {
  const page = await open(shareHash('(p1 "a" => "b")\n(p1 "c" => "d")\n', 'ac'));
  await page.waitForSelector('[data-testid="diagnostics"] li.error');
  assert.match(await text(page, 'diagnostics'), /^2:1: error: more than one rule owns priority 1: /);
  assert.equal(await run(page), 'The checks refused the rules: more than one rule has priority 1. Nothing ran.');
  assert.equal(await text(page, 'exit-status'), 'tavri ends such a run with exit status 18.');
  assert.equal(await text(page, 'output'), '');
  await page.click('#check');
  await page.waitForFunction(() => document.querySelectorAll('[data-testid="diagnostics"] li').length === 0);
  assert.equal(await run(page), 'The run ended after 2 steps: no rule applies to the word.');
  assert.equal(await text(page, 'output'), 'bd');
  await close(page);
});

test('a run that comes back to a word is reported as never ending, with both steps', async () => {
  const page = await open(shareHash('("a" => "b") ("b" => "a")', 'a'));
  assert.equal(
    await run(page),
    'The run never ends: the word after step 2 is the word after step 0, so the steps between them repeat forever.',
  );
  assert.equal(await text(page, 'exit-status'), 'tavri ends such a run with exit status 4.');
  assert.equal(await text(page, 'output'), 'a');
  await close(page);
});

test('the step limit stops a run and says so', async () => {
  const page = await open(shareHash('("a" => "aa")', 'a', 7));
  // Ctrl+Enter runs, from anywhere on the page
  const runs = await page.evaluate(() => Number(document.body.dataset.runs ?? 0));
  await page.focus('[data-testid="word"]');
  await page.keyboard.down('Control');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Control');
  await page.waitForFunction((n) => Number(document.body.dataset.runs ?? 0) > n, {}, runs);
  assert.equal(
    await text(page, 'status'),
    'The run stopped at the step limit, after 7 steps. The word it reached is below.',
  );
  assert.equal(await text(page, 'exit-status'), 'tavri ends such a run with exit status 3.');
  assert.equal(await text(page, 'output'), 'aaaaaaaa');
  await close(page);
});

test('the progress of a run only grows and never passes its step limit', async () => {
  const page = await open(shareHash('("a" => "aa")', 'a', '2000000'));
  // every value the progress bar shows, as it shows it
  await page.evaluate(() => {
    window.progressSeen = [];
    const note = () => {
      const bar = document.querySelector('[data-testid="progress"]');
      if (bar) window.progressSeen.push(Number(bar.dataset.steps));
    };
    new MutationObserver(note).observe(document.body, {
      subtree: true,
      childList: true,
      attributes: true,
      attributeFilter: ['data-steps'],
    });
  });
  assert.equal(
    await run(page),
    'The run stopped at the step limit, after 2,000,000 steps. The word it reached is below.',
  );
  const seen = await page.evaluate(() => window.progressSeen);
  assert.ok(seen.length > 3, `${seen.length} progress values`);
  for (let i = 0; i < seen.length; ++i) {
    assert.ok(seen[i] <= 2000000, `progress ${seen[i]}`);
    if (i > 0) assert.ok(seen[i] >= seen[i - 1], `progress ${seen[i]} after ${seen[i - 1]}`);
  }
  await close(page);
});

test('Stop ends a run that never ends within a second, and the page goes on', async () => {
  // a binary counter that never repeats a word and never stops growing
  const counter = '("1i" => "i0") ("0i" => "1d") ("si" => "s1d") ("d0" => "0d") ("d1" => "1d") ("de" => "ie")';
  const page = await open(shareHash(counter, 'sie', '100000000000000'));
  await page.click('[data-testid="run"]');
  await page.waitForFunction(() => /steps/.test(document.getElementById('progress').textContent), { timeout: 20000 });
  assert.equal(await text(page, 'status'), 'Running…');
  const t0 = Date.now();
  await page.click('[data-testid="stop"]');
  await page.waitForFunction(
    () => /^You stopped the run/.test(document.querySelector('[data-testid="status"]').textContent),
    { timeout: 1000 },
  );
  assert.ok(Date.now() - t0 < 1000);
  // the same page goes on: it takes new rules and a new run gives its result
  await page.evaluate((h) => {
    location.hash = h;
  }, shareHash('("a" => "b")', 'aa'));
  await page.waitForFunction(() => document.getElementById('word').value === 'aa');
  assert.equal(await run(page), 'The run ended after 2 steps: no rule applies to the word.');
  assert.equal(await text(page, 'output'), 'bb');
  await close(page);
});

test('Stop ends a word growing without end', async () => {
  const page = await open(shareHash('("x" => "xx")', 'x', '100000000000000'));
  await page.click('[data-testid="run"]');
  await new Promise((ok) => setTimeout(ok, 300));
  const t0 = Date.now();
  await page.click('[data-testid="stop"]');
  await page.waitForFunction(
    () => !/^Running/.test(document.querySelector('[data-testid="status"]').textContent),
    { timeout: 1000 },
  );
  assert.ok(Date.now() - t0 < 1000);
  assert.match(await text(page, 'status'), /^You stopped the run/);
  await close(page);
});

test('five steps forward and five back give the start word, the step marked', async () => {
  // bytes outside printable ASCII and a # in the word, shown as #N
  const start = Buffer.from([1, 97, 35, 255, 97, 97, 97, 97]);
  const page = await open(shareHash('("b#" => "#b") ("a" => "b")', start));
  assert.equal(await page.$eval('[data-testid="word"]', (e) => e.value), '#1a#35#255aaaa');
  const startword = b64(start);
  for (let i = 1; i <= 5; i++) {
    await page.click('[data-testid="step"]');
    await waitStep(page, i);
  }
  const trace = await text(page, 'trace');
  assert.match(trace, /^Step 5: rule /);
  assert.ok(await page.$('[data-testid="trace"] mark'));
  assert.ok(await page.$(inEditor('.cm-stepped')));
  for (let i = 4; i >= 0; i--) {
    await page.click('[data-testid="back"]');
    await waitStep(page, i);
  }
  assert.equal(await page.$eval('[data-testid="trace"]', (e) => e.dataset.base64), startword);
  // the keys step too
  await page.keyboard.down('Alt');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.up('Alt');
  await waitStep(page, 1);
  await close(page);
});

test('stepping jumps to a step and runs to the next step of a chosen rule', async () => {
  const page = await open(shareHash('("x" => "y")\n("a" => "b")\n', 'aaxx'));
  await page.type('#gotostep', '2');
  await page.click('#goto');
  await waitStep(page, 2);
  assert.equal(await page.$eval('[data-testid="trace"]', (e) => e.dataset.base64), b64('aayy'));
  await page.waitForFunction(() => document.querySelectorAll('#breakrule option').length === 2);
  await page.select('#breakrule', '2');
  await page.click('#until');
  await waitStep(page, 3);
  assert.equal(
    await page.$eval('[data-testid="trace"] div', (e) => e.textContent),
    'Step 3: rule 2 at 2:1 (p1 "a" => "b") at position 0',
  );
  assert.equal(await page.$eval('[data-testid="trace"] mark', (e) => e.textContent), 'b');
  assert.equal(await page.$eval(inEditor('.cm-stepped'), (e) => e.textContent), '("a" => "b")');
  await page.select('#breakrule', '1');
  await page.click('#until');
  await page.waitForFunction(() =>
    /the run ends at step 4\.$/.test(document.querySelector('[data-testid="step-message"]').textContent),
  );
  await close(page);
});

test('rules that are not UTF-8 run as their bytes until edited', async () => {
  // the byte 233 alone, as in a Latin-1 file
  const rules = Buffer.concat([Buffer.from('("'), Buffer.from([233]), Buffer.from('" => "e")\n')]);
  const page = await open(shareHash(rules, Buffer.from([233, 233])));
  assert.equal(await run(page), 'The run ended after 2 steps: no rule applies to the word.');
  assert.equal(await text(page, 'output'), 'ee');
  await page.click('#share');
  const link = await page.$eval('#sharelink', (e) => e.value);
  assert.ok(link.includes(`#r=${b64(rules)}&`));
  await close(page);
});

test('a share link opens with its rules, word and limit, and Share makes one', async () => {
  const rules = '-- swap\n(p3 $ "ba" => "ab")\n("" => "b")\n';
  const page = await open(shareHash(rules, 'ab#\n', 42));
  assert.equal(await editorText(page), rules);
  assert.equal(await page.$eval('[data-testid="word"]', (e) => e.value), 'ab#35#10');
  assert.equal(await page.$eval('[data-testid="limit"]', (e) => e.value), '42');
  await page.click('#share');
  const link = await page.$eval('#sharelink', (e) => e.value);
  assert.ok(link.startsWith(harness.base + 'index.html#r='));
  const again = await harness.browser.newPage();
  await again.goto(link);
  await again.waitForSelector('body[data-ready="true"]');
  assert.equal(await editorText(again), rules);
  assert.equal(await again.$eval('[data-testid="word"]', (e) => e.value), 'ab#35#10');
  assert.equal(await again.$eval('[data-testid="limit"]', (e) => e.value), '42');
  await again.close();
  await close(page);
});
