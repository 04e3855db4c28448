// Helpers for tests that drive the commands through ordelin-harness.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { crc32, deflateRawSync } from 'node:zlib';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');

// The harness binary: $ORDELIN_HARNESS, else the sanitizer build's.
export function harnessPath() {
  return process.env.ORDELIN_HARNESS ?? join(root, 'build/asan/tools/ordelin-harness/ordelin-harness');
}

// A fresh temporary HOME with XDG_CONFIG_HOME and XDG_DATA_HOME inside it. The settings folder is
// configDir and, at a first start, also the data folder (dataDir).
export function makeHome() {
  const home = mkdtempSync(join(tmpdir(), 'ordelin-harness-'));
  const env = {
    PATH: process.env.PATH,
    HOME: home,
    XDG_CONFIG_HOME: join(home, 'config'),
    XDG_DATA_HOME: join(home, 'data'),
    ASAN_OPTIONS: process.env.ASAN_OPTIONS ?? 'detect_leaks=1:abort_on_error=1',
    UBSAN_OPTIONS: process.env.UBSAN_OPTIONS ?? 'print_stacktrace=1:halt_on_error=1',
    TZ: process.env.TZ ?? 'UTC',
  };
  const configDir = join(env.XDG_CONFIG_HOME, 'brindlecastward');
  return { home, env, configDir, dataDir: configDir };
}

// Runs the calls, one line each, and resolves with every output line parsed, in order. A call
// is {cmd, args} or any object the harness takes ({parallel: [...]}, with "pick"); a call given
// as a text is sent as it is (for lines nested deeper than JSON.stringify goes).
// Rejects when the harness exits with a status other than 0 (its standard error in the message).
export function runHarness(home, calls, { env: extraEnv = {} } = {}) {
  return new Promise((resolvePromise, reject) => {
    const child = spawn(harnessPath(), [], { env: { ...home.env, ...extraEnv } });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (chunk) => (stdout += chunk));
    child.stderr.on('data', (chunk) => (stderr += chunk));
    child.on('error', reject);
    child.on('close', (status) => {
      if (status !== 0) {
        reject(new Error(`harness exited with ${status}: ${stderr}`));
        return;
      }
      const lines = stdout.split('\n').filter((line) => line.length > 0);
      const parsed = lines.map((line) => JSON.parse(line));
      Object.defineProperty(parsed, 'stderr', { value: stderr, enumerable: false });
      resolvePromise(parsed);
    });
    for (const call of calls) child.stdin.write(`${typeof call === 'string' ? call : JSON.stringify(call)}\n`);
    child.stdin.end();
  });
}

// Every file under `folder` as {relative path: text}, in sorted order; folders end in "/".
export function snapshot(folder) {
  const out = {};
  const walk = (dir) => {
    for (const name of readdirSync(dir).sort()) {
      const path = join(dir, name);
      const rel = relative(folder, path);
      if (statSync(path).isDirectory()) {
        out[`${rel}/`] = '';
        walk(path);
      } else {
        out[rel] = readFileSync(path, 'utf8');
      }
    }
  };
  walk(folder);
  return out;
}

// Writes {relative path: text} under `folder`, making folders as needed.
export function writeFiles(folder, files) {
  for (const [rel, text] of Object.entries(files)) {
    const path = join(folder, rel);
    mkdirSync(dirname(path), { recursive: true });
    writeFileSync(path, text);
  }
}

// The argument errors of the command reader.
export const invalidArgs = (key, cmd, cause) => ({ err: `invalid args \`${key}\` for command \`${cmd}\`: ${cause}` });
export const missingKey = (key, cmd) => invalidArgs(key, cmd, `command ${cmd} missing required key ${key}`);

// A record file as the store writes it: two-space indentation, no final line feed, and <, >, &
// escaped.
export const recordFile = (record) =>
  JSON.stringify(record, null, 2).replace(/</g, '\\u003c').replace(/>/g, '\\u003e').replace(/&/g, '\\u0026');

// One fresh home whose data folder several harness runs share.
export class Session {
  constructor() {
    this.home = makeHome();
  }

  get data() {
    return this.home.dataDir;
  }

  run(calls) {
    return runHarness(this.home, calls);
  }

  // The output line of one call; `extra` goes beside cmd and args (a "pick", say).
  async one(cmd, args = {}, extra = {}) {
    const [line] = await this.run([{ cmd, args, ...extra }]);
    return line;
  }

  // The answer of a call that must succeed.
  async ok(cmd, args = {}, extra = {}) {
    const line = await this.one(cmd, args, extra);
    assert.ok('ok' in line, `${cmd} ${JSON.stringify(args)}: ${JSON.stringify(line)}`);
    return line.ok;
  }

  files() {
    return snapshot(this.data);
  }

  // Runs [cmd, args, expected line] calls that must all be refused with those lines, and checks
  // that `folder` is byte for byte what it was.
  async refused(cases, folder = this.data) {
    const before = snapshot(folder);
    const answers = await this.run(cases.map(([cmd, args]) => ({ cmd, args })));
    assert.deepEqual(answers, cases.map(([, , expected]) => expected));
    assert.deepEqual(snapshot(folder), before);
  }
}

// A ZIP file of `entries` ({name, data: Buffer, declared: the size its headers give, by default the
// data's}), stored or, with `deflate`, compressed: for archives the program would not write itself.
export function zipArchive(entries, { deflate = false } = {}) {
  const u16 = (v) => Buffer.from([v & 0xff, (v >> 8) & 0xff]);
  const u32 = (v) => {
    const b = Buffer.alloc(4);
    b.writeUInt32LE(v >>> 0);
    return b;
  };
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const { name, data, declared = data.length } of entries) {
    const nameBytes = Buffer.from(name);
    const packed = deflate ? deflateRawSync(data) : data;
    const common = [u16(20), u16(0), u16(deflate ? 8 : 0), u16(0), u16(0x21), u32(crc32(data)), u32(packed.length), u32(declared), u16(nameBytes.length), u16(0)];
    const local = Buffer.concat([u32(0x04034b50), ...common, nameBytes, packed]);
    centrals.push(Buffer.concat([u32(0x02014b50), u16(20), ...common, u16(0), u16(0), u16(0), u32(0o100644 << 16), u32(offset), nameBytes]));
    locals.push(local);
    offset += local.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.concat([u32(0x06054b50), u16(0), u16(0), u16(centrals.length), u16(centrals.length), u32(directory.length), u32(offset), u16(0)]);
  return Buffer.concat([...locals, directory, end]);
}
