// Writes the page's examples.json from the examples folder: one entry per
// folder that has rules, input and expected (and cases, where it has a
// cases file), each file as base64url of its bytes, in the order of the
// folder names.
//   node examples.mjs EXAMPLESDIR OUTFILE
import { readdirSync, readFileSync, writeFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';

const [dir, out] = process.argv.slice(2);
const list = [];
for (const name of readdirSync(dir).sort()) {
  const files = ['rules', 'input', 'expected'].map((f) => join(dir, name, f));
  if (!files.every((f) => existsSync(f))) continue;
  const [rules, input, expected] = files.map((f) => readFileSync(f).toString('base64url'));
  const entry = { name, rules, input, expected };
  const cases = join(dir, name, 'cases');
  if (existsSync(cases)) entry.cases = readFileSync(cases).toString('base64url');
  list.push(entry);
}
writeFileSync(out, JSON.stringify(list));
