#!/usr/bin/env python3
"""A minute of the adventure's quay, and the idle title screen, as a whole process.

Runs the built sample (<build>/sample-data/game) in a window on a virtual X
server of its own (Xvfb, 1920 x 1080: SDL's offscreen video offers no
window larger than 1024 x 768) on Mesa's software rasterizer
(LIBGL_ALWAYS_SOFTWARE, LP_NUM_THREADS threads, 2 unless set), in a run
folder and a user folder of its own (sample_folder.py), and reports:

  quay       the start [script] start = bench_quay (scripts/adventure_bench.lua)
             starts a new game straight into the quay and, once it is
             ready, walks the visitor along it between two waypoints; the
             script times each frame on the engine's real clock and, after
             --seconds (60) of frames, logs the frames, the frame time's
             median, 90th percentile and longest, and frames a second, and
             quits. This script adds the CPU the process used over the
             middle half of the minute (% of a core, llvmpipe's threads
             included). Once with the game.ini as shipped, once with the
             post effects on (bloom and depth of field, as game-effects.ini
             has them), both at --size (1280 x 720) in a window.
  idle       the start as shipped (the adventure's title screen, which
             waits for a player): the CPU the process uses over
             --idle-seconds (30) once the title screen shows, with the
             frame pacing and vSync as shipped (60 Hz). An unchanged
             title frame is not drawn again (the game draws it at least
             once a second).
  idle-redrawn  the same with [video] redraw_unchanged = 1: every frame
             drawn and presented, unchanged or not, as the title cost
             before unchanged frames were left undrawn.

    bench/process/quay_minute.py [--build build-release] [--seconds 60] [--idle-seconds 30]
                                 [--size 1280x720] [--only quay|effects|idle|idle-redrawn]
"""

import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time

from sample_folder import log_text, make_run_folder

TITLE_LINE = b"adventure: the title screen shows The Lighthouse Keeper"
WALK_LINE = b"adventure: the quay benchmark walks the visitor"
MINUTE_LINE = b"adventure: the quay benchmark's minute:"


def cpu_seconds(pid):
    """CPU seconds (user and system, every thread) the process has used."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except (OSError, ValueError, IndexError):
        return None


class VirtualDisplay:
    """An X server of its own (Xvfb), which tells its display number."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24",
                                        "-nolisten", "tcp", "-noreset"],
                                       pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as told:
            number = told.readline().strip()
        if not number:
            self.server.kill()
            sys.exit("Xvfb did not start (Debian package xvfb)")
        self.display = ":" + number

    def end(self):
        self.server.terminate()
        self.server.wait()


class GameRun:
    """One run of the game in folders of its own, ended by end()."""

    def __init__(self, sample, user_ini, scratch, display):
        self.scratch = scratch
        game = make_run_folder(sample, os.path.join(scratch, "game"), user_ini)
        self.user_data = os.path.join(scratch, "share")
        lock_folder = os.path.join(scratch, "run")
        os.makedirs(self.user_data)
        os.makedirs(lock_folder)
        environment = dict(os.environ)
        environment.update({
            "XDG_DATA_HOME": self.user_data,
            "XDG_RUNTIME_DIR": lock_folder,
            "XDG_CACHE_HOME": os.path.join(scratch, "cache"),
            "SDL_VIDEODRIVER": "x11",
            "DISPLAY": display,
            "SDL_AUDIODRIVER": "dummy",
            "LIBGL_ALWAYS_SOFTWARE": "1",
            "LP_NUM_THREADS": environment.get("LP_NUM_THREADS", "2"),
        })
        self.output = open(os.path.join(scratch, "output.txt"), "wb")
        self.child = subprocess.Popen([game], env=environment, stdout=self.output, stderr=subprocess.STDOUT)

    def wait_for(self, text, timeout):
        """Waits until the game's log holds the text; False when the game
        ended or the time ran out first."""
        ended = time.monotonic() + timeout
        while time.monotonic() < ended:
            if text in log_text(self.user_data):
                return True
            if self.child.poll() is not None:
                return False
            time.sleep(0.05)
        return False

    def end(self):
        if self.child.poll() is None:
            self.child.send_signal(signal.SIGTERM)
            try:
                self.child.wait(20)
            except subprocess.TimeoutExpired:
                self.child.kill()
                self.child.wait()
        self.output.close()
        return self.child.returncode

    def last_lines(self):
        lines = log_text(self.user_data).decode("utf-8", "replace").splitlines()
        return "\n".join(lines[-25:])


def quay_minute(sample, video_lines, seconds, timeout):
    with tempfile.TemporaryDirectory(prefix="kv-quay-") as scratch:
        user_ini = f"[script]\nstart = bench_quay\nbench_seconds = {seconds:g}\n\n[video]\n{video_lines}"
        display = VirtualDisplay()
        run = GameRun(sample, user_ini, scratch, display.display)
        try:
            if not run.wait_for(WALK_LINE, timeout):
                sys.exit(f"the visitor never walked on the quay, exit status {run.child.poll()}:\n{run.last_lines()}")
            # The CPU over the middle half of the minute.
            time.sleep(seconds / 4)
            started = time.monotonic()
            cpu_first = cpu_seconds(run.child.pid)
            time.sleep(seconds / 2)
            cpu_last = cpu_seconds(run.child.pid)
            wall = time.monotonic() - started
            if not run.wait_for(MINUTE_LINE, seconds + timeout):
                sys.exit(f"the minute never ended, exit status {run.child.poll()}:\n{run.last_lines()}")
            run.child.wait(timeout)
            figures = [line for line in log_text(run.user_data).decode("utf-8", "replace").splitlines()
                       if MINUTE_LINE.decode() in line or "Screen [" in line]
        finally:
            status = run.end()
            display.end()
        minute = next(line for line in figures if MINUTE_LINE.decode() in line)
        screen = [line for line in figures if "Screen [" in line]
        cpu = 100.0 * (cpu_last - cpu_first) / wall if cpu_first is not None and cpu_last is not None else None
        return {
            "minute": minute.split(MINUTE_LINE.decode(), 1)[1].strip(),
            "cpu": cpu,
            "status": status,
            "screen": screen[-1].split("|", 1)[-1].strip() if screen else "no Screen line",
        }


def idle_title(sample, seconds, timeout, user_ini=""):
    with tempfile.TemporaryDirectory(prefix="kv-idle-") as scratch:
        # game.ini's start (the adventure), with the run's own settings if any.
        display = VirtualDisplay()
        run = GameRun(sample, user_ini, scratch, display.display)
        try:
            if not run.wait_for(TITLE_LINE, timeout):
                sys.exit(f"the title screen never showed, exit status {run.child.poll()}:\n{run.last_lines()}")
            started = time.monotonic()
            cpu_first = cpu_seconds(run.child.pid)
            time.sleep(seconds)
            cpu_last = cpu_seconds(run.child.pid)
            wall = time.monotonic() - started
            if run.child.poll() is not None:
                sys.exit(f"the game ended at its title, exit status {run.child.poll()}:\n{run.last_lines()}")
        finally:
            status = run.end()
            display.end()
        return {"cpu": 100.0 * (cpu_last - cpu_first) / wall, "wall": wall, "status": status}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "..", "build-release"))
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--idle-seconds", type=float, default=30.0)
    parser.add_argument("--size", default="1280x720")
    parser.add_argument("--only", choices=["quay", "effects", "idle", "idle-redrawn"])
    parser.add_argument("--timeout", type=float, default=180.0, help="seconds a run may take to reach its scene")
    options = parser.parse_args()
    sample = os.path.abspath(os.path.join(options.build, "sample-data"))
    if not os.access(os.path.join(sample, "game"), os.X_OK):
        sys.exit(f"no sample game at {sample}/game (build the target sample_data)")
    width, height = options.size.split("x")
    size = f"res_width = {width}\nres_height = {height}\n"
    threads = os.environ.get("LP_NUM_THREADS", "2")

    plans = [("quay", "as shipped", size), ("effects", "with bloom and depth of field", size + "pp_bloom = YES\npp_depth = YES\n")]
    for name, label, video_lines in plans:
        if options.only not in (None, name):
            continue
        figures = quay_minute(sample, video_lines, options.seconds, options.timeout)
        cpu = f"{figures['cpu']:.0f}% of a core" if figures["cpu"] is not None else "cpu unknown"
        print(f"quay {label}, llvmpipe with {threads} threads: {figures['minute']}; {cpu} (llvmpipe's threads "
              f"included); {figures['screen']}; exit status {figures['status']}", flush=True)
    idle_plans = [("idle", "as shipped", ""),
                  ("idle-redrawn", "every frame drawn", "[video]\nredraw_unchanged = 1\n")]
    for name, label, user_ini in idle_plans:
        if options.only not in (None, name):
            continue
        figures = idle_title(sample, options.idle_seconds, options.timeout, user_ini)
        print(f"idle at the title screen ({label}), llvmpipe with {threads} threads: {figures['cpu']:.1f}% "
              f"of a core over {figures['wall']:.1f} s; exit status {figures['status']}", flush=True)
    load = os.getloadavg()
    print(f"load average {load[0]:.2f} {load[1]:.2f} {load[2]:.2f} on {os.cpu_count()} cores, "
          f"{len(os.sched_getaffinity(0))} of them usable here")


if __name__ == "__main__":
    main()
