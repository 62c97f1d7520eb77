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

async function call(s, method, route, body, { session, master, timeoutMs = 10000 } = {}) {
  const headers = {
    'X-Parse-Application-Id': s.appId,
    'X-Parse-REST-API-Key': s.restKey,
    'Content-Type': 'application/json',
  };
  if (session) headers['X-Parse-Session-Token'] = session;
  if (master) headers['X-Parse-Master-Key'] = master;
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

async function signUp(s, id) {
  const r = await call(s, 'POST', '/users', { authData: { anonymous: { id } } });
  if (!r.json.sessionToken) throw new Error(`sign-up failed: ${JSON.stringify(r.json)}`);
  return { session: r.json.sessionToken, userId: r.json.objectId };
}

const fn = (s, name, params, options) => call(s, 'POST', `/functions/${name}`, params, options);

module.exports = { settings, masterKey, call, signUp, fn };
