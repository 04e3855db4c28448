// Topics in the real window, in one program start and one restart: a topic made from the header,
// its description written in the editor, a thread started with two messages posted and one of
// them deleted, the topic closed with a resolution and opened again; and what the restarted
// program and the record files hold afterwards. Screenshots of the topic with its open thread are
// taken at the smallest window in each theme.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createProject, launchReady, openNewSection, openProjectSection, recordOf, reloadToMainFrame, screenshotFolder, type, waitFor } from './lib.mjs';

const WIDTH = 1280;
const HEIGHT = 800;
const THEMES = ['default', 'neon', 'paper'];

async function heading(browser) {
  return browser.execute(() => document.querySelector('[data-testid="topic-detail"] h1')?.textContent ?? null);
}

async function messageTexts(browser) {
  return browser.execute(() =>
    Array.from(document.querySelectorAll('[data-testid="message-list"] [data-testid="message-body"]')).map((m) => m.textContent),
  );
}

async function focusIn(browser, selector) {
  await waitFor(() => browser.execute((css) => document.activeElement?.closest(css) !== null, selector), {
    what: `the focus in ${selector}`,
  });
}

// The one file named `{id}.json` under the folder, at any depth.
describe('topics in the window', () => {
  let app;
  const ids = {};
  before(async () => {
    app = await launchReady({ size: { width: WIDTH, height: HEIGHT } });
  });
  after(async () => {
    await app?.close();
  });

  test('a topic with a description, a thread of messages, closed with a resolution and reopened', async () => {
    const { browser } = app.instance;
    await createProject(browser, 'Atlas');
    // A new project shows only its wiki: the section is switched on first.
    await openNewSection(browser, 'Atlas', 'Topics', 'No topics yet');

    await (await browser.$('button[aria-label="New topic"]')).click();
    const topicName = await browser.$('input[aria-label="Topic name"]');
    await topicName.waitForExist({ timeout: 5000 });
    await topicName.setValue('Pricing model');
    await browser.keys('Enter');
    await waitFor(async () => (await heading(browser)) === 'Pricing model', { what: 'the new topic open' });
    // The create panel slides away over the detail: a click while it is there lands on it.
    await waitFor(() => browser.execute(() => document.querySelector('[data-testid="create-panel"]') === null), { what: 'the panel to close' });
    ids.project = (await app.instance.invoke('list_projects')).ok[0].id;
    ids.topic = (await app.instance.invoke('list_topics', { projectId: ids.project })).ok[0].id;

    await (await browser.$('[data-testid="topic-description"] .ProseMirror')).click();
    await focusIn(browser, '[data-testid="topic-description"]');
    await type(browser, 'Seats or usage');
    // Leaving the description saves it.
    await (await browser.$('//h2[normalize-space()="Threads"]')).click();
    await waitFor(
      async () => JSON.stringify((await app.instance.invoke('get_topic', { id: ids.topic })).ok.descriptionNodes ?? null).includes('Seats or usage'),
      { what: 'the description in the core' },
    );

    await (await browser.$('button[aria-label="New thread"]')).click();
    const threadName = await browser.$('input[aria-label="Thread name"]');
    await threadName.waitForExist({ timeout: 5000 });
    await threadName.setValue('Options');
    await browser.keys('Enter');
    await (await browser.$('[data-testid="overlay-panel"]')).waitForExist({ timeout: 10000 });
    await (await browser.$('[data-testid="message-composer"] .ProseMirror')).click();
    await focusIn(browser, '[data-testid="message-composer"]');
    await type(browser, 'First idea');
    await browser.keys('Enter');
    await waitFor(async () => (await messageTexts(browser)).length === 1, { what: 'the first message' });
    await type(browser, 'Second idea');
    await browser.keys('Enter');
    let seen = [];
    await waitFor(async () => JSON.stringify((seen = await messageTexts(browser))) === JSON.stringify(['First idea', 'Second idea']), {
      what: () => `two messages, seen ${JSON.stringify(seen)}`,
    });

    const shots = await screenshotFolder('topics');
    await app.instance.resize(900, 600);
    for (const theme of THEMES) {
      await browser.execute((name) => {
        document.documentElement.dataset.theme = name;
      }, theme);
      console.log(`screenshot: ${await shots.take(browser, `thread-${theme}.png`)}`);
    }
    await browser.execute(() => {
      document.documentElement.dataset.theme = 'default';
    });
    await app.instance.resize(WIDTH, HEIGHT);

    const first = await browser.$('//li[@data-message][1]');
    await first.moveTo();
    await (await first.$('button[aria-label="Delete message"]')).click();
    await waitFor(async () => JSON.stringify((seen = await messageTexts(browser))) === JSON.stringify(['Second idea']), {
      what: () => `one message left, seen ${JSON.stringify(seen)}`,
    });
    await (await browser.$('[data-testid="overlay-scrim"]')).click();
    await waitFor(async () => !(await browser.$('[data-testid="overlay-panel"]').isExisting()), { what: 'the thread panel closed' });

    const resolution = await browser.$('textarea[aria-label="Resolution"]');
    await resolution.click();
    await type(browser, 'Per seat');
    await (await browser.$('button[aria-label="Open \u2014 close this topic"]')).click();
    await (await browser.$('button[aria-label="Closed \u2014 reopen this topic"]')).waitForExist({ timeout: 5000 });
    await waitFor(async () => (await app.instance.invoke('get_topic', { id: ids.topic })).ok.state === 'closed', { what: 'the topic closed in the core' });
    await (await browser.$('button[aria-label="Closed \u2014 reopen this topic"]')).click();
    await waitFor(async () => (await app.instance.invoke('get_topic', { id: ids.topic })).ok.state === 'open', { what: 'the topic open again in the core' });
  });

  test('after a restart the topic is as left, and its records hold what was written', async () => {
    const { browser } = await app.restart();
    await app.instance.resize(WIDTH, HEIGHT);
    await waitFor(async () => (await heading(browser)) === 'Pricing model', { timeoutMs: 20000, what: 'the topic open again' });
    await waitFor(async () => (await browser.execute(() => document.querySelector('[data-testid="topic-description"]')?.textContent ?? '')).includes('Seats or usage'), {
      what: 'the description shown',
    });
    assert.equal(await browser.execute(() => document.querySelector('textarea[aria-label="Resolution"]').value), 'Per seat');
    const preview = await browser.$('[data-testid="thread-preview"]');
    await preview.waitForExist({ timeout: 10000 });
    // The preview's lines are cut to the pane's width, which the driver's visible text leaves out.
    const previewText = await browser.execute(() => document.querySelector('[data-testid="thread-preview"]').textContent);
    assert.match(previewText, /Second idea$/);
    assert.doesNotMatch(previewText, /First idea/);

    const folder = app.home.settingsDir;
    const topic = await recordOf(folder, ids.topic);
    assert.equal(topic.name, 'Pricing model');
    assert.equal(topic.state, 'open');
    assert.equal(topic.resolution, 'Per seat');
    assert.equal(JSON.stringify(topic.descriptionNodes ?? topic.description_nodes ?? null).includes('Seats or usage'), true, JSON.stringify(topic));
    const threads = (await app.instance.invoke('list_threads', { topicId: ids.topic })).ok;
    assert.deepEqual(threads.map((t) => t.name), ['Options']);
    const thread = await recordOf(folder, threads[0].id);
    assert.equal(thread.name, 'Options');
    const messages = (await app.instance.invoke('list_messages', { threadId: threads[0].id })).ok;
    assert.equal(messages.length, 1);
    const message = await recordOf(folder, messages[0].id);
    const body = JSON.parse(message.body);
    assert.equal(body.type, 'doc');
    assert.deepEqual(body.content[0].content, [{ type: 'text', text: 'Second idea' }]);
    assert.equal('author' in message, false);
  });

  test('a long thread opens on its newest message', async () => {
    const { browser } = app.instance;
    const MESSAGES = 150;
    const thread = (await app.instance.invoke('create_thread', { topicId: ids.topic, name: 'Long' })).ok;
    for (let i = 1; i <= MESSAGES; i++) {
      await app.instance.invoke('add_message', { threadId: thread.id, body: `Note ${i}`, author: '' });
    }
    await browser.refresh();
    await waitFor(async () => (await heading(browser)) === 'Pricing model', { timeoutMs: 20000, what: 'the topic open again' });
    const row = await browser.$('//button[starts-with(normalize-space(), "Long")]');
    await row.waitForClickable({ timeout: 10000 });
    await row.click();
    // The newest message in the list's view, with its text drawn.
    await waitFor(
      () =>
        browser.execute((wanted) => {
          const list = document.querySelector('[data-testid="message-list"]');
          const items = list?.querySelectorAll('li[data-message]') ?? [];
          const newest = items[items.length - 1];
          if (!newest?.textContent.startsWith(`Note ${wanted}`)) return false;
          const a = newest.getBoundingClientRect();
          const b = list.getBoundingClientRect();
          return a.top >= b.top && a.bottom <= b.bottom + 1;
        }, MESSAGES),
      { what: 'the newest message in view' },
    );
    // Keys walk the messages past those drawn: from the newest, 30 back and 5 on again.
    await browser.execute(() => {
      const buttons = document.querySelectorAll('[data-testid="message-list"] button[aria-label="Delete message"]');
      buttons[buttons.length - 1].focus();
    });
    const focusedNote = () =>
      browser.execute(() => /^Note \d+/.exec(document.activeElement?.closest('li[data-message]')?.textContent ?? '')?.[0] ?? null);
    for (let i = 0; i < 30; i++) await browser.keys(['Shift', 'Tab']);
    await waitFor(async () => (await focusedNote()) === `Note ${MESSAGES - 30}`, { what: 'the focus 30 messages back' });
    for (let i = 0; i < 5; i++) await browser.keys(['Tab']);
    await waitFor(async () => (await focusedNote()) === `Note ${MESSAGES - 25}`, { what: 'the focus 5 messages on' });
    // The oldest, far above, is reached by scrolling.
    await browser.execute(() => {
      document.querySelector('[data-testid="message-list"]').scrollTop = 0;
    });
    await waitFor(
      () =>
        browser.execute(() => {
          const list = document.querySelector('[data-testid="message-list"]');
          const first = list.querySelector('li[data-message]');
          const a = first?.getBoundingClientRect();
          return /^Note 1\D/.test(first?.textContent ?? '') && a.top >= list.getBoundingClientRect().top;
        }),
      { what: 'the oldest message at the top' },
    );
  });

  test('a search shortening a long list of topics draws the ones found into the cards drawn, and a Delete? question goes with its topic', async () => {
    const { browser } = app.instance;
    const project = (await app.instance.invoke('create_project', { name: 'Many' })).ok;
    const COUNT = 150;
    const name = (i) => `Many ${String(i).padStart(3, '0')}${i % 10 === 0 ? ' tenth' : ''}`;
    await browser.executeAsync(
      (projectId, names, done) => {
        const made = names.map((name) => window.__ordelin.invoke('create_topic', { projectId, name, description: '' }));
        Promise.all(made).then(() => done(), (err) => done(String(err)));
      },
      project.id,
      Array.from({ length: COUNT }, (_, i) => name(i + 1)),
    );
    await app.instance.invoke('set_project_sections', { id: project.id, sections: ['topics'] });
    await reloadToMainFrame(app);
    await openProjectSection(browser, 'Many', 'Topics');
    await (await browser.$(`button[aria-label="${name(1)}"]`)).waitForExist({ timeout: 15000 });
    const cards = () =>
      browser.execute(() =>
        [...document.querySelectorAll('[data-testid="screen-topics"] button[aria-pressed]')].map((b) => b.getAttribute('aria-label')),
      );
    assert.ok((await cards()).length < COUNT, 'a long list draws only some of its cards');
    await browser.execute(() => {
      window.firstCardBefore = document.querySelector('[data-testid="screen-topics"] button[aria-pressed]');
    });

    const corner = await browser.$(`button[aria-label="Delete ${name(20)}"]`);
    await corner.moveTo();
    await corner.click();
    // The card whose corner asks "Delete?", by the name of its topic.
    const asking = () =>
      browser.execute(() =>
        [...document.querySelectorAll('[data-testid="screen-topics"] span')]
          .filter((span) => span.firstChild?.textContent === 'Delete?')
          .map((span) => span.closest('.group')?.querySelector('button[aria-pressed]')?.getAttribute('aria-label')),
      );
    await waitFor(async () => (await asking()).length === 1, { what: 'the Delete? question' });
    assert.deepEqual(await asking(), [name(20)]);

    await (await browser.$('button[title="Search"][aria-label="Search"]')).click();
    const field = await browser.$('input[aria-label="Search topics\u2026"]');
    await field.waitForExist({ timeout: 5000 });
    await field.setValue('tenth');
    const found = Array.from({ length: COUNT / 10 }, (_, i) => name((i + 1) * 10));
    await waitFor(async () => JSON.stringify(await cards()) === JSON.stringify(found), {
      what: `the ${found.length} tenth topics drawn`,
    });
    // Drawn into the cards that were there: the first card's button is the same element.
    assert.equal(
      await browser.execute(() => document.querySelector('[data-testid="screen-topics"] button[aria-pressed]') === window.firstCardBefore),
      true,
    );
    assert.deepEqual(await asking(), [name(20)]);
    const shots = await screenshotFolder('topics-long');
    await shots.take(browser, 'topics-long-searched.png');

    await (await browser.$('//button[normalize-space()="Yes"]')).click();
    await waitFor(async () => (await cards()).length === found.length - 1, { what: 'the topic deleted' });
    assert.deepEqual(await cards(), found.filter((n) => n !== name(20)));
    const left = (await app.instance.invoke('list_topics', { projectId: project.id })).ok.map((topic) => topic.name);
    assert.equal(left.length, COUNT - 1);
    assert.equal(left.includes(name(20)), false);
  });
});
