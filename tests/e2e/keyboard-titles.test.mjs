// Titles and the thread panel by keyboard alone in the real window: a meeting's title and a
// topic's name are reached by Tab and renamed with Enter, the focus staying on the title so that
// the next Tab goes on into the record rather than back to the rail; an open thread holds Tab and
// Shift+Tab inside its panel, its own name is renamed the same way, Escape closes it with the
// focus back on the thread's row, and the thread deleted from it hands the focus to New thread. Every focused control along the way shows its ring, in the neon
// and paper themes as in the default one, drawn on the screen and not cut off by its container.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { launchReady, openProjectSection, reloadToMainFrame, screenshotFolder, type, waitFor } from './lib.mjs';

const run = promisify(execFile);
const shots = await screenshotFolder('keyboard-titles', 300);
const PROJECT = 'Titles';
const THEMES = ['default', 'neon', 'paper'];

const focused = (browser) => browser.execute(() => document.activeElement?.outerHTML.slice(0, 140) ?? 'nothing');

async function focusOn(browser, css, what) {
  let seen = '';
  await waitFor(
    async () => (await browser.execute((wanted) => document.activeElement?.matches(wanted) ?? false, css)) || ((seen = await focused(browser)), false),
    { timeoutMs: 15000, what: () => `the focus on ${what}, seen ${seen}` },
  );
}

// The focused control's ring, drawn two pixels wide just outside its box: for each side of the
// box, the share of a four-pixel strip beside it that has the theme's ring colour. A ring cut off
// by a container that clips its content leaves the strips on that side without it.
// With the focus on the title `title`: Enter opens its field `field`, `added` is typed at its end
// and Enter stores it, the focus coming back to the title.
async function renameByKey(browser, title, field, added, what) {
  await browser.keys('Enter');
  await focusOn(browser, field, `the ${what} field`);
  await browser.keys('End');
  await type(browser, added);
  await browser.keys('Enter');
  await focusOn(browser, title, `the ${what} after Enter`);
}

async function ringSides(browser, name) {
  const look = await browser.execute(() => {
    const box = document.activeElement.getBoundingClientRect();
    const ring = getComputedStyle(document.documentElement).getPropertyValue('--ring').trim().split(/\s+/).map(Number);
    return { x: Math.round(box.left), y: Math.round(box.top), width: Math.round(box.width), height: Math.round(box.height), ring };
  });
  const shot = await shots.take(browser, `${name}.png`);
  const { x, y, width, height } = look;
  const pad = 4;
  const strips = {
    top: [width, pad, x, y - pad],
    bottom: [width, pad, x, y + height],
    left: [pad, height, x - pad, y],
    right: [pad, height, x + width, y],
  };
  const shares = {};
  for (const [side, [w, h, left, top]] of Object.entries(strips)) {
    const { stdout } = await run('convert', [
      shot,
      '-crop',
      `${w}x${h}+${left}+${top}`,
      '+repage',
      '-fuzz',
      '15%',
      '-fill',
      'white',
      '-opaque',
      `rgb(${look.ring.join(',')})`,
      '-fill',
      'black',
      '+opaque',
      'white',
      '-format',
      '%[fx:mean]',
      'info:',
    ]);
    shares[side] = Number(stdout);
  }
  return { shares, shot };
}

// The focused control's ring is on the screen, whole, in every theme.
async function ringInEveryTheme(browser, what) {
  for (const theme of THEMES) {
    await browser.execute((name) => document.documentElement.setAttribute('data-theme', name), theme);
    const { shares, shot } = await ringSides(browser, `${what}-${theme}`.replace(/\W+/g, '-'));
    // Half of each strip is ring, less the rounded corners and the antialiasing.
    const missing = Object.entries(shares).filter(([, share]) => share < 0.25);
    assert.deepEqual(missing, [], `the focus ring round ${what} in the ${theme} theme, by side ${JSON.stringify(shares)} (${shot})`);
  }
  await browser.execute(() => document.documentElement.setAttribute('data-theme', 'default'));
}

describe('titles and the thread panel by keyboard alone', () => {
  let app;
  const ids = {};
  before(async () => {
    app = await launchReady({ size: { width: 1280, height: 800 } });
    const call = async (command, args) => {
      const answer = await app.instance.invoke(command, args);
      assert.equal(answer.err, undefined, `${command} answers: ${answer.err}`);
      return answer.ok;
    };
    ids.project = (await call('create_project', { name: PROJECT })).id;
    await call('set_project_sections', { id: ids.project, sections: ['meetings', 'topics'] });
    ids.note = (await call('create_meeting', { projectId: ids.project, title: 'Weekly sync', dateIso: '2026-12-17' })).id;
    ids.topic = (await call('create_topic', { projectId: ids.project, name: 'Pricing', description: '' })).id;
    ids.thread = (await call('create_thread', { topicId: ids.topic, name: 'Options' })).id;
    await call('add_message', { threadId: ids.thread, body: 'First thought', author: '' });
    await reloadToMainFrame(app);
  });
  after(async () => {
    await app?.close();
    console.log(`screenshots in ${shots.folder}`);
  });

  test('titles are reached and renamed by key, and the thread panel holds the focus', async () => {
    const { browser } = app.instance;

    // The meeting's title comes by Tab after its day; Enter edits it, Enter stores it and the
    // focus stays on it; the next Tab goes into the note.
    await openProjectSection(browser, PROJECT, 'Meetings');
    await (await browser.$('button[aria-label="Weekly sync"]')).click();
    const day = '[data-testid="meeting-view"] button[aria-label^="Meeting day"]';
    await (await browser.$(day)).waitForExist({ timeout: 15000 });
    await browser.execute((css) => document.querySelector(css).focus(), day);
    const meetingTitle = '[data-testid="meeting-view"] h1 button';
    await browser.keys('Tab');
    await focusOn(browser, meetingTitle, "the meeting's title after Tab");
    await ringInEveryTheme(browser, 'meeting title');
    await renameByKey(browser, meetingTitle, 'input[aria-label="Meeting title"]', ' two', "meeting's title");
    await waitFor(async () => (await app.instance.invoke('get_meeting', { id: ids.note })).ok?.title === 'Weekly sync two', {
      what: 'the new title stored',
    });
    await browser.keys('Tab');
    let after = '';
    await waitFor(
      async () =>
        (await browser.execute(() => document.activeElement?.closest('[data-testid="meeting-view"]') !== null)) ||
        ((after = await focused(browser)), false),
      { what: () => `the focus gone on into the note, seen ${after}` },
    );

    // The topic's name comes by Shift+Tab from its state; Enter renames it and keeps the focus.
    await openProjectSection(browser, PROJECT, 'Topics');
    await (await browser.$('button[aria-label="Pricing"]')).click();
    const state = '[data-testid="topic-detail"] button[aria-label^="Open"]';
    await (await browser.$(state)).waitForExist({ timeout: 15000 });
    await browser.execute((css) => document.querySelector(css).focus(), state);
    const topicTitle = '[data-testid="topic-detail"] h1 button';
    await browser.keys(['Shift', 'Tab']);
    await focusOn(browser, topicTitle, "the topic's name after Shift+Tab");
    await renameByKey(browser, topicTitle, 'input[aria-label="Topic name"]', ' plans', "topic's name");
    await waitFor(async () => (await app.instance.invoke('get_topic', { id: ids.topic })).ok?.name === 'Pricing plans', {
      what: 'the new name stored',
    });

    // The thread opens from its row with Enter, the caret in its composer. Tab and Shift+Tab go
    // round the panel's controls and never reach the topic behind its scrim.
    const row = `//div[@data-thread-row="${ids.thread}"]//button[.//span[normalize-space()="Options"]]`;
    await browser.execute((found) => found.focus(), await browser.$(row));
    await browser.keys('Enter');
    const inPanel = () => browser.execute(() => document.activeElement?.closest('[data-testid="overlay-panel"]') !== null);
    await waitFor(() => browser.execute(() => document.activeElement?.closest('[data-testid="message-composer"]') !== null), {
      timeoutMs: 15000,
      what: 'the caret in the composer',
    });
    const stops = await browser.execute(
      () => document.querySelectorAll('[data-testid="overlay-panel"] button, [data-testid="overlay-panel"] [contenteditable="true"]').length,
    );
    for (const key of [['Shift', 'Tab'], 'Tab']) {
      const seen = new Set();
      for (let i = 0; i < stops + 2; i++) {
        await browser.keys(key);
        assert.ok(await inPanel(), `${[key].flat().join('+')} ${i + 1} keeps the focus in the panel, seen ${await focused(browser)}`);
        seen.add(await focused(browser));
      }
      assert.ok(seen.size >= 3, `${[key].flat().join('+')} goes round the panel's controls: ${[...seen].join(' | ')}`);
    }

    // The thread's name is reached in the panel and renamed by key, the focus kept on it.
    const threadTitle = '[data-testid="thread-title"] button';
    for (let i = 0; i < stops && !(await browser.execute((css) => document.activeElement?.matches(css), threadTitle)); i++) {
      await browser.keys(['Shift', 'Tab']);
    }
    await focusOn(browser, threadTitle, "the thread's name");
    await ringInEveryTheme(browser, 'thread name');
    await renameByKey(browser, threadTitle, 'input[aria-label="Thread name"]', ' two', "thread's name");
    await waitFor(
      async () => ((await app.instance.invoke('list_threads', { topicId: ids.topic })).ok ?? []).some((t) => t.name === 'Options two'),
      { what: 'the thread renamed' },
    );

    // Escape closes the panel and gives the focus back to the row that opened it.
    await browser.keys('Escape');
    await waitFor(() => browser.execute(() => document.querySelector('[data-testid="overlay-panel"]') === null), { what: 'the panel closed' });
    await focusOn(browser, `[data-thread-row="${ids.thread}"] [data-thread-open]`, "the thread's row");
    assert.equal(await browser.execute(() => document.querySelector('[data-testid="topic-detail"]') !== null), true, 'the topic stays open');
    await ringInEveryTheme(browser, 'thread row');

    // Deleted from its panel by key, the thread's row goes and the focus moves on to New thread.
    await browser.keys('Enter');
    await waitFor(inPanel, { timeoutMs: 15000, what: 'the panel open again' });
    const remove = '[data-testid="overlay-panel"] button[aria-label="Delete thread"]';
    for (let i = 0; i < stops && !(await browser.execute((css) => document.activeElement?.matches(css), remove)); i++) {
      await browser.keys(['Shift', 'Tab']);
    }
    await focusOn(browser, remove, 'Delete thread');
    await browser.keys('Enter');
    await waitFor(async () => ((await app.instance.invoke('list_threads', { topicId: ids.topic })).ok ?? ['left']).length === 0, {
      what: 'the thread deleted',
    });
    await focusOn(browser, '[data-testid="topic-detail"] button[aria-label="New thread"]', 'New thread after the deletion');
  });
});
