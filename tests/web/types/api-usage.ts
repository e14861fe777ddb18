// The module's typings as a user meets them: tsc --strict checks this file
// (it is never run). Each @ts-expect-error line must be a type error, or
// tsc fails on it.
import {
  configure,
  run,
  start,
  Stepper,
  type Program,
  type Progress,
  type RunError,
  type RunResult,
  type StartedRun,
  type StepInfo,
  type StepperEnd,
  type StepperError,
  test,
  startTest,
  type StartedTest,
  type TestCase,
  type TestEnd,
  type TestError,
  type TestOptions,
  type TestResult,
} from 'tavri';

export async function use(): Promise<void> {
  configure();
  configure({});
  configure({ locate: (file) => `https://example.org/tavri/${file}` });
  configure({ locate: (file) => new URL(file, 'https://example.org/') });
  configure({ locate: null });
  // @ts-expect-error locate gives a URL or a string
  configure({ locate: (file: string) => file.length });

  const program: Program = 'tavri-trace';
  // @ts-expect-error not one of the programs
  await run('tavri-test', []);

  const r: RunResult = await run('tavri', ['-r', 'rules', '-i', 'input', '-o', 'output'], {
    files: { rules: '("a" => "b")', input: new Uint8Array([97]) },
    stdin: 'abc',
  });
  const status: number = r.status;
  const output: Uint8Array | undefined = r.files.output;
  const bytes: Uint8Array[] = [r.stdout, r.stderr];
  // @ts-expect-error the files come back as bytes
  const text: string = r.files.output;

  const seen: Progress[] = [];
  const started: StartedRun = start(program, ['-w', 'x', '-r', 'rules', '-o', '-'], {
    files: { rules: '("x" => "xx")' },
    progressEvery: 100000,
    onProgress: (p) => seen.push({ steps: p.steps, length: p.length }),
  });
  started.stop();
  try {
    await started.result;
  } catch (e) {
    const err = e as RunError;
    const name: string = err.name;
    const stderr: Uint8Array | undefined = err.stderr;
    // @ts-expect-error a run's error has no status
    err.status;
  }
  // @ts-expect-error onProgress takes one Progress
  run('tavri-trace', [], { onProgress: (steps: number, length: number) => steps + length });

  // @ts-expect-error a Stepper is made by Stepper.create
  new Stepper();
  // @ts-expect-error the rules and the word are needed
  await Stepper.create({ sort: false });
  let stepper: Stepper;
  try {
    stepper = await Stepper.create({ rules: '("a" => "b")', word: 'aa', sort: false, check: true });
  } catch (e) {
    const err = e as StepperError;
    const refused: [number, Uint8Array, string] = [err.status, err.stderr, err.message];
    return;
  }
  await stepper.forward();
  await stepper.forward(2);
  await stepper.back();
  await stepper.goto(10);
  const found: boolean = await stepper.untilRule(1, 1000);
  const step: number = stepper.step;
  const word: Uint8Array = stepper.word;
  const last: StepInfo | null = stepper.last;
  if (last !== null) {
    const where: [number, number, number, boolean, number] = [last.rule, last.line, last.column, last.terminating, last.pos];
    const sides: Uint8Array[] = [last.left, last.right, last.word];
  }
  const end: StepperEnd | null = stepper.end;
  if (end !== null) {
    const kind: 'terminated' | 'norule' = end.kind;
    const at: number = end.step;
    // @ts-expect-error the run ends in one of two ways
    const other: typeof end.kind = 'limit';
  }
  // @ts-expect-error the state changes only by the moves
  stepper.step = 3;

  // test(): rules and cases as strings or bytes, the options of tavri-test.
  const options: TestOptions = { limit: 1000, maxLength: '100000', sort: false, check: true };
  const checked: TestResult = await test('("1" => "0|")', new Uint8Array([40, 41]), options);
  await test('', '', { limit: 10n });
  // @ts-expect-error a limit is a count, not a flag
  await test('', '', { limit: true });
  // @ts-expect-error the options are named as test() has them
  await test('', '', { steplimit: 10 });
  const totals: [number, number, number] = [checked.status, checked.passed, checked.failed];
  const why: string | undefined = checked.error;
  for (const c of checked.cases) {
    const one: TestCase = c;
    const place: [string, number, string] = [one.file, one.line, one.name];
    const words: [Uint8Array, Uint8Array | undefined, Uint8Array | undefined, Uint8Array | undefined] = [
      one.input, one.expected, one.word, one.wordPart];
    const verdict: [boolean, 'word' | 'limit' | 'never', TestEnd, number] = [one.passed, one.expect, one.end, one.steps];
    const own: number | undefined = one.stepLimit;
    const left: [number | undefined, number | undefined, number | undefined, number | undefined] = [
      one.limit, one.length, one.wordFrom, one.difference];
    const loop: [number | undefined, number | undefined, string[] | undefined] = [one.loopFrom, one.loopRuleCount, one.loopRules];
    const report: string | undefined = one.message;
    const stopped: TestEnd[] = ['time', 'memory'];
    // @ts-expect-error a case ends in one of the ways tavri-test names
    const bad: TestEnd = 'stopped';
    // @ts-expect-error the word the run ended with is word, and the case's word input
    const gone = one.got;
  }
  const inworker: StartedTest = startTest('', '');
  inworker.stop();
  try {
    await inworker.result;
  } catch (e) {
    const err = e as TestError;
    const refused: ['TestError', number, Uint8Array] = [err.name, err.status, err.stderr];
  }
}
