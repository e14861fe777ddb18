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

/** locate(file) gives the URL of a program's file: 'tavri.mjs', 'tavri.wasm', 'tavri-trace.mjs', ... */
export function configure(o: { locate?: (file: string) => string | URL }): void;

/** A fresh instance each run, in this thread. */
export function run(program: Program, args: string[], options?: RunOptions): Promise<RunResult>;

/** The run in a worker; stop() ends it at once, and result rejects with an Error named 'StoppedError'. */
export function start(
  program: Program,
  args: string[],
  options?: RunOptions,
): { result: Promise<RunResult>; stop(): void };

/** A step of the run, as tavri-trace --json shows it; word is the word after the step. */
export interface Stepinfo {
  step: number;
  rule: number;
  line: number;
  column: number;
  priority: number;
  terminating: boolean;
  left: Uint8Array;
  right: Uint8Array;
  pos: number;
  word: Uint8Array;
}

/** The state after any step of a run of tavri-trace, forward and back. */
export class Stepper {
  /** Rejects with an Error carrying .status and .stderr when tavri-trace refuses the rules. */
  static create(o: {
    rules: Uint8Array | string;
    word: Uint8Array | string;
    sort?: boolean;
    check?: boolean;
  }): Promise<Stepper>;
  readonly step: number;
  readonly word: Uint8Array;
  readonly last: Stepinfo | null;
  /** Known once a step reaches the end of the run. */
  readonly end: null | { kind: 'terminated' | 'norule'; step: number };
  /** The state after step n (n beyond the end: the end). */
  goto(n: number): Promise<void>;
  forward(k?: number): Promise<void>;
  back(k?: number): Promise<void>;
  /** Forward to the next step that applies that rule; false if the run ended or maxSteps passed first. */
  untilRule(rule: number, maxSteps?: number): Promise<boolean>;
}
