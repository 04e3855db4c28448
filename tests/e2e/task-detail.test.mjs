// One task made whole in the real window: its detail panel (dates, a custom status, the priority, a
// group, a deadline and a blocking task), three checklist items ticked and dragged, a note, then
// the board and the group layout; after a restart everything is as left, in the window and in the
// task's file.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { drag, launch, nextFrames, screenshotFolder, typeDateParts, waitFor, xkeys } from './lib.mjs';

const shots = await screenshotFolder('task-detail');

async function taskFile(app, id) {
  return JSON.parse(await readFile(join(app.home.settingsDir, 'tasks', `${id}.json`), 'utf8'));
}

async function ok(app, cmd, args) {
  const answer = await app.instance.invoke(cmd, args);
  assert.equal(answer.err, undefined, `${cmd} answers: ${answer.err}`);
  return answer.ok;
}

// Clicks the first `css` element whose trimmed text or accessible name is `text` (or begins with
// it, for a menu entry that also names its project or date), once there is one.
async function clickText(browser, css, text, { prefix = false } = {}) {
  await waitFor(
    () =>
      browser.execute(
        (selector, wanted, byPrefix) => {
          const matches = (value) => (byPrefix ? value?.startsWith(wanted) : value === wanted);
          const found = [...document.querySelectorAll(selector)].find(
            (element) => matches(element.getAttribute('aria-label')) || matches(element.textContent.trim()),
          );
          found?.click();
          return Boolean(found);
        },
        css,
        text,
        prefix,
      ),
    { what: `${css} named ${text}` },
  );
}

// The field table's value button under a label.
async function field(browser, label) {
  return browser.$(`//dt[normalize-space()="${label}"]/following-sibling::dd[1]//button`);
}

async function fieldText(browser, label) {
  return browser.execute(
    (wanted) =>
      [...document.querySelectorAll('dt')].find((term) => term.textContent.trim() === wanted)?.nextElementSibling
        ?.textContent.trim() ?? null,
    label,
  );
}

async function openField(browser, label) {
  const button = await field(browser, label);
  await button.waitForClickable({ timeout: 10000 });
  await button.click();
  await (await browser.$(`[role="dialog"][aria-label="${label}"]`)).waitForExist({ timeout: 5000 });
}

async function closePopover(browser) {
  await browser.keys('Escape');
  await nextFrames(browser);
}

async function checklistTexts(browser) {
  return browser.execute(() =>
    [...document.querySelectorAll('section[aria-label="Checklist"] input[type="checkbox"]')].map((box) => [
      box.getAttribute('aria-label'),
      box.checked,
    ]),
  );
}

const day = (offset) => {
  const date = new Date();
  date.setDate(date.getDate() + offset);
  return `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, '0')}-${String(date.getDate()).padStart(2, '0')}`;
};

describe('a task in full', () => {
  let app;
  let project;
  let task;
  let blocker;
  let deadline;
  const start = day(-3);

  before(async () => {
    app = await launch();
    await ok(app, 'needs_migration');
    // Made in the window, so that the frame shows the project's sections.
    const { browser } = app.instance;
    const newProject = await browser.$('button[aria-label="New project"]');
    await newProject.waitForClickable({ timeout: 30000 });
    await newProject.click();
    const name = await browser.$('input[aria-label="Project name"]');
    await name.waitForExist({ timeout: 5000 });
    await name.setValue('Launch');
    await browser.keys('Enter');
    await (await browser.$('//div[@aria-label="Launch sections"]')).waitForExist({ timeout: 15000 });
    project = await waitFor(async () => (await ok(app, 'list_projects')).find((p) => p.name === 'Launch'), {
      what: 'the project in the core',
    });
    deadline = await ok(app, 'create_deadline', {
      projectId: project.id,
      name: 'Beta',
      dateIso: `${day(20)}T00:00:00Z`,
      description: '',
    });
    blocker = await ok(app, 'create_task', { projectId: project.id, title: 'Order parts', startNow: false });
    task = await ok(app, 'create_task', { projectId: project.id, title: 'Build the prototype', startNow: false });
    await ok(app, 'create_task_group', { projectId: project.id, name: 'Hardware' });
    // A fresh start reads all of these at once.
    await app.restart();
  });
  after(async () => {
    await app?.close();
  });

  test('every part of the panel is set from the window', async () => {
    const { browser } = app.instance;
    await browser.execute(() => localStorage.removeItem('qd-tasks-layout'));
    const sections = await browser.$('//div[@aria-label="Launch sections"]//button[contains(., "Tasks")]');
    await sections.waitForClickable({ timeout: 30000 });
    await sections.click();
    await clickText(browser, '[data-task-id] button', 'Build the prototype');
    await (await browser.$('[data-testid="task-detail"]')).waitForExist({ timeout: 10000 });

    // Dates: the start three days ago, an end today, then back to doing so the board can finish it.
    await openField(browser, 'Dates');
    await clickText(browser, '[role="dialog"] button', 'Start now');
    await waitFor(async () => (await fieldText(browser, 'Dates')).startsWith('since'), { what: 'a start' });
    // The start day typed with real keys over today's, stored once Return says it is whole.
    const [year, month, date] = start.split('-');
    await typeDateParts(app, 'Start date', [month, date, year]);
    assert.equal((await taskFile(app, task.id)).startedAt.slice(0, 10), day(0), 'nothing stored while typing');
    await xkeys(app, 'key', 'Return');
    await waitFor(async () => (await taskFile(app, task.id)).startedAt.slice(0, 10) === start, {
      what: 'the typed start day in the file',
    });
    await clickText(browser, '[role="dialog"] button', 'End now');
    await waitFor(async () => (await fieldText(browser, 'Dates')).includes('\u2192'), { what: 'both dates' });
    await shots.take(browser, 'dates.png');
    await closePopover(browser);

    // A custom status keeps the dates; choosing Doing clears the end.
    await clickText(browser, 'button', 'Status: ', { prefix: true });
    await clickText(browser, '[role="dialog"] button', 'Doing');
    await clickText(browser, 'button', 'Status: ', { prefix: true });
    const newStatus = await browser.$('input[aria-label="New status name"]');
    await newStatus.waitForExist({ timeout: 5000 });
    await newStatus.setValue('Review');
    await browser.keys('Enter');
    await waitFor(async () => (await browser.$('button[aria-label="Status: Review"]')).isExisting(), {
      what: 'the custom status',
    });
    await closePopover(browser);

    await openField(browser, 'Priority');
    await clickText(browser, '[role="dialog"] button', 'High');
    await closePopover(browser);

    await openField(browser, 'Group');
    await clickText(browser, '[role="dialog"] button', 'No group');
    await clickText(browser, '[data-task-picker] button', 'Hardware');
    await waitFor(async () => (await fieldText(browser, 'Group')) === 'Hardware', { what: 'the group' });
    await closePopover(browser);

    await openField(browser, 'Deadline');
    await clickText(browser, '[role="dialog"] button', 'No deadline');
    await clickText(browser, '[data-task-picker] button', 'Beta', { prefix: true });
    await waitFor(async () => (await fieldText(browser, 'Deadline')) === 'Beta', { what: 'the deadline' });
    await closePopover(browser);

    await openField(browser, 'Waiting on');
    await clickText(browser, '[role="dialog"] button', 'Waits on…');
    await clickText(browser, '[data-task-picker] button', 'Order parts', { prefix: true });
    await waitFor(async () => (await fieldText(browser, 'Waiting on')) === '1', { what: 'the blocker' });
    await shots.take(browser, 'blockers.png');
    await closePopover(browser);

    // Three checklist items; tick the second, drag the first below the third.
    await clickText(browser, 'button', 'Add checklist item');
    const add = await browser.$('input[aria-label="Add checklist item"]');
    for (const text of ['Solder', 'Flash', 'Test']) {
      await add.setValue(text);
      await browser.keys('Enter');
      await waitFor(async () => (await checklistTexts(browser)).some(([t]) => t === text), { what: text });
    }
    await clickText(browser, 'input[type="checkbox"]', 'Flash');
    const handle = await browser.$('button[aria-label="Drag to reorder: Solder"]');
    const third = await browser.$('button[aria-label="Edit: Test"]');
    const at = await third.getLocation();
    const size = await third.getSize();
    await drag(browser, handle, { y: Math.round(at.y + size.height / 2) + 4 });
    await waitFor(async () => (await checklistTexts(browser)).map(([t]) => t).join() === 'Flash,Test,Solder', {
      what: () => 'the dragged item last',
    });

    await clickText(browser, 'button', 'Add note');
    await waitFor(() => browser.execute(() => document.activeElement?.closest('section[aria-label="Notes"] .ProseMirror') != null), {
      what: 'the new note to take the focus',
    });
    // One key at a time: the driver drops the second of two keys sent together.
    for (const key of 'Check the fan') await browser.keys(key);
    // Leaving the note saves it.
    await (await browser.$('section[aria-label="Notes"] h3')).click();
    await browser.execute(() => document.activeElement?.blur());
    await waitFor(async () => JSON.stringify(await ok(app, 'get_node_tree', { contextId: task.id, contextType: 'task' })).includes('Check the fan'), {
      what: 'the note in the core',
    });
    await shots.take(browser, 'panel.png');
  });

  test('the board finishes the task and the group layout shows it in its group', async () => {
    const { browser } = app.instance;
    await clickText(browser, '[role="group"][aria-label="Layout"] button', 'Board');
    const card = await browser.$('button[aria-label="Move Build the prototype"]');
    await card.waitForExist({ timeout: 10000 });
    const done = await browser.$('section[aria-label="Done"] [data-column="done"]');
    const at = await done.getLocation();
    const size = await done.getSize();
    await drag(browser, card, { x: Math.round(at.x + size.width / 2), y: Math.round(at.y + size.height / 2) });
    await waitFor(async () => (await taskFile(app, task.id)).doneAt, { what: 'the task done in its file' });
    await shots.take(browser, 'board.png');
    await app.instance.resize(900, 600);
    for (const theme of ['default', 'neon', 'paper']) {
      await browser.execute((name) => (document.documentElement.dataset.theme = name), theme);
      await shots.take(browser, `board-900x600-${theme}.png`);
    }
    await browser.execute(() => (document.documentElement.dataset.theme = 'default'));
    await app.instance.resize(1280, 800);

    await clickText(browser, '[role="group"][aria-label="Layout"] button', 'List');
    await clickText(browser, 'button', 'Filter');
    await clickText(browser, '[role="group"][aria-label="Show"] button', 'All 2');
    await clickText(browser, '[role="group"][aria-label="Group by"] button', 'Group');
    await closePopover(browser);
    const bucket = await browser.$('section[aria-label="Hardware"] [data-task-id]');
    await bucket.waitForExist({ timeout: 10000 });
    await shots.take(browser, 'groups.png');
  });

  test('after a restart everything is as left, and the file holds exactly those fields', async () => {
    const { browser } = await app.restart();
    const detail = await browser.$('[data-testid="task-detail"]');
    await detail.waitForExist({ timeout: 30000 });
    await waitFor(async () => (await fieldText(browser, 'Group')) === 'Hardware', { what: 'the group after a restart' });
    assert.equal(await fieldText(browser, 'Deadline'), 'Beta');
    assert.equal(await fieldText(browser, 'Priority'), 'High');
    assert.equal(await fieldText(browser, 'Waiting on'), '1');
    assert.deepEqual(await checklistTexts(browser), [
      ['Flash', true],
      ['Test', false],
      ['Solder', false],
    ]);
    await (await browser.$('button[aria-label="Status: Done"]')).waitForExist({ timeout: 5000 });

    const file = await taskFile(app, task.id);
    // The notes may live in the task's file or beside it; every other key is exactly these.
    assert.deepEqual(Object.keys(file).filter((key) => key !== 'nodes'), [
      'id',
      'projectId',
      'deadlineId',
      'groupId',
      'priority',
      'dependsOn',
      'title',
      'position',
      'checklist',
      'startedAt',
      'doneAt',
      'createdAt',
      'updatedAt',
    ]);
    assert.equal(file.projectId, project.id);
    assert.equal(file.deadlineId, deadline.id);
    assert.equal(file.priority, 'high');
    assert.deepEqual(file.dependsOn, [blocker.id]);
    assert.equal(file.title, 'Build the prototype');
    assert.deepEqual(
      file.checklist.map((item) => [item.text, item.done]),
      [
        ['Flash', true],
        ['Test', false],
        ['Solder', false],
      ],
    );
    assert.equal(file.startedAt.slice(0, 10), start, 'the start day chosen in the panel');
    assert.equal(file.doneAt.slice(0, 10), day(0), 'done on the board today');
    assert.equal(file.statusId, undefined, 'the board cleared the custom status');
    const notes = await ok(app, 'get_node_tree', { contextId: task.id, contextType: 'task' });
    assert.ok(JSON.stringify(notes).includes('Check the fan'), 'the note is kept');
    assert.ok(await browser.$('section[aria-label="Notes"]*=Check the fan').isExisting(), 'the note is shown');
  });
});
