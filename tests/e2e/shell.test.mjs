// The program's window, its page and the bridge between them, driven through WebDriver.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { spawn } from 'node:child_process';
import { readFile, readdir, writeFile } from 'node:fs/promises';
import { promisify } from 'node:util';
import { fileURLToPath } from 'node:url';
import { execFile } from 'node:child_process';
import { endProcess, launch, makeHome, programPath, sleep, startDisplay, track, waitFor, writeSettings } from './lib.mjs';

// Starts the program directly (no WebDriver); resolves with its exit status and standard error,
// or, with `untilWindow`, ends it by its id once its window shows.
async function startDirectly(home, display, { untilWindow = false, close = null } = {}) {
  const env = { ...process.env, HOME: home.home, XDG_CONFIG_HOME: home.configHome, XDG_DATA_HOME: home.dataHome,
    ASAN_OPTIONS: 'detect_leaks=0', GSETTINGS_BACKEND: 'memory', NO_AT_BRIDGE: '1' };
  delete env.APPDATA;
  delete env.DISPLAY;
  if (display) env.DISPLAY = display.display;
  const child = spawn(programPath(), [], { env, cwd: home.home, stdio: ['ignore', 'pipe', 'pipe'] });
  track(child.pid);
  let stderr = '';
  let stdout = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  child.stdout.on('data', (chunk) => (stdout += chunk));
  const exited = new Promise((done) => child.once('exit', (code, signal) => done({ code, signal })));
  if (untilWindow) {
    await waitFor(() => new Promise((done) => execFile('xdotool', ['search', '--onlyvisible', '--name', '^Ordelin$'],
      { env: { ...process.env, DISPLAY: display.display } }, (error, out) => done(!error && out.trim() !== ''))),
      // A loaded two-core machine has taken more than 30 s to show a first window.
      { timeoutMs: 60000, what: () => `the window (the program's standard error so far: ${JSON.stringify(stderr)})` });
    if (close) {
      await close(child);
    } else {
      await endProcess(child.pid);
    }
  }
  const { code } = await exited;
  return { code, stderr, stdout };
}

describe('start-up', () => {
  let display;
  before(async () => {
    display = await startDisplay();
  });
  after(async () => {
    await endProcess(display?.pid);
  });

  test('a data folder that cannot be created ends start-up with status 1 and no window', async () => {
    const home = await makeHome();
    await writeFile(join(home.home, 'a-file'), 'x');
    const folder = join(home.home, 'a-file', 'data');
    await writeSettings(home, { jsonDataDir: folder });
    const { code, stderr, stdout } = await startDirectly(home, display);
    assert.equal(code, 1);
    assert.equal(stdout, '');
    const lines = stderr.trim().split('\n');
    assert.equal(lines.length, 1, stderr);
    assert.match(lines[0], /^Ordelin could not start: storage: /);
    assert.ok(lines[0].includes(folder), lines[0]);
  });

  test('without a display start-up fails with status 1', async () => {
    const home = await makeHome();
    const { code, stderr } = await startDirectly(home, null);
    assert.equal(code, 1);
    assert.match(stderr.trim(), /^Ordelin could not start: /);
  });

  test('closing the window ends the program with status 0 and writes nothing', async () => {
    const home = await makeHome();
    const snapshot = async () => ({
      settings: await readFile(join(home.settingsDir, 'settings.json'), 'utf8'),
      files: (await readdir(home.settingsDir, { recursive: true })).sort(),
    });
    let before;
    const { code, stderr, stdout } = await startDirectly(home, display, {
      untilWindow: true,
      close: async () => {
        // The page's first start records the data version of the fresh folder, and the overview
        // it opens on saves its filters once they are loaded: those writes are the start's own,
        // and both are done before the window is closed.
        await waitFor(async () => {
          const settings = (await snapshot().catch(() => null))?.settings ?? '';
          return settings.includes('"dataVersion": 13') && settings.includes('"projectFilter": "all"');
        }, {
          timeoutMs: 20000,
          what: 'the data version of the fresh folder and the overview filters',
        });
        await sleep(500);
        before = await snapshot();
        const { stdout: ids } = await promisify(execFile)('xdotool', ['search', '--onlyvisible', '--name', '^Ordelin$'],
          { env: { ...process.env, DISPLAY: display.display } });
        await promisify(execFile)('python3', [fileURLToPath(new URL('./close-window.py', import.meta.url)), ids.trim().split('\n')[0]],
          { env: { ...process.env, DISPLAY: display.display } });
      },
    });
    assert.equal(code, 0, stderr);
    assert.equal(stdout, '');
    assert.equal(stderr, '');
    assert.deepEqual(await snapshot(), before);
  });

  test('a settings file that cannot be parsed is reported once and the program starts', async () => {
    const home = await makeHome();
    await writeSettings(home, {});
    await writeFile(join(home.settingsDir, 'settings.json'), '{ not json');
    const { stderr } = await startDirectly(home, display, { untilWindow: true });
    const lines = stderr.trim().split('\n').filter((line) => line.startsWith('settings: '));
    assert.equal(lines.length, 1, stderr);
    assert.match(lines[0], /^settings: .*settings\.json.* \(using defaults where needed\)$/);
  });
});

describe('the window and the bridge', () => {
  let app;
  before(async () => {
    app = await launch();
  });
  after(async () => {
    await app?.close();
  });

  test('the window and the page are titled Ordelin', async () => {
    const { browser } = app.instance;
    assert.equal(await browser.getTitle(), 'Ordelin');
    const id = await app.instance.windowId('Ordelin');
    assert.ok(id, 'an X window titled Ordelin');
    const { stdout } = await promisify(execFile)('xdotool', ['getwindowgeometry', id], {
      env: { ...process.env, DISPLAY: app.display.display },
    });
    assert.match(stdout, /Geometry: 1280x800/);
    assert.equal(await browser.execute(() => location.href), 'app://ordelin/index.html');
  });

  test('the window shows the program\'s icon, keeps its minimum size and is the launcher entry\'s', async () => {
    const id = await app.instance.windowId('Ordelin');
    const { stdout } = await promisify(execFile)('xprop', ['-id', id, '_NET_WM_ICON', 'WM_NORMAL_HINTS', 'WM_CLASS'], {
      env: { ...process.env, DISPLAY: app.display.display }, maxBuffer: 16 * 1024 * 1024,
    });
    // The icon at the size of a large icon, 48 px here.
    assert.match(stdout, /_NET_WM_ICON\(CARDINAL\) = \s*Icon \(48 x 48\)/);
    assert.match(stdout, /program specified minimum size: 900 by 600/);
    const entry = await readFile(fileURLToPath(new URL('../../data/com.quemarl.ordelin.desktop', import.meta.url)), 'utf8');
    const windowClass = /^StartupWMClass=(.*)$/m.exec(entry)[1];
    assert.match(stdout, new RegExp(`WM_CLASS\\(STRING\\) = "[^"]*", "${windowClass}"`));
  });

  test('the page calls real commands, and an unknown name is refused by name', async () => {
    assert.deepEqual(await app.instance.invoke('get_theme'), { ok: 'default' });
    assert.deepEqual(await app.instance.invoke('nope', {}), { err: 'Command nope not found' });
    // An argument of the wrong kind fails with the argument reader's text, as a plain string.
    const wrong = await app.instance.invoke('set_theme', { name: 7 });
    assert.ok(typeof wrong.err === 'string' && wrong.err.startsWith('invalid args `name` for command `set_theme`'), wrong.err);
  });

  test('framework commands outside the six grants are refused; granted events echo back', async () => {
    assert.deepEqual(await app.instance.invoke('shell:window|set_title', { title: 'x' }), {
      err: 'shell command shell:window|set_title is not allowed',
    });
    assert.deepEqual(await app.instance.invoke('shell:dialog|open', {}), {
      err: 'shell command shell:dialog|open is not allowed',
    });
    const delivered = await app.instance.browser.executeAsync((done) => {
      const seen = [];
      window.__ordelin
        .listen('e2e-ping', (event) => seen.push(event.payload))
        .then(async (stop) => {
          await window.__ordelin.emit('e2e-ping', { n: 1 });
          await new Promise((wait) => setTimeout(wait, 200));
          await stop();
          await window.__ordelin.emit('e2e-ping', { n: 2 });
          await new Promise((wait) => setTimeout(wait, 200));
          done(seen);
        }, (err) => done({ err }));
    });
    assert.deepEqual(delivered, [{ n: 1 }]);
  });

  test('channel messages reach the handler in their numbered order, and the handle goes at its end', async () => {
    const seen = await app.instance.browser.execute(() => {
      const bridge = window.__ordelin;
      const channel = new bridge.Channel();
      const got = [];
      channel.onmessage = (message) => got.push(message);
      const reference = JSON.stringify({ onEvent: channel });
      // Out of order, as the page may receive them: 1 waits for 0; the end waits for both.
      bridge.__channelMessage(channel.id, 1, { step: 'b' });
      bridge.__channelEnd(channel.id, 3);
      bridge.__channelMessage(channel.id, 0, { step: 'a' });
      const beforeLast = got.length;
      bridge.__channelMessage(channel.id, 2, { step: 'c' });
      bridge.__channelMessage(channel.id, 3, { step: 'after the end' });
      return { got, beforeLast, reference, id: channel.id };
    });
    assert.deepEqual(seen.got, [{ step: 'a' }, { step: 'b' }, { step: 'c' }]);
    assert.equal(seen.beforeLast, 2);
    assert.equal(seen.reference, JSON.stringify({ onEvent: `__CHANNEL__:${seen.id}` }));
  });

  test('a message that does not come through the page bridge runs nothing', async () => {
    const answer = await app.instance.browser.executeAsync((done) => {
      window.webkit.messageHandlers.ordelin
        .postMessage({ cmd: 'set_theme', args: { theme: 'neon' } })
        .then(done, (err) => done({ rejected: String(err) }));
    });
    assert.deepEqual(answer, { err: 'refused' });
    assert.deepEqual(await app.instance.invoke('get_theme'), { ok: 'default' });
  });

  test('the page never leaves its origin and runs no inline script', async () => {
    const { browser } = app.instance;
    await browser.execute(() => {
      location.href = 'http://127.0.0.1:9/elsewhere';
    });
    await sleep(500);
    assert.equal(await browser.execute(() => location.href), 'app://ordelin/index.html');
    assert.equal(await browser.execute(() => typeof window.__ordelin), 'object');
    const ran = await browser.executeAsync((done) => {
      const script = document.createElement('script');
      script.textContent = 'window.__inlineRan = true;';
      document.head.appendChild(script);
      setTimeout(() => done(window.__inlineRan === true), 100);
    });
    assert.equal(ran, false, 'the policy blocks inline scripts');
  });

  test('the web view profile lies in the local data folder and local storage survives a restart', async () => {
    await app.instance.browser.execute(() => localStorage.setItem('qd-e2e', 'kept'));
    const instance = await app.restart();
    assert.equal(await instance.browser.execute(() => localStorage.getItem('qd-e2e')), 'kept');
    assert.ok(existsSync(app.home.profileDir), 'profile under XDG_DATA_HOME');
    assert.ok(!existsSync(join(app.home.settingsDir, 'localstorage')), 'nothing of it in the settings folder');
  });
});

describe('the start-up colour', () => {
  let app;
  before(async () => {
    app = await launch({ settings: { theme: 'paper' } });
  });
  after(async () => {
    await app?.close();
  });

  test('the theme paper shows (247, 246, 243) behind a page that paints nothing', async () => {
    const { browser } = app.instance;
    const pageTheme = () =>
      waitFor(() => browser.execute(() => document.documentElement.dataset.theme ?? null), {
        timeoutMs: 20000,
        what: 'the page to apply a theme',
      });
    // The page waits at most 1.5 s for its theme and takes the default after that; a machine
    // that is slow to start the first page can miss it. A reload asks again, as a person would.
    if ((await pageTheme()) !== 'paper') {
      await browser.refresh();
      assert.equal(await pageTheme(), 'paper', 'the page applied the theme of the settings');
    }
    await browser.execute(() => {
      const style = document.createElement('style');
      // A colour scheme would have the canvas painted in the scheme's own colour: none here.
      style.textContent =
        'html { color-scheme: normal !important; } html, body { background: transparent !important; } ' +
        'body > * { display: none !important; }';
      document.head.appendChild(style);
    });
    let seen;
    await waitFor(async () => {
      seen = await app.instance.pixel(640, 400);
      return seen.join() === '247,246,243';
    }, { timeoutMs: 20000, what: () => `the colour (247, 246, 243) in place of (${seen})` });
    // The first shots can still show the page as it was drawn before the style came in.
    await sleep(1500);
    assert.deepEqual(await app.instance.pixel(640, 400), [247, 246, 243], 'the colour holds once the page is drawn again');
  });

  test('the page sets the window and web view colour through the two granted commands', async () => {
    assert.deepEqual(await app.instance.invoke('shell:webview|set_background_color', { color: [300, 0, 0, 255] }), {
      err: 'invalid args for shell command shell:webview|set_background_color: expected a color [r, g, b, a] of integers from 0 to 255',
    });
    await app.instance.browser.executeAsync((done) => {
      window.__ordelin.setBackgroundColor([11, 8, 32, 255]).then(done, done);
    });
    let seen;
    await waitFor(async () => {
      seen = await app.instance.pixel(640, 400);
      return seen.join() === '11,8,32';
    }, { timeoutMs: 20000, what: () => `the colour (11, 8, 32) in place of (${seen})` });
  });
});
