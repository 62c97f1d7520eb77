// Load check of "AddScore": many calls from concurrent clients with interleaved scores, then a
// count of the rows per device and mode and a comparison with the true best of each.
//   node tools/loadtest.js [--calls 2000] [--clients 8] [--devices 400] [--seed 7]
// Needs PARSE_URL, PARSE_APP_ID, PARSE_REST_KEY and TILES_SERVER_DATA (for the row count).
const { addressOf, settings, masterKey, database, closeDatabases, call, signUp, fn, startRun } = require('../lib/client');
const rules = require('../cloud/rules');

const HELP = `Load check of the game server's AddScore: many concurrent clients post interleaved
scores, then every device's rows are counted and compared with the true best.

  node server/tools/loadtest.js [--calls N] [--clients N] [--devices N] [--seed N]
      [--kill-after N --kill-pid PID]

  --calls     AddScore calls in all (default 2000)
  --clients   concurrent clients (default 8)
  --devices   players, one device each (default 400)
  --seed      the calls' order and scores (default 7)
  --kill-after, --kill-pid   end process PID (an instance behind a balancer) after N calls;
              calls refused while the balancer notices are retried once

Every call's run is started first (the player count call the game makes when a run starts)
and made a minute old in the database, as if each run had lasted that long. Needs PARSE_URL,
PARSE_APP_ID, PARSE_REST_KEY (a running server's lines) and TILES_SERVER_DATA (its folder).
Prints one JSON line of figures and "1 passed" when no best was lost, doubled or wrong.
`;
if (process.argv.includes('--help') || process.argv.includes('-h')) {
  process.stdout.write(HELP);
  process.exit(0);
}

const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, a, i, all) => (a.startsWith('--') ? [...pairs, [a.slice(2), all[i + 1]]] : pairs), []),
);
const calls = Number(args.calls || 2000);
const clients = Number(args.clients || 8);
const devices = Number(args.devices || 400);
let seed = Math.imul(Number(args.seed || 7), 2654435761) >>> 0 || 1;
const random = () => {
  // xorshift32: the same calls every run for a seed
  seed ^= seed << 13;
  seed ^= seed >>> 17;
  seed ^= seed << 5;
  return (seed >>> 0) / 4294967296;
};

async function main() {
  const s = settings();
  const master = masterKey();
  if (!s || !master) throw new Error('PARSE_URL, PARSE_APP_ID, PARSE_REST_KEY and TILES_SERVER_DATA are needed');
  const run = `load-${Date.now()}`;
  const players = [];
  for (let i = 0; i < devices; i += 16) {
    const batch = Array.from({ length: Math.min(16, devices - i) }, (_, k) => i + k);
    players.push(
      ...(await Promise.all(batch.map(async (n) => ({ device: `${run}-${n}`, ...(await signUp(s, `${run}-user-${n}`, { forwardedFor: addressOf(n) })) })))),
    );
  }
  // Calls come in runs on the same device and mode, so the concurrent clients race on the
  // same row (its creation and its updates) rather than spreading over the table.
  // A player holds at most 8 open runs of a mode, so no device and mode gets more calls.
  const RUN_SECONDS = 60;
  const work = [];
  const perKey = new Map();
  while (work.length < calls) {
    const p = players[Math.floor(random() * players.length)];
    const mode = rules.MODES[Math.floor(random() * 3)];
    const burst = 1 + Math.floor(random() * 8);
    const key = `${p.device}/${mode}`;
    for (let k = 0; k < burst && work.length < calls && (perKey.get(key) || 0) < 8; k++) {
      perKey.set(key, (perKey.get(key) || 0) + 1);
      work.push({ p, mode, score: Math.floor(random() * rules.CATALOGUE.mostScore(mode, RUN_SECONDS)) });
    }
  }
  // Every call's run, started and aged before the timed part.
  const db = database();
  for (let i = 0; i < work.length; i += 16) {
    await Promise.all(work.slice(i, i + 16).map((w) => startRun(s, { session: w.p.session }, w.mode)));
  }
  await db.none(
    'UPDATE "RunToken" SET "createdAt" = "createdAt" - make_interval(secs => $2) WHERE "user" = ANY($1::text[]) AND "usedAt" IS NULL',
    [players.map((p) => p.userId), RUN_SECONDS],
  );
  closeDatabases();
  const killAfter = Number(args['kill-after'] || 0);
  const killPid = Number(args['kill-pid'] || 0);
  let done = 0;
  // The true best of each device and mode, from the calls the server took.
  const best = new Map();

  const latencies = [];
  const failures = [];
  let retried = 0;
  let killedAt = null;
  // Keys whose last call was lost with its instance: their best may be that call's score.
  const unsure = new Set();
  let next = 0;
  const started = process.hrtime.bigint();
  await Promise.all(
    Array.from({ length: clients }, async () => {
      while (next < work.length) {
        const w = work[next++];
        const t0 = process.hrtime.bigint();
        const params = { device_id: w.p.device, facebook_id: '', score: w.score, fbUsername: 'load', challengeType: w.mode };
        let r;
        try {
          r = await fn(s, 'AddScore', params, { session: w.p.session });
        } catch (e) {
          // An instance ended mid-call: the balancer sends the retry to another one. The run
          // may have been taken by the lost call, so a refusal of the retry is not counted lost.
          retried++;
          r = await fn(s, 'AddScore', params, { session: w.p.session });
          if (r.json.code === 101) r = { json: { result: null }, unsure: true };
        }
        latencies.push(Number(process.hrtime.bigint() - t0) / 1e6);
        if (++done === killAfter && killPid) {
          process.kill(killPid, 'SIGKILL');
          killedAt = done;
        }
        // With an instance ended mid-run, a call whose run is gone may be one the balancer sent
        // again after the ended instance had taken the run (and stored the score).
        if (killPid && r.json.code === 101) r = { json: { result: null }, unsure: true };
        if (r.unsure) {
          unsure.add(`${w.p.device}/${w.mode}`);
          continue;
        }
        if (r.json.code !== undefined) {
          failures.push(r.json);
        } else {
          const key = `${w.p.device}/${w.mode}`;
          best.set(key, Math.max(best.get(key) ?? -1, w.score));
        }
      }
    }),
  );
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;

  // Rows per device and mode in both tables (all time and this week's), read with the master
  // key; every key must have one row holding its true best.
  const where = encodeURIComponent(JSON.stringify({ device_id: { $regex: `^${run}-` } }));
  const check = async (className) => {
    const rows = [];
    for (let skip = 0; ; skip += 100) {
      const r = await call(s, 'GET', `/classes/${className}?where=${where}&limit=100&skip=${skip}`, undefined, { master });
      rows.push(...r.json.results);
      if (r.json.results.length < 100) break;
    }
    const seen = new Map();
    for (const row of rows) {
      const key = `${row.device_id}/${row.challengeType}`;
      seen.set(key, (seen.get(key) || 0) + 1);
    }
    let lost = 0;
    let duplicated = 0;
    let wrong = 0;
    for (const key of best.keys()) if (!seen.has(key)) lost++;
    for (const count of seen.values()) if (count > 1) duplicated += count - 1;
    for (const row of rows) {
      const key = `${row.device_id}/${row.challengeType}`;
      const right = best.get(key) === row.score || (unsure.has(key) && row.score > (best.get(key) ?? -1));
      if (!right && wrong++ < 3) console.log(`loadtest: ${className} ${key} holds ${row.score}, best ${best.get(key)}`);
    }
    return { rows: rows.length, lost, duplicated, wrong };
  };
  const all = await check('ChallengeScore');
  const week = await check('WeeklyScore');
  const rows = { length: all.rows };
  const lost = all.lost + week.lost;
  const duplicated = all.duplicated + week.duplicated;
  const wrong = all.wrong + week.wrong;

  latencies.sort((a, b) => a - b);
  const pct = (q) => latencies[Math.min(latencies.length - 1, Math.floor(q * latencies.length))];
  const report = {
    calls: work.length,
    clients,
    devices,
    keys: best.size,
    rows: rows.length,
    weeklyRows: week.rows,
    refused: failures.length,
    retried,
    ...(killPid ? { killedInstanceAfter: killedAt } : {}),
    lost,
    duplicated,
    wrongBest: wrong,
    seconds: Number(seconds.toFixed(2)),
    callsPerSecond: Math.round(work.length / seconds),
    p50ms: Number(pct(0.5).toFixed(1)),
    p99ms: Number(pct(0.99).toFixed(1)),
  };
  console.log(`loadtest: ${JSON.stringify(report)}`);
  if (failures.length) console.log(`loadtest: first refusal ${JSON.stringify(failures[0])}`);
  const ok = failures.length === 0 && lost === 0 && duplicated === 0 && wrong === 0 && rows.length >= best.size && week.rows >= best.size && rows.length <= best.size + unsure.size;
  console.log(ok ? '1 passed, 0 failed' : '0 passed, 1 failed');
  process.exit(ok ? 0 : 1);
}

main().catch((e) => {
  console.error(`loadtest: ${e.stack || e}`);
  process.exit(1);
});
