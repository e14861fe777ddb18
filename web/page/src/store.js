// The state the page's panels share, as signals: what the student typed
// and chose, what the checks found, the run and its result, the step and
// the trace. Panels read these and change them only through the actions
// (run.js, stepping.js, links.js, rules.js); state that one panel alone
// needs stays in that panel.
import { signal, computed } from '@preact/signals';

export const DEFAULT_LIMIT = '10000000';

// ---- the inputs
export const examples = signal([]); // [{ name, rules, input, expected, cases? }], base64url
export const exampleName = signal(''); // the example the editor holds unchanged, or ''
export const rulesText = signal(''); // the editor's text
export const wordInput = signal(''); // the word as typed
export const limitInput = signal(DEFAULT_LIMIT);
export const sortRules = signal(true);
export const checkRules = signal(true);

// ---- how the page shows things
export const showUtf8 = signal(true); // UTF-8 as letters, or every byte as #N
export const largeText = signal(false); // type for a projector
export const helpOpen = signal(false);
export const notice = signal(null); // { text }: what a share link could not give

// ---- what the checks found, for the text they were made on
export const diagnostics = signal([]); // [{ line, column, place, severity, text }]
export const ruleTable = signal({ text: null, rules: [] }); // tavri-trace's rule list

// The rules that "next step by" offers: those of the current text, none
// while it has an error.
export const ruleChoices = computed(() => {
  const t = ruleTable.value;
  if (t.text !== rulesText.value) return [];
  if (diagnostics.value.some((d) => d.severity === 'error')) return [];
  return t.rules;
});

// ---- the run
// What goes on that Stop ends: null, 'run' (a run), 'until' (Run to it) or
// 'reach' (the way to the step a stopped run reached).
export const busy = signal(null);
export const progress = signal(null); // { steps, length, limit, what } from the run's progress events
export const result = signal(null); // see run.js
export const curve = signal({ samples: [], limit: 0, peak: null, running: false });

// ---- stepping and the trace
export const stepState = signal(null); // { step, word, last, end } of the Stepper
export const stepMessage = signal(null); // { text, kind }
export const trace = signal({ total: 0, end: null, version: 0 }); // rows in stepping.js's cache

// ---- the cases: the table the student edits, and the exercise it came
// with (a title and a statement, plain text); cases.js owns both
export const caseRows = signal([]); // [{ id, name, word, expect, expected, steps }], see casefile.js
export const exercise = signal(null); // { title, statement } or null
// The last check of the table: { state: 'idle' | 'waiting' | 'running' |
// 'done' | 'error', result, rows, text }; result is the API's test()
// result for the rows it was made on.
export const caseCheck = signal({ state: 'idle', result: null, rows: null, text: '' });

// ---- what screen readers are told: the latest result in a sentence
export const announcement = signal('');
