#!/usr/bin/env python3
"""The dependent chain of one per-sample evaluation, from the compiled code.

Usage: bench/engine/chain_latency.py BUILD_DIR [CPU]    (CPU for llvm-mca, default znver2)

Runs BUILD_DIR/bin/bench_engine's every-stage benchmark under gdb, steps through eight consecutive calls of
EvalChannels (from the 201st, random colours) instruction by instruction and keeps the path each took (branches
and calls dropped: a perfectly predicted run). For those paths it reports the means of:
  - the instructions executed;
  - llvm-mca's cycles for one pass (dependencies and the processor model's pipes; the chain as compiled);
  - llvm-mca's throughput bound (the pipes alone, as if consecutive samples overlapped perfectly);
  - the arithmetic floor: the longest chain of dependent floating-point and conversion operations at their
    latencies, with moves, selects, compares and integer work taken as free.
and, when the program has line information (a Release build configured with -DCMAKE_CXX_FLAGS=-g), the same
three figures for each stage of the pipeline on its own, by the line of the pipeline each inlined instruction
comes from. Needs gdb, objdump and llvm-mca (and addr2line for the stages).
"""

import os
import re
import subprocess
import sys
import tempfile

# Latencies in cycles (AMD Zen 2) of the operations the arithmetic floor counts; every other instruction passes
# its operands' readiness on at no cost.
LATENCY = {
    "addss": 3, "subss": 3, "mulss": 3, "divss": 10, "sqrtss": 14, "minss": 1, "maxss": 1,
    "addsd": 3, "subsd": 3, "mulsd": 3, "divsd": 13, "minsd": 1, "maxsd": 1,
    "cvtss2sd": 3, "cvtsd2ss": 3, "cvttss2si": 4, "cvttsd2si": 4, "cvtsi2ss": 4, "cvtsi2sd": 4,
}

GDB_SCRIPT = r"""
import gdb
gdb.execute("set pagination off")
gdb.execute("break huewright::EvalChannels(huewright::AColor const&, huewright::AColor const&, huewright::AColor const&, huewright::PreparedGrade const&)")
gdb.execute("ignore 1 200")
gdb.execute("run --benchmark_filter=BM_EvalChannelsEveryStage --benchmark_min_time=0.01 > /dev/null")
paths = []
for call in range(CALLS):
    if call > 0:
        gdb.execute("continue", to_string=True)
    stack = int(gdb.parse_and_eval("$sp"))
    pcs = []
    while len(pcs) < 100000:
        pc = int(gdb.parse_and_eval("$pc"))
        pcs.append(pc)
        text = gdb.selected_frame().architecture().disassemble(pc)[0]["asm"]
        if text.startswith("ret") and int(gdb.parse_and_eval("$sp")) == stack:
            break
        gdb.execute("stepi", to_string=True)
    paths.append(" ".join(hex(p) for p in pcs))
open(OUT, "w").write("\n".join(paths))
gdb.execute("kill")
"""


def traced_paths(binary, work, calls):
    """The instructions each of calls consecutive calls executed: (count, [(address, text)] without jumps)."""
    out = os.path.join(work, "pcs.txt")
    script = os.path.join(work, "trace.py")
    with open(script, "w") as f:
        f.write("OUT = %r\nCALLS = %d\n" % (out, calls) + GDB_SCRIPT)
    subprocess.run(["gdb", "-q", "-batch", "-x", script, binary], check=True, capture_output=True)
    runs = [[int(x, 16) for x in line.split()] for line in open(out).read().split("\n")]
    # The program is position independent: gdb's addresses are the load base plus objdump's.
    listing = subprocess.run(["objdump", "-d", "--no-show-raw-insn", binary], check=True, capture_output=True,
                             text=True).stdout
    code = {}
    for line in listing.splitlines():
        m = re.match(r"\s+([0-9a-f]+):\s+(.*)", line)
        if m:
            code[int(m.group(1), 16)] = re.sub(r"<[^>]*>", "", m.group(2).split("#")[0]).strip()
    entry = int(subprocess.run(["sh", "-c", "nm -C %s | grep ' huewright::EvalChannels(huewright::AColor const&, "
                                "huewright::AColor const&, huewright::AColor const&, huewright::PreparedGrade const&)'"
                                % binary], check=True, capture_output=True, text=True).stdout.split()[0], 16)
    paths = []
    for pcs in runs:
        base = pcs[0] - entry
        kept = [(pc - base, code[pc - base]) for pc in pcs]
        kept = [(a, t) for a, t in kept if not t.split()[0].startswith(("j", "ret", "call", "nop", "endbr"))]
        paths.append((len(pcs), kept))
    return paths


def stage_of_each(binary, addresses):
    """The pipeline's stage call each address was inlined from, or None without line information."""
    unique = sorted(set(addresses))
    listing = subprocess.run(["addr2line", "-a", "-i", "-e", binary] + [hex(a) for a in unique], check=True,
                             capture_output=True, text=True).stdout
    stages = {}
    for address, block in zip(unique, re.split(r"\n(?=0x)", listing.strip())):
        frames = [line.rsplit("/", 1)[-1].split(" ")[0] for line in block.split("\n")[1:]]
        calls = [f for f in frames if f.startswith("eval_channels.h:")]
        stages[address] = calls[-2] if len(calls) >= 2 else "entry and exit"
    if all(v == "entry and exit" for v in stages.values()):
        return None
    source = open(os.path.join(os.path.dirname(__file__), "..", "..", "engine", "eval_channels.h")).read().split("\n")
    start = next(i for i, line in enumerate(source) if "GradeWorkColor(" in line)
    end = next(i for i in range(start, len(source)) if source[i] == "}")
    named = {}
    for address, stage in stages.items():
        if stage.startswith("eval_channels.h:") and not start < int(stage.split(":")[1]) <= end:
            stage = "entry and exit"  # the channel stages, which the every-stage grade passes by
        if stage.startswith("eval_channels.h:"):
            line = source[int(stage.split(":")[1]) - 1].strip()
            call = line.split("=")[-1].strip().split(",")[0].rstrip(");")
            stage = call.replace("(workColor", "").replace("(", " ").replace("ToneRange::", "")
        named[address] = stage
    return named


def measure(instructions, cpu, work):
    path = os.path.join(work, "path.s")
    with open(path, "w") as f:
        f.write("\n".join(instructions) + "\n")
    once = subprocess.run(["llvm-mca", "-mcpu=" + cpu, "-iterations=1", path], check=True, capture_output=True,
                          text=True).stdout
    cycles = int(re.search(r"Total Cycles:\s+(\d+)", once).group(1))
    bound = float(re.search(r"Block RThroughput:\s+([\d.]+)", once).group(1))
    return cycles, bound, arithmetic_floor(instructions)


def operands(text):
    parts, depth, current = [], 0, ""
    for ch in text:
        depth += ch == "("
        depth -= ch == ")"
        if ch == "," and depth == 0:
            parts.append(current.strip())
            current = ""
        else:
            current += ch
    if current.strip():
        parts.append(current.strip())
    return parts


def register(name):
    name = name.lstrip("%")
    m = re.match(r"[xy]mm(\d+)$", name)
    if m:
        return "xmm" + m.group(1)
    m = re.match(r"r(\d+)[dwb]?$", name)
    if m:
        return "r" + m.group(1)
    return {"eax": "rax", "al": "rax", "ebx": "rbx", "bl": "rbx", "ecx": "rcx", "cl": "rcx", "edx": "rdx",
            "dl": "rdx", "esi": "rsi", "sil": "rsi", "edi": "rdi", "dil": "rdi", "ebp": "rbp",
            "bpl": "rbp"}.get(name, name)


def arithmetic_floor(instructions):
    ready = {}

    def when(operand):
        if operand.startswith("$"):
            return 0
        if "(" in operand:
            # A table read waits for its index; a stack slot also holds a value spilled on the path.
            address = max([ready.get(register(r), 0) for r in re.findall(r"%(\w+)", operand)] + [0])
            return max(address, ready.get(("memory", operand), 0)) if "%rsp" in operand else address
        return ready.get(register(operand), 0)

    longest = 0
    for text in instructions:
        fields = text.split(None, 1)
        op, ops = fields[0], operands(fields[1]) if len(fields) > 1 else []
        if not ops or op.startswith(("push", "pop")):
            continue
        sources, destination = ops[:-1], ops[-1]
        if op in ("pxor", "xorps", "xorpd") and ops[0] == ops[1]:
            ready[register(destination)] = 0  # a zeroing idiom depends on nothing
            continue
        if op.startswith(("cmp", "comis", "ucomis", "test")):
            ready["flags"] = max(when(o) for o in ops)
            continue
        name = op[:-1] if op[:-1] in LATENCY and op[-1] in "lq" else op
        inputs = [when(o) for o in sources]
        if name in LATENCY:
            if not name.startswith("cvt"):
                inputs.append(when(destination))  # two-operand form: the destination is an input
            t = max(inputs) + LATENCY[name]
        elif op.startswith(("set", "cmov")):
            t = max(inputs + [ready.get("flags", 0)] + ([when(destination)] if op.startswith("cmov") else []))
        elif op.startswith("mov") and not op.startswith("movmsk"):
            merges = op == "movss" and "(" not in sources[0] and "(" not in destination
            t = max(inputs + ([when(destination)] if merges else []))
        else:
            t = max(inputs + [when(destination)])
        if "(" in destination:
            if "%rsp" in destination:
                ready[("memory", destination)] = t
        else:
            ready[register(destination)] = t
        longest = max(longest, t)
    return longest


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    binary = os.path.join(sys.argv[1], "bin", "bench_engine")
    cpu = sys.argv[2] if len(sys.argv) > 2 else "znver2"
    calls = 8
    with tempfile.TemporaryDirectory() as work:
        paths = traced_paths(binary, work, calls)
        mean = lambda values: sum(values) / len(values)
        figures = [(executed, len(kept)) + measure([t for _, t in kept], cpu, work) for executed, kept in paths]
        columns = list(zip(*figures))
        print("means over %d consecutive samples (least and most in brackets)" % calls)
        labels = ["executed instructions", "without branches and calls", "llvm-mca, one pass (cycles)",
                  "llvm-mca, throughput bound", "arithmetic floor (cycles)"]
        for label, column in zip(labels, columns):
            print("%-28s %7.0f  [%.0f, %.0f]" % (label, mean(column), min(column), max(column)))
        stages = stage_of_each(binary, [address for _, kept in paths for address, _ in kept])
        if stages is None:
            return
        by_stage = {}
        for _, kept in paths:
            this = {}
            for address, text in kept:
                this.setdefault(stages[address], []).append(text)
            for stage, instructions in this.items():
                by_stage.setdefault(stage, []).append((len(instructions),) + measure(instructions, cpu, work))
        print("\nstage on its own (means over the samples)  instructions  one pass  throughput  floor")
        for stage, rows in by_stage.items():
            columns = list(zip(*rows))
            print("%-26s %2d samples %12.0f %9.0f %11.0f %6.0f" % ((stage, len(rows)) + tuple(mean(c) for c in columns)))


if __name__ == "__main__":
    main()
