// The steps panel: back and forward one step, to a step by its number, to
// the next step of a chosen rule (with progress, which Stop ends); the
// current step with the part just written marked; and the trace around it.
import { useState } from 'preact/hooks';
import { wordText, ruleText, base64url } from '../bytes.js';
import { count } from '../messages.js';
import { placeOf } from '../rules.js';
import { goTo, stepForward, stepBack, runToRule } from '../stepping.js';
import { stop } from '../run.js';
import { ProgressLine } from './ProgressLine.jsx';
import { TraceTable } from './TraceTable.jsx';
import { MarkedWord } from './MarkedWord.jsx';
import * as store from '../store.js';

function CurrentStep() {
  const s = store.stepState.value;
  if (s === null) {
    return (
      <div id="trace" data-testid="trace" class="current" aria-live="polite">
        <p class="hint">Step, or run the rules, to see the steps here.</p>
      </div>
    );
  }
  const utf8 = store.showUtf8.value;
  const l = s.last;
  const head = l
    ? `Step ${count(s.step)}: rule ${l.rule} at ${placeOf(l.line, l.column)} (${ruleText(l, utf8)}) at position ${count(l.pos)}`
    : 'Step 0: the start word';
  let end = null;
  if (s.end && s.end.step === s.step) {
    end =
      s.end.kind === 'terminated'
        ? 'The run ends here: a terminating rule applied.'
        : 'The run ends here: no rule applies to this word.';
  }
  return (
    <div
      id="trace"
      data-testid="trace"
      class="current"
      aria-live="polite"
      data-step={String(s.step)}
      data-base64={base64url(s.word)}
    >
      <div class="current-head">{head}</div>
      <div class="word-box">
        {l ? (
          <MarkedWord word={s.word} markFrom={l.pos} markTo={l.pos + l.right.length} utf8={utf8} />
        ) : (
          wordText(s.word, { utf8 })
        )}
      </div>
      {end && <div class="current-end">{end}</div>}
    </div>
  );
}

function GoToStep() {
  const [text, setText] = useState('');
  const [error, setError] = useState(null);
  const go = () => {
    const t = text.trim();
    if (!/^\d+$/.test(t)) {
      setError(
        t === ''
          ? 'Write the number of a step.'
          : `"${t}" is not a step: a step is a whole number, 0 or more.`,
      );
      return;
    }
    setError(null);
    goTo(Number(t));
  };
  return (
    <div class="field field-inline">
      <label for="gotostep">To step</label>
      <input
        id="gotostep"
        inputmode="numeric"
        size={10}
        value={text}
        aria-invalid={error ? 'true' : 'false'}
        aria-describedby="gotostep-error"
        onInput={(e) => setText(e.currentTarget.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter') {
            e.preventDefault();
            go();
          }
        }}
      />
      <button type="button" id="goto" onClick={go}>
        Go
      </button>
      <p id="gotostep-error" class="hint error" data-testid="goto-error" role={error ? 'alert' : undefined}>
        {error ?? ''}
      </p>
    </div>
  );
}

function RuleSearch() {
  const rules = store.ruleChoices.value;
  const [chosen, setChosen] = useState('');
  const utf8 = store.showUtf8.value;
  const value = rules.some((r) => String(r.rule) === chosen) ? chosen : String(rules[0]?.rule ?? '');
  const hasError = store.diagnostics.value.some((d) => d.severity === 'error');
  const busy = store.busy.value;
  return (
    <div class="field field-inline">
      <label for="breakrule">Next step by</label>
      <select
        id="breakrule"
        value={value}
        disabled={rules.length === 0}
        aria-describedby="breakrule-hint"
        onChange={(e) => setChosen(e.currentTarget.value)}
      >
        {rules.map((r) => (
          <option key={r.rule} value={String(r.rule)}>
            {r.rule}: at {placeOf(r.line, r.column)} {ruleText(r, utf8)}
          </option>
        ))}
      </select>
      <button
        type="button"
        id="until"
        disabled={rules.length === 0 || busy !== null}
        onClick={() => runToRule(Number(value))}
      >
        Run to it
      </button>
      {busy === 'until' && (
        <button type="button" onClick={stop}>
          Stop
        </button>
      )}
      <p id="breakrule-hint" class="hint">
        {hasError
          ? 'The rules have an error: fix it to choose a rule.'
          : rules.length === 0
            ? store.ruleTable.value.text === store.rulesText.value
              ? 'There are no rules.'
              : 'The rules are being read…'
            : 'Goes on to the next step that applies this rule, at most the step limit further.'}
      </p>
    </div>
  );
}

export function StepsPanel() {
  const m = store.stepMessage.value;
  return (
    <section class="panel panel-steps" aria-labelledby="steps-title">
      <h2 id="steps-title">Steps</h2>
      <div class="actions">
        <button
          type="button"
          id="back"
          data-testid="back"
          onClick={stepBack}
          aria-keyshortcuts="Alt+ArrowLeft"
        >
          ◀ Back
        </button>
        <button
          type="button"
          id="step"
          data-testid="step"
          onClick={stepForward}
          aria-keyshortcuts="Alt+ArrowRight"
        >
          Step ▶
        </button>
      </div>
      <GoToStep />
      <RuleSearch />
      <ProgressLine what="until" id="until-progress" />
      <p data-testid="step-message" class={`status ${m?.kind ?? ''}`}>
        {m?.text ?? ''}
      </p>
      <CurrentStep />
      <TraceTable />
    </section>
  );
}
