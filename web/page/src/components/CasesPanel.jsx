// The cases panel: the exercise's title and statement (plain text), the
// table of cases to edit, add to and delete from, each row with its
// verdict and, when it fails, the window around the first difference or
// how the run stopped; the summary; a cases file in and out; Check and
// Stop. A click on a row's verdict puts its word into the run.
import { useRef, useState } from 'preact/hooks';
import { caseDetail, isWritable, rowProblems, summaryOf, verdictOf } from '../casefile.js';
import {
  addRow,
  casesBytes,
  checkCases,
  deleteRow,
  readCasesFile,
  stopCases,
  updateRow,
  takeRowWord,
} from '../cases.js';
import { download } from '../links.js';
import * as store from '../store.js';

const VERDICT_TEXT = {
  pass: 'pass',
  fail: 'fail',
  limit: 'limit',
  loop: 'loop',
  error: 'not run',
  none: '…',
};

const EXPECTS = [
  ['word', 'a word'],
  ['limit', 'the limit'],
  ['never', 'no end'],
];

function Exercise() {
  const e = store.exercise.value;
  if (!e) return null;
  return (
    <div class="exercise" data-testid="exercise">
      {e.title && <h3 data-testid="exercise-title">{e.title}</h3>}
      {e.statement && (
        <p class="statement" data-testid="exercise-statement">
          {e.statement}
        </p>
      )}
    </div>
  );
}

function Field({ id, label, value, problem, onInput, class: cls = '', ...rest }) {
  return (
    <div class={`case-field ${cls}`}>
      <label for={id}>{label}</label>
      <input
        id={id}
        class="mono"
        spellcheck={false}
        autocomplete="off"
        value={value}
        aria-invalid={problem ? 'true' : 'false'}
        aria-describedby={problem ? `${id}-problem` : undefined}
        onInput={(e) => onInput(e.currentTarget.value)}
        {...rest}
      />
      {problem && (
        <p id={`${id}-problem`} class="hint error">
          {problem}
        </p>
      )}
    </div>
  );
}

function CaseRow({ row, index, checked }) {
  const problems = rowProblems(row);
  const verdict = checked ? verdictOf(checked) : 'none';
  const detail = checked && !checked.passed ? caseDetail(checked) : '';
  const id = `case-${row.id}`;
  const set = (field) => (value) => updateRow(row.id, { [field]: value });
  return (
    <li
      class={`case verdict-${verdict}`}
      data-testid="case-row"
      data-verdict={verdict}
      aria-labelledby={`${id}-title`}
      onClick={(e) => {
        if (!e.target.closest('input, select, button, label')) takeRowWord(row);
      }}
    >
      <div class="case-head">
        <button
          type="button"
          class="case-verdict"
          id={`${id}-title`}
          title="Put this case's word into the run"
          onClick={() => takeRowWord(row)}
        >
          <span class="badge">{VERDICT_TEXT[verdict]}</span> case {index + 1}
          {row.name !== '' ? `: ${row.name}` : ''}
        </button>
        <button
          type="button"
          class="case-delete"
          aria-label={`delete case ${index + 1}`}
          onClick={() => deleteRow(row.id)}
        >
          Delete
        </button>
      </div>
      <div class="case-fields">
        <Field
          id={`${id}-word`}
          label="Word"
          value={row.word}
          problem={problems.word}
          onInput={set('word')}
          class="wide"
        />
        {row.expect === 'word' && (
          <Field
            id={`${id}-expected`}
            label="Expected"
            value={row.expected}
            problem={problems.expected}
            onInput={set('expected')}
            class="wide"
          />
        )}
        <div class="case-field">
          <label for={`${id}-expect`}>Expects</label>
          <select
            id={`${id}-expect`}
            value={row.expect}
            onChange={(e) => set('expect')(e.currentTarget.value)}
          >
            {EXPECTS.map(([value, text]) => (
              <option key={value} value={value}>
                {text}
              </option>
            ))}
          </select>
        </div>
        <Field
          id={`${id}-name`}
          label="Name"
          value={row.name}
          problem={problems.name}
          onInput={set('name')}
        />
        <Field
          id={`${id}-steps`}
          label="Step limit"
          value={row.steps}
          problem={problems.steps}
          onInput={set('steps')}
          inputmode="numeric"
          placeholder="the run's"
        />
      </div>
      {detail && (
        <p class="case-detail mono" data-testid="case-detail">
          {detail}
        </p>
      )}
    </li>
  );
}

export function CasesPanel() {
  const fileInput = useRef(null);
  const [readError, setReadError] = useState(null);
  const rows = store.caseRows.value;
  const check = store.caseCheck.value;
  // The verdicts of the last check, where they are of these rows.
  const result = check.rows === rows ? check.result : null;
  const busy = check.state === 'running' || check.state === 'waiting';

  const add = () => {
    const row = addRow();
    queueMicrotask(() => document.getElementById(`case-${row.id}-word`)?.focus());
  };

  return (
    <section class="panel panel-cases" aria-labelledby="cases-title" data-testid="cases">
      <h2 id="cases-title">Cases</h2>
      <Exercise />
      <p class="hint">
        Each case runs the rules on its word, under the run's step limit unless it has its own, and passes
        when the run gives what it expects. The cases are checked as you type.
      </p>
      <div class="cases-status" aria-live="polite">
        <p
          class="cases-summary"
          data-testid="cases-summary"
          aria-busy={busy ? 'true' : 'false'}
          data-state={check.state}
        >
          {rows.length === 0
            ? 'No cases yet.'
            : check.state === 'error'
              ? check.text
              : result
                ? summaryOf(result)
                : 'Checking…'}
        </p>
        {result?.error && check.state !== 'error' && (
          <p class="hint error" data-testid="cases-error">
            The rules cannot be used: {result.error}
          </p>
        )}
        {check.state === 'idle' && check.text && <p class="hint">{check.text}</p>}
      </div>
      <ol class="cases-list">
        {rows.map((row, i) => (
          <CaseRow key={row.id} row={row} index={i} checked={result ? result.cases[i] : null} />
        ))}
      </ol>
      {readError && (
        <p class="hint error" role="alert" data-testid="cases-read-error">
          {readError}
        </p>
      )}
      <div class="actions">
        <button type="button" data-testid="cases-add" onClick={add}>
          Add a case
        </button>
        <button type="button" data-testid="cases-import" onClick={() => fileInput.current.click()}>
          Open cases…
        </button>
        <input
          ref={fileInput}
          type="file"
          hidden
          data-testid="cases-file"
          onChange={async (e) => {
            const file = e.currentTarget.files[0];
            e.currentTarget.value = '';
            if (!file) return;
            setReadError(await readCasesFile(new Uint8Array(await file.arrayBuffer())));
          }}
        />
        <button
          type="button"
          data-testid="cases-export"
          disabled={rows.length === 0 || !isWritable(rows)}
          onClick={() => download(casesBytes(), 'cases')}
        >
          Save cases
        </button>
        <button type="button" data-testid="cases-check" disabled={rows.length === 0} onClick={checkCases}>
          Check
        </button>
        <button type="button" data-testid="cases-stop" disabled={!busy} onClick={stopCases}>
          Stop
        </button>
      </div>
    </section>
  );
}
