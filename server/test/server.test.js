// Checks the game server's functions against a running instance (server/start; the addresses
// come from the environment, else every test is skipped).
const test = require('node:test');
const assert = require('node:assert');
const crypto = require('crypto');
const { settings, masterKey, call, signUp, fn } = require('../lib/client');
const rules = require('../cloud/rules');

const s = settings();
const skip = s ? false : 'PARSE_URL, PARSE_APP_ID and PARSE_REST_KEY are not set';
const uid = () => crypto.randomUUID();
const modes = ['beginner', 'skilled', 'master'];

test('a score needs a session and a device of its own', { skip }, async () => {
  const a = await signUp(s, uid());
  const b = await signUp(s, uid());
  const device = uid();
  const post = (who, score) =>
    fn(s, 'AddScore', { device_id: device, facebook_id: '', score, fbUsername: 'p', challengeType: 'skilled' }, who);

  const none = await post({}, 100);
  assert.strictEqual(none.json.code, 206);
  const bad = await post({ session: 'r:not-a-session' }, 100);
  assert.strictEqual(bad.json.code, 209);
  assert.deepStrictEqual((await post({ session: a.session }, 100)).json, { result: null });
  const foreign = await post({ session: b.session }, 900);
  assert.strictEqual(foreign.json.code, 119);
  const mine = await fn(s, 'GetMyScore', { device_id: device, facebook_id: '', challengeTypes: modes }, { session: a.session });
  assert.deepStrictEqual(mine.json.result, { beginner: 0, skilled: 100, master: 0 });
  const theirs = await fn(s, 'GetMyScore', { device_id: device, challengeTypes: modes }, { session: b.session });
  assert.strictEqual(theirs.json.code, 119);
});

test('the best score stays, whatever order the scores come in', { skip }, async () => {
  const a = await signUp(s, uid());
  const device = uid();
  for (const score of [300, 120, 450, 449, 0]) {
    const r = await fn(s, 'AddScore', { device_id: device, score, fbUsername: 'best', challengeType: 'beginner' }, { session: a.session });
    assert.deepStrictEqual(r.json, { result: null });
  }
  const mine = await fn(s, 'GetMyScore', { device_id: device, challengeTypes: ['beginner'] }, { session: a.session });
  assert.deepStrictEqual(mine.json.result, { beginner: 450 });
  const ranked = await fn(s, 'GetGlobalRanking', { skip_index: 0, limit: 100, user_id: '', total_ranking: 0 }, { session: a.session });
  assert.strictEqual(ranked.json.result.result_code, 1);
  const where = encodeURIComponent(JSON.stringify({ objectId: a.userId }));
  const me = await call(s, 'GET', `/classes/_User?where=${where}`);
  assert.strictEqual(me.json.results[0].fbUsername, 'best');
  const world = await fn(s, 'GetWordBestScore', { challengeTypes: modes }, { session: a.session });
  assert.ok(world.json.result.beginner[0].score >= 450);
  const total = await fn(s, 'GetTotalUser', { challengeType: 'beginner' }, { session: a.session });
  assert.ok(Number.isInteger(total.json.result) && total.json.result >= 1);
});

test('concurrent scores of one device keep the true best in both tables, as rows Parse reads', { skip: skip || (masterKey() ? false : 'TILES_SERVER_DATA is not set') }, async () => {
  const master = masterKey();
  const a = await signUp(s, uid());
  const device = uid();
  // First calls race on making the rows, later ones on raising them; the best is in the middle.
  const scores = [310, 90, 2750, 40, 2749, 1200, 0, 2000];
  const answers = await Promise.all(
    scores.map((score) => fn(s, 'AddScore', { device_id: device, facebook_id: 'fb-1', score, fbUsername: 'race', challengeType: 'master' }, { session: a.session })),
  );
  for (const r of answers) assert.deepStrictEqual(r.json, { result: null });
  for (const className of ['ChallengeScore', 'WeeklyScore']) {
    const where = encodeURIComponent(JSON.stringify({ device_id: device }));
    const r = await call(s, 'GET', `/classes/${className}?where=${where}&include=user`, undefined, { master });
    assert.strictEqual(r.json.results.length, 1, className);
    const row = r.json.results[0];
    assert.strictEqual(row.score, 2750, className);
    assert.strictEqual(row.challengeType, 'master');
    assert.strictEqual(row.facebook_id, 'fb-1');
    assert.match(row.objectId, /^[A-Za-z0-9]{10}$/);
    assert.ok(!Number.isNaN(Date.parse(row.createdAt)) && !Number.isNaN(Date.parse(row.updatedAt)));
    assert.strictEqual(row.user.objectId, a.userId);
    assert.strictEqual(row.user.fbUsername, 'race');
  }
});

test('two players racing for a new device: one owns it, the other is refused', { skip: skip || (masterKey() ? false : 'TILES_SERVER_DATA is not set') }, async () => {
  const master = masterKey();
  const players = await Promise.all([signUp(s, uid()), signUp(s, uid()), signUp(s, uid())]);
  for (let round = 0; round < 5; round++) {
    const device = uid();
    const answers = await Promise.all(
      players.map((p) => fn(s, 'AddScore', { device_id: device, score: 10, fbUsername: '', challengeType: 'beginner' }, { session: p.session })),
    );
    const taken = answers.map((r, i) => (r.json.code === undefined ? i : -1)).filter((i) => i >= 0);
    assert.strictEqual(taken.length, 1, JSON.stringify(answers.map((r) => r.json)));
    for (const r of answers) if (r.json.code !== undefined) assert.strictEqual(r.json.code, 119);
    const where = encodeURIComponent(JSON.stringify({ device_id: device }));
    const bound = await call(s, 'GET', `/classes/DeviceBinding?where=${where}`, undefined, { master });
    assert.strictEqual(bound.json.results.length, 1);
    assert.strictEqual(bound.json.results[0].user.objectId, players[taken[0]].userId);
  }
});

test('scores a challenge song cannot yield are refused', { skip }, async () => {
  const a = await signUp(s, uid());
  const cases = [
    { score: -1, challengeType: 'beginner' },
    { score: rules.MAX_SCORE.beginner + 1, challengeType: 'beginner' },
    { score: 12.5, challengeType: 'master' },
    { score: 'lots', challengeType: 'master' },
    { score: 10, challengeType: 'normal' },
    { score: 10, challengeType: 'beginner', device_id: '' },
    { score: 10, challengeType: 'beginner', device_id: 'x'.repeat(300) },
  ];
  for (const c of cases) {
    const r = await fn(s, 'AddScore', { device_id: uid(), ...c }, { session: a.session });
    assert.strictEqual(r.json.code, 162, JSON.stringify(c));
  }
  const top = await fn(s, 'AddScore', { device_id: uid(), score: rules.MAX_SCORE.master, challengeType: 'master' }, { session: a.session });
  assert.deepStrictEqual(top.json, { result: null });
});

test('one player posting too fast is held back', { skip }, async () => {
  const a = await signUp(s, uid());
  const device = uid();
  const answers = [];
  for (let i = 0; i < 32; i++) {
    answers.push((await fn(s, 'AddScore', { device_id: device, score: i, challengeType: 'master' }, { session: a.session })).json);
  }
  assert.deepStrictEqual(answers.slice(0, 30).filter((j) => j.code !== undefined), []);
  assert.strictEqual(answers[30].code, 155);
  assert.strictEqual(answers[31].code, 155);
  // Another player is not held back by it.
  const b = await signUp(s, uid());
  const other = await fn(s, 'AddScore', { device_id: uid(), score: 5, challengeType: 'master' }, { session: b.session });
  assert.deepStrictEqual(other.json, { result: null });
});

test('clients cannot write scores, rankings or new classes directly', { skip }, async () => {
  const a = await signUp(s, uid());
  const attempts = [
    ['POST', '/classes/ChallengeScore', { device_id: 'x', challengeType: 'master', score: 1 }],
    ['POST', '/classes/WeeklyScore', { week: '2026-12-21', device_id: 'x', challengeType: 'master', score: 1 }],
    ['POST', '/classes/WeeklyReward', { week: '2026-12-21', device_id: 'x', challengeType: 'beginner', rank: 1, ruby: 9 }],
    ['POST', '/classes/DeviceBinding', { device_id: 'x' }],
    ['GET', '/classes/ChallengeScore'],
    ['GET', '/classes/WeeklyReward'],
    ['GET', '/classes/UserFeedback'],
    ['PUT', `/users/${a.userId}`, { totalCrown: 999 }],
    ['POST', '/classes/Cheat', { score: 1 }],
    ['POST', '/schemas/Cheat', { className: 'Cheat' }],
    ['POST', '/jobs/WeeklyRewards', {}],
  ];
  for (const [method, route, body] of attempts) {
    const r = await call(s, method, route, body, { session: a.session });
    assert.ok(r.status >= 400, `${method} ${route} answered ${r.status} ${JSON.stringify(r.json)}`);
  }
});

test('feedback and song requests are kept; short or oversized ones are refused', { skip }, async () => {
  const form = { email: 'a@b.c', deviceID: 'dev', deviceModel: 'pc', deviceName: 'box', userID: 'dev' };
  for (const className of ['UserFeedback', 'SongRequest']) {
    const ok = await call(s, 'POST', `/classes/${className}`, { ...form, message: 'Please add more songs' });
    assert.strictEqual(ok.status, 201, JSON.stringify(ok.json));
    const short = await call(s, 'POST', `/classes/${className}`, { ...form, message: 'hi' });
    assert.strictEqual(short.json.code, 162);
    const big = await call(s, 'POST', `/classes/${className}`, { ...form, message: 'long enough', email: 'x'.repeat(1000) });
    assert.strictEqual(big.json.code, 162);
  }
});

test('the top players are readable without their private fields', { skip }, async () => {
  const where = encodeURIComponent(JSON.stringify({ fbUsername: { $exists: true } }));
  const r = await call(s, 'GET', `/classes/_User?where=${where}&order=-totalCrown&limit=10`);
  assert.strictEqual(r.status, 200);
  for (const u of r.json.results) {
    assert.strictEqual(u.authData, undefined);
    assert.strictEqual(u.username, undefined);
  }
});

test('the global ranking places the caller among the ranked players', { skip }, async () => {
  const a = await signUp(s, uid());
  const b = await signUp(s, uid());
  // Above every earlier run: the value grows with the clock.
  const high = 500_000_000_000 + Math.floor(Date.now() / 100);
  await fn(s, 'GetGlobalRanking', { skip_index: 0, limit: 5, user_id: '', total_ranking: high }, { session: a.session });
  const r = await fn(s, 'GetGlobalRanking', { skip_index: 0, limit: 5, user_id: '', total_ranking: high - 1 }, { session: b.session });
  const g = r.json.result;
  assert.strictEqual(g.result_code, 1);
  assert.strictEqual(g.index_me, 1);
  assert.strictEqual(g.data[0].total_ranking, high);
  assert.strictEqual(g.data[0].total_crown, Math.floor(high / 10000));
  const wrong = await fn(s, 'GetGlobalRanking', { skip_index: -1, limit: 5000, user_id: '', total_ranking: 1 }, { session: b.session });
  assert.strictEqual(wrong.json.code, 162);
});

test('the weekly job pays the week top places once, beginner and skilled only', { skip: skip || (masterKey() ? false : 'TILES_SERVER_DATA is not set') }, async () => {
  const week = rules.weekKey(new Date());
  const master = masterKey();
  // A top score of each mode, above whatever earlier tests posted this week.
  const a = await signUp(s, uid());
  const device = uid();
  for (const mode of modes) {
    await fn(s, 'AddScore', { device_id: device, score: rules.MAX_SCORE[mode], fbUsername: 'champ', challengeType: mode }, { session: a.session });
  }
  const leader = await fn(s, 'GetChallengeLeader', { challengeTypes: ['skilled'] }, { session: a.session });
  assert.match(leader.json.result.leftDay, /^\d+-\d+$/);
  assert.ok(leader.json.result.skilled.some((e) => e.fbUsername === 'champ'));

  const run = await call(s, 'POST', '/jobs/WeeklyRewards', { week }, { master });
  assert.ok(run.status < 300, JSON.stringify(run.json));
  // Jobs run in the background: wait (bounded) until this one has finished.
  const jobId = run.headers.get('x-parse-job-status-id');
  let state = '';
  for (let i = 0; i < 100 && state !== 'succeeded'; i++) {
    state = (await call(s, 'GET', `/classes/_JobStatus/${jobId}`, undefined, { master })).json.status;
    assert.notStrictEqual(state, 'failed');
    if (state !== 'succeeded') await new Promise((done) => setTimeout(done, 50));
  }
  assert.strictEqual(state, 'succeeded');
  const r = await fn(s, 'CheckReward', { device_id: device, facebook_id: '' }, { session: a.session });
  const rewards = r.json.result;
  const paid = Object.fromEntries(rewards.map((r) => [r.challengeType, r.ruby]));
  // Earlier runs this week may hold the same top scores, so the place is not known; the pay is
  // one of the table's amounts for each rewarded mode.
  assert.ok(rules.rewardForRank(1) >= paid.beginner && paid.beginner > 0, JSON.stringify(rewards));
  assert.ok(rules.rewardForRank(1) >= paid.skilled && paid.skilled > 0, JSON.stringify(rewards));
  assert.strictEqual(paid.master, undefined);
  const again = await fn(s, 'CheckReward', { device_id: device, facebook_id: '' }, { session: a.session });
  assert.deepStrictEqual(again.json.result, []);
  const other = await signUp(s, uid());
  const stolen = await fn(s, 'CheckReward', { device_id: device, facebook_id: '' }, { session: other.session });
  assert.strictEqual(stolen.json.code, 119);
});
