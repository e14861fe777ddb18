// The plot of the word's length over the steps (uPlot, loaded when a first
// curve is drawn): axes with ticks and labels, the peak and the step limit
// marked, the value under the pointer; a run whose length never changes
// shows a flat line above the axis. The caption says the same in words.
import { useEffect, useRef } from 'preact/hooks';
import { count } from '../messages.js';
import * as store from '../store.js';

// The type of the axes and the marks, in canvas pixels: a little smaller
// than the page's.
function fontSize() {
  return Math.round(parseFloat(getComputedStyle(document.body).fontSize) * 0.85);
}

// The plot's height, for its type.
function height() {
  return fontSize() * 16;
}

function colour(name) {
  return getComputedStyle(document.documentElement).getPropertyValue(name).trim();
}

function lastStep(c) {
  return c.samples.length ? c.samples[c.samples.length - 1].steps : 0;
}

// The x range: the steps drawn, or the limit when the run came near it.
function xMax(c) {
  const last = lastStep(c);
  if (c.limit > 0 && !c.running && last * 1.25 >= c.limit) return c.limit;
  return Math.max(1, last);
}

function yMax(c) {
  let top = c.peak ?? 0;
  for (const s of c.samples) top = Math.max(top, s.length);
  return Math.max(1, top) * 1.25;
}

// Dashed lines with a label, drawn after the series.
function drawMarks(u, c) {
  const { ctx, bbox } = u;
  const ratio = devicePixelRatio || 1;
  ctx.save();
  ctx.font = `${Math.round(fontSize() * ratio)}px system-ui, sans-serif`;
  ctx.setLineDash([6 * ratio, 4 * ratio]);
  ctx.lineWidth = ratio;
  if (c.peak !== null) {
    const y = u.valToPos(c.peak, 'y', true);
    ctx.strokeStyle = ctx.fillStyle = colour('--plot-peak');
    ctx.beginPath();
    ctx.moveTo(bbox.left, y);
    ctx.lineTo(bbox.left + bbox.width, y);
    ctx.stroke();
    // the label on the page's colour, clear of the first point
    const label = `peak ${count(c.peak)}`;
    const x = bbox.left + 14 * ratio;
    const h = fontSize() * ratio;
    ctx.fillStyle = colour('--surface');
    ctx.fillRect(x - 3 * ratio, y - h - 6 * ratio, ctx.measureText(label).width + 6 * ratio, h + 4 * ratio);
    ctx.fillStyle = colour('--plot-peak');
    ctx.fillText(label, x, y - 5 * ratio);
  }
  if (c.limit > 0 && c.limit <= u.scales.x.max) {
    const x = u.valToPos(c.limit, 'x', true);
    ctx.strokeStyle = ctx.fillStyle = colour('--plot-limit');
    ctx.beginPath();
    ctx.moveTo(x, bbox.top);
    ctx.lineTo(x, bbox.top + bbox.height);
    ctx.stroke();
    const label = 'step limit';
    ctx.fillText(label, x - ctx.measureText(label).width - 4 * ratio, bbox.top + 14 * ratio);
  }
  ctx.restore();
}

function options(width, curveRef, readout) {
  const px = fontSize();
  const axis = () => ({
    font: `${px}px system-ui, sans-serif`,
    labelFont: `bold ${px}px system-ui, sans-serif`,
    stroke: colour('--text-muted'),
    grid: { stroke: colour('--grid'), width: 1 },
    ticks: { stroke: colour('--grid'), width: 1 },
    values: (u, splits) => splits.map((v) => (Number.isInteger(v) ? count(v) : '')),
  });
  return {
    width,
    height: height(),
    legend: { show: false },
    // room on the right for the last step's label
    padding: [12, 32, 0, 0],
    cursor: { y: false, points: { size: 8 } },
    scales: {
      // a run of no steps: its one point in the middle
      x: {
        time: false,
        range: () => (lastStep(curveRef.current) === 0 ? [-1, 1] : [0, xMax(curveRef.current)]),
      },
      y: { range: () => [0, yMax(curveRef.current)] },
    },
    axes: [
      {
        ...axis(),
        label: 'steps',
        size: px * 3.6,
        // steps are whole; a run of no steps has step 0 alone
        values: (u, splits) =>
          splits.map((v) =>
            Number.isInteger(v) && v >= 0 && (v === 0 || lastStep(curveRef.current) > 0) ? count(v) : '',
          ),
      },
      { ...axis(), label: 'length (bytes)', size: px * 5.2 },
    ],
    series: [
      {},
      {
        label: 'length',
        stroke: colour('--plot-line'),
        width: 2,
        points: { show: (u) => u.data[0].length <= 40, size: 7, fill: colour('--plot-line') },
      },
    ],
    hooks: {
      draw: [(u) => drawMarks(u, curveRef.current)],
      setCursor: [
        (u) => {
          const i = u.cursor.idx;
          readout.current.textContent =
            i === null || i === undefined ? '' : `step ${count(u.data[0][i])}: length ${count(u.data[1][i])}`;
        },
      ],
    },
  };
}

function dataOf(c) {
  return [c.samples.map((s) => s.steps), c.samples.map((s) => s.length)];
}

function caption(c) {
  if (c.samples.length === 0) return '';
  const first = c.samples[0];
  const last = c.samples[c.samples.length - 1];
  let text = `The length of the word over ${count(last.steps)} steps: ${count(first.length)} at the start, ${count(last.length)} at the end`;
  if (c.peak !== null) text += `, ${count(c.peak)} at its longest`;
  text += `. The step limit is ${count(c.limit)}.`;
  return text;
}

export function LengthPlot() {
  const c = store.curve.value;
  const host = useRef(null);
  const plot = useRef(null);
  const curveRef = useRef(c);
  const readout = useRef(null);
  curveRef.current = c;
  const shown = c.samples.length > 0;
  const large = store.largeText.value;

  useEffect(() => {
    if (!shown) return;
    let cancelled = false;
    const draw = async () => {
      const { default: UPlot } = await import('uplot');
      if (cancelled || !host.current) return;
      if (plot.current === null) {
        plot.current = new UPlot(
          options(host.current.clientWidth, curveRef, readout),
          dataOf(curveRef.current),
          host.current,
        );
      } else {
        plot.current.setData(dataOf(curveRef.current));
      }
    };
    draw();
    return () => {
      cancelled = true;
    };
  }, [c, shown, large]);

  // a new size, or new colours when the system's scheme changes; the type
  // of the larger text makes the plot anew
  useEffect(() => {
    if (!shown) return;
    const resize = new ResizeObserver(() => {
      if (plot.current && host.current)
        plot.current.setSize({ width: host.current.clientWidth, height: height() });
    });
    resize.observe(host.current);
    const scheme = matchMedia('(prefers-color-scheme: dark)');
    const recolour = () => {
      if (!plot.current) return;
      plot.current.destroy();
      plot.current = null;
      store.curve.value = { ...store.curve.value };
    };
    scheme.addEventListener('change', recolour);
    return () => {
      resize.disconnect();
      scheme.removeEventListener('change', recolour);
      plot.current?.destroy();
      plot.current = null;
    };
  }, [shown, large]);

  if (!shown) return null;
  return (
    <figure class="plot" data-testid="plot">
      <div class="plot-area" ref={host} aria-hidden="true" />
      <figcaption>
        <span>{caption(c)}</span> <span class="readout" ref={readout} data-testid="plot-readout" />
      </figcaption>
    </figure>
  );
}
