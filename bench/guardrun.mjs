// One run of tavri-trace through the JavaScript API in Node, for
// bench/guardcost.py: the folder's rules and input, with --loops or not,
// under a step limit or none. Ends with status 0 when the run stopped as
// tavri-trace stops (0 or 3), 1 otherwise.
//
//   node bench/guardrun.mjs --npm DIR --dir DIR [--limit N] [--loops]
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const opts = { loops: false };
for (let k = 2; k < process.argv.length; ++k) {
  const a = process.argv[k];
  if (a === '--loops') opts.loops = true;
  else opts[a.slice(2)] = process.argv[++k];
}
const api = await import(pathToFileURL(join(resolve(opts.npm), 'index.js')).href);
const files = {
  rules: readFileSync(join(opts.dir, 'rules')),
  input: readFileSync(join(opts.dir, 'input')),
};
const args = ['-i', 'input', '-r', 'rules', '-o', 'output'];
if (opts.limit) args.push('-l', opts.limit);
if (opts.loops) args.push('--loops');
const r = await api.run('tavri-trace', args, { files });
if (r.status !== 0 && r.status !== 3) {
  process.stderr.write(new TextDecoder().decode(r.stderr));
  process.exit(1);
}
