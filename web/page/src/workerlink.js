// A module worker running worker.js, with calls that answer by promises.
// terminate() ends the worker at once; its open calls reject with an
// Error named 'StoppedError'.
export class Workerlink {
  constructor() {
    this.worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
    this.next = 1;
    this.open = new Map();
    this.worker.onmessage = (e) => {
      const m = e.data;
      const call = this.open.get(m.id);
      if (!call) return;
      if (m.progress) {
        if (call.onprogress) call.onprogress(m.progress);
        return;
      }
      this.open.delete(m.id);
      if (m.error) {
        const err = new Error(m.error.message);
        err.name = m.error.name ?? 'Error';
        err.status = m.error.status;
        err.stderr = m.error.stderr;
        call.reject(err);
      } else {
        call.resolve(m.result);
      }
    };
    this.worker.onerror = (e) => {
      e.preventDefault?.();
      this.Failall(new Error(`the worker failed: ${e.message ?? 'unknown error'}`));
    };
  }

  Call(kind, fields = {}, onprogress = null) {
    const id = this.next++;
    return new Promise((resolve, reject) => {
      this.open.set(id, { resolve, reject, onprogress });
      this.worker.postMessage({ ...fields, id, kind });
    });
  }

  Failall(err) {
    for (const call of this.open.values()) call.reject(err);
    this.open.clear();
  }

  Terminate() {
    this.worker.terminate();
    const err = new Error('stopped');
    err.name = 'StoppedError';
    this.Failall(err);
  }
}
