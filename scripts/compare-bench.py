#!/usr/bin/env python3
"""Runs two builds of one Google Benchmark program in turns and compares a counter per case.

    scripts/compare-bench.py BASELINE CANDIDATE [--rounds 7] [--counter ns/frame] [--filter REGEX]

Taking turns round by round lets the load of a shared machine fall on both builds alike; the
medians over the rounds are compared. A ratio above 1 means the candidate is faster.
"""
import argparse
import json
import statistics
import subprocess
import sys


def run_once(binary, args):
    command = [binary, "--benchmark_format=json", f"--benchmark_min_time={args.min_time}"]
    if args.filter:
        command.append(f"--benchmark_filter={args.filter}")
    result = subprocess.run(command, check=True, capture_output=True, text=True)
    return {b["name"]: b[args.counter] for b in json.loads(result.stdout)["benchmarks"] if args.counter in b}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("baseline")
    parser.add_argument("candidate")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--counter", default="ns/frame")
    parser.add_argument("--filter", default="")
    parser.add_argument("--min-time", default="0.3")
    # Google Benchmark reports an inverted rate counter in seconds; 1e9 shows nanoseconds.
    parser.add_argument("--scale", type=float, default=1e9)
    args = parser.parse_args()

    samples = {"baseline": {}, "candidate": {}}
    for round_index in range(args.rounds):
        # Alternate which build goes first, so neither always runs on a warmer machine.
        order = ["baseline", "candidate"] if round_index % 2 == 0 else ["candidate", "baseline"]
        for which in order:
            for name, value in run_once(getattr(args, which), args).items():
                samples[which].setdefault(name, []).append(value)
        print(f"round {round_index + 1}/{args.rounds} done", file=sys.stderr)

    names = [n for n in samples["baseline"] if n in samples["candidate"]]
    width = max(len(n) for n in names)
    print(f"{'case':<{width}}  {'baseline':>10}  {'candidate':>10}  {'ratio':>6}  ({args.counter}, median of {args.rounds})")
    for name in names:
        base = statistics.median(samples["baseline"][name]) * args.scale
        cand = statistics.median(samples["candidate"][name]) * args.scale
        print(f"{name:<{width}}  {base:10.2f}  {cand:10.2f}  {base / cand:6.2f}")


if __name__ == "__main__":
    main()
