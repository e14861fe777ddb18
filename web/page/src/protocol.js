// The protocol between the page and its workers, both ends of it. A request
// is { id, kind, ...fields }; the worker answers it once, { id, result } or
// { id, error }, and a long request also sends { id, progress } while it
// goes. Requests are served one at a time, in the order they came.
//
// Kinds, their fields and their results:
//   warm         { program }                      -> true (the program compiled)
//   lint         { rules, sort, check }            -> { diagnostics, rules }
//   run          { rules, word, limit, sort, check } -> { status, stderr, output, curve }
//                                                     progress: [{ steps, length }]
//   step.create  { rules, word, sort, check }      -> { state, rules }
//   step.goto    { step }                          -> { state }
//   step.until   { rule, maxSteps }                -> { state, hit }
//                                                     progress: [{ steps, length }]
//   trace.rows   { from, count, width }            -> { rows, end }
//   test         { rules, cases, limit, sort, check } -> the API's test()
//                                                     result, or an error
//                                                     named TestError
// A state is { step, word, last, end } as the API's Stepper has them.

export const REQUEST_KINDS = Object.freeze([
  'warm',
  'lint',
  'run',
  'step.create',
  'step.goto',
  'step.until',
  'trace.rows',
  'test',
]);

// The page's end: a module worker running the script at url (worker.js),
// whose calls answer by promises. terminate() ends the worker at once; its
// open calls reject with an Error named 'StoppedError'.
export class WorkerClient {
  #worker;
  #next = 1;
  #open = new Map();

  constructor(url) {
    this.#worker = new Worker(url, { type: 'module' });
    this.#worker.onmessage = (e) => this.#receive(e.data);
    this.#worker.onerror = (e) => {
      e.preventDefault?.();
      this.#failAll(new Error(`the worker failed: ${e.message ?? 'unknown error'}`));
    };
  }

  #receive(m) {
    const call = this.#open.get(m.id);
    if (!call) return;
    if (m.progress) {
      call.onProgress?.(m.progress);
      return;
    }
    this.#open.delete(m.id);
    if (m.error) {
      const err = new Error(m.error.message);
      err.name = m.error.name ?? 'Error';
      err.status = m.error.status;
      err.stderr = m.error.stderr;
      call.reject(err);
    } else {
      call.resolve(m.result);
    }
  }

  #failAll(err) {
    for (const call of this.#open.values()) call.reject(err);
    this.#open.clear();
  }

  get busy() {
    return this.#open.size > 0;
  }

  call(kind, fields = {}, onProgress = null) {
    if (!REQUEST_KINDS.includes(kind)) throw new TypeError(`unknown request ${kind}`);
    const id = this.#next++;
    return new Promise((resolve, reject) => {
      this.#open.set(id, { resolve, reject, onProgress });
      this.#worker.postMessage({ ...fields, id, kind });
    });
  }

  terminate() {
    this.#worker.terminate();
    const err = new Error('stopped');
    err.name = 'StoppedError';
    this.#failAll(err);
  }
}

// The worker's end: serves requests with handlers[kind](request, progress),
// where progress(batch) sends a progress message for that request.
export function serveRequests(handlers) {
  let queue = Promise.resolve();
  self.onmessage = (e) => {
    const m = e.data;
    queue = queue.then(async () => {
      try {
        const handler = handlers[m.kind];
        if (!handler) throw new TypeError(`unknown request ${m.kind}`);
        const progress = (batch) => postMessage({ id: m.id, progress: batch });
        postMessage({ id: m.id, result: await handler(m, progress) });
      } catch (err) {
        postMessage({
          id: m.id,
          error: {
            name: err?.name,
            message: String(err?.message ?? err),
            status: err?.status,
            stderr: err?.stderr,
          },
        });
      }
    });
  };
}
