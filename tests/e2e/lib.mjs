// Helpers for end-to-end tests of the real program: a private X server (Xvfb), WebKitWebDriver on a
// free loopback port, a WebDriver session that starts the program with --automation over a
// temporary HOME, page calls through window.__ordelin, screenshots and pixels, and the ending of
// every process started here by its process id.
//
// The program under test is $ORDELIN_PROGRAM, else build/release/src/shell/brindlecastward (what
// scripts/run builds). A sanitizer build runs with ASAN_OPTIONS=detect_leaks=0: GTK and WebKit
// keep memory until the process ends.

import assert from 'node:assert/strict';
import { spawn, execFile } from 'node:child_process';
import { mkdtemp, mkdir, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { existsSync, realpathSync } from 'node:fs';
import { createServer, connect } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { remote } from 'webdriverio';

const run = promisify(execFile);

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

export function programPath() {
  return resolve(process.env.ORDELIN_PROGRAM ?? join(repoRoot, 'build/release/src/shell/brindlecastward'));
}

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// WebKit's driver answers "stale element" when an element it was about to hand back is taken out
// of the page in that same moment, as a list redraws: the element looked for is simply not there yet.
function isStaleElement(error) {
  return error?.name === 'stale element reference' || /stale element/i.test(String(error?.message ?? ''));
}

// Waits until `check` answers something truthy (async allowed); throws after `timeoutMs`, naming
// `what` (a text, or a function asked at that moment, to tell what was seen instead). A check that
// met a stale element is asked again; any other error ends the wait.
export async function waitFor(check, { timeoutMs = 10000, intervalMs = 50, what = 'condition' } = {}) {
  const start = Date.now();
  for (;;) {
    let value;
    try {
      value = await check();
    } catch (error) {
      if (!isStaleElement(error)) throw error;
    }
    if (value) return value;
    if (Date.now() - start > timeoutMs) {
      throw new Error(`timed out waiting for ${typeof what === 'function' ? what() : what}`);
    }
    await sleep(intervalMs);
  }
}

// Two animation frames in the page: what the events before this call changed has been drawn.
export async function nextFrames(browser) {
  await browser.executeAsync((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())));
}

// A folder for a test file's screenshots of the page (WebDriver's, which see the web view's
// content) that outlives the program's temporary HOME, so they can be looked at after the run.
// WebDriver's screenshot shows the last frame the web view composited, which trails the page by a
// moment: `take` lets two animation frames and `settleMs` pass first, and answers the file's path.
export async function screenshotFolder(name, settleMs = 500) {
  const folder = await mkdtemp(join(tmpdir(), `ordelin-${name}-e2e-`));
  return {
    folder,
    async take(browser, file) {
      await nextFrames(browser);
      await sleep(settleMs);
      await browser.saveScreenshot(join(folder, file));
      return join(folder, file);
    },
  };
}

// Clicks the first element matching `selector` whose text or accessible name is `name` (or, with
// `prefix`, begins with it); fails when there is none.
export async function clickNamed(browser, selector, name, { prefix = false } = {}) {
  const clicked = await browser.execute(
    (css, wanted, byPrefix) => {
      const matches = (text) => (byPrefix ? text?.startsWith(wanted) : text === wanted);
      const found = [...document.querySelectorAll(css)].find(
        (element) => matches(element.getAttribute('aria-label')) || matches(element.textContent.trim()),
      );
      found?.click();
      return Boolean(found);
    },
    selector,
    name,
    prefix,
  );
  if (!clicked) throw new Error(`found no ${selector} named ${name}`);
}

// Waits for the main frame, which the page shows once the data check has answered.
export function waitForMainFrame(browser, timeoutMs = 30000) {
  return waitFor(() => browser.execute(() => document.querySelector('nav[aria-label="Main"]') !== null), {
    timeoutMs,
    what: 'the main frame',
  });
}

// Loads the page again and waits until it can call the core and the main frame is drawn.
export async function reloadToMainFrame(app) {
  const { browser } = app.instance;
  await browser.refresh();
  await waitFor(() => browser.execute(() => typeof window.__ordelin === 'object' && document.readyState === 'complete'), {
    what: 'the page again',
  });
  await app.instance.invoke('needs_migration');
  await waitForMainFrame(browser);
}

// Opens the project `project` from the rail, once its list holds it, and then its section `section`.
export async function openProjectSection(browser, project, section) {
  await waitFor(
    () =>
      clickNamed(browser, 'section[aria-label="Projects"] button', project, { prefix: true }).then(
        () => true,
        () => false,
      ),
    { what: `the project ${project}` },
  );
  const button = await browser.$(`//div[@aria-label="${project} sections"]//button[contains(., "${section}")]`);
  await button.waitForClickable({ timeout: 30000 });
  await button.click();
}

// Types into the focused element one key at a time: the driver drops the second of two equal
// keys sent in one sequence ("Hello" arrives as "Helo").
export async function type(browser, text) {
  for (const key of text) await browser.keys(key);
}

// Presses `key` `times` times while `modifier` is held down.
export async function chord(browser, modifier, key, times = 1) {
  let keys = browser.action('key').down(modifier);
  for (let i = 0; i < times; i++) keys = keys.down(key).up(key);
  await keys.up(modifier).perform();
}

// Whether the focus is in a rich-text editor.
export function focusedEditor(browser) {
  return browser.execute(() => document.activeElement?.closest('.ProseMirror') !== null);
}

// Makes a project from the rail's "New project" button, as a user does.
// Keys typed by the X server itself, as a person types them: the driver's own keys do not reach
// every field the way a keyboard does.
export async function xkeys(app, ...args) {
  await run('xdotool', args, { env: { ...process.env, DISPLAY: app.display.display }, timeout: 10000 });
}

// Types the parts of a date (and time) into the date field named `name` with real X key events,
// from its first segment on (clicked first unless `focused`): each segment moves on to the next
// once it is full.
export async function typeDateParts(app, name, parts, { focused = false } = {}) {
  const { browser } = app.instance;
  if (!focused) {
    const first = await browser.$(`[data-date-field="${name}"] [role="spinbutton"]`);
    await first.click();
    await sleep(150);
  }
  for (const part of parts) {
    await xkeys(app, 'type', '--delay', '60', part);
    await sleep(100);
  }
}

// The date field's segments as they read, e.g. "05/04/2031".
export function dateFieldText(browser, name) {
  return browser.execute(
    (field) =>
      [...document.querySelectorAll(`[data-date-field="${field}"] [data-type]`)]
        .map((e) => e.textContent)
        .join('')
        .replace(/[\u2066-\u2069\u200e]/g, ''),
    name,
  );
}

export async function createProject(browser, name) {
  const newProject = await browser.$('button[aria-label="New project"]');
  await newProject.waitForClickable({ timeout: 30000 });
  await newProject.click();
  const field = await browser.$('input[aria-label="Project name"]');
  await field.waitForExist({ timeout: 5000 });
  await field.setValue(name);
  await browser.keys('Enter');
}

// The parsed record file `${id}.json` anywhere below `folder`, or null when there is none.
export async function recordOf(folder, id) {
  for (const entry of await readdir(folder, { withFileTypes: true, recursive: true })) {
    if (entry.isFile() && entry.name === `${id}.json`) {
      return JSON.parse(await readFile(join(entry.parentPath, entry.name), 'utf8'));
    }
  }
  return null;
}

// A record file as the store writes it: two-space indentation and <, >, & escaped.
export const recordFile = (record) =>
  JSON.stringify(record, null, 2).replace(/</g, '\\u003c').replace(/>/g, '\\u003e').replace(/&/g, '\\u0026');

// Drags `handle` (a sortable's grip) with the mouse to the page point `to`: presses on the grip's
// centre, moves past the list's activation distance and waits until the grip says it is being
// dragged, moves to `to` in steps, lets the page draw where it would drop, and lets go. Letting go
// only after the page has caught up keeps a loaded machine from dropping before the list has seen
// the pointer over its target.
export async function drag(browser, handle, to) {
  await handle.moveTo();
  const from = await handle.getLocation();
  const size = await handle.getSize();
  const x = Math.round(from.x + size.width / 2);
  const y = Math.round(from.y + size.height / 2);
  const pointer = () => browser.action('pointer', { parameters: { pointerType: 'mouse' } });
  await pointer().move({ x, y }).down().pause(100).move({ x, y: y - 12, duration: 100 }).perform(true);
  await waitFor(async () => (await handle.getAttribute('aria-pressed')) === 'true', {
    what: 'the drag to start',
  });
  await pointer()
    .move({ x, y: Math.round((y + to.y) / 2), duration: 150 })
    .pause(100)
    .move({ x: to.x ?? x, y: to.y, duration: 150 })
    .perform(true);
  await nextFrames(browser);
  await pointer().pause(100).up().perform();
}

// A temporary HOME with XDG_CONFIG_HOME and XDG_DATA_HOME inside it. `settingsDir` is where the
// program keeps settings.json (and, by default, its data); `profileDir` the web view's profile.
export async function makeHome() {
  const home = await mkdtemp(join(tmpdir(), 'ordelin-e2e-'));
  const configHome = join(home, 'config');
  const dataHome = join(home, 'data');
  await mkdir(configHome, { recursive: true });
  await mkdir(dataHome, { recursive: true });
  return {
    home,
    configHome,
    dataHome,
    settingsDir: join(configHome, 'brindlecastward'),
    profileDir: join(dataHome, 'com.quemarl.ordelin'),
  };
}

// Writes settings.json for the next start (the fields given; the rest take their defaults).
export async function writeSettings(home, settings) {
  await mkdir(home.settingsDir, { recursive: true });
  await writeFile(join(home.settingsDir, 'settings.json'), JSON.stringify(settings));
}

function childEnv(home, display) {
  const env = { ...process.env };
  delete env.APPDATA;
  delete env.WAYLAND_DISPLAY;
  return {
    ...env,
    HOME: home.home,
    XDG_CONFIG_HOME: home.configHome,
    XDG_DATA_HOME: home.dataHome,
    DISPLAY: display,
    GSETTINGS_BACKEND: 'memory',
    ASAN_OPTIONS: 'detect_leaks=0',
    NO_AT_BRIDGE: '1',
  };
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

function portOpen(port) {
  return new Promise((done) => {
    const socket = connect(port, '127.0.0.1');
    socket.once('connect', () => {
      socket.destroy();
      done(true);
    });
    socket.once('error', () => done(false));
  });
}

// Every process started here, so that none outlives the test process even when a test is cut short.
const started = new Set();
process.on('exit', () => {
  for (const pid of started) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {}
  }
});

function alive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

// Records a process started elsewhere (a test's own spawn) to be ended with the rest.
export function track(pid) {
  started.add(pid);
}

// Ends one process by id: SIGTERM, then SIGKILL after a grace period.
export async function endProcess(pid, graceMs = 3000) {
  started.delete(pid);
  if (!pid || !alive(pid)) return;
  try {
    process.kill(pid, 'SIGTERM');
  } catch {
    return;
  }
  const start = Date.now();
  while (alive(pid) && Date.now() - start < graceMs) await sleep(50);
  if (alive(pid)) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {}
  }
  while (alive(pid) && Date.now() - start < graceMs + 2000) await sleep(50);
}

async function parentOf(pid) {
  try {
    const stat = await readFile(`/proc/${pid}/stat`, 'utf8');
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
  } catch {
    return -1;
  }
}

async function exeOf(pid) {
  try {
    return realpathSync(`/proc/${pid}/exe`);
  } catch {
    return '';
  }
}

// The processes running `program` whose parent is `parent`.
async function childrenRunning(parent, program) {
  const found = [];
  for (const name of await readdir('/proc')) {
    const pid = Number(name);
    if (!Number.isInteger(pid)) continue;
    if ((await parentOf(pid)) === parent && (await exeOf(pid)) === program) found.push(pid);
  }
  return found;
}

// Xvfb on a display number of its own choosing; resolves with { pid, display }.
export async function startDisplay() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const number = await new Promise((done, fail) => {
    let text = '';
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) done(text.trim());
    });
    xvfb.once('exit', (code) => fail(new Error(`Xvfb ended with ${code}`)));
  });
  xvfb.stdio[3].destroy();
  started.add(xvfb.pid);
  return { pid: xvfb.pid, display: `:${number}` };
}

// One running program: the display, the driver, the session and the program's process id.
export class Instance {
  constructor(home, display, driver, browser, programPid, program) {
    this.home = home;
    this.display = display;
    this.driver = driver;
    this.browser = browser;
    this.programPid = programPid;
    this.program = program;
  }

  // Calls window.__ordelin.invoke in the page; resolves with { ok } or { err }.
  async invoke(cmd, args = {}) {
    return this.browser.executeAsync(
      (command, commandArgs, done) => {
        window.__ordelin.invoke(command, commandArgs).then(
          (ok) => done({ ok: ok === undefined ? null : ok }),
          (err) => done({ err: typeof err === 'string' ? err : `not a string: ${String(err)}` }),
        );
      },
      cmd,
      args,
    );
  }

  // The X window of the program, by its title.
  async windowId(title = 'Ordelin') {
    const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`], {
      env: { ...process.env, DISPLAY: this.display.display },
    });
    return stdout.trim().split('\n')[0];
  }

  // Resizes the program's window (the window manager's part, done by xdotool under Xvfb) and
  // waits until the page has laid itself out at the new width.
  async resize(width, height) {
    const id = await this.windowId();
    await run('xdotool', ['windowsize', '--sync', id, String(width), String(height)], {
      env: { ...process.env, DISPLAY: this.display.display },
    });
    await waitFor(() => this.browser.execute((w) => window.innerWidth === w, width), { what: `a page ${width} px wide` });
    await nextFrames(this.browser);
  }

  async screenshot(file) {
    const id = await this.windowId();
    await run('import', ['-window', id, file], { env: { ...process.env, DISPLAY: this.display.display } });
    return file;
  }

  // [r, g, b] of one pixel of a screenshot taken now.
  async pixel(x, y) {
    const file = join(this.home.home, `shot-${Date.now()}.png`);
    await this.screenshot(file);
    const { stdout } = await run('convert', [file, '-format', `%[fx:int(255*p{${x},${y}}.r)],%[fx:int(255*p{${x},${y}}.g)],%[fx:int(255*p{${x},${y}}.b)]`, 'info:-']);
    return stdout.trim().split(',').map(Number);
  }

  // Ends the session (which closes the window), then the program and the driver by their ids.
  async stop() {
    try {
      await this.browser.deleteSession();
    } catch {}
    await endProcess(this.programPid);
    await endProcess(this.driver.pid);
  }
}

// Starts WebKitWebDriver and a session whose program is started with --automation over `home`.
export async function startProgram(home, display) {
  const program = programPath();
  if (!existsSync(program)) throw new Error(`no program at ${program}: build it first (scripts/run builds it)`);
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=local'], {
    env: childEnv(home, display.display),
    stdio: ['ignore', 'ignore', process.env.ORDELIN_E2E_VERBOSE ? 'inherit' : 'ignore'],
  });
  started.add(driver.pid);
  let browser;
  try {
    await waitFor(() => portOpen(port), { what: 'WebKitWebDriver' });
    browser = await remote({
      hostname: '127.0.0.1',
      port,
      path: '/',
      logLevel: 'error',
      connectionRetryCount: 0,
      capabilities: {
        'wdio:enforceWebDriverClassic': true,
        'webkitgtk:browserOptions': { binary: program, args: ['--automation'] },
      },
    });
  } catch (error) {
    for (const pid of await childrenRunning(driver.pid, program)) await endProcess(pid);
    await endProcess(driver.pid);
    throw error;
  }
  const [programPid] = await waitFor(async () => {
    const pids = await childrenRunning(driver.pid, program);
    return pids.length ? pids : null;
  }, { what: 'the program process' });
  started.add(programPid);
  const instance = new Instance(home, display, driver, browser, programPid, program);
  await waitFor(() => browser.execute(() => typeof window.__ordelin === 'object' && document.readyState === 'complete'), {
    what: 'the page',
  });
  return instance;
}

// A display and a running program over a new temporary HOME; `restart()` ends the program and
// starts it again over the same HOME; `close()` ends everything and removes the HOME.
export async function launch({ settings } = {}) {
  const home = await makeHome();
  if (settings) await writeSettings(home, settings);
  const display = await startDisplay();
  let instance;
  try {
    instance = await startProgram(home, display);
  } catch (error) {
    await endProcess(display.pid);
    await rm(home.home, { recursive: true, force: true });
    throw error;
  }
  const app = {
    home,
    display,
    get instance() {
      return instance;
    },
    async restart() {
      await instance.stop();
      instance = await startProgram(home, display);
      return instance;
    },
    async close() {
      try {
        await instance.stop();
      } finally {
        await endProcess(display.pid);
        await rm(home.home, { recursive: true, force: true });
      }
    },
  };
  return app;
}

// `launch`, then the data check the page waits for before it shows the frame (which must answer),
// and the window brought to `size` ({ width, height }) when one is given.
export async function launchReady({ settings, size } = {}) {
  const app = await launch({ settings });
  const answer = await app.instance.invoke('needs_migration');
  assert.equal(answer.err, undefined, `needs_migration answers: ${answer.err}`);
  if (size) await app.instance.resize(size.width, size.height);
  return app;
}

// Switches the section `label` of the project `project` on from the sidebar's "Add section"
// dialog, opens it and waits for the text `empty` its empty screen shows.
export async function openNewSection(browser, project, label, empty) {
  await (await browser.$(`//div[@aria-label="${project} sections"]//button[contains(., "Add section")]`)).click();
  const box = await browser.$(`//div[@role="dialog"]//label[contains(., "${label}")]`);
  await box.waitForClickable({ timeout: 5000 });
  await box.click();
  await browser.keys('Escape');
  const section = await browser.$(`//div[@aria-label="${project} sections"]//button[contains(., "${label}")]`);
  await section.waitForClickable({ timeout: 15000 });
  await section.click();
  await (await browser.$(`//*[normalize-space()="${empty}"]`)).waitForExist({ timeout: 15000 });
}

// Makes the project `project` from the rail, opens its wiki and makes the page `title` there, as a
// user does; waits until the page is open with the caret in its first block.
export async function createProjectWithPage(browser, project, title) {
  await createProject(browser, project);
  const wiki = await browser.$(`//div[@aria-label="${project} sections"]//button[contains(., "Wiki")]`);
  await wiki.waitForClickable({ timeout: 15000 });
  await wiki.click();
  await (await browser.$('//*[normalize-space()="Pick a page or make one"]')).waitForExist({ timeout: 15000 });
  await (await browser.$('button[aria-label="New page"]')).click();
  const field = await browser.$('input[aria-label="Page title…"]');
  await field.waitForExist({ timeout: 5000 });
  await field.setValue(title);
  await browser.keys('Enter');
  await waitFor(() => browser.execute((wanted) => document.querySelector('h1')?.textContent === wanted, title), {
    timeoutMs: 20000,
    what: `the page ${title}`,
  });
  await waitFor(() => focusedEditor(browser), { timeoutMs: 15000, what: `the caret in the first block of ${title}` });
}

// Answers the desktop's file chooser titled `title` on the X display `display` as a user does:
// the path typed into it and Enter. No call to the display may hang the test: each ends within
// 10 s or fails it.
export async function answerFileChooser(display, title, path) {
  const env = { ...process.env, DISPLAY: display };
  const xdotool = (args) => run('xdotool', args, { env, timeout: 10000 });
  const find = async () => {
    try {
      const { stdout } = await xdotool(['search', '--onlyvisible', '--name', `^${title}$`]);
      return stdout.trim().split('\n')[0];
    } catch {
      return '';
    }
  };
  let id = '';
  await waitFor(async () => (id = await find()) !== '', { timeoutMs: 20000, what: `the file chooser "${title}"` });
  const closed = (timeoutMs) =>
    waitFor(async () => (await find()) === '', { timeoutMs, what: 'the chooser to close' }).then(
      () => true,
      () => false,
    );
  // On a busy machine a chooser that has only just appeared can lose the first keys typed into it,
  // and then no Enter makes it take the path. So the path is typed again, over what the location
  // field holds, whenever some seconds of Enter have not closed it.
  for (let attempt = 1; ; attempt++) {
    if ((await find()) === '') return;
    await xdotool(['windowfocus', '--sync', id]);
    await xdotool(['key', '--clearmodifiers', 'ctrl+l']);
    await xdotool(['key', '--clearmodifiers', 'ctrl+a']);
    await xdotool(['type', '--delay', '30', path]);
    // The chooser takes Enter only once it has checked the typed path, which it does in its own
    // time: Enter goes to the chooser's window itself (never to whatever has the focus after it
    // closed) until the chooser is gone.
    for (let press = 0; press < 10; press++) {
      if ((await find()) === '') return;
      await xdotool(['key', '--window', id, 'Return']).catch(() => undefined);
      if (await closed(600)) return;
    }
    if (attempt === 3) throw new Error(`the file chooser "${title}" did not take the path ${path}`);
  }
}
