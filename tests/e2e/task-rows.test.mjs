// The task list in the real window as a quick hand uses it: rows that leave on a click take no
// second one, and the 30-day chart keeps its labels apart, inside its card and of one size at the
// narrowest and the widest window.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, nextFrames, sleep, waitFor, waitForMainFrame } from './lib.mjs';

// Screenshots outlive the program's temporary HOME, so they can be looked at after the run.
const shots = await mkdtemp(join(tmpdir(), 'ordelin-task-rows-e2e-'));

async function listed(app) {
  const answer = await app.instance.invoke('list_tasks');
  assert.ok(Array.isArray(answer.ok), JSON.stringify(answer));
  return answer.ok;
}

async function ok(app, cmd, args) {
  const answer = await app.instance.invoke(cmd, args);
  assert.ok(!('err' in answer), `${cmd}: ${answer.err}`);
  return answer.ok;
}

// Titles of the task rows on screen, top to bottom.
const rowTitles = (browser) =>
  browser.execute(() => Array.from(document.querySelectorAll('[data-task-id]')).map((row) => row.querySelector('button.truncate')?.textContent));

// A project with the given tasks (the first `done` of them finished), made through the core; the
// page is loaded again to show them, and the project's tasks opened.
async function projectWithTasks(app, name, titles, done = 0) {
  const project = await ok(app, 'create_project', { name });
  for (const [i, title] of titles.entries()) {
    const task = await ok(app, 'create_task', { projectId: project.id, title, startNow: false });
    if (i < done) await ok(app, 'set_task_builtin_status', { id: task.id, status: 'done' });
  }
  const { browser } = app.instance;
  await browser.execute(() => location.reload());
  await waitForMainFrame(browser);
  const entry = await browser.$(`nav button[aria-label^="${name}"]`);
  await entry.waitForClickable({ timeout: 15000 });
  await entry.click();
  const tasks = await browser.$(`//div[@aria-label="${name} sections"]//button[contains(., "Tasks")]`);
  await tasks.waitForClickable({ timeout: 15000 });
  await tasks.click();
  await waitFor(async () => (await rowTitles(browser)).length === titles.length - done, { what: `the open rows` });
  return project;
}

// The middle of an element, in the window's coordinates.
async function centre(browser, selector) {
  const box = await browser.execute((css) => {
    const rect = document.querySelector(css)?.getBoundingClientRect();
    return rect ? { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 } : null;
  }, selector);
  assert.ok(box, `found ${selector}`);
  return { x: Math.round(box.x), y: Math.round(box.y) };
}

// `count` presses and releases at one resting place, as quickly as a hand does them.
async function quickClicks(browser, at, count) {
  let chain = browser.action('pointer', { parameters: { pointerType: 'mouse' } }).move({ x: at.x, y: at.y }).pause(100);
  for (let i = 0; i < count; i++) chain = chain.down().pause(30).up().pause(70);
  await chain.perform();
}

describe('rows that leave on a click', () => {
  let app;
  before(async () => {
    app = await launch();
    await waitForMainFrame(app.instance.browser);
  });
  after(async () => {
    await app?.close();
  });

  test('five quick clicks on one done circle mark one task done', async () => {
    const titles = ['One', 'Two', 'Three', 'Four', 'Five', 'Six'];
    await projectWithTasks(app, 'Clicks', titles);
    const { browser } = app.instance;
    await quickClicks(browser, await centre(browser, 'button[aria-label="Mark One done"]'), 5);
    await waitFor(async () => !(await rowTitles(browser)).includes('One'), { what: 'One to leave the open list' });
    // Give any further change time to reach the core and the screen.
    await sleep(1500);
    const done = (await listed(app)).filter((task) => task.doneAt).map((task) => task.title);
    assert.deepEqual(done, ['One']);
    assert.deepEqual(await rowTitles(browser), titles.slice(1));
  });

  test('two quick clicks on a bin delete one task', async () => {
    const titles = ['Two', 'Three', 'Four'];
    const project = await projectWithTasks(app, 'Bins', titles);
    const { browser } = app.instance;
    await quickClicks(browser, await centre(browser, 'button[aria-label="Delete Two"]'), 2);
    await waitFor(async () => !(await rowTitles(browser)).includes('Two'), { what: 'Two to leave the list' });
    await sleep(1500);
    const left = (await listed(app)).filter((task) => task.projectId === project.id).map((task) => task.title);
    assert.deepEqual(left, ['Three', 'Four']);
    // The pointer moves onto the row now under it: that row takes a click again.
    const at = await centre(browser, 'button[aria-label="Mark Three done"]');
    await browser.action('pointer', { parameters: { pointerType: 'mouse' } }).move({ x: at.x + 3, y: at.y - 2 }).pause(100).down().pause(30).up().perform();
    await waitFor(async () => (await listed(app)).find((task) => task.projectId === project.id && task.title === 'Three')?.doneAt, {
      what: 'Three to be done in the core',
    });
  });
});

describe('a row full of chips', () => {
  let app;
  before(async () => {
    app = await launch();
    await waitForMainFrame(app.instance.browser);
  });
  after(async () => {
    await app?.close();
  });

  test('beside the open detail keeps a readable title, its chips giving way inside the column', async () => {
    const title = 'Write the quarterly report for the board';
    const project = await projectWithTasks(app, 'Chips', [title, 'Gather the figures']);
    const [task, blocker] = (await listed(app)).filter((t) => t.projectId === project.id);
    const due = await ok(app, 'create_deadline', { projectId: project.id, name: 'Board', dateIso: '2030-01-15', description: '' });
    await ok(app, 'set_task_priority', { id: task.id, priority: 'urgent' });
    await ok(app, 'set_task_deadline', { id: task.id, deadlineId: due.id });
    await ok(app, 'add_task_dependency', { id: task.id, blockerId: blocker.id });
    await ok(app, 'add_checklist_item', { taskId: task.id, text: 'Draft' });
    const { browser } = app.instance;
    await browser.execute(() => location.reload());
    await waitForMainFrame(browser);
    await app.instance.resize(1280, 800);
    await waitFor(() => browser.execute((id) => document.querySelector(`[data-task-id="${id}"] button.truncate`) !== null, task.id), {
      timeoutMs: 15000,
      what: 'the row',
    });
    await browser.execute((id) => document.querySelector(`[data-task-id="${id}"] button.truncate`).click(), task.id);
    await waitFor(() => browser.execute((id) => document.querySelector(`[data-task-id="${id}"] [aria-label^="Checklist"]`) !== null, task.id), {
      timeoutMs: 15000,
      what: 'the checklist chip',
    });
    await nextFrames(browser);
    const row = await browser.execute((id) => {
      const element = document.querySelector(`[data-task-id="${id}"]`);
      const box = element.getBoundingClientRect();
      const inside = [...element.children].every((part) => part.getBoundingClientRect().right <= box.right + 0.5);
      return { title: element.querySelector('button.truncate').getBoundingClientRect().width, inside };
    }, task.id);
    await app.instance.screenshot(join(shots, 'row-with-chips.png'));
    assert.ok(row.title >= 96, `the title ${row.title} px wide`);
    assert.ok(row.inside, 'nothing of the row past its right edge');
  });
});

describe('the 30-day chart', () => {
  let app;
  before(async () => {
    app = await launch();
    await waitForMainFrame(app.instance.browser);
  });
  after(async () => {
    await app?.close();
  });

  // Every label of the chart's axes (drawn text or page text) with its box, its font size and
  // whether it is shown.
  const chartLabels = (browser) =>
    browser.execute(() => {
      const section = [...document.querySelectorAll('section')].find((s) => s.querySelector('h3')?.textContent === 'Last 30 days');
      const card = section.getBoundingClientRect();
      const labels = [...section.querySelectorAll('svg text, [data-day-label], [data-value-label]')].map((element) => {
        const rect = element.getBoundingClientRect();
        const style = getComputedStyle(element);
        return {
          text: element.textContent,
          day: /[^\d]/.test(element.textContent),
          shown: style.visibility !== 'hidden',
          left: rect.left,
          right: rect.right,
          top: rect.top,
          bottom: rect.bottom,
          fontSize: style.fontSize,
        };
      });
      return { card: { left: card.left, right: card.right, top: card.top, bottom: card.bottom }, labels };
    });

  test('keeps its labels apart, inside its card and of one size at 900 and at 1,600 px', async (t) => {
    const titles = Array.from({ length: 8 }, (_, i) => `Chart task ${i + 1}`);
    await projectWithTasks(app, 'Chart', titles, 3);
    const { browser } = app.instance;
    await (await browser.$('button*=Filter')).click();
    const toggle = await browser.$('button=30-day chart');
    await toggle.waitForClickable({ timeout: 5000 });
    await toggle.click();
    await browser.keys('Escape');
    await (await browser.$('h3=Last 30 days')).waitForExist({ timeout: 5000 });

    const sizes = new Set();
    for (const [width, height] of [
      [900, 600],
      [1600, 1000],
    ]) {
      await app.instance.resize(width, height);
      await sleep(300);
      const { card, labels } = await chartLabels(browser);
      const shown = labels.filter((label) => label.shown);
      const days = shown.filter((label) => label.day).sort((a, b) => a.left - b.left);
      assert.ok(days.length >= 2, `at ${width} px the first and the last day are labelled: ${JSON.stringify(days)}`);
      for (const label of shown) {
        assert.ok(label.left >= card.left && label.right <= card.right, `at ${width} px "${label.text}" stays inside the card`);
        assert.ok(label.top >= card.top && label.bottom <= card.bottom, `at ${width} px "${label.text}" stays inside the card`);
        sizes.add(label.fontSize);
      }
      for (let i = 1; i < days.length; i++) {
        assert.ok(days[i].left > days[i - 1].right, `at ${width} px "${days[i - 1].text}" and "${days[i].text}" do not overlap`);
      }
      const values = shown.filter((label) => !label.day);
      for (const value of values) {
        for (const day of days) {
          const apart = value.bottom <= day.top || day.bottom <= value.top || value.right <= day.left || day.right <= value.left;
          assert.ok(apart, `at ${width} px the value ${value.text} and the day ${day.text} do not overlap`);
        }
      }
      await nextFrames(browser);
      await sleep(500);
      const file = await app.instance.screenshot(join(shots, `chart-${width}.png`));
      t.diagnostic(`screenshot: ${file}`);
    }
    assert.equal(sizes.size, 1, `every label of the chart has one size at both widths: ${[...sizes]}`);
  });
});
