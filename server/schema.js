// The classes the server holds, declared up front: fields, indexes and who may do what.
// Clients never write scores, rewards or bindings; only the cloud functions do, with the master key.

const closed = {
  find: {},
  count: {},
  get: {},
  create: {},
  update: {},
  delete: {},
  addField: {},
  protectedFields: {},
};

// Forms that a signed-up player may send but nobody may read back.
const writeOnly = { ...closed, create: { requiresAuthentication: true } };

const feedbackFields = {
  message: { type: 'String', required: true },
  email: { type: 'String' },
  deviceID: { type: 'String' },
  deviceModel: { type: 'String' },
  deviceName: { type: 'String' },
  userID: { type: 'String' },
};

const definitions = [
  {
    className: '_User',
    fields: {
      fbUsername: { type: 'String' },
      fbAvatar: { type: 'String' },
      facebook_id: { type: 'String' },
      totalCrown: { type: 'Number', defaultValue: 0 },
      totalStar: { type: 'Number', defaultValue: 0 },
      total_ranking: { type: 'Number', defaultValue: 0 },
      level: { type: 'Number', defaultValue: 0 },
      // The player's per-song bests (song id -> star, crown, score), as the catalogue bounds them.
      song_rank: { type: 'Object' },
    },
    indexes: {
      user_crown: { totalCrown: -1 },
      user_ranking: { total_ranking: -1 },
      user_facebook: { facebook_id: 1 },
    },
    // Sign-up is open (anonymous login, checked in the cloud code); the top-players query reads
    // the public fields only, with a session; the ranking fields change only through the functions.
    classLevelPermissions: {
      find: { requiresAuthentication: true },
      count: {},
      get: { requiresAuthentication: true },
      create: { '*': true },
      update: {},
      delete: {},
      addField: {},
      protectedFields: { '*': ['authData', 'email', 'username', 'emailVerified', 'song_rank'] },
    },
  },
  {
    className: 'ChallengeScore',
    fields: {
      device_id: { type: 'String', required: true },
      challengeType: { type: 'String', required: true },
      score: { type: 'Number', required: true },
      facebook_id: { type: 'String' },
      fbUsername: { type: 'String' },
      fbAvatar: { type: 'String' },
      user: { type: 'Pointer', targetClass: '_User' },
    },
    indexes: { score_by_mode: { challengeType: 1, score: -1 } },
    classLevelPermissions: closed,
  },
  {
    className: 'WeeklyScore',
    fields: {
      week: { type: 'String', required: true },
      device_id: { type: 'String', required: true },
      challengeType: { type: 'String', required: true },
      score: { type: 'Number', required: true },
      facebook_id: { type: 'String' },
      fbUsername: { type: 'String' },
      fbAvatar: { type: 'String' },
      user: { type: 'Pointer', targetClass: '_User' },
    },
    indexes: { week_score_by_mode: { week: 1, challengeType: 1, score: -1 } },
    classLevelPermissions: closed,
  },
  {
    className: 'DeviceBinding',
    fields: {
      device_id: { type: 'String', required: true },
      user: { type: 'Pointer', targetClass: '_User', required: true },
      // Made by a call carrying the installation's secret behind the device id.
      proven: { type: 'Boolean' },
    },
    classLevelPermissions: closed,
  },
  {
    className: 'WeeklyReward',
    fields: {
      week: { type: 'String', required: true },
      device_id: { type: 'String', required: true },
      challengeType: { type: 'String', required: true },
      rank: { type: 'Number', required: true },
      ruby: { type: 'Number', required: true },
      collected: { type: 'Boolean', defaultValue: false },
      user: { type: 'Pointer', targetClass: '_User' },
    },
    indexes: { reward_by_device: { device_id: 1, collected: 1 } },
    classLevelPermissions: closed,
  },
  {
    // A challenge run's start, handed out by the call the game makes when a run starts and
    // taken once by the run's score.
    className: 'RunToken',
    fields: {
      user: { type: 'String', required: true },
      challengeType: { type: 'String', required: true },
      usedAt: { type: 'Date' },
    },
    indexes: { run_by_user: { user: 1, challengeType: 1, createdAt: 1 }, run_used: { user: 1, usedAt: -1 } },
    classLevelPermissions: closed,
  },
  {
    // Banned players: their scores are refused and their rows leave the boards.
    className: 'Ban',
    fields: {
      user: { type: 'String', required: true },
      reason: { type: 'String' },
    },
    classLevelPermissions: closed,
  },
  {
    className: 'WeeklyRun',
    fields: {
      week: { type: 'String', required: true },
      rewards: { type: 'Number', required: true },
    },
    classLevelPermissions: closed,
  },
  { className: 'UserFeedback', fields: feedbackFields, classLevelPermissions: writeOnly },
  { className: 'SongRequest', fields: feedbackFields, classLevelPermissions: writeOnly },
  {
    // The game's analytics lines: sent in batches, read back by operators only (checked in
    // the cloud code: bounded name, parameters and id).
    className: 'AnalyticsEvent',
    fields: {
      name: { type: 'String', required: true },
      parameters: { type: 'Object' },
      time_ms: { type: 'Number' },
      sequence: { type: 'Number' },
      installation_id: { type: 'String' },
    },
    classLevelPermissions: writeOnly,
  },
  // Parse's own classes that the game never uses from a client: closed.
  { className: '_Role', classLevelPermissions: closed },
  { className: '_Installation', classLevelPermissions: closed },
];

// Unique indexes that Parse's schema declarations cannot express; made after the migration.
const uniqueIndexes = [
  { className: 'ChallengeScore', fields: ['device_id', 'challengeType'] },
  { className: 'WeeklyScore', fields: ['week', 'device_id', 'challengeType'] },
  { className: 'DeviceBinding', fields: ['device_id'] },
  { className: 'WeeklyReward', fields: ['week', 'device_id', 'challengeType'] },
  // One reward per place: a repeated job finds every place taken.
  { className: 'WeeklyReward', fields: ['week', 'challengeType', 'rank'] },
  { className: 'Ban', fields: ['user'] },
  { className: 'WeeklyRun', fields: ['week'] },
];

module.exports = { definitions, uniqueIndexes };
