// Several instances behind the balancer (server/start --instances N, N of 2 or more): every
// limit and every once-only rule holds across all of them, as the state they share lives in
// PostgreSQL and Redis, also while one of them is down.
const test = require('node:test');
const assert = require('node:assert');
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const { addressOf, settings, masterKey, database, closeDatabases, call, signUp, fn, startRun, ageRuns } = require('../lib/client');
const rules = require('../cloud/rules');

const s = settings();
const data = process.env.TILES_SERVER_DATA;
const portOf = (i) => {
  try {
    return fs.readFileSync(path.join(data, `parse-${i}.port`), 'utf8').trim();
  } catch {
    return null;
  }
};
const all = [];
for (let i = 1; portOf(i); i++) all.push(i);
const skip = s && masterKey() && all.length >= 2 ? false : 'no server of several instances (server/start --instances 3)';
// Each instance directly, beside the balancer's address.
const instance = (i) => ({ ...s, url: `http://127.0.0.1:${portOf(i)}/parse` });
const uid = () => crypto.randomUUID();
const db = skip ? null : database();
test.after(() => closeDatabases());

test('one run taken at once on every instance: one score is kept', { skip }, async () => {
  const a = await signUp(s, uid(), { forwardedFor: addressOf(5000) });
  const device = uid();
  const once = ['kept', ...Array(all.length - 1).fill(101)].sort();
  for (let round = 0; round < 5; round++) {
    await startRun(s, { session: a.session }, 'skilled');
    await ageRuns(db, a.userId, 60);
    const answers = await Promise.all(
      all.map((i) => fn(instance(i), 'AddScore', { device_id: device, score: 10 + i, challengeType: 'skilled' }, { session: a.session })),
    );
    assert.deepStrictEqual(answers.map((r) => r.json.code ?? 'kept').sort(), once, JSON.stringify(answers.map((r) => r.json)));
  }
});

test('a reward acknowledged on every instance at once is paid once', { skip }, async () => {
  const master = masterKey();
  const a = await signUp(s, uid(), { forwardedFor: addressOf(5001) });
  const device = uid();
  await startRun(s, { session: a.session }, 'master');
  assert.deepStrictEqual((await fn(s, 'AddScore', { device_id: device, score: 0, challengeType: 'master' }, { session: a.session })).json, { result: null });
  const week = rules.weekKey(new Date(Date.UTC(1990, 0, 1) + Math.floor(Math.random() * 5000) * 7 * 86400000));
  await call(s, 'POST', '/classes/WeeklyScore', { week, device_id: device, challengeType: 'beginner', score: 5 }, { master });
  // The job on every instance at once: one reward.
  await Promise.all(all.map((i) => call(instance(i), 'POST', '/jobs/WeeklyRewards', { week }, { master })));
  let pending = [];
  for (let i = 0; i < 300 && pending.length === 0; i++) {
    pending = (await fn(s, 'CheckReward', { device_id: device }, { session: a.session })).json.result;
    if (pending.length === 0) await new Promise((done) => setTimeout(done, 50));
  }
  await new Promise((done) => setTimeout(done, 300));
  pending = (await fn(s, 'CheckReward', { device_id: device }, { session: a.session })).json.result;
  assert.strictEqual(pending.length, 1, JSON.stringify(pending));
  const ids = pending.map((r) => r.rewardId);
  const acks = await Promise.all(all.map((i) => fn(instance(i), 'AckReward', { device_id: device, reward_ids: ids }, { session: a.session })));
  assert.deepStrictEqual(acks.map((r) => r.json.result.acked).sort(), [...Array(all.length - 1).fill(0), 1]);
});

test("the limits count across instances: one player's calls, one address's sign-ups", { skip }, async () => {
  // Each instance alone would take 120 a minute, so 200 spread over several would all pass.
  const a = await signUp(s, uid(), { forwardedFor: addressOf(5002) });
  const calls = await Promise.all(Array.from({ length: 200 }, () => fn(s, 'GetTotalUser', { challengeType: 'master' }, { session: a.session })));
  const held = calls.filter((r) => r.json.code === 100).length;
  assert.ok(held >= 50, `200 calls of one player over ${all.length} instances: ${held} held back`);

  const from = addressOf(5003);
  const signUps = await Promise.all(Array.from({ length: 160 }, () => call(s, 'POST', '/users', { authData: { anonymous: { id: uid() } } }, { forwardedFor: from })));
  const made = signUps.filter((r) => r.json.sessionToken).length;
  assert.ok(made <= 100, `160 sign-ups of one address over ${all.length} instances: ${made} made`);
});

// Last: it ends an instance (scripts/test.d/server.sh brings it back with server/start).
test('with an instance ended, the balancer and the other instances still take each run once', { skip }, async () => {
  const gone = all[all.length - 1];
  process.kill(Number(fs.readFileSync(path.join(data, `parse-${gone}.pid`), 'utf8')), 'SIGKILL');
  const left = all.filter((i) => i !== gone);
  const a = await signUp(instance(left[0]), uid(), { forwardedFor: addressOf(5004) });
  const device = uid();
  for (let round = 0; round < 3; round++) {
    await startRun(s, { session: a.session }, 'beginner');
    await ageRuns(db, a.userId, 60);
    // Through the balancer too: it sends nothing to the ended instance, or sends it again.
    const answers = await Promise.all(
      [s, ...left.map(instance)].map((to, k) => fn(to, 'AddScore', { device_id: device, score: 20 + k, challengeType: 'beginner' }, { session: a.session })),
    );
    assert.deepStrictEqual(answers.map((r) => r.json.code ?? 'kept').sort(), ['kept', ...Array(left.length).fill(101)].sort(), JSON.stringify(answers.map((r) => r.json)));
  }
});
