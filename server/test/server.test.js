// Checks the game server's functions against a running instance (server/start; the addresses
// come from the environment, else every test is skipped).
const test = require('node:test');
const assert = require('node:assert');
const crypto = require('crypto');
const { settings, masterKey, database, closeDatabases, call, signUp, fn, startRun, ageRuns } = require('../lib/client');
const rules = require('../cloud/rules');

const s = settings();
const skip = s ? false : 'PARSE_URL, PARSE_APP_ID and PARSE_REST_KEY are not set';
// Tests that stand in for a run's length or read the tables need the server's folder.
const needData = skip || (masterKey() ? false : 'TILES_SERVER_DATA is not set');
const uid = () => crypto.randomUUID();
const modes = ['beginner', 'skilled', 'master'];
const db = needData ? null : database();
test.after(() => closeDatabases());

// `count` runs of `mode` started by the player and made `seconds` long.
async function runsOf(player, mode, count, seconds) {
  for (let i = 0; i < count; i++) await startRun(s, { session: player.session }, mode);
  await ageRuns(db, player.userId, seconds);
}

test('a score needs a session and a device of its own', { skip: needData }, async () => {
  const a = await signUp(s, uid());
  const b = await signUp(s, uid());
  await runsOf(a, 'skilled', 1, 60);
  await runsOf(b, 'skilled', 1, 60);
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

test('the best score stays, whatever order the scores come in', { skip: needData }, async () => {
  const a = await signUp(s, uid());
  const device = uid();
  await runsOf(a, 'beginner', 5, 60);
  for (const score of [300, 120, 450, 449, 0]) {
    const r = await fn(s, 'AddScore', { device_id: device, score, fbUsername: 'best', challengeType: 'beginner' }, { session: a.session });
    assert.deepStrictEqual(r.json, { result: null });
  }
  const mine = await fn(s, 'GetMyScore', { device_id: device, challengeTypes: ['beginner'] }, { session: a.session });
  assert.deepStrictEqual(mine.json.result, { beginner: 450 });
  const ranked = await fn(s, 'GetGlobalRanking', { skip_index: 0, limit: 100, user_id: '', total_ranking: 0 }, { session: a.session });
  assert.strictEqual(ranked.json.result.result_code, 1);
  const where = encodeURIComponent(JSON.stringify({ objectId: a.userId }));
  const me = await call(s, 'GET', `/classes/_User?where=${where}`, undefined, { session: a.session });
  assert.strictEqual(me.json.results[0].fbUsername, 'best');
  const world = await fn(s, 'GetWordBestScore', { challengeTypes: modes }, { session: a.session });
  assert.ok(world.json.result.beginner[0].score >= 450);
  const total = await fn(s, 'GetTotalUser', { challengeType: 'beginner' }, { session: a.session });
  assert.ok(Number.isInteger(total.json.result) && total.json.result >= 1);
});

test('concurrent scores of one device keep the true best in both tables, as rows Parse reads', { skip: needData }, async () => {
  const master = masterKey();
  const a = await signUp(s, uid());
  const device = uid();
  await runsOf(a, 'master', 8, 60);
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
    // No social login exists, so no client-sent social id is stored.
    assert.strictEqual(row.facebook_id, '');
    assert.match(row.objectId, /^[A-Za-z0-9]{10}$/);
    assert.ok(!Number.isNaN(Date.parse(row.createdAt)) && !Number.isNaN(Date.parse(row.updatedAt)));
    assert.strictEqual(row.user.objectId, a.userId);
    assert.strictEqual(row.user.fbUsername, 'race');
  }
});

test('two players racing for a new device: one owns it, the other is refused', { skip: needData }, async () => {
  const master = masterKey();
  const players = await Promise.all([signUp(s, uid()), signUp(s, uid()), signUp(s, uid())]);
  for (const p of players) await runsOf(p, 'beginner', 5, 10);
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

test('scores a challenge song cannot yield are refused', { skip: needData }, async () => {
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
  // Within the song's range but more than the run's length allows, then just what it allows.
  const device = uid();
  await runsOf(a, 'master', 2, 10);
  const most = rules.CATALOGUE.mostScore('master', 10);
  const beyond = await fn(s, 'AddScore', { device_id: device, score: rules.CATALOGUE.mostScore('master', 15) + 1, challengeType: 'master' }, { session: a.session });
  assert.strictEqual(beyond.json.code, 162, JSON.stringify(beyond.json));
  const top = await fn(s, 'AddScore', { device_id: device, score: most, challengeType: 'master' }, { session: a.session });
  assert.deepStrictEqual(top.json, { result: null });
  // Both runs are used now (the refused score took its run too).
  const again = await fn(s, 'AddScore', { device_id: device, score: 1, challengeType: 'master' }, { session: a.session });
  assert.strictEqual(again.json.code, 101, JSON.stringify(again.json));
});

test('a run that ended offline is posted hours later, once; a day later it is gone', { skip: needData }, async () => {
  const a = await signUp(s, uid());
  const device = uid();
  const post = (score) => fn(s, 'AddScore', { device_id: device, score, challengeType: 'master' }, { session: a.session });
  await runsOf(a, 'master', 1, 5 * 3600);
  assert.deepStrictEqual((await post(rules.MAX_SCORE.master)).json, { result: null }, 'five hours after the start');
  assert.strictEqual((await post(1)).json.code, 101, 'the same run again');
  await runsOf(a, 'master', 1, 25 * 3600);
  assert.strictEqual((await post(1)).json.code, 101, 'a day and an hour after the start');
  // Runs left unposted never stop new ones: a ninth replaces the oldest.
  for (let i = 0; i < 9; i++) await startRun(s, { session: a.session }, 'skilled');
  const open = await db.one('SELECT count(*)::int AS n FROM "RunToken" WHERE "user" = $1 AND "challengeType" = $2 AND "usedAt" IS NULL', [a.userId, 'skilled']);
  assert.strictEqual(open.n, 8);
});

test('caps come from the songs: longer runs allow more, and a run of no length allows nothing', () => {
  for (const mode of modes) {
    const at = (seconds) => rules.CATALOGUE.mostScore(mode, seconds);
    assert.strictEqual(at(0), 0, mode);
    assert.ok(at(1) > 0 && at(1) < 200, `${mode}: ${at(1)} a second`);
    assert.ok(at(60) > at(30) && at(30) > at(1), mode);
    // Past the longest believed run nothing more is allowed.
    assert.strictEqual(at(rules.CATALOGUE.longestRunSeconds + 600), rules.MAX_SCORE[mode]);
  }
  assert.strictEqual(rules.CATALOGUE.songCount, 13);
  assert.strictEqual(rules.CATALOGUE.mostCrowns, 39);
});

test('one player posting too fast is held back', { skip }, async () => {
  const a = await signUp(s, uid());
  const device = uid();
  const answers = [];
  // Each a run started and over at once: a score of 0 fits any run.
  for (let i = 0; i < 32; i++) {
    await startRun(s, { session: a.session }, 'master');
    answers.push((await fn(s, 'AddScore', { device_id: device, score: 0, challengeType: 'master' }, { session: a.session })).json);
  }
  assert.deepStrictEqual(answers.slice(0, 30).filter((j) => j.code !== undefined), []);
  assert.strictEqual(answers[30].code, 155);
  assert.strictEqual(answers[31].code, 155);
  // Another player is not held back by it.
  const b = await signUp(s, uid());
  await startRun(s, { session: b.session }, 'master');
  const other = await fn(s, 'AddScore', { device_id: uid(), score: 0, challengeType: 'master' }, { session: b.session });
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
  const a = await signUp(s, uid());
  const session = a.session;
  for (const className of ['UserFeedback', 'SongRequest']) {
    const ok = await call(s, 'POST', `/classes/${className}`, { ...form, message: 'Please add more songs' }, { session });
    assert.strictEqual(ok.status, 201, JSON.stringify(ok.json));
    const short = await call(s, 'POST', `/classes/${className}`, { ...form, message: 'hi' }, { session });
    assert.strictEqual(short.json.code, 162);
    const big = await call(s, 'POST', `/classes/${className}`, { ...form, message: 'long enough', email: 'x'.repeat(1000) }, { session });
    assert.strictEqual(big.json.code, 162);
  }
});

test('the top players are readable without their private fields', { skip }, async () => {
  const where = encodeURIComponent(JSON.stringify({ fbUsername: { $exists: true } }));
  const a = await signUp(s, uid());
  const r = await call(s, 'GET', `/classes/_User?where=${where}&order=-totalCrown&limit=10`, undefined, { session: a.session });
  assert.strictEqual(r.status, 200);
  for (const u of r.json.results) {
    assert.strictEqual(u.authData, undefined);
    assert.strictEqual(u.username, undefined);
  }
});

test('the global ranking stores only what the catalogue allows and places the caller', { skip }, async () => {
  const a = await signUp(s, uid());
  const b = await signUp(s, uid());
  const c = rules.CATALOGUE;
  // Every crown of every song; then twelve songs' crowns and one song's stars.
  const top = c.mostCrowns * 10000;
  const lower = (c.mostCrowns - 3) * 10000 + 3;
  const ask = (who, total_ranking, user_id = '') =>
    fn(s, 'GetGlobalRanking', { skip_index: 0, limit: 5, user_id, total_ranking }, { session: who.session });
  assert.strictEqual((await ask(a, top, 'someone-else')).json.result.result_code, 1);
  const g = (await ask(b, lower)).json.result;
  assert.strictEqual(g.result_code, 1);
  assert.ok(g.index_me >= 1, JSON.stringify(g));
  assert.strictEqual(g.data[0].total_ranking, top);
  assert.strictEqual(g.data[0].total_crown, c.mostCrowns);
  // The social id sent is not stored: nobody can take another player's friends entry.
  assert.ok(g.data.every((row) => row.user_id === ''), JSON.stringify(g.data));
  const cases = [
    { name: 'more crowns than the songs give', total_ranking: (c.mostCrowns + 1) * 10000 },
    { name: 'more stars than the songs give', total_ranking: c.mostStars + 1 },
    { name: 'all crowns and more stars', total_ranking: top + 3 },
    { name: 'a hundred million crowns', total_ranking: 100_000_000 * 10000 },
    { name: 'negative', total_ranking: -1 },
    { name: 'a bad page', total_ranking: 1, skip_index: -1, limit: 5000 },
  ];
  for (const { name, ...params } of cases) {
    const r = await fn(s, 'GetGlobalRanking', { skip_index: 0, limit: 5, user_id: '', ...params }, { session: b.session });
    assert.strictEqual(r.json.code, 162, `${name}: ${JSON.stringify(r.json)}`);
  }
});

test("per-song bests are held to the catalogue and fill a friend's per-song ranking", { skip: needData }, async () => {
  const master = masterKey();
  const a = await signUp(s, uid());
  const b = await signUp(s, uid());
  const most = rules.CATALOGUE.mostSongScore(1);
  const ask = (who, rank) => fn(s, 'GetGlobalRanking', { skip_index: 0, limit: 1, user_id: '', total_ranking: 20003, rank }, { session: who.session });
  const sent = { 1: { id: 1, star: 3, crown: 2, score: 900, isFavourite: false }, 2: { star: 1 }, 99999: { star: 3, crown: 3, score: 5 }, '-3': { star: 3 } };
  assert.strictEqual((await ask(a, sent)).json.result.result_code, 1);
  for (const [name, rank] of [
    ['four stars', { 1: { star: 4 } }],
    ['a crown too many', { 1: { crown: 4 } }],
    ["more than the song's most score", { 1: { score: most + 1 } }],
    ['a negative score', { 1: { score: -1 } }],
    ['a list for the map', [{ star: 1 }]],
    ['a song that is no record', { 1: 5 }],
  ]) {
    assert.strictEqual((await ask(b, rank)).json.code, 162, name);
  }
  // Friends are found by their social id, which only the operator sets until a social login exists.
  const social = `fb-${uid()}`;
  assert.strictEqual((await call(s, 'PUT', `/users/${a.userId}`, { facebook_id: social }, { master })).status, 200);
  const friends = (await fn(s, 'QueryLevelRankFriendsInParse', { friends_id: [social] }, { session: b.session })).json.result;
  assert.deepStrictEqual(friends.data[social].rank, {
    1: { id: 1, star: 3, crown: 2, score: 900, isFavourite: false },
    2: { id: 2, star: 1, crown: 0, score: 0, isFavourite: false },
  });
  // Nobody else reads them off the player list.
  const listed = await call(s, 'GET', `/users/${a.userId}`, undefined, { session: b.session });
  assert.strictEqual(listed.json.song_rank, undefined, JSON.stringify(listed.json));
});

// A finished week of its own (far in the past, unique to the test), its scores written by the
// operator, so the job's places are known whatever else ran this week.
async function weekOfScores(master, scores) {
  const day = new Date(Date.UTC(2000, 0, 3) + Math.floor(Math.random() * 5000) * 7 * 86400000);
  const week = rules.weekKey(day);
  for (const { device, mode, score } of scores) {
    const r = await call(s, 'POST', '/classes/WeeklyScore', { week, device_id: device, challengeType: mode, score, fbUsername: 'w' }, { master });
    assert.strictEqual(r.status, 201, JSON.stringify(r.json));
  }
  return week;
}

async function runJob(master, week) {
  const run = await call(s, 'POST', '/jobs/WeeklyRewards', { week }, { master });
  assert.ok(run.status < 300, JSON.stringify(run.json));
  // Jobs run in the background: wait (bounded, 15 s for a loaded machine) until this one ends.
  const jobId = run.headers.get('x-parse-job-status-id');
  for (let i = 0; i < 300; i++) {
    const state = (await call(s, 'GET', `/classes/_JobStatus/${jobId}`, undefined, { master })).json.status;
    assert.notStrictEqual(state, 'failed');
    if (state === 'succeeded') return;
    await new Promise((done) => setTimeout(done, 50));
  }
  assert.fail('the weekly job did not finish');
}

// The device bound to the player, as its first score binds it.
async function bindTo(player, device) {
  await startRun(s, { session: player.session }, 'master');
  const r = await fn(s, 'AddScore', { device_id: device, score: 0, challengeType: 'master' }, { session: player.session });
  assert.deepStrictEqual(r.json, { result: null });
}

test('the weekly job pays the top places once, beginner and skilled only, whatever runs it twice', { skip: needData }, async () => {
  const master = masterKey();
  const a = await signUp(s, uid());
  const device = uid();
  await bindTo(a, device);
  const others = Array.from({ length: 11 }, () => uid());
  const week = await weekOfScores(master, [
    { device, mode: 'beginner', score: 900 },
    { device, mode: 'skilled', score: 50 },
    { device, mode: 'master', score: 900 },
    ...others.map((d, i) => ({ device: d, mode: 'skilled', score: 100 + i })),
  ]);
  await runJob(master, week);
  // A later, higher score of the finished week, then a second run: no place is paid again.
  await call(s, 'POST', '/classes/WeeklyScore', { week, device_id: uid(), challengeType: 'beginner', score: 5000 }, { master });
  await runJob(master, week);
  const where = encodeURIComponent(JSON.stringify({ week }));
  const rows = (await call(s, 'GET', `/classes/WeeklyReward?where=${where}&limit=100`, undefined, { master })).json.results;
  const byMode = (m) => rows.filter((r) => r.challengeType === m).map((r) => [r.rank, r.ruby, r.device_id === device]).sort((x, y) => x[0] - y[0]);
  assert.deepStrictEqual(byMode('beginner'), [[1, 500, true]]);
  assert.deepStrictEqual(byMode('skilled').map(([rank, ruby]) => [rank, ruby]), [[1, 500], [2, 300], [3, 200], ...[4, 5, 6, 7, 8, 9, 10].map((r) => [r, 100])]);
  assert.ok(byMode('skilled').every(([, , mine]) => !mine), 'the 12th place is not paid');
  assert.deepStrictEqual(byMode('master'), []);

  const leader = await fn(s, 'GetChallengeLeader', { challengeTypes: ['skilled'] }, { session: a.session });
  assert.match(leader.json.result.leftDay, /^\d+-\d+$/);
});

test('a reward is paid once and only once: across a dropped answer, a repeat and another player', { skip: needData }, async () => {
  const master = masterKey();
  const a = await signUp(s, uid());
  const device = uid();
  await bindTo(a, device);
  const week = await weekOfScores(master, [
    { device, mode: 'beginner', score: 70 },
    { device, mode: 'skilled', score: 70 },
  ]);
  await runJob(master, week);
  const check = () => fn(s, 'CheckReward', { device_id: device, facebook_id: '' }, { session: a.session });
  const pending = (await check()).json.result;
  assert.deepStrictEqual(pending.map((r) => [r.challengeType, r.ruby]), [['beginner', 500], ['skilled', 500]]);
  for (const r of pending) assert.match(r.rewardId, /^[A-Za-z0-9]{10}$/);
  // The answer was lost (or the game closed before Collect): the same rewards come again.
  assert.deepStrictEqual((await check()).json.result, pending);
  const ack = (who, ids) => fn(s, 'AckReward', { device_id: device, reward_ids: ids }, { session: who.session });
  // Another player cannot acknowledge (nor read) them.
  const other = await signUp(s, uid());
  assert.strictEqual((await ack(other, [pending[0].rewardId])).json.code, 119);
  assert.strictEqual((await fn(s, 'CheckReward', { device_id: device }, { session: other.session })).json.code, 119);
  // Paid: one acknowledged, then both (the first again counts nothing), then nothing is left.
  assert.deepStrictEqual((await ack(a, [pending[0].rewardId])).json.result, { acked: 1 });
  assert.deepStrictEqual((await check()).json.result, [pending[1]]);
  assert.deepStrictEqual((await ack(a, pending.map((r) => r.rewardId))).json.result, { acked: 1 });
  assert.deepStrictEqual((await ack(a, pending.map((r) => r.rewardId))).json.result, { acked: 0 });
  assert.deepStrictEqual((await check()).json.result, []);
  // The job again for that week pays nothing more.
  await runJob(master, week);
  assert.deepStrictEqual((await check()).json.result, []);
  for (const bad of [undefined, 'x', [1], ['a'.repeat(40)], Array(101).fill('abc')]) {
    const r = await fn(s, 'AckReward', { device_id: device, reward_ids: bad }, { session: a.session });
    assert.strictEqual(r.json.code, 162, JSON.stringify(bad));
  }
});

test("the operator's commands remove a score, ban and unban a player and free a device", { skip: needData }, async () => {
  const { execFileSync } = require('child_process');
  const admin = (...args) => {
    try {
      return { out: execFileSync(process.execPath, [require.resolve('../tools/admin.js'), ...args], { encoding: 'utf8', timeout: 30000, stdio: 'pipe' }), code: 0 };
    } catch (e) {
      return { out: `${e.stdout}${e.stderr}`, code: e.status };
    }
  };
  const a = await signUp(s, uid());
  const squatter = await signUp(s, uid());
  const device = uid();
  const post = (who, score, mode = 'skilled') => fn(s, 'AddScore', { device_id: device, score, challengeType: mode }, { session: who.session });
  const mine = () => fn(s, 'GetMyScore', { device_id: device, challengeTypes: modes }, { session: a.session });
  await runsOf(squatter, 'skilled', 1, 60);
  await runsOf(a, 'skilled', 4, 60);
  await runsOf(a, 'beginner', 1, 60);
  // Someone else posted first for the player's device: refused until the operator frees it.
  assert.deepStrictEqual((await post(squatter, 5)).json, { result: null });
  assert.strictEqual((await post(a, 500)).json.code, 119);
  assert.match(admin('unbind', '--device', device).out, /"unbound":1/);
  assert.deepStrictEqual((await post(a, 500)).json, { result: null });
  assert.deepStrictEqual((await post(a, 40, 'beginner')).json, { result: null });
  assert.strictEqual((await post(squatter, 6)).json.code, 119);

  assert.match(admin('remove-score', '--device', device, '--mode', 'skilled').out, /"ChallengeScore":1,"WeeklyScore":1/);
  assert.deepStrictEqual((await mine()).json.result, { beginner: 40, skilled: 0, master: 0 });

  assert.match(admin('ban', '--user', a.userId, '--reason', 'test').out, /"banned"/);
  assert.deepStrictEqual((await mine()).json.result, { beginner: 0, skilled: 0, master: 0 });
  assert.strictEqual((await post(a, 1)).json.code, 119);
  assert.match(admin('unban', '--user', a.userId).out, /"unbanned":1/);
  assert.deepStrictEqual((await post(a, 1)).json, { result: null });

  const cases = [
    [['remove-score', '--device', device, '--mode', 'normal'], /--mode must be/],
    [['ban'], /--user is needed/],
    [['ban', '--user', 'nobody'], /no player nobody/],
    [['explode'], /unknown command/],
  ];
  for (const [args, said] of cases) {
    const r = admin(...args);
    assert.notStrictEqual(r.code, 0, args.join(' '));
    assert.match(r.out, said, args.join(' '));
  }
  assert.match(admin('--help').out, /remove-score --device ID --mode MODE/);
});
