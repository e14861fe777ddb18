// The playground page: wires the editor, the word and the switches to the
// worker that runs the core, and shows the result, the profile, the plot,
// the diagnostics and the steps.
import { Makeeditor, Placeof } from './editor.js';
import { Workerlink } from './workerlink.js';
import { Utf8bytes, Utf8text, Jsonbytes, Wordtext, Parseword, Base64url, Unbase64url, Linecolumn } from './bytes.js';

const $ = (id) => document.getElementById(id);

// The run worker is replaced when a run is stopped; the lint worker and the
// step worker stay, so that checks and steps never wait on a run.
let Runlink = new Workerlink();
const Lintlink = new Workerlink();
const Steplink = new Workerlink();

let Running = false;
let Lastoutput = null;
let Firstresult = true;

// ---- the editor and its diagnostics

function Showdiagnostics(list) {
  const ul = $('diagnostics');
  ul.replaceChildren();
  for (const d of list) {
    const li = document.createElement('li');
    li.className = d.severity;
    li.textContent = `${d.line}:${d.column}: ${d.severity}: ${d.text}`;
    li.dataset.line = d.line;
    li.dataset.column = d.column;
    li.addEventListener('click', () => Editor.Jumpto(d.line, d.column));
    ul.append(li);
  }
}

async function Check(doc) {
  const text = doc.toString();
  let found;
  try {
    found = await Lintlink.Call('lint', { rules: Bytesoftext(text), sort: $('sort').checked, check: $('check').checked });
  } catch (err) {
    Showdiagnostics([]);
    return [];
  }
  const list = found.diagnostics.map((d) => ({
    line: d.line,
    column: d.column,
    severity: d.severity,
    text: Utf8text(Jsonbytes(d.message)),
  }));
  Showdiagnostics(list);
  if (found.rules.length > 0) Fillbreakrules(found.rules);
  return list.map((d) => {
    const from = Placeof(doc, d.line, d.column);
    return {
      from,
      to: Math.min(doc.length, from + 1),
      severity: d.severity === 'error' ? 'error' : 'warning',
      message: d.text,
    };
  });
}

const Editor = Makeeditor($('editor'), {
  check: Check,
  onchange: Dropstepper,
  keys: [],
});

// ---- reading the inputs

// The bytes of a rule file that was opened (from disk, an example or a
// share link) stand for its text as long as it is not edited, so that a
// file that is not UTF-8 runs, checks and saves as it is.
let Heldbytes = null;
let Heldtext = null;

function Loadrules(bytes) {
  Editor.Settext(Utf8text(bytes));
  Heldtext = Editor.Text();
  Heldbytes = bytes;
}

function Bytesoftext(text) {
  return text === Heldtext ? Heldbytes : Utf8bytes(text);
}

function Rulebytes() {
  return Bytesoftext(Editor.Text());
}

function Readword() {
  const got = Parseword($('word').value);
  $('word').classList.toggle('bad', !!got.error);
  return got;
}

function Readlimit() {
  const text = $('limit').value.trim();
  return /^\d{1,20}$/.test(text) ? text : null;
}

function Setstatus(text, kind) {
  const el = $('status');
  el.textContent = text;
  el.className = kind;
}

// ---- the rule written back, as tavri-trace writes it

function Sidetext(bytes) {
  let out = '';
  let run = '';
  for (const b of bytes) {
    if (b >= 32 && b <= 126 && b !== 34) {
      run += String.fromCharCode(b);
    } else {
      if (run) out += `"${run}"`;
      run = '';
      out += '#' + b;
    }
  }
  if (run || out === '') out += `"${run}"`;
  return out;
}

function Ruletext(r, left, right) {
  return `p${r.priority}${r.terminating ? ' $' : ''} ${Sidetext(left)} => ${Sidetext(right)}`;
}

// ---- running

let Samples = [];

function Drawplot(samples) {
  const svg = $('plot');
  svg.replaceChildren();
  if (samples.length < 2) return;
  const maxstep = Math.max(1, samples[samples.length - 1].steps);
  let maxlen = 1;
  for (const s of samples) maxlen = Math.max(maxlen, s.length);
  const points = samples.map((s) => `${((s.steps / maxstep) * 400).toFixed(1)},${(100 - (s.length / maxlen) * 96).toFixed(1)}`);
  const line = document.createElementNS('http://www.w3.org/2000/svg', 'polyline');
  line.setAttribute('points', points.join(' '));
  const title = document.createElementNS('http://www.w3.org/2000/svg', 'title');
  title.textContent = `length of the word over ${maxstep} steps (peak ${maxlen})`;
  svg.append(title, line);
}

function Showstats(stats) {
  const table = $('stats');
  table.replaceChildren();
  if (!stats) return;
  const head = table.insertRow();
  head.innerHTML = '<th>rule</th><th>at</th><th>written back</th><th>applied</th>';
  for (const r of stats.rules) {
    const row = table.insertRow();
    const cells = [String(r.rule), `${r.line}:${r.column}`, Ruletext(r, Jsonbytes(r.left), Jsonbytes(r.right)), String(r.applied)];
    cells.forEach((c, i) => {
      const td = row.insertCell();
      td.textContent = c;
      if (i === 3) td.className = 'n';
    });
    row.addEventListener('click', () => Editor.Jumpto(r.line, r.column));
  }
  const foot = table.insertRow();
  const td = foot.insertCell();
  td.colSpan = 4;
  td.textContent = `steps ${stats.steps}; length start ${stats.startlength}, final ${stats.finallength}, peak ${stats.peaklength}; ` +
    `cpu ${stats.cpuseconds} s, ${stats.stepspersecond} steps/s`;
  Fillbreakrules(stats.rules);
}

// Why the run ended, from the status and the lines on standard error.
function Describe(status, stderr, rulebytes) {
  const lines = Utf8text(stderr).split('\n').filter((l) => l !== '');
  let stats = null;
  let stopped = null;
  const text = [];
  for (const l of lines) {
    if (l.startsWith('{')) {
      try {
        const o = JSON.parse(l);
        if ('stopped' in o) stopped = o;
        else if ('end' in o) stats = o;
        continue;
      } catch {
        // not a JSON line: shown as it is
      }
    }
    text.push(l);
  }
  const steps = (n) => `${n} step${n === 1 ? '' : 's'}`;
  let why;
  let kind = 'ok';
  if (stopped?.stopped === 'loop') {
    why = `the run never ends: the word after step ${stopped.loopto} is the word after step ${stopped.loopfrom}`;
    kind = 'stopped';
  } else if (stopped?.stopped === 'limit') {
    why = `stopped at the step limit, after ${steps(stopped.steps)}`;
    kind = 'stopped';
  } else if (stopped?.stopped === 'maxlength') {
    why = `stopped at the length limit after ${steps(stopped.steps)}, the word has ${stopped.length} characters`;
    kind = 'stopped';
  } else if (stats?.end === 'terminated') {
    const r = stats.rules.find((x) => x.rule === stats.endrule);
    why = `ended by the terminating rule at ${r ? `${r.line}:${r.column}` : '?'} after ${steps(stats.steps)}`;
  } else if (stats?.end === 'norule') {
    why = `ended: no rule applies, after ${steps(stats.steps)}`;
  } else {
    kind = 'error';
    const m = text.join(' ').match(/ at offset (\d+), halting$/);
    if (status === 16 && m) {
      const at = Linecolumn(rulebytes, Math.max(0, Number(m[1]) - 1));
      why = `rule file error at ${at.line}:${at.column}: ${text.join(' ')}`;
    } else {
      why = text.join(' ') || 'failed';
    }
  }
  return { text: `status ${status}: ${why}`, kind, stats };
}

async function Run() {
  if (Running) return;
  const word = Readword();
  if (word.error) return Setstatus(`the word: ${word.error}`, 'error');
  const limit = Readlimit();
  if (limit === null) return Setstatus('the step limit is a whole number of steps', 'error');
  const rulebytes = Rulebytes();
  Running = true;
  $('run').disabled = true;
  $('stop').disabled = false;
  Setstatus('running…', 'running');
  $('output').textContent = '';
  delete $('output').dataset.base64;
  Samples = [{ steps: 0, length: word.bytes.length }];
  Drawplot([]);
  const started = performance.now();
  let lastshown = started;
  const Progress = (batch) => {
    Samples.push(...batch);
    const p = batch[batch.length - 1];
    // a long run keeps every other sample once there are many
    if (Samples.length > 4000) Samples = Samples.filter((x, i) => i % 2 === 0 || i === Samples.length - 1);
    const now = performance.now();
    if (now - lastshown > 100) {
      lastshown = now;
      const rate = Math.round((p.steps / Math.max(1, now - started)) * 1000);
      $('progress').textContent = `${p.steps} steps, ${rate} steps/s, length ${p.length}`;
      Drawplot(Samples);
    }
  };
  try {
    const r = await Runlink.Call('run', {
      rules: rulebytes,
      word: word.bytes,
      limit,
      sort: $('sort').checked,
      check: $('check').checked,
    }, Progress);
    const d = Describe(r.status, r.stderr, rulebytes);
    Setstatus(d.text, d.kind);
    Showstats(d.stats);
    if (d.stats) {
      if (r.curve) Samples = [Samples[0], ...r.curve];
      Samples.push({ steps: d.stats.steps, length: d.stats.finallength });
      Drawplot(Samples);
      $('progress').textContent = `${d.stats.steps} steps in ${((performance.now() - started) / 1000).toFixed(2)} s`;
    } else {
      $('progress').textContent = '';
    }
    Showoutput(r.output);
    if (Firstresult) {
      Firstresult = false;
      performance.mark('tavri-first-result');
    }
  } catch (err) {
    if (err.name === 'StoppedError') {
      const last = Samples[Samples.length - 1];
      Setstatus(`stopped by you after about ${last.steps} steps`, 'stopped');
    } else {
      Setstatus(`failed: ${err.message}`, 'error');
    }
  } finally {
    Running = false;
    $('run').disabled = false;
    $('stop').disabled = true;
    document.body.dataset.runs = String(Number(document.body.dataset.runs ?? 0) + 1);
  }
}

function Showoutput(bytes) {
  Lastoutput = bytes;
  const out = $('output');
  $('download').disabled = bytes === null;
  if (bytes === null) {
    out.textContent = '';
    delete out.dataset.base64;
    return;
  }
  const shown = 20000;
  out.textContent = Wordtext(bytes, 0, Math.min(bytes.length, shown)) +
    (bytes.length > shown ? ` … (${bytes.length} bytes in all)` : '');
  out.dataset.base64 = Base64url(bytes);
  out.dataset.length = String(bytes.length);
}

function Stop() {
  if (!Running) return;
  Runlink.Terminate();
  Runlink = new Workerlink();
  Runlink.Call('warm', { program: 'tavri-trace' }).catch(() => {});
}

// ---- stepping

let Stepkey = null;

function Dropstepper() {
  Stepkey = null;
}

function Fillbreakrules(rules) {
  const sel = $('breakrule');
  const keep = sel.value;
  sel.replaceChildren();
  for (const r of rules) {
    const o = document.createElement('option');
    o.value = String(r.rule);
    o.textContent = `${r.rule}: at ${r.line}:${r.column} ${Ruletext(r, Jsonbytes(r.left), Jsonbytes(r.right))}`;
    sel.append(o);
  }
  if ([...sel.options].some((o) => o.value === keep)) sel.value = keep;
}

function Showstep(s) {
  const trace = $('trace');
  trace.replaceChildren();
  const head = document.createElement('div');
  const word = document.createElement('div');
  word.className = 'word';
  if (s.last) {
    const l = s.last;
    head.textContent = `step ${s.step}: rule ${l.rule} at ${l.line}:${l.column} (${Ruletext(l, l.left, l.right)}) pos ${l.pos}`;
    const end = l.pos + l.right.length;
    const mark = document.createElement('mark');
    mark.className = 'put';
    mark.textContent = Wordtext(s.word, l.pos, end);
    word.append(Wordtext(s.word, 0, l.pos), mark, Wordtext(s.word, end));
    Editor.Markline(l.line);
  } else {
    head.textContent = `step ${s.step}: the start word`;
    word.textContent = Wordtext(s.word);
    Editor.Markline(null);
  }
  trace.dataset.step = String(s.step);
  trace.dataset.base64 = Base64url(s.word);
  trace.append(head, word);
  if (s.end && s.end.step === s.step) {
    const end = document.createElement('div');
    end.textContent = s.end.kind === 'terminated' ? 'the run ends here: a terminating rule applied' : 'the run ends here: no rule applies';
    trace.append(end);
  }
}

let Stepbusy = Promise.resolve();

// Steps go one after another; a stepper is made again when the rules, the
// word or the switches changed since the last one.
function Stepdo(kind, fields = {}) {
  Stepbusy = Stepbusy.then(async () => {
    const word = Readword();
    if (word.error) return Setstatus(`the word: ${word.error}`, 'error');
    const rules = Editor.Text();
    const key = JSON.stringify([rules, $('word').value, $('sort').checked, $('check').checked]);
    try {
      if (key !== Stepkey) {
        const made = await Steplink.Call('stepcreate', {
          rules: Bytesoftext(rules), word: word.bytes, sort: $('sort').checked, check: $('check').checked,
        });
        Stepkey = key;
        Fillbreakrules(made.rules);
        if (kind === 'stepback') return Showstep(made);
      }
      const s = await Steplink.Call(kind, fields);
      Showstep(s);
      if (kind === 'stepuntil' && !s.hit) {
        const why = s.end ? `that rule does not apply again: the run ends at step ${s.end.step}`
          : 'that rule does not apply again within the step limit';
        $('trace').append(Object.assign(document.createElement('div'), { textContent: why }));
      }
    } catch (err) {
      Stepkey = null;
      const text = err.stderr ? Utf8text(err.stderr).trim() : err.message;
      $('trace').textContent = `cannot step: ${text}`;
    }
  });
  return Stepbusy;
}

// ---- examples, files, share links

let Examples = [];

async function Loadexamples() {
  try {
    const r = await fetch(new URL('examples.json', document.baseURI));
    Examples = await r.json();
  } catch {
    Examples = [];
  }
  const sel = $('examples');
  for (const e of Examples) {
    const o = document.createElement('option');
    o.value = e.name;
    o.textContent = e.name;
    sel.append(o);
  }
}

function Clearresult() {
  Setstatus('', '');
  Showoutput(null);
  Showstats(null);
  Drawplot([]);
  $('progress').textContent = '';
  $('trace').replaceChildren();
  Editor.Markline(null);
}

function Openexample(name) {
  const e = Examples.find((x) => x.name === name);
  if (!e) return;
  Loadrules(Unbase64url(e.rules));
  $('word').value = Wordtext(Unbase64url(e.input));
  Clearresult();
}

function Download(bytes, name) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  a.download = name;
  a.click();
  setTimeout(() => URL.revokeObjectURL(a.href), 1000);
}

function Sharelink() {
  const word = Readword();
  const parts = [`r=${Base64url(Rulebytes())}`, `w=${Base64url(word.bytes ?? new Uint8Array())}`];
  const limit = Readlimit();
  if (limit !== null && limit !== '10000000') parts.push(`l=${Base64url(Utf8bytes(limit))}`);
  const url = new URL(location.href);
  url.hash = parts.join('&');
  return url.href;
}

// Reads #r=...&w=...&l=...; true if it held rules.
function Readhash() {
  const h = new URLSearchParams(location.hash.slice(1));
  if (!h.has('r')) return false;
  try {
    Loadrules(Unbase64url(h.get('r')));
    $('word').value = Wordtext(Unbase64url(h.get('w') ?? ''));
    if (h.has('l')) $('limit').value = Utf8text(Unbase64url(h.get('l')));
    Clearresult();
    return true;
  } catch {
    Setstatus('the share link does not read', 'error');
    return false;
  }
}

// ---- wiring

$('run').addEventListener('click', Run);
$('stop').addEventListener('click', Stop);
$('step').addEventListener('click', () => Stepdo('stepforward', { count: 1 }));
$('back').addEventListener('click', () => Stepdo('stepback', { count: 1 }));
$('goto').addEventListener('click', () => {
  const n = $('gotostep').value.trim();
  if (/^\d+$/.test(n)) Stepdo('stepgoto', { step: Number(n) });
});
$('until').addEventListener('click', () => {
  const rule = Number($('breakrule').value);
  if (rule > 0) Stepdo('stepuntil', { rule, maxSteps: Number(Readlimit() ?? 10000000) });
});
$('word').addEventListener('input', () => {
  Readword();
  Dropstepper();
});
for (const id of ['sort', 'check']) {
  $(id).addEventListener('change', () => {
    Dropstepper();
    Editor.Recheck();
  });
}
$('examples').addEventListener('change', (e) => Openexample(e.target.value));
$('open').addEventListener('click', () => $('openfile').click());
$('openfile').addEventListener('change', async (e) => {
  const file = e.target.files[0];
  if (!file) return;
  Loadrules(new Uint8Array(await file.arrayBuffer()));
  Clearresult();
  e.target.value = '';
});
$('save').addEventListener('click', () => Download(Rulebytes(), 'rules'));
$('download').addEventListener('click', () => Lastoutput && Download(Lastoutput, 'output'));
$('share').addEventListener('click', async () => {
  const link = Sharelink();
  const box = $('sharelink');
  box.hidden = false;
  box.value = link;
  box.select();
  history.replaceState(null, '', link);
  try {
    await navigator.clipboard.writeText(link);
  } catch {
    // the link stays selected in the box for copying by hand
  }
});
window.addEventListener('hashchange', Readhash);
document.addEventListener('keydown', (e) => {
  if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) {
    e.preventDefault();
    Run();
  } else if (e.altKey && (e.key === 'ArrowRight' || e.key === 'ArrowLeft')) {
    // ahead of the editor, whose own Alt+arrow moves would take the keys
    e.preventDefault();
    e.stopPropagation();
    Stepdo(e.key === 'ArrowRight' ? 'stepforward' : 'stepback', { count: 1 });
  }
}, true);

Runlink.Call('warm', { program: 'tavri-trace' }).catch(() => {});
Steplink.Call('warm', { program: 'tavri-trace' }).catch(() => {});
await Loadexamples();
if (!Readhash() && Examples.length > 0) {
  $('examples').value = Examples[0].name;
  Openexample(Examples[0].name);
}
document.body.dataset.ready = 'true';
