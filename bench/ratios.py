#!/usr/bin/env python3
"""Runs the benchmark programs several times in turn and prints, for every pair, our time and
the reference time (min/median/max over the runs) and the ratio of the medians, with the goal
where there is one.

Pairing convention: a benchmark named "<Group>/Ours<variant><rest>" is compared with
"<Group>/Ref<rest>" (or "<Group>/Ref" when there is no reference with that <rest>); <variant> is
empty or ".<Name>" (two of ours measured against one reference), <rest> carries the arguments
Google Benchmark appends. Each run of a program runs every pair once, ours right before its
reference, so over the runs each pair goes A, B, A, B. A ratio below 1 means ours is faster.
The one-shot qmcli measure of oneshot.py is added at the end."""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys

import oneshot

NAME = re.compile(r"^(?P<group>.+?)/(?P<side>Ours(?:\.\w+)?|Ref)(?P<rest>(?:/[^/]+)*?)(?:/real_time|/manual_time)?$")

# (group, variant, rest) -> (goal text, highest ratio of times that meets it)
GOALS = {
    ("Connect", "", ""): ("<= 3x raw connect + round trip", 3.0),
    ("Stop", "", ""): ("<= 10x raw round trip", 10.0),
    ("RoundTrip", "", ""): ("<= 1.5x raw ping-pong", 1.5),
    ("Callers", ".Separate", "/4"): (">= 50% of 4 raw pairs", 2.0),
    ("MsgSync", ".OneConnection", "/1"): ("<= 3x raw ping-pong", 3.0),
    ("MsgSync", ".OneConnection", "/8"): ("<= 3x 8 raw ping-pong pairs", 3.0),
    ("MsgSync", ".Separate", "/1"): ("<= 3x raw ping-pong", 3.0),
    ("MsgSync", ".Separate", "/8"): ("<= 3x 8 raw ping-pong pairs", 3.0),
    ("MsgAsync", "", ""): (">= 30% of raw pipelined TCP", 1.0 / 0.3),
    ("SimIdle", "", "/10000"): ("<= 1.5x with no idle client", 1.5),
    ("GetFile", "", "/8"): (">= 50% of a raw copy", 2.0),
    ("PutFile", "", "/8"): (">= 30% of a raw copy", 1.0 / 0.3),
    ("AddDevice", "", ""): ("<= 3x raw round trip + insert", 3.0),
}
COUNTERS = ("RssKiBPerIdle",)


def run(program, extra):
    out = subprocess.run([program, "--benchmark_format=json"] + extra,
                         check=True, capture_output=True, text=True).stdout
    return json.loads(out)["benchmarks"]


def spread(values):
    return min(values), statistics.median(values), max(values)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--dir", default="build/bench", help="folder of the benchmark programs")
    ap.add_argument("--build", default="build", help="the build folder, for the one-shot measure")
    ap.add_argument("--filter", default="", help="passed on as --benchmark_filter")
    ap.add_argument("-n", "--runs", type=int, default=5, help="runs of each program")
    ap.add_argument("--no-oneshot", action="store_true", help="leave out the one-shot measure")
    ap.add_argument("programs", nargs="*", help="program names (default: every bench_* program)")
    args = ap.parse_args()

    names = args.programs or sorted(p for p in os.listdir(args.dir) if p.startswith("bench_"))
    extra = ["--benchmark_filter=" + args.filter] if args.filter else []
    times = {}     # (program, group, side, rest) -> [time]
    units = {}
    counters = {}  # (program, group, side, rest) -> {name: [value]}
    for _ in range(args.runs):
        for name in names:
            for b in run(os.path.join(args.dir, name), extra):
                m = NAME.match(b["name"])
                if b.get("run_type") == "aggregate" or not m:
                    continue
                key = (name, m["group"], m["side"], m["rest"])
                times.setdefault(key, []).append(b["real_time"])
                units[key] = b["time_unit"]
                for c in COUNTERS:
                    if c in b:
                        counters.setdefault(key, {}).setdefault(c, []).append(b[c])

    def order(item):
        (program, group, side, rest), _ = item
        return program, group, side, [int(x) if x.isdigit() else x for x in rest.split("/")]

    rows = []
    for (program, group, side, rest), ours in sorted(times.items(), key=order):
        if not side.startswith("Ours"):
            continue
        ref_key = next((k for k in ((program, group, "Ref", rest), (program, group, "Ref", ""))
                        if k in times), None)
        if ref_key is None:
            continue
        if units[ref_key] != units[(program, group, side, rest)]:
            sys.exit(f"{group}/{side}{rest}: time units differ")
        variant = side[len("Ours"):]
        ratio = statistics.median(ours) / statistics.median(times[ref_key])
        goal, limit = GOALS.get((group, variant, rest), ("", None))
        if goal:
            goal += "  " + ("met" if ratio <= limit else "missed")
        extra_text = " ".join(f"{c}={statistics.median(v):.1f}"
                              for c, v in counters.get((program, group, side, rest), {}).items())
        rows.append((group + variant + rest, spread(ours), spread(times[ref_key]),
                     units[ref_key], ratio, (goal + "  " + extra_text).strip()))

    if not rows:
        sys.exit("no Ours/Ref pairs found")
    w = max(len(r[0]) for r in rows)
    print(f"{args.runs} runs of each program; min/median/max of each side, ratio of the medians")
    print(f"{'case':<{w}}  {'ours':>26}  {'reference':>26}  {'ours/ref':>8}  goal")
    for case, ours, ref, unit, ratio, goal in rows:
        fmt = lambda s: "/".join(f"{v:.4g}" for v in s) + unit
        print(f"{case:<{w}}  {fmt(ours):>26}  {fmt(ref):>26}  {ratio:>8.3f}  {goal}")

    if not args.no_oneshot and not args.programs and not args.filter:
        print()
        oneshot.report(oneshot.measure(args.build, 20))


if __name__ == "__main__":
    main()
