// Calling commands by name through the real dispatcher: exact names, argument reading and the
// shape of every answer.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { invalidArgs as invalid, makeHome, runHarness, snapshot, writeFiles } from './lib.mjs';

const notFound = (name) => ({ err: `Command ${name} not found` });

test('a name matches only byte for byte', async () => {
  const names = ['Get_theme', 'get_theme ', 'get_them', 'get_inf', '', 'x'.repeat(29), 'GET_THEME'];
  const answers = await runHarness(makeHome(), names.map((cmd) => ({ cmd, args: {} })));
  assert.deepEqual(answers, names.map(notFound));
});

test('the shortest names are found, and a payload without arguments is never read', async () => {
  const answers = await runHarness(makeHome(), [
    { cmd: 'open_url', args: { url: 'https://example.com/' } },
    { cmd: 'get_theme', args: [] },
    { cmd: 'get_theme', args: { unrelated: 1, name: 'paper' } },
    { cmd: 'get_theme', args: 7 },
  ]);
  assert.deepEqual(answers, [
    { opened: 'https://example.com/' },
    { ok: null },
    { ok: 'default' },
    { ok: 'default' },
    { ok: 'default' },
  ]);
});

test('argument failures answer the invalid-args text and change nothing', async () => {
  const home = makeHome();
  await runHarness(home, [{ cmd: 'get_theme' }]);
  const before = snapshot(home.configDir);
  const cases = [
    [{ reminderDays: 2147483648, deadlineDays: 1 }, invalid('reminderDays', 'save_due_windows', 'invalid value: integer `2147483648`, expected i32')],
    [{ reminderDays: -2147483649, deadlineDays: 1 }, invalid('reminderDays', 'save_due_windows', 'invalid value: integer `-2147483649`, expected i32')],
    [{ reminderDays: 1.5, deadlineDays: 1 }, invalid('reminderDays', 'save_due_windows', 'invalid type: floating point `1.5`, expected i32')],
    [{ reminderDays: '3', deadlineDays: 1 }, invalid('reminderDays', 'save_due_windows', 'invalid type: string "3", expected i32')],
    [{ reminder_days: 3, deadlineDays: 1 }, invalid('reminderDays', 'save_due_windows', 'command save_due_windows missing required key reminderDays')],
    [{ reminderDays: 3 }, invalid('deadlineDays', 'save_due_windows', 'command save_due_windows missing required key deadlineDays')],
  ];
  const answers = await runHarness(home, cases.map(([args]) => ({ cmd: 'save_due_windows', args })));
  assert.deepEqual(answers, cases.map(([, expected]) => expected));

  const texts = await runHarness(home, [
    { cmd: 'set_theme', args: { name: null } },
    { cmd: 'set_theme', args: { name: 3 } },
    { cmd: 'set_theme', args: { name: 'Neon' } },
  ]);
  assert.deepEqual(texts, [
    invalid('name', 'set_theme', 'invalid type: null, expected a string'),
    invalid('name', 'set_theme', 'invalid type: integer `3`, expected a string'),
    { err: 'unknown theme "Neon"' },
  ]);
  assert.deepEqual(snapshot(home.configDir), before);
});

test('calls started together all answer, and what one call stores the next one reads', async () => {
  const home = makeHome();
  const answers = await runHarness(home, [
    { parallel: [
      { cmd: 'save_due_windows', args: { reminderDays: 3, deadlineDays: 12 } },
      { cmd: 'get_theme', args: {} },
      { cmd: 'nope_nope_nope', args: {} },
    ] },
    { cmd: 'get_due_windows', args: {} },
  ]);
  assert.deepEqual(answers, [
    { ok: null },
    { ok: 'default' },
    notFound('nope_nope_nope'),
    { ok: { reminderDays: 3, deadlineDays: 12 } },
  ]);
});

test('a data folder that cannot be made ends the harness as start-up ends', async () => {
  const home = makeHome();
  // save_config refuses such a folder; a settings file edited by hand can still name one.
  writeFiles(home.configDir, { 'settings.json': JSON.stringify({ jsonDataDir: '/proc/version/data' }) });
  await assert.rejects(runHarness(home, [{ cmd: 'get_theme' }]), (error) => {
    assert.match(error.message, /exited with 1: Ordelin could not start: storage: .*\/proc\/version\/data/);
    return true;
  });
});
