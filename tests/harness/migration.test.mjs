// The data migration through the real dispatcher: what needs_migration answers, the events of
// run_migration on its channel, its answer, and the data folder afterwards.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, runHarness, snapshot, writeFiles } from './lib.mjs';

const lastStep = "give every task a place in the manual order, keeping today's order";
const run = (channel) => ({ cmd: 'run_migration', args: { onEvent: `__CHANNEL__:${channel}` } });
const needs = { cmd: 'needs_migration', args: {} };
const event = (channel, name, payload) =>
  payload === undefined
    ? { channel, message: { name } }
    : { channel, message: { name, payload } };

// The data files without the safety backups (a restore leaves no empty folder behind, and the
// store makes its folders again when it writes), and the archives in `_backup`.
const dataFiles = (home) =>
  Object.fromEntries(
    Object.entries(snapshot(home.dataDir)).filter(([path]) => !path.startsWith('_backup') && !path.endsWith('/')),
  );
const safetyBackups = (home) => {
  try {
    return readdirSync(join(home.dataDir, '_backup'));
  } catch {
    return [];
  }
};
const storedVersion = (home) => JSON.parse(snapshot(home.configDir)['settings.json']).dataVersion;

// An older data folder: a task of data version 12, before tasks had a place in the manual order.
const olderHome = (extra = {}) => {
  const home = makeHome();
  writeFiles(home.dataDir, {
    'settings.json': '{"dataVersion": 12}',
    'tasks/t1.json': '{"id": "t1", "title": "One", "createdAt": "2026-01-01T00:00:00Z"}',
    ...extra,
  });
  return home;
};

test('a fresh data folder is recorded as current without being touched', async () => {
  const home = makeHome();
  const answers = await runHarness(home, [needs, run(1), needs]);
  assert.deepEqual(answers, [
    { ok: true },
    event(1, 'migration:start'),
    event(1, 'migration:done', 13),
    { channel: 1, end: 2 },
    { ok: null },
    { ok: false },
  ]);
  assert.equal(storedVersion(home), 13);
  assert.deepEqual(safetyBackups(home), []);
});

test('current data gets start and done with the stored version, and nothing is written', async () => {
  const home = makeHome();
  writeFiles(home.dataDir, {
    'settings.json': '{"dataVersion": 14}',
    'tasks/t1.json': '{"id": "t1", "title": "One"}',
  });
  await runHarness(home, [needs]);
  const before = snapshot(home.dataDir);
  const answers = await runHarness(home, [needs, run(2)]);
  assert.deepEqual(answers, [
    { ok: false },
    event(2, 'migration:start'),
    event(2, 'migration:done', 14),
    { channel: 2, end: 2 },
    { ok: null },
  ]);
  assert.deepEqual(snapshot(home.dataDir), before);
});

test('older data is backed up, upgraded step by step and recorded', async () => {
  const home = olderHome();
  const answers = await runHarness(home, [needs, run(3), needs]);
  assert.equal(answers.length, 8);
  assert.deepEqual(answers[0], { ok: true });
  assert.deepEqual(answers[1], event(3, 'migration:start'));
  const backup = answers[2].message.payload;
  assert.equal(answers[2].message.name, 'migration:backed-up');
  assert.match(backup, /^.*\/_backup\/backup-\d{8}-\d{6}\.zip$/);
  assert.ok(backup.startsWith(join(home.dataDir, '_backup')));
  assert.deepEqual(answers.slice(3), [
    event(3, 'migration:progress', { stepIndex: 1, stepCount: 1, version: 13, description: lastStep }),
    event(3, 'migration:done', 13),
    { channel: 3, end: 4 },
    { ok: null },
    { ok: false },
  ]);
  assert.equal(
    dataFiles(home)['tasks/t1.json'],
    '{\n  "createdAt": "2026-01-01T00:00:00Z",\n  "id": "t1",\n  "position": 1024,\n  "title": "One"\n}',
  );
  assert.equal(storedVersion(home), 13);
  assert.deepEqual(safetyBackups(home), [backup.slice(backup.lastIndexOf('/') + 1)]);
});

test('a step that fails over unreadable data is rolled back and the version stays', async () => {
  const home = olderHome({ 'tasks/t2.json': '{"id": "t2", "title": ' });
  await runHarness(home, [needs]);
  const before = dataFiles(home);
  const answers = await runHarness(home, [run(4), needs]);
  assert.equal(answers.length, 7);
  assert.deepEqual(answers[0], event(4, 'migration:start'));
  const backup = answers[1].message.payload;
  assert.equal(answers[1].message.name, 'migration:backed-up');
  assert.deepEqual(
    answers[2],
    event(4, 'migration:progress', { stepIndex: 1, stepCount: 1, version: 13, description: lastStep }),
  );
  assert.equal(answers[3].message.name, 'migration:rolled-back');
  const text = answers[3].message.payload;
  assert.ok(
    text.startsWith(`migration failed: migration 13 (${lastStep}): ${join(home.dataDir, 'tasks/t2.json')}: `),
    text,
  );
  assert.ok(text.endsWith(` \u2014 data restored from backup at ${backup}`), text);
  assert.deepEqual(answers.slice(4), [{ channel: 4, end: 4 }, { ok: null }, { ok: true }]);
  assert.deepEqual(dataFiles(home), before);
  assert.equal(storedVersion(home), 12);
  assert.equal(safetyBackups(home).length, 1);
});

test('a run without its channel fails before anything runs', async () => {
  const home = olderHome();
  await runHarness(home, [needs]);
  const before = snapshot(home.dataDir);
  const answers = await runHarness(home, [{ cmd: 'run_migration', args: {} }]);
  assert.deepEqual(answers, [
    { err: 'invalid args `onEvent` for command `run_migration`: command run_migration missing required key onEvent' },
  ]);
  assert.deepEqual(snapshot(home.dataDir), before);
});

test('two runs started together: the second sends nothing until the first has ended', async () => {
  const home = olderHome();
  const answers = await runHarness(home, [{ parallel: [run(5), run(6)] }]);
  const messages = answers.filter((line) => 'channel' in line);
  const first = messages[0].channel;
  const second = first === 5 ? 6 : 5;
  const firstEnd = messages.findIndex((line) => line.channel === first && 'end' in line);
  assert.ok(messages.slice(0, firstEnd + 1).every((line) => line.channel === first));
  assert.deepEqual(
    messages.slice(0, firstEnd + 1).map((line) => line.message?.name ?? 'end'),
    ['migration:start', 'migration:backed-up', 'migration:progress', 'migration:done', 'end'],
  );
  // The second run finds the data the first left: current.
  assert.deepEqual(messages.slice(firstEnd + 1), [
    event(second, 'migration:start'),
    event(second, 'migration:done', 13),
    { channel: second, end: 2 },
  ]);
  assert.deepEqual(answers.filter((line) => !('channel' in line)), [{ ok: null }, { ok: null }]);
  assert.equal(safetyBackups(home).length, 1);
});
