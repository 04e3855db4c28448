// Content as deep as a stored record can hold, through the real dispatcher. The reader takes at
// most 10000 containers open at once in a file, counted from the record's own object: the
// deepest content is written, lists and reads back; one level deeper is refused before anything
// is written. The files at the edge are large (their indentation grows with the square of the
// depth), so each kind makes one.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { Session } from './lib.mjs';

const LIMIT = 10000;
const TOO_DEEP = { err: 'content is nested too deeply: a record holds at most 10000 levels' };

// `levels` objects, each holding the next under "a", the last holding "x"; as text, since
// JSON.stringify recurses once per level.
const nested = (levels) => `${'{"a":'.repeat(levels)}"x"${'}'.repeat(levels)}`;

// The line of a call whose args hold the text `raw` where they hold the string "<raw>".
const line = (cmd, args, raw) => JSON.stringify({ cmd, args }).replace('"<raw>"', raw);

// The most containers open at once in a parsed value, counted without recursion.
function depth(value) {
  let deepest = 0;
  const work = [[value, 1]];
  while (work.length > 0) {
    const [v, level] = work.pop();
    if (v === null || typeof v !== 'object') continue;
    deepest = Math.max(deepest, level);
    for (const child of Object.values(v)) work.push([child, level + 1]);
  }
  return deepest;
}

const sha256 = (path) => createHash('sha256').update(readFileSync(path)).digest('hex');

// Sends each refused line and checks its answer, the record file's hash and the folder's names.
async function refuse(s, file, lines) {
  const folder = join(file, '..');
  const before = { hash: sha256(file), names: readdirSync(folder).sort() };
  assert.deepEqual(await s.run(lines), lines.map(() => TOO_DEEP));
  assert.deepEqual({ hash: sha256(file), names: readdirSync(folder).sort() }, before);
}

describe('the depth a record holds', { concurrency: 2 }, () => {
  test('a task node: content as deep as the file holds lists and reads; one level deeper is refused', async () => {
    const s = new Session();
    const task = await s.ok('create_task', { projectId: '', title: 'Deep', startNow: false });
    const block = await s.ok('create_node', { req: ['urn:qd:node:task-block', '', task.id, 'task', null, -1] });
    const file = join(s.data, 'tasks', `${task.id}.json`);
    // The task object, its nodes list and the node take three levels; the content the rest.
    const content = (levels) => line('update_node_content', { contextId: task.id, contextType: 'task', id: block.id, content: '<raw>' }, nested(levels));

    // The harness's own line holds the args and the call, so this is the deepest it can carry.
    await refuse(s, file, [content(LIMIT - 2)]);

    assert.deepEqual(await s.run([content(LIMIT - 3)]), [{ ok: null }]);
    const [listed, tree] = await s.run([
      { cmd: 'list_tasks', args: {} },
      { cmd: 'get_node_tree', args: { contextId: task.id, contextType: 'task' } },
    ]);
    assert.equal(listed.err, undefined);
    assert.deepEqual(listed.ok.map((t) => [t.id, t.nodes.length]), [[task.id, 1]]);
    assert.equal(depth(listed.ok[0].nodes[0].content), LIMIT - 3);
    assert.equal(tree.err, undefined);
    assert.equal(tree.ok[0].id, block.id);
    assert.equal(depth(tree.ok[0].content), LIMIT - 3);
  });

  test('topic description nodes: as deep as the file holds lists and reads; deeper is refused', async () => {
    const s = new Session();
    const project = await s.ok('create_project', { name: 'P' });
    const topic = await s.ok('create_topic', { projectId: project.id, name: 'Deep', description: '' });
    const file = join(s.data, project.id, 'topics', `${topic.id}.json`);
    // The topic object holds the list; the list holds the node, the node its content. The nodes
    // come as a text, so no argument reader bounds them: the deepest are refused by the store
    // alone, whether the text nests past the record's limit or past the reader's on its own.
    const nodes = (levels) => `[{"type":"urn:qd:node:paragraph","content":${nested(levels)}}]`;
    const save = (levels) => ({ cmd: 'save_topic_description_nodes', args: { topicId: topic.id, nodesJson: nodes(levels) } });

    await refuse(s, file, [save(LIMIT - 2), save(LIMIT - 1), save(3 * LIMIT)]);

    assert.deepEqual(await s.run([save(LIMIT - 3)]), [{ ok: null }]);
    const [listed, got] = await s.run([
      { cmd: 'list_topics', args: { projectId: project.id } },
      { cmd: 'get_topic', args: { id: topic.id } },
    ]);
    assert.equal(listed.err, undefined);
    assert.deepEqual(listed.ok.map((t) => t.id), [topic.id]);
    assert.equal(depth(listed.ok[0].descriptionNodes), LIMIT - 1);
    assert.equal(got.err, undefined);
    assert.equal(depth(got.ok.descriptionNodes[0].content), LIMIT - 3);
  });
});
