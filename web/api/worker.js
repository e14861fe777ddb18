// The worker of start() (index.js), lib/web/worker.js in the package: runs one program as run() does, in a
// thread of its own (node:worker_threads or a module Web Worker), posting
// the progress reports and then the result or the error.
import { configure, run } from '../../index.js';

const Isnode =
  typeof process === 'object' && process.versions != null && typeof process.versions.node === 'string';

let Post;
async function Go(m) {
  configure({ locate: (file) => m.urls[file] });
  try {
    const onProgress = m.isprogress ? (progress) => Post({ kind: 'progress', progress }) : undefined;
    const result = await run(m.program, m.args, {
      files: m.files, stdin: m.stdin, progressEvery: m.progressEvery, onProgress });
    const list = [result.stdout.buffer, result.stderr.buffer];
    for (const bytes of Object.values(result.files)) list.push(bytes.buffer);
    Post({ kind: 'done', result }, list);
  } catch (e) {
    Post({ kind: 'error', message: String(e && e.message ? e.message : e), stderr: e && e.stderr });
  }
}

if (Isnode) {
  const { parentPort } = await import('node:worker_threads');
  Post = (m, list) => parentPort.postMessage(m, list);
  parentPort.once('message', Go);
} else {
  Post = (m, list) => self.postMessage(m, list);
  self.onmessage = (e) => Go(e.data);
}
