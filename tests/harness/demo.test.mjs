// The demonstration data and the data reset through the real dispatcher, under a harness clock
// fixed at 00:30:00.5 local time at +02:00 (22:30 UTC the day before), so that every date the
// demo writes is known and a date counted in UTC would show.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Session, recordFile } from './lib.mjs';

const NOW = '2025-03-10T00:30:00.5+02:00';
const MOBILE = 'demo-proj-pellowyn-mobile';
const MARKETING = 'demo-proj-pellowyn-marketing';

class DemoSession extends Session {
  constructor() {
    super();
    this.home.env.ORDELIN_HARNESS_NOW = NOW;
  }

  // The parsed records of the files whose path matches `pattern`, by path.
  records(pattern, files = this.files()) {
    return Object.fromEntries(
      Object.entries(files).filter(([path]) => pattern.test(path)).map(([path, text]) => [path, JSON.parse(text)]),
    );
  }

  kind(folder, files) {
    return Object.values(this.records(new RegExp(`^[^/]+/${folder}/[^/]+\\.json$`), files));
  }

  tasks(files) {
    return Object.values(this.records(/^tasks\/[^/]+\.json$/, files)).sort((a, b) => a.position - b.position);
  }
}

const SET_ONE_TASKS = ['demo-task-oauth', 'demo-task-map', 'demo-task-notif', 'demo-task-offline', 'demo-task-docs',
  'demo-task-perf', 'demo-task-store'];
const SET_TWO_TASKS = ['demo-task-press-release', 'demo-task-aso-copy', 'demo-task-influencer-brief',
  'demo-task-referral-program', 'demo-task-social-calendar', 'demo-task-creative-assets', 'demo-task-launch-analytics'];

// Each deadline with its stored date and the day its mentions show: the local day at +02:00.
const DEADLINES = {
  'demo-dl-design-freeze': ['2025-03-10T00:30:00.5+02:00', '2025-03-10'],
  'demo-dl-beta-release': ['2025-03-09T00:30:00.5+02:00', '2025-03-09'],
  'demo-dl-app-launch': ['2025-03-24T00:30:00.5+02:00', '2025-03-24'],
  'demo-dl-investor-demo': ['2025-04-09T00:30:00.5+02:00', '2025-04-09'],
  'demo-dl-aso-copy': ['2025-03-15T00:30:00.5+02:00', '2025-03-15'],
  'demo-dl-influencer-signoff': ['2025-03-17T00:30:00.5+02:00', '2025-03-17'],
  'demo-dl-press-embargo': ['2025-03-20T00:30:00.5+02:00', '2025-03-20'],
  'demo-dl-launch-day': ['2025-03-24T00:30:00.5+02:00', '2025-03-24'],
};

// Every node object below `value` whose type is `type`.
function nodesOfType(value, type, found = []) {
  if (Array.isArray(value)) value.forEach((v) => nodesOfType(v, type, found));
  else if (value && typeof value === 'object') {
    if (value.type === type) found.push(value);
    Object.values(value).forEach((v) => nodesOfType(v, type, found));
  }
  return found;
}

test('seeding an empty data folder writes both sets with their fixed ids, positions and dates', async () => {
  const s = new DemoSession();
  assert.deepEqual(await s.one('seed_demo_data'), { ok: null });
  const files = s.files();

  const ids = (records) => records.map((r) => r.id).sort();
  assert.deepEqual(ids(Object.values(s.records(/^[^/]+\/project\.json$/, files))), [MARKETING, MOBILE]);
  assert.deepEqual(ids(s.kind('actors', files)), ['demo-actor-elena-varga', 'demo-actor-jonah-reyes',
    'demo-actor-maya-lindqvist', 'demo-actor-priya-raman', 'demo-actor-sofia-brandt', 'demo-actor-tomas-okafor']);
  assert.deepEqual(ids(s.kind('deadlines', files)), Object.keys(DEADLINES).sort());
  assert.deepEqual(ids(s.kind('wiki', files)), ['demo-wiki-api', 'demo-wiki-architecture', 'demo-wiki-brand-guidelines',
    'demo-wiki-channel-strategy', 'demo-wiki-launch-checklist', 'demo-wiki-marketing-plan', 'demo-wiki-roadmap',
    'demo-wiki-ux-principles']);
  assert.deepEqual(ids(s.kind('meetings', files)), ['demo-meet-campaign-kickoff', 'demo-meet-creative-review',
    'demo-meet-design-review', 'demo-meet-kickoff', 'demo-meet-launch-day-standup', 'demo-meet-sprint8-plan']);
  assert.deepEqual(ids(Object.values(s.records(/^reminders\/.+\.json$/, files))), ['demo-rem-aso-review',
    'demo-rem-influencer-followup', 'demo-rem-oauth-review', 'demo-rem-qa-env', 'demo-rem-stakeholder']);
  const topics = s.kind('topics', files);
  assert.deepEqual(ids(topics), ['demo-topic-influencer-terms', 'demo-topic-notif-infra', 'demo-topic-offline-storage']);
  assert.deepEqual(topics.map((t) => t.links.length), [3, 3, 3]);
  assert.deepEqual(ids(s.kind('threads', files)), ['demo-thread-influencer-terms', 'demo-thread-notif-infra',
    'demo-thread-offline-storage']);
  const messages = s.kind('messages', files);
  assert.equal(messages.length, 9);
  assert.equal(new Set(messages.map((m) => m.id)).size, 9);
  assert.equal(Object.keys(files).filter((p) => p.endsWith('.json') && p !== 'settings.json').length, 2 + 6 + 8 + 14 + 8 + 6 + 5 + 3 + 3 + 9);

  // Tasks in table order, set one before set two, 1024 apart; done and doing told by their dates.
  const tasks = s.tasks(files);
  assert.deepEqual(tasks.map((t) => [t.id, t.position]),
    [...SET_ONE_TASKS, ...SET_TWO_TASKS].map((id, i) => [id, 1024 * (i + 1)]));
  assert.deepEqual(tasks.filter((t) => t.doneAt).map((t) => [t.id, t.startedAt, t.doneAt]),
    [['demo-task-oauth', '2025-03-03T00:30:00.5+02:00', '2025-03-08T00:30:00.5+02:00']]);
  assert.equal(files['tasks/demo-task-docs.json'], recordFile({
    id: 'demo-task-docs', projectId: MOBILE, priority: 'none', title: 'API documentation — OpenAPI 3.1 spec',
    position: 5 * 1024, createdAt: NOW, updatedAt: NOW,
  }));

  // Dates: deadlines at now's time of day, mentions on the local day, triggers without a fraction.
  for (const d of s.kind('deadlines', files)) assert.equal(d.date, DEADLINES[d.id][0], d.id);
  // (A topic file holds its description nodes as JSON, so their mentions are seen too.)
  const contentRecords = [...tasks, ...s.kind('wiki', files), ...s.kind('meetings', files), ...topics,
    ...Object.values(s.records(/^[^/]+\/project\.json$/, files))];
  const deadlineMentions = nodesOfType(contentRecords, 'urn:qd:node:rtt:deadline-mention');
  assert.ok(deadlineMentions.length >= 20);
  for (const { attrs } of deadlineMentions) assert.equal(attrs.date, DEADLINES[attrs.id][1], attrs.id);
  assert.deepEqual(nodesOfType(contentRecords, 'urn:qd:node:rtt:reminder-mention').map((n) => n.attrs).sort((a, b) => a.id.localeCompare(b.id)), [
    { dismissed: false, id: 'demo-rem-aso-review', message: 'Send revised ASO copy for final review', triggerAt: '2025-03-12T00:30:00+02:00' },
    { dismissed: false, id: 'demo-rem-qa-env', message: 'Book QA environment for beta testing', triggerAt: '2025-03-13T00:30:00+02:00' },
    { dismissed: false, id: 'demo-rem-stakeholder', message: 'Send weekly update to stakeholders', triggerAt: '2025-03-11T00:30:00+02:00' },
  ]);
  assert.equal(files['reminders/demo-rem-oauth-review.json'], recordFile({
    id: 'demo-rem-oauth-review', projectId: MOBILE, contextId: 'demo-meet-kickoff', contextType: 'meeting',
    message: 'Review OAuth PR and leave approval comment', triggerAt: '2025-03-09T00:30:00.5+02:00', dismissed: false,
    createdAt: NOW,
  }));
  assert.equal(files[`${MOBILE}/deadlines/demo-dl-beta-release.json`], recordFile({
    id: 'demo-dl-beta-release', projectId: MOBILE, name: 'Beta Release', date: '2025-03-09T00:30:00.5+02:00',
    description: 'Distribute to 50 external testers via TestFlight & Play Console', done: false, createdAt: NOW,
  }));

  // Projects link their launch deadline and keep their content pair, whose nodes carry now.
  const mobile = JSON.parse(files[`${MOBILE}/project.json`]);
  assert.equal(mobile.deadlineId, 'demo-dl-app-launch');
  assert.equal(JSON.parse(files[`${MARKETING}/project.json`]).deadlineId, 'demo-dl-launch-day');
  assert.deepEqual(mobile.nodes.map((n) => [n.id, n.type, n.parentId, n.content, n.createdAt]), [
    [`${MOBILE}-blk`, 'urn:qd:node:project-block', undefined, {}, NOW],
    [`${MOBILE}-cg`, 'urn:qd:node:project-content-group', `${MOBILE}-blk`, {
      nodes: [{ children: [{ text: 'Cross-platform navigation app for cyclists and pedestrians.', type: 'urn:qd:node:rtt:text' }],
        type: 'urn:qd:node:rtt:paragraph' }],
    }, NOW],
  ]);

  // The commands see what was written.
  assert.deepEqual((await s.ok('list_projects')).map((p) => p.name), ['Pellowyn Marketing', 'Pellowyn Rider App'].sort());
});

test('a second seeding rewrites the demo records: new messages and links, reminders undismissed, tasks at the end', async () => {
  const s = new DemoSession();
  await s.ok('seed_demo_data');
  const first = s.files();
  const linkIds = (files) => s.kind('topics', files).flatMap((t) => t.links.map((l) => l.id));
  const mine = await s.ok('create_task', { projectId: '', title: 'Mine', startNow: false });
  assert.equal(mine.position, 15 * 1024);
  assert.deepEqual(await s.run([
    { cmd: 'dismiss_reminder', args: { id: 'demo-rem-oauth-review' } },
    { cmd: 'update_task_title', args: { id: 'demo-task-map', title: 'Edited' } },
    { cmd: 'seed_demo_data', args: {} },
  ]), [{ ok: null }, { ok: null }, { ok: null }]);
  const second = s.files();

  const perThread = (files) => s.kind('messages', files).reduce((n, m) => ({ ...n, [m.threadId]: (n[m.threadId] ?? 0) + 1 }), {});
  assert.deepEqual(perThread(second), {
    'demo-thread-notif-infra': 6, 'demo-thread-offline-storage': 6, 'demo-thread-influencer-terms': 6,
  });
  const before = linkIds(first);
  const after = linkIds(second);
  assert.equal(after.length, 9);
  assert.ok(after.every((id) => !before.includes(id)), 'every link has a new id');
  assert.equal(JSON.parse(second['reminders/demo-rem-oauth-review.json']).dismissed, false);
  assert.equal(JSON.parse(second['tasks/demo-task-map.json']).title, 'Route rendering performance — 60fps on mid-range devices');
  assert.deepEqual(s.tasks(second).map((t) => [t.id, t.position]), [
    [mine.id, 15 * 1024], ...[...SET_ONE_TASKS, ...SET_TWO_TASKS].map((id, i) => [id, 1024 * (i + 16)]),
  ]);
  // Every fixed-id record file is written again, byte for byte as before (the clock stood still),
  // but for the tasks' positions and the topics' links.
  for (const [path, text] of Object.entries(first)) {
    if (/^tasks\/|\/topics\/|\/messages\//.test(path)) continue;
    assert.equal(second[path], text, path);
  }
});

test('a failure part-way answers the store error and leaves every written file whole', async () => {
  const s = new DemoSession();
  await s.ok('list_tasks');
  mkdirSync(join(s.data, 'tasks', 'demo-task-oauth.json'));
  const target = join(s.data, 'tasks', 'demo-task-oauth.json');
  assert.deepEqual(await s.one('seed_demo_data'), { err: `${target}: Is a directory (os error 21)` });
  const files = s.files();
  for (const [path, text] of Object.entries(files)) {
    if (path.endsWith('.json')) assert.doesNotThrow(() => JSON.parse(text), path);
  }
  assert.equal(s.kind('actors', files).length, 3);
  assert.equal(s.kind('deadlines', files).length, 4);
  assert.equal(JSON.parse(files[`${MOBILE}/project.json`]).deadlineId, 'demo-dl-app-launch');
  assert.equal(s.tasks(files).length, 0);
  assert.equal(files[`${MARKETING}/`], undefined, 'the second set is not started');
});

// Runs chattr on the paths (the test runs as root on a file system that has the flag).
const chattr = (flag, ...paths) => execFileSync('chattr', [flag, ...paths]);

test('the reset removes task files, every project folder and what belongs to those projects; everything else stays', async () => {
  const s = new DemoSession();
  await s.ok('seed_demo_data');
  const status = await s.ok('create_status', { name: 'Blocked' });
  await s.ok('create_task_group', { projectId: MOBILE, name: 'Sprint 7' });
  const reminder = (projectId) => ({ projectId, nodeId: '', contextId: '', contextType: '', message: 'm', triggerAtIso: '2025-06-01T09:00:00Z' });
  const unassigned = await s.ok('create_reminder', reminder(''));
  // A project folder that is a link is no project here: it, its reminder and its group stay.
  const data = s.data;
  mkdirSync(join(s.home.home, 'outside', 'linked'), { recursive: true });
  writeFileSync(join(s.home.home, 'outside', 'linked', 'project.json'), recordFile({ id: 'linked', name: 'Linked' }));
  symlinkSync(join(s.home.home, 'outside', 'linked'), join(data, 'linked'));
  const linkedReminder = await s.ok('create_reminder', reminder('linked'));
  const linkedGroup = await s.ok('create_task_group', { projectId: 'linked', name: 'Linked' });
  writeFileSync(join(data, 'tasks', '.keep'), '');
  mkdirSync(join(data, 'tasks', 'archive'));
  writeFileSync(join(data, 'tasks', 'archive', 'old.json'), '{}');
  writeFileSync(join(data, 'tasks', 'a.json.tmp'), '{"id": "a"}');
  writeFileSync(join(data, 'tasks', 'notes.txt'), 'x');
  // Folders the listing counts as projects though their project.json is no record of ours.
  mkdirSync(join(data, 'my-app', 'src'), { recursive: true });
  writeFileSync(join(data, 'my-app', 'project.json'), '{"name": "my-app", "version": "1.0.0"}');
  writeFileSync(join(data, 'my-app', 'src', 'main.c'), 'int main;');
  mkdirSync(join(data, 'odd', 'project.json'), { recursive: true });
  writeFileSync(join(data, 'odd', 'notes.txt'), 'x');
  mkdirSync(join(data, '_backup', 'x'), { recursive: true });
  writeFileSync(join(data, '_backup', 'x', 'project.json'), recordFile({ id: 'x' }));
  const before = s.files();

  assert.deepEqual(await s.one('purge_all_data'), { ok: null });
  const after = s.files();
  const gone = Object.keys(before).filter((path) => !(path in after));
  assert.deepEqual(gone.filter((p) => p.startsWith('tasks/')).sort(),
    ['tasks/a.json.tmp', 'tasks/notes.txt', ...[...SET_ONE_TASKS, ...SET_TWO_TASKS].map((id) => `tasks/${id}.json`)].sort());
  assert.deepEqual(gone.filter((p) => !p.startsWith('tasks/') && p.endsWith('/')).sort(),
    [`${MARKETING}/`, `${MOBILE}/`, 'my-app/', 'my-app/src/', 'odd/', 'odd/project.json/'].concat(...[MARKETING, MOBILE].map((p) =>
      ['actors/', 'deadlines/', 'meetings/', 'messages/', 'threads/', 'topics/', 'wiki/'].map((k) => `${p}/${k}`))).sort());
  for (const path of Object.keys(after)) assert.equal(after[path], before[path], path);
  assert.ok('tasks/.keep' in after && 'tasks/archive/old.json' in after && 'linked/' in after);
  assert.ok('_backup/x/project.json' in after && 'settings.json' in after);

  // A second reset finds nothing more to remove.
  assert.deepEqual(await s.one('purge_all_data'), { ok: null });
  assert.deepEqual(s.files(), after);

  // What the services list afterwards: no projects or tasks, no reminder or group of a removed
  // project; statuses, unassigned reminders and the records of the linked folder kept.
  const [projects, tasks, reminders, statuses, groups] = await s.run([
    { cmd: 'list_projects', args: {} }, { cmd: 'list_tasks', args: {} }, { cmd: 'list_reminders', args: {} },
    { cmd: 'list_statuses', args: {} }, { cmd: 'list_all_task_groups', args: {} },
  ]);
  assert.deepEqual([projects, tasks], [{ ok: [] }, { ok: [] }]);
  assert.deepEqual(reminders.ok.map((r) => r.id).sort(), [unassigned.id, linkedReminder.id].sort());
  assert.deepEqual(statuses.ok, [status]);
  assert.deepEqual(groups.ok, [linkedGroup]);
});

test('a task file that cannot be removed answers its error with every project kept; a second reset succeeds', async () => {
  const s = new DemoSession();
  await s.ok('seed_demo_data');
  const stuck = join(s.data, 'tasks', 'demo-task-map.json');
  chattr('+i', stuck);
  let answer;
  try {
    answer = await s.one('purge_all_data');
  } finally {
    chattr('-i', stuck);
  }
  assert.deepEqual(answer, { err: `${stuck}: Operation not permitted (os error 1)` });
  const files = s.files();
  // In name order: the files before it are gone, it and those after it stay.
  const all = [...SET_ONE_TASKS, ...SET_TWO_TASKS].sort();
  assert.deepEqual(s.tasks(files).map((t) => t.id).sort(), all.filter((id) => id >= 'demo-task-map'));
  assert.deepEqual(Object.keys(s.records(/^[^/]+\/project\.json$/, files)).sort(),
    [`${MARKETING}/project.json`, `${MOBILE}/project.json`]);
  assert.equal(s.kind('wiki', files).length, 8);

  assert.deepEqual(await s.one('purge_all_data'), { ok: null });
  assert.deepEqual(await s.run([{ cmd: 'list_projects', args: {} }, { cmd: 'list_tasks', args: {} }]),
    [{ ok: [] }, { ok: [] }]);
});

test('a project folder that cannot be removed is the error once every other was tried', async () => {
  const s = new DemoSession();
  await s.ok('seed_demo_data');
  // The marketing folder comes first in name order; the mobile one must go all the same.
  const stuck = join(s.data, MARKETING, 'wiki', 'demo-wiki-brand-guidelines.json');
  chattr('+i', stuck);
  let answer;
  try {
    answer = await s.one('purge_all_data');
  } finally {
    chattr('-i', stuck);
  }
  assert.deepEqual(answer, { err: `${join(s.data, MARKETING)}: Operation not permitted (os error 1)` });
  const files = s.files();
  assert.equal(s.tasks(files).length, 0);
  assert.ok(!(`${MOBILE}/` in files), 'the other project folder is removed');
  assert.ok(`${MARKETING}/wiki/demo-wiki-brand-guidelines.json` in files);

  assert.deepEqual(await s.one('purge_all_data'), { ok: null });
  assert.ok(!(`${MARKETING}/` in s.files()));
});
