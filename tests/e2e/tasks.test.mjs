// Tasks in the real window over a fresh data folder: a project, three tasks, a drag and a status
// change, and what the restarted program and the task files hold afterwards.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { createProject, drag, launchReady, waitFor } from './lib.mjs';

const TITLES = ['First', 'Second', 'Third'];

async function taskFiles(app) {
  const folder = join(app.home.settingsDir, 'tasks');
  const names = (await readdir(folder)).filter((name) => name.endsWith('.json'));
  const tasks = await Promise.all(names.map(async (name) => JSON.parse(await readFile(join(folder, name), 'utf8'))));
  return Object.fromEntries(tasks.map((task) => [task.title, task]));
}

async function listed(app) {
  const answer = await app.instance.invoke('list_tasks');
  assert.ok(Array.isArray(answer.ok), JSON.stringify(answer));
  return answer.ok;
}

// Titles of the task rows on screen, top to bottom.
async function rowTitles(browser) {
  return browser.execute(() =>
    Array.from(document.querySelectorAll('[data-task-id]')).map((row) => row.querySelector('button.truncate')?.textContent),
  );
}

async function openProjectTasks(browser, name) {
  const row = await browser.$(`//div[@aria-label="${name} sections"]//button[contains(., "Tasks")]`);
  await row.waitForClickable({ timeout: 15000 });
  await row.click();
  await (await browser.$('input[aria-label="Add a task — Enter to save"]')).waitForExist({ timeout: 15000 });
}

describe('tasks in the window', () => {
  let app;
  before(async () => {
    // Without the data check the page never gets past its blocking message.
    app = await launchReady();
  });
  after(async () => {
    await app?.close();
  });

  test('a new project gets three tasks, the third dragged to the top and one marked done', async (t) => {
    const { browser } = app.instance;
    await createProject(browser, 'Launch');
    await openProjectTasks(browser, 'Launch');

    const add = await browser.$('input[aria-label="Add a task — Enter to save"]');
    for (const title of TITLES) {
      await add.setValue(title);
      await browser.keys('Enter');
      await waitFor(async () => (await rowTitles(browser)).includes(title), { what: `the row ${title}` });
    }
    assert.deepEqual(await rowTitles(browser), TITLES);

    const handle = await browser.$('button[aria-label="Reorder Third"]');
    const firstRow = await browser.$('//*[@data-task-id]//button[normalize-space()="First"]');
    const to = await firstRow.getLocation();
    const toSize = await firstRow.getSize();
    await drag(browser, handle, { y: Math.round(to.y + toSize.height / 2) - 4 });
    await waitFor(async () => (await rowTitles(browser)).join() === 'Third,First,Second', {
      what: 'the dragged row on top',
    });
    await waitFor(async () => (await listed(app)).map((t) => t.title).join() === 'Third,First,Second', {
      what: 'the core to hold the new order',
    });

    await (await browser.$('button[aria-label="Mark Second done"]')).click();
    await waitFor(async () => (await listed(app)).find((t) => t.title === 'Second')?.doneAt, {
      what: 'Second to be done in the core',
    });
    // The open view hides done tasks.
    await waitFor(async () => (await rowTitles(browser)).join() === 'Third,First', { what: 'Second to leave the list' });
  });

  test('after a restart the order and the state are as left, in the window and in the files', async (t) => {
    const { browser } = await app.restart();
    const add = await browser.$('input[aria-label="Add a task — Enter to save"]');
    // The navigation is kept in the web view's storage; open the tasks again only if it is not.
    if (!(await add.isExisting().catch(() => false))) {
      await (await browser.$('//div[@aria-label="Launch sections"]')).waitForExist({ timeout: 30000 }).catch(async () => {
        await (await browser.$('button[aria-label^="Launch"]')).click();
      });
      await openProjectTasks(browser, 'Launch');
    }
    await waitFor(async () => (await rowTitles(browser)).join() === 'Third,First', {
      timeoutMs: 30000,
      what: 'the open tasks in their order',
    });
    await (await browser.$('button*=Filter')).click();
    const doneView = await browser.$('button=Done 1');
    await doneView.waitForClickable({ timeout: 5000 });
    await doneView.click();
    await waitFor(async () => (await rowTitles(browser)).join() === 'Second', { what: 'the done task in the done view' });

    const list = await listed(app);
    assert.deepEqual(list.map((t) => t.title), ['Third', 'First', 'Second']);

    // Created at 1024, 2048 and 3072; a move before the first task puts Third 1024 below it.
    const files = await taskFiles(app);
    assert.deepEqual(
      TITLES.map((title) => [title, files[title].position]),
      [
        ['First', 1024],
        ['Second', 2048],
        ['Third', 0],
      ],
    );
    const projectId = files.First.projectId;
    assert.ok(projectId, 'the tasks belong to the project');
    for (const title of TITLES) assert.equal(files[title].projectId, projectId);
    assert.ok(files.Second.doneAt, 'Second is done in its file');
    assert.ok(files.Second.startedAt, 'marking done also starts it');
    assert.equal(files.First.doneAt, undefined);
  });
});
