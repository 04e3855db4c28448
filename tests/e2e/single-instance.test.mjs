// One program per data folder, in the real window: a second start over a home whose program runs
// opens no window of its own, with a session bus and without one, and programs over two homes
// run side by side.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { readFile, readdir, rm } from 'node:fs/promises';
import { realpathSync } from 'node:fs';
import { promisify } from 'node:util';
import { endProcess, makeHome, programPath, startDisplay, startProgram, track, waitFor } from './lib.mjs';

const run = promisify(execFile);

// The session's bus for the programs this file starts: none, or the address of one started here.
// The automation starts of lib.mjs hand the test's own environment on, so it is set there.
function useBus(address) {
  delete process.env.XDG_RUNTIME_DIR;
  if (address) process.env.DBUS_SESSION_BUS_ADDRESS = address;
  else delete process.env.DBUS_SESSION_BUS_ADDRESS;
}

// Starts the program directly over `home`, as a person does; resolves once it has ended (within
// 30 s) with its status and output.
async function startAgain(home, display, args = []) {
  const env = {
    ...process.env,
    HOME: home.home,
    XDG_CONFIG_HOME: home.configHome,
    XDG_DATA_HOME: home.dataHome,
    DISPLAY: display.display,
    ASAN_OPTIONS: 'detect_leaks=0',
    GSETTINGS_BACKEND: 'memory',
    NO_AT_BRIDGE: '1',
  };
  delete env.APPDATA;
  const child = spawn(programPath(), args, { env, cwd: home.home, stdio: ['ignore', 'pipe', 'pipe'] });
  track(child.pid);
  let stdout = '';
  let stderr = '';
  child.stdout.on('data', (chunk) => (stdout += chunk));
  child.stderr.on('data', (chunk) => (stderr += chunk));
  const ended = new Promise((done) => child.once('exit', (code, signal) => done({ code, signal })));
  const timer = setTimeout(() => endProcess(child.pid), 30000);
  const { code, signal } = await ended;
  clearTimeout(timer);
  await endProcess(child.pid);
  return { code, signal, stdout, stderr };
}

// The program's visible windows on the display, top-most first, each with its process id.
async function windows(display) {
  const env = { ...process.env, DISPLAY: display.display };
  const { stdout } = await run('xwininfo', ['-root', '-children'], { env });
  const found = [];
  for (const line of stdout.split('\n')) {
    const match = /^\s+(0x[0-9a-f]+) "Ordelin": /.exec(line);
    if (!match) continue;
    const id = Number(match[1]);
    const { stdout: state } = await run('xwininfo', ['-id', String(id)], { env });
    if (!/Map State: IsViewable/.test(state)) continue;
    const { stdout: pid } = await run('xdotool', ['getwindowpid', String(id)], { env });
    found.push({ id, pid: Number(pid.trim()) });
  }
  return found;
}

// The running processes of the program whose HOME is `home`'s.
async function programsOver(home) {
  const program = programPath();
  const found = [];
  for (const name of await readdir('/proc')) {
    const pid = Number(name);
    if (!Number.isInteger(pid)) continue;
    try {
      if (realpathSync(`/proc/${pid}/exe`) !== program) continue;
      const environment = (await readFile(`/proc/${pid}/environ`, 'utf8')).split('\0');
      if (environment.includes(`HOME=${home.home}`)) found.push(pid);
    } catch {
      // A process that ended meanwhile.
    }
  }
  return found;
}

// The data folder that the program of `instance` opened, as its settings command reports it.
async function openedFolder(instance) {
  const info = await instance.invoke('get_info');
  assert.ok(info.ok, JSON.stringify(info));
  return info.ok.currentDataDir;
}

describe('without a session bus', () => {
  let display;
  let home;
  let first;
  const others = [];
  before(async () => {
    useBus(null);
    display = await startDisplay();
    home = await makeHome();
    first = await startProgram(home, display);
    await waitFor(async () => (await windows(display)).length === 1, { what: 'the first window' });
  });
  after(async () => {
    for (const instance of [first, ...others]) await instance?.stop();
    await endProcess(display?.pid);
    for (const h of [home, ...others.map((o) => o.home)]) if (h) await rm(h.home, { recursive: true, force: true });
  });

  test('a second start over the same home says Ordelin is already running and opens no window', async () => {
    for (const args of [[], ['--automation']]) {
      const again = await startAgain(home, display, args);
      assert.deepEqual(again, {
        code: 1,
        signal: null,
        stdout: '',
        stderr: `Ordelin could not start: it is already running over the data folder ${home.settingsDir}\n`,
      }, `started with ${JSON.stringify(args)}`);
      assert.deepEqual((await windows(display)).map((w) => w.pid), [first.programPid]);
      assert.deepEqual(await programsOver(home), [first.programPid]);
    }
    // The first program goes on answering over its folder.
    assert.equal(await openedFolder(first), home.settingsDir);
  });

  test('programs over two homes run side by side, each over its own folder', async () => {
    const otherHome = await makeHome();
    const second = await startProgram(otherHome, display);
    others.push(second);
    await waitFor(async () => (await windows(display)).length === 2, { what: 'two windows' });
    assert.deepEqual((await windows(display)).map((w) => w.pid).sort(), [first.programPid, second.programPid].sort());
    assert.deepEqual(await programsOver(home), [first.programPid]);
    assert.deepEqual(await programsOver(otherHome), [second.programPid]);
    assert.equal(await openedFolder(first), home.settingsDir);
    assert.equal(await openedFolder(second), otherHome.settingsDir);
  });
});

describe('with a session bus', () => {
  let display;
  let bus;
  let homes = [];
  let programs = [];
  before(async () => {
    bus = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], { stdio: ['ignore', 'pipe', 'inherit'] });
    track(bus.pid);
    const address = await new Promise((done, fail) => {
      let text = '';
      bus.stdout.on('data', (chunk) => {
        text += chunk;
        if (text.includes('\n')) done(text.split('\n')[0].trim());
      });
      bus.once('exit', (code) => fail(new Error(`dbus-daemon ended with ${code}`)));
    });
    useBus(address);
    display = await startDisplay();
    homes = [await makeHome(), await makeHome()];
    for (const home of homes) {
      programs.push(await startProgram(home, display));
      await waitFor(async () => (await windows(display)).length === programs.length, { what: 'the window' });
    }
  });
  after(async () => {
    for (const instance of programs) await instance?.stop();
    await endProcess(display?.pid);
    await endProcess(bus?.pid);
    useBus(null);
    for (const home of homes) await rm(home.home, { recursive: true, force: true });
  });

  test('a second start over a home brings that home\'s window forward and ends with status 0', async () => {
    const [first, second] = programs;
    // The window that opened last lies on top.
    assert.deepEqual((await windows(display)).map((w) => w.pid), [second.programPid, first.programPid]);

    const again = await startAgain(homes[0], display);
    assert.deepEqual(again, { code: 0, signal: null, stdout: '', stderr: '' });
    await waitFor(async () => (await windows(display))[0]?.pid === first.programPid, {
      what: 'the first home\'s window on top',
    });
    assert.deepEqual((await windows(display)).map((w) => w.pid), [first.programPid, second.programPid]);
    assert.deepEqual(await programsOver(homes[0]), [first.programPid]);
    assert.deepEqual(await programsOver(homes[1]), [second.programPid]);
    assert.equal(await openedFolder(first), homes[0].settingsDir);
    assert.equal(await openedFolder(second), homes[1].settingsDir);
  });

  test('a start over the home without the bus still finds the folder held', async () => {
    const [first] = programs;
    const address = process.env.DBUS_SESSION_BUS_ADDRESS;
    useBus(null);
    try {
      const again = await startAgain(homes[0], display);
      assert.equal(again.code, 1);
      assert.equal(again.stderr, `Ordelin could not start: it is already running over the data folder ${homes[0].settingsDir}\n`);
    } finally {
      useBus(address);
    }
    assert.deepEqual(await programsOver(homes[0]), [first.programPid]);
    assert.equal((await windows(display)).length, 2);
  });
});
