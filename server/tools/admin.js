// The operator's commands: remove a score, ban or unban a player, free a device for its player.
// Runs on the server's machine with the master key (which the server takes from loopback only).
const { settings, masterKey, call } = require('../lib/client');
const rules = require('../cloud/rules');

const HELP = `The game server's operator commands (with the master key, on the server's machine).

  node server/tools/admin.js remove-score --device ID --mode MODE
      the device's best of the mode, all time and in every week, is removed
  node server/tools/admin.js ban --user USER_ID [--reason TEXT]
      the player's scores are removed and their later scores refused
  node server/tools/admin.js unban --user USER_ID
  node server/tools/admin.js unbind --device ID
      the device's owner is forgotten, so its own player can bind it again

Needs PARSE_URL, PARSE_APP_ID, PARSE_REST_KEY (a running server's lines) and TILES_SERVER_DATA
(its folder, for the master key). The address must be this machine's.
`;

const [command, ...rest] = process.argv.slice(2);
const args = {};
for (let i = 0; i < rest.length; i += 2) {
  if (!rest[i].startsWith('--')) args._bad = rest[i];
  args[rest[i].slice(2)] = rest[i + 1];
}

function stop(message) {
  console.error(`admin: ${message}`);
  process.exit(2);
}

async function deleteWhere(s, master, className, where) {
  const q = encodeURIComponent(JSON.stringify(where));
  let removed = 0;
  for (;;) {
    const page = await call(s, 'GET', `/classes/${className}?where=${q}&limit=100&keys=objectId`, undefined, { master });
    if (page.status !== 200) throw new Error(`${className}: ${JSON.stringify(page.json)}`);
    for (const row of page.json.results) {
      const r = await call(s, 'DELETE', `/classes/${className}/${row.objectId}`, undefined, { master });
      if (r.status !== 200) throw new Error(`${className} ${row.objectId}: ${JSON.stringify(r.json)}`);
      removed++;
    }
    if (page.json.results.length < 100) return removed;
  }
}

const pointer = (id) => ({ __type: 'Pointer', className: '_User', objectId: id });

async function main() {
  if (!command || command === '--help' || command === '-h' || command === 'help') {
    process.stdout.write(HELP);
    return;
  }
  const s = settings();
  const master = masterKey();
  if (!s || !master) stop('PARSE_URL, PARSE_APP_ID, PARSE_REST_KEY and TILES_SERVER_DATA are needed');
  const host = new URL(s.url).hostname;
  if (!['127.0.0.1', 'localhost', '[::1]', '::1'].includes(host)) stop(`${host} is not this machine: the master key stays here`);
  if (args._bad) stop(`"${args._bad}" is not an option (see --help)`);
  const need = (name) => {
    const v = args[name];
    if (typeof v !== 'string' || v === '' || v.length > 256) stop(`--${name} is needed (see --help)`);
    return v;
  };

  let done;
  switch (command) {
    case 'remove-score': {
      const device = need('device');
      const mode = need('mode');
      if (!rules.isMode(mode)) stop('--mode must be beginner, skilled or master');
      const where = { device_id: device, challengeType: mode };
      done = { ChallengeScore: await deleteWhere(s, master, 'ChallengeScore', where), WeeklyScore: await deleteWhere(s, master, 'WeeklyScore', where) };
      break;
    }
    case 'ban': {
      const user = need('user');
      const found = await call(s, 'GET', `/users/${encodeURIComponent(user)}`, undefined, { master });
      if (found.status !== 200) stop(`no player ${user}`);
      const made = await call(s, 'POST', '/classes/Ban', { user, reason: args.reason || '' }, { master });
      // Banned already: the scores are removed again all the same.
      if (made.status !== 201 && made.json.code !== 137) throw new Error(JSON.stringify(made.json));
      const where = { user: pointer(user) };
      done = { banned: user, ChallengeScore: await deleteWhere(s, master, 'ChallengeScore', where), WeeklyScore: await deleteWhere(s, master, 'WeeklyScore', where) };
      break;
    }
    case 'unban':
      done = { unbanned: await deleteWhere(s, master, 'Ban', { user: need('user') }) };
      break;
    case 'unbind':
      done = { unbound: await deleteWhere(s, master, 'DeviceBinding', { device_id: need('device') }) };
      break;
    default:
      stop(`unknown command "${command}" (see --help)`);
  }
  console.log(`admin: ${JSON.stringify(done)}`);
}

main().catch((e) => {
  console.error(`admin: ${e.message || e}`);
  process.exit(1);
});
