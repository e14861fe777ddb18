// Writes the page's examples.json from the examples folder: one entry per
// folder that has rules, input and expected, each file as base64url of its
// bytes, in the order of the folder names.
//   node examples.mjs EXAMPLESDIR OUTFILE
import { readdirSync, readFileSync, writeFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';

const [dir, out] = process.argv.slice(2);
const list = [];
for (const name of readdirSync(dir).sort()) {
  const files = ['rules', 'input', 'expected'].map((f) => join(dir, name, f));
  if (!files.every((f) => existsSync(f))) continue;
  const [rules, input, expected] = files.map((f) => readFileSync(f).toString('base64url'));
  list.push({ name, rules, input, expected });
}
writeFileSync(out, JSON.stringify(list));
