// The help panel: the rule format in short, the terms the page uses, the
// keys, and a few rules to try.
import { useEffect, useRef } from 'preact/hooks';
import * as store from '../store.js';

export function HelpPanel() {
  const heading = useRef(null);
  useEffect(() => heading.current?.focus(), []);
  return (
    <aside id="help" class="panel panel-help" aria-labelledby="help-title" data-testid="help">
      <div class="panel-head">
        <h2 id="help-title" tabindex={-1} ref={heading}>
          Help
        </h2>
        <button type="button" onClick={() => (store.helpOpen.value = false)}>
          Close help
        </button>
      </div>
      <div class="help-columns">
        <div>
          <h3>Rules</h3>
          <p>
            A rule is <code>("left" =&gt; "right")</code>. A step finds the first rule whose left side occurs
            in the word and replaces its first occurrence by the right side. The run ends when no rule
            applies, or after a <em>terminating</em> rule, written with <code>$</code>:{' '}
            <code>($ "x" =&gt; "")</code>.
          </p>
          <p>
            A side is made of strings in double quotes and byte codes <code>#N</code>:{' '}
            <code>"a" #10 "b"</code>. An empty left side, <code>""</code>, applies to any word, at its start.
          </p>
          <p>
            <em>Priority</em>: <code>(p3 "a" =&gt; "b")</code> gives a rule priority 3; a rule without one has
            one more than the rule before it (the first has 0). With <em>sort rules</em> the rules are tried
            by priority, lowest first. <em>Check rules</em> refuses two rules of one priority, and a first
            rule with an empty left side that does not terminate, since it would apply forever.
          </p>
          <p>
            <code>-- comment</code> runs to the end of the line, <code>-/ … /-</code> spans lines, and{' '}
            <code>[ … )</code> disables a rule.
          </p>
          <p>
            <em>Cases</em> are words with what the rules should give them: a word, the step limit, or no end.
            The table under the rules is checked as you type; a cases file is written as the rules are, a case
            in parentheses: <code>(name "five" "101" =&gt; "|||||")</code>. A link made by <em>Share link</em>{' '}
            carries the cases, as an exercise.
          </p>
        </div>
        <div>
          <h3>Keys</h3>
          <ul>
            <li>
              <kbd>Ctrl</kbd>+<kbd>Enter</kbd>, or <kbd>Enter</kbd> in the word or the step limit: run;{' '}
              <kbd>Ctrl</kbd>+<kbd>Enter</kbd> checks the cases as well
            </li>
            <li>
              <kbd>Escape</kbd>: stop a run
            </li>
            <li>
              <kbd>Alt</kbd>+<kbd>→</kbd> and <kbd>Alt</kbd>+<kbd>←</kbd>: one step forward, one back
            </li>
            <li>
              <kbd>Enter</kbd> in “to step”: go to that step
            </li>
            <li>
              <kbd>Tab</kbd> reaches every control; the editor leaves <kbd>Tab</kbd> to move on
            </li>
          </ul>
          <h3>Try</h3>
          <ul>
            <li>
              Binary to unary, on <code>101</code>:{' '}
              <code>("|0" =&gt; "0||") ("1" =&gt; "0|") ("0" =&gt; "")</code>
            </li>
            <li>
              Sorting, on <code>bab</code>: <code>("ba" =&gt; "ab")</code>
            </li>
            <li>The Example menu holds more, each with its word.</li>
          </ul>
          <p>
            Places are <code>line:column</code>, the column counted in characters. The Steps panel shows the
            steps around the current one; a click on a row goes to that step.
          </p>
        </div>
      </div>
    </aside>
  );
}
