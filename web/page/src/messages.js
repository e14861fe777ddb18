// The page's sentences: why a run ended, in words a student reads without
// the manual, from tavri-trace's exit status and its lines on standard
// error; and numbers written for reading.

export function count(n) {
  return Number(n).toLocaleString('en-US');
}

export function steps(n) {
  return `${count(n)} step${Number(n) === 1 ? '' : 's'}`;
}

// The statistics, the stop line and the other text of standard error.
export function readStderr(text) {
  let stats = null;
  let stopped = null;
  const other = [];
  for (const line of text.split('\n')) {
    if (line === '') continue;
    if (line.startsWith('{')) {
      try {
        const o = JSON.parse(line);
        if ('stopped' in o) stopped = o;
        else if ('end' in o) stats = o;
        continue;
      } catch {
        // not a JSON line: kept as text
      }
    }
    other.push(line);
  }
  return { stats, stopped, other: other.join(' ') };
}

// What a run's result says: { kind, text, hint } where kind is 'ok' (the
// run ended), 'stopped' (a limit or the loop guard stopped it) or 'error'.
// place(offset) writes the place of a byte of the rule file; diagnostics
// are the checks' findings on the same text, for the words of an error.
export function describeRun({ status, stats, stopped, other }, { place, diagnostics }) {
  if (stopped?.stopped === 'loop') {
    return {
      kind: 'stopped',
      text:
        `The run never ends: the word after step ${count(stopped.loopto)} is the word after step ` +
        `${count(stopped.loopfrom)}, so the steps between them repeat forever.`,
      hint: 'Each step depends on the word alone: a word that comes again starts the same steps again.',
    };
  }
  if (stopped?.stopped === 'limit') {
    return {
      kind: 'stopped',
      text: `The run stopped at the step limit, after ${steps(stopped.steps)}. The word it reached is below.`,
      hint: 'Raise the step limit to let it go on.',
    };
  }
  if (stopped?.stopped === 'maxlength') {
    return {
      kind: 'stopped',
      text: `The run stopped after ${steps(stopped.steps)}: the word has ${count(stopped.length)} characters, more than the length limit.`,
      hint: '',
    };
  }
  if (stats?.end === 'terminated') {
    const r = stats.rules.find((x) => x.rule === stats.endrule);
    const which = r ? `rule ${r.rule} (line ${r.line})` : `rule ${stats.endrule}`;
    return {
      kind: 'ok',
      text: `The run ended after ${steps(stats.steps)}: ${which} is terminating.`,
      hint: 'A terminating rule (marked $) ends the run as soon as it applies.',
    };
  }
  if (stats?.end === 'norule') {
    return {
      kind: 'ok',
      text: `The run ended after ${steps(stats.steps)}: no rule applies to the word.`,
      hint: '',
    };
  }
  if (status === 16) {
    const m = other.match(/ at offset (\d+), halting$/);
    const errors = diagnostics.filter((d) => d.severity === 'error');
    const at = m ? place(Math.max(0, Number(m[1]) - 1)) : (errors[0]?.place ?? null);
    const ruleError = errors.find((d) => d.place === at);
    return {
      kind: 'error',
      text: `The rules do not read${at ? ` at ${at}` : ''}${ruleError ? `: ${ruleError.text}` : ''}. Nothing ran.`,
      hint: 'The place is line:column; the list under the editor goes there.',
    };
  }
  if (status === 17) {
    return {
      kind: 'error',
      text:
        'The checks refused the rules: the first rule tried has an empty left side and is not terminating, ' +
        'so it would apply forever. Nothing ran.',
      hint: 'Make it terminating ($), give it a higher priority, or switch off "check rules".',
    };
  }
  if (status === 18) {
    const m = other.match(/owns priority (\d+)/);
    return {
      kind: 'error',
      text: `The checks refused the rules: more than one rule has priority ${m ? m[1] : '?'}. Nothing ran.`,
      hint: 'Give each rule its own priority, or switch off "check rules".',
    };
  }
  return {
    kind: 'error',
    text: other ? `The run failed: ${other}` : `The run failed (status ${status}).`,
    hint: '',
  };
}
