// Where the web tests find what they test: the WebAssembly build, its npm
// package folder, and the native programs they are compared with. The
// environment names them (ctest sets it: tests/web/CMakeLists.txt and
// api.cmake); without it, the folders of the README's commands in this
// checkout, build-web/ and build/, which is what npm test in web/api and
// web/node uses.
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

/** The folder of the WebAssembly build. */
export function webBuildDir() {
  return existing('the WebAssembly build', process.env.TAVRI_WEB_BUILD ?? path.join(checkout, 'build-web'));
}

/** The npm package folder that the WebAssembly build made. */
export function npmDir() {
  return existing('the npm package folder',
    process.env.TAVRI_NPM_DIR ?? path.join(process.env.TAVRI_WEB_BUILD ?? path.join(checkout, 'build-web'), 'npm'));
}

const nativeVariables = {
  tavri: 'TAVRI_BINARY',
  'tavri-trace': 'TAVRI_TRACE_BINARY',
  'tavri-lint': 'TAVRI_LINT_BINARY',
  'tavri-test': 'TAVRI_TEST_BINARY',
};

/** The native program (tavri, tavri-trace, tavri-lint or tavri-test). */
export function nativeProgram(program) {
  return existing(`native ${program}`, process.env[nativeVariables[program]] ?? path.join(checkout, 'build', program));
}

export const examplesDir = process.env.TAVRI_EXAMPLES ?? path.join(checkout, 'examples');
