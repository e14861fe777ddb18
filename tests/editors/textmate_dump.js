// Prints the TextMate scopes of every byte of the given files, the way an
// editor reading the grammar of editors/textmate sees them:
//   file PATH firstline=yes|no     (does the language's firstLine match)
//   LINE START END SCOPE...        (START and END count bytes from 0)
// The grammar is found through the extension manifest, as VS Code finds it.
// Lines end at LF; a CR before it stays on the line, as in a CR LF file.
// Usage: node textmate_dump.js MANIFEST OUT FILE...
'use strict';
const fs = require('fs');
const path = require('path');
const vsctm = require('vscode-textmate');
const oniguruma = require('vscode-oniguruma');

async function Dumpfiles(manifestpath, outpath, files) {
  // The tokenizer reports an endless loop in the grammar only on the console.
  const complaints = [];
  console.error = console.warn = console.log = (...args) => complaints.push(args.join(' '));

  const manifest = JSON.parse(fs.readFileSync(manifestpath, 'utf8'));
  const language = manifest.contributes.languages[0];
  const entry = manifest.contributes.grammars[0];
  const grammarpath = path.resolve(path.dirname(manifestpath), entry.path);
  const firstline = new RegExp(language.firstLine);

  const wasm = fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.length));
  const registry = new vsctm.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (sources) => new oniguruma.OnigScanner(sources),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async (scope) => scope === entry.scopeName
      ? vsctm.parseRawGrammar(fs.readFileSync(grammarpath, 'utf8'), grammarpath) : null,
  });
  const grammar = await registry.loadGrammar(entry.scopeName);

  const out = [];
  for (const file of files) {
    // Latin-1 keeps one character for each byte.
    const lines = fs.readFileSync(file, 'latin1').split('\n');
    out.push(`file ${file} firstline=${firstline.test(lines[0]) ? 'yes' : 'no'}`);
    let stack = vsctm.INITIAL;
    lines.forEach((line, i) => {
      const res = grammar.tokenizeLine(line, stack);
      if (res.stoppedEarly) complaints.push(`${file}:${i + 1}: tokenizing stopped early`);
      for (const tok of res.tokens) {
        const end = Math.min(tok.endIndex, line.length);
        if (tok.startIndex < end) out.push(`${i + 1} ${tok.startIndex} ${end} ${tok.scopes.join(' ')}`);
      }
      stack = res.ruleStack;
    });
  }
  fs.writeFileSync(outpath, out.join('\n') + '\n');
  if (complaints.length > 0) {
    process.stderr.write(complaints.join('\n') + '\n');
    process.exitCode = 1;
  }
}

Dumpfiles(process.argv[2], process.argv[3], process.argv.slice(4)).catch((err) => {
  process.stderr.write(`${err.stack}\n`);
  process.exitCode = 1;
});
