// Plain rules of the challenge server: modes, score limits, weeks, reward table, row ids.

const crypto = require('crypto');

const MODES = ['beginner', 'skilled', 'master'];
const REWARD_MODES = ['beginner', 'skilled'];

// The songs decide what a run can score and what ranking a player can hold.
const CATALOGUE = require('./catalogue').load();
// The highest score any run of each challenge song can reach (a run of the longest length the
// server believes); a posted score is also held to what its own run's length allows.
const MAX_SCORE = CATALOGUE.maxScore;

// Diamonds paid for a week's places 1, 2, 3 and 4..10 of the beginner and skilled modes.
const REWARD_BY_RANK = [500, 300, 200];
const REWARD_TOP_TEN = 100;
const REWARDED_PLACES = 10;

const MAX_TEXT = 256;

function rewardForRank(rank) {
  if (rank < 1 || rank > REWARDED_PLACES) return 0;
  return rank <= REWARD_BY_RANK.length ? REWARD_BY_RANK[rank - 1] : REWARD_TOP_TEN;
}

// Weeks start on Monday 00:00 UTC and are named by that date ("2026-12-21").
function weekStart(date) {
  const d = new Date(Date.UTC(date.getUTCFullYear(), date.getUTCMonth(), date.getUTCDate()));
  const sinceMonday = (d.getUTCDay() + 6) % 7;
  d.setUTCDate(d.getUTCDate() - sinceMonday);
  return d;
}

function weekKey(date) {
  return weekStart(date).toISOString().slice(0, 10);
}

function previousWeekKey(date) {
  const start = weekStart(date);
  start.setUTCDate(start.getUTCDate() - 7);
  return start.toISOString().slice(0, 10);
}

// Days and hours left in the week, as "days-hours" (the board's title shows both parts).
function leftDay(date) {
  const end = weekStart(date);
  end.setUTCDate(end.getUTCDate() + 7);
  const hours = Math.max(0, Math.floor((end.getTime() - date.getTime()) / 3600000));
  return `${Math.floor(hours / 24)}-${hours % 24}`;
}

function isMode(value) {
  return typeof value === 'string' && MODES.includes(value);
}

// The score as a whole number within what the mode's song can yield, or null.
function validScore(mode, value) {
  const score = typeof value === 'string' && /^\s*-?\d+\s*$/.test(value) ? Number(value) : value;
  if (typeof score !== 'number' || !Number.isInteger(score)) return null;
  if (score < 0 || score > MAX_SCORE[mode]) return null;
  return score;
}

// Text parameters: absent gives '', anything else than short text is refused (null).
function text(value, max = MAX_TEXT) {
  if (value === undefined || value === null) return '';
  if (typeof value !== 'string' || value.length > max) return null;
  return value;
}

function modeList(value) {
  if (!Array.isArray(value)) return null;
  const modes = value.filter(isMode);
  return modes.length === value.length ? [...new Set(modes)] : null;
}

// A device id the game makes is the first half of the SHA-256 digest, in hex, of this prefix
// and the installation's secret (64 hex digits, kept on the device, sent to this server only).
const DEVICE_PREFIX = 'tiles-device:';
function deviceIdOf(secret) {
  return crypto.createHash('sha256').update(DEVICE_PREFIX + secret).digest('hex').slice(0, 32);
}
function provesDevice(deviceId, secret) {
  return typeof secret === 'string' && /^[0-9a-f]{64}$/.test(secret) && deviceIdOf(secret) === deviceId;
}

// A row id of the form Parse gives its rows (ten letters and digits), for rows made in SQL.
const ID_LETTERS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789';
function newObjectId() {
  const bytes = crypto.randomBytes(10);
  let id = '';
  // 62 letters: bytes of 248 and above are redrawn so every letter is as likely.
  for (let i = 0; i < bytes.length; i++) {
    let b = bytes[i];
    while (b >= 248) b = crypto.randomBytes(1)[0];
    id += ID_LETTERS[b % 62];
  }
  return id;
}

module.exports = {
  CATALOGUE,
  MODES,
  REWARD_MODES,
  MAX_SCORE,
  REWARDED_PLACES,
  rewardForRank,
  weekKey,
  previousWeekKey,
  leftDay,
  isMode,
  validScore,
  text,
  modeList,
  newObjectId,
  deviceIdOf,
  provesDevice,
};
