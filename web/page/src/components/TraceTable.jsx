// The trace: a table of the steps of the run, a row a step (the step, the
// rule and its place, the position, the word after it with the written
// part marked), scrolled through long runs without making all the rows:
// only those in view are made, and fetched a page at a time. A click on a
// row, or its step's button, goes to that step. Past a few hundred
// thousand rows the scroll bar stands for the run at a smaller scale.
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { ruleText, wordText } from '../bytes.js';
import { count } from '../messages.js';
import { goTo, traceRows } from '../stepping.js';
import { MarkedWord } from './MarkedWord.jsx';
import * as store from '../store.js';

const MOST_PIXELS = 8000000; // height of the scrolled area at most
const OVERSCAN = 4; // rows made above and below the view

function Row({ step, row, current, utf8 }) {
  const go = () => goTo(step);
  if (row === undefined) {
    return (
      <tr class="trace-row loading" data-step={String(step)} aria-rowindex={step + 2}>
        <td>
          <button type="button" class="link" onClick={go}>
            {count(step)}
          </button>
        </td>
        <td colSpan={3} class="hint">
          …
        </td>
      </tr>
    );
  }
  const cut = (
    <>
      {row.from > 0 && <span class="cut">…</span>}
      {row.rule ? (
        <MarkedWord word={row.word} markFrom={row.markFrom} markTo={row.markTo} utf8={utf8} />
      ) : (
        wordText(row.word, { utf8 })
      )}
      {row.from + row.word.length < row.length && <span class="cut">…</span>}
    </>
  );
  return (
    <tr
      class={current ? 'trace-row current-row' : 'trace-row'}
      data-step={String(step)}
      aria-rowindex={step + 2}
      aria-current={current ? 'step' : undefined}
      onClick={go}
    >
      <td>
        <button
          type="button"
          class="link"
          aria-label={`go to step ${step}`}
          onClick={(e) => (e.stopPropagation(), go())}
        >
          {count(step)}
        </button>
      </td>
      <td class="mono">
        {row.rule ? `${row.rule.rule} at ${row.place}: ${ruleText(row.rule, utf8)}` : 'start'}
      </td>
      <td class="n">{row.rule ? count(row.pos) : ''}</td>
      <td class="mono word-cell">{cut}</td>
    </tr>
  );
}

export function TraceTable() {
  const t = store.trace.value;
  const state = store.stepState.value;
  const utf8 = store.showUtf8.value;
  const scroller = useRef(null);
  // top: the scroll position; height: what the rows have of the view,
  // under the header
  const [view, setView] = useState({ top: 0, height: 320, rowHeight: 30 });
  const current = state?.step ?? -1;

  const total = t.total;
  const full = total * view.rowHeight;
  const area = Math.min(full, MOST_PIXELS);
  // steps per pixel of scroll, 1 / rowHeight but for very long runs
  const scale = area > view.height ? (full - view.height) / (area - view.height) : 1;
  const firstExact = (view.top * scale) / view.rowHeight;
  const first = Math.max(0, Math.floor(firstExact) - OVERSCAN);
  const visible = Math.min(total - first, Math.ceil(view.height / view.rowHeight) + 2 * OVERSCAN + 1);
  // where the first made row stands in the scrolled area
  const offset = Math.max(0, view.top - (firstExact - first) * view.rowHeight);
  const rows = total > 0 ? traceRows(first, Math.max(0, visible)) : [];

  const measure = () => {
    const el = scroller.current;
    if (!el) return;
    const row = el.querySelector('tr.trace-row');
    const rowHeight = row ? row.getBoundingClientRect().height || 30 : view.rowHeight;
    const height = Math.max(rowHeight, el.clientHeight - (el.querySelector('thead')?.offsetHeight ?? 0));
    setView((v) =>
      v.top === el.scrollTop && v.height === height && v.rowHeight === rowHeight
        ? v
        : { top: el.scrollTop, height, rowHeight },
    );
  };

  useLayoutEffect(measure);
  const present = total > 0;
  useEffect(() => {
    if (!present) return;
    const resize = new ResizeObserver(measure);
    resize.observe(scroller.current);
    return () => resize.disconnect();
  }, [present]);

  // the current step kept in view
  useEffect(() => {
    const el = scroller.current;
    if (!el || current < 0) return;
    const at = (current / scale) * view.rowHeight;
    if (at < el.scrollTop || at + view.rowHeight > el.scrollTop + view.height) {
      el.scrollTop = Math.max(0, at - view.height / 2);
      measure();
    }
  }, [current, total]);

  if (total === 0) return null;
  return (
    <div class="trace-scroll" ref={scroller} onScroll={measure} data-testid="trace-panel">
      <table class="trace-table" data-testid="trace-rows" aria-rowcount={total + 1}>
        <caption class="visually-hidden">
          The steps of the run; the row of the current step is marked. {count(total)} rows.
        </caption>
        <thead>
          <tr aria-rowindex={1}>
            <th scope="col">step</th>
            <th scope="col">rule</th>
            <th scope="col" class="n">
              position
            </th>
            <th scope="col">word after the step</th>
          </tr>
        </thead>
        <tbody>
          <tr class="spacer" aria-hidden="true" style={{ height: `${offset}px` }}>
            <td colSpan={4} />
          </tr>
          {rows.map((row, i) => (
            <Row key={first + i} step={first + i} row={row} current={first + i === current} utf8={utf8} />
          ))}
          <tr
            class="spacer"
            aria-hidden="true"
            style={{ height: `${Math.max(0, area - offset - rows.length * view.rowHeight)}px` }}
          >
            <td colSpan={4} />
          </tr>
        </tbody>
      </table>
    </div>
  );
}
