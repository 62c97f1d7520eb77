// What a client holding only the shipped keys (the application id and the REST key) tries
// against a running server, each refused. Floods fill the per-address limits for minutes, so
// scripts/test.d/server.sh runs this file after every other test of the server.
const test = require('node:test');
const assert = require('node:assert');
const crypto = require('crypto');
const { addressOf, settings, masterKey, database, closeDatabases, call, signUp, fn, startRun, ageRuns } = require('../lib/client');
const rules = require('../cloud/rules');

const s = settings();
const skip = s && masterKey() ? false : 'PARSE_URL, PARSE_APP_ID, PARSE_REST_KEY and TILES_SERVER_DATA are not set';
const uid = () => crypto.randomUUID();
const db = skip ? null : database();
test.after(() => closeDatabases());

const refused = (r, name) => assert.ok(r.status >= 400 || r.json.code !== undefined, `${name}: answered ${r.status} ${JSON.stringify(r.json)}`);
const codeOf = (r) => r.json.code;

test('a player cannot sign up with rankings, a name, a social id or a password', { skip }, async () => {
  const cases = [
    { name: 'crowns and ranking at sign-up', body: { authData: { anonymous: { id: uid() } }, totalCrown: 999999, total_ranking: 9999999999, fbUsername: 'Top' } },
    { name: 'a name at sign-up', body: { authData: { anonymous: { id: uid() } }, fbUsername: 'Top' } },
    { name: 'a social id at sign-up', body: { authData: { anonymous: { id: uid() } }, facebook_id: 'victim' } },
    { name: 'a level at sign-up', body: { authData: { anonymous: { id: uid() } }, level: 99 } },
    { name: 'password sign-up', body: { username: `u${uid()}`, password: 'secret-1234' } },
    { name: 'password sign-up with rankings', body: { username: `u${uid()}`, password: 'secret-1234', totalCrown: 5 } },
    { name: 'another login provider', body: { authData: { facebook: { id: '1', access_token: 'x' } } } },
  ];
  for (const { name, body } of cases) {
    const r = await call(s, 'POST', '/users', body);
    refused(r, name);
    assert.ok([101, 119, 252].includes(codeOf(r)), `${name}: ${JSON.stringify(r.json)}`);
  }
  const a = await signUp(s, uid());
  for (const [name, body] of [
    ['crowns on an update', { totalCrown: 999 }],
    ['a social id on an update', { facebook_id: 'victim' }],
    ['a password on an update', { password: 'secret-1234', username: `u${uid()}` }],
  ]) {
    refused(await call(s, 'PUT', `/users/${a.userId}`, body, { session: a.session }), name);
  }
  // The top-players query lists nobody with made-up numbers.
  const top = await call(s, 'GET', '/classes/_User?order=-totalCrown&limit=10', undefined, { session: a.session });
  assert.ok(top.json.results.every((u) => u.totalCrown <= rules.CATALOGUE.mostCrowns), JSON.stringify(top.json.results[0]));
});

test('the global ranking takes no numbers the songs cannot give and no social id', { skip }, async () => {
  const a = await signUp(s, uid());
  const huge = await fn(s, 'GetGlobalRanking', { skip_index: 0, limit: 5, user_id: 'victim-id', total_ranking: 100_000_000 * 10000 }, { session: a.session });
  assert.strictEqual(codeOf(huge), 162, 'a hundred million crowns');
  // A valid ranking with another player's social id: the friends answer never shows it.
  const ok = await fn(s, 'GetGlobalRanking', { skip_index: 0, limit: 5, user_id: 'victim-id', total_ranking: 30000 }, { session: a.session });
  assert.strictEqual(ok.json.result.result_code, 1);
  const friends = await fn(s, 'QueryLevelRankFriendsInParse', { friends_id: ['victim-id'] }, { session: a.session });
  assert.deepStrictEqual(friends.json.result.data, {}, 'the friends answer holds the caller under another id');
});

test('scores need a started run of their length: none, too soon, twice, banned', { skip }, async () => {
  const a = await signUp(s, uid());
  const post = (score, mode = 'beginner', device = `dev-${a.userId}`) =>
    fn(s, 'AddScore', { device_id: device, score, challengeType: mode, fbUsername: 'x' }, { session: a.session });
  assert.strictEqual(codeOf(await post(10)), 101, 'a score with no run');
  await startRun(s, { session: a.session }, 'beginner');
  assert.strictEqual(codeOf(await post(rules.CATALOGUE.mostScore('beginner', 5))), 162, "the mode's cap right after the start");
  assert.strictEqual(codeOf(await post(1)), 101, 'the same run posted twice');
  await startRun(s, { session: a.session }, 'skilled');
  assert.strictEqual(codeOf(await post(0, 'beginner')), 101, "another mode's run");
  // Ten players, each with a run just started, posting the cap: every score refused.
  const bots = await Promise.all(Array.from({ length: 10 }, (_, i) => signUp(s, uid(), { forwardedFor: addressOf(900 + i) })));
  const answers = await Promise.all(
    bots.map(async (b, i) => {
      await startRun(s, { session: b.session }, 'beginner');
      return fn(s, 'AddScore', { device_id: `bot-${i}-${uid()}`, score: rules.MAX_SCORE.beginner, challengeType: 'beginner' }, { session: b.session });
    }),
  );
  assert.deepStrictEqual(answers.map(codeOf), Array(10).fill(162), 'bots posting the cap');
  // A banned player's runs count for nothing.
  await db.none('INSERT INTO "Ban" ("objectId", "createdAt", "updatedAt", "user", "reason") VALUES ($1, now(), now(), $2, $3)', [rules.newObjectId(), a.userId, 'test']);
  await startRun(s, { session: a.session }, 'beginner');
  assert.strictEqual(codeOf(await post(0)), 119, 'a banned player');
});

test("a device id posted first by one who knows it stays its installation's", { skip }, async () => {
  // The game's device id is a digest of its installation's secret; the guesser has the id only.
  const secret = crypto.randomBytes(32).toString('hex');
  const device = rules.deviceIdOf(secret);
  const modes = ['beginner'];
  const guesser = await signUp(s, uid(), { forwardedFor: addressOf(950) });
  await startRun(s, { session: guesser.session }, 'beginner');
  await ageRuns(db, guesser.userId, 120);
  const post = (who, proof, score) => fn(s, 'AddScore', { device_id: device, device_proof: proof, score, challengeType: 'beginner' }, { session: who.session });
  assert.deepStrictEqual((await post(guesser, undefined, 50)).json, { result: null }, 'the guesser binds the free id');

  const real = await signUp(s, uid(), { forwardedFor: addressOf(951) });
  const mine = (who, proof) => fn(s, 'GetMyScore', { device_id: device, device_proof: proof, challengeTypes: modes }, { session: who.session });
  assert.deepStrictEqual((await mine(real, secret)).json, { result: { beginner: 0 } }, "the installation's own device, without the guesser's best");
  for (const [name, proof] of [
    ['the guesser without a proof', undefined],
    ['the guesser with a secret of its own', crypto.randomBytes(32).toString('hex')],
    ['the guesser with a malformed proof', 'x'.repeat(64)],
  ]) {
    assert.strictEqual(codeOf(await mine(guesser, proof)), 119, name);
    await startRun(s, { session: guesser.session }, 'beginner');
    assert.strictEqual(codeOf(await post(guesser, proof, 0)), 119, `${name}, posting`);
  }
  const rewards = await fn(s, 'CheckReward', { device_id: device }, { session: guesser.session });
  assert.strictEqual(codeOf(rewards), 119, "the guesser reading the device's rewards");

  await startRun(s, { session: real.session }, 'beginner');
  await ageRuns(db, real.userId, 120);
  assert.deepStrictEqual((await post(real, secret, 40)).json, { result: null }, 'the installation posts');
  // The same installation after its session and player were lost reaches its device again.
  const again = await signUp(s, uid(), { forwardedFor: addressOf(952) });
  assert.deepStrictEqual((await mine(again, secret)).json, { result: { beginner: 40 } }, 'the installation under a new player');
  assert.strictEqual(codeOf(await mine(real, undefined)), 119, 'its old player without the secret');
});

test("Parse's own classes and the forms are closed to clients", { skip }, async () => {
  const a = await signUp(s, uid());
  const form = { message: 'Please add more songs', email: '', deviceID: 'd', deviceModel: 'm', deviceName: 'n', userID: 'u' };
  const cases = [
    ['an installation without a session', 'POST', '/installations', { deviceType: 'android', installationId: uid() }],
    ['an installation with a session', 'POST', '/installations', { deviceType: 'android', installationId: uid() }, a.session],
    ['reading installations', 'GET', '/installations', undefined, a.session],
    ['a role with a session', 'POST', '/roles', { name: `r${Date.now()}`, ACL: { '*': { read: true } } }, a.session],
    ['feedback without a session', 'POST', '/classes/UserFeedback', form],
    ['a song request without a session', 'POST', '/classes/SongRequest', form],
    ['reading feedback', 'GET', '/classes/UserFeedback', undefined, a.session],
    ['an analytics event without a session', 'POST', '/classes/AnalyticsEvent', { name: 'x' }],
    ['reading analytics', 'GET', '/classes/AnalyticsEvent', undefined, a.session],
    ['an analytics event with a huge name', 'POST', '/classes/AnalyticsEvent', { name: 'x'.repeat(500) }, a.session],
    ['an analytics event with nested parameters', 'POST', '/classes/AnalyticsEvent', { name: 'x', parameters: { a: { b: 1 } } }, a.session],
    ['the players without a session', 'GET', '/classes/_User?limit=1000000'],
    ['run tokens', 'GET', '/classes/RunToken', undefined, a.session],
    ['a run token made by hand', 'POST', '/classes/RunToken', { user: a.userId, challengeType: 'master' }, a.session],
    ['sessions made by hand', 'POST', '/sessions', { user: { __type: 'Pointer', className: '_User', objectId: a.userId } }],
  ];
  for (const [name, method, route, body, session] of cases) {
    refused(await call(s, method, route, body, { session }), name);
  }
  const many = await call(s, 'GET', '/classes/_User?limit=1000000', undefined, { session: a.session });
  assert.ok(many.json.results.length <= 100, `a page of ${many.json.results.length} players`);
});

test('repeated logins of one installation keep one session', { skip }, async () => {
  const id = uid();
  const first = await signUp(s, id);
  for (let i = 0; i < 5; i++) await signUp(s, id);
  const rows = await db.one('SELECT count(*)::int AS n FROM "_Session" WHERE "user" = $1', [first.userId]);
  assert.strictEqual(rows.n, 1, 'sessions of one installation');
  const session = await db.one('SELECT "expiresAt" FROM "_Session" WHERE "user" = $1', [first.userId]);
  assert.ok(session.expiresAt.getTime() - Date.now() < 91 * 86400000, 'a session of a year');
});

test('a body far past the largest the game sends is refused unread', { skip }, async () => {
  const started = Date.now();
  const r = await fetch(`${s.url}/functions/AddScore`, {
    method: 'POST',
    headers: { 'X-Parse-Application-Id': s.appId, 'X-Parse-REST-API-Key': s.restKey, 'Content-Type': 'application/json' },
    body: JSON.stringify({ pad: 'x'.repeat(19 * 1024 * 1024) }),
    signal: AbortSignal.timeout(20000),
  });
  assert.strictEqual(r.status, 413, `a 19 MB body: ${r.status}`);
  assert.ok(Date.now() - started < 20000);
});

// The floods last: they fill the windows of this address and player.
test('floods are held back: function calls, sign-ups, forms', { skip }, async () => {
  const a = await signUp(s, uid());
  const calls = await Promise.all(Array.from({ length: 200 }, () => fn(s, 'GetTotalUser', { challengeType: 'master' }, { session: a.session })));
  const held = calls.filter((r) => r.json.code !== undefined);
  assert.ok(held.length >= 50, `200 function calls at once: ${held.length} held back`);
  assert.ok(held.every((r) => r.status === 429 || r.json.code === 100), JSON.stringify(held[0].json));

  const form = { message: 'Please add more songs', email: '', deviceID: 'd', deviceModel: 'm', deviceName: 'n', userID: 'u' };
  const forms = [];
  for (let i = 0; i < 40; i++) forms.push(await call(s, 'POST', '/classes/UserFeedback', form, { session: a.session }));
  assert.ok(forms.filter((r) => r.status === 201).length <= 20, `forms kept: ${forms.filter((r) => r.status === 201).length}`);

  const signUps = await Promise.all(Array.from({ length: 200 }, () => call(s, 'POST', '/users', { authData: { anonymous: { id: uid() } } })));
  const made = signUps.filter((r) => r.json.sessionToken).length;
  assert.ok(made <= 100, `200 sign-ups at once: ${made} made`);
});
