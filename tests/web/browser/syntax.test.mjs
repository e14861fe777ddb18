// The page's highlighting of the rule format against the reference classes
// of the editor files (tests/editors/tricky.classes, one letter a byte):
// the page's tokenizer (web/page/src/ruletokens.js) run line by line over
// CodeMirror's own StringStream, from the page's node modules in the web
// build (TAVRI_PAGE_MODULES). TAVRI_SOURCE is the source tree.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const Source = process.env.TAVRI_SOURCE;
const { StringStream } = await import(
  pathToFileURL(join(process.env.TAVRI_PAGE_MODULES, '@codemirror/language/dist/index.js')).href);
const { startState, token } = await import(pathToFileURL(join(Source, 'web/page/src/ruletokens.js')).href);

// The reference letter of each token name.
const Letters = {
  lineComment: 'L', blockComment: 'B', comment: 'D', string: 'S', character: 'C',
  number: 'P', keyword: 'T', operator: 'A', paren: 'R', invalid: 'E',
};

function Classes(text) {
  const state = startState();
  return text.split('\n').map((line) => {
    const stream = new StringStream(line, 4, 2);
    let out = '';
    while (!stream.eol()) {
      stream.start = stream.pos;
      const name = token(stream, state);
      assert.ok(stream.pos > stream.start, `the tokenizer moves on at ${JSON.stringify(line)}`);
      out += (name === null ? '.' : Letters[name] ?? '?').repeat(stream.pos - stream.start);
    }
    return out;
  });
}

test('the tricky rule file is highlighted as the reference classes say', () => {
  const text = readFileSync(join(Source, 'tests/editors/tricky.rules'), 'latin1');
  const want = readFileSync(join(Source, 'tests/editors/tricky.classes'), 'latin1').split('\n');
  const got = Classes(text);
  for (let i = 0; i < want.length && want[i] !== ''; i++) assert.equal(got[i], want[i], `line ${i + 1}`);
});

test('what cannot stand where it stands is marked', () => {
  const cases = [
    ['x ("a" => "b")', 'E.RSSS.AA.SSSR'],   // a stray letter between rules
    ['("a" - "b")', 'RSSS.E.SSSE'],         // a lone - and a ) before the arrow
    ['(q "a" => "b")', 'RE.SSS.AA.SSSR'],   // a header item that is none
    ['("a" => "b" x)', 'RSSS.AA.SSS.ER'],   // a letter in the right side
    ['($p2 #7=>#8)', 'RTPP.CCAACCR'],
    ['', ''],
  ];
  for (const [text, want] of cases) assert.equal(Classes(text)[0], want, text);
});

test('a string and a block comment go on over lines', () => {
  assert.deepEqual(Classes('("a\nb" => -/ x\ny /- "c")'), ['RSS', 'SS.AA.BBBB', 'BBBB.SSSR']);
  assert.deepEqual(Classes('["a\n)" ) ("b" => "")'), ['DDD', 'DDDD.RSSS.AA.SSR']);
});
