"""Runs the fixed list of one-line faults below against the tests that cover each."""
import os
import shutil
import subprocess
import sys
import time
from pathlib import Path

# Each fault: the file, the exact text it replaces (found once in that file), the replacement,
# the test programs to rebuild and a ctest pattern for the tests that should catch it.
MUTANTS = [
    # The continue offer.
    ("game/ContinuePopUpController.cpp", "service.GetRuby() < priceToContinue",
     "service.GetRuby() <= priceToContinue", ["game_tests"], r"^ContinuePopUpTest\."),
    ("gameplay/ChordiaGamePlay.cpp", "values[static_cast<std::size_t>(numContinue)] <=",
     "values[static_cast<std::size_t>(numContinue)] <", ["gameplay_tests"], r"^TileStreamTest\."),
    ("gameplay/ChordiaGamePlay.cpp", "return numContinue < config.maxContinuePerGame;",
     "return numContinue <= config.maxContinuePerGame;", ["gameplay_tests"], r"^TileStreamTest\."),
    ("gameplay/ChordiaGamePlay.cpp", "static_cast<float>(numContinue + 1));",
     "static_cast<float>(numContinue));", ["gameplay_tests"], r"^TileStreamTest\."),
    # The quest-claim journal and claims.
    ("progression/DailyQuestService.cpp", "journal.time_start == dailyQuest->time_start) {",
     "true) {", ["results_tests", "progression_tests"], r"^(QuestScreensTest|DailyQuest.*)\."),
    ("progression/DailyQuestService.cpp", "record->rubies_achive != journal.rubies_achive ||",
     "record->rubies_achive != journal.rubies_achive &&", ["results_tests", "progression_tests"],
     r"^(QuestScreensTest|DailyQuest.*)\."),
    ("progression/DailyQuestService.cpp",
     "if (quest == nullptr || quest->status != DailyQuestStatus::Finished) return result;",
     "if (quest == nullptr) return result;", ["results_tests", "progression_tests"],
     r"^(QuestScreensTest|DailyQuest.*)\."),
    # The weekly reward.
    ("progression/WeeklyRewardSchedule.cpp", "if (amount <= 0 || amount > kMaxRewardRuby) {",
     "if (amount < 0 || amount > kMaxRewardRuby) {", ["progression_tests"], r"^WeeklyReward"),
    ("progression/WeeklyRewardSchedule.cpp", "if (amount <= 0 || amount > kMaxRewardRuby) {",
     "if (amount <= 0 || amount >= kMaxRewardRuby) {", ["progression_tests"], r"^WeeklyReward"),
    # Lives.
    ("progression/LivesManager.cpp", "return CurrentLife() > 0;", "return CurrentLife() >= 0;",
     ["progression_tests"], r"^Lives"),
    ("progression/LivesManager.cpp", "if (gained < 1) {", "if (gained < 2) {",
     ["progression_tests"], r"^Lives"),
    ("progression/LivesManager.cpp", "if (elapsed < 0) {", "if (elapsed < -1) {",
     ["progression_tests"], r"^Lives"),
    # The tile rules.
    ("gameplay/TileRules.cpp", "if (y <= startTileY + kStartRowHeight) return false;", "",
     ["gameplay_tests"], r"^TileRules\."),
    ("gameplay/TileRules.cpp", "if (x >= row.x && x <= row.x + static_cast<float>(kColumnWidth))",
     "if (x > row.x && x <= row.x + static_cast<float>(kColumnWidth))", ["gameplay_tests"],
     r"^TileRules\."),
    ("gameplay/TileRules.cpp", "if (d < windows.perfect) return 3;",
     "if (d <= windows.perfect) return 3;", ["gameplay_tests"], r"^(TileRules|RatingTest)\."),
    ("gameplay/TileRules.cpp", "return bottomY > TopHeightForReset(tileY, height);",
     "return bottomY >= TopHeightForReset(tileY, height);", ["gameplay_tests"], r"^TileRules\."),
    ("gameplay/TileRules.cpp", "return s < 1 ? 1 : s;", "return s < 0 ? 1 : s;",
     ["gameplay_tests"], r"^TileRules\."),
    ("gameplay/TileRules.cpp", "const std::size_t n = std::min<std::size_t>(count, kWrongPressRows);",
     "const std::size_t n = count;", ["gameplay_tests"], r"^TileRules\."),
    # The address checks.
    ("host/core/Platform.cpp", 'if (url.starts_with("https://")) {',
     'if (url.find("https://") != std::string_view::npos) {',
     ["host_core_tests", "menus_tests"], r"^(OpenUrlTest\.|SettingsTest\.FanPage)"),
    ("host/core/Platform.cpp", '} else if (url.starts_with("http://")) {',
     '} else if (url.find("http://") != std::string_view::npos) {',
     ["host_core_tests", "menus_tests"], r"^(OpenUrlTest\.|SettingsTest\.FanPage)"),
    ("host/core/Platform.cpp", "if (u <= 0x20 || u == 0x7F) return false;",
     "if (u < 0x20 || u == 0x7F) return false;", ["host_core_tests", "menus_tests"],
     r"^(OpenUrlTest\.|SettingsTest\.FanPage)"),
    ("host/net/UrlPolicy.cpp", "if (folder.empty()) return false;",
     "if (folder.empty()) return false; return path.string().starts_with(folder.string());",
     ["host_net_tests"], r"^(HttpClientTest|UrlPolicyTest)\."),
    ("host/net/UrlPolicy.cpp", 'if (scheme == "http" || scheme == "https") {\n    if (HostOf',
     'if (scheme.find("http") != std::string::npos) {\n    if (HostOf',
     ["host_net_tests"], r"^(HttpClientTest|UrlPolicyTest)\."),
    # The MIDI reader.
    ("song/MidiFile.cpp", "if (first >= 0x80 || second >= 0x80) {",
     "if (first > 0x80 || second > 0x80) {", ["song_tests"], r"^Midi"),
    ("song/MidiFile.cpp", "if (status < 0x80) {", "if (status <= 0x80) {", ["song_tests"],
     r"^Midi"),
    # Whole-file writes.
    ("host/core/AtomicFile.cpp", "if (::rename(temp.c_str(), path.c_str()) != 0) {",
     "if (::rename(temp.c_str(), path.c_str()) != 0 && false) {", ["host_core_tests"],
     r"^SettingsTest\.AtomicWrite"),
    ("host/core/AtomicFile.cpp", "if (at == std::string::npos || at == 0) continue;",
     "if (at == std::string::npos) continue;", ["host_core_tests"], r"^SettingsTest\.AtomicWrite"),
]

ENV = {
    "SDL_VIDEODRIVER": "offscreen",
    "SDL_AUDIODRIVER": "dummy",
    "TILES_TEST": "1",
    "ASAN_OPTIONS": "detect_leaks=1:abort_on_error=0",
    "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
}


def run(cmd, cwd, quiet=True, timeout=None):
    out = subprocess.DEVNULL if quiet else None
    return subprocess.run(cmd, cwd=cwd, stdout=out, stderr=out, timeout=timeout).returncode


def copy_tree(root, scratch):
    """The tracked and new files of the tree; the scratch build folder is kept between runs."""
    files = subprocess.run(["git", "ls-files", "-co", "--exclude-standard", "-z"], cwd=root,
                           check=True, capture_output=True).stdout.split(b"\0")
    for name in files:
        if not name:
            continue
        rel = name.decode()
        src, dst = root / rel, scratch / rel
        if not src.is_file():
            continue
        if dst.is_file() and dst.read_bytes() == src.read_bytes():
            continue  # unchanged: keeps its time, so nothing rebuilds for it
        dst.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(src, dst)


def main(argv):
    root = Path(subprocess.run(["git", "rev-parse", "--show-toplevel"], check=True,
                               capture_output=True, text=True).stdout.strip())
    # Inside the tree's own build folder, so the compiler cache sees the same relative paths.
    scratch = root / "build" / "mutants" / "src"
    wanted = [os.path.normpath(a) for a in argv]
    chosen = [m for m in MUTANTS
              if not wanted or any(os.path.normpath(m[0]) == w or m[0].endswith(w) for w in wanted)]
    if not chosen:
        print("mutants: no fault listed for " + " ".join(argv))
        return 2
    os.environ.update({k: os.environ.get(k, v) for k, v in ENV.items()})
    jobs = os.environ.get("TILES_MUTANT_JOBS", "6")
    started = time.monotonic()
    scratch.mkdir(parents=True, exist_ok=True)
    copy_tree(root, scratch)
    build = scratch / "build" / "asan"
    if run(["cmake", "--preset", "asan"], scratch) != 0:
        print("mutants: the scratch copy does not configure")
        return 2
    targets = sorted({t for m in chosen for t in m[3]})
    print("mutants: building " + " ".join(targets), flush=True)
    if run(["cmake", "--build", str(build), "-j", jobs, "--target", *targets], scratch,
           quiet=False) != 0:
        print("mutants: the unchanged tree does not build")
        return 2
    # Each pattern names some tests, and they all pass without a fault, or a kill would mean
    # nothing.
    for pattern in sorted({m[4] for m in chosen}):
        listed = subprocess.run(["ctest", "-N", "-R", pattern], cwd=build, capture_output=True,
                                text=True).stdout
        if "Total Tests: 0" in listed:
            print("mutants: no test matches " + pattern)
            return 2
    pattern = "|".join(sorted({m[4] for m in chosen}))
    if run(["ctest", "-R", pattern, "-j", "4", "--timeout", "300"], build) != 0:
        print("mutants: the covering tests fail without any fault; fix them first")
        return 2

    survivors, broken, results = [], [], []
    for index, (rel, old, new, tests, pattern) in enumerate(chosen, 1):
        path = scratch / rel
        original = (root / rel).read_text()
        label = f"{rel}: {old.strip()!r} -> {new.strip()!r}"
        if original.count(old) != 1:
            broken.append(label)
            results.append(("stale", label, 0.0))
            print(f"[{index}/{len(chosen)}] stale (the text is not found once): {label}",
                  flush=True)
            continue
        path.write_text(original.replace(old, new))
        begun = time.monotonic()
        try:
            if run(["cmake", "--build", str(build), "-j", jobs, "--target", *tests], scratch) != 0:
                verdict = "does not build"
                broken.append(label)
            else:
                tested = subprocess.run(["ctest", "-R", pattern, "-j", "4", "--timeout", "300",
                                         "--stop-on-failure"], cwd=build, capture_output=True,
                                        text=True)
                if tested.returncode != 0:
                    failed = [line.split(" - ", 1)[1].split(" (")[0].strip()
                              for line in tested.stdout.splitlines() if " - " in line
                              and line.strip()[:1].isdigit()]
                    verdict = "killed by " + (failed[0] if failed else "a failing test")
                else:
                    verdict = "SURVIVED"
                    survivors.append(label)
        finally:
            path.write_text(original)
        took = time.monotonic() - begun
        results.append((verdict, label, took))
        print(f"[{index}/{len(chosen)}] {verdict} in {took:.0f} s: {label}", flush=True)

    # Leave the scratch build matching the tree again.
    run(["cmake", "--build", str(build), "-j", jobs, "--target", *targets], scratch)
    total = time.monotonic() - started
    killed = sum(1 for r in results if r[0].startswith("killed"))
    print(f"\nmutants: {killed} of {len(chosen)} killed in {total / 60:.1f} min")
    for label in survivors:
        print("  survived: " + label)
    for label in broken:
        print("  not run (stale or does not build): " + label)
    return 1 if survivors or broken else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
