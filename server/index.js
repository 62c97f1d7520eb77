// Starts one Parse Server instance for the game on the address and database given by the
// environment (server/start sets them); several may run behind a load balancer on one database.
const express = require('express');
const { ParseServer } = require('parse-server');
const { definitions, uniqueIndexes } = require('./schema');
const registerCloud = require('./cloud/main');

function need(name) {
  const value = process.env[name];
  if (!value) {
    console.error(`tiles-server: ${name} is not set`);
    process.exit(2);
  }
  return value;
}

const host = process.env.TILES_SERVER_HOST || '127.0.0.1';
const port = Number(process.env.TILES_SERVER_PORT || 1337);
const appId = need('PARSE_APP_ID');
const masterKey = need('PARSE_MASTER_KEY');
const restKey = need('PARSE_REST_KEY');
const databaseURI = need('TILES_DATABASE_URI');
const serverURL = `http://${host}:${port}/parse`;
const weeklyCheckMs = Number(process.env.TILES_WEEKLY_CHECK_MS || 3600 * 1000);
// Rates as "count/seconds".
const rate = (name, fallback) => {
  const [count, seconds] = (process.env[name] || fallback).split('/').map(Number);
  if (!(count > 0 && seconds > 0)) {
    console.error(`tiles-server: ${name} must read like 30/60 (calls per seconds)`);
    process.exit(2);
  }
  return { count, seconds };
};
const addScoreRate = rate('TILES_ADDSCORE_RATE', '30/60');
const functionRate = rate('TILES_FUNCTION_RATE', '120/60');
const signUpRate = rate('TILES_SIGNUP_RATE', '100/600');
const formRate = rate('TILES_FORM_RATE', '20/600');
const eventRate = rate('TILES_EVENT_RATE', '300/600');

// Parse's own limiter; loopback callers count too (tests, and a balancer on this machine,
// whose clients are told apart by the forwarded address).
const limit = (requestPath, { count, seconds }, zone, extra = {}) => ({
  requestPath,
  requestTimeWindow: seconds * 1000,
  requestCount: count,
  zone,
  includeInternalRequests: true,
  errorResponseMessage: 'Too many requests: wait a little and try again',
  // Behind a balancer the instances count together in Redis (server/start sets it).
  ...(process.env.TILES_REDIS_URL ? { redisUrl: process.env.TILES_REDIS_URL } : {}),
  ...extra,
});

let cloud = null;
let server = null;
// The PostgreSQL adapter Parse made for databaseURI; its client runs the atomic statements.
const adapter = () => server.config.databaseController.adapter;

async function main() {
  server = new ParseServer({
    appId,
    masterKey,
    restAPIKey: restKey,
    // The master key works from this machine only (cloud code and the operator's tools).
    masterKeyIps: ['127.0.0.1', '::1'],
    // The pool size rides on the address (the PostgreSQL adapter reads "max" there).
    databaseURI: `${databaseURI}${databaseURI.includes('?') ? '&' : '?'}max=${Number(process.env.TILES_DATABASE_POOL || 20)}`,
    // On the database's own machine its Unix socket (the folder given) is cheaper per statement
    // than loopback TCP; the address's user, password and database stay the same.
    ...(process.env.TILES_DATABASE_SOCKET ? { databaseOptions: { host: process.env.TILES_DATABASE_SOCKET } } : {}),
    // Parse's own log files go to the data folder, never into the source tree.
    logsFolder: process.env.TILES_LOGS_DIR || null,
    serverURL,
    enableAnonymousUsers: true,
    // Bodies past this are refused before they are parsed; the game's largest is a few KB.
    maxUploadSize: '256kb',
    maxLimit: 100,
    // A session lasts 90 days and is renewed by use; a new login replaces the old session.
    sessionLength: 90 * 24 * 3600,
    expireInactiveSessions: true,
    rateLimit: [
      limit('/users', signUpRate, 'ip', { requestMethods: ['POST'] }),
      limit('/classes/UserFeedback', formRate, 'ip', { requestMethods: ['POST'] }),
      limit('/classes/SongRequest', formRate, 'ip', { requestMethods: ['POST'] }),
      limit('/classes/AnalyticsEvent', eventRate, 'user', { requestMethods: ['POST'] }),
      limit('/functions/*path', functionRate, 'user'),
      limit('/batch', formRate, 'ip'),
    ],
    allowClientClassCreation: false,
    enableInsecureAuthAdapters: false,
    // Settings whose defaults are about to change, fixed to their safer future values.
    fileUpload: { allowedFileUrlDomains: [] },
    pages: { encodePageParamHeaders: true },
    readOnlyMasterKeyIps: ['127.0.0.1', '::1'],
    requestComplexity: {
      includeDepth: 10,
      includeCount: 100,
      subqueryDepth: 10,
      queryDepth: 10,
      graphQLDepth: 20,
      graphQLFields: 200,
      batchRequestLimit: 100,
    },
    protectedFieldsOwnerExempt: false,
    protectedFieldsTriggerExempt: true,
    protectedFieldsSaveResponseExempt: false,
    installation: { duplicateDeviceTokenActionEnforceAuth: true },
    // Counts of the functions carry filters; logs stay short under load.
    logLevel: process.env.TILES_LOG_LEVEL || 'warn',
    silent: process.env.TILES_LOG_LEVEL === undefined,
    schema: {
      definitions,
      lockSchemas: true,
      strict: true,
      recreateModifiedFields: false,
      deleteExtraFields: false,
      afterMigration: async () => {
        for (const { className, fields } of uniqueIndexes) {
          await adapter().ensureUniqueness(className, null, fields);
        }
      },
    },
    cloud: (Parse) => {
      cloud = registerCloud(Parse, {
        db: {
          result: (...a) => adapter()._client.result(...a),
          any: (...a) => adapter()._client.any(...a),
          oneOrNone: (...a) => adapter()._client.oneOrNone(...a),
          one: (...a) => adapter()._client.one(...a),
          tx: (...a) => adapter()._client.tx(...a),
        },
        addScoreLimit: { count: addScoreRate.count, windowMs: addScoreRate.seconds * 1000 },
      });
    },
  });
  await server.start();

  const app = express();
  app.disable('x-powered-by');
  // The address a request came from, behind a balancer on this machine: the address it
  // forwards for (Parse's app mounted below inherits this).
  app.set('trust proxy', 'loopback');
  app.get('/health', (_req, res) => res.json({ status: 'ok' }));
  app.use('/parse', server.app);
  const http = app.listen(port, host, () => {
    console.log(`tiles-server: listening on ${serverURL}`);
  });

  // Weekly rewards: the last finished week is paid once (unique rows make a second instance's
  // run a no-op).
  const payWeek = async () => {
    try {
      const done = cloud && (await cloud.payLastWeekIfDue());
      if (done) console.log(`tiles-server: paid ${done.rewards} weekly rewards for ${done.week}`);
    } catch (e) {
      console.error(`tiles-server: weekly rewards failed: ${e.message}`);
    }
  };
  if (weeklyCheckMs > 0) {
    setTimeout(payWeek, 5000).unref();
    setInterval(payWeek, weeklyCheckMs).unref();
  }

  const stop = () => {
    http.close(() => process.exit(0));
    setTimeout(() => process.exit(0), 3000).unref();
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
}

main().catch((e) => {
  console.error(`tiles-server: could not start: ${e.stack || e}`);
  process.exit(1);
});
