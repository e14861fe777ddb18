// How far a run (or a search of "Run to it") has gone: the steps of its
// last progress event against the step limit, the rate and the word's
// length. data-steps and data-limit carry the figures as they came.
import { count } from '../messages.js';
import * as store from '../store.js';

export function ProgressLine({ what, id }) {
  const p = store.progress.value;
  const mine = p !== null && p.what === what;
  let text = '';
  if (mine) {
    const seconds = Math.max(0.001, (performance.now() - p.startedAt) / 1000);
    const rate = Math.round(p.steps / seconds);
    text = `${count(p.steps)} of ${count(p.limit)} steps, ${count(rate)} steps/s, length ${count(p.length)}`;
  }
  return (
    <div class="progress" id={id}>
      {mine && (
        <progress
          data-testid="progress"
          data-steps={String(p.steps)}
          data-limit={String(p.limit)}
          max={p.limit}
          value={p.steps}
          aria-label={what === 'run' ? 'steps of the run' : 'steps searched'}
        />
      )}
      <span>{text}</span>
    </div>
  );
}
