// The core over hostile data folders, through the real dispatcher: links planted where a write
// makes its temporary or in place of the file it replaces, and FIFOs, devices and folders where a
// record, the settings file or a file to archive is read. Every call answers at once with its
// exact answer, and no file under the home folder or under a decoy folder beside it changes but
// the files the call is meant to write.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import {
  copyFileSync,
  lstatSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  readlinkSync,
  rmSync,
  symlinkSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { harnessPath, makeHome, writeFiles } from './lib.mjs';

// Far more than any call takes, even under the sanitizers: a run still going then has hung.
const HANG_MS = 30000;

// Runs the calls in one harness process and resolves with its output lines; rejects when the run
// has not ended after HANG_MS (it is killed then) or ends with another status than 0.
function run(home, calls) {
  return new Promise((resolve, reject) => {
    const child = spawn(harnessPath(), [], { env: home.env });
    let stdout = '';
    let stderr = '';
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`the harness hung on ${JSON.stringify(calls)}; it answered: ${stdout}`));
    }, HANG_MS);
    child.stdout.on('data', (chunk) => (stdout += chunk));
    child.stderr.on('data', (chunk) => (stderr += chunk));
    child.on('error', (error) => {
      clearTimeout(timer);
      reject(error);
    });
    child.on('close', (status) => {
      clearTimeout(timer);
      if (status !== 0) reject(new Error(`harness exited with ${status}: ${stderr}`));
      else resolve(stdout.split('\n').filter((line) => line.length > 0).map((line) => JSON.parse(line)));
    });
    for (const call of calls) child.stdin.write(`${JSON.stringify(call)}\n`);
    child.stdin.end();
  });
}

// Every entry below `folder` by its path, links never followed and nothing but regular files
// read: a file by the sha256 of its bytes, a link by its target, a folder, FIFO or other by kind.
function fingerprint(folder, prefix) {
  const out = {};
  const walk = (dir) => {
    for (const name of readdirSync(dir).sort()) {
      const path = join(dir, name);
      const key = `${prefix}/${relative(folder, path)}`;
      const st = lstatSync(path);
      if (st.isSymbolicLink()) out[key] = `link to ${readlinkSync(path)}`;
      else if (st.isDirectory()) {
        out[`${key}/`] = 'folder';
        walk(path);
      } else if (st.isFile()) out[key] = createHash('sha256').update(readFileSync(path)).digest('hex');
      else out[key] = st.isFIFO() ? 'fifo' : 'other';
    }
  };
  walk(folder);
  return out;
}

// The fingerprints' key of a path below the data folder (a folder's ends in "/").
const keyOf = (home, data) => (rel) =>
  `home/${relative(home.home, join(data, rel))}${rel.endsWith('/') ? '/' : ''}`;

const isDigest = (value) => typeof value === 'string' && /^[0-9a-f]{64}$/.test(value);

// A fresh home holding a project with a task, a wiki page, a topic and a referenced attachment,
// and a decoy folder beside it that nothing may ever write to.
async function seeded() {
  const home = makeHome();
  const decoy = mkdtempSync(join(tmpdir(), 'ordelin-decoy-'));
  writeFileSync(join(decoy, 'outside.json'), 'outside, never to be written');
  mkdirSync(join(decoy, 'folder'));
  const [project] = await run(home, [{ cmd: 'create_project', args: { name: 'P' } }]);
  const p = project.ok.id;
  const made = await run(home, [
    { cmd: 'create_task', args: { projectId: p, title: 'Task', startNow: false } },
    { cmd: 'create_wiki_page', args: { projectId: p, parentPageId: '', title: 'Page' } },
    { cmd: 'create_topic', args: { projectId: p, name: 'Topic', description: 'about' } },
    { cmd: 'upload_attachment', args: { projectId: p, filename: 'a.png', mimeType: 'image/png', data: [1, 2, 3] } },
  ]);
  for (const line of made) assert.ok('ok' in line, JSON.stringify(line));
  const [task, page, topic, attachment] = made.map((line) => line.ok.id);
  const [referenced] = await run(home, [
    { cmd: 'add_attachment_reference', args: { attachmentId: attachment, contextType: 'task', contextId: task } },
  ]);
  assert.deepEqual(referenced, { ok: null });
  const data = home.dataDir;
  return {
    home,
    decoy,
    data,
    p,
    task,
    page,
    topic,
    attachment,
    outside: join(decoy, 'outside.json'),
    at: (rel) => join(data, rel),
    key: keyOf(home, data),
    json: (rel) => JSON.parse(readFileSync(join(data, rel), 'utf8')),
  };
}

// An older data folder (data version 12) whose start leaves the migration to do.
async function outdated() {
  const home = makeHome();
  const decoy = mkdtempSync(join(tmpdir(), 'ordelin-decoy-'));
  writeFileSync(join(decoy, 'outside.json'), 'outside, never to be written');
  const data = home.dataDir;
  writeFiles(data, {
    'settings.json': '{"dataVersion": 12}',
    'tasks/t1.json': '{"id": "t1", "title": "One", "createdAt": "2026-01-01T00:00:00Z"}',
  });
  assert.deepEqual(await run(home, [{ cmd: 'needs_migration', args: {} }]), [{ ok: true }]);
  return { home, decoy, data, at: (rel) => join(data, rel), key: keyOf(home, data) };
}

const mkfifo = (path) => execFileSync('mkfifo', [path]);
const replaceWith = (path, lay) => {
  rmSync(path, { recursive: true, force: true });
  lay(path);
};
const taskFile = (s) => `tasks/${s.task}.json`;
const pageFile = (s) => `${s.p}/wiki/${s.page}.json`;
const topicFile = (s) => `${s.p}/topics/${s.topic}.json`;
const refsFile = (s) => `${s.p}/attachments/refs.json`;
const notRegular = (s, rel) => ({ err: `${s.at(rel)}: not a regular file` });

// Each case: the home it starts from, what is planted there, the calls with their exact answers
// (an answer given as a function is made after the run, from the files written),
// the files below the data folder the calls write (regular files of ours afterwards), those they
// remove (the planted links at the temporaries' names), those they may remove or leave, and
// what the written files must hold.
const cases = [
  {
    name: "a link planted at a task's temporary",
    plant: (s) => symlinkSync(s.outside, s.at(`${taskFile(s)}.tmp`)),
    calls: (s) => [[{ cmd: 'update_task_title', args: { id: s.task, title: 'Renamed' } }, { ok: null }]],
    written: (s) => [taskFile(s)],
    removed: (s) => [`${taskFile(s)}.tmp`],
    holds: (s) => assert.equal(s.json(taskFile(s)).title, 'Renamed'),
  },
  {
    name: 'a task file that is a link to a file outside',
    plant: (s) => {
      copyFileSync(s.at(taskFile(s)), join(s.decoy, 'task.json'));
      replaceWith(s.at(taskFile(s)), (path) => symlinkSync(join(s.decoy, 'task.json'), path));
    },
    calls: (s) => [[{ cmd: 'update_task_title', args: { id: s.task, title: 'Renamed' } }, { ok: null }]],
    written: (s) => [taskFile(s)],
    holds: (s) => assert.equal(s.json(taskFile(s)).title, 'Renamed'),
  },
  {
    name: "a link planted at a wiki page's temporary",
    plant: (s) => symlinkSync(s.outside, s.at(`${pageFile(s)}.tmp`)),
    calls: (s) => [[{ cmd: 'rename_wiki_page', args: { id: s.page, title: 'Renamed' } }, { ok: null }]],
    written: (s) => [pageFile(s)],
    removed: (s) => [`${pageFile(s)}.tmp`],
    holds: (s) => assert.equal(s.json(pageFile(s)).title, 'Renamed'),
  },
  {
    name: "a link planted at a topic's temporary",
    plant: (s) => symlinkSync(s.outside, s.at(`${topicFile(s)}.tmp`)),
    calls: (s) => [
      // The answer is the topic as stored.
      [{ cmd: 'update_topic', args: { id: s.topic, name: 'Renamed', description: 'new' } }, () => ({ ok: s.json(topicFile(s)) })],
    ],
    written: (s) => [topicFile(s)],
    removed: (s) => [`${topicFile(s)}.tmp`],
    holds: (s) => assert.equal(s.json(topicFile(s)).name, 'Renamed'),
  },
  {
    name: "a link planted at the settings file's temporary",
    plant: (s) => symlinkSync(s.outside, s.at('settings.json.tmp')),
    calls: () => [
      [{ cmd: 'set_theme', args: { name: 'neon' } }, { ok: null }],
      [{ cmd: 'get_theme', args: {} }, { ok: 'neon' }],
    ],
    written: () => ['settings.json'],
    // The settings store may make its temporary under another name and leave this one alone.
    mayGo: () => ['settings.json.tmp'],
    holds: (s) => assert.equal(s.json('settings.json').theme, 'neon'),
  },
  {
    name: "a link planted at the attachment references' temporary",
    plant: (s) => symlinkSync(s.outside, s.at(`${refsFile(s)}.tmp`)),
    calls: (s) => [
      [
        { cmd: 'add_attachment_reference', args: { attachmentId: s.attachment, contextType: 'wiki', contextId: s.page } },
        { ok: null },
      ],
      [{ cmd: 'count_attachment_references', args: { attachmentId: s.attachment } }, { ok: 2 }],
    ],
    written: (s) => [refsFile(s)],
    removed: (s) => [`${refsFile(s)}.tmp`],
    holds: (s) => assert.equal(s.json(refsFile(s))[s.attachment].length, 2),
  },
  {
    name: 'a FIFO at a task record',
    plant: (s) => mkfifo(s.at('tasks/x.json')),
    calls: (s) => [
      [{ cmd: 'list_tasks', args: {} }, notRegular(s, 'tasks/x.json')],
      [{ cmd: 'create_task', args: { projectId: s.p, title: 'More', startNow: false } }, notRegular(s, 'tasks/x.json')],
      [{ cmd: 'update_task_title', args: { id: 'x', title: 'Renamed' } }, notRegular(s, 'tasks/x.json')],
    ],
  },
  {
    name: 'FIFOs at a wiki page, a topic and a reminder',
    plant: (s) => {
      mkfifo(s.at(`${s.p}/wiki/x.json`));
      mkfifo(s.at(`${s.p}/topics/x.json`));
      mkfifo(s.at('reminders/x.json'));
    },
    calls: (s) => [
      [{ cmd: 'list_wiki_pages', args: { projectId: s.p } }, notRegular(s, `${s.p}/wiki/x.json`)],
      [{ cmd: 'get_wiki_page', args: { id: 'x' } }, notRegular(s, `${s.p}/wiki/x.json`)],
      [{ cmd: 'list_topics', args: { projectId: s.p } }, notRegular(s, `${s.p}/topics/x.json`)],
      // The reminders leave a file they cannot read out of their list.
      [{ cmd: 'list_reminders', args: {} }, { ok: [] }],
    ],
  },
  {
    name: 'a FIFO at the settings file',
    plant: (s) => replaceWith(s.at('settings.json'), mkfifo),
    calls: (s) => [
      [{ cmd: 'get_theme', args: {} }, { err: `reading ${s.at('settings.json')}: not a regular file` }],
      [{ cmd: 'set_theme', args: { name: 'neon' } }, { err: `reading ${s.at('settings.json')}: not a regular file` }],
      [{ cmd: 'update_task_title', args: { id: s.task, title: 'Renamed' } }, { ok: null }],
    ],
    written: (s) => [taskFile(s)],
  },
  {
    name: 'a FIFO in the data folder when the migration backs it up',
    home: outdated,
    plant: (s) => mkfifo(s.at('old-backup.zip')),
    calls: (s) => {
      const refused = `${s.at('old-backup.zip')}: not a regular file`;
      return [
        [
          { cmd: 'run_migration', args: { onEvent: '__CHANNEL__:1' } },
          { channel: 1, message: { name: 'migration:start' } },
          { channel: 1, message: { name: 'migration:error', payload: refused } },
          { channel: 1, end: 2 },
          { err: refused },
        ],
        [{ cmd: 'needs_migration', args: {} }, { ok: true }],
      ];
    },
    // The safety backups' folder is made before the walk meets the FIFO; no archive is left.
    written: () => ['_backup/'],
  },
  {
    name: 'a task record that is a folder',
    plant: (s) => mkdirSync(s.at('tasks/x.json')),
    // A folder is not a record: it is passed over.
    calls: (s) => [[{ cmd: 'update_task_title', args: { id: s.task, title: 'Renamed' } }, { ok: null }]],
    written: (s) => [taskFile(s)],
  },
  {
    name: 'a task record that is a device',
    plant: (s) => symlinkSync('/dev/zero', s.at('tasks/x.json')),
    calls: (s) => [
      [{ cmd: 'list_tasks', args: {} }, notRegular(s, 'tasks/x.json')],
      [{ cmd: 'update_task_title', args: { id: 'x', title: 'Renamed' } }, notRegular(s, 'tasks/x.json')],
    ],
  },
  {
    name: 'a task record that is a link to a folder',
    plant: (s) => symlinkSync(join(s.decoy, 'folder'), s.at('tasks/x.json')),
    calls: (s) => [
      [{ cmd: 'list_tasks', args: {} }, { err: `${s.at('tasks/x.json')}: Is a directory` }],
      [{ cmd: 'update_task_title', args: { id: 'x', title: 'Renamed' } }, { err: `${s.at('tasks/x.json')}: Is a directory` }],
    ],
  },
];

describe('hostile folders', { concurrency: 4 }, () => {
  for (const c of cases) {
    test(c.name, async () => {
      const s = await (c.home ?? seeded)();
      c.plant(s);
      const before = { ...fingerprint(s.home.home, 'home'), ...fingerprint(s.decoy, 'decoy') };

      const calls = c.calls(s);
      const answers = await run(s.home, calls.map(([call]) => call));
      const expected = calls.flatMap(([, ...lines]) => lines);
      assert.deepEqual(answers, expected.map((line) => (typeof line === 'function' ? line() : line)));

      const after = { ...fingerprint(s.home.home, 'home'), ...fingerprint(s.decoy, 'decoy') };
      const unchanged = { ...before };
      for (const rel of c.written?.(s) ?? []) {
        const key = s.key(rel);
        if (key.endsWith('/')) assert.equal(after[key], 'folder', key);
        else assert.ok(isDigest(after[key]), `${key} is a regular file of ours: ${after[key]}`);
        unchanged[key] = after[key];
      }
      for (const rel of c.removed?.(s) ?? []) delete unchanged[s.key(rel)];
      for (const rel of c.mayGo?.(s) ?? []) if (!(s.key(rel) in after)) delete unchanged[s.key(rel)];
      assert.deepEqual(after, unchanged);
      c.holds?.(s);
      rmSync(s.home.home, { recursive: true, force: true });
      rmSync(s.decoy, { recursive: true, force: true });
    });
  }
});
