#!/usr/bin/env python3
"""Start-up time and peak memory of the whole sample game.

Runs the built sample (<build>/sample-data/game) headless, each run with a
user folder and a run folder of its own (sample_folder.py: the sample's
tour, [script] start = tour, which plays by itself and quits; --start
chooses another), and reports per run and as the median:

  start      seconds from launch until the log shows "Engine initialization
             done", the line written (and flushed) right before the game
             state runs the script's game_start
  start cpu  the CPU seconds (user and system, every thread) the process had
             used when the line was seen: steadier than the start time on a
             machine that other work shares
  start mem  the process's peak resident memory (VmHWM) when the line was
             seen: the memory the start took
  peak       the peak resident memory over the whole run (getrusage of the
             child), and cpu the CPU seconds of the whole run; both left out
             with --stop-at-start, which ends each run once the game started

With --breakdown the run's resident memory is also read, once the game has
started, from /proc/<pid>/smaps each time it passes its highest so far by a
megabyte, and what it was made of at its highest is reported by kind
(medians over the runs): LLVM's library and Mesa's driver as mapped (their
pages read from the file, and their pages written at load: relocations),
the game's executable, the other libraries, malloc's main heap, and the
other anonymous memory (malloc's large blocks and its threads' arenas,
thread stacks, llvmpipe's generated code). What the driver keeps for the
programs themselves shows in the heap; BM_BareGlProgramsMemory in kv_bench
measures it on a plain GL program.

The game turns Mesa's on-disk shader cache off unless MESA_SHADER_CACHE_DISABLE
is set, so every run compiles its programs afresh (a cold cache); set
MESA_SHADER_CACHE_DISABLE=false to measure with the cache.

    bench/process/startup.py [--build build-release] [--runs 3] [--stop-at-start] [--start tour]
"""

import argparse
import collections
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from sample_folder import log_text, make_run_folder

READY_LINE = b"Engine initialization done"

# The kinds --breakdown sorts resident memory into, in the order reported.
KINDS = ("llvm file", "llvm written", "mesa file", "mesa written", "game", "other libraries", "heap",
         "other anonymous")
MESA_PARTS = ("_dri.so", "libgallium", "libglapi", "libEGL_mesa", "libGLX_mesa")
MAPPING_LINE = re.compile(r"^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$")


def process_figures(pid):
    """CPU seconds used so far and the peak resident MB so far, from /proc."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        ticks = os.sysconf("SC_CLK_TCK")
        # utime and stime are fields 14 and 15 of the whole line.
        cpu = (int(fields[11]) + int(fields[12])) / ticks
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return cpu, int(line.split()[1]) / 1024.0
    except (OSError, ValueError, IndexError):
        pass
    return None, None


def resident_kb(pid):
    """The process's resident memory now in kB, from smaps_rollup (0 when gone)."""
    try:
        with open(f"/proc/{pid}/smaps_rollup") as rollup:
            for line in rollup:
                if line.startswith("Rss:"):
                    return int(line.split()[1])
    except (OSError, ValueError, IndexError):
        pass
    return 0


def resident_by_kind(pid, game):
    """Resident MB of each of KINDS, from /proc/<pid>/smaps (None when gone)."""
    kinds = collections.Counter()
    name = ""
    try:
        with open(f"/proc/{pid}/smaps") as smaps:
            for line in smaps:
                mapping = MAPPING_LINE.match(line)
                if mapping:
                    name = mapping.group(1)
                    continue
                if not line.startswith(("Rss:", "Anonymous:")):
                    continue
                kb = int(line.split()[1])
                if name == "[heap]":
                    kind = "heap" if line.startswith("Rss:") else None
                elif not name.startswith("/"):
                    kind = "other anonymous" if line.startswith("Rss:") else None
                elif "libLLVM" in name or any(part in name for part in MESA_PARTS):
                    owner = "llvm" if "libLLVM" in name else "mesa"
                    # A library's written pages (Anonymous) are part of its Rss.
                    if line.startswith("Rss:"):
                        kinds[f"{owner} file"] += kb
                        kind = None
                    else:
                        kinds[f"{owner} file"] -= kb
                        kind = f"{owner} written"
                elif os.path.realpath(name) == os.path.realpath(game):
                    kind = "game" if line.startswith("Rss:") else None
                else:
                    kind = "other libraries" if line.startswith("Rss:") else None
                if kind:
                    kinds[kind] += kb
    except (OSError, ValueError, IndexError):
        return None
    return {kind: kinds[kind] / 1024.0 for kind in KINDS}


def run_once(sample, start_choice, stop_at_start, timeout, breakdown=False):
    with tempfile.TemporaryDirectory(prefix="kv-startup-") as scratch:
        game = make_run_folder(sample, os.path.join(scratch, "game"), f"[script]\nstart = {start_choice}\n")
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
        start_cpu = None
        start_memory = None
        highest_kb = 0
        next_reading = 0.0
        peak_kinds = None
        while True:
            waited, status, usage = os.wait4(child.pid, os.WNOHANG)
            now = time.monotonic()
            if start is None:
                if READY_LINE in log_text(user_data):
                    start = now - launched
                    start_cpu, start_memory = process_figures(child.pid)
                    if stop_at_start:
                        child.send_signal(signal.SIGKILL)
            if waited != 0:
                break
            # Read only once the game started, so the start's figures are not
            # slowed by the reading.
            if breakdown and start is not None and now >= next_reading:
                next_reading = now + 0.05
                resident = resident_kb(child.pid)
                if resident > highest_kb + 1024:
                    kinds = resident_by_kind(child.pid, game)
                    if kinds:
                        highest_kb = resident
                        peak_kinds = kinds
            if now - launched > timeout:
                child.kill()
            time.sleep(0.001)
        # Reaped here, not through the Popen: tell it, or it would wait for
        # its pid again later, which by then may be another run's child.
        child.returncode = os.waitstatus_to_exitcode(status)
        # ru_maxrss is in kilobytes on Linux.
        return {"start": start, "start_cpu": start_cpu, "start_memory": start_memory,
                "cpu": usage.ru_utime + usage.ru_stime, "peak": usage.ru_maxrss / 1024.0, "status": status,
                "kinds": peak_kinds}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "..", "build-release"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--stop-at-start", action="store_true", help="end each run once the game has started")
    parser.add_argument("--breakdown", action="store_true",
                        help="report what the resident memory was made of at its highest")
    parser.add_argument("--timeout", type=float, default=120.0)
    parser.add_argument("--start", default="tour",
                        help="the sample's start: tour (the default, which ends by itself), adventure, ...")
    options = parser.parse_args()
    sample = os.path.abspath(os.path.join(options.build, "sample-data"))
    game = os.path.join(sample, "game")
    if not os.access(game, os.X_OK):
        sys.exit(f"no sample game at {game} (build the target sample_data)")
    runs = []
    for run in range(options.runs):
        figures = run_once(sample, options.start, options.stop_at_start, options.timeout, options.breakdown)
        if figures["start"] is None:
            print(f"run {run + 1}: never started, exit status {figures['status']}")
            sys.exit("the game never reached its start")
        line = (f"run {run + 1}: start {figures['start']:.3f} s, start cpu {figures['start_cpu']:.3f} s, "
                f"start mem {figures['start_memory']:.1f} MB")
        if not options.stop_at_start:
            line += f", peak {figures['peak']:.1f} MB, cpu {figures['cpu']:.1f} s, exit status {figures['status']}"
        print(line)
        runs.append(figures)

    def median(name):
        return statistics.median(figures[name] for figures in runs)

    summary = (f"median of {len(runs)}: start {median('start'):.3f} s, start cpu {median('start_cpu'):.3f} s, "
               f"start mem {median('start_memory'):.1f} MB")
    if not options.stop_at_start:
        summary += f", peak {median('peak'):.1f} MB, cpu {median('cpu'):.1f} s"
    print(summary)
    kinds = [figures["kinds"] for figures in runs if figures["kinds"]]
    if kinds:
        parts = ", ".join(f"{kind} {statistics.median(k[kind] for k in kinds):.1f}" for kind in KINDS)
        total = statistics.median(sum(k.values()) for k in kinds)
        print(f"at the highest resident memory (MB, medians of {len(kinds)}): {parts}; total {total:.1f}")
    load = os.getloadavg()
    print(f"load average {load[0]:.2f} {load[1]:.2f} {load[2]:.2f} on {os.cpu_count()} cores, "
          f"{len(os.sched_getaffinity(0))} of them usable here")


if __name__ == "__main__":
    main()
