#!/usr/bin/env python3
"""Start-up time and peak memory of the whole sample game.

Runs the built sample (<build>/sample-data/game) headless, each run with a
user folder of its own, and reports per run and as the median:

  start  seconds from launch until the log shows "Engine initialization
         done", the line written (and flushed) right before the game state
         runs the script's game_start
  cpu    the CPU seconds (user and system) the process used, over the whole
         run, or up to the start with --stop-at-start: steadier than the
         start time on a machine that other work shares
  peak   the game process's peak resident memory (getrusage of the child),
         over the whole run, or up to the start with --stop-at-start

    bench/process/startup.py [--build build-release] [--runs 3] [--stop-at-start]
"""

import argparse
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

READY_LINE = b"Engine initialization done"


def log_path(user_data):
    for folder, _, files in os.walk(user_data):
        if "game.log" in files:
            return os.path.join(folder, "game.log")
    return None


def run_once(game, stop_at_start, timeout):
    with tempfile.TemporaryDirectory(prefix="kv-startup-") as scratch:
        user_data = os.path.join(scratch, "share")
        lock_folder = os.path.join(scratch, "run")
        os.makedirs(user_data)
        os.makedirs(lock_folder)
        environment = dict(os.environ)
        environment.update({
            "XDG_DATA_HOME": user_data,
            "XDG_RUNTIME_DIR": lock_folder,
            "SDL_VIDEODRIVER": environment.get("SDL_VIDEODRIVER", "offscreen"),
            "SDL_AUDIODRIVER": "dummy",
        })
        launched = time.monotonic()
        child = subprocess.Popen([game], env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        start = None
        log = None
        while True:
            waited, status, usage = os.wait4(child.pid, os.WNOHANG)
            now = time.monotonic()
            if start is None:
                log = log or log_path(user_data)
                if log is not None:
                    with open(log, "rb") as text:
                        if READY_LINE in text.read():
                            start = now - launched
                            if stop_at_start:
                                child.send_signal(signal.SIGKILL)
            if waited != 0:
                break
            if now - launched > timeout:
                child.kill()
            time.sleep(0.001)
        # ru_maxrss is in kilobytes on Linux.
        return start, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0, status


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "..", "build-release"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--stop-at-start", action="store_true", help="end each run once the game has started")
    parser.add_argument("--timeout", type=float, default=120.0)
    options = parser.parse_args()
    game = os.path.abspath(os.path.join(options.build, "sample-data", "game"))
    if not os.access(game, os.X_OK):
        sys.exit(f"no sample game at {game} (build the target sample_data)")
    starts, cpus, peaks = [], [], []
    for run in range(options.runs):
        start, cpu, peak, status = run_once(game, options.stop_at_start, options.timeout)
        shown = f"{start:.3f} s" if start is not None else "never"
        print(f"run {run + 1}: start {shown}, cpu {cpu:.3f} s, peak {peak:.1f} MB, exit status {status}")
        if start is None:
            sys.exit("the game never reached its start")
        starts.append(start)
        cpus.append(cpu)
        peaks.append(peak)
    print(f"median: start {statistics.median(starts):.3f} s, cpu {statistics.median(cpus):.3f} s, "
          f"peak {statistics.median(peaks):.1f} MB")


if __name__ == "__main__":
    main()
