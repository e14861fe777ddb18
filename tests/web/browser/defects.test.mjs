// The page's defects, each with its reproduction: "Run to it" for a rule
// that never applies again shows progress and Stop ends it; a share link
// that does not read says why and keeps what it could; a stopped run shows
// the word it reached; UTF-8 is shown as letters; the rule menu, the
// example menu, "Go" and Enter follow what is typed.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Harness, b64, shareHash, close, text, run, editorText, waitStep } from './harness.mjs';

const harness = new Harness();
before(() => harness.start());
after(() => harness.stop());

const value = (page, selector) => page.$eval(selector, (e) => e.value);
const options = (page, selector) => page.$$eval(`${selector} option`, (l) => l.map((o) => o.textContent));

test('"Run to it" for a rule that never applies again shows progress, Stop ends it and stepping goes on', async () => {
  const page = await harness.open(shareHash('("a" => "aa") ("b" => "c")', 'a', '1000000000000'));
  await page.waitForFunction(() => document.querySelectorAll('#breakrule option').length === 2);
  await page.select('#breakrule', '2');
  await page.click('#until');
  // the search tells how far it has gone, against the step limit
  await page.waitForFunction(() => Number(document.querySelector('[data-testid="progress"]')?.dataset.steps) > 0, {
    timeout: 20000,
  });
  assert.equal(await page.$eval('[data-testid="progress"]', (e) => e.dataset.limit), '1000000000000');
  assert.match(await page.$eval('#until-progress', (e) => e.textContent), /^[\d,]+ of 1,000,000,000,000 steps/);
  assert.equal(await page.$eval('[data-testid="stop"]', (e) => e.disabled), false);
  const t0 = Date.now();
  await page.click('[data-testid="stop"]');
  await page.waitForFunction(
    () => /^You stopped the search/.test(document.querySelector('[data-testid="step-message"]').textContent),
    { timeout: 1000 },
  );
  assert.ok(Date.now() - t0 < 1000);
  assert.equal(await page.$('[data-testid="progress"]'), null);
  assert.equal(await page.$eval('[data-testid="stop"]', (e) => e.disabled), true);
  // stepping is alive: forward and back
  await page.click('[data-testid="step"]');
  await waitStep(page, 1);
  assert.equal(await page.$eval('[data-testid="trace"]', (e) => e.dataset.base64), b64('aa'));
  await page.click('[data-testid="back"]');
  await waitStep(page, 0);
  await close(page);
});

test('"Run to it" says when the rule does not apply within the step limit', async () => {
  const page = await harness.open(shareHash('("a" => "aa") ("b" => "c")', 'a', '5000'));
  await page.waitForFunction(() => document.querySelectorAll('#breakrule option').length === 2);
  await page.select('#breakrule', '2');
  await page.click('#until');
  await page.waitForFunction(() =>
    /does not apply within the step limit/.test(document.querySelector('[data-testid="step-message"]').textContent),
  );
  assert.equal(
    await text(page, 'step-message'),
    'Rule 2 does not apply within the step limit (5,000 steps after step 0).',
  );
  await close(page);
});

test('a share link that does not read says what is wrong and keeps what it could read', async () => {
  const rules = '("a" => "b")';
  const cases = [
    { hash: '#r=%%%', say: /its rules \(r=\) do not read: the character "%" cannot stand in it/, rules: '', word: '' },
    { hash: '#r=A', say: /its rules \(r=\) do not read: it is cut short/, rules: '', word: '' },
    { hash: `#w=${b64('abc')}`, say: /it holds no rules \(r=\)/, rules: '', word: 'abc' },
    {
      hash: `#r=${b64(rules)}&w=*&l=${b64('12')}`,
      say: /its word \(w=\) do not read: the character "\*" cannot stand in it/,
      rules,
      word: '',
      limit: '12',
    },
    {
      hash: `#r=${b64(rules)}&w=${b64('aa')}&l=${b64('many')}`,
      say: /its step limit \(l=\) is not a whole number: "many"/,
      rules,
      word: 'aa',
    },
  ];
  for (const c of cases) {
    const page = await harness.open(c.hash);
    const notice = await text(page, 'notice');
    assert.match(notice, /^This share link is broken: /, c.hash);
    assert.match(notice, c.say, c.hash);
    assert.equal(await editorText(page), c.rules, c.hash);
    assert.equal(await value(page, '[data-testid="word"]'), c.word, c.hash);
    assert.equal(await value(page, '[data-testid="limit"]'), c.limit ?? '10000000', c.hash);
    // no example was opened in its place
    assert.equal(await value(page, '#examples'), '', c.hash);
    await close(page);
  }
  // a link that reads says nothing
  const page = await harness.open(shareHash(rules, 'aa'));
  assert.equal(await page.$('[data-testid="notice"]'), null);
  await close(page);
});

test('after Stop the result shows the word reached and its step', async () => {
  // a binary counter that never repeats a word and never stops growing
  const counter = '("1i" => "i0") ("0i" => "1d") ("si" => "s1d") ("d0" => "0d") ("d1" => "1d") ("de" => "ie")';
  const page = await harness.open(shareHash(counter, 'sie', '100000000000000'));
  await page.click('[data-testid="run"]');
  await page.waitForFunction(() => Number(document.querySelector('[data-testid="progress"]')?.dataset.steps) > 0, {
    timeout: 20000,
  });
  await page.click('[data-testid="stop"]');
  await page.waitForSelector('[data-testid="output"][data-base64]', { timeout: 30000 });
  const status = await text(page, 'status');
  const reported = Number(status.match(/^You stopped the run after about ([\d,]+) steps\.$/)[1].replace(/,/g, ''));
  assert.ok(reported > 0);
  assert.equal(await page.$eval('.word-title', (e) => e.textContent), `The word after step ${reported.toLocaleString('en-US')}`);
  const stopped = await page.$eval('[data-testid="output"]', (e) => e.dataset.base64);
  assert.equal(await page.$eval('[data-testid="trace"]', (e) => e.dataset.step), String(reported));
  // the same word as a run limited to that many steps
  await page.$eval('[data-testid="limit"]', (e) => {
    e.value = '';
  });
  await page.type('[data-testid="limit"]', String(reported));
  assert.match(await run(page), /^The run stopped at the step limit/);
  assert.equal(await page.$eval('[data-testid="output"]', (e) => e.dataset.base64), stopped);
  await close(page);
});

test('UTF-8 is shown as letters in the word, the result, the rule table, the trace and the rule menu', async () => {
  const rules = '("αα" => "к")\n("к" => "т")\n';
  const page = await harness.open(shareHash(rules, 'ααкот'));
  // the word of the link is shown as it was typed
  assert.equal(await value(page, '[data-testid="word"]'), 'ααкот');
  assert.equal(await run(page), 'The run ended after 3 steps: no rule applies to the word.');
  assert.equal(await text(page, 'output'), 'ттот');
  const written = await page.$$eval('[data-testid="stats"] tbody td:nth-child(3)', (l) => l.map((e) => e.textContent));
  assert.deepEqual(written, ['p0 "αα" => "к"', 'p1 "к" => "т"']);
  assert.deepEqual(await options(page, '#breakrule'), ['1: at 1:1 p0 "αα" => "к"', '2: at 2:1 p1 "к" => "т"']);
  await page.waitForSelector('[data-testid="trace-rows"] tr[data-step="3"]:not(.loading)');
  const words = await page.$$eval('[data-testid="trace-rows"] tr.trace-row td:nth-child(4)', (l) =>
    l.map((e) => e.textContent),
  );
  assert.deepEqual(words, ['ααкот', 'ккот', 'ткот', 'ттот']);
  await page.click('[data-testid="step"]');
  await waitStep(page, 1);
  assert.equal(await page.$eval('[data-testid="trace"] mark', (e) => e.textContent), 'к');
  // the switch shows the bytes as codes, the word too, and back
  await page.click('#utf8');
  assert.equal(await text(page, 'output'), '#209#130#209#130#208#190#209#130');
  assert.equal(await value(page, '[data-testid="word"]'), '#206#177#206#177#208#186#208#190#209#130');
  await page.click('#utf8');
  assert.equal(await value(page, '[data-testid="word"]'), 'ααкот');
  await close(page);
});

test('places count characters where the editor does', async () => {
  // the error is at the 22nd character of line 2, its 27th byte
  const page = await harness.open(shareHash('("a" => "b")\n("αβγδ" => "к")("b" =x "c")\n', 'a'));
  await page.waitForSelector('[data-testid="diagnostics"] li.error');
  assert.deepEqual(await page.$$eval('[data-testid="diagnostics"] li', (l) => l.map((e) => e.textContent)), [
    '2:22: error: expected `=>`',
  ]);
  assert.equal(await run(page), 'The rules do not read at 2:22: expected `=>`. Nothing ran.');
  // the lint mark is under the x
  assert.equal(await page.$eval('[data-testid="rules"] >>> .cm-lintRange-error', (e) => e.textContent), 'x');
  await close(page);
});

test('the rule menu, the example menu, "Go" and Enter follow what is typed', async () => {
  const page = await harness.open();
  const first = await value(page, '#examples');
  assert.notEqual(first, '');
  await page.waitForFunction(() => document.querySelectorAll('#breakrule option').length > 0);
  // an edit makes the rules the student's own: the example menu says so
  await page.click('[data-testid="rules"] >>> .cm-content');
  await page.keyboard.down('Control');
  await page.keyboard.press('End');
  await page.keyboard.up('Control');
  await page.keyboard.type('\n("q" =x "r")');
  await page.waitForFunction(() => document.getElementById('examples').value === '');
  // while the file has an error, no rule of an older text is offered
  await page.waitForSelector('[data-testid="diagnostics"] li.error');
  await page.waitForFunction(() => document.querySelectorAll('#breakrule option').length === 0);
  assert.equal(await page.$eval('#breakrule', (e) => e.disabled), true);
  assert.match(await page.$eval('#breakrule-hint', (e) => e.textContent), /The rules have an error/);
  await close(page);

  const stepping = await harness.open(shareHash('("a" => "b")', 'aaaa'));
  // "Go" refuses what is not a step, and says so
  for (const bad of ['-3', '12abc']) {
    await stepping.$eval('#gotostep', (e) => {
      e.value = '';
    });
    await stepping.type('#gotostep', bad);
    await stepping.click('#goto');
    await stepping.waitForFunction(() => document.getElementById('gotostep').getAttribute('aria-invalid') === 'true');
    assert.equal(await text(stepping, 'goto-error'), `"${bad}" is not a step: a step is a whole number, 0 or more.`);
  }
  // Enter in "to step" goes, Enter in the word runs
  await stepping.$eval('#gotostep', (e) => {
    e.value = '';
  });
  await stepping.type('#gotostep', '3');
  await stepping.keyboard.press('Enter');
  await waitStep(stepping, 3);
  assert.equal(await text(stepping, 'goto-error'), '');
  assert.equal(await stepping.$eval('[data-testid="trace"]', (e) => e.dataset.base64), b64('bbba'));
  const runs = await stepping.evaluate(() => Number(document.body.dataset.runs ?? 0));
  await stepping.focus('[data-testid="word"]');
  await stepping.keyboard.press('Enter');
  await stepping.waitForFunction((n) => Number(document.body.dataset.runs ?? 0) > n, {}, runs);
  assert.equal(await text(stepping, 'output'), 'bbbb');
  await close(stepping);
});
