// The worker of start() and startTest() (index.js), lib/web/worker.js in
// the package: runs one program as run() does, or one test() (a request
// with test set), in a thread of its own (node:worker_threads or a module
// Web Worker), posting the progress reports and then the result or the
// error.
import { configure, run, test } from '../../index.js';

const isNode =
  typeof process === 'object' && process.versions != null && typeof process.versions.node === 'string';

let post;
async function runRequest(m) {
  configure({ locate: (file) => m.urls[file] });
  try {
    if (m.test) {
      post({ kind: 'done', result: await test(m.rules, m.cases, m.options) });
      return;
    }
    const onProgress = m.isProgress ? (progress) => post({ kind: 'progress', progress }) : undefined;
    const result = await run(m.program, m.args, {
      files: m.files, stdin: m.stdin, progressEvery: m.progressEvery, onProgress });
    const transfers = [result.stdout.buffer, result.stderr.buffer];
    for (const bytes of Object.values(result.files)) transfers.push(bytes.buffer);
    post({ kind: 'done', result }, transfers);
  } catch (e) {
    post({
      kind: 'error',
      name: e && e.name === 'TestError' ? e.name : undefined,
      message: String(e && e.message ? e.message : e),
      status: e && e.name === 'TestError' ? e.status : undefined,
      stderr: e && e.stderr,
    });
  }
}

if (isNode) {
  const { parentPort } = await import('node:worker_threads');
  post = (m, transfers) => parentPort.postMessage(m, transfers);
  parentPort.once('message', runRequest);
} else {
  post = (m, transfers) => self.postMessage(m, transfers);
  self.onmessage = (e) => runRequest(e.data);
}
