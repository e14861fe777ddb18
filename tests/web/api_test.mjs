// The JavaScript module (web/api/index.js) against the native programs:
// run() gives their bytes, files and statuses; start() runs in a worker
// and stops at once; tavri-trace reports its progress; the Stepper walks
// a run as the trace shows it. builds.mjs says where the package folder
// and the native programs are.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { examplesDir, nativeProgram, npmDir } from './builds.mjs';

const api = await import(pathToFileURL(path.join(npmDir(), 'index.js')).href);
const utf8Encoder = new TextEncoder();

function example(name) {
  const dir = path.join(examplesDir, name);
  return { rules: fs.readFileSync(path.join(dir, 'rules')), input: fs.readFileSync(path.join(dir, 'input')) };
}

// The native program in a folder of its own holding files; what it gives,
// as run() gives it. The module's programs see a UTF-8 locale, so the
// native ones get one too.
function runNative(program, args, files, stdin = '') {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tavri-api-'));
  try {
    for (const [name, data] of Object.entries(files)) {
      fs.mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
      fs.writeFileSync(path.join(dir, name), data);
    }
    const r = spawnSync(nativeProgram(program), args,
      { argv0: program, cwd: dir, input: stdin, env: { ...process.env, LC_ALL: 'C.UTF-8' } });
    const out = {};
    for (const name of fs.readdirSync(dir, { recursive: true })) {
      if (fs.statSync(path.join(dir, name)).isFile()) out[name] = new Uint8Array(fs.readFileSync(path.join(dir, name)));
    }
    return { status: r.status, stdout: new Uint8Array(r.stdout), stderr: new Uint8Array(r.stderr), files: out };
  } finally {
    fs.rmSync(dir, { recursive: true });
  }
}

// The processor time differs from run to run.
function timeless(bytes) {
  return Buffer.from(bytes).toString('latin1')
    .replace(/"cpuseconds":[0-9.]+,"stepspersecond":[0-9]+/g, '"cpuseconds":T,"stepspersecond":R')
    .replace(/^cpu: .*$/gm, 'cpu: T');
}

const pingPong = '("a" => "b") ("b" => "a")';
const growth = '("c" => "cc")';

test('run() gives the native programs\' status, output and files', async (t) => {
  const b2u = example('binary-to-unary');
  const sort = example('sort-letters');
  const cases = [
    ...fs.readdirSync(examplesDir).map((name) => ['tavri', ['-r', 'rules', '-i', 'input', '-o', 'output'], example(name)]),
    ['tavri', ['-r', 'rules', '-i', 'input', '-o', '-', '-ns', '-bs', '16'], b2u],
    ['tavri', ['-r', 'rules', '-i', 'input', '-o', '-'], { rules: '("a" = "b")', input: 'abc' }],
    ['tavri', ['-r', 'missing', '-i', 'input', '-o', '-'], { input: 'abc' }],
    ['tavri', ['-r', 'rules', '-i', 'input', '-o', '-'], { rules: pingPong, input: '' }],
    ['tavri', ['--bogus'], {}],
    ['tavri', ['-h'], {}],
    ['tavri-trace', ['-t', '-s', '-r', 'rules', '-i', 'input', '-o', '-'], b2u],
    ['tavri-trace', ['--json', '-r', 'rules', '-i', 'input', '-o', 'result'], sort],
    ['tavri-trace', ['--loops', '-s', '-w', 'a', '-r', 'rules', '-o', '-'], { rules: pingPong }],
    ['tavri-trace', ['--max-length', '10', '-t', '-w', 'c', '-r', 'rules', '-o', '-'], { rules: growth }],
    ['tavri-trace', ['-l', '1000', '-w', 'a', '-r', 'rules', '-o', '-'], { rules: pingPong }],
    ['tavri-lint', ['rules'], b2u],
    ['tavri-lint', ['--json', 'rules'], { rules: '("b" => "c") ("" => "x") ("a" => "b") ("a" => "c")' }],
    ['tavri-lint', ['rules', 'missing'], { rules: '("a" = "b")' }],
  ];
  for (const [program, args, files] of cases) {
    await t.test(`${program} ${args.join(' ')}`, async () => {
      const want = runNative(program, args, files);
      const got = await api.run(program, args, { files });
      assert.equal(got.status, want.status);
      assert.equal(timeless(got.stdout), timeless(want.stdout));
      assert.equal(timeless(got.stderr), timeless(want.stderr));
      assert.deepEqual(Object.keys(got.files).sort(), Object.keys(want.files).sort());
      for (const name of Object.keys(want.files)) assert.deepEqual(got.files[name], want.files[name], name);
    });
  }
});

test('a rule file error gives its status and its line', async () => {
  const r = await api.run('tavri', ['-o', '-'], { files: { rules: '("a" = "b")', input: 'abc' } });
  assert.equal(r.status, 16);
  assert.equal(Buffer.from(r.stderr).toString('latin1'), 'error parsing rules at offset 7, halting\n');
  assert.equal(r.stdout.length, 0);
});

test('standard input and output carry every byte, and files come back by their paths', async () => {
  const all = Uint8Array.from({ length: 256 }, (_, i) => i);
  const r = await api.run('tavri', ['-r', 'rules', '-i', '-', '-o', '-'], { files: { rules: '("a" => "b")' }, stdin: all });
  assert.equal(r.status, 0);
  assert.deepEqual(r.stdout, all.map((b) => (b === 0x61 ? 0x62 : b)));
  const f = await api.run('tavri', ['-r', 'set/rules', '-i', 'set/in', '-o', 'set/out'],
    { files: { 'set/rules': utf8Encoder.encode('("a" => "b")'), 'set/in': 'ab\u00e9' } });
  assert.equal(f.status, 0);
  assert.deepEqual(Object.keys(f.files).sort(), ['set/in', 'set/out', 'set/rules']);
  assert.deepEqual(f.files['set/out'], Uint8Array.from([0x62, 0x62, 0xc3, 0xa9]));
  assert.deepEqual(f.files['set/in'], utf8Encoder.encode('ab\u00e9'));
  await assert.rejects(api.run('tavri', [], { files: { '../rules': 'x' } }), TypeError);
  await assert.rejects(api.run('tavri', [], { files: { rules: 'x', 'rules/x': 'y' } }));
});

test('start() runs in a worker as run() does, and stop() ends a run at once', async () => {
  const files = example('unary-multiplication');
  const args = ['-r', 'rules', '-i', 'input', '-o', 'output'];
  const inthread = await api.run('tavri', args, { files });
  const inworker = await api.start('tavri', args, { files }).result;
  assert.deepEqual(inworker, inthread);

  let reports = 0;
  const running = api.start('tavri-trace', ['-w', 'x', '-r', 'rules', '-o', '-'],
    { files: { rules: '("x" => "xx")' }, progressEvery: 100000, onProgress: () => { ++reports; } });
  while (reports < 3) await new Promise((resolve) => setTimeout(resolve, 10));
  const stopped = performance.now();
  running.stop();
  await assert.rejects(running.result, (e) => e.name === 'StoppedError');
  assert.ok(performance.now() - stopped < 1000);
  const after = reports;
  await new Promise((resolve) => setTimeout(resolve, 200));
  assert.equal(reports, after);
});

test('tavri-trace reports its progress in every way it makes steps', async (t) => {
  for (const flags of [[], ['-s'], ['-t', '--width', '1'], ['--loops'], ['--max-length', '100000000']]) {
    await t.test(flags.join(' ') || 'plain', async () => {
      const seen = [];
      const r = await api.run('tavri-trace', ['-w', 'c', '-r', 'rules', '-o', 'out', '-l', '1000000', ...flags],
        { files: { rules: growth }, progressEvery: 65536, onProgress: (p) => seen.push(p) });
      assert.equal(r.status, 3);
      assert.ok(seen.length >= 15, `${seen.length} reports`);
      for (let i = 0; i < seen.length; ++i) {
        assert.equal(seen[i].length, seen[i].steps + 1);  // a step adds one c
        if (i > 0) assert.ok(seen[i].steps > seen[i - 1].steps);
      }
      assert.ok(seen[0].steps >= 65536);
    });
  }
  // No listener, no reports: the same run without onProgress.
  const quiet = await api.run('tavri-trace', ['-w', 'c', '-r', 'rules', '-o', 'out', '-l', '1000'], { files: { rules: growth } });
  assert.equal(quiet.files.out.length, 1001);
});

test('under the loop guard the progress only grows and never passes the step limit', async (t) => {
  const eat = '("a" => "") ("b" => "c") ("c" => "b")';
  const runs = [
    // A word that grows at every step, stopped at the limit, in every way
    // the guard makes its steps.
    ...[['--loops'], ['--loops', '-s'], ['--loops', '--max-length', '100000000']].map((flags) => ({
      name: flags.join(' '), word: 'c', rules: growth, limit: 300000, flags, status: 3,
    })),
    // A loop entered after 100,000 steps, named from the first step.
    { name: 'late loop', word: 'a'.repeat(100000) + 'b', rules: eat, limit: 500000, flags: ['--loops'], status: 4 },
  ];
  for (const c of runs) {
    await t.test(c.name, async () => {
      const seen = [];
      const r = await api.run('tavri-trace', ['-w', c.word, '-r', 'rules', '-o', 'out', '-l', String(c.limit), ...c.flags],
        { files: { rules: c.rules }, progressEvery: 4096, onProgress: (p) => seen.push(p.steps) });
      assert.equal(r.status, c.status);
      assert.ok(seen.length > 10, `${seen.length} reports`);
      for (let i = 0; i < seen.length; ++i) {
        assert.ok(seen[i] <= c.limit, `report ${i}: ${seen[i]} steps`);
        if (i > 0) assert.ok(seen[i] > seen[i - 1], `report ${i}: ${seen[i]} after ${seen[i - 1]}`);
      }
      const last = new TextDecoder().decode(r.stderr).trimEnd().split('\n').pop();
      if (c.status === 3) assert.equal(last, `stopped after ${c.limit} steps: the step limit`);
      else assert.equal(last, 'stopped after 100002 steps: the word after step 100002 is the word after step 100000, the run never ends');
    });
  }
});

// The Stepinfos of a run as the native trace shows them.
function nativeSteps(rules, word) {
  const r = runNative('tavri-trace', ['-t', '--json', '--width', '0', '-r', 'rules', '-i', 'word', '-o', '-'], { rules, word });
  const bytes = (s) => Uint8Array.from(s, (c) => c.charCodeAt(0));
  return Buffer.from(r.stderr).toString('latin1').split('\n')
    .filter((l) => l.startsWith('{"step":'))
    .map((l) => JSON.parse(l))
    .map((l) => (l.step === 0 ? { step: 0, word: bytes(l.word) } : {
      step: l.step, rule: l.rule, line: l.line, column: l.column, priority: l.priority,
      terminating: l.terminating, left: bytes(l.left), right: bytes(l.right), pos: l.pos, word: bytes(l.word) }));
}

test('the Stepper goes forward and back as the trace shows the run', async () => {
  const { rules } = example('binary-to-unary');
  const want = nativeSteps(rules, '1101');
  const s = await api.Stepper.create({ rules, word: '1101' });
  assert.equal(s.step, 0);
  assert.equal(s.last, null);
  for (let i = 1; i <= 5; ++i) {
    await s.forward();
    assert.deepEqual(s.last, want[i]);
    assert.deepEqual(s.word, want[i].word);
  }
  assert.equal(s.end, null);
  for (let i = 4; i >= 0; --i) {
    await s.back();
    assert.equal(s.step, i);
    assert.deepEqual(s.word, want[i].word);
    assert.deepEqual(s.last, i === 0 ? null : want[i]);
  }
  const last = want.length - 1;
  await s.goto(1000);
  assert.equal(s.step, last);
  assert.deepEqual(s.last, want[last]);
  assert.deepEqual(s.end, { kind: 'norule', step: last });
  await s.forward(3);
  assert.equal(s.step, last);

  const term = example('shopping-terminating');
  const twant = nativeSteps(term.rules, term.input);
  const t = await api.Stepper.create({ rules: term.rules, word: term.input });
  await t.goto(1e9);
  assert.equal(t.step, twant.length - 1);
  assert.equal(t.last.terminating, true);
  assert.deepEqual(t.word, twant[twant.length - 1].word);
  assert.deepEqual(t.end, { kind: 'terminated', step: twant.length - 1 });
});

test('the Stepper goes far into a long run and back in a few seconds', async () => {
  const s = await api.Stepper.create({ rules: pingPong, word: 'a' });
  let began = performance.now();
  await s.goto(2000000);
  assert.ok(performance.now() - began < 10000, `goto took ${performance.now() - began} ms`);
  assert.equal(s.step, 2000000);
  assert.deepEqual(s.word, utf8Encoder.encode('a'));
  assert.equal(s.last.rule, 2);
  began = performance.now();
  await s.back(1);
  assert.ok(performance.now() - began < 3000, `back took ${performance.now() - began} ms`);
  assert.equal(s.step, 1999999);
  assert.deepEqual(s.word, utf8Encoder.encode('b'));
  assert.equal(s.last.rule, 1);
  assert.equal(s.end, null);

  const g = await api.Stepper.create({ rules: growth, word: 'c' });
  await g.goto(1500000);
  await g.back(2);
  assert.equal(g.word.length, 1499999);
  assert.equal(g.last.pos, 0);
});

test('untilRule stops at the next step of the rule, or says it came first to the end', async () => {
  const { rules } = example('binary-to-unary');
  const want = nativeSteps(rules, '1101');
  const first = (rule, after) => want.findIndex((w) => w.step > after && w.rule === rule);
  const s = await api.Stepper.create({ rules, word: '1101' });
  assert.equal(await s.untilRule(3), true);
  assert.equal(s.step, first(3, 0));
  assert.deepEqual(s.last, want[first(3, 0)]);
  await s.goto(1);
  assert.equal(await s.untilRule(1, 1), false);  // step 3 is the next of rule 1
  assert.equal(await s.untilRule(1), true);
  assert.equal(s.step, first(1, 1));
  assert.equal(await s.untilRule(2), true);
  assert.equal(s.step, first(2, first(1, 1)));
  assert.equal(await s.untilRule(4), false);  // there is none
  assert.deepEqual(s.end, { kind: 'norule', step: want.length - 1 });

  const p = await api.Stepper.create({ rules: pingPong, word: 'a' });
  await p.goto(300000);
  assert.equal(await p.untilRule(2), true);
  assert.equal(p.step, 300002);
});

test('the Stepper refuses rules that tavri-trace refuses', async () => {
  await assert.rejects(api.Stepper.create({ rules: '("a" = "b")', word: 'a' }), (e) => {
    assert.equal(e.status, 16);
    assert.equal(Buffer.from(e.stderr).toString('latin1'), 'error parsing rules at offset 7, halting\n');
    return true;
  });
});

// ---- test(): tavri-test --json in the module, against the native one.

// A word as the items of a cases file: #N for every byte.
const items = (bytes) => (bytes.length === 0 ? '""' : Array.from(bytes, (b) => `#${b}`).join(' '));
const latin1 = (s) => Uint8Array.from(s, (c) => c.charCodeAt(0));

// Native tavri-test --json on the files rules and cases with the flags.
function nativeTest(rules, cases, flags = []) {
  const r = runNative('tavri-test', ['--json', ...flags, '-c', 'cases', 'rules'], { rules, cases });
  const objects = Buffer.from(r.stdout).toString('latin1').trimEnd().split('\n').map((l) => JSON.parse(l));
  return { status: r.status, stderr: r.stderr, objects };
}

// The members of a native record and test()'s names for them; the words
// are bytes in test(). rules is the rule file's name, always 'rules'.
const CASE_MEMBERS = {
  file: 'file', line: 'line', name: 'name', input: 'input', steplimit: 'stepLimit', passed: 'passed',
  expect: 'expect', expected: 'expected', end: 'end', steps: 'steps', loopfrom: 'loopFrom',
  looprulecount: 'loopRuleCount', looprules: 'loopRules', limit: 'limit', length: 'length', word: 'word',
  wordfrom: 'wordFrom', wordpart: 'wordPart', difference: 'difference', message: 'message',
};
const BYTE_MEMBERS = new Set(['input', 'expected', 'word', 'wordpart']);

// test()'s result holds every field of every native record, and the totals.
function assertSameTest(result, want) {
  const records = want.objects.filter((o) => 'line' in o);
  assert.equal(result.cases.length, records.length);
  for (let i = 0; i < records.length; ++i) {
    const o = records[i];
    const expected = {};
    for (const [member, value] of Object.entries(o)) {
      if (member === 'rules') continue;
      assert.ok(member in CASE_MEMBERS, `a member test() does not know: ${member}`);
      expected[CASE_MEMBERS[member]] = BYTE_MEMBERS.has(member) ? latin1(value) : value;
    }
    assert.deepEqual(result.cases[i], expected, `the case at line ${o.line}`);
  }
  const summary = want.objects.find((o) => 'rules' in o && !('line' in o));
  const totals = want.objects[want.objects.length - 1];
  assert.deepEqual([result.passed, result.failed], [totals.passed, totals.failed]);
  assert.deepEqual([result.passed, result.failed], [summary.passed, summary.failed]);
  assert.equal(result.error, summary.error);
  assert.equal(result.status, want.status);
}

test('test() gives what native tavri-test --json gives for every example', async (t) => {
  for (const name of fs.readdirSync(examplesDir).sort()) {
    await t.test(name, async () => {
      const dir = path.join(examplesDir, name);
      const read = (f) => fs.readFileSync(path.join(dir, f));
      // Its input and expected as a case, and its cases file after it.
      let cases = `(name "input" ${items(read('input'))} => ${items(read('expected'))})\n`;
      if (fs.existsSync(path.join(dir, 'cases'))) cases += read('cases').toString('latin1');
      const bytes = Buffer.from(cases, 'latin1');
      const result = await api.test(read('rules'), bytes);
      assertSameTest(result, nativeTest(read('rules'), bytes));
      assert.equal(result.failed, 0, result.cases.map((c) => c.message).join('; '));
    });
  }
});

// A table of words drawn from a seeded generator, with their right answer,
// a wrong one, the step limit or no end expected, some with step limits and
// names of their own.
function generatedTable(count) {
  let seed = 0x7a3f;
  const next = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return Math.floor((seed / 2147483648) * n);
  };
  const lines = ['-- generated'];
  for (let i = 0; i < count; ++i) {
    const digits = Array.from({ length: next(9) }, () => (next(2) ? '1' : '0')).join('');
    const bars = '|'.repeat(digits === '' ? 0 : parseInt(digits, 2));
    const kind = next(10);
    const steps = next(4) === 0 ? `steps ${next(40)} ` : '';
    const name = next(3) === 0 ? `name "n${i}" ` : '';
    let expected = `"${bars}"`;
    if (kind === 7) expected = `"${bars}|"`;
    if (kind === 8) expected = 'limit';
    if (kind === 9) expected = 'never';
    lines.push(`(${name}${steps}"${digits}" => ${expected})`);
  }
  return lines.join('\n') + '\n';
}

test('test() and startTest() agree with native tavri-test --json on a generated table of 1,200 cases', async (t) => {
  const table = generatedTable(1200);
  const ruleSets = {
    right: '("|0" => "0||")\n("1" => "0|")\n("0" => "")\n',
    wrong: '("1" => "0|")\n("|0" => "0|")\n("0" => "")\n',
    loops: '("1" => "0|")\n("0|" => "|0")\n("|0" => "0|")\n("0" => "")\n',
    grows: '("1" => "11")\n("0" => "")\n',
    priorities: '("|0" => "0||") p1\n("1" => "0|") p0\n("0" => "")\n',
    refused: '("a" => "b")\n("a" = "c")\n',
  };
  // The rule set, test()'s options and the native flags they stand for.
  const runs = [
    ['right', {}, []],
    ['wrong', {}, []],
    ['loops', { limit: 5000 }, ['-l', '5000']],
    ['grows', { limit: 3000n, maxLength: '300' }, ['-l', '3000', '--max-length', '300']],
    ['priorities', { sort: false }, ['-ns']],
    ['priorities', { sort: false, check: false, limit: 1000 }, ['-ns', '-nc', '-l', '1000']],
    ['refused', {}, []],
  ];
  const seen = new Set();
  for (const [name, options, flags] of runs) {
    await t.test(`${name} ${flags.join(' ')}`, async () => {
      const rules = ruleSets[name];
      const result = await api.test(rules, table, options);
      assert.equal(result.cases.length, 1200);
      assertSameTest(result, nativeTest(rules, table, flags));
      assert.deepEqual(await api.startTest(rules, table, options).result, result);
      for (const c of result.cases) seen.add(`${c.passed}:${c.end}`);
    });
  }
  // The table met every verdict there is but a crash.
  for (const v of ['true:ended', 'false:ended', 'true:limit', 'false:limit', 'true:loop', 'false:loop',
    'true:length', 'false:length', 'false:not run']) assert.ok(seen.has(v), `no case ${v}`);
});

test('test() gives a long word\'s part, a loop\'s rules and the limits as native tavri-test --json', async () => {
  const rules = '("x" => "z")\n("q" => "qq")\n("b" => "c")\n("c" => "b")\n';
  const a = (n) => 'a'.repeat(n);
  const cases =
    `(name "long" "${a(1500)}x${a(500)}" => "${a(1500)}y${a(500)}")\n("${a(1500)}" => "${a(1500)}")\n` +
    '(steps 3 "q" => "q")\n("b" => never)\n("qq" => "qqq")\n';
  const result = await api.test(rules, cases, { maxLength: 40 });
  assertSameTest(result, nativeTest(rules, cases, ['--max-length', '40']));
  const [long, same, limited, loop, grown] = result.cases;
  assert.deepEqual([long.length, long.wordFrom, long.wordPart.length, long.difference, long.word], [2001, 1244, 512, 1500, undefined]);
  assert.deepEqual([same.passed, same.wordFrom, same.wordPart.length], [true, 1244, 256]);
  assert.deepEqual([limited.stepLimit, limited.limit, limited.word], [3, 3, Uint8Array.from('qqqq', (c) => c.charCodeAt(0))]);
  assert.deepEqual([loop.loopFrom, loop.loopRuleCount, loop.loopRules], [0, 2, ['3:1', '4:1']]);
  assert.deepEqual([grown.end, grown.limit, grown.length], ['length', 40, 41]);
});

test('test() refuses a cases file as tavri-test does, and bad options before it runs', async () => {
  const rules = '("1" => "0|")';
  for (const cases of ['("1" => )', '(name "x" "1" => "|"', '("1" => "|") x']) {
    const want = runNative('tavri-test', ['--json', '-c', 'cases', 'rules'], { rules, cases });
    assert.equal(want.status, 2);
    await assert.rejects(api.test(rules, cases), (e) => {
      assert.equal(e.name, 'TestError');
      assert.equal(e.status, 2);
      assert.deepEqual(e.stderr, want.stderr);
      assert.equal(e.message, Buffer.from(want.stderr).toString('latin1').trimEnd());
      return true;
    });
    await assert.rejects(api.startTest(rules, cases).result, (e) => e.name === 'TestError' && e.status === 2);
  }
  for (const options of [{ limit: -1 }, { limit: 1.5 }, { maxLength: '1e3' }, { limit: '' }]) {
    await assert.rejects(api.test(rules, '', options), TypeError);
    assert.throws(() => api.startTest(rules, '', options), TypeError);
  }
  // A table without a case is refused too, as tavri-test refuses it.
  const want = runNative('tavri-test', ['--json', '-c', 'cases', 'rules'], { rules, cases: '-- no cases\n' });
  assert.equal(want.status, 2);
  await assert.rejects(api.test(rules, '-- no cases\n'), (e) => {
    assert.equal(e.name, 'TestError');
    assert.equal(e.status, 2);
    assert.equal(e.message, Buffer.from(want.stderr).toString('latin1').trimEnd());
    assert.match(e.message, /holds no case/);
    return true;
  });
});

test('startTest() stops at once', async () => {
  const running = api.startTest('("x" => "xx")', '("x" => never)', { limit: 1e12, maxLength: 1e12 });
  await new Promise((resolve) => setTimeout(resolve, 300));
  const stopped = performance.now();
  running.stop();
  await assert.rejects(running.result, (e) => e.name === 'StoppedError');
  assert.ok(performance.now() - stopped < 1000);
});
