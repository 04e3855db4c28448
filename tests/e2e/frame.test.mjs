// The front end's frame in the real window: boot through the migration gate, an old data folder
// upgraded on screen, the rail and the themes, the palette, and settings that survive a restart.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { clickNamed, endProcess, launch, makeHome, screenshotFolder, startDisplay, startProgram, waitFor, waitForMainFrame, writeSettings } from './lib.mjs';

const DONE_TEXT = 'Your data store has been migrated to the latest version.';

const shots = await screenshotFolder('frame', 1000);

// The frame opens only once the data check answers, so every test of the frame needs it.
async function assertDataCheckAnswers(instance) {
  const answer = await instance.invoke('needs_migration');
  assert.equal(answer.err, undefined, `needs_migration answers: ${answer.err}`);
}

const headerTitle = (browser) => browser.execute(() => document.querySelector('header h1')?.textContent ?? null);

// Records every text the migration screen's card shows, from as early as the page lets a test in.
async function recordMigrationTexts(browser) {
  await browser.execute(() => {
    window.__seenStatus = [];
    const note = () => {
      const card = document.querySelector('.fixed.inset-0 [role="status"]');
      const text = card?.textContent ?? null;
      if (text && window.__seenStatus.at(-1) !== text) window.__seenStatus.push(text);
    };
    note();
    new MutationObserver(note).observe(document.body, { subtree: true, childList: true, characterData: true });
  });
}

describe('boot on a fresh data folder', () => {
  let app;
  before(async () => {
    app = await launch();
  });
  after(async () => {
    await app?.close();
  });

  test('passes the migration screen and opens the main frame', async (t) => {
    const { browser } = app.instance;
    await recordMigrationTexts(browser);
    await assertDataCheckAnswers(app.instance);
    await waitForMainFrame(browser, 15000);
    const seen = await browser.execute(() => window.__seenStatus);
    // A fresh folder sends only start and done; the page may have drawn the first before we looked.
    assert.ok(seen.includes(DONE_TEXT), `the done text was shown: ${JSON.stringify(seen)}`);
    assert.ok(seen.every((text) => ['Checking your data…', DONE_TEXT].includes(text)), JSON.stringify(seen));
    assert.equal(await headerTitle(browser), 'Overview');
    assert.equal(await browser.execute(() => document.documentElement.dataset.theme), 'default');
  });

  test('switches sections from the rail and themes from the settings, and paints the window', async (t) => {
    const { browser } = app.instance;
    await assertDataCheckAnswers(app.instance);
    await waitForMainFrame(browser, 15000);
    await clickNamed(browser, 'nav[aria-label="Main"] button', 'Tasks');
    await waitFor(async () => (await headerTitle(browser)) === 'Tasks', { what: 'the tasks section' });
    await clickNamed(browser, 'nav[aria-label="Main"] button', 'Reminders');
    await waitFor(async () => (await headerTitle(browser)) === 'Reminders', { what: 'the reminders section' });
    await clickNamed(browser, 'nav[aria-label="Main"] button', 'Settings');
    await waitFor(async () => (await headerTitle(browser)) === 'Settings', { what: 'the settings section' });
    await clickNamed(browser, 'nav[aria-label="Settings"] button', 'Appearance');

    for (const [theme, label, colour] of [
      ['neon', 'Neon', [11, 8, 32]],
      ['paper', 'Paper', [247, 246, 243]],
      ['default', 'Default', [19, 19, 21]],
    ]) {
      await browser.execute((value) => document.querySelector(`input[type="radio"][value="${value}"]`).click(), theme);
      await waitFor(() => browser.execute(() => document.documentElement.dataset.theme).then((t) => t === theme), {
        what: `the ${label} theme`,
      });
      // The page takes the theme at once and saves it after: the core may answer a moment later.
      await waitFor(async () => (await app.instance.invoke('get_theme')).ok === theme, { what: `the ${label} theme saved` });
      await waitFor(async () => JSON.stringify(await app.instance.pixel(600, 790)) === JSON.stringify(colour), {
        what: `the ${label} background at the foot of the window`,
      });
      await shots.take(browser, `settings-${theme}.png`);
    }
    console.log(`screenshots in ${shots.folder}`);
  });

  test('opens the palette with Ctrl+K and closes it with Escape', async (t) => {
    const { browser } = app.instance;
    await assertDataCheckAnswers(app.instance);
    const palette = () =>
      browser.execute(() => document.querySelector('input[placeholder^="Switch project, or search"]') !== null);
    await browser.keys(['Control', 'k']);
    await waitFor(palette, { what: 'the palette' });
    assert.equal(await browser.execute(() => document.activeElement?.getAttribute('placeholder')),
      'Switch project, or search pages, meetings, deadlines…');
    const groups = await browser.execute(() =>
      [...document.querySelectorAll('[cmdk-group-heading]')].map((heading) => heading.textContent),
    );
    assert.deepEqual(groups, ['Actions']);
    await browser.keys(['Escape']);
    await waitFor(async () => !(await palette()), { what: 'the palette to close' });
    await browser.keys(['Control', 'k']);
    await waitFor(palette, { what: 'the palette again' });
    await browser.keys(['Control', 'k']);
    await waitFor(async () => !(await palette()), { what: 'Ctrl+K to close it' });
  });
});

describe('boot on a data folder of an older version', () => {
  let home;
  let display;
  let instance;
  let dataDir;

  before(async () => {
    home = await makeHome();
    dataDir = join(home.home, 'old-data');
    // Data version 10: three steps are pending (explicit priorities, foreign deadlines, task order).
    await writeSettings(home, { jsonDataDir: dataDir, dataVersion: 10 });
    const files = {
      'p1/project.json': { id: 'p1', name: 'Legacy', createdAt: '2023-01-01T00:00:00Z', updatedAt: '2023-01-01T00:00:00Z' },
      'tasks/t1.json': { id: 't1', projectId: 'p1', priority: 'High', title: 'Old task', createdAt: '2023-01-02T00:00:00Z', updatedAt: '2023-01-02T00:00:00Z' },
      'tasks/t2.json': { id: 't2', projectId: '', title: 'Loose task', createdAt: '2023-01-03T00:00:00Z', updatedAt: '2023-01-03T00:00:00Z' },
    };
    // Enough tasks that each step takes a while on any machine: the page draws every state it
    // holds for longer than a frame, and a run over three files can end within one.
    for (let n = 3; n <= 400; n += 1) {
      files[`tasks/t${n}.json`] = { id: `t${n}`, projectId: 'p1', title: `Task ${n}`, createdAt: '2023-01-04T00:00:00Z', updatedAt: '2023-01-04T00:00:00Z' };
    }
    for (const [relative, record] of Object.entries(files)) {
      await mkdir(join(dataDir, relative, '..'), { recursive: true });
      await writeFile(join(dataDir, relative), JSON.stringify(record));
    }
    display = await startDisplay();
    instance = await startProgram(home, display);
  });
  after(async () => {
    await instance?.stop();
    await endProcess(display?.pid);
    if (home) await rm(home.home, { recursive: true, force: true });
  });

  test('shows the upgrade and its outcome, then the main frame over the upgraded data', async (t) => {
    const { browser } = instance;
    await recordMigrationTexts(browser);
    await assertDataCheckAnswers(instance);
    await waitForMainFrame(browser, 60000);
    const seen = await browser.execute(() => window.__seenStatus);
    assert.ok(seen.includes(DONE_TEXT), `the done text was shown: ${JSON.stringify(seen)}`);
    const progress = seen.filter((text) => text.startsWith('Updating data format ('));
    // React may draw two quick steps as one, but the upgrade is seen on screen.
    assert.ok(progress.length > 0, `a progress line was shown: ${JSON.stringify(seen)}`);
    const order = progress.map((text) => Number(/\((\d) of 3\)/.exec(text)?.[1]));
    assert.deepEqual(order, [...order].sort(), `progress in order: ${JSON.stringify(seen)}`);
    assert.ok(seen.indexOf(DONE_TEXT) === seen.length - 1, JSON.stringify(seen));

    const settings = JSON.parse(await readFile(join(home.settingsDir, 'settings.json'), 'utf8'));
    assert.equal(settings.dataVersion, 13);
    const task = JSON.parse(await readFile(join(dataDir, 'tasks/t1.json'), 'utf8'));
    assert.equal(task.priority, 'none');
    assert.equal(typeof task.position, 'number');
    assert.ok((await readdir(dataDir)).includes('_backup'), 'a safety backup was made first');

    await waitFor(
      () => browser.execute(() => document.querySelector('nav[aria-label="Main"]').textContent.includes('Legacy')),
      { what: 'the migrated project in the rail' },
    );
    await shots.take(browser, 'after-migration.png');
  });
});

describe('settings survive a restart', () => {
  let app;
  before(async () => {
    app = await launch();
  });
  after(async () => {
    await app?.close();
  });

  async function openSettings(browser) {
    await waitForMainFrame(browser, 15000);
    await clickNamed(browser, 'nav[aria-label="Main"] button', 'Settings');
    await waitFor(async () => (await headerTitle(browser)) === 'Settings', { what: 'the settings section' });
  }

  const dueInputs = (browser) =>
    browser.execute(() =>
      [...document.querySelectorAll('input[type="number"]')].map((input) => [input.getAttribute('aria-label'), input.value, input.disabled]),
    );

  test('changes the due windows and the theme, and finds both again after a restart', async (t) => {
    let { browser } = app.instance;
    await assertDataCheckAnswers(app.instance);
    await openSettings(browser);
    await waitFor(async () => (await dueInputs(browser)).every(([, , disabled]) => !disabled), {
      what: 'the saved windows',
    });
    const reminders = await browser.$('input[aria-label="Reminders"]');
    await reminders.setValue('3');
    const deadlines = await browser.$('input[aria-label="Deadlines"]');
    await deadlines.setValue('14');
    await browser.execute(() =>
      [...document.querySelectorAll('section[aria-labelledby="settings-due-windows"] button')]
        .find((button) => button.textContent === 'Save')
        .click(),
    );
    await waitFor(
      () => browser.execute(() => document.querySelector('section[aria-labelledby="settings-due-windows"]').textContent.includes('Saved.')),
      { what: 'the due windows saved' },
    );
    assert.deepEqual(await app.instance.invoke('get_due_windows'), { ok: { reminderDays: 3, deadlineDays: 14 } });

    await clickNamed(browser, 'nav[aria-label="Settings"] button', 'Appearance');
    await browser.execute(() => document.querySelector('input[type="radio"][value="paper"]').click());
    await waitFor(async () => (await app.instance.invoke('get_theme')).ok === 'paper', { what: 'the theme saved' });

    const instance = await app.restart();
    browser = instance.browser;
    await waitForMainFrame(browser, 15000);
    assert.equal(await browser.execute(() => document.documentElement.dataset.theme), 'paper');
    // The selection is remembered too: the program reopens on the settings.
    await waitFor(async () => (await headerTitle(browser)) === 'Settings', { what: 'the settings again' });
    await waitFor(async () => JSON.stringify(await dueInputs(browser)) === JSON.stringify([
      ['Reminders', '3', false],
      ['Deadlines', '14', false],
    ]), { what: 'the saved windows after the restart' });
    // The core paints the window from the saved theme before the page does.
    await waitFor(async () => JSON.stringify(await instance.pixel(600, 790)) === '[247,246,243]', {
      what: 'the paper background after the restart',
    });
    await shots.take(browser, 'after-restart-paper.png');
  });
});
