// The run panel: the word, the step limit, the switches (each explained
// where it stands), Run and Stop, and the run's progress.
import { parseWord, wordText } from '../bytes.js';
import { runRules, stop } from '../run.js';
import { dropStepper } from '../stepping.js';
import { recheck } from '../rules.js';
import { ProgressLine } from './ProgressLine.jsx';
import * as store from '../store.js';

function onEnter(action) {
  return (e) => {
    if (e.key === 'Enter' && !e.ctrlKey && !e.metaKey && !e.altKey) {
      e.preventDefault();
      action();
    }
  };
}

// The word shown again in the other notation, the same bytes.
function setUtf8(on) {
  const got = parseWord(store.wordInput.value);
  store.showUtf8.value = on;
  if (got.bytes) store.wordInput.value = wordText(got.bytes, { utf8: on });
}

function Switch({ id, checked, onChange, label, hint }) {
  return (
    <div class="switch">
      <input id={id} type="checkbox" checked={checked} aria-describedby={`${id}-hint`} onChange={onChange} />
      <label for={id}>{label}</label>
      <p id={`${id}-hint`} class="hint">
        {hint}
      </p>
    </div>
  );
}

export function RunPanel() {
  const word = parseWord(store.wordInput.value);
  const busy = store.busy.value;
  const switched = (signal) => (e) => {
    signal.value = e.currentTarget.checked;
    dropStepper();
    recheck();
  };
  return (
    <section class="panel panel-run" aria-labelledby="run-title">
      <h2 id="run-title">Run</h2>
      <div class="field">
        <label for="word">Word</label>
        <input
          id="word"
          data-testid="word"
          class={word.error ? 'bad' : ''}
          spellcheck={false}
          autocomplete="off"
          aria-invalid={word.error ? 'true' : 'false'}
          aria-describedby="word-hint"
          value={store.wordInput.value}
          onInput={(e) => {
            store.wordInput.value = e.currentTarget.value;
            dropStepper();
          }}
          onKeyDown={onEnter(runRules)}
        />
        <p id="word-hint" class={word.error ? 'hint error' : 'hint'}>
          {word.error
            ? `This word cannot be read: ${word.error}.`
            : store.showUtf8.value
              ? 'Letters are their UTF-8 bytes. Write any other byte, and #, [ or ], as #N (N from 0 to 255).'
              : 'Write a byte outside printable ASCII, and #, [ or ], as #N (N from 0 to 255).'}
        </p>
      </div>
      <div class="field field-inline">
        <label for="limit">Step limit</label>
        <input
          id="limit"
          data-testid="limit"
          inputmode="numeric"
          size={12}
          aria-describedby="limit-hint"
          value={store.limitInput.value}
          onInput={(e) => (store.limitInput.value = e.currentTarget.value)}
          onKeyDown={onEnter(runRules)}
        />
        <p id="limit-hint" class="hint">
          The run stops after this many steps at most.
        </p>
      </div>
      <fieldset class="switches">
        <legend>How the rules are read</legend>
        <Switch
          id="sort"
          checked={store.sortRules.value}
          onChange={switched(store.sortRules)}
          label="sort rules"
          hint="Try the rules by priority (p0 first), not in the order of the file. Off is tavri -ns."
        />
        <Switch
          id="check"
          checked={store.checkRules.value}
          onChange={switched(store.checkRules)}
          label="check rules"
          hint="Refuse a first rule with an empty left side that is not terminating, and two rules of one priority. Off is tavri -nc."
        />
        <Switch
          id="utf8"
          checked={store.showUtf8.value}
          onChange={(e) => setUtf8(e.currentTarget.checked)}
          label="show UTF-8 as letters"
          hint="Off: every byte outside printable ASCII is shown as #N."
        />
      </fieldset>
      <div class="actions">
        <button
          type="button"
          id="run"
          data-testid="run"
          class="primary"
          disabled={busy !== null}
          onClick={runRules}
        >
          Run
        </button>
        <button type="button" id="stop" data-testid="stop" disabled={busy === null} onClick={stop}>
          Stop
        </button>
      </div>
      <ProgressLine what="run" id="progress" />
    </section>
  );
}
