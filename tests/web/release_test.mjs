// The WebAssembly build as configured without a build type (web.build runs
// emcmake cmake as the README does): it is a Release build, and no program
// it made, for Node or for the page, carries debugging sections.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { webBuildDir } from './builds.mjs';

const webBuild = webBuildDir();

// The names of a WebAssembly module's custom sections, in their order.
function customSections(bytes) {
  let at = 8;  // after the magic number and the version
  const leb = () => {
    let value = 0;
    for (let shift = 0; ; shift += 7) {
      const b = bytes[at++];
      value += (b & 127) * 2 ** shift;
      if (b < 128) return value;
    }
  };
  const names = [];
  while (at < bytes.length) {
    const id = bytes[at++];
    const size = leb();
    const end = at + size;
    if (id === 0) {
      const length = leb();
      names.push(bytes.toString('latin1', at, at + length));
    }
    at = end;
  }
  return names;
}

function wasmFiles(dir) {
  return fs.readdirSync(dir, { recursive: true })
    .filter((name) => name.endsWith('.wasm'))
    .map((name) => path.join(dir, name));
}

test('the web build is Release when no build type is given', () => {
  const cache = fs.readFileSync(path.join(webBuild, 'CMakeCache.txt'), 'latin1');
  assert.match(cache, /^CMAKE_BUILD_TYPE:STRING=Release$/m);
});

test('no program of the web build carries debugging sections', () => {
  const files = [...wasmFiles(path.join(webBuild, 'npm')), ...wasmFiles(path.join(webBuild, 'web'))];
  // The programs for Node, the module's and the page's copy of them.
  assert.ok(files.length >= 9, `${files.length} .wasm files`);
  for (const file of files) {
    const bytes = fs.readFileSync(file);
    assert.deepEqual([...bytes.subarray(0, 4)], [0, 0x61, 0x73, 0x6d], `${file} is WebAssembly`);
    const debug = customSections(bytes).filter((name) => name.startsWith('.debug'));
    assert.deepEqual(debug, [], file);
  }
});
