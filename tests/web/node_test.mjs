// The programs for Node (the package's bin/) beside the native programs, run
// the same way in folders holding the same files: the same status, the same
// bytes on standard output and standard error, the same files left. The
// black-box suites of the native build run on them too (web.node.blackbox);
// these are the cases where the runtime under the programs for Node had a
// way of its own.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { nativeProgram, npmDir } from './builds.mjs';

// Every regular file under dir, by its name from there.
function filesIn(dir) {
  const files = {};
  for (const name of fs.readdirSync(dir, { recursive: true })) {
    const file = path.join(dir, name);
    if (fs.statSync(file).isFile()) files[name] = fs.readFileSync(file, 'latin1');
  }
  return files;
}

// program run with args in a fresh folder holding files, natively (shown
// as its command's name, as the programs for Node show theirs) or under
// Node; what it gave and the files it left.
function runIn(how, program, args, files) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `tavri-${how}-`));
  try {
    for (const [name, data] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), data);
    const options = { cwd: dir, env: { ...process.env, LC_ALL: 'C' } };
    const r = how === 'native'
      ? spawnSync(nativeProgram(program), args, { ...options, argv0: program })
      : spawnSync(process.execPath, [path.join(npmDir(), 'bin', `${program}.cjs`), ...args], options);
    return { status: r.status, stdout: r.stdout.toString('latin1'), stderr: r.stderr.toString('latin1'),
      files: filesIn(dir) };
  } finally {
    fs.rmSync(dir, { recursive: true });
  }
}

function runBoth(program, args, files) {
  return { native: runIn('native', program, args, files), node: runIn('node', program, args, files) };
}

const longName = 'x'.repeat(300);
const cutName = longName.slice(0, 255);  // what a name cut at 255 bytes names
const withPrecious = { input: 'abc', rules: '("a" => "b")', [cutName]: 'precious' };

test('a name with a part longer than the system takes is refused, not cut', async (t) => {
  const cases = [
    ['tavri', ['-i', 'input', '-r', 'rules', '-o', longName]],
    ['tavri', ['-i', longName, '-r', 'rules', '-o', 'output']],
    ['tavri', ['-i', 'input', '-r', longName, '-o', 'output']],
    ['tavri', ['-i', 'input', '-r', 'rules', '-o', `${longName}/output`]],
    ['tavri-trace', ['-i', 'input', '-r', 'rules', '-o', longName]],
    ['tavri-trace', ['-i', longName, '-r', 'rules', '-o', 'output']],
    ['tavri-trace', ['-i', 'input', '-r', longName, '-o', 'output']],
    ['tavri-lint', [longName]],
    ['tavri-lint', ['rules', longName]],
  ];
  for (const [program, args] of cases) {
    const shown = args.map((a) => (a.length > 20 ? `${a.slice(0, 3)}…(${a.length})` : a)).join(' ');
    await t.test(`${program} ${shown}`, () => {
      const { native, node } = runBoth(program, args, withPrecious);
      // The native program refuses the name; the one for Node refuses it in
      // the same words, with the same status, and leaves every file as it
      // was: the file named by the name's first 255 bytes holds 'precious'.
      assert.match(native.stderr, /\(File name too long\) \(error #44[23] at [0-9a-f]+\)\n$/);
      assert.equal(node.stderr, native.stderr);
      assert.equal(node.status, native.status);
      assert.equal(node.stdout, native.stdout);
      assert.deepEqual(native.files, withPrecious);
      assert.deepEqual(node.files, withPrecious);
    });
  }
});

test('a name with a part of 255 bytes names that file', () => {
  const write = runBoth('tavri', ['-i', 'input', '-r', 'rules', '-o', cutName], withPrecious);
  const read = runBoth('tavri', ['-i', cutName, '-r', 'rules', '-o', '-'],
    { ...withPrecious, [cutName]: 'banana' });
  for (const r of [write.native, write.node]) {
    assert.deepEqual([r.status, r.stderr], [0, '']);
    assert.deepEqual(r.files, { ...withPrecious, [cutName]: 'bbc' });
  }
  for (const r of [read.native, read.node]) assert.deepEqual([r.status, r.stdout, r.stderr], [0, 'bbnbnb', '']);
});
