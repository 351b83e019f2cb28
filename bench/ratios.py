#!/usr/bin/env python3
"""Runs the benchmark programs and prints, in one table, the ratio of our time to the reference
time measured in the same run.

Pairing convention: a benchmark named "<Group>/Ours<rest>" is compared with "<Group>/Ref<rest>"
(same <rest>, which carries the arguments and thread counts Google Benchmark appends).
A ratio below 1 means ours is faster. When a benchmark ran several repetitions, the median of
its repetitions is used."""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys

NAME = re.compile(r"^(?P<group>.+?)/(?P<side>Ours|Ref)(?P<rest>.*)$")


def run(program, extra):
    out = subprocess.run([program, "--benchmark_format=json"] + extra,
                         check=True, capture_output=True, text=True).stdout
    return json.loads(out)["benchmarks"]


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--dir", default="build/bench", help="folder of the benchmark programs")
    ap.add_argument("--filter", default="", help="passed on as --benchmark_filter")
    ap.add_argument("programs", nargs="*", help="program names (default: every bench_* program)")
    args = ap.parse_args()

    names = args.programs or sorted(p for p in os.listdir(args.dir) if p.startswith("bench_"))
    extra = ["--benchmark_filter=" + args.filter] if args.filter else []
    rows = []
    for name in names:
        runs = {}
        for b in run(os.path.join(args.dir, name), extra):
            if b.get("run_type") == "aggregate":
                continue
            m = NAME.match(b["name"])
            if m:
                runs.setdefault((m["group"], m["rest"], m["side"]), []).append(
                    (b["real_time"], b["time_unit"]))
        times = {key: (statistics.median(t for t, _ in vals), vals[0][1])
                 for key, vals in runs.items()}
        for (group, rest, side), (ours, unit) in sorted(times.items()):
            if side != "Ours" or (group, rest, "Ref") not in times:
                continue
            ref, ref_unit = times[(group, rest, "Ref")]
            if ref_unit != unit:
                sys.exit(f"{group}{rest}: time units differ")
            rows.append((name, group + rest, ours, ref, unit, ours / ref))

    if not rows:
        sys.exit("no Ours/Ref pairs found")
    w = max(len(r[1]) for r in rows)
    print(f"{'program':<22} {'case':<{w}} {'ours':>12} {'reference':>12} {'ours/ref':>9}")
    for program, case, ours, ref, unit, ratio in rows:
        print(f"{program:<22} {case:<{w}} {ours:>10.1f}{unit:>2} {ref:>10.1f}{unit:>2} {ratio:>9.3f}")


if __name__ == "__main__":
    main()
