// The content commands through the real dispatcher: people, stand-ups, wiki pages, meeting
// notes, topics with threads and messages, and the block trees of every owner. Answers are
// compared whole, with the ids the store made replaced by names and every instant by "<time>".
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Session, harnessPath, invalidArgs as invalid, missingKey as missing, snapshot } from './lib.mjs';

const TIME = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?(Z|[+-]\d\d:\d\d)$/;
const day = (offset) => new Date(Date.now() + offset * 86400000).toISOString().slice(0, 10);

// One data folder used by several harness runs, and the names given to the ids it made.
class ContentSession extends Session {
  constructor() {
    super();
    this.names = new Map();
  }

  get dataDir() {
    return this.data;
  }

  // Calls and names the id of the record answered.
  async make(label, cmd, args) {
    const record = await this.ok(cmd, args);
    this.names.set(record.id, label);
    return record.id;
  }

  async project(label, name = label) {
    return this.make(label, 'create_project', { name });
  }

  // `value` with every named id as "<name>" (also inside texts) and every instant as "<time>".
  norm(value) {
    if (typeof value === 'string') {
      if (this.names.has(value)) return `<${this.names.get(value)}>`;
      if (TIME.test(value)) return '<time>';
      let text = value;
      for (const [id, label] of this.names) text = text.split(id).join(`<${label}>`);
      return text;
    }
    if (Array.isArray(value)) return value.map((v) => this.norm(v));
    if (value !== null && typeof value === 'object') {
      return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, this.norm(v)]));
    }
    return value;
  }

  // Runs a table of [cmd, args, expected line] one after another and compares every line, key
  // order included.
  async table(rows) {
    const lines = await this.run(rows.map(([cmd, args]) => ({ cmd, args })));
    rows.forEach(([cmd, args, expected], i) => {
      const got = this.norm(lines[i]);
      assert.deepEqual(got, expected, `${cmd} ${JSON.stringify(args)}`);
      assert.equal(JSON.stringify(got), JSON.stringify(expected), `key order of ${cmd}`);
    });
    return lines;
  }

  file(rel) {
    return readFileSync(join(this.dataDir, rel), 'utf8');
  }
}

// The harness's output lines unparsed, for answers whose escapes matter; a call given as a text
// is sent as it is.
function rawLines(home, calls) {
  return new Promise((resolve, reject) => {
    const child = spawn(harnessPath(), [], { env: home.env });
    let out = '';
    child.stdout.on('data', (chunk) => (out += chunk));
    child.on('error', reject);
    child.on('close', (status) => (status === 0 ? resolve(out.split('\n').filter(Boolean)) : reject(new Error(`exit ${status}`))));
    for (const call of calls) child.stdin.write(`${typeof call === 'string' ? call : JSON.stringify(call)}\n`);
    child.stdin.end();
  });
}

const wikiMention = (id) => ({ type: 'urn:qd:node:rtt:wiki-mention', attrs: { id, title: 'x' } });
const richText = (...inline) => ({ nodes: [{ type: 'urn:qd:node:rtt:paragraph', children: inline }] });

// Adds a block whose content group holds `content` to the context; answers the group's id. A
// topic has no blocks of its own: there a question node takes the content.
async function addBlock(s, contextType, contextId, content) {
  const first = await s.ok('create_node', {
    req: [contextType === 'topic' ? 'urn:qd:node:question' : `urn:qd:node:${contextType}-block`, '', contextId, contextType, null, -1],
  });
  if (contextType === 'topic') {
    if (content !== undefined) await s.ok('update_node_content', { contextId, contextType, id: first.id, content });
    return first.id;
  }
  const calls = [{ cmd: 'create_node', args: { req: [`urn:qd:node:${contextType}-content-group`, first.id, contextId, contextType, null, -1] } }];
  const [group] = await s.run(calls);
  if (!group.ok) throw new Error(JSON.stringify(group));
  if (content !== undefined) await s.ok('update_node_content', { contextId, contextType, id: group.ok.id, content });
  return group.ok.id;
}

// Every test works in a data folder of its own, so they run side by side.
describe('content commands', { concurrency: 4 }, () => {

// ---------------------------------------------------------------------------------------------
// People

test('actors: names are trimmed, attributes are replaced whole, lists go by name', async () => {
  const s = new ContentSession();
  const p = await s.project('p');
  const b = await s.make('b', 'create_actor', { projectId: p, name: ' B ', lastName: 'Two' });
  const a = await s.make('a', 'create_actor', { projectId: p, name: 'Ada', lastName: '   ' });
  const actor = (label, name, lastName, attributes) => ({
    id: `<${label}>`, projectId: '<p>', name, lastName, attributes, createdAt: '<time>', updatedAt: '<time>',
  });
  await s.table([
    ['get_actor', { id: a }, { ok: actor('a', 'Ada', '', {}) }],
    ['list_actors', { projectId: p }, { ok: [actor('a', 'Ada', '', {}), actor('b', 'B', 'Two', {})] }],
    ['update_actor', { id: a, name: ' Ada ', lastName: ' L ', attributes: { role: 'lead', nested: { n: [1, 2.5] } } }, { ok: null }],
    ['get_actor', { id: a }, { ok: actor('a', 'Ada', 'L', { nested: { n: [1, 2.5] }, role: 'lead' }) }],
    ['update_actor', { id: a, name: ' ', lastName: 'X', attributes: null }, { err: 'name cannot be empty' }],
    ['get_actor', { id: a }, { ok: actor('a', 'Ada', 'L', { nested: { n: [1, 2.5] }, role: 'lead' }) }],
    ['update_actor', { id: a, name: 'Ada', lastName: '', attributes: null }, { ok: null }],
    ['get_actor', { id: a }, { ok: actor('a', 'Ada', '', {}) }],
    ['update_actor', { id: b, name: 'B', lastName: 'Two' }, { ok: null }],
    ['get_actor', { id: b }, { ok: actor('b', 'B', 'Two', {}) }],
    ['update_actor', { id: a, name: 'Ada', lastName: '', attributes: 'x' }, invalid('attributes', 'update_actor', 'invalid type: string "x", expected a map')],
    ['update_actor', { id: a, name: 'Ada', lastName: '', attributes: [] }, invalid('attributes', 'update_actor', 'invalid type: sequence, expected a map')],
    ['create_actor', { projectId: p, name: '  ', lastName: '' }, { err: 'name cannot be empty' }],
    ['create_actor', { projectId: p, name: 'C' }, missing('lastName', 'create_actor')],
    ['create_actor', { projectId: p, name: 3, lastName: '' }, invalid('name', 'create_actor', 'invalid type: integer `3`, expected a string')],
    ['update_actor', { id: 'nope', name: 'N', lastName: '', attributes: {} }, { err: 'not found' }],
    ['get_actor', { id: 'nope' }, { err: 'not found' }],
    ['delete_actor', { id: 'nope' }, { err: 'not found' }],
    ['list_actors', { projectId: 'no-such-project' }, { ok: [] }],
    ['delete_actor', { id: b }, { ok: null }],
    ['get_actor', { id: b }, { err: 'not found' }],
    ['list_actors', { projectId: p }, { ok: [actor('a', 'Ada', '', {})] }],
  ]);
});

test('stand-ups: the day is parsed first, then the range, then one per project and day', async (t) => {
  // "Today" is read by the test and by the program; in the last two minutes before midnight they
  // could differ, so the test waits for the new day there.
  const now = new Date();
  if (now.getUTCHours() === 23 && now.getUTCMinutes() >= 58) {
    const nextDay = Date.UTC(now.getUTCFullYear(), now.getUTCMonth(), now.getUTCDate() + 1, 0, 0, 5);
    await new Promise((resolve) => setTimeout(resolve, nextDay - now.getTime()));
  }
  const s = new ContentSession();
  const p = await s.project('p');
  const standup = (d) => ({ ok: { id: '<new>', projectId: '<p>', day: d, createdAt: '<time>', updatedAt: '<time>' } });
  const lines = await s.run([
    ['', '2024-13-01'], [p, '2024-02-29'], [p, '2023-02-29'], [p, '2024-1-05'], [p, day(0)], [p, day(1)],
    [p, '0999-12-31'], ['', '2024-01-01'], [p, '2024-03-01'], [p, '2024-03-05'], [p, '2024-03-05'],
  ].map(([projectId, d]) => ({ cmd: 'create_standup', args: { projectId, day: d } })));
  const shown = lines.map((line) => (line.ok ? { ok: { ...s.norm(line.ok), id: '<new>' } } : line));
  assert.deepEqual(shown, [
    { err: 'not a calendar day: "2024-13-01"' },
    standup('2024-02-29'),
    { err: 'not a calendar day: "2023-02-29"' },
    { err: 'not a calendar day: "2024-1-05"' },
    standup(day(0)),
    { err: `${day(1)} has not happened yet` },
    { err: '0999-12-31 is not a day a standup can be written for' },
    { err: 'a standup belongs to a project' },
    standup('2024-03-01'),
    standup('2024-03-05'),
    { err: 'already exists' },
  ]);
  const listed = await s.ok('list_standups', { projectId: p });
  assert.deepEqual(listed.map((x) => x.day), [day(0), '2024-03-05', '2024-03-01', '2024-02-29']);
  const fifth = listed[1].id;
  s.names.set(fifth, 'fifth');
  await addBlock(s, 'standup', fifth, richText({ type: 'urn:qd:node:rtt:text', text: 'done' }));
  const withNodes = await s.ok('get_standup_day', { projectId: p, day: '2024-03-05' });
  assert.ok(withNodes.nodes, JSON.stringify(withNodes));
  s.names.set(withNodes.nodes[0].id, 'block');
  s.names.set(withNodes.nodes[1].id, 'group');
  // The record carries its list flat, as stored; only the tree command nests.
  assert.deepEqual(s.norm(withNodes), {
    id: '<fifth>', projectId: '<p>', day: '2024-03-05', nodes: [
      { id: '<block>', type: 'urn:qd:node:standup-block', contextId: '<fifth>', contextType: 'standup', content: {},
        position: 0, createdAt: '<time>', updatedAt: '<time>' },
      { id: '<group>', type: 'urn:qd:node:standup-content-group', parentId: '<block>', contextId: '<fifth>',
        contextType: 'standup', content: richText({ type: 'urn:qd:node:rtt:text', text: 'done' }), position: 0,
        createdAt: '<time>', updatedAt: '<time>' }],
    createdAt: '<time>', updatedAt: '<time>' });
  // The list leaves the nodes out.
  assert.equal((await s.ok('list_standups', { projectId: p })).some((x) => 'nodes' in x), false);
  await s.table([
    ['get_standup_day', { projectId: p, day: '2024-03-04' }, { ok: null }],
    ['get_standup_day', { projectId: p, day: '2999-01-01' }, { ok: null }],
    ['get_standup_day', { projectId: '', day: '2024-03-05' }, { err: 'a standup belongs to a project' }],
    ['get_standup_day', { projectId: '', day: '2024-3-5' }, { err: 'not a calendar day: "2024-3-5"' }],
    ['list_standups', { projectId: 'other' }, { ok: [] }],
    ['delete_standup', { id: 'nope' }, { err: 'not found' }],
    ['delete_standup', { id: fifth }, { ok: null }],
    ['get_standup_day', { projectId: p, day: '2024-03-05' }, { ok: null }],
    ['create_standup', { projectId: p, day: 20240305 }, invalid('day', 'create_standup', 'invalid type: integer `20240305`, expected a string')],
  ]);
});

test('stand-ups: of two creations of one day at once, one wins and the other is refused', async () => {
  const s = new ContentSession();
  const p = await s.project('p');
  const lines = await s.run([{ parallel: Array.from({ length: 6 }, () => ({ cmd: 'create_standup', args: { projectId: p, day: '2024-05-01' } })) }]);
  assert.equal(lines.length, 6);
  assert.equal(lines.filter((line) => 'ok' in line).length, 1, JSON.stringify(lines));
  assert.deepEqual(lines.filter((line) => !('ok' in line)), Array(5).fill({ err: 'already exists' }));
  const listed = await s.ok('list_standups', { projectId: p });
  assert.equal(listed.length, 1);
});

// ---------------------------------------------------------------------------------------------
// Meeting notes

test('meetings: the date is parsed before anything, notes go newest first, updates keep nodes', async () => {
  const s = new ContentSession();
  const p = await s.project('p');
  const dateError = (value, reason) => ({ err: `invalid date ${JSON.stringify(value)} (expected YYYY-MM-DD): parsing time ${JSON.stringify(value)}${reason}` });
  const note = (label, title, date) => ({ id: `<${label}>`, projectId: '<p>', title, date, createdAt: '<time>', updatedAt: '<time>' });
  const retro = await s.make('retro', 'create_meeting', { projectId: p, title: ' Retro ', dateIso: '2025-03-14' });
  await s.table([
    ['get_meeting', { id: retro }, { ok: note('retro', 'Retro', '<time>') }],
    ['create_meeting', { projectId: p, title: 'x', dateIso: '2025-02-29' }, dateError('2025-02-29', ': day out of range')],
    ['create_meeting', { projectId: p, title: 'x', dateIso: '2025-13-01' }, dateError('2025-13-01', ': month out of range')],
    ['create_meeting', { projectId: p, title: 'x', dateIso: '2025-3-14' }, dateError('2025-3-14', ' as "2006-01-02": cannot parse "3-14" as "01"')],
    ['create_meeting', { projectId: p, title: 'x', dateIso: '14.03.2025' }, dateError('14.03.2025', ' as "2006-01-02": cannot parse "14.03.2025" as "2006"')],
    ['create_meeting', { projectId: p, title: 'x', dateIso: '' }, dateError('', ' as "2006-01-02": cannot parse "" as "2006"')],
    ['create_meeting', { projectId: p, title: 'x', dateIso: '2025-03-14T10:00:00Z' }, dateError('2025-03-14T10:00:00Z', ': extra text: "T10:00:00Z"')],
    ['create_meeting', { projectId: p, title: '', dateIso: 'x' }, dateError('x', ' as "2006-01-02": cannot parse "x" as "2006"')],
    ['create_meeting', { projectId: p, title: '  ', dateIso: '2024-02-29' }, { err: 'title cannot be empty' }],
    ['update_meeting', { id: 'nope', title: 'Good', dateIso: '2025-01-01' }, { err: 'not found' }],
    ['update_meeting', { id: 'nope', title: '  ', dateIso: '2025-01-01' }, { err: 'title cannot be empty' }],
    ['update_meeting', { id: retro, title: 'Retro', dateIso: '2025-3-1' }, dateError('2025-3-1', ' as "2006-01-02": cannot parse "3-1" as "01"')],
    ['get_meeting', { id: 'nope' }, { err: 'not found' }],
    ['delete_meeting', { id: 'nope' }, { err: 'not found' }],
    ['list_meetings', { projectId: 'empty' }, { ok: [] }],
  ]);
  const created = await s.ok('get_meeting', { id: retro });
  assert.equal(created.date, '2025-03-14T00:00:00Z');
  assert.equal('nodes' in created, false);

  // Listing: newest date first; notes of one day by ascending id.
  await s.ok('delete_meeting', { id: retro });
  const ids = {};
  for (const [label, date] of [['jan', '2025-01-02'], ['mar', '2025-03-01'], ['feb', '2025-02-10'], ['feb2', '2025-02-10']]) {
    ids[label] = await s.make(label, 'create_meeting', { projectId: p, title: label, dateIso: date });
  }
  const sameDay = [ids.feb, ids.feb2].sort().map((id) => s.names.get(id));
  const listed = await s.ok('list_meetings', { projectId: p });
  assert.deepEqual(listed.map((n) => s.names.get(n.id)), ['mar', ...sameDay, 'jan']);
  assert.deepEqual(listed.map((n) => n.date), ['2025-03-01T00:00:00Z', '2025-02-10T00:00:00Z', '2025-02-10T00:00:00Z', '2025-01-02T00:00:00Z']);

  // An update replaces title and date together and keeps the note's blocks.
  await addBlock(s, 'meeting', ids.jan, richText({ type: 'urn:qd:node:rtt:text', text: 'agenda' }));
  const before = await s.ok('get_meeting', { id: ids.jan });
  await s.table([['update_meeting', { id: ids.jan, title: ' Later ', dateIso: '2026-06-30' }, { ok: null }]]);
  const after = await s.ok('get_meeting', { id: ids.jan });
  assert.deepEqual(after.nodes, before.nodes);
  assert.equal(after.title, 'Later');
  assert.equal(after.date, '2026-06-30T00:00:00Z');
  assert.equal(after.createdAt, before.createdAt);
  const list2 = await s.ok('list_meetings', { projectId: p });
  assert.equal(list2[0].id, ids.jan);
  assert.equal('nodes' in list2[0], false);
});

// ---------------------------------------------------------------------------------------------
// Wiki pages

test('wiki: positions follow the siblings, renames trim, deletes take the subtree', async () => {
  const s = new ContentSession();
  const p = await s.project('p');
  const page = (label, title, position, parent) => ({
    id: `<${label}>`, projectId: '<p>', ...(parent ? { parentPageId: parent } : {}), title, position, createdAt: '<time>', updatedAt: '<time>',
  });
  await s.table([['list_wiki_pages', { projectId: p }, { ok: [] }]]);
  const plan = await s.make('plan', 'create_wiki_page', { projectId: p, parentPageId: '', title: '  Plan  ' });
  const second = await s.make('second', 'create_wiki_page', { projectId: p, parentPageId: '', title: 'Second' });
  const child = await s.make('child', 'create_wiki_page', { projectId: p, parentPageId: plan, title: 'Child' });
  const grandchild = await s.make('grandchild', 'create_wiki_page', { projectId: p, parentPageId: child, title: 'Grand' });
  const stray = await s.make('stray', 'create_wiki_page', { projectId: p, parentPageId: 'no-such-page', title: 'Stray' });
  await s.table([
    ['get_wiki_page', { id: plan }, { ok: page('plan', 'Plan', 0) }],
    ['get_wiki_page', { id: second }, { ok: page('second', 'Second', 1) }],
    ['get_wiki_page', { id: child }, { ok: page('child', 'Child', 0, '<plan>') }],
    ['get_wiki_page', { id: grandchild }, { ok: page('grandchild', 'Grand', 0, '<child>') }],
    ['get_wiki_page', { id: stray }, { ok: page('stray', 'Stray', 0, 'no-such-page') }],
    ['create_wiki_page', { projectId: p, parentPageId: '', title: ' \t ' }, { err: 'title cannot be empty' }],
    ['create_wiki_page', { parentPageId: '', title: 'x' }, missing('projectId', 'create_wiki_page')],
    ['create_wiki_page', {}, missing('projectId', 'create_wiki_page')],
    ['rename_wiki_page', { id: 'nope', title: '   ' }, { err: 'title cannot be empty' }],
    ['rename_wiki_page', { id: plan, title: '   ' }, { err: 'title cannot be empty' }],
    ['rename_wiki_page', { id: 'nope', title: 'Good' }, { err: 'not found' }],
    ['rename_wiki_page', { id: plan, title: ' Plans ' }, { ok: null }],
    ['get_wiki_page', { id: plan }, { ok: page('plan', 'Plans', 0) }],
    ['get_wiki_page', { id: 'nope' }, { err: 'not found' }],
    ['delete_wiki_page', { id: 'nope' }, { err: 'not found' }],
  ]);

  // Siblings at 0, 1 and 5: the next one gets 6.
  const rel = `${p}/wiki/${second}.json`;
  const stored = JSON.parse(s.file(rel));
  stored.position = 5;
  writeFileSync(join(s.dataDir, rel), JSON.stringify(stored));
  const third = await s.make('third', 'create_wiki_page', { projectId: p, parentPageId: '', title: 'Third' });
  const fourth = await s.make('fourth', 'create_wiki_page', { projectId: p, parentPageId: '', title: 'Fourth' });
  await s.table([
    ['get_wiki_page', { id: third }, { ok: page('third', 'Third', 6) }],
    ['get_wiki_page', { id: fourth }, { ok: page('fourth', 'Fourth', 7) }],
    ['delete_wiki_page', { id: plan }, { ok: null }],
    ['list_wiki_pages', { projectId: p }, { ok: [page('stray', 'Stray', 0, 'no-such-page'), page('second', 'Second', 5), page('third', 'Third', 6), page('fourth', 'Fourth', 7)] }],
    ['get_wiki_page', { id: grandchild }, { err: 'not found' }],
    ['get_wiki_page', { id: child }, { err: 'not found' }],
  ]);
  const files = Object.keys(snapshot(join(s.dataDir, p, 'wiki'))).sort();
  assert.deepEqual(files, [stray, second, third, fourth].map((id) => `${id}.json`).sort());

  // The light list leaves nodes out; the full one carries them.
  await addBlock(s, 'wiki', third, richText({ type: 'urn:qd:node:rtt:text', text: 'hello' }));
  const light = await s.ok('list_wiki_pages', { projectId: p });
  const full = await s.ok('list_wiki_pages_with_nodes', { projectId: p });
  assert.equal(light.some((x) => 'nodes' in x), false);
  assert.deepEqual(full.map((x) => s.names.get(x.id)), ['stray', 'second', 'third', 'fourth']);
  assert.deepEqual(full.map((x) => (x.nodes ?? []).length), [0, 0, 2, 0]);
});

test('find_wiki_backlinks: every kind of source, project by project, then the tasks', async () => {
  const s = new ContentSession();
  const a = await s.project('A', 'Alpha');
  const b = await s.project('B', 'Beta');
  const target = await s.make('target', 'create_wiki_page', { projectId: a, parentPageId: '', title: 'Target' });
  const mention = richText({ type: 'urn:qd:node:rtt:text', text: 'see ' }, wikiMention(target));
  const twice = { nodes: [{ type: 'urn:qd:node:rtt:paragraph', children: [wikiMention(target)] }, { type: 'urn:qd:node:rtt:bullet-list', children: [{ type: 'urn:qd:node:rtt:list-item', children: [wikiMention(target)] }] }] };

  // In project A, in the order the search does not follow, to show that it orders them.
  await addBlock(s, 'wiki', target, mention); // mentions itself: left out
  const other = await s.make('other', 'create_wiki_page', { projectId: a, parentPageId: '', title: 'Other' });
  await addBlock(s, 'wiki', other, twice); // twice, reported once
  const quiet = await s.make('quiet', 'create_wiki_page', { projectId: a, parentPageId: '', title: 'Quiet' });
  await addBlock(s, 'wiki', quiet, richText({ type: 'urn:qd:node:rtt:wiki-mention', attrs: { id: 'someone-else' } }));
  const older = await s.make('older', 'create_meeting', { projectId: a, title: 'Older', dateIso: '2025-01-01' });
  const newer = await s.make('newer', 'create_meeting', { projectId: a, title: 'Newer', dateIso: '2025-02-01' });
  await addBlock(s, 'meeting', older, mention);
  await addBlock(s, 'meeting', newer, mention);
  const topic = await s.make('topic', 'create_topic', { projectId: a, name: 'Described', description: '' });
  await s.ok('save_topic_description_nodes', { topicId: topic, nodesJson: JSON.stringify([{ type: 'urn:qd:node:rtt:paragraph', children: [wikiMention(target)] }]) });
  const thread = await s.make('thread', 'create_thread', { topicId: topic, name: 'Talk' });
  const doc = (...content) => JSON.stringify({ type: 'doc', content: [{ type: 'paragraph', content }] });
  await s.ok('add_message', { threadId: thread, body: doc({ type: 'wikiMention', attrs: { id: target } }), author: '' });
  await s.ok('add_message', { threadId: thread, body: `plain text ${target}`, author: '' });
  await s.ok('add_message', { threadId: thread, body: doc({ type: 'text', text: 'x' }, { type: 'wikiMention', attrs: { id: target } }), author: '' });
  const silent = await s.make('silent', 'create_topic', { projectId: a, name: 'Silent', description: '' });
  const quietThread = await s.make('quietThread', 'create_thread', { topicId: silent, name: 'Only here' });
  await s.ok('add_message', { threadId: quietThread, body: doc({ type: 'wikiMention', attrs: { id: target } }), author: 'x' });
  await addBlock(s, 'topic', silent, undefined);
  const early = await s.make('early', 'create_standup', { projectId: a, day: '2024-01-02' });
  const late = await s.make('late', 'create_standup', { projectId: a, day: '2024-01-05' });
  await addBlock(s, 'standup', early, mention);
  await addBlock(s, 'standup', late, mention);
  await addBlock(s, 'project', a, mention);

  // Project B: one page; its home does not mention the page.
  const inB = await s.make('inB', 'create_wiki_page', { projectId: b, parentPageId: '', title: 'In Beta' });
  await addBlock(s, 'wiki', inB, mention);
  await addBlock(s, 'project', b, richText({ type: 'urn:qd:node:rtt:text', text: 'nothing' }));

  // Tasks: without a project, in a project, in a project that does not exist.
  const loose = await s.make('loose', 'create_task', { projectId: '', title: 'Loose', startNow: false });
  const owned = await s.make('owned', 'create_task', { projectId: b, title: 'Owned', startNow: false });
  await addBlock(s, 'task', loose, mention);
  await addBlock(s, 'task', owned, mention);
  const ghostly = await s.make('ghostly', 'create_task', { projectId: a, title: 'Ghostly', startNow: false });
  await addBlock(s, 'task', ghostly, mention);
  const taskFile = Object.keys(snapshot(s.dataDir)).find((rel) => rel.endsWith(`${ghostly}.json`));
  const stored = JSON.parse(s.file(taskFile));
  stored.projectId = 'ghost';
  writeFileSync(join(s.dataDir, taskFile), JSON.stringify(stored));

  const alpha = { id: '<A>', name: 'Alpha' };
  const beta = { id: '<B>', name: 'Beta' };
  const [found] = await s.run([{ cmd: 'find_wiki_backlinks', args: { pageId: target } }]);
  const got = s.norm(found);
  const expected = { ok: [
    { kind: 'page', id: '<other>', title: 'Other', project: alpha },
    { kind: 'meeting', id: '<newer>', title: 'Newer', project: alpha },
    { kind: 'meeting', id: '<older>', title: 'Older', project: alpha },
    { kind: 'topic', id: '<topic>', name: 'Described', project: alpha },
    { kind: 'thread', threadId: '<thread>', name: 'Talk', topicId: '<topic>', topicName: 'Described', project: alpha },
    { kind: 'thread', threadId: '<quietThread>', name: 'Only here', topicId: '<silent>', topicName: 'Silent', project: alpha },
    { kind: 'standup', day: '2024-01-05', project: alpha },
    { kind: 'standup', day: '2024-01-02', project: alpha },
    { kind: 'home', project: alpha },
    { kind: 'page', id: '<inB>', title: 'In Beta', project: beta },
    { kind: 'task', id: '<loose>', title: 'Loose', project: { state: 'none' } },
    { kind: 'task', id: '<owned>', title: 'Owned', project: { state: 'known', id: '<B>', name: 'Beta' } },
    { kind: 'task', id: '<ghostly>', title: 'Ghostly', project: { state: 'unknown', id: 'ghost' } },
  ] };
  assert.deepEqual(got, expected);
  assert.equal(JSON.stringify(got), JSON.stringify(expected));
  await s.table([
    ['find_wiki_backlinks', { pageId: 'no-such-page' }, { ok: [] }],
    ['find_wiki_backlinks', { pageId: quiet }, { ok: [] }],
    ['find_wiki_backlinks', {}, missing('pageId', 'find_wiki_backlinks')],
  ]);
});

// ---------------------------------------------------------------------------------------------
// Topics, threads and messages

test('topics: trimming, states, resolutions and links', async () => {
  const s = new ContentSession();
  const p = await s.project('p');
  const t = await s.make('t', 'create_topic', { projectId: p, name: '  Budget ', description: ' why \n' });
  const topic = (extra) => ({
    id: '<t>', projectId: '<p>', name: 'Budget', description: 'why', ...(extra.dn ? { descriptionNodes: extra.dn } : {}),
    state: extra.state ?? 'open', resolution: extra.resolution ?? '', ...(extra.nodes ? { nodes: extra.nodes } : {}),
    createdAt: '<time>', updatedAt: '<time>', ...(extra.links ? { links: extra.links } : {}),
  });
  await s.table([
    ['get_topic', { id: t }, { ok: topic({}) }],
    ['create_topic', { projectId: p, name: ' \n ', description: 'x' }, { err: 'topic name cannot be empty' }],
    ['update_topic', { id: 'nope', name: ' ', description: '' }, { err: 'topic name cannot be empty' }],
    ['update_topic', { id: 'nope', name: 'N', description: '' }, { err: 'not found' }],
    ['update_topic', { id: t, name: ' Budget ', description: ' why ' }, { ok: topic({}) }],
    ['close_topic', { id: t, resolution: '  agreed  ' }, { ok: null }],
    ['get_topic', { id: t }, { ok: topic({ state: 'closed', resolution: '  agreed  ' }) }],
    ['reopen_topic', { id: t }, { ok: null }],
    ['get_topic', { id: t }, { ok: topic({ resolution: '  agreed  ' }) }],
    ['set_topic_resolution', { id: t, resolution: '' }, { ok: null }],
    ['close_topic', { id: t, resolution: '' }, { ok: null }],
    ['get_topic', { id: t }, { ok: topic({ state: 'closed' }) }],
    ['set_topic_resolution', { id: t, resolution: 'later' }, { ok: null }],
    ['reopen_topic', { id: t }, { ok: null }],
    ['reopen_topic', { id: t }, { ok: null }],
    ['get_topic', { id: t }, { ok: topic({ resolution: 'later' }) }],
    ['add_topic_link', { topicId: t, resourceId: 'r1', resourceType: 'Task', resourceTitle: 'x' }, { err: 'invalid resource type: Task' }],
    ['add_topic_link', { topicId: t, resourceId: 'r1', resourceType: ' task', resourceTitle: 'x' }, { err: 'invalid resource type:  task' }],
    ['add_topic_link', { topicId: 'nope', resourceId: 'r1', resourceType: 'task', resourceTitle: 'x' }, { err: 'not found' }],
    ['close_topic', { id: 'nope', resolution: '' }, { err: 'not found' }],
    ['reopen_topic', { id: 'nope' }, { err: 'not found' }],
    ['set_topic_resolution', { id: 'nope', resolution: '' }, { err: 'not found' }],
    ['remove_topic_link', { topicId: 'nope', linkId: 'x' }, { err: 'not found' }],
    ['delete_topic', { id: 'nope' }, { err: 'not found' }],
    ['get_topic', { id: 'nope' }, { err: 'not found' }],
    ['list_topics', { projectId: 'empty' }, { ok: [] }],
  ]);
  const link1 = await s.make('l1', 'add_topic_link', { topicId: t, resourceId: 'no-such-task', resourceType: 'task', resourceTitle: 'Gone task' });
  const link2 = await s.make('l2', 'add_topic_link', { topicId: t, resourceId: 'no-such-task', resourceType: 'task', resourceTitle: 'Gone task' });
  const link = (label) => ({ id: `<${label}>`, topicId: '<t>', resourceId: 'no-such-task', resourceType: 'task', resourceTitle: 'Gone task' });
  assert.notEqual(link1, link2);
  for (const word of ['wiki', 'meeting', 'actor', 'deadline']) {
    const made = await s.ok('add_topic_link', { topicId: t, resourceId: 'x', resourceType: word, resourceTitle: '' });
    await s.ok('remove_topic_link', { topicId: t, linkId: made.id });
  }
  const question = await addBlock(s, 'topic', t, undefined);
  s.names.set(question, 'question');
  const withNodes = await s.ok('get_topic', { id: t });
  assert.deepEqual(s.norm(withNodes.links), [link('l1'), link('l2')]);
  assert.deepEqual(s.norm(withNodes.nodes).map(({ id, type }) => ({ id, type })), [{ id: '<question>', type: 'urn:qd:node:question' }]);
  assert.deepEqual(s.norm(withNodes.nodes[0].content), { conclusion: '', question: '', thread: [] });
  // An update answers the topic as stored: its description nodes, nodes and links stay.
  await s.ok('save_topic_description_nodes', { topicId: t, nodesJson: '[ 1 ]' });
  const updated = await s.ok('update_topic', { id: t, name: 'Budget', description: 'why' });
  assert.deepEqual(s.norm(updated), topic({ resolution: 'later', dn: [1], nodes: s.norm(withNodes.nodes), links: [link('l1'), link('l2')] }));
  await s.table([
    ['list_topics', { projectId: p }, { ok: [topic({ resolution: 'later', dn: [1] })] }],
    ['remove_topic_link', { topicId: t, linkId: link1 }, { ok: null }],
  ]);
  const afterRemove = await s.ok('get_topic', { id: t });
  assert.deepEqual(s.norm(afterRemove.links), [link('l2')]);
  const unknownRemoval = await s.ok('remove_topic_link', { topicId: t, linkId: 'no-such-link' });
  assert.equal(unknownRemoval, null);
  const afterUnknown = await s.ok('get_topic', { id: t });
  assert.deepEqual({ ...afterUnknown, updatedAt: '' }, { ...afterRemove, updatedAt: '' });
  assert.ok(afterUnknown.updatedAt >= afterRemove.updatedAt);
});

test('topics: the description nodes are stored as sent and answered compact and escaped', async () => {
  const s = new ContentSession();
  const p = await s.project('p');
  const t = await s.make('t', 'create_topic', { projectId: p, name: 'N', description: '' });
  const save = (nodesJson) => ({ cmd: 'save_topic_description_nodes', args: { topicId: t, nodesJson } });
  const get = { cmd: 'get_topic', args: { id: t } };
  const member = (line) => {
    const m = /"descriptionNodes":(.*),"state":/.exec(line);
    return m ? m[1] : '(none)';
  };
  const cases = [
    ['', '[]'],
    ['[\n  {\n    "type" : "p",\t"text": "two  spaces  "\r\n  }\n]', '[{"type":"p","text":"two  spaces  "}]'],
    ['[{"text":"a<b & c>d"}]', '[{"text":"a\\u003cb \\u0026 c\\u003ed"}]'],
    ['["\u2028\u2029"]', '["\\u2028\\u2029"]'],
    ['{"z":1,"a":{"y":2,"b":3}}', '{"z":1,"a":{"y":2,"b":3}}'],
    ['[1.50, -0, 1E3]', '[1.50,-0,1E3]'],
  ];
  const home = s.home;
  const first = await rawLines(home, [get]);
  assert.equal(member(first[0]), '(none)');
  for (const [sent, answered] of cases) {
    const lines = await rawLines(home, [save(sent), get]);
    assert.equal(lines[0], '{"ok":null}', sent);
    assert.equal(member(lines[1]), answered, sent);
  }
  // The list shows the same compact value; an empty save gives the key with an empty array.
  await rawLines(home, [save('')]);
  const [listed] = await rawLines(home, [{ cmd: 'list_topics', args: { projectId: p } }]);
  assert.match(listed, /"descriptionNodes":\[\],"state":"open"/);

  // Refused texts change nothing: the file stays byte for byte.
  await rawLines(home, [save('[{"kept":true}]')]);
  const rel = `${p}/topics/${t}.json`;
  const before = s.file(rel);
  for (const text of [' ', '[{"type":', '[] []', '{"a":1,}', '\t\n']) {
    const [line] = await s.run([save(text)]);
    assert.ok('err' in line, text);
    assert.ok(line.err.startsWith(`${join(s.dataDir, rel)}: `), line.err);
    assert.equal(s.file(rel), before, text);
  }
  const [kept] = await rawLines(home, [get]);
  assert.equal(member(kept), '[{"kept":true}]');
});

test('threads and messages: names, authors, orders and what deleting leaves behind', async () => {
  const s = new ContentSession();
  const p = await s.project('p');
  const t = await s.make('t', 'create_topic', { projectId: p, name: 'T', description: '' });
  const empty = await s.make('empty', 'create_topic', { projectId: p, name: 'Empty', description: '' });
  const unnamed = await s.make('unnamed', 'create_thread', { topicId: t, name: '' });
  const second = await s.make('second', 'create_thread', { topicId: t, name: '  Second ' });
  const thread = (label, name) => ({ id: `<${label}>`, topicId: '<t>', name, createdAt: '<time>' });
  await s.table([
    ['list_threads', { topicId: t }, { ok: [thread('unnamed', ''), thread('second', '  Second ')] }],
    ['list_threads', { topicId: empty }, { ok: [] }],
    ['create_thread', { topicId: 'a"b', name: 'x' }, { err: 'topic "a\\"b" not found in any project' }],
    ['create_thread', { topicId: 'nope', name: 'x' }, { err: 'topic "nope" not found in any project' }],
    ['rename_thread', { id: second, name: ' \t ' }, { err: 'name cannot be empty' }],
    ['rename_thread', { id: 'nope', name: '  ' }, { err: 'name cannot be empty' }],
    ['rename_thread', { id: 'nope', name: 'x' }, { err: 'not found' }],
    ['rename_thread', { id: second, name: '  Word  ' }, { ok: null }],
    ['list_threads', { topicId: t }, { ok: [thread('unnamed', ''), thread('second', 'Word')] }],
    ['list_messages', { threadId: second }, { ok: [] }],
    ['add_message', { threadId: 'nope', body: 'x', author: '' }, { err: 'thread "nope" not found in any project' }],
    ['add_message', { threadId: second, body: 'x' }, missing('author', 'add_message')],
    ['delete_message', { id: 'nope' }, { err: 'not found' }],
    ['delete_thread', { id: 'nope' }, { err: 'not found' }],
  ]);
  const m1 = await s.make('m1', 'add_message', { threadId: second, body: 'plain text, not JSON', author: '' });
  const m2 = await s.make('m2', 'add_message', { threadId: second, body: '{"type":"doc"}', author: ' ' });
  const m3 = await s.make('m3', 'add_message', { threadId: second, body: 'third', author: 'Ada' });
  const message = (label, body, author) => ({ id: `<${label}>`, threadId: '<second>', body, ...(author !== undefined ? { author } : {}), createdAt: '<time>' });
  await s.table([
    ['list_messages', { threadId: second }, { ok: [message('m1', 'plain text, not JSON'), message('m2', '{"type":"doc"}', ' '), message('m3', 'third', 'Ada')] }],
    ['delete_message', { id: m2 }, { ok: null }],
    ['list_messages', { threadId: second }, { ok: [message('m1', 'plain text, not JSON'), message('m3', 'third', 'Ada')] }],
  ]);
  assert.ok(m1 && m3);

  // Deleting the thread leaves its messages' files; they can no longer be listed.
  const before = Object.keys(snapshot(s.dataDir)).filter((rel) => rel.includes('/messages/') && rel.endsWith('.json'));
  await s.table([
    ['delete_thread', { id: second }, { ok: null }],
    ['add_message', { threadId: second, body: 'late', author: '' }, { err: 'thread "<second>" not found in any project' }],
  ]);
  const after = Object.keys(snapshot(s.dataDir)).filter((rel) => rel.includes('/messages/') && rel.endsWith('.json'));
  assert.deepEqual(after, before);
  assert.equal(before.length, 2);

  // Deleting the topic leaves its threads and messages.
  const kept = Object.keys(snapshot(s.dataDir)).filter((rel) => (rel.includes('/threads/') || rel.includes('/messages/')) && rel.endsWith('.json'));
  await s.table([['delete_topic', { id: t }, { ok: null }], ['get_topic', { id: t }, { err: 'not found' }]]);
  assert.deepEqual(Object.keys(snapshot(s.dataDir)).filter((rel) => (rel.includes('/threads/') || rel.includes('/messages/')) && rel.endsWith('.json')), kept);
  assert.ok(kept.length >= 3);
});

test('messages: attachments a body embeds are referenced by the message and let go with it', async () => {
  const s = new ContentSession();
  const p = await s.project('p');
  const t = await s.make('t', 'create_topic', { projectId: p, name: 'T', description: '' });
  const th = await s.make('th', 'create_thread', { topicId: t, name: 'x' });
  const file = await s.make('file', 'upload_attachment', { projectId: p, filename: 'a.txt', mimeType: 'text/plain', data: [104, 105] });
  const embed = { type: 'attachmentEmbed', attrs: { attachmentId: file } };
  const body = JSON.stringify({ type: 'doc', content: [{ type: 'bulletList', content: [{ type: 'listItem', content: [{ type: 'paragraph', content: [embed] }] }] }] });
  const plain = await s.make('plain', 'add_message', { threadId: th, body: 'no JSON here', author: '' });
  const lines = await s.run([{ cmd: 'add_message', args: { threadId: th, body, author: '' } }]);
  s.names.set(lines[0].ok.id, 'embedding');
  const refs = await s.ok('list_attachment_references', { attachmentId: file });
  assert.deepEqual(s.norm(refs).map(({ contextType, contextId }) => ({ contextType, contextId })), [{ contextType: 'topic', contextId: '<embedding>' }]);
  const gone = await s.run([
    { cmd: 'delete_message', args: { id: plain } },
    { cmd: 'delete_message', args: { id: lines[0].ok.id } },
    { cmd: 'list_attachment_references', args: { attachmentId: file } },
    { cmd: 'delete_message', args: { id: 'nope' } },
  ]);
  assert.deepEqual(gone.slice(0, 2), [{ ok: null }, { ok: null }]);
  assert.deepEqual(gone[2].ok ?? [], []);
  assert.deepEqual(gone[3], { err: 'not found' });
  assert.equal(gone.stderr.includes('attachments:'), false, gone.stderr);
});

// ---------------------------------------------------------------------------------------------
// Block trees

test('nodes: the examples of creating, moving, changing and deleting blocks', async () => {
  const s = new ContentSession();
  const p = await s.project('p');
  const page = await s.make('page', 'create_wiki_page', { projectId: p, parentPageId: '', title: 'Page' });
  const ctx = { contextId: page, contextType: 'wiki' };
  const node = (label, type, position, content, extra = {}) => ({
    id: `<${label}>`, type, ...(extra.parent ? { parentId: `<${extra.parent}>` } : {}), contextId: '<page>', contextType: 'wiki',
    content, position, createdAt: '<time>', updatedAt: '<time>', ...(extra.children ? { children: extra.children } : {}),
  });
  const block = 'urn:qd:node:wiki-block';
  const group = 'urn:qd:node:wiki-content-group';
  const b0 = await s.make('b0', 'create_node', { req: { type: block, parentId: '', contextId: page, contextType: 'wiki', content: {}, position: -1 } });
  const b1 = await s.make('b1', 'create_node', { req: [block, '', page, 'wiki', {}, -1] });
  const g1 = await s.make('g1', 'create_node', { req: { type: group, parentId: b1, contextId: page, contextType: 'wiki', content: null, position: -1 } });
  const b3 = await s.make('b3', 'create_node', { req: [block, '', page, 'wiki', null, 3] });
  const b4 = await s.make('b4', 'create_node', { req: [block, '', page, 'wiki', null, 4] });
  const req = (over) => ({ req: { type: block, parentId: '', contextId: page, contextType: 'wiki', content: null, position: -1, ...over } });
  await s.table([
    ['get_node_tree', ctx, { ok: [
      node('b0', block, 0, {}), node('b1', block, 1, {}, { children: [node('g1', group, 0, { nodes: [] }, { parent: 'b1' })] }),
      node('b3', block, 3, {}), node('b4', block, 4, {}),
    ] }],
    ['get_node_tree', { ...ctx, contextType: 'Wiki' }, { err: 'unknown context type: Wiki' }],
    ['create_node', { req: [block, '', page, 'wiki', {}] }, invalid('req', 'create_node', 'invalid length 5, expected struct CreateNodeRequestDto with 6 elements')],
    ['create_node', { req: 'x' }, invalid('req', 'create_node', 'invalid type: string "x", expected struct CreateNodeRequestDto')],
    ['create_node', { req: { type: block, parentId: '', contextId: page, contextType: 'wiki', content: null } }, invalid('req', 'create_node', 'missing field `position`')],
    ['move_node', { ...ctx, id: b0, newParentId: '', position: 2147483648 }, invalid('position', 'move_node', 'invalid value: integer `2147483648`, expected i32')],
    ['move_node', { ...ctx, id: b0, newParentId: '', position: 1.5 }, invalid('position', 'move_node', 'invalid type: floating point `1.5`, expected i32')],
    ['move_node', { ...ctx, id: 'nope', newParentId: '', position: 0 }, { err: 'not found' }],
    ['update_node_content', { ...ctx, id: b0, content: 'x' }, invalid('content', 'update_node_content', 'invalid type: string "x", expected a map')],
    ['ensure_node_context', { ...ctx, contextType: 'task', projectId: p }, { err: 'unknown context type: task' }],
    ['delete_node', { ...ctx, id: 'nope' }, { ok: null }],
  ]);
  // A position written with a fraction is refused even when it is whole: the text is sent as is.
  const raw = await rawLines(s.home, [
    `{"cmd":"create_node","args":{"req":["${block}","","${page}","wiki",null,1.0]}}`,
    `{"cmd":"create_node","args":{"req":{"type":"${block}","parentId":"","contextId":"${page}","contextType":"wiki","content":null,"position":1e0}}}`,
  ]);
  assert.deepEqual(raw.map((line) => JSON.parse(line)), [
    invalid('req', 'create_node', 'invalid type: floating point `1.0`, expected i64'),
    invalid('req', 'create_node', 'invalid type: floating point `1.0`, expected i64'),
  ]);
  const after = await s.make('after', 'create_node_after', { ...ctx, afterId: b3, nodeType: block });
  await s.table([
    ['get_node_tree', ctx, { ok: [
      node('b0', block, 0, {}), node('b1', block, 1, {}, { children: [node('g1', group, 0, { nodes: [] }, { parent: 'b1' })] }),
      node('b3', block, 3, {}), node('after', block, 4, {}), node('b4', block, 5, {}),
    ] }],
    ['move_node', { ...ctx, id: g1, newParentId: '', position: -2 }, { ok: null }],
    ['update_node_content', { ...ctx, id: b0, content: null }, { ok: null }],
    ['update_node_content', { ...ctx, id: b3, content: {} }, { ok: null }],
    ['update_node_content', { ...ctx, id: b4 }, { ok: null }],
    ['get_node_tree', ctx, { ok: [
      node('g1', group, -2, { nodes: [] }), node('b0', block, 0, null), node('b1', block, 1, {}),
      node('b3', block, 3, {}), node('after', block, 4, {}), node('b4', block, 5, null),
    ] }],
    ['move_node', { ...ctx, id: g1, newParentId: b1, position: 0 }, { ok: null }],
    ['delete_node', { ...ctx, id: b1 }, { ok: null }],
    ['get_node_tree', ctx, { ok: [
      node('b0', block, 0, null), node('b3', block, 3, {}), node('after', block, 4, {}), node('b4', block, 5, null),
    ] }],
  ]);
  assert.ok(after && b4);
  assert.equal(s.file(`${p}/wiki/${page}.json`).includes(g1), false);
});

test('nodes: each refusal in the order of the rules, and nothing written by any of them', async () => {
  const s = new ContentSession();
  const p = await s.project('p');
  const page = await s.make('page', 'create_wiki_page', { projectId: p, parentPageId: '', title: 'Page' });
  const group = await addBlock(s, 'wiki', page, undefined);
  s.names.set(group, 'group');
  const tree = await s.ok('get_node_tree', { contextId: page, contextType: 'wiki' });
  const block = tree[0].id;
  s.names.set(block, 'block');
  const req = (type, parentId, contextType = 'wiki', contextId = page) => ({ req: [type, parentId, contextId, contextType, null, -1] });
  const ctx = { contextId: page, contextType: 'wiki' };
  const before = snapshot(s.dataDir);
  await s.table([
    ['create_node', req('urn:x', 'nope', 'wiki '), { err: 'unknown context type: wiki ' }],
    ['create_node', req('urn:x', 'nope'), { err: 'unknown node type: urn:x' }],
    ['create_node', req('urn:qd:node:meeting-block', ''), { err: 'node type urn:qd:node:meeting-block is not allowed as root in context wiki' }],
    ['create_node', req('urn:qd:node:question', ''), { err: 'node type urn:qd:node:question is not allowed as root in context wiki' }],
    ['create_node', req('urn:qd:node:wiki-block', 'nope'), { err: 'parent node not found: nope' }],
    ['create_node', req('urn:qd:node:wiki-block', group), { err: 'node type urn:qd:node:wiki-block is not allowed as child of urn:qd:node:wiki-content-group' }],
    ['create_node', req('urn:qd:node:text', block), { err: 'node type urn:qd:node:text is not allowed as child of urn:qd:node:wiki-block' }],
    ['create_node_after', { ...ctx, afterId: 'nope', nodeType: 'urn:x' }, { err: 'unknown node type: urn:x' }],
    ['create_node_after', { ...ctx, afterId: 'nope', nodeType: 'urn:qd:node:text' }, { err: 'node not found: nope' }],
    ['create_node_after', { ...ctx, afterId: block, nodeType: 'urn:qd:node:task-block' }, { err: 'node type urn:qd:node:task-block is not allowed as root in context wiki' }],
    ['update_node_content', { ...ctx, id: 'nope', content: {} }, { err: 'not found' }],
    ['move_node', { ...ctx, id: 'nope', newParentId: '', position: 0 }, { err: 'not found' }],
    ['move_node', { ...ctx, id: block, newParentId: group, position: 0 }, { err: 'a node cannot be moved under itself or its descendants' }],
    ['move_node', { ...ctx, id: block, newParentId: block, position: 0 }, { err: 'a node cannot be moved under itself or its descendants' }],
    ['create_node', req('urn:qd:node:wiki-block', '', 'wiki', 'no-such-page'), { err: 'not found' }],
    ['update_node_content', { contextId: 'no-such-page', contextType: 'wiki', id: 'x', content: null }, { err: 'not found' }],
    ['get_node_tree', { contextId: 'no-such-page', contextType: 'meeting' }, { ok: [] }],
  ]);
  assert.deepEqual(snapshot(s.dataDir), before);

  // A stored list with a null entry is refused by name.
  const rel = `${p}/wiki/${page}.json`;
  const stored = JSON.parse(s.file(rel));
  stored.nodes.push(null);
  writeFileSync(join(s.dataDir, rel), JSON.stringify(stored));
  await s.table([
    ['get_node_tree', ctx, { err: 'the nodes of wiki <page> hold a null entry' }],
    ['update_node_content', { ...ctx, id: group, content: {} }, { err: 'the nodes of wiki <page> hold a null entry' }],
  ]);

  // Last, a file that cannot be decoded: the store's text, which names the file.
  writeFileSync(join(s.dataDir, rel), '{"id": ');
  for (const [cmd, args] of [['get_node_tree', ctx], ['create_node', req('urn:qd:node:wiki-block', '')], ['delete_node', { ...ctx, id: group }]]) {
    const [line] = await s.run([{ cmd, args }]);
    assert.ok(line.err?.startsWith(`${join(s.dataDir, rel)}: `), `${cmd}: ${JSON.stringify(line)}`);
  }
  assert.equal(s.file(rel), '{"id": ');
});

test('nodes: ensure_node_context writes a missing wiki page or meeting note once', async () => {
  const s = new ContentSession();
  const p = await s.project('p');
  await s.table([
    ['ensure_node_context', { contextId: 'fresh-page', contextType: 'wiki', projectId: p }, { ok: null }],
    ['ensure_node_context', { contextId: 'fresh-note', contextType: 'meeting', projectId: p }, { ok: null }],
    ['get_wiki_page', { id: 'fresh-page' }, { ok: { id: 'fresh-page', projectId: '<p>', title: 'fresh-page', position: 0, createdAt: '<time>', updatedAt: '<time>' } }],
    ['ensure_node_context', { contextId: 'fresh-page', contextType: 'Meeting', projectId: p }, { err: 'unknown context type: Meeting' }],
    ['ensure_node_context', { contextId: 'x', contextType: 'standup', projectId: p }, { err: 'unknown context type: standup' }],
  ]);
  const before = s.file(`${p}/wiki/fresh-page.json`);
  await s.table([['ensure_node_context', { contextId: 'fresh-page', contextType: 'wiki', projectId: 'elsewhere' }, { ok: null }]]);
  assert.equal(s.file(`${p}/wiki/fresh-page.json`), before);
  const note = await s.ok('get_meeting', { id: 'fresh-note' });
  assert.equal(note.date, '0001-01-01T00:00:00Z');
  assert.equal(note.title, 'fresh-note');
});

test('nodes: twenty saves of different blocks of one page at once all survive', async () => {
  const s = new ContentSession();
  const p = await s.project('p');
  const page = await s.make('page', 'create_wiki_page', { projectId: p, parentPageId: '', title: 'Page' });
  const each = (make) => Array.from({ length: 20 }, (_, i) => ({ cmd: 'create_node', args: { req: make(i) } }));
  const blocks = await s.run(each(() => ['urn:qd:node:wiki-block', '', page, 'wiki', null, -1]));
  const made = await s.run(each((i) => ['urn:qd:node:wiki-content-group', blocks[i].ok.id, page, 'wiki', null, -1]));
  const groups = made.map((line) => line.ok.id);
  const parallel = groups.map((id, i) => ({ cmd: 'update_node_content', args: { contextId: page, contextType: 'wiki', id, content: { nodes: [], mark: `saved-${i}` } } }));
  const answers = await s.run([{ parallel }]);
  assert.deepEqual(answers, groups.map(() => ({ ok: null })));
  const tree = await s.ok('get_node_tree', { contextId: page, contextType: 'wiki' });
  const marks = tree.map((b) => b.children[0].content.mark);
  assert.deepEqual(marks, groups.map((_, i) => `saved-${i}`));
});

test('ids that would leave the data folder name nothing and write nothing', async () => {
  const s = new ContentSession();
  const p = await s.project('p');
  await s.ok('get_theme', {});
  const before = snapshot(s.home.home);
  const bad = ['..', '../x', '/tmp/x', 'a/b', 'a\\b', '.'];
  const rows = [];
  for (const id of bad) {
    rows.push(
      ['create_wiki_page', { projectId: id, parentPageId: '', title: 'T' }],
      ['create_meeting', { projectId: id, title: 'T', dateIso: '2024-01-01' }],
      ['create_actor', { projectId: id, name: 'N', lastName: '' }],
      ['create_topic', { projectId: id, name: 'N', description: '' }],
      ['create_standup', { projectId: id, day: '2024-01-01' }],
      ['ensure_node_context', { contextId: id, contextType: 'wiki', projectId: p }],
      ['ensure_node_context', { contextId: 'ok-id', contextType: 'meeting', projectId: id }],
      ['create_node', { req: ['urn:qd:node:wiki-block', '', id, 'wiki', null, -1] }],
      ['update_node_content', { contextId: id, contextType: 'project', id: 'x', content: null }],
      ['get_wiki_page', { id }],
      ['delete_wiki_page', { id }],
      ['delete_topic', { id }],
      ['delete_meeting', { id }],
      ['delete_actor', { id }],
      ['delete_standup', { id }],
      ['delete_thread', { id }],
      ['delete_message', { id }],
      ['save_topic_description_nodes', { topicId: id, nodesJson: '[]' }],
      ['create_thread', { topicId: id, name: 'x' }],
      ['rename_thread', { id, name: 'x' }],
      ['add_message', { threadId: id, body: 'x', author: '' }],
      ['close_topic', { id, resolution: '' }],
      ['add_topic_link', { topicId: id, resourceId: 'r', resourceType: 'task', resourceTitle: '' }],
    );
  }
  const lines = await s.run(rows.map(([cmd, args]) => ({ cmd, args })));
  lines.forEach((line, i) => assert.deepEqual(line, { err: 'not found' }, JSON.stringify(rows[i])));
  assert.deepEqual(snapshot(s.home.home), before);
});

});
