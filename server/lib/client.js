// A small REST client of the game server for the tests and the load tool (Node's own fetch).
const fs = require('fs');
const path = require('path');

function settings() {
  const url = process.env.PARSE_URL;
  const appId = process.env.PARSE_APP_ID;
  const restKey = process.env.PARSE_REST_KEY;
  if (!url || !appId || !restKey) return null;
  return { url, appId, restKey };
}

// The master key from the server's data folder (operators and tests on the same machine only).
function masterKey() {
  const data = process.env.TILES_SERVER_DATA;
  if (!data) return null;
  const text = fs.readFileSync(path.join(data, 'secrets.env'), 'utf8');
  const line = text.split('\n').find((l) => l.startsWith('PARSE_MASTER_KEY='));
  return line ? line.slice('PARSE_MASTER_KEY='.length).trim() : null;
}

// One line of the server's secrets file.
function secret(name) {
  const data = process.env.TILES_SERVER_DATA;
  if (!data) return null;
  const text = fs.readFileSync(path.join(data, 'secrets.env'), 'utf8');
  const line = text.split('\n').find((l) => l.startsWith(`${name}=`));
  return line ? line.slice(name.length + 1).trim() : null;
}

// The server's database, for tests that stand in for time passing (a run started minutes ago)
// and for the operator's tools; needs TILES_SERVER_DATA.
let pgp = null;
function database() {
  const data = process.env.TILES_SERVER_DATA;
  if (!data) return null;
  if (!pgp) pgp = require('pg-promise')();
  const port = fs.readFileSync(path.join(data, 'pg.port'), 'utf8').trim();
  return pgp({ host: '127.0.0.1', port: Number(port), user: 'tiles', database: 'tiles', password: secret('TILES_DB_PASSWORD'), max: 4 });
}
function closeDatabases() {
  if (pgp) pgp.end();
}

async function call(s, method, route, body, { session, master, forwardedFor, timeoutMs = 10000 } = {}) {
  const headers = {
    'X-Parse-Application-Id': s.appId,
    'X-Parse-REST-API-Key': s.restKey,
    'Content-Type': 'application/json',
  };
  if (session) headers['X-Parse-Session-Token'] = session;
  if (master) headers['X-Parse-Master-Key'] = master;
  // As a balancer on this machine tells the server whom it forwards for.
  if (forwardedFor) headers['X-Forwarded-For'] = forwardedFor;
  let response;
  for (let attempt = 0; ; attempt++) {
    try {
      response = await fetch(s.url + route, {
        method,
        headers,
        body: body === undefined ? undefined : JSON.stringify(body),
        signal: AbortSignal.timeout(timeoutMs),
      });
      break;
    } catch (e) {
      // The server drops a kept-alive connection after refusing some routes (/schemas, /jobs)
      // without reading them; fetch then finds the reused socket closed before it sent
      // anything, so the request is made once more on a new one.
      if (attempt === 0 && e.cause && e.cause.code === 'UND_ERR_SOCKET') continue;
      throw new Error(`${method} ${route}: ${e.message}${e.cause ? ` (${e.cause.code || ''} ${e.cause.message})` : ''}`);
    }
  }
  const json = await response.json();
  return { status: response.status, json, headers: response.headers };
}

// An anonymous sign-up as the game makes it; `options.forwardedFor` for tools that sign up
// many players at once, as if from many addresses behind a balancer (the limit is per address).
async function signUp(s, id, options = {}) {
  const r = await call(s, 'POST', '/users', { authData: { anonymous: { id } } }, options);
  if (!r.json.sessionToken) throw new Error(`sign-up failed: ${JSON.stringify(r.json)}`);
  return { session: r.json.sessionToken, userId: r.json.objectId };
}

const fn = (s, name, params, options) => call(s, 'POST', `/functions/${name}`, params, options);

// A challenge run started as the game starts one (its player count call), and the player's
// open runs made `seconds` older, as if the run had lasted that long.
async function startRun(s, who, mode) {
  const r = await fn(s, 'GetTotalUser', { challengeType: mode }, who);
  if (r.json.code !== undefined) throw new Error(`GetTotalUser: ${JSON.stringify(r.json)}`);
  return r.json.result;
}
async function ageRuns(db, userId, seconds) {
  await db.none(
    'UPDATE "RunToken" SET "createdAt" = "createdAt" - make_interval(secs => $2) WHERE "user" = $1 AND "usedAt" IS NULL',
    [userId, seconds],
  );
}

// A client's address for the i-th of many players (a private range, never contacted).
const addressOf = (i) => `10.${(i >> 16) & 255}.${(i >> 8) & 255}.${i & 255}`;

module.exports = { addressOf, settings, masterKey, secret, database, closeDatabases, call, signUp, fn, startRun, ageRuns };
