// Meetings in the real window, in one program start and one restart: a note made for today from
// the header, one block written in it, its title changed; and what the restarted program and the
// note's record file hold afterwards.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createProject, focusedEditor, launchReady, openNewSection, recordOf, screenshotFolder, type, waitFor } from './lib.mjs';

const WIDTH = 1280;
const HEIGHT = 800;

async function heading(browser) {
  return browser.execute(() => document.querySelector('[data-testid="meeting-view"] h1')?.textContent ?? null);
}

const localToday = () => {
  const now = new Date();
  const pad = (n) => String(n).padStart(2, '0');
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
};

describe('meetings in the window', () => {
  let app;
  const ids = {};
  before(async () => {
    app = await launchReady({ size: { width: WIDTH, height: HEIGHT } });
  });
  after(async () => {
    await app?.close();
  });

  test("a note for today, written in and renamed", async () => {
    const { browser } = app.instance;
    await createProject(browser, 'Atlas');
    // A new project shows only its wiki: the section is switched on first.
    await openNewSection(browser, 'Atlas', 'Meetings', 'No meetings yet');

    await (await browser.$('button[aria-label="New meeting"]')).click();
    const title = await browser.$('input[aria-label="Meeting title"]');
    await title.waitForExist({ timeout: 5000 });
    await title.setValue('Kickoff');
    await browser.keys('Enter');
    await waitFor(async () => (await heading(browser)) === 'Kickoff', { what: 'the new note open' });
    ids.project = (await app.instance.invoke('list_projects')).ok[0].id;
    const notes = (await app.instance.invoke('list_meetings', { projectId: ids.project })).ok;
    ids.note = notes[0].id;
    assert.equal(notes[0].date.slice(0, 10), localToday());

    // The new note opens with the caret in its first block.
    await waitFor(() => focusedEditor(browser), { what: 'the block focused' });
    await type(browser, 'Agenda first');
    await (await browser.$('[data-testid="meeting-view"] h1')).click();
    await waitFor(() => browser.execute(() => document.activeElement?.matches('[data-testid="meeting-view"] input') ?? false), {
      what: 'the title field focused',
    });
    await browser.keys(['End']);
    await type(browser, ' call');
    await browser.keys('Enter');
    await waitFor(async () => (await heading(browser)) === 'Kickoff call', { what: 'the new title' });

    const shots = await screenshotFolder('meetings');
    await app.instance.resize(900, 600);
    for (const theme of ['default', 'neon', 'paper']) {
      await browser.execute((n) => {
        document.documentElement.dataset.theme = n;
      }, theme);
      console.log(`screenshot: ${await shots.take(browser, `note-${theme}.png`)}`);
    }
    await browser.execute(() => {
      document.documentElement.dataset.theme = 'default';
    });
    await app.instance.resize(WIDTH, HEIGHT);
  });

  test('after a restart the note is as left, and its file holds it', async () => {
    const { browser } = await app.restart();
    await app.instance.resize(WIDTH, HEIGHT);
    await waitFor(async () => (await heading(browser)) === 'Kickoff call', { timeoutMs: 20000, what: 'the note open again' });
    await waitFor(async () => (await browser.execute(() => document.querySelector('[data-testid="meeting-view"] .ProseMirror')?.textContent ?? '')) === 'Agenda first', {
      what: 'the block shown',
    });
    assert.equal(await browser.execute(() => document.querySelector('section[aria-label="Today"]') !== null), true);
    const note = await recordOf(app.home.settingsDir, ids.note);
    assert.equal(note.title, 'Kickoff call');
    assert.equal(String(note.date).slice(0, 10), localToday());
    assert.match(JSON.stringify(note.nodes), /Agenda first/);
  });
});
