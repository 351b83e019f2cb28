#!/usr/bin/env python3
"""Times a one-shot `qmcli ssi index` against qmsim on loopback, against `qmcli version` (which
opens no connection), run in turns in the same run, and prints min/median/max of each and the
ratio of the medians (goal: at most 3)."""
import argparse
import os
import re
import signal
import statistics
import subprocess
import tempfile
import time


def start_qmsim(qmsim, data_dir):
    sim = subprocess.Popen([qmsim, "-a", "auto", "-d", data_dir], stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, text=True)
    address = None
    for line in sim.stdout:
        m = re.match(r"qmsim: serving (\S+):", line)
        if m:
            address = m[1]
        if "ready" in line:
            return sim, address
    raise SystemExit("qmsim did not start")


def timed(argv, env):
    start = time.perf_counter()
    subprocess.run(argv, env=env, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def measure(build, n):
    """Runs both commands n times in turns: {name: [seconds]}."""
    qmcli = os.path.join(build, "tools/qmcli/qmcli")
    qmsim = os.path.join(build, "tools/qmsim/qmsim")
    with tempfile.TemporaryDirectory() as data_dir:
        sim, address = start_qmsim(qmsim, data_dir)
        try:
            accounts = open(os.path.join(data_dir, "accounts.cfg")).read()
            password = re.search(r'string password="([^"]*)"', accounts)[1]
            env = dict(os.environ, QUILLMOR_PASSWORD=password)
            index = [qmcli, "-H", address, "-u", "operator", "ssi", "index"]
            runs = {"version": [], "ssi index": []}
            for _ in range(n):
                runs["version"].append(timed([qmcli, "version"], env))
                runs["ssi index"].append(timed(index, env))
        finally:
            sim.send_signal(signal.SIGINT)
            sim.wait()
    return runs


def report(runs):
    for name, times in runs.items():
        ms = [t * 1000 for t in times]
        print(f"qmcli {name:<10} min {min(ms):7.1f} ms  median {statistics.median(ms):7.1f} ms"
              f"  max {max(ms):7.1f} ms")
    ratio = statistics.median(runs["ssi index"]) / statistics.median(runs["version"])
    print(f"ssi index / version (medians): {ratio:.2f} (goal: at most 3, "
          f"{'met' if ratio <= 3 else 'missed'})")


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--build", default="build", help="the build folder")
    ap.add_argument("-n", type=int, default=20, help="runs of each command")
    args = ap.parse_args()
    report(measure(args.build, args.n))


if __name__ == "__main__":
    main()
