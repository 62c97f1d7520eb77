// The cloud functions the game calls, the weekly reward job and the checks on sent forms.
const rules = require('./rules');

// `db` runs the few statements that must be atomic in PostgreSQL itself (best-of updates,
// paying a reward once); everything else goes through Parse with the master key.
module.exports = function register(Parse, { db, now = () => new Date(), addScoreLimit }) {
  const master = { useMasterKey: true };
  const limiter = new rules.RateLimiter(addScoreLimit.count, addScoreLimit.windowMs);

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

  // A binding never changes once made, so the ones seen are kept (bounded) and the database is
  // asked once per device and instance.
  const bindings = new Map();
  const remember = (deviceId, userId) => {
    if (bindings.size >= 200000) bindings.clear();
    bindings.set(deviceId, userId);
    return userId;
  };

  async function boundUserOf(deviceId) {
    if (bindings.has(deviceId)) return bindings.get(deviceId);
    const found = await new Parse.Query('DeviceBinding').equalTo('device_id', deviceId).first(master);
    return found ? remember(deviceId, found.get('user').id) : null;
  }

  // The user a device is bound to, binding it to `user` when nobody holds it yet. One statement
  // tries the binding and reads the owner; when another call's binding of the same device commits
  // meanwhile, the statement sees neither and goes round again (then it reads that binding).
  const bindSql =
    'WITH made AS (INSERT INTO "DeviceBinding" ("objectId", "createdAt", "updatedAt", "device_id", "user") ' +
    'VALUES ($1, now(), now(), $2, $3) ON CONFLICT ("device_id") DO NOTHING RETURNING "user") ' +
    'SELECT "user" FROM made UNION ALL SELECT "user" FROM "DeviceBinding" WHERE "device_id" = $2 LIMIT 1';
  async function bindDevice(deviceId, user) {
    if (bindings.has(deviceId)) return bindings.get(deviceId);
    for (let attempt = 0; attempt < 3; attempt++) {
      const row = await db.oneOrNone(bindSql, [rules.newObjectId(), deviceId, user.id]);
      if (row) return remember(deviceId, row.user);
    }
    return fail(Parse.Error.INTERNAL_SERVER_ERROR, 'The device could not be bound');
  }

  // Both bests of a score (all time and the week) and the player's name in one statement, so
  // a call costs one round trip. Each best is an insert that, on the unique index's conflict,
  // raises the existing row only when the new score is higher: PostgreSQL makes that atomic,
  // so concurrent calls neither lose a best nor double a row. The rows are made the way Parse
  // makes them (its id form, dates, the user pointer as the id) and stay readable through it.
  const bestColumns = '"objectId", "createdAt", "updatedAt", "score", "fbUsername", "facebook_id", "user"';
  const keepBestSql =
    'WITH challenge AS (' +
    `INSERT INTO "ChallengeScore" (${bestColumns}, "device_id", "challengeType") ` +
    'VALUES ($1, now(), now(), $3, $4, $5, $6, $7, $8) ' +
    'ON CONFLICT ("device_id", "challengeType") DO UPDATE SET "score" = EXCLUDED."score", ' +
    '"fbUsername" = EXCLUDED."fbUsername", "updatedAt" = now() ' +
    'WHERE "ChallengeScore"."score" < EXCLUDED."score" RETURNING 1), ' +
    'weekly AS (' +
    `INSERT INTO "WeeklyScore" (${bestColumns}, "device_id", "challengeType", "week") ` +
    'VALUES ($2, now(), now(), $3, $4, $5, $6, $7, $8, $9) ' +
    'ON CONFLICT ("week", "device_id", "challengeType") DO UPDATE SET "score" = EXCLUDED."score", ' +
    '"fbUsername" = EXCLUDED."fbUsername", "updatedAt" = now() ' +
    'WHERE "WeeklyScore"."score" < EXCLUDED."score" RETURNING 1), ' +
    // The name goes on the player too, for the rankings and the top players; an unchanged
    // name writes nothing.
    'named AS (UPDATE "_User" SET "fbUsername" = $4, "updatedAt" = now() ' +
    'WHERE $4 <> \'\' AND "objectId" = $6 AND "fbUsername" IS DISTINCT FROM $4 RETURNING 1) ' +
    'SELECT (SELECT count(*) FROM challenge) AS challenge, (SELECT count(*) FROM weekly) AS weekly, ' +
    '(SELECT count(*) FROM named) AS named';

  async function keepBest({ deviceId, mode, week, score, fbUsername, facebookId, userId }) {
    await db.oneOrNone(keepBestSql, [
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
    if (!limiter.take(user.id)) fail(Parse.Error.REQUEST_LIMIT_EXCEEDED, 'Too many scores in a short time');
    const owner = await bindDevice(deviceId, user);
    if (owner !== user.id) fail(Parse.Error.OPERATION_FORBIDDEN, 'This device belongs to another player');
    await keepBest({ deviceId, mode, week: rules.weekKey(now()), score, fbUsername, facebookId, userId: user.id });
    return null;
  });

  Parse.Cloud.define('GetMyScore', async (request) => {
    const user = needUser(request);
    const deviceId = needText(request.params.device_id, 'device_id', { required: true });
    const modes = needModes(request.params.challengeTypes);
    const owner = await boundUserOf(deviceId);
    if (owner !== null && owner !== user.id) {
      fail(Parse.Error.OPERATION_FORBIDDEN, 'This device belongs to another player');
    }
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
    needUser(request);
    const mode = needMode(request.params.challengeType);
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

  Parse.Cloud.define('CheckReward', async (request) => {
    const user = needUser(request);
    const deviceId = needText(request.params.device_id, 'device_id', { required: true });
    needText(request.params.facebook_id, 'facebook_id');
    const owner = await boundUserOf(deviceId);
    if (owner === null) return [];
    if (owner !== user.id) fail(Parse.Error.OPERATION_FORBIDDEN, 'This device belongs to another player');
    // Marked collected in the same statement that reads them, so two calls never pay twice.
    const rows = await db.any(
      'UPDATE "WeeklyReward" SET "collected" = true, "updatedAt" = now() ' +
        'WHERE "device_id" = $1 AND "collected" = false RETURNING "challengeType", "ruby", "week"',
      [deviceId],
    );
    rows.sort((a, b) => (a.week < b.week ? -1 : a.week > b.week ? 1 : a.challengeType < b.challengeType ? -1 : 1));
    return rows.map((r) => ({ challengeType: r.challengeType, ruby: r.ruby }));
  });

  const rankingRow = (u) => ({
    level: u.get('level') || 0,
    total_ranking: u.get('total_ranking') || 0,
    total_crown: u.get('totalCrown') || 0,
    total_star: u.get('totalStar') || 0,
    user_id: u.get('facebook_id') || '',
    user_name: u.get('fbUsername') || '',
  });

  Parse.Cloud.define('GetGlobalRanking', async (request) => {
    const user = needUser(request);
    const p = request.params;
    const skip = needInt(p.skip_index, 'skip_index', 0, 10000);
    const limit = needInt(p.limit, 'limit', 1, 100);
    const userId = needText(p.user_id, 'user_id');
    const ranking = needInt(p.total_ranking, 'total_ranking', 0, 1e12);
    user.set({
      total_ranking: ranking,
      totalCrown: Math.floor(ranking / 10000),
      totalStar: ranking % 10000,
      facebook_id: userId,
    });
    await user.save(null, master);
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
        rank: {},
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
          user: top[i].get('user'),
        });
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

  // Players are listed by the top-players query: readable by all, written by themselves (and
  // the class permissions leave the ranking fields to the functions).
  Parse.Cloud.beforeSave(Parse.User, (request) => {
    if (request.original) return;
    const acl = new Parse.ACL();
    acl.setPublicReadAccess(true);
    request.object.setACL(acl);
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
