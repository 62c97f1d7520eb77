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

// Forms that anyone with the app keys may send but nobody may read back.
const writeOnly = { ...closed, create: { '*': true } };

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
    },
    indexes: {
      user_crown: { totalCrown: -1 },
      user_ranking: { total_ranking: -1 },
      user_facebook: { facebook_id: 1 },
    },
    // Sign-up is open (anonymous login); the top-players query reads the public fields only;
    // the ranking fields change only through the functions.
    classLevelPermissions: {
      find: { '*': true },
      count: {},
      get: { '*': true },
      create: { '*': true },
      update: {},
      delete: {},
      addField: {},
      protectedFields: { '*': ['authData', 'email', 'username', 'emailVerified'] },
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
    className: 'WeeklyRun',
    fields: {
      week: { type: 'String', required: true },
      rewards: { type: 'Number', required: true },
    },
    classLevelPermissions: closed,
  },
  { className: 'UserFeedback', fields: feedbackFields, classLevelPermissions: writeOnly },
  { className: 'SongRequest', fields: feedbackFields, classLevelPermissions: writeOnly },
];

// Unique indexes that Parse's schema declarations cannot express; made after the migration.
const uniqueIndexes = [
  { className: 'ChallengeScore', fields: ['device_id', 'challengeType'] },
  { className: 'WeeklyScore', fields: ['week', 'device_id', 'challengeType'] },
  { className: 'DeviceBinding', fields: ['device_id'] },
  { className: 'WeeklyReward', fields: ['week', 'device_id', 'challengeType'] },
  { className: 'WeeklyRun', fields: ['week'] },
];

module.exports = { definitions, uniqueIndexes };
