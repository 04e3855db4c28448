// The project commands through the real dispatcher over a fresh data folder: names, sections,
// headline deadlines, images picked from files, and deletes that take only what they should.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Session, invalidArgs as invalid, recordFile, runHarness, snapshot, writeFiles } from './lib.mjs';

class ProjectSession extends Session {
  async listed(id) {
    return (await this.ok('list_projects')).find((p) => p.id === id);
  }
}

test('a new project has its trimmed name and the wiki section alone', async () => {
  const s = new ProjectSession();
  assert.deepEqual(await s.ok('list_projects'), []);
  const project = await s.ok('create_project', { name: '  Launch  ' });
  assert.deepEqual(project, {
    id: project.id, name: 'Launch', sections: ['wiki'], createdAt: project.createdAt, updatedAt: project.createdAt,
  });
  assert.equal(snapshot(s.data)[`${project.id}/project.json`], recordFile(project));
  await s.refused([
    ['create_project', { name: '   ' }, { err: 'project name cannot be empty' }],
    ['rename_project', { id: project.id, name: '\t' }, { err: 'project name cannot be empty' }],
    ['rename_project', { id: 'nope', name: 'x' }, { err: 'not found' }],
    ['create_project', {}, invalid('name', 'create_project', 'command create_project missing required key name')],
  ]);
  assert.deepEqual(await s.one('rename_project', { id: project.id, name: ' Liftoff ' }), { ok: null });
  const renamed = await s.listed(project.id);
  assert.equal(renamed.name, 'Liftoff');
  assert.equal(renamed.createdAt, project.createdAt);
});

test('sections: every word checked first, then stored once each in canonical order', async () => {
  const s = new ProjectSession();
  const { id } = await s.ok('create_project', { name: 'P' });
  assert.deepEqual((await s.ok('set_project_sections', { id, sections: ['standups', 'wiki', 'wiki'] })).sections, ['wiki', 'standups']);
  const saved = await s.listed(id);
  assert.deepEqual(saved.sections, ['wiki', 'standups']);
  assert.equal(snapshot(s.data)[`${id}/project.json`], recordFile(saved));
  await s.refused([
    ['set_project_sections', { id, sections: ['Wiki'] }, { err: 'unknown project section "Wiki"' }],
    ['set_project_sections', { id, sections: ['wiki', 'topics '] }, { err: 'unknown project section "topics "' }],
    ['set_project_sections', { id, sections: ['x\u0007'] }, { err: 'unknown project section "x\\a"' }],
    ['set_project_sections', { id: 'nope', sections: ['wiki'] }, { err: 'not found' }],
    ['set_project_sections', { id, sections: 'wiki' },
      invalid('sections', 'set_project_sections', 'invalid type: string "wiki", expected a sequence')],
  ]);
  const empty = await s.ok('set_project_sections', { id, sections: [] });
  assert.deepEqual(empty.sections, []);
});

test('the headline deadline: the empty id removes it, any other id is stored unchecked', async () => {
  const s = new ProjectSession();
  const { id } = await s.ok('create_project', { name: 'P' });
  assert.deepEqual(await s.one('set_project_deadline', { id, deadlineId: 'no-such-deadline' }), { ok: null });
  assert.equal((await s.listed(id)).deadlineId, 'no-such-deadline');
  assert.deepEqual(await s.one('set_project_deadline', { id, deadlineId: '' }), { ok: null });
  assert.equal('deadlineId' in (await s.listed(id)), false);
  await s.refused([['set_project_deadline', { id: 'nope', deadlineId: '' }, { err: 'not found' }]]);
});

test('a picked image is read through the path as the system gives it', async () => {
  const s = new ProjectSession();
  const { id } = await s.ok('create_project', { name: 'Pictured' });
  const pictures = join(s.home.home, 'pictures');
  mkdirSync(pictures);
  const exact = join(pictures, 'exact.png');
  writeFileSync(exact, Buffer.alloc(5242880, 7));
  writeFileSync(join(pictures, 'big.png'), Buffer.alloc(5242881, 7));
  writeFileSync(join(pictures, 'logo.PNG'), 'PNG');
  writeFileSync(join(pictures, 'logo'), 'PNG');
  // A file name that is not valid text: "logo\xff.gif".
  const oddName = Buffer.concat([Buffer.from(`${pictures}/logo`), Buffer.from([0xff]), Buffer.from('.gif')]);
  writeFileSync(oddName, 'GIF');

  const before = snapshot(s.data);
  assert.deepEqual(await s.one('pick_and_set_project_image', { id }, { pick: null }), { ok: null });
  assert.deepEqual(await s.one('pick_and_set_project_image', { id }, { pick: join(pictures, 'big.png') }),
    { err: 'image is too large (max 5 MB)' });
  assert.deepEqual(await s.one('pick_and_set_project_image', { id }, { pick: join(pictures, 'gone.png') }),
    { err: `${join(pictures, 'gone.png')}: No such file or directory` });
  assert.deepEqual(await s.one('pick_and_set_project_image', { id: 'nope' }, { pick: join(pictures, 'logo') }),
    { err: 'not found' });
  assert.deepEqual(snapshot(s.data), before);

  const large = await s.ok('pick_and_set_project_image', { id }, { pick: exact });
  assert.equal(large.imageDataUrl, `data:image/png;base64,${Buffer.alloc(5242880, 7).toString('base64')}`);
  const cases = [
    [{ pick: join(pictures, 'logo.PNG') }, 'data:image/png;base64,UE5H'],
    [{ pick: join(pictures, 'logo') }, 'data:application/octet-stream;base64,UE5H'],
    [{ pick_hex: oddName.toString('hex') }, 'data:image/gif;base64,R0lG'],
  ];
  for (const [pick, url] of cases) {
    const project = await s.ok('pick_and_set_project_image', { id }, pick);
    assert.equal(project.imageDataUrl, url);
    assert.equal((await s.listed(id)).imageDataUrl, url);
  }
  assert.deepEqual(await s.one('clear_project_image', { id }), { ok: null });
  assert.equal('imageDataUrl' in (await s.listed(id)), false);
});

test('a deleted project leaves its tasks without project, group or deadline', async () => {
  const s = new ProjectSession();
  const doomed = await s.ok('create_project', { name: 'Doomed' });
  const kept = await s.ok('create_project', { name: 'Kept' });
  const task = await s.ok('create_task', { projectId: doomed.id, title: 'Orphan', startNow: false });
  const group = await s.ok('create_task_group', { projectId: doomed.id, name: 'G' });
  const deadline = await s.ok('create_deadline', { projectId: doomed.id, name: 'D', dateIso: '2025-03-01', description: '' });
  await s.ok('set_task_group', { id: task.id, groupId: group.id });
  await s.ok('set_task_deadline', { id: task.id, deadlineId: deadline.id });
  await s.ok('create_reminder', { projectId: doomed.id, nodeId: '', contextId: '', contextType: '', message: 'm', triggerAtIso: '2025-06-01T09:00:00Z' });

  assert.deepEqual(await s.one('delete_project', { id: doomed.id }), { ok: null });
  assert.deepEqual(await s.ok('list_projects'), [kept]);
  const [orphan] = await s.ok('list_tasks');
  assert.equal(orphan.title, 'Orphan');
  assert.equal(orphan.projectId, '');
  assert.equal('groupId' in orphan || 'deadlineId' in orphan, false);
  assert.deepEqual(await s.ok('list_reminders'), []);
  assert.deepEqual(await s.ok('list_all_task_groups'), []);
  const files = Object.keys(snapshot(s.data));
  assert.equal(files.some((f) => f.startsWith(`${doomed.id}/`)), false);
  assert.deepEqual(await s.one('delete_project', { id: doomed.id }), { err: 'not found' });
});

test('deleting a project with many tasks leaves each task file as taking it out one by one does', async () => {
  // More tasks than one batch flushes file by file; some with a group, a deadline, a reminder,
  // an unknown priority word, or already outside the project.
  const at = '2025-03-01T10:00:00Z';
  const files = {
    'p/project.json': recordFile({ id: 'p', name: 'Doomed', sections: ['tasks'], createdAt: at, updatedAt: at }),
    'p/deadlines/d.json': recordFile({ id: 'd', projectId: 'p', name: 'D', date: at, description: '', done: false, createdAt: at }),
    'task_groups/g.json': recordFile({ id: 'g', projectId: 'p', name: 'G' }),
    'reminders/r.json': recordFile({
      id: 'r', projectId: 'p', contextId: 't07', contextType: 'task', message: 'm', triggerAt: at, dismissed: false, createdAt: at,
    }),
  };
  for (let i = 0; i < 40; i += 1) {
    const id = `t${String(i).padStart(2, '0')}`;
    const task = { id, projectId: i % 13 === 5 ? '' : 'p', priority: i % 7 === 0 ? 'someday' : 'high', title: `Task ${i}` };
    if (i % 3 === 0) task.groupId = 'g';
    if (i % 4 === 0) task.deadlineId = 'd';
    // Positions out of name order: the tasks are taken out in task order.
    Object.assign(task, { position: 1024 * ((i * 17) % 40 + 1), createdAt: at, updatedAt: at });
    files[`tasks/${id}.json`] = recordFile(task);
  }
  const env = { ORDELIN_HARNESS_NOW: '2025-04-01T12:00:00Z' };
  const whole = new Session();
  const oneByOne = new Session();
  writeFiles(whole.data, files);
  writeFiles(oneByOne.data, files);
  const byPosition = Object.keys(files)
    .filter((f) => f.startsWith('tasks/'))
    .map((f) => JSON.parse(files[f]))
    .filter((t) => t.projectId === 'p')
    .sort((a, b) => a.position - b.position);
  const moves = byPosition.map((t) => ({ cmd: 'set_task_project', args: { id: t.id, projectId: '' } }));
  const answers = await runHarness(oneByOne.home, [...moves, { cmd: 'delete_project', args: { id: 'p' } }], { env });
  assert.equal(answers.length, moves.length + 1);
  assert.ok(answers.every((a) => 'ok' in a), JSON.stringify(answers));
  assert.deepEqual(await runHarness(whole.home, [{ cmd: 'delete_project', args: { id: 'p' } }], { env }), [{ ok: null }]);
  const kept = (folder) => Object.fromEntries(Object.entries(snapshot(folder)).filter(([f]) => /^(tasks|reminders|task_groups)\//.test(f)));
  const after = kept(whole.data);
  assert.deepEqual(after, kept(oneByOne.data));
  assert.equal(Object.keys(after).filter((f) => f.startsWith('tasks/t')).length, 40);
  assert.equal(JSON.parse(after['reminders/r.json']).projectId, undefined);
});

test('ids that are no folder name are not found and remove nothing', async () => {
  const s = new ProjectSession();
  await s.ok('create_project', { name: 'Real' });
  // What the ids would reach as paths: the data folder itself, its parent and a folder beside it.
  writeFiles(s.data, { 'project.json': '{}' });
  writeFiles(s.home.home, { 'config/x/project.json': '{}', 'config/x/tasks/keep.json': '{}', 'config/project.json': '{}' });
  // Tasks that name such a project, as an older program may have left them.
  const at = '2024-01-01T00:00:00Z';
  ['', '.', '../x'].forEach((projectId, i) => writeFiles(s.data, {
    [`tasks/t${i}.json`]: recordFile({ id: `t${i}`, projectId, priority: 'none', title: 'T', position: 1024 * (i + 1), createdAt: at, updatedAt: at }),
  }));
  const ids = ['', '.', '..', '../x', './', 'x/..', '/', 'a\\b'];
  await s.refused(ids.map((id) => ['delete_project', { id }, { err: 'not found' }]), s.home.home);
});

test('parallel changes of one project keep each other\'s fields', async () => {
  const s = new ProjectSession();
  const { id } = await s.ok('create_project', { name: 'Original' });
  const calls = [];
  for (let i = 0; i < 48; i += 1) {
    if (i % 3 === 0) calls.push({ cmd: 'rename_project', args: { id, name: 'Renamed' } });
    else if (i % 3 === 1) calls.push({ cmd: 'set_project_sections', args: { id, sections: ['topics'] } });
    else calls.push({ cmd: 'set_project_deadline', args: { id, deadlineId: 'd1' } });
  }
  const answers = await s.run([{ parallel: calls }]);
  assert.equal(answers.length, calls.length);
  assert.ok(answers.every((a) => 'ok' in a), JSON.stringify(answers));
  const project = await s.listed(id);
  assert.equal(project.name, 'Renamed');
  assert.deepEqual(project.sections, ['topics']);
  assert.equal(project.deadlineId, 'd1');
});
