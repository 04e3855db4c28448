// Deadlines and reminders in the real window, in one program start and one restart: a deadline
// and a reminder made from their screens (their times typed into the engine's own date fields),
// both edited in the side pane, the deadline marked done, the reminder dismissed and restored, a
// reminder set in a wiki page followed back to its page, and what the restarted program and the
// record files hold afterwards.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { dateFieldText, launch, openProjectSection, reloadToMainFrame, sleep, typeDateParts, waitFor, xkeys } from './lib.mjs';

const run = promisify(execFile);
const SHOTS = process.env.ORDELIN_E2E_SHOTS;

async function shot(app, name) {
  if (SHOTS) await app.instance.screenshot(join(SHOTS, name));
}

async function clickButton(browser, name) {
  const button = await browser.$(`//button[@aria-label="${name}" or normalize-space()="${name}"]`);
  await button.waitForClickable({ timeout: 15000 });
  await button.click();
}

async function readRecords(app, kind) {
  const root = app.home.home;
  const { stdout } = await run('find', [root, '-path', `*/${kind}/*.json`, '-type', 'f']);
  const files = stdout.split('\n').filter(Boolean);
  return Promise.all(files.map(async (file) => JSON.parse(await readFile(file, 'utf8'))));
}

describe('deadlines and reminders in the window', () => {
  let app;
  const ids = {};
  before(async () => {
    app = await launch();
    await app.instance.resize(1280, 800);
  });
  after(async () => {
    await app?.close();
  });

  test('made, edited, done and restored from their screens, followed to their source, kept over a restart', async () => {
    const { browser } = app.instance;
    await clickButton(browser, 'New project');
    const name = await browser.$('input[aria-label="Project name"]');
    await name.waitForExist({ timeout: 5000 });
    await name.setValue('Apollo');
    await browser.keys('Enter');
    await clickButton(browser, 'Add section');
    const switchOn = await browser.$('//div[@aria-label="Sections in Apollo"]//label[contains(., "Deadlines")]//input');
    await switchOn.waitForClickable({ timeout: 10000 });
    await switchOn.click();
    await browser.keys('Escape');
    // A wiki page, made in the wiki, that a reminder will point back to.
    const wiki = await browser.$('//div[@aria-label="Apollo sections"]//button[contains(., "Wiki")]');
    await wiki.waitForClickable({ timeout: 15000 });
    await wiki.click();
    await clickButton(browser, 'New page');
    const pageTitle = await browser.$('input[aria-label="Page title…"]');
    await pageTitle.waitForExist({ timeout: 5000 });
    await pageTitle.setValue('Venue');
    await browser.keys('Enter');
    await waitFor(async () => (await browser.execute(() => document.querySelector('h1')?.textContent)) === 'Venue', {
      what: 'the new wiki page',
    });
    const section = await browser.$('//div[@aria-label="Apollo sections"]//button[contains(., "Deadlines")]');
    await section.waitForClickable({ timeout: 15000 });
    await section.click();
    await (await browser.$('//*[normalize-space()="No deadlines yet"]')).waitForExist({ timeout: 15000 });
    ids.project = (await app.instance.invoke('list_projects')).ok[0].id;
    // A reminder set in a wiki page, as the page's editor files it.
    ids.page = (await app.instance.invoke('list_wiki_pages', { projectId: ids.project })).ok[0].id;
    const fromWiki = await app.instance.invoke('create_reminder', {
      projectId: ids.project,
      nodeId: 'n1',
      contextId: ids.page,
      contextType: 'wiki',
      message: 'Check the venue',
      triggerAtIso: '2031-07-01T09:00:00.000Z',
    });
    ids.wikiReminder = fromWiki.ok.id;

    // A deadline from the create panel, its day typed into the date field; Return adds it.
    await clickButton(browser, 'New deadline');
    const deadlineName = await browser.$('input[aria-label="Deadline name"]');
    await deadlineName.waitForExist({ timeout: 5000 });
    await deadlineName.setValue('Launch');
    await typeDateParts(app, 'Deadline date', ['05', '04', '2031']);
    await shot(app, 'deadline-create.png');
    assert.equal(await dateFieldText(browser, 'Deadline date'), '05/04/2031');
    await xkeys(app, 'key', 'Return');
    await (await browser.$('button[aria-label="Launch"]')).waitForExist({ timeout: 10000 });
    await waitFor(() => browser.execute(() => document.querySelector('[data-testid="create-panel"]') === null), { what: 'the panel to close' });

    // Edited in the pane, then marked done.
    await (await browser.$('button[aria-label="Launch"]')).click();
    const paneName = await browser.$('input[aria-label="Name"]');
    await paneName.waitForExist({ timeout: 5000 });
    await paneName.setValue('Launch day');
    // Tab from the name into the date, and a new day typed over the stored one.
    await xkeys(app, 'key', 'Tab');
    assert.equal(await browser.execute(() => document.activeElement?.closest('[data-date-field]')?.dataset.dateField ?? null), 'Date');
    await typeDateParts(app, 'Date', ['06', '12', '2031'], { focused: true });
    assert.equal(await dateFieldText(browser, 'Date'), '06/12/2031');
    await clickButton(browser, 'Save');
    await waitFor(async () => !(await browser.$('//button[normalize-space()="Save"]').isExisting()), { what: 'the save to land' });
    const launchFile = (await readRecords(app, 'deadlines')).find((d) => d.name === 'Launch day');
    assert.equal(launchFile?.date.slice(0, 10), '2031-06-12', 'the typed day in the record file');
    await shot(app, 'deadline-pane.png');
    await clickButton(browser, 'Mark done');
    await (await browser.$('//button[normalize-space()="Reopen"]')).waitForExist({ timeout: 10000 });
    await (await browser.$('//button[contains(., "Done (1)")]')).waitForExist({ timeout: 10000 });

    // A reminder from its screen, its time typed into the date-time input.
    await (await browser.$('//nav//button[contains(., "Reminders")] | //button[normalize-space()="Reminders"]')).click();
    // The rail read the reminders at start; the one made here reads them again.
    await clickButton(browser, 'New reminder');
    const message = await browser.$('input[aria-label="Reminder message"]');
    await message.waitForExist({ timeout: 5000 });
    await message.setValue('Book the hall');
    await typeDateParts(app, 'Reminder time', ['06', '01', '2031', '8', '15', 'a']);
    assert.equal(await dateFieldText(browser, 'Reminder time'), '06/01/2031, 08:15 AM');
    await (await browser.$('select[aria-label="Project"]')).selectByVisibleText('Apollo');
    await message.click();
    await browser.keys('Enter');
    await (await browser.$('button[aria-label="Book the hall"]')).waitForExist({ timeout: 10000 });
    const made = (await app.instance.invoke('list_reminders')).ok.find((r) => r.message === 'Book the hall');
    ids.reminder = made.id;
    const expectedTime = await browser.execute(() => new Date(2031, 5, 1, 8, 15).toISOString());
    assert.equal(Date.parse(made.triggerAt), Date.parse(expectedTime));
    assert.equal(made.projectId, ids.project);

    // Edited in the pane (the time untouched), dismissed and restored.
    await (await browser.$('button[aria-label="Book the hall"]')).click();
    const paneMessage = await browser.$('input[aria-label="Message"]');
    await paneMessage.waitForExist({ timeout: 5000 });
    await paneMessage.setValue('Book the big hall');
    await clickButton(browser, 'Save');
    await (await browser.$('button[aria-label="Book the big hall"]')).waitForExist({ timeout: 10000 });
    await shot(app, 'reminder-pane.png');
    await clickButton(browser, 'Mark done');
    await (await browser.$('//button[normalize-space()="Restore"]')).waitForExist({ timeout: 10000 });
    // Two clicks at one place within the double-click time are one double click, whose second
    // click the pane does not take: the user comes back a moment later.
    await sleep(800);
    await clickButton(browser, 'Restore');
    await (await browser.$('//button[normalize-space()="Mark done"]')).waitForExist({ timeout: 10000 });

    // The reminder set in the wiki page leads back to that page.
    await (await browser.$('button[aria-label="Check the venue"]')).waitForClickable({ timeout: 15000 });
    await (await browser.$('button[aria-label="Check the venue"]')).click();
    await shot(app, 'reminder-source.png');
    await clickButton(browser, 'Go to source');
    await waitFor(async () => (await browser.execute(() => document.querySelector('h1')?.textContent)) === 'Venue', {
      timeoutMs: 15000,
      what: 'the wiki page of the reminder',
    });

    await app.restart();
    const after = app.instance;
    const deadlines = (await after.invoke('list_deadlines', { projectId: ids.project })).ok;
    assert.deepEqual(
      deadlines.map((d) => [d.name, d.date.slice(0, 10), d.done]),
      [['Launch day', '2031-06-12', true]],
    );
    const reminders = (await after.invoke('list_reminders')).ok;
    const kept = reminders.find((r) => r.id === ids.reminder);
    assert.equal(kept.message, 'Book the big hall');
    assert.equal(kept.dismissed, false);
    assert.equal(kept.triggerAt, made.triggerAt, 'the untouched time is the stored text');

    const reminderFiles = await readRecords(app, 'reminders');
    const file = reminderFiles.find((r) => r.id === ids.reminder);
    assert.deepEqual(file, { ...made, message: 'Book the big hall' });
    const wikiFile = reminderFiles.find((r) => r.id === ids.wikiReminder);
    assert.deepEqual([wikiFile.contextType, wikiFile.contextId, wikiFile.nodeId], ['wiki', ids.page, 'n1']);
    const deadlineFiles = await readRecords(app, 'deadlines');
    assert.deepEqual(deadlineFiles, deadlines);
  });

  test('a long list draws some of its cards, and Tab and the search reach the ones past them', async () => {
    const { browser } = app.instance;
    const project = (await app.instance.invoke('create_project', { name: 'Long' })).ok;
    const count = 400;
    const name = (i) => `Long ${String(i).padStart(3, '0')}`;
    for (let at = 1; at <= count; at += 50) {
      await browser.executeAsync(
        (projectId, first, last, done) => {
          const calls = [];
          for (let i = first; i <= last; i++) {
            const day = new Date(Date.UTC(2031, 0, 1) + i * 86400000).toISOString().slice(0, 10);
            calls.push(
              window.__ordelin.invoke('create_deadline', {
                projectId,
                name: `Long ${String(i).padStart(3, '0')}`,
                dateIso: day,
                description: '',
              }),
            );
          }
          Promise.all(calls).then(() => done(), (err) => done(String(err)));
        },
        project.id,
        at,
        Math.min(count, at + 49),
      );
    }
    await app.instance.invoke('set_project_sections', { id: project.id, sections: ['deadlines'] });
    await reloadToMainFrame(app);
    await openProjectSection(browser, 'Long', 'Deadlines');
    await (await browser.$(`button[aria-label="${name(1)}"]`)).waitForExist({ timeout: 15000 });
    const drawn = () => browser.execute(() => document.querySelectorAll('[data-testid="screen-deadlines"] button[aria-pressed]').length);
    assert.ok((await drawn()) < count / 2, `only some of the ${count} cards are drawn, not ${await drawn()}`);

    // Tab from the first card walks the cards in their order, far past the rows drawn at first.
    await browser.execute((label) => document.querySelector(`button[aria-label="${label}"]`).focus(), name(1));
    const steps = 150;
    await xkeys(app, 'key', '--delay', '40', ...Array(steps).fill('Tab'));
    await waitFor(() => browser.execute(() => document.activeElement?.getAttribute('aria-label')).then((label) => label === name(1 + steps)), {
      what: `the focus on ${name(1 + steps)}`,
    });
    await xkeys(app, 'key', '--delay', '40', 'shift+Tab', 'shift+Tab');
    await waitFor(() => browser.execute(() => document.activeElement?.getAttribute('aria-label')).then((label) => label === name(steps - 1)), {
      what: `the focus back on ${name(steps - 1)}`,
    });
    await shot(app, 'deadlines-long-tabbed.png');

    // The header's search finds the last card, which was never drawn.
    await (await browser.$('button[title="Search"][aria-label="Search"]')).click();
    const field = await browser.$('input[aria-label="Search deadlines…"]');
    await field.waitForExist({ timeout: 5000 });
    await field.setValue(name(count));
    await (await browser.$(`button[aria-label="${name(count)}"]`)).waitForExist({ timeout: 5000 });
    assert.equal(await drawn(), 1);
  });
});
