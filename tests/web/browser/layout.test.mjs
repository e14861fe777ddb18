// The page as it looks and reads: the layout at a phone's, a laptop's and a
// full HD screen's width in light and dark mode (screenshots go to
// TAVRI_SCREENSHOTS when it is set), the larger text, axe-core's checks,
// the trace panel and the plot after a run, the keyboard and what screen
// readers are told, and the page's security policy and favicon.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { Harness, b64, shareHash, close, text, run, waitStep } from './harness.mjs';

const harness = new Harness();
before(() => harness.start());
after(() => harness.stop());

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const shots = process.env.TAVRI_SCREENSHOTS;
if (shots) mkdirSync(shots, { recursive: true });

const SCREENS = [
  { name: 'phone', width: 390, height: 844 },
  { name: 'laptop', width: 1440, height: 900 },
  { name: 'full-hd', width: 1920, height: 1080 },
];

// Binary increment on 1011+: three steps, a plot and a trace; as an
// exercise, with a title, a statement and cases that pass, fail and stop
// at their step limit.
const INCREMENT_CASES =
  '(name "eleven" "1011+" => "1100")\n(name "one, wrongly" "1+" => "11")\n(steps 1 "111+" => "1000")\n' +
  '(name "a long word" "1111111111111111111111111111111111111111111111111111111111+" => "1")\n';
const INCREMENT =
  shareHash('("1+" => "+0")\n($ "0+" => "1")\n($ "+" => "1")\n', '1011+') +
  `&c=${b64(Buffer.from(INCREMENT_CASES))}&t=${b64(Buffer.from('Binary increment\nAdd one to a binary number before its +.'))}`;

// The cases checked: their summary is the totals.
const casesChecked = (page) =>
  page.waitForFunction(() => document.querySelector('[data-testid="cases-summary"]').textContent === '1 passed, 3 failed');

async function ranPage(hash, options) {
  const page = await harness.open(hash, options);
  if (hash === INCREMENT) await casesChecked(page);
  await run(page);
  await page.waitForSelector('[data-testid="plot"] canvas');
  await page.waitForSelector('[data-testid="trace-rows"] tr.trace-row:not(.loading)');
  return page;
}

const box = (page, selector) =>
  page.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width, height: r.height };
  });

async function overflow(page) {
  return page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
}

test('the layout fits a phone, a laptop and a full HD screen, in light and dark mode', async () => {
  for (const screen of SCREENS) {
    for (const scheme of ['light', 'dark']) {
      const what = `${screen.name} ${scheme}`;
      const page = await ranPage(INCREMENT, { viewport: screen, scheme });
      assert.equal(await overflow(page), 0, `${what}: no horizontal scrolling`);
      const rules = await box(page, '.panel-rules');
      const runPanel = await box(page, '.panel-run');
      const steps = await box(page, '.panel-steps');
      const editor = await box(page, '[data-testid="rules"]');
      if (screen.width < 600) {
        // one column, the editor well short of the screen
        assert.ok(editor.height <= screen.height * 0.5, `${what}: editor ${editor.height}px high`);
        assert.ok(runPanel.top >= rules.bottom && steps.top >= runPanel.bottom, what);
      } else {
        // three columns side by side, across the width
        assert.ok(rules.right <= runPanel.left && runPanel.right <= steps.left, what);
        assert.ok(steps.right - rules.left >= screen.width * 0.95, `${what}: the width used`);
        assert.ok(editor.height >= screen.height * 0.5, `${what}: editor ${editor.height}px high`);
      }
      const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
      const dark = background.match(/\d+/g).slice(0, 3).every((c) => Number(c) < 80);
      assert.equal(dark, scheme === 'dark', `${what}: background ${background}`);
      if (shots) await page.screenshot({ path: join(shots, `${screen.name}-${scheme}.png`), fullPage: true });
      await close(page);
    }
  }
});

test('the larger text is larger, fits, and is remembered', async () => {
  const page = await ranPage(INCREMENT, { viewport: { width: 1440, height: 900 } });
  const size = () => page.evaluate(() => parseFloat(getComputedStyle(document.body).fontSize));
  const normal = await size();
  await page.click('#large');
  assert.equal(await page.$eval('#large', (e) => e.getAttribute('aria-pressed')), 'true');
  assert.ok((await size()) >= normal * 1.3);
  assert.equal(await overflow(page), 0);
  if (shots) await page.screenshot({ path: join(shots, 'laptop-large.png'), fullPage: true });
  await page.reload();
  await page.waitForSelector('body[data-ready="true"]');
  assert.ok((await size()) >= normal * 1.3);
  await page.setViewport({ width: 390, height: 844 });
  assert.equal(await overflow(page), 0);
  await page.click('#large');
  assert.equal(await size(), normal);
  await close(page);
});

// axe-core's violations of impact serious or critical, on the page as it is.
async function axeViolations(page) {
  await page.evaluate(axeSource);
  const found = await page.evaluate(async () => {
    const r = await window.axe.run(document, { resultTypes: ['violations'] });
    return r.violations.map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.target.join(' ')) }));
  });
  return found.filter((v) => v.impact === 'serious' || v.impact === 'critical');
}

test('axe-core finds no serious or critical violation, in light and dark mode', async () => {
  for (const scheme of ['light', 'dark']) {
    // a run, a step, the help open, the checks' findings and a link's note
    const broken = shareHash('("1+" => "+0")\n("0+" =x "1")\n("b" => "")', '1011+') + '&l=eA';
    // axe-core puts <style> elements into the page, which its policy refuses
    const page = await harness.open(broken, { scheme, bypassCsp: true });
    await page.waitForSelector('[data-testid="notice"]');
    await page.waitForSelector('[data-testid="diagnostics"] li.error');
    await run(page);
    assert.deepEqual(await axeViolations(page), [], `${scheme}, a rule file with an error`);
    await page.evaluate((h) => {
      location.hash = h;
    }, INCREMENT);
    await page.waitForFunction(() => document.getElementById('word').value === '1011+');
    await casesChecked(page);
    await run(page);
    await page.waitForSelector('[data-testid="plot"] canvas');
    await page.click('[data-testid="step"]');
    await waitStep(page, 1);
    await page.click('#helpbutton');
    await page.waitForSelector('[data-testid="help"]');
    assert.deepEqual(await axeViolations(page), [], `${scheme}, after a run`);
    await close(page);
  }
});

// The pixels of the plot's canvas near the colour of its line.
function linePixels(page) {
  return page.$eval('[data-testid="plot"] canvas', (canvas) => {
    const want = getComputedStyle(document.documentElement).getPropertyValue('--plot-line').trim();
    const probe = document.createElement('canvas').getContext('2d');
    probe.fillStyle = want;
    probe.fillRect(0, 0, 1, 1);
    const [r, g, b] = probe.getImageData(0, 0, 1, 1).data;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let n = 0;
    for (let i = 0; i < data.length; i += 4) {
      if (Math.abs(data[i] - r) + Math.abs(data[i + 1] - g) + Math.abs(data[i + 2] - b) < 40 && data[i + 3] > 200) n++;
    }
    return n;
  });
}

test('the plot marks the peak and the limit, tells the value under the pointer, and draws a constant length', async () => {
  const cases = [
    { what: 'binary increment', hash: INCREMENT, caption: /over 3 steps: 5 at the start, 4 at the end, 5 at its longest/ },
    { what: 'a constant length', hash: shareHash('("a" => "b")', 'aaaa'), caption: /over 4 steps: 4 at the start, 4 at the end/ },
    { what: 'no step at all', hash: shareHash('("z" => "y")', 'aaaa'), caption: /over 0 steps: 4 at the start/ },
    { what: 'the step limit', hash: shareHash('("a" => "aa")', 'a', 50), caption: /The step limit is 50\./ },
  ];
  for (const c of cases) {
    const page = await ranPage(c.hash);
    assert.match(await page.$eval('[data-testid="plot"] figcaption', (e) => e.textContent), c.caption, c.what);
    assert.ok((await linePixels(page)) > 20, `${c.what}: the line is drawn`);
    // the value under the pointer
    await page.$eval('[data-testid="plot"]', (e) => e.scrollIntoView({ block: 'center' }));
    const area = await box(page, '[data-testid="plot"] .u-over');
    await page.mouse.move(area.left + area.width - 2, area.top + area.height / 2);
    await page.waitForFunction(() => document.querySelector('[data-testid="plot-readout"]').textContent !== '');
    assert.match(await text(page, 'plot-readout'), /^step [\d,]+: length [\d,]+$/, c.what);
    await close(page);
  }
});

test('the trace panel shows the steps as rows, makes only those in view, and a row goes to its step', async () => {
  const page = await ranPage(shareHash('("a" => "b")', 'a'.repeat(5000)));
  const rows = () => page.$$eval('[data-testid="trace-rows"] tr.trace-row', (l) => l.map((r) => Number(r.dataset.step)));
  assert.equal(await page.$eval('[data-testid="trace-rows"]', (e) => e.getAttribute('aria-rowcount')), '5002');
  const first = await rows();
  assert.equal(first[0], 0);
  assert.ok(first.length < 60, `${first.length} rows made`);
  assert.deepEqual(
    await page.$$eval('[data-testid="trace-rows"] th', (l) => l.map((e) => e.textContent)),
    ['step', 'rule', 'position', 'word after the step'],
  );
  // the written part is marked in a row
  assert.equal(await page.$eval('[data-testid="trace-rows"] tr[data-step="1"] mark', (e) => e.textContent), 'b');
  // to the end of the run
  await page.$eval('[data-testid="trace-panel"]', (e) => {
    e.scrollTop = e.scrollHeight;
  });
  await page.waitForSelector('[data-testid="trace-rows"] tr[data-step="5000"]:not(.loading)');
  const last = await rows();
  assert.ok(last.length < 60 && last[0] > 4900, `rows ${last[0]} to ${last[last.length - 1]}`);
  // a click on a row goes to its step; so does Enter on its button
  await page.click('[data-testid="trace-rows"] tr[data-step="4990"] td:nth-child(4)');
  await waitStep(page, 4990);
  assert.equal(
    await page.$eval('[data-testid="trace-rows"] tr[aria-current="step"]', (e) => e.dataset.step),
    '4990',
  );
  await page.focus('[data-testid="trace-rows"] tr[data-step="4995"] button');
  await page.keyboard.press('Enter');
  await waitStep(page, 4995);
  await close(page);
});

test('the trace of a run of two million steps scrolls to its middle and its end', async () => {
  // a binary counter, stopped at the limit
  const counter = '("1i" => "i0") ("0i" => "1d") ("si" => "s1d") ("d0" => "0d") ("d1" => "1d") ("de" => "ie")';
  const page = await ranPage(shareHash(counter, 'sie', 2000000));
  assert.equal(await page.$eval('[data-testid="trace-rows"]', (e) => e.getAttribute('aria-rowcount')), '2000002');
  const rows = () =>
    page.$$eval('[data-testid="trace-rows"] tr.trace-row', (l) => l.map((r) => Number(r.dataset.step)));
  for (const [where, from, to] of [
    [0.5, 990000, 1010000],
    [1, 1999900, 2000000],
  ]) {
    await page.$eval(
      '[data-testid="trace-panel"]',
      (e, f) => {
        e.scrollTop = (e.scrollHeight - e.clientHeight) * f;
      },
      where,
    );
    await page.waitForFunction(
      (a) => {
        const made = [...document.querySelectorAll('[data-testid="trace-rows"] tr.trace-row')];
        return made.length > 0 && Number(made[0].dataset.step) >= a && !made.some((r) => r.classList.contains('loading'));
      },
      { timeout: 20000 },
      from,
    );
    const made = await rows();
    assert.ok(made.length < 60 && made[made.length - 1] <= to, `${where}: rows ${made[0]} to ${made[made.length - 1]}`);
    if (where === 1) assert.equal(made[made.length - 1], 2000000);
    // the rows in view are the rows made: the last one is not cut off
    const view = await box(page, '[data-testid="trace-panel"]');
    const last = await box(page, `[data-testid="trace-rows"] tr[data-step="${made[made.length - 1]}"]`);
    if (where === 1) assert.ok(last.bottom <= view.bottom + 1 && last.top >= view.top, 'the last row in view');
  }
  await close(page);
});

test('the keyboard reaches the findings and the rule table, and results are announced', async () => {
  const page = await harness.open(shareHash('("a" => "b")\n  ("c" =x "d")\n', 'a'));
  await page.waitForSelector('[data-testid="diagnostics"] li.error button');
  await page.focus('[data-testid="diagnostics"] li.error button');
  await page.keyboard.press('Enter');
  await page.waitForFunction(
    () =>
      document.querySelector('[data-testid="rules"]').shadowRoot.querySelector('.cm-activeLine')?.textContent ===
      '  ("c" =x "d")',
  );
  const status = await run(page);
  assert.equal(await text(page, 'announce'), status);
  await page.evaluate((h) => {
    location.hash = h;
  }, INCREMENT);
  await page.waitForFunction(() => document.getElementById('word').value === '1011+');
  const ended = await run(page);
  assert.equal(await text(page, 'announce'), ended);
  // the rule table is a table, each rule's place a button to it
  assert.deepEqual(
    await page.$$eval('[data-testid="stats"] thead th', (l) => l.map((e) => e.getAttribute('scope'))),
    ['col', 'col', 'col', 'col'],
  );
  await page.focus('[data-testid="stats"] tbody tr:nth-child(3) button');
  await page.keyboard.press('Enter');
  await page.waitForFunction(
    () =>
      document.querySelector('[data-testid="rules"]').shadowRoot.querySelector('.cm-activeLine')?.textContent ===
      '($ "+" => "1")',
  );
  // Tab goes from the word through the controls to Run
  await page.focus('[data-testid="word"]');
  const reached = [];
  for (let i = 0; i < 8; i++) {
    await page.keyboard.press('Tab');
    reached.push(await page.evaluate(() => document.activeElement.id));
  }
  assert.deepEqual(reached.slice(0, 5), ['limit', 'sort', 'check', 'utf8', 'run']);
  // a step is announced
  await page.keyboard.down('Alt');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.up('Alt');
  await waitStep(page, 1);
  assert.equal(await text(page, 'announce'), 'Step 1: rule 1 (line 1) at position 3.');
  await close(page);
});

test('the page allows no inline script and nothing from elsewhere, and has its favicon', async () => {
  const page = await harness.browser.newPage();
  const requests = [];
  page.on('request', (r) => requests.push(r.url()));
  await page.goto(harness.base + 'index.html' + INCREMENT);
  await page.waitForSelector('body[data-ready="true"]');
  const csp = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (e) => e.content);
  assert.match(csp, /(^|; )default-src 'none'(;|$)/);
  assert.match(csp, /(^|; )script-src 'self' 'wasm-unsafe-eval'(;|$)/);
  assert.doesNotMatch(csp, /'unsafe-inline'|'unsafe-eval'|\*|https?:/);
  assert.equal(await page.$$eval('script:not([src])', (l) => l.length), 0);
  // an inline script put into the page does not run
  const ran = await page.evaluate(() => {
    const s = document.createElement('script');
    s.textContent = 'window.inlineRan = true';
    document.head.append(s);
    return window.inlineRan === true;
  });
  assert.equal(ran, false);
  await run(page);
  await page.waitForSelector('[data-testid="plot"] canvas');
  assert.ok(requests.length > 5);
  for (const url of requests) assert.ok(url.startsWith(harness.base), url);
  const icon = await page.$eval('link[rel="icon"]', (e) => e.href);
  const got = await page.evaluate(async (url) => {
    const r = await fetch(url);
    return { status: r.status, type: r.headers.get('content-type'), text: await r.text() };
  }, icon);
  assert.deepEqual([got.status, got.type], [200, 'image/svg+xml']);
  assert.match(got.text, /^<svg /);
  await page.close();
});
