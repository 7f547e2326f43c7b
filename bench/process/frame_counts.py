#!/usr/bin/env python3
"""Instructions and cache misses of one element frame, engine against bare GL.

Frame times on a shared machine wander by up to twice their value, so small
gains in the element passes cannot be seen in them. This runs the element
benchmark of kv_bench (BM_ElementFrameShaderPasses or
BM_ElementFrameFixedPasses, and BM_ElementFrameBareGl with the same number
of models) under callgrind, which counts what the drawing thread executes:
the same build gives the same counts from run to run, however busy the
machine is. Each frame is written apart (a dump before each frame starts);
the report reads a steady frame: of the dumps from the fourth on (every
program linked, every buffer made), those with no set-up in them (the
benchmark library may start the benchmark again, its set-up landing in a
dump), the one of median instructions.

For the engine's frame and the bare program's it reports, in millions per
frame and per model, the instructions executed (Ir), the misses of a 32 KB
first-level instruction cache (I1mr) and the read misses of a 32 KB
first-level data cache (D1mr) and of a 1 MB last-level cache (DLmr), split
by who executes them:

  engine   the engine's own code (the kv_bench executable)
  mesa     the GL driver: Mesa's library, its generated vertex and set-up
           code, and LLVM
  c        the C and C++ libraries (memory, maths)

The instruction-cache misses say how much code a frame runs, rather than
how many instructions: the engine's code and the driver's take turns at
every draw, and when the two need more code than the cache holds, each
pushes the other's out, so both run slower than their instruction counts
say. Both the engine's and the driver's misses are reported, as the
driver's depend on the engine's.

The rasterizer's own threads are not counted: they fill pixels, which both
sides ask for alike. The engine's counts do not move with the machine's
load; the driver's grow on a busy machine (its drawing thread then does more
waiting work for the rasterizer's threads), so compare its counts from quiet
runs. A first run without callgrind fills Mesa's shader
cache, so the counted run does not spend its first frame compiling.

Needs valgrind (scripts/setup-deps.sh --measure installs it). Each side
takes two to five minutes.

    bench/process/frame_counts.py [--build build-release] [--models 3200] [--passes shader|fixed]
"""

import argparse
import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile

ENGINE_FRAME = "kv::RenderCore::renderFrame()"
BARE_FRAME = "kv::platform::GlReferenceFrames::drawLitCubes()"
# The first dump that may hold a steady frame.
FIRST_STEADY_DUMP = 4
# A dump of more instructions than this many times the fewest holds set-up.
SET_UP_FACTOR = 1.5
EVENTS = ("Ir", "I1mr", "D1mr", "DLmr")
COST_LINE = re.compile(r"^[0-9+\-*]")
NAME_LINE = re.compile(r"^(ob|fn|cob|cfn)=\((\d+)\)(?: (.*))?$")


def owner(object_name):
    """Who executes code of this object: engine, mesa or c."""
    base = os.path.basename(object_name)
    if base.startswith("kv_bench"):
        return "engine"
    if base.startswith(("libc.", "libm.", "libstdc++", "libgcc", "ld-linux")):
        return "c"
    # Mesa's library, LLVM, and the code both generate (no object: "???").
    return "mesa"


def costs_by_owner(path):
    """Self costs of the dump at `path`, summed by owner, as {owner: {event: count}}."""
    events = []
    objects = {}
    current_object = None
    function_object = {}
    current_function = None
    skip_next_cost = False
    totals = collections.defaultdict(lambda: collections.Counter())
    with open(path, errors="replace") as dump:
        for line in dump:
            line = line.rstrip("\n")
            if line.startswith("events:"):
                events = line.split()[1:]
                continue
            if line.startswith("calls="):
                # The cost line after a call is the callee's inclusive cost.
                skip_next_cost = True
                continue
            if COST_LINE.match(line):
                if skip_next_cost:
                    skip_next_cost = False
                    continue
                values = line.split()[1:]
                who = owner(function_object.get(current_function, current_object) or "???")
                for name, value in zip(events, values):
                    if name in EVENTS:
                        totals[who][name] += int(value)
                continue
            named = NAME_LINE.match(line)
            if not named:
                continue
            kind, ident, name = named.groups()
            if kind in ("ob", "cob"):
                if name:
                    objects[ident] = name
                if kind == "ob":
                    current_object = objects.get(ident, "???")
            elif kind == "fn":
                current_function = ident
                function_object[ident] = current_object
    return totals


def count_frame(kv_bench, benchmark, frame_function, work):
    """Runs one benchmark under callgrind; the costs of its counted frame by owner."""
    environment = dict(os.environ, LP_NUM_THREADS="2", LIBGL_ALWAYS_SOFTWARE="1")
    subprocess.run([kv_bench, f"--benchmark_filter={benchmark}/", "--benchmark_min_time=0.01"],
                   env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    out = os.path.join(work, "frame")
    command = ["valgrind", "--tool=callgrind", "--cache-sim=yes", "--I1=32768,8,64", "--D1=32768,8,64",
               "--LL=1048576,16,64",
               "--smc-check=all-non-file", f"--dump-before={frame_function}", f"--callgrind-out-file={out}",
               kv_bench, f"--benchmark_filter={benchmark}/", "--benchmark_min_time=40"]
    result = subprocess.run(command, env=environment, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False)
    totals = {}
    for name in os.listdir(work):
        if name.startswith("frame.") and name.split(".")[-1].isdigit():
            number = int(name.split(".")[-1])
            if number >= FIRST_STEADY_DUMP:
                totals[number] = dump_instructions(os.path.join(work, name))
    if len(totals) < 3:
        sys.exit(f"{benchmark}: too few frames under callgrind ({len(totals)} steady dumps)\n"
                 + result.stdout.decode(errors="replace")[-2000:])
    fewest = min(totals.values())
    steady = sorted((total, number) for number, total in totals.items() if total <= fewest * SET_UP_FACTOR)
    _, chosen = steady[len(steady) // 2]
    costs = costs_by_owner(f"{out}.{chosen}")
    for name in os.listdir(work):
        os.remove(os.path.join(work, name))
    return costs


def dump_instructions(path):
    """The instructions a dump counts in all (its summary line)."""
    with open(path, errors="replace") as dump:
        for line in dump:
            if line.startswith("summary:"):
                return int(line.split()[1])
    return 0


def report(label, costs, models):
    print(f"{label}:")
    for who in ("engine", "mesa", "c"):
        counts = costs.get(who, {})
        cells = "  ".join(f"{event} {counts.get(event, 0) / 1e6:7.3f} M ({counts.get(event, 0) / models:8.1f})"
                          for event in EVENTS)
        print(f"  {who:<7}{cells}")
    total = sum(costs.get(who, {}).get("Ir", 0) for who in ("engine", "mesa", "c"))
    fetch_misses = sum(costs.get(who, {}).get("I1mr", 0) for who in ("engine", "mesa", "c"))
    print(f"  total  Ir {total / 1e6:7.3f} M ({total / models:8.1f} a model)"
          f"  I1mr {fetch_misses / 1e6:7.3f} M ({fetch_misses / models:8.1f})")
    return total, fetch_misses


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build-release")
    parser.add_argument("--models", type=int, choices=(200, 1600, 3200), default=3200)
    parser.add_argument("--passes", choices=("shader", "fixed"), default="shader")
    options = parser.parse_args()
    if shutil.which("valgrind") is None:
        sys.exit("valgrind is missing: scripts/setup-deps.sh --measure installs it")
    kv_bench = os.path.join(options.build, "bench", "kv_bench")
    if not os.path.exists(kv_bench):
        sys.exit(f"{kv_bench} is missing: build it with scripts/build.sh release kv_bench")
    passes = "ShaderPasses" if options.passes == "shader" else "FixedPasses"
    with tempfile.TemporaryDirectory() as work:
        engine = count_frame(kv_bench, f"BM_ElementFrame{passes}/{options.models}", ENGINE_FRAME, work)
        bare = count_frame(kv_bench, f"BM_ElementFrameBareGl/{options.models}", BARE_FRAME, work)
    print(f"One frame of {options.models} models, {options.passes} passes; per frame, and per model in brackets")
    engine_total, engine_fetch_misses = report("engine's frame", engine, options.models)
    bare_total, bare_fetch_misses = report("bare GL frame", bare, options.models)
    if bare_total:
        print(f"instructions: {engine_total / bare_total:.2f}x bare")
    if bare_fetch_misses:
        print(f"instruction-cache misses: {engine_fetch_misses / bare_fetch_misses:.2f}x bare")


if __name__ == "__main__":
    main()
