// Runs every *.test.mjs file under the given folders with node:test and the summary reporter, so
// that the last line of the output is "N passed, N failed". Exits non-zero when a test failed.
//   node tests/run-node-tests.mjs [--serial] FOLDER-OR-FILE...
import { spawnSync } from 'node:child_process';
import { availableParallelism } from 'node:os';
import { readdirSync, statSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const serial = args.includes('--serial');
const folders = args.filter((a) => a !== '--serial');

function testFiles(folder) {
  const found = [];
  for (const name of readdirSync(folder).sort()) {
    if (name === 'node_modules') continue;
    const path = join(folder, name);
    if (statSync(path).isDirectory()) found.push(...testFiles(path));
    else if (name.endsWith('.test.mjs')) found.push(path);
  }
  return found;
}

const files = folders.flatMap((f) =>
  statSync(resolve(f)).isDirectory() ? testFiles(resolve(f)) : [resolve(f)],
);
if (files.length === 0) {
  console.log('0 passed, 0 failed');
  process.exit(0);
}
const result = spawnSync(
  process.execPath,
  [
    '--test',
    `--test-reporter=${join(here, 'summary-reporter.mjs')}`,
    '--test-reporter-destination=stdout',
    // node:test keeps one core for itself by default, which on a two-core machine runs the files
    // one at a time; the work is in the programs they start, so every core can take a file.
    `--test-concurrency=${serial ? 1 : availableParallelism()}`,
    ...files,
  ],
  { stdio: 'inherit' },
);
process.exit(result.status ?? 1);
