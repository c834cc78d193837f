"""grade.apply on a 3840x2160 float32 RGBA picture with every stage active, beside the tool's own shading of the
same picture and grade (bench_cli's BM_Render3840x2160EveryStage), in one run on the same pinned cores.

usage: taskset -c CPUS /usr/bin/python3 bench/python/apply_bench.py BUILD_DIR [REPEATS]
(BUILD_DIR a Release build with bench_cli and the module; the cores are the ones this process may use.)
"""

import json
import os
import statistics
import subprocess
import sys
import time

build = os.path.abspath(sys.argv[1])
repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 5
sys.path.insert(0, os.path.join(build, "lib", "python3", "dist-packages"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "shared"))

import numpy  # noqa: E402
import OpenImageIO as oiio  # noqa: E402

import huewright  # noqa: E402
from every_stage_active import every_stage_active  # noqa: E402

cores = len(os.sched_getaffinity(0))
width, height = 3840, 2160
megapixels = width * height / 1e6

# The tool's chart at this size as the picture (the tool benchmark shades the same chart).
chart = os.path.join(build, "apply_bench_chart.exr")
subprocess.run([os.path.join(build, "bin", "huewright"), "render", "--quiet", "--size", f"{width}x{height}",
                "--depth", "float", "-o", chart], check=True)
picture = oiio.ImageBuf(chart).get_pixels(oiio.FLOAT)
os.remove(chart)
assert picture.shape == (height, width, 4) and picture.dtype == numpy.float32
grade = huewright.Grade(**every_stage_active())
out = numpy.empty_like(picture)


def python_rates():
    grade.apply(picture, out=out, threads=cores)  # warm
    rates = []
    for _ in range(repeats):
        start = time.perf_counter()
        grade.apply(picture, out=out, threads=cores)
        rates.append(megapixels / (time.perf_counter() - start))
    return rates


def tool_rates():
    result = subprocess.run([os.path.join(build, "bin", "bench_cli"),
                             f"--benchmark_filter=BM_Render3840x2160EveryStage/threads:{cores}/",
                             f"--benchmark_repetitions={repeats}", "--benchmark_format=json"],
                            check=True, capture_output=True, text=True)
    runs = json.loads(result.stdout)["benchmarks"]
    return [run["MP/s"] for run in runs if run.get("run_type") == "iteration"]


print(f"apply_bench: {cores} cores ({sorted(os.sched_getaffinity(0))}), load average "
      f"{' '.join(f'{x:.1f}' for x in os.getloadavg())}")
tool, python = [], []
for _ in range(2):  # interleaved, so a change in the machine's load falls on both
    tool += tool_rates()
    python += python_rates()
tool_median, python_median = statistics.median(tool), statistics.median(python)
print(f"tool's shading (ShadeInParallel, {cores} threads): median {tool_median:.1f} MP/s "
      f"(range {min(tool):.1f} to {max(tool):.1f})")
print(f"grade.apply (the array read where it lies, shaded into out): median {python_median:.1f} MP/s "
      f"(range {min(python):.1f} to {max(python):.1f})")
print(f"ratio grade.apply / tool: {python_median / tool_median:.2f}")
