// Backups and the data folder under what a person's machine holds: a backups folder chosen in the
// wrong place, two backups within one second, links in the data folder, a long or unusable data
// folder's name, what killed runs leave behind, archives that lie about their sizes, and a
// second process restoring into the same folder. Through the real dispatcher, under a harness
// clock fixed at 2024-05-01T11:30:00+02:00, so that every backup made is named alike.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Session, makeHome, runHarness, snapshot, writeFiles, zipArchive } from './lib.mjs';

const NOW = '2024-05-01T11:30:00+02:00';
const MADE = 'backup-20240501-113000.zip';
const quote = (text) => JSON.stringify(text);

class KeepingSession extends Session {
  constructor() {
    super();
    this.home.env.ORDELIN_HARNESS_NOW = NOW;
  }

  get backups() {
    return `${this.home.configDir}-backups`;
  }

  settingsText() {
    return readFileSync(join(this.home.configDir, 'settings.json'), 'utf8');
  }

  // Settings as an earlier version may have left them, before such a folder was refused.
  writeSettings(fields) {
    writeFiles(this.home.configDir, { 'settings.json': JSON.stringify(fields) });
  }
}

const entriesOf = (archive) => execFileSync('zipinfo', ['-1', archive], { encoding: 'utf8' }).trim().split('\n');

// Compressed, so that an entry can declare a size far from its data's.
const zipWith = (entries) => zipArchive(entries, { deflate: true });

const manifestEntry = { name: 'manifest.json', data: Buffer.from(JSON.stringify({ createdAt: NOW, dataVersion: 13 })) };

test('a backups folder where a restore or a reset would remove its archives is refused, and archives there are kept', async () => {
  const s = new KeepingSession();
  const project = await s.ok('create_project', { name: 'P' });
  const projectFolder = join(s.data, project.id);
  mkdirSync(join(s.home.home, 'links'));
  symlinkSync(s.data, join(s.home.home, 'links', 'data'));
  const itself = (path) => ({ err: `cannot keep backups in ${quote(path)}: it is the data folder itself, whose content a restore replaces` });
  const inRecords = (path, folder) => ({
    err: `cannot keep backups in ${quote(path)}: it lies in ${quote(folder)}, a folder of the data folder's records, which a reset or a restore removes`,
  });
  const before = s.settingsText();
  const cases = [
    [s.data, itself(s.data)],
    [`${s.data}/`, itself(`${s.data}/`)],
    [join(s.home.home, 'links', 'data'), itself(join(s.home.home, 'links', 'data'))],
    [join(s.data, 'tasks'), inRecords(join(s.data, 'tasks'), join(s.data, 'tasks'))],
    [join(s.data, 'statuses', 'kept'), inRecords(join(s.data, 'statuses', 'kept'), join(s.data, 'statuses'))],
    [join(projectFolder, 'attachments'), inRecords(join(projectFolder, 'attachments'), projectFolder)],
    [join(projectFolder, 'wiki'), inRecords(join(projectFolder, 'wiki'), projectFolder)],
  ];
  const answers = await s.run(cases.map(([path]) => ({ cmd: 'save_backups_dir', args: { path } })));
  assert.deepEqual(answers, cases.map(([, expected]) => expected));
  assert.equal(s.settingsText(), before);
  // A folder of its own in the data folder is no record folder.
  assert.deepEqual(await s.one('save_backups_dir', { path: join(s.data, 'my backups') }), { ok: null });

  // Settings from before: backups in the data folder itself survive a restore, the restored one
  // included, and so does one made after the checks.
  s.writeSettings({ jsonDataDir: s.data, backupsDir: s.data });
  await s.ok('create_task', { projectId: '', title: 'first', startNow: false });
  assert.equal(await s.ok('create_backup'), MADE);
  assert.deepEqual(await s.one('rename_backup', { oldFilename: MADE, newFilename: 'first.zip' }), { ok: null });
  assert.equal(await s.ok('create_backup'), MADE);
  assert.ok(!entriesOf(join(s.data, MADE)).includes('first.zip'), 'a backup holds no other backup');
  const kept = { first: readFileSync(join(s.data, 'first.zip')), made: readFileSync(join(s.data, MADE)) };
  assert.deepEqual(await s.one('restore_backup', { filename: 'first.zip' }), { ok: null });
  assert.deepEqual((await s.ok('list_backups')).map((b) => b.filename).sort(), [MADE, 'first.zip']);
  assert.deepEqual(readFileSync(join(s.data, 'first.zip')), kept.first);
  assert.deepEqual(readFileSync(join(s.data, MADE)), kept.made);

  // Backups kept in the tasks folder: the reset is refused and removes nothing.
  s.writeSettings({ jsonDataDir: s.data, backupsDir: join(s.data, 'tasks') });
  assert.equal(await s.ok('create_backup'), MADE);
  const files = snapshot(s.data);
  assert.deepEqual(await s.run([{ cmd: 'purge_all_data', args: {} }]), [
    { err: `cannot reset the data: ${inRecords(join(s.data, 'tasks'), join(s.data, 'tasks')).err}. Nothing was changed.` },
  ]);
  assert.deepEqual(snapshot(s.data), files);
});

test('a backup never replaces another of the same name, one after the other or side by side', async () => {
  const s = new KeepingSession();
  await s.ok('create_task', { projectId: '', title: 'first state', startNow: false });
  assert.equal(await s.ok('create_backup'), MADE);
  const first = readFileSync(join(s.backups, MADE));
  await s.ok('create_task', { projectId: '', title: 'second state', startNow: false });
  const taken = { err: `${join(s.backups, MADE)}: a backup of this name already exists, and backups are named by the second they are made: try again in a moment` };
  assert.deepEqual(await s.run([{ cmd: 'create_backup', args: {} }]), [taken]);
  assert.deepEqual(readFileSync(join(s.backups, MADE)), first);

  const lines = await s.run([{ parallel: [{ cmd: 'create_backup', args: {} }, { cmd: 'create_backup', args: {} }] }]);
  assert.deepEqual(lines, [taken, taken]);
  assert.deepEqual(readFileSync(join(s.backups, MADE)), first);
  assert.deepEqual(readdirSync(s.backups), [MADE], 'no temporary stays');

  // Side by side into a free name: one is made, the other refused.
  const other = new KeepingSession();
  const both = await other.run([{ parallel: [{ cmd: 'create_backup', args: {} }, { cmd: 'create_backup', args: {} }] }]);
  assert.deepEqual(both.map((answer) => ('ok' in answer ? answer.ok : 'refused')).sort(), [MADE, 'refused']);
  assert.deepEqual(readdirSync(other.backups), [MADE]);
});

test('after a restore of a fresh data folder every command works in the same process', async () => {
  const s = new KeepingSession();
  assert.equal(await s.ok('create_backup'), MADE);
  const answers = await s.run([
    { cmd: 'restore_backup', args: { filename: MADE } },
    { cmd: 'list_tasks', args: {} },
    { cmd: 'list_statuses', args: {} },
    { cmd: 'list_all_task_groups', args: {} },
    { cmd: 'list_reminders', args: {} },
    { cmd: 'create_task', args: { projectId: '', title: 'after', startNow: false } },
    { cmd: 'create_status', args: { name: 'Blocked' } },
    { cmd: 'list_tasks', args: {} },
  ]);
  for (const [i, answer] of answers.entries()) assert.ok('ok' in answer, `${i}: ${JSON.stringify(answer)}`);
  assert.deepEqual(answers.at(-1).ok.map((t) => t.title), ['after']);
});

test('links in the data folder are left out of a backup, never followed, and an upgrade goes through', async () => {
  const home = makeHome();
  const outside = join(home.home, 'outside');
  writeFiles(outside, { 'secret.txt': 'not data', 'folder/inner.json': '{}' });
  writeFiles(home.dataDir, {
    'settings.json': '{"dataVersion": 12}',
    'tasks/t1.json': '{"id": "t1", "title": "One", "createdAt": "2026-01-01T00:00:00Z"}',
  });
  symlinkSync(join(outside, 'folder'), join(home.dataDir, 'notes'));
  symlinkSync(join(outside, 'gone'), join(home.dataDir, 'dangling'));
  symlinkSync(join(outside, 'secret.txt'), join(home.dataDir, 'tasks', 'secret.txt'));
  const answers = await runHarness(home, [{ cmd: 'run_migration', args: { onEvent: '__CHANNEL__:1' } }]);
  const names = answers.filter((line) => line.message).map((line) => line.message.name);
  assert.deepEqual(names, ['migration:start', 'migration:backed-up', 'migration:progress', 'migration:done'], JSON.stringify(answers));
  const safety = answers.find((line) => line.message?.name === 'migration:backed-up').message.payload;
  assert.deepEqual(entriesOf(safety), ['tasks/t1.json', 'manifest.json']);

  const s = new KeepingSession();
  await s.ok('create_task', { projectId: '', title: 'kept', startNow: false });
  symlinkSync(outside, join(s.data, 'elsewhere'));
  symlinkSync(join(outside, 'gone'), join(s.data, 'dangling'));
  symlinkSync(join(outside, 'secret.txt'), join(s.data, 'tasks', 'link.json'));
  assert.equal(await s.ok('create_backup'), MADE);
  const entries = entriesOf(join(s.backups, MADE));
  assert.ok(!entries.some((e) => /elsewhere|dangling|link\.json/.test(e)), entries.join(' '));
  assert.ok(entries.some((e) => /^tasks\/[^/]+\.json$/.test(e)), entries.join(' '));
});

test('a data folder of a long name starts and restores, and a folder that cannot be one is refused when saved', async () => {
  for (const name of ['d'.repeat(240), '数'.repeat(80), 'e'.repeat(255)]) {
    const s = new KeepingSession();
    const data = join(s.home.home, name);
    s.writeSettings({ jsonDataDir: data });
    s.home.dataDir = data;
    await s.ok('create_task', { projectId: '', title: 'long', startNow: false });
    assert.equal(await s.ok('create_backup'), MADE, name.length);
    assert.deepEqual(await s.one('restore_backup', { filename: MADE }), { ok: null }, name.length);
    assert.deepEqual((await s.ok('list_tasks')).map((t) => t.title), ['long']);
  }

  const s = new KeepingSession();
  await s.ok('get_theme');
  writeFileSync(join(s.home.home, 'plain'), 'a file');
  const refused = (path, reason) => [path, { err: `cannot use ${quote(path)} as the data folder: ${reason}` }];
  const whole = 'give the whole path, starting with /';
  const cases = [
    refused(join(s.home.home, 'plain'), 'it is a file, not a folder'),
    refused(join(s.home.home, 'plain', 'below'), `${quote(join(s.home.home, 'plain'))} is a file, so no folder can be made there`),
    refused('/proc/ordelin', 'it lies in /proc, a folder of the system that keeps no files'),
    refused('/sys/kernel/ordelin', 'it lies in /sys, a folder of the system that keeps no files'),
    [`${s.home.home}/a\u0000b`, { err: `cannot use "${s.home.home}/a\\x00b" as the data folder: a folder's path cannot hold a NUL` }],
    refused('relative/data', `it is a relative path; ${whole}`),
    refused('~/data', `a ~ is not read as the home folder here; ${whole}`),
    refused(`file://${s.home.home}/data`, 'it is an address, not a folder\'s path; give the path itself, starting with /'),
    refused(`${s.home.home}/${'n'.repeat(256)}`, 'a name in it is longer than 255 bytes'),
  ];
  const before = s.settingsText();
  const answers = await s.run(cases.map(([path]) => ({ cmd: 'save_config', args: { jsonDataDir: path } })));
  assert.deepEqual(answers, cases.map(([, expected]) => expected));
  assert.equal(s.settingsText(), before);
  assert.deepEqual(await s.one('save_config', { jsonDataDir: join(s.home.home, 'not', 'yet', 'made') }), { ok: null });
  assert.deepEqual(await s.one('save_config', { jsonDataDir: '' }), { ok: null });
});

test('what killed runs left beside and inside the data folder is removed at the next start', async () => {
  const s = new KeepingSession();
  const parent = join(s.data, '..');
  writeFiles(s.data, {
    '_backup/.backup-20240101-000000.zip.0.tmp': 'cut short',
    '_backup/.backup-20240101-000000.zip.tmp': 'cut short',
    '_backup/backup-20240101-000000.zip': 'a safety backup',
    '.restore:old-1700000000000000000/tasks/t.json': '{}',
  });
  writeFiles(parent, {
    '.brindlecastward.restore-old-1700000000000000000/tasks/t.json': '{}',
    '.brindlecastward.restore-new-1700000000000000001/tasks/t.json': '{}',
    '.brindlecastward.restore-old-notes/kept.txt': 'not ours',
  });
  await s.ok('get_theme');
  assert.deepEqual(readdirSync(join(s.data, '_backup')), ['backup-20240101-000000.zip']);
  assert.ok(!existsSync(join(s.data, '.restore:old-1700000000000000000')));
  assert.deepEqual(readdirSync(parent).filter((n) => n.startsWith('.brindlecastward')), ['.brindlecastward.restore-old-notes']);
});

test('an archive whose entries inflate to other than they declare, or hold a giant record, is refused before anything changes', async () => {
  const s = new KeepingSession();
  await s.ok('create_task', { projectId: '', title: 'current', startNow: false });
  mkdirSync(s.backups, { recursive: true });
  const archive = (name) => join(s.backups, name);
  const mib = Buffer.alloc(1 << 20, 0x20);
  writeFileSync(archive('more.zip'), zipWith([{ name: 'tasks/a.json', data: mib, declared: 10 }, manifestEntry]));
  writeFileSync(archive('less.zip'), zipWith([{ name: 'tasks/a.json', data: Buffer.from('{}'), declared: 1000 }, manifestEntry]));
  writeFileSync(archive('giant.zip'), zipWith([{ name: 'tasks/a.json', data: mib, declared: 100 << 20 }, manifestEntry]));
  const entry = (name, reason) => ({ err: `${archive(name)}: cannot restore the entry "tasks/a.json": ${reason}` });
  await s.refused([
    ['restore_backup', { filename: 'more.zip' }, entry('more.zip', 'its data inflate to other than the 10 bytes it declares')],
    ['restore_backup', { filename: 'less.zip' }, entry('less.zip', 'its data inflate to other than the 1000 bytes it declares')],
    ['restore_backup', { filename: 'giant.zip' }, entry('giant.zip', 'it declares 104857600 bytes, and a record file above 64 MiB is no record Ordelin writes')],
  ]);
  // Attached files are no records: a large one restores.
  writeFileSync(archive('attached.zip'), zipWith([{ name: 'p1/attachments/big.bin', data: Buffer.alloc(65 << 20) }, manifestEntry]));
  assert.deepEqual(await s.one('restore_backup', { filename: 'attached.zip' }), { ok: null });
});

test('a restore while another process holds the data folder is refused and changes nothing', async () => {
  const s = new KeepingSession();
  await s.ok('create_task', { projectId: '', title: 'current', startNow: false });
  assert.equal(await s.ok('create_backup'), MADE);
  await s.ok('create_task', { projectId: '', title: 'later', startNow: false });
  // flock(1) takes the folder's lock as a running program does.
  const holder = spawn('flock', ['--nonblock', s.data, 'sleep', '30'], { stdio: 'ignore' });
  try {
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal(holder.exitCode, null, 'flock holds the folder');
    await s.refused([
      ['restore_backup', { filename: MADE }, { err: `${s.data}: another process of Ordelin has this data folder open or is restoring into it, so nothing was changed` }],
    ]);
  } finally {
    holder.kill();
  }
});
