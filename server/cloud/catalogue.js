// What the shipped song catalogue allows: the ranking a player can hold and the most a challenge
// run of a given length can score, so the server checks what clients send against the songs.
const fs = require('fs');
const path = require('path');

const PACK = process.env.TILES_CONTENT_PACK || path.join(__dirname, '..', '..', 'content', 'pack');

// A song gives at most three stars, then three crowns; the ranking counts a song's stars only
// while it has no crown.
const MOST_STARS_PER_SONG = 3;
const MOST_CROWNS_PER_SONG = 3;

// The board's geometry, as the game has it: the shortest tile is 480 units tall; a narrow
// screen scrolls up to 1 / (ratio / 0.5625) faster (1.5 covers every phone and window shape).
const SHORTEST_TILE = 480;
const MOST_SCREEN_FACTOR = 1.5;
// A row may hold two tiles, and a held tile adds its bonus beside its press.
const MOST_PRESSES_PER_ROW = 2;
const MOST_BONUS_FACTOR = 2;
// The longest run the server believes (continues included): an older run token allows no more.
const LONGEST_RUN_SECONDS = 1800;

const MODE_OF_TYPE = { CHALLENGE_BEGINNER: 'beginner', CHALLENGE_SKILLED: 'skilled', CHALLENGE_MASTER: 'master' };

function readTable(file) {
  const lines = fs.readFileSync(file, 'utf8').split(/\r?\n/).filter((l) => l.trim() !== '');
  const header = lines[0].split('\t');
  return lines.slice(1).map((line) => {
    const cells = line.split('\t');
    return Object.fromEntries(header.map((name, i) => [name, cells[i] ?? '']));
  });
}

const numbers = (text) =>
  String(text)
    .split(',')
    .map(Number)
    .filter((n) => Number.isFinite(n));

// The song's loop as the game plays it: segment start times (seconds), segment speed factors,
// the board's distance per second and the speed at loop 0 and its rise per loop.
function songPlan(row) {
  const clips = numbers(row.str_SongClip);
  const factors = numbers(row.str_SongSpeed);
  return {
    // The last segment starts before the song ends, so a loop lasts longer than that start.
    loopSeconds: Math.max(1, clips.length ? Math.max(...clips) : 1),
    factor: Math.max(1, ...factors),
    distance: Number(row.beginDistanceBySecond),
    begin: Number(row.gameSpeedBegin),
    increase: Math.max(0, Number(row.gameSpeedIncrease)),
  };
}

// The most points a run of `seconds` can make on a song: loop n plays at speed begin +
// increase x n and lasts at least loopSeconds / (factor x speed); while it plays, the board
// brings at most distance x factor x speed x screen / 480 rows a second, each worth at most
// two perfect presses and their hold bonus. Summing loop by loop over the run's time bounds
// every player, human or not.
function mostScore(plan, pointsPerPress, seconds) {
  const perRow = pointsPerPress * MOST_PRESSES_PER_ROW * MOST_BONUS_FACTOR;
  let left = Math.max(0, seconds);
  let total = 0;
  for (let loop = 0; left > 0 && loop < 100000; loop++) {
    const speed = plan.begin + plan.increase * loop;
    const rate = (plan.distance * plan.factor * speed * MOST_SCREEN_FACTOR * perRow) / SHORTEST_TILE;
    const duration = plan.loopSeconds / (plan.factor * speed);
    const spent = Math.min(left, duration);
    total += rate * spent;
    left -= spent;
  }
  return Math.floor(total);
}

function load(pack = PACK) {
  const songs = readTable(path.join(pack, 'songs.tsv'));
  const config = JSON.parse(fs.readFileSync(path.join(pack, 'config.json'), 'utf8'));
  const pointsPerPress = Math.max(Number(config.SCORE_PERFECT) || 0, Number(config.SCORE_GOOD) || 0, 1);
  const plans = {};
  for (const row of songs) {
    const mode = MODE_OF_TYPE[row.typeSong];
    if (mode && !plans[mode]) plans[mode] = songPlan(row);
  }
  for (const mode of Object.values(MODE_OF_TYPE)) {
    if (!plans[mode]) throw new Error(`the catalogue has no song for the ${mode} challenge`);
  }
  // Each song's best as a player's record may hold it: the most a run of the longest believed
  // length can score on it.
  const songMost = new Map(
    songs.filter((row) => /^\d+$/.test(row.id)).map((row) => [Number(row.id), mostScore(songPlan(row), pointsPerPress, LONGEST_RUN_SECONDS)]),
  );
  const mostFor = (mode, seconds) => mostScore(plans[mode], pointsPerPress, Math.min(seconds, LONGEST_RUN_SECONDS));
  return {
    songCount: songs.length,
    mostCrowns: songs.length * MOST_CROWNS_PER_SONG,
    mostStars: songs.length * MOST_STARS_PER_SONG,
    // The most a run of `seconds` can score on the mode's song.
    mostScore: mostFor,
    // The most any run can score on the mode's song (a run of the longest believed length).
    maxScore: Object.fromEntries(Object.keys(plans).map((m) => [m, mostFor(m, LONGEST_RUN_SECONDS)])),
    longestRunSeconds: LONGEST_RUN_SECONDS,
    // The most a song's record can hold as its best score; undefined for a song not in the catalogue.
    mostSongScore: (id) => songMost.get(id),
    mostStarsPerSong: MOST_STARS_PER_SONG,
    mostCrownsPerSong: MOST_CROWNS_PER_SONG,
  };
}

module.exports = { load, mostScore, songPlan };
