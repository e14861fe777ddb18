// Where the web tests find what they test: the npm package folder the web
// build made and the native programs they are compared with. The
// environment names them (ctest sets it, tests/web/CMakeLists.txt and
// api.cmake); without it, the folders of the README's commands in this
// checkout: build-web/npm and build/.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const checkout = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

function existing(what, file) {
  if (!fs.existsSync(file)) {
    throw new Error(`${what} not found at ${file}: build it first, or name it in the environment`);
  }
  return file;
}

export const npmDir = existing('the npm package folder',
  process.env.TAVRI_NPM_DIR ?? path.join(checkout, 'build-web', 'npm'));

export const nativePrograms = {
  tavri: existing('native tavri', process.env.TAVRI_BINARY ?? path.join(checkout, 'build', 'tavri')),
  'tavri-trace': existing('native tavri-trace',
    process.env.TAVRI_TRACE_BINARY ?? path.join(checkout, 'build', 'tavri-trace')),
  'tavri-lint': existing('native tavri-lint',
    process.env.TAVRI_LINT_BINARY ?? path.join(checkout, 'build', 'tavri-lint')),
};

export const examplesDir = process.env.TAVRI_EXAMPLES ?? path.join(checkout, 'examples');
