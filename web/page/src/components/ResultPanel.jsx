// The result panel: why the run ended, in words, the word it gave (or the
// word a stopped run reached), the plot of the length, and the count of
// every rule, each rule's place a button to it in the editor.
import { wordText, base64url, ruleText } from '../bytes.js';
import { count } from '../messages.js';
import { download } from '../links.js';
import { jumpTo, ruleBytes } from '../rules.js';
import { charColumn, placeText } from '../bytes.js';
import { LengthPlot } from './LengthPlot.jsx';
import * as store from '../store.js';

const SHOWN_BYTES = 20000; // of a long word, the start is shown

function Word({ bytes }) {
  if (bytes === null || bytes === undefined) {
    return <pre id="output" data-testid="output" class="word-box" />;
  }
  const text =
    wordText(bytes, { utf8: store.showUtf8.value, to: Math.min(bytes.length, SHOWN_BYTES) }) +
    (bytes.length > SHOWN_BYTES ? ` … (${count(bytes.length)} bytes in all)` : '');
  return (
    <pre
      id="output"
      data-testid="output"
      class="word-box"
      tabindex={0}
      aria-label="the word"
      data-base64={base64url(bytes)}
      data-length={String(bytes.length)}
    >
      {text}
    </pre>
  );
}

function RuleCounts({ stats }) {
  const utf8 = store.showUtf8.value;
  const bytes = ruleBytes();
  return (
    <table id="stats" data-testid="stats" class="counts">
      <caption>How many steps each rule made, in the order the rules are tried</caption>
      <thead>
        <tr>
          <th scope="col">rule</th>
          <th scope="col">line:column</th>
          <th scope="col">written back</th>
          <th scope="col" class="n">
            steps
          </th>
        </tr>
      </thead>
      <tbody>
        {stats.rules.map((r) => (
          <tr key={r.rule}>
            <td>{r.rule}</td>
            <td>
              <button
                type="button"
                class="link"
                aria-label={`rule ${r.rule} in the editor, ${placeText(bytes, r.line, r.column)}`}
                onClick={() => jumpTo(r.line, charColumn(bytes, r.line, r.column))}
              >
                {placeText(bytes, r.line, r.column)}
              </button>
            </td>
            <td class="mono">{ruleText(r, utf8)}</td>
            <td class="n">{count(r.applied)}</td>
          </tr>
        ))}
      </tbody>
      <tfoot>
        <tr>
          <td colSpan={4}>
            {count(stats.steps)} steps; the word's length: {count(stats.startlength)} at the start,{' '}
            {count(stats.finallength)} at the end, {count(stats.peaklength)} at its longest;{' '}
            {stats.cpuseconds} s, {count(stats.stepspersecond)} steps/s
          </td>
        </tr>
      </tfoot>
    </table>
  );
}

export function ResultPanel() {
  const r = store.result.value;
  return (
    <section class="panel panel-result" aria-labelledby="result-title">
      <h2 id="result-title">Result</h2>
      <p id="status" data-testid="status" class={`status ${r?.kind ?? ''}`}>
        {r ? r.text : 'Run the rules on the word to see what they give.'}
      </p>
      {r?.hint && (
        <p class="hint" data-testid="status-hint">
          {r.hint}
        </p>
      )}
      {r && r.status !== null && r.status !== undefined && (
        <p class="hint" data-testid="exit-status">
          tavri ends such a run with exit status {r.status}.
        </p>
      )}
      <h3 class="word-title">
        {r?.reached !== undefined ? `The word after step ${count(r.reached)}` : 'The word'}
      </h3>
      <Word bytes={r?.output} />
      <button type="button" id="download" disabled={!r?.output} onClick={() => download(r.output, 'output')}>
        Download the word
      </button>
      <LengthPlot />
      {r?.stats && <RuleCounts stats={r.stats} />}
    </section>
  );
}
