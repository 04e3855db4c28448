// Attachments in the real window, in one journey: an image picked through the desktop's file chooser
// (answered here as a user would, by typing its path into the chooser) is attached from the slash
// menu of a wiki block and shows inline as the picture itself; the settings' Files tab lists it
// with its size and the summary, and deletes it on a second click, which removes its files; the
// block then keeps its placeholder. A file that is no image shows as a pill, and a click on it
// whose file cannot be opened says so.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { mkdir, readdir, rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';
import { answerFileChooser, clickNamed, createProjectWithPage, focusedEditor, launchReady, screenshotFolder, type, waitFor } from './lib.mjs';

const shots = await screenshotFolder('attachments', 300);

const ATTACHMENT_EMBED = 'urn:qd:node:rtt:attachment-embed';
const CHOOSER_TITLE = 'Choose file to attach';
const SIZES = [
  [1280, 800],
  [900, 600],
];
const THEMES = ['default', 'neon', 'paper'];

function crc32(bytes) {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let bit = 0; bit < 8; bit += 1) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

// A PNG of `width` by `height` pixels in two colours, top half and bottom half.
function png(width, height) {
  const chunk = (kind, data) => {
    const body = Buffer.concat([Buffer.from(kind, 'latin1'), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bits per channel
  header[9] = 2; // truecolour
  const rows = [];
  for (let y = 0; y < height; y += 1) {
    const [r, g, b] = y < height / 2 ? [208, 116, 60] : [60, 140, 208];
    rows.push(Buffer.from([0, ...Array.from({ length: width }, () => [r, g, b]).flat()]));
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

async function everyTheme(browser, app, name) {
  for (const [width, height] of SIZES) {
    await app.instance.resize(width, height);
    for (const theme of THEMES) {
      await browser.execute((value) => (document.documentElement.dataset.theme = value), theme);
      await shots.take(browser, `${name}-${width}x${height}-${theme}.png`);
    }
  }
  await browser.execute(() => (document.documentElement.dataset.theme = 'default'));
  await app.instance.resize(SIZES[0][0], SIZES[0][1]);
}

const inlineImage = (browser) =>
  browser.execute(() => {
    const image = document.querySelector('article .ProseMirror [data-attachment-embed] img.attachment-image');
    return image ? { src: image.getAttribute('src').slice(0, 22), alt: image.alt, height: image.getBoundingClientRect().height } : null;
  });
const embedText = (browser) =>
  browser.execute(() => document.querySelector('article .ProseMirror [data-attachment-embed]')?.textContent ?? null);
const filesTabText = (browser) =>
  browser.execute(() => document.querySelector('[data-testid="files-tab"]')?.textContent ?? '');
const fileRows = (browser) =>
  browser.execute(() => [...document.querySelectorAll('[data-testid="attachment-file-row"]')].map((row) => row.textContent));

describe('attachments in the window', () => {
  let app;
  before(async () => {
    app = await launchReady({ size: { width: SIZES[0][0], height: SIZES[0][1] } });
  });
  after(async () => {
    await app?.close();
    console.log(`screenshots in ${shots.folder}`);
  });

  test('an image picked from the slash menu shows inline, and the Files tab lists and deletes it', async () => {
    const { browser } = app.instance;
    const picture = png(96, 64);
    const folder = join(app.home.home, 'pictures');
    await mkdir(folder, { recursive: true });
    const picked = join(folder, 'Sunset.PNG');
    await writeFile(picked, picture);

    await createProjectWithPage(browser, 'Garden', 'Photos');

    const addBlock = await browser.$('//button[normalize-space()="Add block"]');
    await addBlock.waitForClickable({ timeout: 10000 });
    await addBlock.click();
    await waitFor(() => focusedEditor(browser), { what: 'the new block to take the focus' });
    await type(browser, 'Evening: /file');
    let options = [];
    await waitFor(
      async () =>
        (options = await browser.execute(() =>
          [...document.querySelectorAll('[role="option"][data-command]')].map((option) => option.dataset.command),
        )).join() === 'file',
      { what: () => `the slash menu with File alone, seen ${JSON.stringify(options)}` },
    );
    await browser.keys('Enter');
    await answerFileChooser(app.display.display, CHOOSER_TITLE, picked);

    let seen = null;
    await waitFor(async () => (seen = await inlineImage(browser))?.src === 'data:image/png;base64,', {
      timeoutMs: 15000,
      what: () => `the picture inline in the block, seen ${JSON.stringify(seen)}`,
    });
    assert.equal(seen.alt, 'Sunset.PNG');
    assert.equal(Math.round(seen.height), 64, 'shown at its own height, under the 12rem bound');

    const projectId = (await app.instance.invoke('list_projects')).ok.find((p) => p.name === 'Garden').id;
    const listed = (await app.instance.invoke('list_attachments', { projectId })).ok;
    assert.equal(listed.length, 1);
    const [attachment] = listed;
    assert.deepEqual(
      { filename: attachment.filename, mimeType: attachment.mimeType, size: attachment.size },
      { filename: 'Sunset.PNG', mimeType: 'image/png', size: picture.length },
    );

    // Leaving the block saves it with the embed, as its attachment's reference shows.
    await (await browser.$('[data-testid="wiki-page-meta"]')).click();
    await waitFor(async () => (await app.instance.invoke('count_attachment_references', { attachmentId: attachment.id })).ok === 1, {
      what: 'the saved block to reference the attachment',
    });
    const pageId = (await app.instance.invoke('list_wiki_pages', { projectId })).ok[0].id;
    const stored = JSON.stringify((await app.instance.invoke('get_node_tree', { contextId: pageId, contextType: 'wiki' })).ok);
    assert.ok(stored.includes(ATTACHMENT_EMBED) && stored.includes(attachment.id), stored);
    await everyTheme(browser, app, 'inline-image');

    // The Files tab of the settings.
    await clickNamed(browser, 'nav[aria-label="Main"] button', 'Settings', { prefix: true });
    await waitFor(() => browser.execute(() => document.querySelector('header h1')?.textContent === 'Settings'), {
      what: 'the settings section',
    });
    await clickNamed(browser, 'nav[aria-label="Settings"] button', 'Files');
    const select = await browser.$('[data-testid="files-tab"] select[aria-label="Project"]');
    await select.waitForExist({ timeout: 10000 });
    await select.selectByVisibleText('Garden');
    const sizeText = `${picture.length} B`;
    let text = '';
    await waitFor(async () => (text = await filesTabText(browser)).includes(`1 file · ${sizeText}`), {
      what: () => `the summary of one file, seen ${text}`,
    });
    assert.deepEqual(await fileRows(browser), [`Sunset.PNG${sizeText} · image/png`]);
    await waitFor(
      () => browser.execute(() => document.querySelector('[data-testid="attachment-file-row"] img')?.getAttribute('src')?.startsWith('data:image/png') ?? false),
      { what: 'the thumbnail' },
    );
    await everyTheme(browser, app, 'files-tab');

    // Two clicks delete it: the first only asks again.
    const row = await browser.$('[data-testid="attachment-file-row"]');
    const remove = await browser.$('[data-testid="attachment-file-row"] button[aria-label="Delete attachment"]');
    await row.moveTo();
    await remove.waitForClickable({ timeout: 5000 });
    await remove.click();
    await waitFor(async () => (await remove.getAttribute('title')) === 'Click again to confirm delete', {
      what: 'the delete button asking again',
    });
    await shots.take(browser, 'files-tab-confirming.png');
    assert.equal((await app.instance.invoke('list_attachments', { projectId })).ok.length, 1, 'the first click deletes nothing');
    await remove.click();
    await waitFor(async () => (text = await filesTabText(browser)).includes('No attachments in this project.'), {
      what: () => `the emptied list, seen ${text}`,
    });
    assert.deepEqual((await app.instance.invoke('list_attachments', { projectId })).ok, []);
    const dataDir = (await app.instance.invoke('get_info')).ok.currentDataDir;
    const attachmentsFolder = join(dataDir, projectId, 'attachments');
    assert.ok(existsSync(attachmentsFolder));
    assert.deepEqual((await readdir(attachmentsFolder)).filter((name) => name.startsWith(attachment.id)), []);

    // The page keeps its embed, which now shows the picture's placeholder.
    await (await browser.$('//div[@aria-label="Garden sections"]//button[contains(., "Wiki")]')).click();
    let embed = null;
    await waitFor(async () => (embed = await embedText(browser)) === '\u{1F5BC} Sunset.PNG', {
      timeoutMs: 15000,
      what: () => `the placeholder, seen ${embed}`,
    });

    // Any other file shows as a pill, which opens the file itself through the core. Its data file
    // gone from the disk, the click opens nothing and says why where the pointer is.
    const notes = join(folder, 'notes.txt');
    await writeFile(notes, 'planting plan');
    await addBlock.waitForClickable({ timeout: 10000 });
    await addBlock.click();
    await waitFor(() => focusedEditor(browser), { what: 'the second block to take the focus' });
    await type(browser, '/file');
    await waitFor(
      async () =>
        (options = await browser.execute(() =>
          [...document.querySelectorAll('[role="option"][data-command]')].map((option) => option.dataset.command),
        )).join() === 'file',
      { what: () => `the slash menu with File alone, seen ${JSON.stringify(options)}` },
    );
    await browser.keys('Enter');
    await answerFileChooser(app.display.display, CHOOSER_TITLE, notes);
    const pill = await browser.$('article .ProseMirror [data-attachment-embed] .attachment-pill.cursor-pointer');
    await pill.waitForExist({ timeout: 15000 });
    assert.equal(await pill.getText(), '\u{1F4CE} notes.txt');
    assert.equal(await pill.getAttribute('title'), 'notes.txt (text/plain; charset=utf-8)');
    const [plainFile] = (await app.instance.invoke('list_attachments', { projectId })).ok;
    const dataFile = join(attachmentsFolder, `${plainFile.id}.txt`);
    assert.ok(existsSync(dataFile));
    await rm(dataFile);
    await pill.click();
    const notice = await browser.$('[data-testid="transient-label-layer"] [role="status"]');
    await notice.waitForExist({ timeout: 10000 });
    assert.equal(await notice.getText(), `Could not open notes.txt: ${dataFile}: No such file or directory`);
    await shots.take(browser, 'pill-notice.png');
  });
});
