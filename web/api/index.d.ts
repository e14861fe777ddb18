// Types of the tavri module (index.js).
export type Program = 'tavri' | 'tavri-trace' | 'tavri-lint';

export interface RunOptions {
  /** Written into a fresh in-memory working folder first (strings as UTF-8). */
  files?: Record<string, Uint8Array | string>;
  stdin?: Uint8Array | string;
  /** tavri-trace only: called during the run. */
  onProgress?: (p: { steps: number; length: number }) => void;
  /** Steps between two calls of onProgress, default 65536. */
  progressEvery?: number;
}

export interface RunResult {
  /** The exit status, as the native program's. */
  status: number;
  stdout: Uint8Array;
  stderr: Uint8Array;
  /** Every regular file in the working folder after the run. */
  files: Record<string, Uint8Array>;
}

/** locate(file) gives the URL of 'tavri.wasm', 'tavri.mjs', ... and 'worker.js'. */
export function configure(o: { locate?: (file: string) => string | URL }): void;

/** A fresh instance each run, in this thread. */
export function run(program: Program, args: string[], options?: RunOptions): Promise<RunResult>;

/** The run in a worker; stop() ends it at once, and result rejects with an Error named 'StoppedError'. */
export function start(
  program: Program,
  args: string[],
  options?: RunOptions,
): { result: Promise<RunResult>; stop(): void };
