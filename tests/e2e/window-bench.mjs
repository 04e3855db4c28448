// Measures the real window (not a test): the time from the start of the program's process, and
// from asking for a session, which starts it, to the page's first contentful paint, beside the
// same times for a bare web view on a small local page (bench/window_floor), started alternately
// in one run; beside them the bare web view on a local copy of the front end's build, which then
// runs without its core (every command fails at once, as outside the shell): what the page alone
// costs to parse, start and draw. Beside them, the time from exec to the main frame of a first
// start over a fresh data folder and of a start over a current one. Then the round trip of a
// command through the page bridge, one after another and many at once.
//   node tests/e2e/window-bench.mjs      (program as in lib.mjs: $ORDELIN_PROGRAM or the release build;
//                                         floor: $ORDELIN_FLOOR or build/bench/bench/window_floor)
import { existsSync } from 'node:fs';
import { cp, mkdtemp, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { createServer, connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { spawn } from 'node:child_process';
import { remote } from 'webdriverio';
import { endProcess, makeHome, repoRoot, startDisplay, startProgram, waitFor, writeSettings } from './lib.mjs';

const ROUNDS = Number(process.env.ORDELIN_BENCH_ROUNDS ?? 7);
const floorProgram = resolve(process.env.ORDELIN_FLOOR ?? join(repoRoot, 'build/bench/bench/window_floor'));
if (!existsSync(floorProgram)) {
  throw new Error(`no floor program at ${floorProgram}: build the window_floor target (-DORDELIN_BENCH=ON)`);
}

const clockTick = 100; // USER_HZ: /proc/<pid>/stat counts in hundredths of a second on Linux
// The boot's wall-clock time to the hundredth of a second (the kernel's btime is whole seconds,
// which would shift every process start by up to a second).
const bootTime = Date.now() - Number((await readFile('/proc/uptime', 'utf8')).split(' ')[0]) * 1000;

// The wall-clock time the process began, to the clock tick.
async function processStart(pid) {
  const stat = await readFile(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return bootTime + (Number(fields[19]) * 1000) / clockTick;
}

async function firstPaint(browser) {
  return browser.executeAsync((done) => {
    const find = () => performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint');
    const wait = () => (find() ? done(performance.timeOrigin + find().startTime) : setTimeout(wait, 5));
    wait();
  });
}

async function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

const portOpen = (port) =>
  new Promise((done) => {
    const socket = connect(port, '127.0.0.1');
    socket.once('connect', () => {
      socket.destroy();
      done(true);
    });
    socket.once('error', () => done(false));
  });

async function childOf(parent, program) {
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = await readFile(`/proc/${name}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (ppid === parent && (await readFile(`/proc/${name}/cmdline`, 'utf8')).startsWith(program)) return Number(name);
    } catch {}
  }
  return null;
}

// One start of the floor: a WebDriver session over the bare web view, as lib.mjs starts the program.
async function floorRound(home, display, page) {
  const port = await freePort();
  const env = { ...process.env, HOME: home.home, XDG_CONFIG_HOME: home.configHome, XDG_DATA_HOME: home.dataHome };
  delete env.WAYLAND_DISPLAY;
  Object.assign(env, { DISPLAY: display.display, GSETTINGS_BACKEND: 'memory', NO_AT_BRIDGE: '1' });
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=local'], { env, stdio: 'ignore' });
  let browser;
  try {
    await waitFor(() => portOpen(port), { what: 'WebKitWebDriver' });
    const asked = Date.now();
    browser = await remote({
      hostname: '127.0.0.1',
      port,
      path: '/',
      logLevel: 'error',
      connectionRetryCount: 0,
      capabilities: {
        'wdio:enforceWebDriverClassic': true,
        'webkitgtk:browserOptions': { binary: floorProgram, args: ['--automation', page] },
      },
    });
    const pid = await waitFor(() => childOf(driver.pid, floorProgram), { what: 'the floor process' });
    const paint = await firstPaint(browser);
    return { asked: paint - asked, exec: paint - (await processStart(pid)) };
  } finally {
    try {
      await browser?.deleteSession();
    } catch {}
    const pid = await childOf(driver.pid, floorProgram);
    if (pid) await endProcess(pid);
    await endProcess(driver.pid);
  }
}

async function programRound(home, display) {
  const asked = Date.now();
  const app = await startProgram(home, display);
  try {
    const paint = await firstPaint(app.browser);
    return { asked: paint - asked, exec: paint - (await processStart(app.programPid)), app };
  } catch (error) {
    await app.stop();
    throw error;
  }
}

// The moment the main frame is in the page (the migration gate passed), from the program's exec.
async function mainFrame(browser) {
  return browser.executeAsync((done) => {
    const wait = () =>
      document.querySelector('nav[aria-label="Main"]') ? done(performance.timeOrigin + performance.now()) : setTimeout(wait, 5);
    wait();
  });
}

// One start to the main frame over `home`: a fresh data folder, or a current one.
async function frameRound(frameHome, display) {
  const app = await startProgram(frameHome, display);
  try {
    return (await mainFrame(app.browser)) - (await processStart(app.programPid));
  } finally {
    await app.stop();
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const home = await makeHome();
const display = await startDisplay();
const pageDir = await mkdtemp(join(tmpdir(), 'ordelin-floor-'));
const page = join(pageDir, 'index.html');
await writeFile(page, '<!doctype html><meta charset="utf-8"><title>floor</title><p>A local page.</p>\n');
// The front end from a file: a file page may not load module scripts or cross-origin requests, so
// the script is a deferred classic one (it has no imports) and the paths are relative.
const frontDir = join(pageDir, 'front');
await cp(join(repoRoot, 'frontend/dist'), frontDir, { recursive: true });
const frontPage = join(frontDir, 'index.html');
await writeFile(
  frontPage,
  (await readFile(frontPage, 'utf8'))
    .replace(/<script type="module" crossorigin src="\/([^"]+)">/, '<script defer src="$1">')
    .replace(/<link rel="stylesheet" crossorigin href="\/([^"]+)">/, '<link rel="stylesheet" href="$1">'),
);
for (const name of await readdir(join(frontDir, 'assets'))) {
  if (!name.endsWith('.css')) continue;
  const sheet = join(frontDir, 'assets', name);
  await writeFile(sheet, (await readFile(sheet, 'utf8')).replaceAll('url(/assets/', 'url(./'));
}
try {
  const program = [];
  const floor = [];
  const front = [];
  const freshFrame = [];
  const currentFrame = [];
  // A current data folder: the version this build writes is recorded, as after a first start.
  const currentHome = await makeHome();
  await writeSettings(currentHome, { dataVersion: 13 });
  for (let round = 0; round < ROUNDS; round++) {
    // The three start in a turning order, so that none always follows the same one (a start that
    // follows the front end runs while that one's processes are still ending).
    let app;
    const starts = [
      async () => floor.push(await floorRound(home, display, page)),
      async () => front.push(await floorRound(home, display, frontPage)),
      async () => {
        const { app: started, ...times } = await programRound(home, display);
        program.push(times);
        if (round < ROUNDS - 1) await started.stop();
        else app = started;
      },
    ];
    for (let i = 0; i < starts.length; i++) await starts[(round + i) % starts.length]();
    // A first start over a fresh data folder and a start over a current one, to the main frame.
    const frames = [
      async () => {
        const freshHome = await makeHome();
        try {
          freshFrame.push(await frameRound(freshHome, display));
        } finally {
          await rm(freshHome.home, { recursive: true, force: true });
        }
      },
      async () => currentFrame.push(await frameRound(currentHome, display)),
    ];
    for (let i = 0; i < frames.length; i++) await frames[(round + i) % frames.length]();
    if (app) {
      const rounds = await app.browser.executeAsync((done) => {
        (async () => {
          const call = () => window.__ordelin.invoke('get_theme');
          for (let i = 0; i < 50; i++) await call();
          let start = performance.now();
          for (let i = 0; i < 1000; i++) await call();
          const sequential = (performance.now() - start) / 1000;
          start = performance.now();
          await Promise.all(Array.from({ length: 1000 }, call));
          const concurrent = performance.now() - start;
          done({ sequential, concurrent });
        })().catch((err) => done({ err: String(err) }));
      });
      await app.stop();
      for (const key of ['exec', 'asked']) {
        const ours = median(program.map((r) => r[key]));
        const bare = median(floor.map((r) => r[key]));
        const alone = median(front.map((r) => r[key]));
        const label = key === 'exec' ? 'exec -> first contentful paint' : 'session asked -> first contentful paint';
        console.log(
          `${label} (median of ${ROUNDS}): program ${Math.round(ours)} ms, bare web view ${Math.round(bare)} ms, ratio ${(ours / bare).toFixed(2)}x; ` +
            `the front end alone in the bare web view ${Math.round(alone)} ms (${(alone / bare).toFixed(2)}x), the program ${(ours / alone).toFixed(2)}x of that`,
        );
      }
      const fresh = median(freshFrame);
      const current = median(currentFrame);
      console.log(
        `exec -> main frame (median of ${ROUNDS}): fresh data folder ${Math.round(fresh)} ms, current data folder ${Math.round(current)} ms, ratio ${(fresh / current).toFixed(2)}x`,
      );
      await rm(currentHome.home, { recursive: true, force: true });
      console.log(`get_theme round trip, sequential: ${rounds.sequential.toFixed(3)} ms per call`);
      console.log(`get_theme, 1000 calls at once: ${Math.round(rounds.concurrent)} ms in all`);
    }
  }
} finally {
  await endProcess(display.pid);
  await rm(pageDir, { recursive: true, force: true });
  await rm(home.home, { recursive: true, force: true });
}
