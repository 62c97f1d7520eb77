// The cloud functions the game calls, the weekly reward job and the checks on sent forms.
const rules = require('./rules');

// `db` runs the few statements that must be atomic in PostgreSQL itself (best-of updates,
// paying a reward once); everything else goes through Parse with the master key.
module.exports = function register(Parse, { db, now = () => new Date(), addScoreLimit }) {
  const master = { useMasterKey: true };
  const catalogue = rules.CATALOGUE;

  const fail = (code, message) => {
    throw new Parse.Error(code, message);
  };
  const needUser = (request) => {
    if (!request.user) fail(Parse.Error.SESSION_MISSING, 'A session is needed for this call');
    return request.user;
  };
  const needText = (value, name, { required = false } = {}) => {
    const t = rules.text(value);
    if (t === null) fail(Parse.Error.INVALID_VALUE, `"${name}" must be a short text`);
    if (required && t === '') fail(Parse.Error.INVALID_VALUE, `"${name}" is missing`);
    return t;
  };
  const needModes = (value) => {
    const modes = rules.modeList(value);
    if (!modes) fail(Parse.Error.INVALID_VALUE, '"challengeTypes" must list beginner, skilled or master');
    return modes;
  };
  const needMode = (value) => {
    if (!rules.isMode(value)) fail(Parse.Error.INVALID_VALUE, '"challengeType" must be beginner, skilled or master');
    return value;
  };
  const needInt = (value, name, min, max) => {
    const n = typeof value === 'string' && /^\s*-?\d+\s*$/.test(value) ? Number(value) : value;
    if (!Number.isInteger(n) || n < min || n > max) {
      fail(Parse.Error.INVALID_VALUE, `"${name}" must be a whole number from ${min} to ${max}`);
    }
    return n;
  };

  // A binding changes only when an operator frees a device or its installation proves it, so
  // the ones seen are kept a minute (bounded) and the database is asked about a busy device once
  // a minute per instance. Every write a binding allows checks the binding again in its own
  // statement, so a stale entry on another instance never writes for a device it lost.
  const BINDING_MS = 60000;
  const bindings = new Map();
  const remember = (deviceId, userId, proven) => {
    if (bindings.size >= 200000) bindings.clear();
    bindings.set(deviceId, { userId, proven, until: Date.now() + BINDING_MS });
    return userId;
  };
  // Only a binding to the caller is taken from memory (and for a proven call, only a proven
  // one): any other answer is read again, so a device an operator freed is its player's at once.
  const cached = (deviceId, userId, proven) => {
    const b = bindings.get(deviceId);
    if (b && b.until > Date.now() && b.userId === userId && (b.proven || !proven)) return b.userId;
    return undefined;
  };

  const taken = () => fail(Parse.Error.OPERATION_FORBIDDEN, 'This device belongs to another player');

  // Whether the call proves it comes from the installation that made the device id: the id is
  // a digest of the installation's secret, so one who only knows (or guesses) the id cannot
  // give it. A call without a proof is a client of the plain parameters; it is heard, but a
  // proven installation always wins its device back from it.
  function provenBy(deviceId, proof) {
    const given = needText(proof, 'device_proof');
    if (given === '') return false;
    if (!rules.provesDevice(deviceId, given)) fail(Parse.Error.OPERATION_FORBIDDEN, 'The device proof does not match this device');
    return true;
  }

  async function boundUserOf(deviceId, userId) {
    const known = cached(deviceId, userId, false);
    if (known !== undefined) return known;
    const found = await new Parse.Query('DeviceBinding').equalTo('device_id', deviceId).first(master);
    return found ? remember(deviceId, found.get('user').id, found.get('proven') === true) : null;
  }

  // The user a device is bound to, binding it to `user` when nobody holds it yet. One statement
  // tries the binding and reads the owner; when another call's binding of the same device commits
  // meanwhile, the statement sees neither and goes round again (then it reads that binding).
  const bindSql =
    'WITH made AS (INSERT INTO "DeviceBinding" ("objectId", "createdAt", "updatedAt", "device_id", "user", "proven") ' +
    'VALUES ($1, now(), now(), $2, $3, false) ON CONFLICT ("device_id") DO NOTHING RETURNING "user") ' +
    'SELECT "user" FROM made UNION ALL SELECT "user" FROM "DeviceBinding" WHERE "device_id" = $2 LIMIT 1';
  async function bindDevice(deviceId, user) {
    const known = cached(deviceId, user.id, false);
    if (known !== undefined) return known;
    for (let attempt = 0; attempt < 3; attempt++) {
      const row = await db.oneOrNone(bindSql, [rules.newObjectId(), deviceId, user.id]);
      if (row) return remember(deviceId, row.user, false);
    }
    return fail(Parse.Error.INTERNAL_SERVER_ERROR, 'The device could not be bound');
  }

  // A proven call owns its device, whoever held it. An unproven holder is not the installation
  // (its calls never carried the secret), so what it posted for the device goes with it: its
  // bests and its unpaid rewards. A proven holder of another user is the same installation that
  // lost its session: the device and its rows move to the caller.
  async function claimProven(deviceId, user) {
    if (cached(deviceId, user.id, true) !== undefined) return;
    await db.tx(async (t) => {
      await t.none(
        'INSERT INTO "DeviceBinding" ("objectId", "createdAt", "updatedAt", "device_id", "user", "proven") ' +
          'VALUES ($1, now(), now(), $2, $3, true) ON CONFLICT ("device_id") DO NOTHING',
        [rules.newObjectId(), deviceId, user.id],
      );
      const held = await t.one('SELECT "user", "proven" FROM "DeviceBinding" WHERE "device_id" = $1 FOR UPDATE', [deviceId]);
      if (held.user === user.id && held.proven) return;
      if (held.user !== user.id && !held.proven) {
        await t.none('DELETE FROM "ChallengeScore" WHERE "device_id" = $1', [deviceId]);
        await t.none('DELETE FROM "WeeklyScore" WHERE "device_id" = $1', [deviceId]);
        await t.none('DELETE FROM "WeeklyReward" WHERE "device_id" = $1 AND "collected" = false', [deviceId]);
      }
      await t.none('UPDATE "DeviceBinding" SET "user" = $2, "proven" = true, "updatedAt" = now() WHERE "device_id" = $1', [deviceId, user.id]);
    });
    remember(deviceId, user.id, true);
  }

  // The caller's own device for a call: refused when another player holds it. `bind` makes an
  // unproven binding for a free device (a score does; reads do not).
  async function ownDevice(request, { bind }) {
    const user = needUser(request);
    const deviceId = needText(request.params.device_id, 'device_id', { required: true });
    if (provenBy(deviceId, request.params.device_proof)) {
      await claimProven(deviceId, user);
      return { user, deviceId, owner: user.id };
    }
    const owner = bind ? await bindDevice(deviceId, user) : await boundUserOf(deviceId, user.id);
    if (owner !== null && owner !== user.id) taken();
    return { user, deviceId, owner };
  }

  // Both bests of a score (all time and the week) and the player's name in one statement, so
  // a call costs one round trip. Each best is an insert that, on the unique index's conflict,
  // raises the existing row only when the new score is higher: PostgreSQL makes that atomic,
  // so concurrent calls neither lose a best nor double a row. The rows are made the way Parse
  // makes them (its id form, dates, the user pointer as the id) and stay readable through it.
  const bestColumns = '"objectId", "createdAt", "updatedAt", "score", "fbUsername", "facebook_id", "user"';
  const keepBestSql =
    'WITH bound AS (SELECT 1 FROM "DeviceBinding" WHERE "device_id" = $7 AND "user" = $6), ' +
    'challenge AS (' +
    `INSERT INTO "ChallengeScore" (${bestColumns}, "device_id", "challengeType") ` +
    'SELECT $1, now(), now(), $3, $4, $5, $6, $7, $8 WHERE EXISTS (SELECT 1 FROM bound) ' +
    'ON CONFLICT ("device_id", "challengeType") DO UPDATE SET "score" = EXCLUDED."score", ' +
    '"fbUsername" = EXCLUDED."fbUsername", "updatedAt" = now() ' +
    'WHERE "ChallengeScore"."score" < EXCLUDED."score" RETURNING 1), ' +
    'weekly AS (' +
    `INSERT INTO "WeeklyScore" (${bestColumns}, "device_id", "challengeType", "week") ` +
    'SELECT $2, now(), now(), $3, $4, $5, $6, $7, $8, $9 WHERE EXISTS (SELECT 1 FROM bound) ' +
    'ON CONFLICT ("week", "device_id", "challengeType") DO UPDATE SET "score" = EXCLUDED."score", ' +
    '"fbUsername" = EXCLUDED."fbUsername", "updatedAt" = now() ' +
    'WHERE "WeeklyScore"."score" < EXCLUDED."score" RETURNING 1), ' +
    // The name goes on the player too, for the rankings and the top players; an unchanged
    // name writes nothing.
    'named AS (UPDATE "_User" SET "fbUsername" = $4, "updatedAt" = now() ' +
    'WHERE $4 <> \'\' AND "objectId" = $6 AND "fbUsername" IS DISTINCT FROM $4 RETURNING 1) ' +
    'SELECT (SELECT count(*) FROM challenge) AS challenge, (SELECT count(*) FROM weekly) AS weekly, ' +
    '(SELECT count(*) FROM named) AS named, EXISTS (SELECT 1 FROM bound) AS bound';

  async function keepBest({ deviceId, mode, week, score, fbUsername, facebookId, userId }) {
    const row = await db.one(keepBestSql, [
      rules.newObjectId(),
      rules.newObjectId(),
      score,
      fbUsername,
      facebookId,
      userId,
      deviceId,
      mode,
      week,
    ]);
    if (!row.bound) {
      bindings.delete(deviceId);
      taken();
    }
  }

  // A challenge run's start: the game asks for the mode's player count when a run starts, and
  // that call leaves a token the run's score takes. A token stays takeable for a day, so a run
  // that began online and ended offline is posted when the game is back; its score is still
  // held to what the run's length allows (never more than the longest run's). At most a few
  // open runs per player and mode: a new run replaces the oldest one left unposted. Tokens
  // live in PostgreSQL, so every instance sees the same ones.
  const OPEN_RUNS = 8;
  const RUN_TOKEN_SECONDS = 24 * 3600;
  const startRunSql =
    'WITH beyond AS (SELECT "objectId" FROM "RunToken" WHERE "user" = $2 AND "challengeType" = $3 ' +
    'AND "usedAt" IS NULL AND "createdAt" > now() - make_interval(secs => $4) ORDER BY "createdAt" DESC OFFSET $5 - 1), ' +
    'dropped AS (DELETE FROM "RunToken" WHERE "objectId" IN (SELECT "objectId" FROM beyond)) ' +
    'INSERT INTO "RunToken" ("objectId", "createdAt", "updatedAt", "user", "challengeType") VALUES ($1, now(), now(), $2, $3)';
  // One start at a time per player and mode: concurrent starts deleting each other's oldest
  // rows in different orders deadlock otherwise.
  async function startRun(userId, mode) {
    await db.tx(async (t) => {
      await t.one('SELECT pg_advisory_xact_lock(hashtext($1))', [`run:${userId}:${mode}`]);
      await t.none(startRunSql, [rules.newObjectId(), userId, mode, RUN_TOKEN_SECONDS, OPEN_RUNS]);
    });
  }

  // Takes the player's oldest open run of the mode (the longest, so the most it allows) and
  // answers its length in seconds, unless the player already took the window's share of runs.
  // Concurrent calls of one player may pass the count together: the limit can be exceeded by
  // the calls in flight at once, never more.
  const takeRunSql =
    'WITH recent AS (SELECT count(*) AS n FROM "RunToken" WHERE "user" = $1 AND "usedAt" > now() - make_interval(secs => $3)), ' +
    'pick AS (SELECT "objectId" FROM "RunToken" WHERE "user" = $1 AND "challengeType" = $2 AND "usedAt" IS NULL ' +
    'AND "createdAt" > now() - make_interval(secs => $4) AND (SELECT n FROM recent) < $5 ' +
    'ORDER BY "createdAt" LIMIT 1 FOR UPDATE SKIP LOCKED), ' +
    'took AS (UPDATE "RunToken" t SET "usedAt" = now(), "updatedAt" = now() FROM pick WHERE t."objectId" = pick."objectId" ' +
    'RETURNING extract(epoch FROM now() - t."createdAt")::float8 AS seconds) ' +
    'SELECT (SELECT n FROM recent)::int AS recent, (SELECT seconds FROM took) AS seconds, ' +
    'EXISTS (SELECT 1 FROM "Ban" WHERE "user" = $1) AS banned';
  async function takeRun(userId, mode) {
    return db.oneOrNone(takeRunSql, [userId, mode, addScoreLimit.windowMs / 1000, RUN_TOKEN_SECONDS, addScoreLimit.count]);
  }

  Parse.Cloud.define('AddScore', async (request) => {
    const user = needUser(request);
    const p = request.params;
    const deviceId = needText(p.device_id, 'device_id', { required: true });
    const facebookId = needText(p.facebook_id, 'facebook_id');
    const fbUsername = needText(p.fbUsername, 'fbUsername');
    const mode = needMode(p.challengeType);
    const score = rules.validScore(mode, p.score);
    if (score === null) {
      fail(Parse.Error.INVALID_VALUE, `"score" must be a whole number from 0 to ${rules.MAX_SCORE[mode]}`);
    }
    await ownDevice(request, { bind: true });
    const run = await takeRun(user.id, mode);
    if (run.banned) fail(Parse.Error.OPERATION_FORBIDDEN, 'This player may not post scores');
    if (run.recent >= addScoreLimit.count) fail(Parse.Error.REQUEST_LIMIT_EXCEEDED, 'Too many scores in a short time');
    if (run.seconds === null) fail(Parse.Error.OBJECT_NOT_FOUND, 'No challenge run of this mode was started');
    const most = catalogue.mostScore(mode, run.seconds);
    if (score > most) {
      fail(Parse.Error.INVALID_VALUE, `"score" ${score} is more than a run of ${Math.floor(run.seconds)} s can make (${most})`);
    }
    // Facebook ids come from a login the server checks; none exists yet, so none is stored.
    void facebookId;
    await keepBest({ deviceId, mode, week: rules.weekKey(now()), score, fbUsername, facebookId: '', userId: user.id });
    return null;
  });

  Parse.Cloud.define('GetMyScore', async (request) => {
    const modes = needModes(request.params.challengeTypes);
    const { deviceId } = await ownDevice(request, { bind: false });
    const answer = {};
    for (const mode of modes) answer[mode] = 0;
    const rows = await new Parse.Query('ChallengeScore')
      .equalTo('device_id', deviceId)
      .containedIn('challengeType', modes)
      .find(master);
    for (const row of rows) answer[row.get('challengeType')] = row.get('score');
    return answer;
  });

  Parse.Cloud.define('GetWordBestScore', async (request) => {
    needUser(request);
    const modes = needModes(request.params.challengeTypes);
    const answer = {};
    for (const mode of modes) {
      const best = await new Parse.Query('ChallengeScore')
        .equalTo('challengeType', mode)
        .descending('score')
        .addAscending('createdAt')
        .first(master);
      if (best) {
        answer[mode] = [{ score: best.get('score'), fbUsername: best.get('fbUsername') || '', facebook_id: best.get('facebook_id') || '' }];
      }
    }
    return answer;
  });

  Parse.Cloud.define('GetTotalUser', async (request) => {
    const user = needUser(request);
    const mode = needMode(request.params.challengeType);
    await startRun(user.id, mode);
    return new Parse.Query('ChallengeScore').equalTo('challengeType', mode).count(master);
  });

  // The share of the mode's players whose best is below `score`, in percent.
  Parse.Cloud.define('SortGlobally', async (request) => {
    needUser(request);
    const mode = needMode(request.params.challengeType);
    const score = needInt(request.params.score, 'score', 0, Number.MAX_SAFE_INTEGER);
    needInt(request.params.totalUser, 'totalUser', 0, Number.MAX_SAFE_INTEGER);
    const total = await new Parse.Query('ChallengeScore').equalTo('challengeType', mode).count(master);
    if (total === 0) return 100;
    const below = await new Parse.Query('ChallengeScore')
      .equalTo('challengeType', mode)
      .lessThan('score', score)
      .count(master);
    return Math.round((below / total) * 10000) / 100;
  });

  Parse.Cloud.define('GetChallengeLeader', async (request) => {
    needUser(request);
    const modes = needModes(request.params.challengeTypes);
    if (modes.length !== 1) fail(Parse.Error.INVALID_VALUE, '"challengeTypes" must hold one mode');
    const at = now();
    const rows = await new Parse.Query('WeeklyScore')
      .equalTo('week', rules.weekKey(at))
      .equalTo('challengeType', modes[0])
      .descending('score')
      .addAscending('createdAt')
      .limit(20)
      .find(master);
    return {
      leftDay: rules.leftDay(at),
      [modes[0]]: rows.map((r) => ({
        fbUsername: r.get('fbUsername') || '',
        facebook_id: r.get('facebook_id') || '',
        fbAvatar: r.get('fbAvatar') || '',
        score: r.get('score'),
      })),
    };
  });

  // Rewards are a ledger: CheckReward lists the unpaid ones with their ids and marks nothing;
  // AckReward marks the ids the game has paid. A lost answer or a game closed before Collect
  // leaves the reward unpaid, so it comes again; an acknowledged one never does.
  Parse.Cloud.define('CheckReward', async (request) => {
    needText(request.params.facebook_id, 'facebook_id');
    const { deviceId, owner } = await ownDevice(request, { bind: false });
    if (owner === null) return [];
    const rows = await db.any(
      'SELECT "objectId", "challengeType", "ruby" FROM "WeeklyReward" WHERE "device_id" = $1 AND "collected" = false ' +
        'AND EXISTS (SELECT 1 FROM "DeviceBinding" WHERE "device_id" = $1 AND "user" = $2) ' +
        'ORDER BY "week", "challengeType" LIMIT 100',
      [deviceId, owner],
    );
    return rows.map((r) => ({ challengeType: r.challengeType, ruby: r.ruby, rewardId: r.objectId }));
  });

  Parse.Cloud.define('AckReward', async (request) => {
    const ids = request.params.reward_ids;
    if (!Array.isArray(ids) || ids.length > 100 || ids.some((id) => typeof id !== 'string' || !/^[A-Za-z0-9]{1,32}$/.test(id))) {
      fail(Parse.Error.INVALID_VALUE, '"reward_ids" must be a list of at most 100 reward ids');
    }
    const { deviceId, owner } = await ownDevice(request, { bind: false });
    if (owner === null || ids.length === 0) return { acked: 0 };
    const rows = await db.any(
      'UPDATE "WeeklyReward" SET "collected" = true, "updatedAt" = now() ' +
        'WHERE "device_id" = $1 AND "objectId" = ANY($2::text[]) AND "collected" = false ' +
        'AND EXISTS (SELECT 1 FROM "DeviceBinding" WHERE "device_id" = $1 AND "user" = $3) RETURNING 1',
      [deviceId, ids, owner],
    );
    return { acked: rows.length };
  });

  const rankingRow = (u) => ({
    level: u.get('level') || 0,
    total_ranking: u.get('total_ranking') || 0,
    total_crown: u.get('totalCrown') || 0,
    total_star: u.get('totalStar') || 0,
    user_id: u.get('facebook_id') || '',
    user_name: u.get('fbUsername') || '',
  });

  // The ranking a client sends is stored only when the catalogue allows it: crowns and counted
  // stars each at most three a song, and together no more songs than the catalogue holds. The
  // social id is not taken from the client: without a login the server checks, none is stored.
  function checkedRanking(value) {
    const ranking = needInt(value, 'total_ranking', 0, catalogue.mostCrowns * 10000 + catalogue.mostStars);
    const crowns = Math.floor(ranking / 10000);
    const stars = ranking % 10000;
    if (crowns > catalogue.mostCrowns || stars > catalogue.mostStars || Math.ceil(crowns / 3) + Math.ceil(stars / 3) > catalogue.songCount) {
      fail(Parse.Error.INVALID_VALUE, `"total_ranking" ${ranking} is more than the catalogue's ${catalogue.songCount} songs give`);
    }
    return { ranking, crowns, stars };
  }

  // The per-song bests a client sends beside its ranking ("rank": song id -> star, crown,
  // score): each held to the catalogue (three stars, three crowns, the song's most score);
  // songs the catalogue does not hold are left out. Null when none was sent.
  function checkedSongs(value) {
    if (value === undefined || value === null) return null;
    if (typeof value !== 'object' || Array.isArray(value) || Object.keys(value).length > 1000) {
      fail(Parse.Error.INVALID_VALUE, '"rank" must map song ids to their bests');
    }
    const kept = {};
    for (const [key, song] of Object.entries(value)) {
      if (song === null || typeof song !== 'object') fail(Parse.Error.INVALID_VALUE, '"rank" must map song ids to their bests');
      // The player's own music has ids of its own, outside the catalogue.
      const most = /^\d{1,9}$/.test(key) ? catalogue.mostSongScore(Number(key)) : undefined;
      if (most === undefined) continue;
      kept[key] = {
        star: needInt(song.star ?? 0, `rank ${key} star`, 0, catalogue.mostStarsPerSong),
        crown: needInt(song.crown ?? 0, `rank ${key} crown`, 0, catalogue.mostCrownsPerSong),
        score: needInt(song.score ?? 0, `rank ${key} score`, 0, most),
      };
    }
    return kept;
  }

  Parse.Cloud.define('GetGlobalRanking', async (request) => {
    const user = needUser(request);
    const p = request.params;
    const skip = needInt(p.skip_index, 'skip_index', 0, 10000);
    const limit = needInt(p.limit, 'limit', 1, 100);
    needText(p.user_id, 'user_id');
    const { ranking, crowns, stars } = checkedRanking(p.total_ranking);
    const songs = checkedSongs(p.rank);
    const changed = user.get('total_ranking') !== ranking || (songs !== null && JSON.stringify(user.get('song_rank') || {}) !== JSON.stringify(songs));
    if (changed) {
      user.set({ total_ranking: ranking, totalCrown: crowns, totalStar: stars });
      if (songs !== null) user.set('song_rank', songs);
      await user.save(null, master);
    }
    const rows = await new Parse.Query(Parse.User)
      .greaterThan('total_ranking', 0)
      .descending('total_ranking')
      .addAscending('createdAt')
      .skip(skip)
      .limit(limit)
      .find(master);
    const above = await new Parse.Query(Parse.User).greaterThan('total_ranking', ranking).count(master);
    return {
      data: rows.map(rankingRow),
      extra: '',
      index_me: above,
      result_code: 1,
      server_time: now().getTime(),
    };
  });

  Parse.Cloud.define('QueryLevelRankFriendsInParse', async (request) => {
    needUser(request);
    const ids = request.params.friends_id;
    if (!Array.isArray(ids) || ids.length > 500 || ids.some((id) => rules.text(id) === null)) {
      fail(Parse.Error.INVALID_VALUE, '"friends_id" must be a list of at most 500 short texts');
    }
    const wanted = ids.filter((id) => id !== '');
    const users = wanted.length
      ? await new Parse.Query(Parse.User).containedIn('facebook_id', wanted).limit(500).find(master)
      : [];
    const data = {};
    for (const u of users) {
      const id = u.get('facebook_id');
      data[id] = {
        id,
        name: u.get('fbUsername') || '',
        level: u.get('level') || 0,
        totalStar: u.get('totalStar') || 0,
        totalCrown: u.get('totalCrown') || 0,
        totalRanking: u.get('total_ranking') || 0,
        oneSignalToken: '',
        oneSignalUserId: '',
        rank: Object.fromEntries(
          Object.entries(u.get('song_rank') || {}).map(([songId, r]) => [
            songId,
            { id: Number(songId), star: r.star || 0, crown: r.crown || 0, score: r.score || 0, isFavourite: false },
          ]),
        ),
      };
    }
    return { result_code: 1, extra: '', data, server_time: now().getTime() };
  });

  // Pays the week's top places of the beginner and skilled modes. Running it twice for a week
  // changes nothing: every reward and the run itself are unique per week.
  async function computeWeeklyRewards(week) {
    let made = 0;
    for (const mode of rules.REWARD_MODES) {
      const top = await new Parse.Query('WeeklyScore')
        .equalTo('week', week)
        .equalTo('challengeType', mode)
        .descending('score')
        .addAscending('createdAt')
        .limit(rules.REWARDED_PLACES)
        .find(master);
      for (let i = 0; i < top.length; i++) {
        const reward = new Parse.Object('WeeklyReward');
        reward.set({
          week,
          device_id: top[i].get('device_id'),
          challengeType: mode,
          rank: i + 1,
          ruby: rules.rewardForRank(i + 1),
          collected: false,
        });
        // Rows an operator wrote by hand may have no player.
        if (top[i].get('user')) reward.set('user', top[i].get('user'));
        try {
          await reward.save(null, master);
          made++;
        } catch (e) {
          if (e.code !== Parse.Error.DUPLICATE_VALUE) throw e;
        }
      }
    }
    const run = new Parse.Object('WeeklyRun');
    run.set({ week, rewards: made });
    try {
      await run.save(null, master);
    } catch (e) {
      if (e.code !== Parse.Error.DUPLICATE_VALUE) throw e;
    }
    return { week, rewards: made };
  }

  Parse.Cloud.job('WeeklyRewards', async (request) => {
    const week = request.params && request.params.week;
    if (week !== undefined && !/^\d{4}-\d{2}-\d{2}$/.test(String(week))) {
      throw new Error('"week" must be a week start date like 2026-12-21');
    }
    return computeWeeklyRewards(week || rules.previousWeekKey(now()));
  });

  // Players are listed by the top-players query: readable by all signed-up players. A client
  // signs up anonymously and sets nothing else: the ranking and identity fields are the
  // server's (the functions write them with the master key).
  const SERVER_FIELDS = ['totalCrown', 'totalStar', 'total_ranking', 'level', 'facebook_id', 'fbUsername', 'fbAvatar', 'song_rank'];
  Parse.Cloud.beforeSave(Parse.User, (request) => {
    if (!request.master) {
      const o = request.object;
      // (`dirty` counts every field of a new object; the keys sent are what matter.)
      const sent = new Set(o.dirtyKeys());
      for (const field of SERVER_FIELDS) {
        if (sent.has(field)) fail(Parse.Error.OPERATION_FORBIDDEN, `"${field}" is kept by the server`);
      }
      for (const field of ['username', 'password', 'email']) {
        if (sent.has(field)) fail(Parse.Error.OPERATION_FORBIDDEN, 'Only anonymous sign-up is open');
      }
      const auth = o.get('authData');
      if (!request.original && (!auth || Object.keys(auth).some((k) => k !== 'anonymous') || !auth.anonymous)) {
        fail(Parse.Error.OPERATION_FORBIDDEN, 'Only anonymous sign-up is open');
      }
    }
    if (request.original) return;
    const acl = new Parse.ACL();
    acl.setPublicReadAccess(true);
    request.object.setACL(acl);
  });

  // An installation that logs in again gets a new session; the ones it held before go, so a
  // player has one session, not one per login.
  Parse.Cloud.beforeLogin(async (request) => {
    const user = request.object;
    if (!user || !user.id) return;
    await db.any('DELETE FROM "_Session" WHERE "user" = $1', [user.id]);
  });

  // Analytics lines: a short name, a small flat parameter map, numbers and a short id.
  Parse.Cloud.beforeSave('AnalyticsEvent', (request) => {
    const o = request.object;
    const name = o.get('name');
    if (typeof name !== 'string' || name.length < 1 || name.length > 64) {
      fail(Parse.Error.INVALID_VALUE, '"name" must hold 1 to 64 characters');
    }
    const params = o.get('parameters');
    if (params !== undefined) {
      const entries = params !== null && typeof params === 'object' && !Array.isArray(params) ? Object.entries(params) : null;
      const scalar = (v) => typeof v === 'number' || typeof v === 'boolean' || (typeof v === 'string' && v.length <= 256);
      if (!entries || entries.length > 32 || entries.some(([k, v]) => k.length > 64 || !scalar(v))) {
        fail(Parse.Error.INVALID_VALUE, '"parameters" must be at most 32 short names with numbers, flags or short texts');
      }
    }
    for (const field of ['time_ms', 'sequence']) {
      const v = o.get(field);
      if (v !== undefined && !Number.isSafeInteger(v)) fail(Parse.Error.INVALID_VALUE, `"${field}" must be a whole number`);
    }
    if (rules.text(o.get('installation_id'), 64) === null) fail(Parse.Error.INVALID_VALUE, '"installation_id" must be a short text');
  });

  for (const className of ['UserFeedback', 'SongRequest']) {
    Parse.Cloud.beforeSave(className, (request) => {
      const o = request.object;
      const message = o.get('message');
      if (typeof message !== 'string' || message.length < 6 || message.length > 4000) {
        fail(Parse.Error.INVALID_VALUE, '"message" must hold 6 to 4000 characters');
      }
      for (const field of ['email', 'deviceID', 'deviceModel', 'deviceName', 'userID']) {
        if (rules.text(o.get(field)) === null) fail(Parse.Error.INVALID_VALUE, `"${field}" must be a short text`);
      }
    });
  }

  // The timer's entry: the last finished week, when it has not been paid yet.
  return {
    async payLastWeekIfDue() {
      const week = rules.previousWeekKey(now());
      const done = await new Parse.Query('WeeklyRun').equalTo('week', week).first(master);
      return done ? null : computeWeeklyRewards(week);
    },
  };
};
