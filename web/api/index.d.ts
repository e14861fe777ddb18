// Types of the tavri module (index.js).

/** The programs the module runs. */
export type Program = 'tavri' | 'tavri-trace' | 'tavri-lint';

/** What tavri-trace tells every so many steps of a run. */
export interface Progress {
  /** The steps made so far. */
  steps: number;
  /** The length of the word after them. */
  length: number;
}

export interface RunOptions {
  /** Written into a fresh in-memory working folder first (strings as UTF-8); names may hold folders. */
  files?: Record<string, Uint8Array | string>;
  /** Standard input (a string as UTF-8); empty by default. */
  stdin?: Uint8Array | string;
  /** tavri-trace only: called during the run. */
  onProgress?: (progress: Progress) => void;
  /** Steps between two calls of onProgress, default 65536. */
  progressEvery?: number;
}

export interface RunResult {
  /** The exit status, as the native program's. */
  status: number;
  stdout: Uint8Array;
  stderr: Uint8Array;
  /** Every regular file in the working folder after the run, by its name from there. */
  files: Record<string, Uint8Array>;
}

/**
 * The Error that run() and start() reject with when the program could not
 * run to its end (the runtime failed under it): stderr holds what it wrote
 * before. A run ended by stop() rejects with an Error named 'StoppedError'
 * and no stderr. Bad arguments (an unknown program, a file name leaving the
 * working folder) are a TypeError.
 */
export interface RunError extends Error {
  stderr?: Uint8Array;
}

export interface ConfigureOptions {
  /**
   * Gives the URL of a program's file: 'tavri.mjs', 'tavri.wasm',
   * 'tavri-trace.mjs', ... By default (or given null) lib/web/ next to the
   * module.
   */
  locate?: ((file: string) => string | URL) | null;
}

/** Says where the programs' files are; without options, or without locate, it keeps the place and loads them anew. */
export function configure(options?: ConfigureOptions): void;

/** A fresh instance each run, in this thread. */
export function run(program: Program, args: string[], options?: RunOptions): Promise<RunResult>;

/** A run started in a worker. */
export interface StartedRun {
  /** Settles as run() would; rejects with an Error named 'StoppedError' once stop() is called. */
  result: Promise<RunResult>;
  /** Ends the run at once. */
  stop(): void;
}

/** The run in a worker thread (Node's worker_threads or a module Web Worker). */
export function start(program: Program, args: string[], options?: RunOptions): StartedRun;

/** The options of tavri-test that test() takes; each left out is tavri-test's default. */
export interface TestOptions {
  /** The step limit of a case without one of its own (-l), default 100000000. */
  limit?: number | bigint | string;
  /** The length limit (--max-length): a run stops once the word holds more characters, default 100000000. */
  maxLength?: number | bigint | string;
  /** false: the rules keep their order (-ns). */
  sort?: boolean;
  /** false: the rules are not checked (-nc). */
  check?: boolean;
}

/**
 * How a case's run stopped, as tavri-test --json names it: it ended, a
 * step limit, the length limit, a loop, the CPU time or the memory of
 * tavri-test's --time-limit or --max-memory (which test() does not set),
 * a crash of the run, or not run (the rule file cannot be used).
 */
export type TestEnd = 'ended' | 'limit' | 'length' | 'loop' | 'time' | 'memory' | 'crash' | 'not run';

/** One case of the table and what came of it: a line of tavri-test --json. */
export interface TestCase {
  /** The cases file: always 'cases'. */
  file: string;
  /** The line of the case's "(" in the cases file. */
  line: number;
  /** Its name (UTF-8), or its number in the file when it has none. */
  name: string;
  /** The word the case runs on. */
  input: Uint8Array;
  /** The case's own step limit (steps N), if it has one. */
  stepLimit?: number;
  passed: boolean;
  /** A word, the step limit (limit) or a run that is not seen to end (never). */
  expect: 'word' | 'limit' | 'never';
  /** The expected word, when expect is 'word'. */
  expected?: Uint8Array;
  end: TestEnd;
  /** Steps made (the limit, for end 'limit'; for a loop, the step whose word came before). */
  steps: number;
  /** For a loop: the earlier step that had the same word. */
  loopFrom?: number;
  /** For a loop: the number of rules applied between the two steps. */
  loopRuleCount?: number;
  /** For a loop: the places "LINE:COLUMN" in the rules of the first eight of those rules. */
  loopRules?: string[];
  /** The limit that stopped the run (end 'limit', 'length', 'time' or 'memory'): steps, characters, seconds or bytes. */
  limit?: number;
  /** The length of the word the run left, where it is known (end 'ended', 'limit', 'length' or 'loop'). */
  length?: number;
  /** The word the run left, when it has at most 1024 bytes. */
  word?: Uint8Array;
  /** For a longer word: the position of the first byte of wordPart. */
  wordFrom?: number;
  /** For a longer word: its bytes from wordFrom on, 256 on each side of the first difference (or from the start). */
  wordPart?: Uint8Array;
  /** For a case that expects a word and failed with the word known: the first position where the two differ. */
  difference?: number;
  /** For a case that failed: its line in tavri-test's report, the window around the first difference included. */
  message?: string;
}

export interface TestResult {
  /** tavri-test's exit status: 0 every case passed, 1 one failed or the rule file cannot be used. */
  status: number;
  /** One a case, in the order of the cases file. */
  cases: TestCase[];
  passed: number;
  failed: number;
  /** Why the rule file cannot be used (its first error, as tavri-lint gives it); every case then failed, 'not run'. */
  error?: string;
}

/**
 * The Error that test() and startTest() reject with when tavri-test gives
 * no result, with status 2: a cases file that does not parse (message:
 * "cases:LINE:COLUMN: error: ...") or holds no case, a bad option, or a run
 * that failed under a case.
 */
export interface TestError extends Error {
  name: 'TestError';
  status: number;
  stderr: Uint8Array;
}

/** Checks the rules against the cases file, as tavri-test --json -c cases rules does, in this thread. */
export function test(rules: Uint8Array | string, cases: Uint8Array | string, options?: TestOptions): Promise<TestResult>;

/** A test() started in a worker. */
export interface StartedTest {
  /** Settles as test() would; rejects with an Error named 'StoppedError' once stop() is called. */
  result: Promise<TestResult>;
  /** Ends the test at once. */
  stop(): void;
}

/** test() in a worker thread (Node's worker_threads or a module Web Worker). */
export function startTest(rules: Uint8Array | string, cases: Uint8Array | string, options?: TestOptions): StartedTest;

/** A step of the run, as tavri-trace --json shows it; word is the word after the step. */
export interface StepInfo {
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

/** @deprecated The former name of StepInfo. */
export type Stepinfo = StepInfo;

export interface StepperOptions {
  /** The rule file's text. */
  rules: Uint8Array | string;
  /** The word at step 0. */
  word: Uint8Array | string;
  /** false: the rules keep their order (-ns). */
  sort?: boolean;
  /** false: the rules are not checked (-nc). */
  check?: boolean;
}

/** How the run ends: a terminating rule applied at step, or no rule applies to the word after step. */
export interface StepperEnd {
  kind: 'terminated' | 'norule';
  step: number;
}

/** The Error the Stepper rejects with when tavri-trace refuses the rules or the word: its exit status and what it wrote. */
export interface StepperError extends Error {
  status: number;
  stderr: Uint8Array;
}

/** The state after any step of a run of tavri-trace, forward and back. */
export class Stepper {
  /** A Stepper is made by Stepper.create. */
  private constructor();
  /** Rejects with a StepperError when tavri-trace refuses the rules. */
  static create(options: StepperOptions): Promise<Stepper>;
  readonly step: number;
  readonly word: Uint8Array;
  /** The step that led to the state; null at step 0. */
  readonly last: StepInfo | null;
  /** Known once a step reaches the end of the run; null until then. */
  readonly end: StepperEnd | null;
  /** The state after step n (n beyond the end: the end). */
  goto(n: number): Promise<void>;
  forward(k?: number): Promise<void>;
  back(k?: number): Promise<void>;
  /** Forward to the next step that applies that rule; false if the run ended or maxSteps passed first. */
  untilRule(rule: number, maxSteps?: number): Promise<boolean>;
}
