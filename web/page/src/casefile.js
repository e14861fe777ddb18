// The cases panel's table and the cases file of tavri-test: a row is
// { id, name, word, expect, expected, steps }, its word and expected word
// typed as the word of the run is (bytes.js), expect 'word', 'limit' or
// 'never', steps a step limit of its own or ''. A table is written as a
// cases file a case a line; a file is read back into rows from the records
// that tavri-test gives for it (rowsOfCases: each record's input word and
// own step limit), so that one parser reads the format.
import { parseWord, sideText, utf8Bytes, wordText } from './bytes.js';

let nextId = 1;

export function newRow(fields = {}) {
  return { id: nextId++, name: '', word: '', expect: 'word', expected: '', steps: '', ...fields };
}

// What is wrong with a row's fields, by field; {} when it can be written.
export function rowProblems(row) {
  const problems = {};
  if (row.name.includes('"')) problems.name = 'A name cannot hold a double quote (").';
  const word = parseWord(row.word);
  if (word.error) problems.word = `This word cannot be read: ${word.error}.`;
  if (row.expect === 'word') {
    const expected = parseWord(row.expected);
    if (expected.error) problems.expected = `This word cannot be read: ${expected.error}.`;
  }
  if (row.steps.trim() !== '' && !/^\d{1,20}$/.test(row.steps.trim()))
    problems.steps = 'A step limit is a whole number of steps, or empty.';
  return problems;
}

export function isWritable(rows) {
  return rows.every((r) => Object.keys(rowProblems(r)).length === 0);
}

// The cases file of the rows, a case a line:
//   (name "NAME" steps N ITEMS => ITEMS | limit | never)
// REQUIRES: isWritable(rows).
export function casesFileOf(rows) {
  let text = '';
  for (const r of rows) {
    let line = '(';
    if (r.name !== '') line += `name "${r.name}" `;
    if (r.steps.trim() !== '') line += `steps ${r.steps.trim()} `;
    line += sideText(parseWord(r.word).bytes) + ' => ';
    line += r.expect === 'word' ? sideText(parseWord(r.expected).bytes) : r.expect;
    text += line + ')\n';
  }
  return utf8Bytes(text);
}

// Rows from the cases of a test() result, in their order. A case whose name
// is its number in the file has none of its own (the same in a report).
export function rowsOfCases(cases, { utf8 = true } = {}) {
  return cases.map((c, i) =>
    newRow({
      name: c.name === String(i + 1) ? '' : c.name,
      word: wordText(c.input, { utf8 }),
      expect: c.expect,
      expected: c.expected ? wordText(c.expected, { utf8 }) : '',
      steps: c.stepLimit === undefined ? '' : String(c.stepLimit),
    }),
  );
}

// How a checked case shows: pass, fail (a wrong word), limit (a step,
// length, time or memory limit stopped it), loop, or error (not run).
export function verdictOf(c) {
  if (c.passed) return 'pass';
  if (c.end === 'ended') return 'fail';
  if (['limit', 'length', 'time', 'memory'].includes(c.end)) return 'limit';
  if (c.end === 'loop') return 'loop';
  return 'error';
}

// The report line of a failed case without its place and name: "expected
// ||[|]||, got ||[] after 7 steps (first difference at position 2)",
// "expected |||, stopped after 7 steps: ...". The whole line where it does
// not start so.
export function caseDetail(c) {
  if (!c.message) return '';
  // The name as the report shows it, its UTF-8 as letters or as codes.
  for (const utf8 of [true, false]) {
    const prefix = `${c.file}:${c.line}: case ${wordText(utf8Bytes(c.name), { utf8 })}: `;
    if (c.message.startsWith(prefix)) return c.message.slice(prefix.length);
  }
  return c.message;
}

// A summary as tavri-test's last line has it.
export function summaryOf(result) {
  return `${result.passed} passed, ${result.failed} failed`;
}
