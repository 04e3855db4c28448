// The whole program in the real window, as a new user meets it: a first start over an empty home
// folder (the data check, then the frame), the demonstration data seeded from the settings, a tour
// of every screen a person can reach (a project's home and sections, the tasks as list, board and
// groups with one task open, a wiki page, a meeting note, a topic with a thread open, the people,
// the stand-ups, the deadlines; the overview, the tasks and the reminders; every settings tab), a
// backup and its restore, and a restart with everything kept. Each screen is saved as a screenshot
// in the folder the run names, so a person can look through them.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { clickNamed, launch, nextFrames, openNewSection, screenshotFolder, waitFor, waitForMainFrame } from './lib.mjs';

const PROJECT = 'Pellowyn Rider App';
const SETTINGS_TABS = ['Configuration', 'Appearance', 'Integrations', 'Files', 'Data', 'Backups'];
const AFTER_BACKUP = 'Made after the backup';

const shots = await screenshotFolder('journey', 400);

const headerTitle = (browser) => browser.execute(() => document.querySelector('header h1')?.textContent ?? null);
const mainText = (browser) => browser.execute(() => document.querySelector('main')?.textContent ?? document.body.textContent);
const exists = (browser, css) => browser.execute((selector) => document.querySelector(selector) !== null, css);

// Clicks what `css` finds first, through the page (a click the driver aims may land on an overlay
// that is just leaving), once there is one.
async function clickFirst(browser, css) {
  await waitFor(
    () =>
      browser.execute((selector) => {
        const found = document.querySelector(selector);
        found?.click();
        return found !== null;
      }, css),
    { what: `something at ${css} to click` },
  );
}

async function openGlobal(browser, label) {
  await clickNamed(browser, 'nav[aria-label="Main"] button', label, { prefix: true });
  await waitFor(async () => (await headerTitle(browser)) === label, { what: `the ${label} screen` });
}

async function openSection(browser, label) {
  await clickNamed(browser, `div[aria-label="${PROJECT} sections"] button`, label, { prefix: true });
  await waitFor(
    () =>
      browser.execute(
        (name) => document.querySelector('nav[aria-label="Main"] [aria-current="page"]')?.textContent?.startsWith(name) ?? false,
        label,
      ),
    { what: `the ${label} section selected` },
  );
}

// Waits until the screen shows `text` and has nothing left loading, then saves it as `name`.
async function screen(browser, name, text) {
  await waitFor(
    async () => {
      const shown = await mainText(browser);
      return shown.includes(text) && !shown.includes('Loading…');
    },
    { timeoutMs: 15000, what: `the ${name} screen showing "${text}"` },
  );
  await shots.take(browser, `${name}.png`);
}

async function openSettingsTab(browser, tab) {
  await clickNamed(browser, 'nav[aria-label="Settings"] button', tab);
  await waitFor(
    () =>
      browser.execute(
        (name) => document.querySelector('nav[aria-label="Settings"] [aria-current="page"], nav[aria-label="Settings"] [aria-selected="true"]')?.textContent?.includes(name) ?? false,
        tab,
      ),
    { what: `the ${tab} tab selected` },
  );
}

describe('the whole program in the window', () => {
  let app;
  const ids = {};
  before(async () => {
    app = await launch();
  });
  after(async () => {
    await app?.close();
    console.log(`screenshots in ${shots.folder}`);
  });

  test('a first start, the demonstration data and every screen', async () => {
    const { browser } = app.instance;
    // The migration screen: over an empty folder it only checks the data and says it is done.
    await browser.execute(() => {
      window.__seenStatus = [];
      const note = () => {
        const text = document.querySelector('.fixed.inset-0 [role="status"]')?.textContent ?? null;
        if (text && window.__seenStatus.at(-1) !== text) window.__seenStatus.push(text);
      };
      note();
      new MutationObserver(note).observe(document.body, { subtree: true, childList: true, characterData: true });
    });
    const check = await app.instance.invoke('needs_migration');
    assert.equal(check.err, undefined, `needs_migration answers: ${check.err}`);
    await waitForMainFrame(browser);
    const seen = await browser.execute(() => window.__seenStatus);
    assert.ok(seen.includes('Your data store has been migrated to the latest version.'), JSON.stringify(seen));
    assert.equal(await headerTitle(browser), 'Overview');
    await shots.take(browser, 'first-start.png');

    await openGlobal(browser, 'Settings');
    await openSettingsTab(browser, 'Data');
    await clickNamed(browser, 'button', 'Seed Demo Project');
    await waitFor(async () => (await mainText(browser)).includes('Demo project seeded!'), { timeoutMs: 30000, what: 'the seeded line' });
    const projects = (await app.instance.invoke('list_projects')).ok;
    ids.project = projects.find((p) => p.name === PROJECT).id;

    // The project's own screens.
    await clickNamed(browser, 'nav[aria-label="Main"] button', PROJECT, { prefix: true });
    await waitFor(() => exists(browser, `div[aria-label="${PROJECT} sections"]`), { what: 'the project sections' });
    await openSection(browser, 'Home');
    await screen(browser, 'home', PROJECT);

    await openSection(browser, 'Tasks');
    const tasks = (await app.instance.invoke('list_tasks')).ok.filter((t) => t.projectId === ids.project && !t.doneAt);
    await screen(browser, 'tasks-list', tasks[0].title);
    await clickNamed(browser, '[role="group"][aria-label="Layout"] button', 'Board');
    await waitFor(() => exists(browser, '[data-column]'), { what: 'the board' });
    await screen(browser, 'tasks-board', tasks[0].title);
    await clickNamed(browser, '[role="group"][aria-label="Layout"] button', 'List');
    await clickNamed(browser, 'button', 'Filter');
    await clickNamed(browser, '[role="group"][aria-label="Group by"] button', 'Group');
    await browser.keys('Escape');
    await waitFor(() => exists(browser, 'section[aria-label] [data-task-id]'), { what: 'the tasks in their groups' });
    await shots.take(browser, 'tasks-groups.png');
    await clickNamed(browser, '[data-task-id] button', tasks[0].title);
    await waitFor(() => exists(browser, '[data-testid="task-detail"]'), { what: 'the task detail' });
    await screen(browser, 'task-detail', 'Notes');
    await browser.keys('Escape');

    await openSection(browser, 'Wiki');
    const pages = (await app.instance.invoke('list_wiki_pages', { projectId: ids.project })).ok;
    await clickNamed(browser, 'li[role="treeitem"] button', pages[0].title);
    await waitFor(async () => (await browser.execute(() => document.querySelector('article h1')?.textContent ?? null)) === pages[0].title, {
      what: 'the wiki page open',
    });
    await screen(browser, 'wiki-page', pages[0].title);

    await openSection(browser, 'Meetings');
    const notes = (await app.instance.invoke('list_meetings', { projectId: ids.project })).ok;
    await clickNamed(browser, 'button', notes[0].title, { prefix: true });
    await waitFor(() => exists(browser, '[data-testid="meeting-view"]'), { what: 'the meeting note open' });
    await screen(browser, 'meeting-note', notes[0].title);

    await openSection(browser, 'Topics');
    const topics = (await app.instance.invoke('list_topics', { projectId: ids.project })).ok;
    const withThread = [];
    for (const topic of topics) {
      if ((await app.instance.invoke('list_threads', { topicId: topic.id })).ok.length > 0) withThread.push(topic);
    }
    await clickNamed(browser, 'button', withThread[0].name, { prefix: true });
    await clickFirst(browser, '[data-testid="thread-preview"]');
    await waitFor(() => exists(browser, '[data-testid="overlay-panel"] [data-testid="message-composer"]'), { what: 'the thread open' });
    await screen(browser, 'topic-thread', withThread[0].name);
    await clickFirst(browser, '[data-testid="overlay-scrim"]');
    await waitFor(async () => !(await exists(browser, '[data-testid="overlay-panel"]')), { what: 'the thread closed' });

    await openSection(browser, 'Actors');
    const people = (await app.instance.invoke('list_actors', { projectId: ids.project })).ok;
    await screen(browser, 'people', people[0].name);

    await openSection(browser, 'Deadlines');
    const deadlines = (await app.instance.invoke('list_deadlines', { projectId: ids.project })).ok;
    await screen(browser, 'deadlines', deadlines.find((d) => !d.done).name);

    // Stand-ups are not among the demo project's sections: switched on, then today's written.
    await openNewSection(browser, PROJECT, 'Standups', "No standups yet \u2014 write today's.");
    await shots.take(browser, 'standups.png');

    // The personal screens.
    await openGlobal(browser, 'Overview');
    await screen(browser, 'overview', PROJECT);
    await openGlobal(browser, 'Tasks');
    await screen(browser, 'all-tasks', tasks[0].title);
    await openGlobal(browser, 'Reminders');
    await shots.take(browser, 'reminders.png');
    await openGlobal(browser, 'Settings');
    for (const tab of SETTINGS_TABS) {
      await openSettingsTab(browser, tab);
      await nextFrames(browser);
      await shots.take(browser, `settings-${tab.toLowerCase()}.png`);
    }
    // No screen on the way was a stand-in.
    assert.equal(await exists(browser, '[data-testid="placeholder"]'), false);
  });

  test('a backup and its restore, then a restart with everything kept', async () => {
    const { browser } = app.instance;
    await openSettingsTab(browser, 'Backups');
    await clickNamed(browser, 'button', 'Create Backup');
    await waitFor(async () => (await app.instance.invoke('list_backups')).ok.length === 1, { timeoutMs: 20000, what: 'the backup made' });
    const [backup] = (await app.instance.invoke('list_backups')).ok;
    await waitFor(() => exists(browser, `ul[aria-label="Backups"] > li[aria-label="${backup.filename}"]`), { what: 'the backup listed' });
    const before = (await app.instance.invoke('list_tasks')).ok.length;

    const made = await app.instance.invoke('create_task', { projectId: ids.project, title: AFTER_BACKUP, startNow: false });
    assert.equal(made.err, undefined, `create_task answers: ${made.err}`);
    assert.equal((await app.instance.invoke('list_tasks')).ok.length, before + 1);

    await browser.execute(() => (window.__beforeRestore = true));
    await clickNamed(browser, `ul[aria-label="Backups"] > li[aria-label="${backup.filename}"] button`, 'Restore');
    await clickNamed(browser, 'button', 'Confirm');
    await waitFor(() => browser.execute(() => window.__beforeRestore === undefined && document.readyState === 'complete'), {
      timeoutMs: 20000,
      what: 'the page to start again',
    });
    await waitForMainFrame(browser);
    const restored = (await app.instance.invoke('list_tasks')).ok;
    assert.equal(restored.length, before);
    assert.equal(restored.some((t) => t.title === AFTER_BACKUP), false, 'the task made after the backup is gone');
    await shots.take(browser, 'after-restore.png');

    const { browser: again } = await app.restart();
    await waitForMainFrame(again);
    assert.equal((await app.instance.invoke('list_tasks')).ok.length, before);
    const projects = (await app.instance.invoke('list_projects')).ok.map((p) => p.name);
    assert.ok(projects.includes(PROJECT), `the projects after a restart: ${projects}`);
    await clickNamed(again, 'nav[aria-label="Main"] button', PROJECT, { prefix: true });
    await waitFor(() => exists(again, `div[aria-label="${PROJECT} sections"]`), { what: 'the project sections after a restart' });
    await shots.take(again, 'after-restart.png');
  });
});
