// The page's four workers: one for runs, one for the checks as you type,
// one for stepping and the trace, one for the cases. A run, a long step or
// a check of the cases is stopped by ending its worker; a new one takes its
// place, so that checks and steps never wait on a run, nor a run on them.
import { WorkerClient } from './protocol.js';

const clients = { run: null, lint: null, step: null, cases: null };
// worker.js beside the page's script (this module is bundled into it)
const SCRIPT = new URL('./worker.js', import.meta.url);

function fresh(name) {
  const c = new WorkerClient(SCRIPT);
  clients[name] = c;
  // the program's code compiled ahead of the first real call
  const program = { lint: 'tavri-lint', cases: 'tavri-test' }[name] ?? 'tavri-trace';
  c.call('warm', { program }).catch(() => {});
  return c;
}

export function worker(name) {
  return clients[name] ?? fresh(name);
}

// Ends a worker at once (its open calls reject with a StoppedError) and
// starts its successor.
export function replaceWorker(name) {
  clients[name]?.terminate();
  fresh(name);
}
