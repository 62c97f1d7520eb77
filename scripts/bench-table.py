"""Prints the benchmark run as one table against the targets of bench/targets.tsv."""
import csv
import json
import sys


def load_targets(path):
    with open(path, newline="") as f:
        rows = [line for line in f if not line.startswith("#")]
    return list(csv.DictReader(rows, delimiter="\t"))


SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def figure_of(run, figure, unit):
    """The figure in the target's unit (times are converted from the run's own unit)."""
    if figure == "real_time":
        value = run.get("real_time")
        own = run.get("time_unit", "ns")
        if value is None or unit not in SECONDS or own not in SECONDS:
            return None
        return value * SECONDS[own] / SECONDS[unit]
    return run.get(figure)


def main():
    targets = load_targets(sys.argv[1])
    with open(sys.argv[2]) as f:
        runs = [r for r in json.load(f)["benchmarks"] if r.get("run_type", "iteration") == "iteration"]
    lines = []
    missed = 0
    not_run = 0
    used = set()
    for target in targets:
        name = target["benchmark"]
        matching = [r for r in runs if r["name"] == name or r["name"].startswith(name + "/")]
        if not matching:
            not_run += 1
            lines.append((target["measure"], "not run", target["target"] + " " + target["unit"], "not run"))
            continue
        run = matching[0]
        used.add(run["name"])
        value = figure_of(run, target["figure"], target["unit"])
        at_least = target["rule"] == "min"
        limit = float(target["target"])
        met = value is not None and (value >= limit if at_least else value <= limit)
        missed += 0 if met else 1
        shown = "-" if value is None else f"{value:.3f} {target['unit']}"
        lines.append((target["measure"], shown, (">= " if at_least else "<= ") + target["target"] + " " + target["unit"], "met" if met else "MISSED"))
    for run in runs:
        if run["name"] in used or run.get("error_occurred"):
            continue
        lines.append((run["name"], f"{run['real_time']:.3f} {run.get('time_unit', '')}", "no target", "-"))
    widths = [max(len(str(row[i])) for row in lines + [("measure", "figure", "target", "met")]) for i in range(4)]
    header = ("measure", "figure", "target", "met")
    for row in [header] + lines:
        print("  ".join(str(cell).ljust(widths[i]) for i, cell in enumerate(row)).rstrip())
    ran = len(targets) - not_run
    print(f"{ran - missed} of {ran} targets met" + (f", {not_run} not run" if not_run else ""))
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
