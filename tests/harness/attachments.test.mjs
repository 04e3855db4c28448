// Opening an attachment through the real dispatcher: the file handed to the desktop's opener is
// always the attachment's own data file, found by its id and its project's id; any other id, or
// an id of another project, is refused before anything is opened.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createHash, randomBytes } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { Session, harnessPath, missingKey, writeFiles } from './lib.mjs';

test('an attachment opens as its own data file, and nothing else opens', async () => {
  const s = new Session();
  const garden = (await s.ok('create_project', { name: 'Garden' })).id;
  const other = (await s.ok('create_project', { name: 'Other' })).id;
  writeFiles(s.home.home, { 'notes/Plan.PDF': 'plan' });
  const plan = await s.ok('pick_and_upload_attachment', { projectId: garden }, { pick: join(s.home.home, 'notes/Plan.PDF') });
  assert.deepEqual([plan.filename, plan.mimeType], ['Plan.PDF', 'application/pdf']);
  const secret = await s.ok('upload_attachment', { projectId: other, filename: 'secret.txt', mimeType: 'text/plain', data: [115] });

  const opened = await s.run([{ cmd: 'open_attachment', args: { id: plan.id, projectId: garden } }]);
  assert.deepEqual(opened, [{ opened: join(s.data, garden, 'attachments', `${plan.id}.pdf`) }, { ok: null }]);

  const notIn = (id, project) => ({ err: `attachment "${id}" not found in project "${project}"` });
  const escaped = `../../${other}/attachments/${secret.id}`;
  await s.refused([
    ['open_attachment', { id: secret.id, projectId: garden }, notIn(secret.id, garden)],
    ['open_attachment', { id: plan.id, projectId: other }, notIn(plan.id, other)],
    ['open_attachment', { id: 'nope', projectId: garden }, notIn('nope', garden)],
    ['open_attachment', { id: escaped, projectId: garden }, notIn(escaped, garden)],
    ['open_attachment', { id: `${plan.id}.pdf`, projectId: garden }, notIn(`${plan.id}.pdf`, garden)],
    ['open_attachment', { id: secret.id, projectId: `${garden}/../${other}` }, { err: `attachment "${secret.id}" not found` }],
    ['open_attachment', { id: plan.id, projectId: '' }, { err: `attachment "${plan.id}" not found` }],
    ['open_attachment', { projectId: garden }, missingKey('id', 'open_attachment')],
    ['open_attachment', { id: plan.id, projectId: 7 }, { err: 'invalid args `projectId` for command `open_attachment`: invalid type: integer `7`, expected a string' }],
  ]);
});

// Runs one call in a harness of its own and gives its answer line with the most memory the
// harness held (VmHWM, in bytes) by the time it answered.
function answerAndPeak(home, call) {
  return new Promise((resolvePromise, reject) => {
    const child = spawn(harnessPath(), [], { env: home.env });
    let out = '';
    let answered = null;
    child.on('error', reject);
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const end = out.indexOf('\n');
      if (end < 0 || answered) return;
      const status = readFileSync(`/proc/${child.pid}/status`, 'utf8');
      const peak = Number(/VmHWM:\s+(\d+) kB/.exec(status)[1]) * 1024;
      answered = { line: JSON.parse(out.slice(0, end)), peak };
      child.stdin.end();
    });
    child.on('close', (code) => (code === 0 && answered ? resolvePromise(answered) : reject(new Error(`harness ${code}`))));
    child.stdin.write(`${JSON.stringify(call)}\n`);
  });
}

test('an attached file is held as its bytes, not as a value per byte, and comes back whole', async () => {
  const s = new Session();
  const project = (await s.ok('create_project', { name: 'Files' })).id;
  const size = 4 * 1024 * 1024;
  const bytes = randomBytes(size);
  const upload = (data) => ({ cmd: 'upload_attachment', args: { projectId: project, filename: 'f.bin', mimeType: 'application/octet-stream', data } });
  // The floor: the same harness answering an upload of one byte.
  const floor = await answerAndPeak(s.home, upload([7]));
  const large = await answerAndPeak(s.home, upload([...bytes]));
  assert.ok('ok' in large.line, JSON.stringify(large.line));
  const record = large.line.ok;
  assert.equal(record.size, size);
  assert.equal(record.sha256, createHash('sha256').update(bytes).digest('hex'));
  assert.ok(readFileSync(join(s.data, project, 'attachments', `${record.id}.bin`)).equals(bytes));
  // The call's text alone is some 3.6 bytes per byte; a value per byte took well over 100.
  const grown = large.peak - floor.peak;
  assert.ok(grown < 12 * size, `peak grew by ${(grown / size).toFixed(1)} bytes per byte`);

  const url = await s.ok('get_attachment_data_url', { id: record.id, projectId: project });
  assert.equal(url, `data:application/octet-stream;base64,${bytes.toString('base64')}`);
  // A picked file is copied as it is read; the same content answers the same attachment.
  writeFiles(s.home.home, { 'picked/g.bin': bytes });
  const picked = await s.ok('pick_and_upload_attachment', { projectId: project }, { pick: join(s.home.home, 'picked/g.bin') });
  assert.equal(picked.id, record.id);
  writeFiles(s.home.home, { 'picked/h.bin': bytes.subarray(1) });
  const other = await s.ok('pick_and_upload_attachment', { projectId: project }, { pick: join(s.home.home, 'picked/h.bin') });
  assert.equal(other.sha256, createHash('sha256').update(bytes.subarray(1)).digest('hex'));
  assert.ok(readFileSync(join(s.data, project, 'attachments', `${other.id}.bin`)).equals(bytes.subarray(1)));
  assert.deepEqual(Object.keys(s.files()).filter((f) => f.endsWith('.tmp')), []);

  // A long list of small integers where another kind is read is refused as a short one is.
  const many = Array.from({ length: 300 }, (_, i) => (i * 7) % 256);
  const wrong = (key, cmd, cause) => ({ err: `invalid args \`${key}\` for command \`${cmd}\`: ${cause}` });
  await s.refused([
    ['set_project_sections', { id: project, sections: many }, wrong('sections', 'set_project_sections', 'invalid type: integer `0`, expected a string')],
    ['upload_attachment', { projectId: project, filename: 'x', mimeType: 'x', data: [...many, 256] }, wrong('data', 'upload_attachment', 'invalid value: integer `256`, expected u8')],
    ['upload_attachment', { projectId: project, filename: 'x', mimeType: 'x', data: [...many, -1] }, wrong('data', 'upload_attachment', 'invalid value: integer `-1`, expected u8')],
    ['upload_attachment', { projectId: project, filename: 'x', mimeType: 'x', data: [...many, 1.5] }, wrong('data', 'upload_attachment', 'invalid type: floating point `1.5`, expected u8')],
  ]);
});
