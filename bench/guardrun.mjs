// Runs of tavri-trace through the JavaScript API in Node, for
// bench/guardcost.py: the folder's rules and input, with --loops or not,
// under a step limit or none. The module is compiled by three first runs,
// as the page compiles it once and the engine optimizes what runs often;
// then each of --runs runs is timed by the
// process's CPU time (user and system, all its threads). Prints the median
// CPU seconds and the peak resident size in kilobytes; ends with status 1
// when a run does not stop as tavri-trace stops (0 or 3).
//
//   node bench/guardrun.mjs --npm DIR --dir DIR [--limit N] [--loops] [--runs N]
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const opts = { loops: false, runs: '3' };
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

async function once() {
  const r = await api.run('tavri-trace', args, { files });
  if (r.status !== 0 && r.status !== 3) {
    process.stderr.write(new TextDecoder().decode(r.stderr));
    process.exit(1);
  }
}

for (let k = 0; k < 3; ++k) await once();
const times = [];
for (let k = 0; k < Number(opts.runs); ++k) {
  const before = process.cpuUsage();
  await once();
  const used = process.cpuUsage(before);
  times.push((used.user + used.system) / 1e6);
}
times.sort((a, b) => a - b);
process.stdout.write(`${times[Math.floor(times.length / 2)]} ${process.resourceUsage().maxRSS}\n`);
