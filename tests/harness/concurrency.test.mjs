// Changes of one record started together through the harness's parallel line: every change that
// answered ok is in the stored record afterwards, and pages made together under one parent take
// distinct positions. Each case has a data folder of its own, makes one record per trial, runs
// every trial as one parallel line and reads the records back: three harness runs per case.
// Last, the parallel line answers every line it is given, also one that holds no calls.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { Session, makeHome, runHarness } from './lib.mjs';

const TRIALS = 100;
const trials = Array.from({ length: TRIALS }, (_, i) => i);

// The answers of calls that must all succeed.
function oks(lines, what) {
  for (const line of lines) assert.ok('ok' in line, `${what}: ${JSON.stringify(line)}`);
  return lines.map((line) => line.ok);
}

// Runs `calls(i)` of every trial, one line after another, and gives each trial its answers.
async function perTrial(s, what, calls) {
  const lists = trials.map(calls);
  const answers = oks(await s.run(lists.flat()), what);
  let at = 0;
  return lists.map((list) => answers.slice(at, (at += list.length)));
}

// Every trial's calls as one parallel line; each trial gets its answers, which must all be ok.
async function together(s, calls) {
  const lists = trials.map(calls);
  const lines = await s.run(lists.map((parallel) => ({ parallel })));
  assert.equal(lines.length, lists.flat().length);
  let at = 0;
  return lists.map((list, i) => oks(lines.slice(at, (at += list.length)), `trial ${i}`));
}

// make for a case: one record per trial, by call(project id, i), one after another.
const each = (call) => async (s, projectId) => oks(await s.run(trials.map((i) => call(projectId, i))), 'make');

const node = (type, contextId, contextType) => ({
  cmd: 'create_node',
  args: { req: [type, '', contextId, contextType, null, -1] },
});

// The ids of the root nodes of a tree.
const rootIds = (tree) => tree.map((n) => n.id).sort();

const day = (i) => new Date(Date.UTC(2020, 0, 1 + i)).toISOString().slice(0, 10);

// Each case: make (session, project id) makes every trial's record, edits (record, i) are the
// calls started together, and check (session, records, answers) reads back what they left.
const cases = [
  {
    name: 'a topic closed, renamed and linked at once keeps all three',
    make: each((projectId) => ({ cmd: 'create_topic', args: { projectId, name: 'T', description: '' } })),
    edits: (topic, i) => [
      { cmd: 'close_topic', args: { id: topic.id, resolution: `r${i}` } },
      { cmd: 'update_topic', args: { id: topic.id, name: `n${i}`, description: `d${i}` } },
      { cmd: 'add_topic_link', args: { topicId: topic.id, resourceId: `w${i}`, resourceType: 'wiki', resourceTitle: 'W' } },
    ],
    async check(s, topics) {
      const read = await perTrial(s, 'get_topic', (i) => [{ cmd: 'get_topic', args: { id: topics[i].id } }]);
      trials.forEach((i) => {
        const [topic] = read[i];
        assert.deepEqual(
          [topic.state, topic.resolution, topic.name, topic.description, topic.links.map((l) => l.resourceId)],
          ['closed', `r${i}`, `n${i}`, `d${i}`, [`w${i}`]],
          `trial ${i}`,
        );
      });
    },
  },
  {
    name: 'a topic given a resolution while it is renamed keeps both',
    make: each((projectId) => ({ cmd: 'create_topic', args: { projectId, name: 'T', description: '' } })),
    edits: (topic, i) => [
      { cmd: 'set_topic_resolution', args: { id: topic.id, resolution: `r${i}` } },
      { cmd: 'update_topic', args: { id: topic.id, name: `n${i}`, description: '' } },
    ],
    async check(s, topics) {
      const read = await perTrial(s, 'get_topic', (i) => [{ cmd: 'get_topic', args: { id: topics[i].id } }]);
      trials.forEach((i) => {
        const [topic] = read[i];
        assert.deepEqual([topic.state, topic.resolution, topic.name], ['open', `r${i}`, `n${i}`], `trial ${i}`);
      });
    },
  },
  {
    name: 'a page renamed while blocks are added keeps the title and every block',
    make: each((projectId, i) => ({ cmd: 'create_wiki_page', args: { projectId, parentPageId: '', title: `p${i}` } })),
    edits: (page, i) => [
      { cmd: 'rename_wiki_page', args: { id: page.id, title: `t${i}` } },
      node('urn:qd:node:wiki-block', page.id, 'wiki'),
      node('urn:qd:node:wiki-block', page.id, 'wiki'),
    ],
    async check(s, pages, answers) {
      const read = await perTrial(s, 'read page', (i) => [
        { cmd: 'get_wiki_page', args: { id: pages[i].id } },
        { cmd: 'get_node_tree', args: { contextId: pages[i].id, contextType: 'wiki' } },
      ]);
      trials.forEach((i) => {
        const [page, tree] = read[i];
        assert.equal(page.title, `t${i}`, `trial ${i}`);
        assert.deepEqual(rootIds(tree), rootIds(answers[i].slice(1)), `trial ${i}`);
      });
    },
  },
  {
    name: 'a meeting note changed while blocks are added keeps its title, date and every block',
    make: each((projectId, i) => ({ cmd: 'create_meeting', args: { projectId, title: `m${i}`, dateIso: '2024-01-01' } })),
    edits: (note, i) => [
      { cmd: 'update_meeting', args: { id: note.id, title: `t${i}`, dateIso: '2024-02-03' } },
      node('urn:qd:node:meeting-block', note.id, 'meeting'),
      node('urn:qd:node:meeting-block', note.id, 'meeting'),
    ],
    async check(s, notes, answers) {
      const read = await perTrial(s, 'read meeting', (i) => [
        { cmd: 'get_meeting', args: { id: notes[i].id } },
        { cmd: 'get_node_tree', args: { contextId: notes[i].id, contextType: 'meeting' } },
      ]);
      trials.forEach((i) => {
        const [note, tree] = read[i];
        assert.deepEqual([note.title, note.date], [`t${i}`, '2024-02-03T00:00:00Z'], `trial ${i}`);
        assert.deepEqual(rootIds(tree), rootIds(answers[i].slice(1)), `trial ${i}`);
      });
    },
  },
  {
    name: 'a stand-up given blocks at once keeps every block',
    make: each((projectId, i) => ({ cmd: 'create_standup', args: { projectId, day: day(i) } })),
    edits: (standup) => [1, 2, 3].map(() => node('urn:qd:node:standup-block', standup.id, 'standup')),
    async check(s, standups, answers) {
      const read = await perTrial(s, 'get_node_tree', (i) => [
        { cmd: 'get_node_tree', args: { contextId: standups[i].id, contextType: 'standup' } },
      ]);
      trials.forEach((i) => assert.deepEqual(rootIds(read[i][0]), rootIds(answers[i]), `trial ${i}`));
    },
  },
  {
    name: 'a person changed twice at once is one of the two changes whole',
    make: each((projectId, i) => ({ cmd: 'create_actor', args: { projectId, name: `a${i}`, lastName: '' } })),
    edits: (actor, i) => [
      { cmd: 'update_actor', args: { id: actor.id, name: `x${i}`, lastName: 'X', attributes: { by: 'x' } } },
      { cmd: 'update_actor', args: { id: actor.id, name: `y${i}`, lastName: 'Y', attributes: { by: 'y' } } },
    ],
    async check(s, actors) {
      const read = await perTrial(s, 'get_actor', (i) => [{ cmd: 'get_actor', args: { id: actors[i].id } }]);
      trials.forEach((i) => {
        const [actor] = read[i];
        const seen = [actor.name, actor.lastName, actor.attributes];
        const whole = [[`x${i}`, 'X', { by: 'x' }], [`y${i}`, 'Y', { by: 'y' }]];
        assert.ok(whole.some((w) => JSON.stringify(w) === JSON.stringify(seen)), `trial ${i}: ${JSON.stringify(seen)}`);
      });
    },
  },
  {
    name: 'ten pages made at once under one parent take ten distinct positions',
    // A project per trial keeps each creation's look at its siblings small.
    async make(s) {
      const projects = oks(await s.run(trials.map((i) => ({ cmd: 'create_project', args: { name: `P${i}` } }))), 'projects');
      return each((_, i) => ({ cmd: 'create_wiki_page', args: { projectId: projects[i].id, parentPageId: '', title: 'parent' } }))(s);
    },
    edits: (parent) =>
      Array.from({ length: 10 }, (_, k) => ({
        cmd: 'create_wiki_page',
        args: { projectId: parent.projectId, parentPageId: parent.id, title: `child ${k}` },
      })),
    async check(s, parents, answers) {
      const read = await perTrial(s, 'list_wiki_pages', (i) => [{ cmd: 'list_wiki_pages', args: { projectId: parents[i].projectId } }]);
      const tenth = Array.from({ length: 10 }, (_, k) => k);
      trials.forEach((i) => {
        const answered = answers[i].map((p) => p.position).sort((a, b) => a - b);
        assert.deepEqual(answered, tenth, `trial ${i}: answered positions`);
        const children = read[i][0].filter((p) => p.parentPageId === parents[i].id);
        assert.deepEqual(children.map((p) => p.id).sort(), answers[i].map((p) => p.id).sort(), `trial ${i}`);
        assert.deepEqual(children.map((p) => p.position).sort((a, b) => a - b), tenth, `trial ${i}: stored positions`);
      });
    },
  },
];

describe('changes started together', { concurrency: 4 }, () => {
  for (const c of cases) {
    test(c.name, async () => {
      const s = new Session();
      const project = await s.ok('create_project', { name: 'P' });
      const records = await c.make(s, project.id);
      const answers = await together(s, (i) => c.edits(records[i], i));
      await c.check(s, records, answers);
    });
  }
});

test('every line is answered, a parallel line that holds no calls with one error', async () => {
  const noCalls = { err: 'harness: "parallel" needs an array of one or more calls' };
  const noCmd = { err: 'harness: a call needs "cmd" as a string' };
  const theme = { cmd: 'get_theme', args: {} };
  const answers = await runHarness(makeHome(), [
    { parallel: 7 },
    { parallel: theme },
    { parallel: [] },
    { parallel: null },
    { parallel: 'get_theme' },
    { parallel: [7, theme] },
    7,
    [theme],
    theme,
  ]);
  assert.deepEqual(answers, [noCalls, noCalls, noCalls, noCalls, noCalls, noCmd, { ok: 'default' }, noCmd, noCmd, { ok: 'default' }]);
});
