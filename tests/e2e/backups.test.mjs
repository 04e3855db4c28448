// Backups in the real window, in one journey over a fresh data folder: make a backup from the
// settings' backups tab, change a task, restore the backup (the page starts again), and see the
// old task and the sidebar's last-backup note. On the way a backup is renamed in place, and quick
// double clicks on Delete, Restore and Confirm act once.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readdir } from 'node:fs/promises';
import { join } from 'node:path';
import { clickNamed, launch, screenshotFolder, sleep, waitFor, waitForMainFrame } from './lib.mjs';

const TASK = 'Write the launch notes';
const LATER = 'Added after the backup';

const shots = await screenshotFolder('backups', 300);

const backupsText = (browser) =>
  browser.execute(() => document.querySelector('section[aria-labelledby="settings-backups-existing"]')?.textContent ?? '');
const rowNames = (browser) =>
  browser.execute(() => [...document.querySelectorAll('ul[aria-label="Backups"] > li')].map((li) => li.getAttribute('aria-label')));
const noteText = (browser) => browser.execute(() => document.querySelector('[title="Last backup"]')?.textContent ?? null);
const taskRows = (browser) =>
  browser.execute(() =>
    [...document.querySelectorAll('[data-task-id]')].map((row) => row.querySelector('button.truncate')?.textContent),
  );

async function openBackupsTab(browser) {
  await clickNamed(browser, 'nav[aria-label="Main"] button', 'Settings', { prefix: true });
  await waitFor(() => browser.execute(() => document.querySelector('header h1')?.textContent === 'Settings'), {
    what: 'the settings section',
  });
  await clickNamed(browser, 'nav[aria-label="Settings"] button', 'Backups');
  await waitFor(
    async () => {
      const text = await backupsText(browser);
      return text.startsWith('Existing backups') && !text.includes('Loading…');
    },
    { what: 'the backups tab with its list' },
  );
}

async function openTasks(browser) {
  await (await browser.$('//*[@role="group" and @aria-label="Personal"]//button[starts-with(@aria-label, "Tasks")]')).click();
  await (await browser.$('input[aria-label="Add a task — Enter to save"]')).waitForExist({ timeout: 15000 });
}

async function addTask(browser, title) {
  const add = await browser.$('input[aria-label="Add a task — Enter to save"]');
  await add.setValue(title);
  await browser.keys('Enter');
  await waitFor(async () => (await taskRows(browser)).includes(title), { what: `the row ${title}` });
}

// The row's own icon button.
const rowButton = (browser, filename, name) =>
  browser.$(`//ul[@aria-label="Backups"]/li[@aria-label="${filename}"]//button[@aria-label="${name}"]`);
const confirmBars = (browser) =>
  browser.execute(() => document.querySelectorAll('[role="group"][aria-label="Confirmation"]').length);

describe('backups in the window', () => {
  let app;
  before(async () => {
    app = await launch();
  });
  after(async () => {
    await app?.close();
    console.log(`screenshots in ${shots.folder}`);
  });

  test('make a backup, change a task, restore the backup and see the old task and the note', async () => {
    const { browser } = app.instance;
    await waitForMainFrame(browser);
    await waitFor(async () => (await noteText(browser)) === 'never backed up', {
      what: 'the note "never backed up"',
    });

    await openTasks(browser);
    await addTask(browser, TASK);

    // A first backup, and a second one a second later that a double click deletes once.
    await openBackupsTab(browser);
    assert.match(await backupsText(browser), /No backups yet\./);
    for (let made = 1; made <= 2; made += 1) {
      if (made === 2) await sleep(1100);
      await clickNamed(browser, 'button', 'Create Backup');
      await waitFor(async () => (await rowNames(browser)).length === made, { timeoutMs: 20000, what: `backup ${made}` });
    }
    // The sidebar's note says so at once, without a reload.
    await waitFor(async () => (await noteText(browser))?.startsWith('backed up ') ?? false, {
      what: () => 'the note "backed up …" after the backup',
    });
    const created = await browser.execute(() => document.querySelector('[role="status"]')?.textContent ?? '');
    assert.match(created, /^Created backup-\d{8}-\d{6}\.zip$/);
    const [newer, older] = await rowNames(browser);
    assert.equal(created, `Created ${newer}`);

    for (const [width, height] of [[1280, 800], [900, 600]]) {
      await app.instance.resize(width, height);
      for (const theme of ['default', 'neon', 'paper']) {
        await browser.execute((name) => (document.documentElement.dataset.theme = name), theme);
        await shots.take(browser, `backups-${width}x${height}-${theme}.png`);
      }
    }
    await browser.execute(() => (document.documentElement.dataset.theme = 'default'));

    await (await rowButton(browser, newer, 'Delete')).doubleClick();
    assert.equal(await confirmBars(browser), 1);
    await (await rowButton(browser, older, 'Restore')).click();
    assert.equal(await confirmBars(browser), 1, 'one bar at a time');
    assert.match(await backupsText(browser), /This wipes current data and restores this backup\. The app will reset\./);
    await shots.take(browser, 'backups-restore-bar.png');
    await (await rowButton(browser, newer, 'Delete')).click();
    await (await browser.$('button=Confirm')).doubleClick();
    await waitFor(async () => (await rowNames(browser)).join() === older, { what: 'the newer backup deleted' });
    const left = await app.instance.invoke('list_backups');
    assert.deepEqual(left.ok.map((b) => b.filename), [older], 'the double click deleted one backup');

    // Renamed in place: the field starts without ".zip", Enter commits once.
    await (await rowButton(browser, older, 'Rename')).click();
    const field = await browser.$('input[aria-label="New name"]');
    await field.waitForExist({ timeout: 5000 });
    assert.equal(await field.getValue(), older.replace(/\.zip$/, ''));
    assert.equal(await browser.execute(() => document.activeElement?.getAttribute('aria-label')), 'New name');
    // Typed over the selection (WebDriver's own clearing would leave the field, which commits).
    await browser.keys(['Control', 'a']);
    await browser.keys('  before the change ');
    await shots.take(browser, 'backups-rename.png');
    await browser.keys('Enter');
    const renamed = 'before the change.zip';
    await waitFor(async () => (await rowNames(browser)).join() === renamed, { what: 'the renamed backup' });
    assert.deepEqual((await app.instance.invoke('list_backups')).ok.map((b) => b.filename), [renamed]);
    assert.equal(await browser.execute(() => document.querySelector('[role="alert"]')?.textContent ?? null), null);

    // Change the task after the backup: done, and another one beside it.
    await openTasks(browser);
    await (await browser.$(`button[aria-label="Mark ${TASK} done"]`)).click();
    await waitFor(async () => !(await taskRows(browser)).includes(TASK), { what: 'the task done' });
    await addTask(browser, LATER);

    // Restore: the page starts again once, over the old data.
    await openBackupsTab(browser);
    await browser.execute(() => (window.__beforeRestore = true));
    await (await rowButton(browser, renamed, 'Restore')).doubleClick();
    await (await browser.$('button=Confirm')).doubleClick();
    await waitFor(() => browser.execute(() => window.__beforeRestore === undefined && document.readyState === 'complete'), {
      timeoutMs: 20000,
      what: 'the page to start again',
    });
    await waitForMainFrame(browser);
    const tasks = (await app.instance.invoke('list_tasks')).ok;
    assert.deepEqual(tasks.map((t) => [t.title, t.doneAt ?? '']), [[TASK, '']]);
    await openTasks(browser);
    await waitFor(async () => (await taskRows(browser)).join() === TASK, { what: 'the old task back, open' });

    // The note names the day the backup was made, as the page writes that day.
    const backups = (await app.instance.invoke('list_backups')).ok;
    assert.deepEqual(backups.map((b) => b.filename), [renamed]);
    const day = await browser.execute((text) => {
      const [y, m, d] = text.slice(0, 10).split('-').map(Number);
      return new Date(y, m - 1, d).toLocaleDateString(undefined, { month: 'short', day: 'numeric', year: 'numeric' });
    }, backups[0].createdAt);
    await waitFor(async () => (await noteText(browser)) === `backed up ${day}`, {
      what: () => `the note "backed up ${day}"`,
    });
    await shots.take(browser, 'after-restore.png');
    // The data folder holds what the backup held, beside the settings file it kept.
    assert.ok((await readdir(app.home.settingsDir)).includes('settings.json'));
    const taskFiles = (await readdir(join(app.home.settingsDir, 'tasks'))).filter((name) => name.endsWith('.json'));
    assert.equal(taskFiles.length, 1);
  });
});
