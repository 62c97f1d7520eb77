/* C interface of the song player library: load a song, play it at a position, tempo and volume. */
#ifndef LOWLATENCYPLAYER_H
#define LOWLATENCYPLAYER_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define LLP_EXPORT __attribute__((visibility("default")))
#else
#define LLP_EXPORT
#endif

/* Every function may be called from any thread; calls are serialised inside. None blocks on the
 * audio thread. Times are song time (position in the audio file), in milliseconds. What the audio
 * thread may never do (lock, allocate, log) is written down in PlayerEngine.hpp. */

/* Opens the output. `samplerate` counts samples of both stereo channels per second (twice the
 * frame rate: 96000 asks for a 48000 Hz device); `buffersize` is the device buffer in frames.
 * Values <= 0 pick 48000 Hz and 256 frames. Later calls are ignored. With no sound device the
 * output is a silent sink that consumes samples in real time. A song at another rate reopens
 * the device (or the silent sink) at the song's rate where the device takes it.
 * TILES_AUDIO_SINK=null, capture or stepped picks that output instead of a device. */
LLP_EXPORT void Initialize(int samplerate, int buffersize);
/* Replaces the song with the file (MP3 or WAV). Its exact length is known at once; the first
 * seconds are decoded before it returns and the rest on a worker thread: the whole song when it
 * is short, otherwise a bounded ring ahead of where it plays. A play or a move to a part not
 * decoded yet waits until it is. Returns nonzero when something playable decoded. */
LLP_EXPORT int LoadMusic(const char* path);
/* Why the last LoadMusic returned 0 ("" after one that loaded). The text stays valid until this
 * thread calls GetLastError again. */
LLP_EXPORT const char* GetLastError(void);
/* 1 plays (from the start again when the song had ended), 0 pauses. */
LLP_EXPORT void PlayPause(int play);
LLP_EXPORT void SetLoop(int loop);
/* Speed factor without changing pitch; 1 is normal speed. Clamped to 0.25..6. */
LLP_EXPORT void SetTempo(double tempo);
/* The speed factor the game plays at, as a whole number (the game truncates its speed). The song
 * keeps its own pitch at every speed, so this changes nothing that is heard; pitch shifts are
 * asked for in cents (SetPrecisePitch) or semitones (PlayAtPositionWithVolumeAndPitch). */
LLP_EXPORT void SetPitch(int pitch);
/* Pitch shift in cents (hundredths of a semitone, 0 is none), at unchanged speed. Clamped to
 * -2400..2400. */
LLP_EXPORT void SetPrecisePitch(int pitch);
/* Drops the song; playback stops. */
LLP_EXPORT void Release(void);
LLP_EXPORT int GetDurationSeconds(void);
/* Song length, exact to the sample of the file. 0 with no song. */
LLP_EXPORT double GetDurationMs(void);
/* Song time of the sample now leaving the device (device latency included). */
LLP_EXPORT double GetCurrentPositionMs(void);
LLP_EXPORT float GetVolume(void);
LLP_EXPORT double GetCurrentTempo(void);
/* Pitch as a frequency factor (1 with no shift). */
LLP_EXPORT double GetCurrentPitch(void);
/* Position over duration, 0..1. */
LLP_EXPORT float GetCurrentProgress(void);
LLP_EXPORT int IsPlaying(void);
/* Moves to `timeMS`; with andStop nonzero playback pauses there, otherwise it keeps its state. */
LLP_EXPORT void SetPositionMs(double timeMS, int andStop);
/* Plays from `timeMS` at once at this volume and speed. `delta` bounds, in ms of song, how much
 * audio the stretcher may take in one go to make the first sample audible at once (<= 0: 250). */
LLP_EXPORT void PlayAtPositionWithVolumeAndTempo(double timeMS, float volume, float tempo,
                                                 float delta);
/* Plays from `timeMs` at normal speed with a pitch shift in semitones. */
LLP_EXPORT void PlayAtPositionWithVolumeAndPitch(double timeMs, float volume, int pitch);
/* Plays (resuming when paused) from the current position at this volume and speed. */
LLP_EXPORT void PlayWithVolumeAndTempo(float volume, float tempo);
/* 0..1; reaches the output within one device buffer, ramped so it never clicks. */
LLP_EXPORT void SetVolume(float vol);
/* 0 silences the output and holds the position; 1 resumes. */
LLP_EXPORT void SetFocus(int hasFocus);

/* ---- Additions for the game's log, tools and tests ---- */

/* Receives the library's log lines (level 0 debug, 1 info, 2 warning, 3 error) instead of
 * stderr. Never called from the audio thread. NULL restores stderr. */
typedef void (*LLP_LogFunction)(int level, const char* text);
LLP_EXPORT void LLP_SetLogFunction(LLP_LogFunction function);
/* Output kinds. */
enum {
  LLP_SINK_NONE = 0,
  LLP_SINK_DEVICE = 1,
  LLP_SINK_NULL = 2,
  LLP_SINK_CAPTURE = 3,
  LLP_SINK_STEPPED = 4
};
/* Opens a capture output instead of a device: nothing plays by itself; LLP_Render pulls samples.
 * Replaces any output opened before, and drops the song with it. */
LLP_EXPORT void LLP_UseCaptureSink(int frameRate, int bufferFrames);
/* Capture output only: renders `frames` stereo frames (interleaved floats) into `out`, exactly
 * as the device callback would. Returns the frames written (0 without a capture output). */
LLP_EXPORT int LLP_Render(float* out, int frames);
/* What the output is: kind, frame rate, buffer frames and latency frames (any pointer may be
 * NULL). */
LLP_EXPORT void LLP_GetOutputInfo(int* kind, int* frameRate, int* bufferFrames, int* latencyFrames);
/* Song time decoded so far, in ms: GetDurationMs() once the worker is done; 0 with no song. A
 * streamed song's worker is done once it has reached the end; until then this is where the
 * newest ring's decoded part ends. */
LLP_EXPORT double LLP_GetDecodedMs(void);
/* For tests: nonzero makes decoding stop after the first seconds of each song until it is
 * called with 0. */
LLP_EXPORT void LLP_HoldDecoding(int hold);
/* For tests: songs loaded from now on that are longer than `ms` stream through a ring of `ms`
 * decoded ahead of where they play (<= 0: the defaults, 60 s and a 20 s ring). */
LLP_EXPORT void LLP_SetStreamWindowMs(double ms);
/* Opens a stepped output instead of a device: nothing plays until LLP_Step moves it on, so a
 * caller on a virtual clock (headless runs, tests) hears exactly the time its clock has moved.
 * Replaces any output opened before, and drops the song with it. */
LLP_EXPORT void LLP_UseSteppedSink(int frameRate, int bufferFrames);
/* Stepped output only: plays `seconds` of output now, as a device would in that time (fractions
 * of a frame carry over). Returns the frames played (0 without a stepped output). */
LLP_EXPORT long long LLP_Step(double seconds);
/* Opens the silent output that plays in real time on its own thread, as a device would, instead
 * of a device. Replaces any output opened before, and drops the song with it. */
LLP_EXPORT void LLP_UseSilentSink(int frameRate, int bufferFrames);
/* Closes the output and drops the song; Initialize may be called again afterwards. */
LLP_EXPORT void LLP_Shutdown(void);

#ifdef __cplusplus
}
#endif

#endif
