// The backup commands through the real dispatcher over a fresh data folder (the settings folder,
// as at a first start), under a harness clock fixed at 2024-05-01T11:30:00+02:00: listing,
// making, renaming, deleting and restoring backups, and the backups folder.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, renameSync, statSync, symlinkSync, utimesSync, writeFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { Session, makeHome, runHarness, snapshot, writeFiles, zipArchive } from './lib.mjs';

const NOW = '2024-05-01T11:30:00+02:00';
const MADE = 'backup-20240501-113000.zip';

class BackupSession extends Session {
  constructor() {
    super();
    this.home.env.ORDELIN_HARNESS_NOW = NOW;
  }

  // The default backups folder: beside the settings folder.
  get backups() {
    return `${this.home.configDir}-backups`;
  }

  at(name) {
    return join(this.backups, name);
  }

  settings() {
    return JSON.parse(readFileSync(join(this.home.configDir, 'settings.json'), 'utf8'));
  }

  async list() {
    return this.ok('list_backups');
  }

  // Makes a backup of the data folder as it is now and gives it `name`.
  async backupAs(name) {
    assert.equal(await this.ok('create_backup'), MADE);
    renameSync(this.at(MADE), this.at(name));
  }

  // Runs one call whose program start has already made the kind folders, so that a snapshot
  // taken now stays exact across the calls that follow.
  async settle() {
    await this.ok('get_theme');
  }
}

// A ZIP file of stored entries, {name: text}.
const zipOf = (entries) => zipArchive(Object.entries(entries).map(([name, text]) => ({ name, data: Buffer.from(text) })));

const manifest = (fields) => JSON.stringify(fields, null, 2);
const invalid = (name) => ({ err: `invalid backup filename: ${JSON.stringify(name)}` });

test('a fresh data folder has no backups; one made is listed and holds the data files alone', async () => {
  const s = new BackupSession();
  assert.deepEqual(await s.list(), []);
  assert.equal(existsSync(s.backups), false);

  await s.ok('create_task', { projectId: '', title: 'first', startNow: false });
  assert.equal(await s.ok('create_backup'), MADE);
  assert.deepEqual(await s.list(), [{ filename: MADE, size: statSync(s.at(MADE)).size, createdAt: NOW }]);
  const entries = execFileSync('zipinfo', ['-1', s.at(MADE)], { encoding: 'utf8' }).trim().split('\n');
  assert.equal(entries.at(-1), 'manifest.json');
  assert.ok(entries.some((e) => /^tasks\/[^/]+\.json$/.test(e)), entries.join(' '));
  assert.ok(!entries.includes('settings.json'));
  const stored = execFileSync('unzip', ['-p', s.at(MADE), 'manifest.json'], { encoding: 'utf8' });
  assert.equal(stored, `{\n  "createdAt": "${NOW}",\n  "dataVersion": 0\n}`);
});

test('the list takes regular files ending in exactly .zip, newest first by their manifests', async () => {
  const s = new BackupSession();
  await s.backupAs('a.zip');
  writeFileSync(s.at('b.ZIP'), zipOf({ 'manifest.json': manifest({ createdAt: '2030-01-01T00:00:00Z' }) }));
  writeFileSync(s.at('notes.txt'), 'notes');
  mkdirSync(s.at('old.zip'));
  symlinkSync(s.at('a.zip'), s.at('link.zip'));
  const a = { filename: 'a.zip', size: statSync(s.at('a.zip')).size, createdAt: NOW };
  assert.deepEqual(await s.list(), [a]);

  // Same instants follow in name order; a text that is no instant sorts last; an archive without
  // a usable createdAt, or no archive at all, lists with its file time in UTC.
  const fileTime = new Date('2024-05-01T09:30:00Z');
  const archives = {
    'newest.zip': zipOf({ 'manifest.json': manifest({ createdAt: '2024-06-01T00:00:00Z', dataVersion: 13 }) }),
    'utc.zip': zipOf({ 'manifest.json': manifest({ createdAt: '2024-05-01T09:30:00Z' }) }),
    'garbage.zip': zipOf({ 'manifest.json': manifest({ createdAt: 'garbage' }) }),
    'bare.zip': zipOf({ 'tasks/t.json': '{}' }),
    'empty-text.zip': zipOf({ 'manifest.json': manifest({ createdAt: '' }) }),
    'number.zip': zipOf({ 'manifest.json': manifest({ createdAt: 7 }) }),
    'not-a-zip.zip': 'plain text',
    'older.zip': zipOf({ 'manifest.json': manifest({ createdAt: '2024-04-30T22:00:00Z' }) }),
  };
  for (const [name, bytes] of Object.entries(archives)) {
    writeFileSync(s.at(name), bytes);
    utimesSync(s.at(name), fileTime, fileTime);
  }
  const row = (filename, createdAt) => ({ filename, size: statSync(s.at(filename)).size, createdAt });
  const fileTimeText = '2024-05-01T09:30:00Z';
  assert.deepEqual(await s.list(), [
    row('newest.zip', '2024-06-01T00:00:00Z'),
    a,
    row('bare.zip', fileTimeText),
    row('empty-text.zip', fileTimeText),
    row('not-a-zip.zip', fileTimeText),
    row('number.zip', fileTimeText),
    row('utc.zip', '2024-05-01T09:30:00Z'),
    row('older.zip', '2024-04-30T22:00:00Z'),
    row('garbage.zip', 'garbage'),
  ]);
});

test('names that are no bare backup name are refused with their quoted text and change nothing', async () => {
  const s = new BackupSession();
  await s.backupAs('CONSOLE.zip');
  await s.settle();
  const names = ['', '.', '..', 'a/b.zip', 'a\\b.zip', 'C:x.zip', 'x.', 'x ', 'CON.zip', 'con .zip', 'old.zip/', 'b.ZIP'];
  await s.refused(
    names.flatMap((name) => [
      ['delete_backup', { filename: name }, invalid(name)],
      ['rename_backup', { oldFilename: name, newFilename: 'renamed' }, invalid(name)],
      ['restore_backup', { filename: name }, invalid(name)],
    ]),
  );
  await s.refused([
    ['delete_backup', { filename: 'missing.zip' }, { err: 'No such file or directory (os error 2)' }],
    ['rename_backup', { oldFilename: 'missing.zip', newFilename: 'x' }, { err: 'No such file or directory (os error 2)' }],
  ]);
  // CONSOLE is no device name.
  assert.deepEqual(await s.one('delete_backup', { filename: 'CONSOLE.zip' }), { ok: null });
  assert.deepEqual(await s.list(), []);

  // With the settings folder as the backups folder (settings of an earlier version: it is the data
  // folder here, which is refused now) the settings file is still no backup.
  writeFileSync(join(s.home.configDir, 'settings.json'), JSON.stringify({ ...s.settings(), backupsDir: s.home.configDir }));
  await s.refused([
    ['delete_backup', { filename: 'settings.json' }, invalid('settings.json')],
    ['restore_backup', { filename: 'settings.json' }, invalid('settings.json')],
    ['rename_backup', { oldFilename: 'settings.json', newFilename: 'x' }, invalid('settings.json')],
  ]);
});

test('a rename adds .zip unless the name ends in it, and never replaces another backup', async () => {
  const s = new BackupSession();
  await s.backupAs('a.zip');
  await s.backupAs('other.zip');
  await s.settle();
  const names = async () => (await s.list()).map((b) => b.filename).sort();
  const vectors = [
    ['a.zip', 'march', 'march.zip'],
    ['march.zip', 'march.ZIP', 'march.ZIP.zip'],
    ['march.ZIP.zip', 'notes.', 'notes..zip'],
    ['notes..zip', 'april.zip', 'april.zip'],
  ];
  for (const [from, to, result] of vectors) {
    assert.deepEqual(await s.one('rename_backup', { oldFilename: from, newFilename: to }), { ok: null }, `${from} -> ${to}`);
    assert.deepEqual(await names(), [result, 'other.zip'].sort());
  }
  const bytes = { april: readFileSync(s.at('april.zip')), other: readFileSync(s.at('other.zip')) };
  await s.refused([
    ['rename_backup', { oldFilename: 'april.zip', newFilename: 'other' }, { err: 'a backup named "other.zip" already exists' }],
    ['rename_backup', { oldFilename: 'april.zip', newFilename: 'other.zip' }, { err: 'a backup named "other.zip" already exists' }],
    ['rename_backup', { oldFilename: 'april.zip', newFilename: 'CON' }, invalid('CON')],
    ['rename_backup', { oldFilename: 'april.zip', newFilename: 'a/b' }, invalid('a/b')],
    ['rename_backup', { oldFilename: 'april.zip', newFilename: '' }, invalid('')],
    ['rename_backup', { oldFilename: 'april.zip', newFilename: '..' }, invalid('..')],
  ]);
  assert.deepEqual(readFileSync(s.at('april.zip')), bytes.april);
  assert.deepEqual(readFileSync(s.at('other.zip')), bytes.other);
});

test('a restore takes data versions of 0 and above, records them, and refuses the rest unchanged', async () => {
  const s = new BackupSession();
  mkdirSync(s.backups, { recursive: true });
  const task = '{\n  "id": "restored"\n}';
  const archive = (version) =>
    zipOf({
      'tasks/restored.json': task,
      ...(version === undefined ? {} : { 'manifest.json': manifest({ createdAt: NOW, dataVersion: version }) }),
    });
  writeFileSync(s.at('v12.7.zip'), archive(12.7));
  writeFileSync(s.at('v-1.zip'), archive(-1));
  writeFileSync(s.at('v14.zip'), archive(14));
  writeFileSync(s.at('v-text.zip'), archive('13'));
  writeFileSync(s.at('none.zip'), archive(undefined));
  writeFileSync(s.at('text.zip'), 'this is not an archive');
  await s.ok('create_task', { projectId: '', title: 'current', startNow: false });

  const noVersion = {
    err: "This backup gives no data version Ordelin can use, so it isn't a Ordelin backup it can restore. Nothing was changed.",
  };
  await s.refused([
    ['restore_backup', { filename: 'v-1.zip' }, {
      err: "Ordelin can't tell which version this backup is from: its manifest gives data version -1, which no version of Ordelin writes. Nothing was changed.",
    }],
    ['restore_backup', { filename: 'v-text.zip' }, noVersion],
    ['restore_backup', { filename: 'none.zip' }, noVersion],
    ['restore_backup', { filename: 'text.zip' }, { err: `${s.at('text.zip')}: not a zip archive: no end of central directory` }],
  ]);

  for (const [name, recorded] of [['v12.7.zip', 12], ['v14.zip', 14]]) {
    const before = s.settings();
    assert.deepEqual(await s.one('restore_backup', { filename: name }), { ok: null }, name);
    const files = snapshot(s.data);
    assert.equal(files['tasks/restored.json'], task);
    assert.deepEqual(Object.keys(files).filter((p) => !p.endsWith('/')).sort(), ['settings.json', 'tasks/restored.json']);
    assert.deepEqual(s.settings(), { ...before, dataVersion: recorded });
  }
});

test('the backups folder is picked without being stored, and saved as given', async () => {
  const s = new BackupSession();
  await s.settle();
  const before = readFileSync(join(s.home.configDir, 'settings.json'), 'utf8');
  assert.deepEqual(await s.one('pick_backups_folder', {}, { pick: null }), { ok: '' });
  assert.deepEqual(await s.one('pick_backups_folder', {}, { pick: '/chosen/folder' }), { ok: '/chosen/folder' });
  assert.equal(readFileSync(join(s.home.configDir, 'settings.json'), 'utf8'), before);

  const chosen = join(s.home.home, ' chosen ');
  assert.deepEqual(await s.one('save_backups_dir', { path: chosen }), { ok: null });
  assert.equal(s.settings().backupsDir, chosen);
  assert.equal(await s.ok('create_backup'), MADE);
  assert.ok(existsSync(join(chosen, MADE)));
  assert.equal((await s.list())[0].filename, MADE);

  assert.deepEqual(await s.one('save_backups_dir', { path: '' }), { ok: null });
  assert.equal(s.settings().backupsDir, '');
  assert.deepEqual(await s.list(), []);
  assert.equal((await s.ok('get_info')).config.backupsDir, s.backups);
});

test('a leftover temporary of a record write counts as data and goes into the backup before an upgrade', async () => {
  const home = makeHome();
  writeFiles(home.dataDir, { 'tasks/x.json.tmp': '{"id": "cut sh' });
  const answers = await runHarness(home, [
    { cmd: 'needs_migration', args: {} },
    { cmd: 'run_migration', args: { onEvent: '__CHANNEL__:1' } },
  ]);
  assert.deepEqual(answers[0], { ok: true });
  const backedUp = answers.find((line) => line.message?.name === 'migration:backed-up');
  assert.ok(backedUp, JSON.stringify(answers));
  const entries = execFileSync('zipinfo', ['-1', backedUp.message.payload], { encoding: 'utf8' }).trim().split('\n');
  assert.deepEqual(entries, ['tasks/x.json.tmp', 'manifest.json']);
});
