"""The peer comparison behind bench/engine/peers.sh (which installs the peers and starts this).

Every figure is CPU time (user + system) of a whole process, as the kernel counts it for the waited-for
child, never wall time. All runs take the same file (120 s of the project's music-like demo signal, 48 kHz
stereo float), the same rate and 512-frame blocks. Each round runs every configuration once in a shuffled
order; a configuration's figure is the median over the rounds of its cost minus that of its own host's
pass-through in the same round:
  lv2file        the stereo router of x42-plugins in its straight-through setting
  ffmpeg lv2     the same router through ffmpeg's lv2 filter (the LSP limiter crashes lv2file)
  merlow-render  a VST 2.4 plug-in that only copies (bench/engine/PassThroughPlugin.cpp)
Our LV2 build runs through lv2file like the peers (the build tree's bundle first on LV2_PATH), so its rows and
theirs share one host.
Before timing, every peer renders once in its claimed mode and once in its plain mode; the outputs are
metered (sample and true peak, by ffmpeg's ebur128 filter) and compared, so a control that did not reach
the plug-in shows up as identical outputs.
"""

import argparse
import hashlib
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

RATE = 48000
SECONDS = 120
FRAMES = RATE * SECONDS
BLOCK = 512
CEILING_DB = -1.0
CEILING = 10 ** (CEILING_DB / 20)

ROUTER = "http://gareus.org/oss/lv2/stereoroute"
DPL = "http://gareus.org/oss/lv2/dpl#stereo"
LSP = "http://lsp-plug.in/plugins/lv2/limiter_stereo"
CALF = "http://calf.sourceforge.net/plugins/Limiter"
OURS_LV2 = "urn:vela-merlow:merlow-limiter:stereo"
LSP_FULL_X4 = 15  # "Full x4(2L)": the whole signal at 4x
LSP_HALF_X4 = 5  # "Half x4(2L)": the gain computation at 4x only


class Failure(Exception):
    pass


def cpu_run(command, stdout_path=None):
    """Runs command; returns (CPU seconds of the child, wall seconds, stdout text)."""
    out = open(stdout_path, "w+") if stdout_path else subprocess.DEVNULL
    err = tempfile.TemporaryFile()
    try:
        start = time.monotonic()
        child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
        wall = time.monotonic() - start
        if child.returncode != 0:
            err.seek(0)
            tail = err.read().decode(errors="replace").strip().splitlines()[-1:]
            how = f"signal {-child.returncode}" if child.returncode < 0 else f"exit code {child.returncode}"
            raise Failure(f"{os.path.basename(command[0])} failed ({how}){': ' + tail[0] if tail else ''}")
        text = ""
        if stdout_path:
            out.seek(0)
            text = out.read()
        return usage.ru_utime + usage.ru_stime, wall, text
    finally:
        if stdout_path:
            out.close()
        err.close()


def lv2file(uri, controls):
    def command(inp, outp):
        args = ["lv2file", "--ignore-clipping", "-b", str(BLOCK), "-i", inp, "-o", outp]
        for symbol, value in controls.items():
            args += ["-p", f"{symbol}:{value}"]
        return args + [uri]

    return command


def ffmpeg_lv2(uri, controls):
    escaped = uri.replace(":", "\\\\:")
    chain = f"asetnsamples=n={BLOCK},lv2=p={escaped}"
    if controls:
        chain += ":c=" + "|".join(f"{s}={v}" for s, v in controls.items())

    def command(inp, outp):
        return ["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i", inp, "-af", chain,
                "-c:a", "pcm_f32le", outp]

    return command


def merlow(plugin, settings, quiet=True):
    def command(inp, outp):
        args = [BUILD["render"], "--plugin", plugin, "--block", str(BLOCK)]
        for s in settings:
            args += ["--set", s]
        return args + (["--quiet"] if quiet else []) + [inp, outp]

    return command


class Config:
    """One way of rendering the file: reference names the configuration whose output this one must differ
    from (the same plug-in in its plain mode); timed is false for configurations kept for the mode checks."""

    def __init__(self, key, label, host, command, uri=None, controls=None, reference=None, timed=True):
        self.key, self.label, self.host, self.command = key, label, host, command
        self.uri, self.controls, self.reference, self.timed = uri, controls or {}, reference, timed
        self.failure = None
        self.cpu, self.wall, self.stdout = [], [], []


def port_labels(uri):
    """Port symbol -> {value: label} from lv2info; raises Failure when the plug-in is not installed."""
    try:
        text = subprocess.run(["lv2info", uri], capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        raise Failure(f"not installed ({uri} unknown to lv2info)")
    ports = {}
    for block in re.split(r"\n\tPort \d+:", text)[1:]:
        symbol = re.search(r"Symbol:\s+(\S+)", block)
        if symbol:
            ports[symbol.group(1)] = {float(v): l for v, l in re.findall(r'^\s+(-?[\d.]+) = "(.*)"$', block, re.M)}
    return ports


def meter(path):
    """(sample peak dBFS, true peak dBTP) by ffmpeg's ebur128 filter."""
    text = subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-nostats", "-i", path, "-af",
                           "ebur128=peak=sample+true", "-f", "null", "-"], capture_output=True, text=True).stderr
    sample = re.search(r"Sample peak:\s+Peak:\s+(-?[\d.]+|-inf)", text)
    true = re.search(r"True peak:\s+Peak:\s+(-?[\d.]+|-inf)", text)
    if not sample or not true:
        raise Failure(f"cannot meter {path}")
    return float(sample.group(1)), float(true.group(1))


def digest(path):
    h = hashlib.sha1()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 20), b""):
            h.update(chunk)
    return h.hexdigest()


def verify(configs, work, material):
    """Renders each limiter in its mode and in its plain mode, meters both and checks the claim."""
    print("Mode checks (one render each; peaks of the output over the whole file, by ffmpeg's ebur128 filter)")
    print(f"  {'configuration':<50} {'sample pk':>9} {'true pk':>8}  check")
    outputs = {}
    for c in configs:
        if c.failure or c.key.endswith("pass"):
            continue
        try:
            if c.uri:
                ports = port_labels(c.uri)
                for symbol, value in c.controls.items():
                    if symbol not in ports:
                        raise Failure(f"no control port '{symbol}' (lv2info)")
            path = os.path.join(work, c.key + ".wav")
            cpu, _, _ = cpu_run(c.command(material, path))
            outputs[c.key] = (path, cpu, meter(path))
        except Failure as e:
            c.failure = str(e)
            print(f"  {c.label:<50} {'':>9} {'':>8}  cannot run: {c.failure}")
            continue
        path, cpu, (sp, tp) = outputs[c.key]
        notes = []
        if c.uri:
            ports = port_labels(c.uri)
            for symbol, value in c.controls.items():
                label = ports[symbol].get(float(value))
                notes.append(f"{symbol}={value}" + (f' "{label}"' if label else ""))
        ref = outputs.get(c.reference)
        if ref:
            same = digest(ref[0]) == digest(path)
            notes.append(f"{'SAME AS' if same else 'differs from'} {c.reference}, CPU {cpu / ref[1]:.1f}x of it")
            if same:
                c.failure = f"the mode's controls changed nothing (output equals {c.reference})"
        vst = outputs.get("ours-def")
        if c.key == "ours-lv2" and vst:
            # merlow-render trims the latency and lv2file keeps it, so the files differ; their peaks may not.
            same = abs(vst[2][0] - sp) < 0.01 and abs(vst[2][1] - tp) < 0.01
            notes.append("peaks as the VST build's" if same else "peaks differ from the VST build's")
            if not same:
                c.failure = "the LV2 build's output is not the VST build's"
        if c.key == "x42-tp" and tp > CEILING_DB + 0.2:
            c.failure = f"true peak {tp:+.1f} dBTP above the {CEILING_DB:+.1f} dB threshold: not in true-peak mode"
        if c.key == "x42-sp" and sp > CEILING_DB + 0.05:
            c.failure = f"sample peak {sp:+.1f} dBFS above the {CEILING_DB:+.1f} dB threshold"
        print(f"  {c.label:<50} {sp:>+9.1f} {tp:>+8.1f}  " + "; ".join(notes) + (f"  FAILED: {c.failure}" if c.failure else ""))
    print()


def rounds(configs, extra, work, material, count, seed):
    rng = random.Random(seed)
    jobs = [c for c in configs if not c.failure] + extra
    for r in range(count):
        order = jobs[:]
        rng.shuffle(order)
        for c in order:
            if c.failure:
                continue
            out = os.path.join(work, "round.wav")
            try:
                cpu, wall, text = cpu_run(c.command(material, out), os.path.join(work, "stdout.txt"))
            except Failure as e:
                c.failure = str(e)
                continue
            c.cpu.append(cpu)
            c.wall.append(wall)
            c.stdout.append(text)
        print(f"  round {r + 1} of {count} done", file=sys.stderr)


def net_ns(c, base):
    """Median over the rounds of (cost - base's cost in the same round), in ns per frame; and the spread."""
    if c.failure or base.failure or len(c.cpu) != len(base.cpu) or not c.cpu:
        return None, None
    nets = [(a - b) * 1e9 / FRAMES for a, b in zip(c.cpu, base.cpu)]
    return statistics.median(nets), (min(nets), max(nets))


def engine_bench(path):
    if not os.path.exists(path):
        return f"(engine benchmark not found at {path})"
    text = subprocess.run([path, "--benchmark_filter=^BM_", "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true",
                           "--benchmark_min_time=0.5"], capture_output=True, text=True).stdout
    lines = []
    for line in text.splitlines():
        m = re.match(r"BM_(\S+)_median\s.*ns_per_frame=([\d.]+)(\w*)", line)
        if m:
            value = float(m.group(2)) * {"": 1, "k": 1e3, "m": 1e-3, "u": 1e-6}.get(m.group(3), 1)
            lines.append(f"  {m.group(1):<32} {value:8.2f} ns per stereo frame")
    return "\n".join(lines) or text


def fmt(v, digits=1):
    return "n/a" if v is None else f"{v:.{digits}f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build", help="the project's build folder")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--seed", type=int, default=None, help="shuffle seed (default: from the clock)")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    BUILD.update(render=f"{build}/bin/merlow-render", demo=f"{build}/bin/merlow-demo-signal",
                 limiter=f"{build}/lib/vst/MerlowLimiter.so", passthrough=f"{build}/bench/engine/merlow_pass_through.so",
                 probe=f"{build}/bench/engine/merlow-instance-probe", bench=f"{build}/bench/engine/merlow_engine_bench")
    BUILD["lv2"] = f"{build}/lib/lv2"
    for name in ("render", "demo", "limiter", "passthrough", "probe", "lv2"):
        if not os.path.exists(BUILD[name]):
            sys.exit(f"peers: {BUILD[name]} not found; build the project first (ninja -C {args.build})")
    # The build tree's bundle before the installed plug-ins (lilv's own search path when none is set).
    search = os.environ.get("LV2_PATH") or os.path.expanduser("~/.lv2:/usr/local/lib/lv2:/usr/lib/lv2")
    os.environ["LV2_PATH"] = BUILD["lv2"] + ":" + search
    seed = args.seed if args.seed is not None else int(time.time())

    work = tempfile.mkdtemp(prefix="merlow-peers-")
    try:
        material = os.path.join(work, "in.wav")
        subprocess.run([BUILD["demo"], material, str(SECONDS)], check=True, stdout=subprocess.DEVNULL)

        lim, pt = BUILD["limiter"], BUILD["passthrough"]
        th = round(CEILING, 4)

        def lv2(key, label, host, uri, controls, **options):
            command = (lv2file if host == "lv2file" else ffmpeg_lv2)(uri, controls)
            return Config(key, label, host, command, uri, controls, **options)

        configs = [
            lv2("lv2-pass", "lv2file pass-through (stereo router)", "lv2file", ROUTER, {"routing": 6}),
            lv2("x42-sp", "x42-dpl, sample peak", "lv2file", DPL, {"threshold": CEILING_DB, "truepeak": 0}),
            lv2("x42-tp", "x42-dpl, true peak", "lv2file", DPL, {"threshold": CEILING_DB, "truepeak": 1},
                reference="x42-sp"),
            lv2("calf-1x", "Calf limiter, no oversampling (mode check only)", "lv2file", CALF,
                {"limit": th, "oversampling": 1, "auto_level": 0}, timed=False),
            lv2("calf-4x", "Calf limiter, 4x oversampling", "lv2file", CALF,
                {"limit": th, "oversampling": 4, "auto_level": 0}, reference="calf-1x"),
            lv2("ff-pass", "ffmpeg lv2 pass-through (stereo router)", "ffmpeg", ROUTER, {"routing": 6}),
            lv2("lsp-1x", "LSP limiter, no oversampling (mode check only)", "ffmpeg", LSP,
                {"th": th, "boost": 0, "ovs": 0}, timed=False),
            lv2("lsp-4x", "LSP limiter, 4x oversampling (full)", "ffmpeg", LSP,
                {"th": th, "boost": 0, "ovs": LSP_FULL_X4}, reference="lsp-1x"),
            lv2("lsp-4x-half", "LSP limiter, 4x oversampling (gain path only)", "ffmpeg", LSP,
                {"th": th, "boost": 0, "ovs": LSP_HALF_X4}, reference="lsp-1x"),
            Config("vst-pass", "merlow-render pass-through plug-in", "merlow-render", merlow(pt, [])),
            Config("ours-def", "Merlow Limiter, defaults", "merlow-render", merlow(lim, [])),
            Config("ours-mm", "Merlow Limiter, Meter Mode + Auto Comp", "merlow-render",
                   merlow(lim, ["Meter Mode=In", "Auto Comp=In"]), reference="ours-def"),
            Config("ours-dith", "Merlow Limiter, defaults + 16-bit dither type 3", "merlow-render",
                   merlow(lim, ["Dither Mode=16", "Dither Type=Type 3"]), reference="ours-def"),
            lv2("ours-lv2", "Merlow Limiter LV2, defaults", "lv2file", OURS_LV2, {}),
            lv2("ours-lv2-mm", "Merlow Limiter LV2, Meter Mode + Auto Comp", "lv2file", OURS_LV2,
                {"meter_mode": 1, "auto_comp": 1}, reference="ours-lv2"),
        ]
        by = {c.key: c for c in configs}
        verify(configs, work, material)
        timed = [c for c in configs if c.timed]

        report = Config("report", "merlow-render with its report", "merlow-render", merlow(lim, [], quiet=False))
        sox = Config("sox", "sox copy", "sox", lambda i, o: ["sox", "-V1", i, o])
        probe = Config("probe", "instance probe", "probe", lambda i, o: [BUILD["probe"], lim])
        if not shutil.which("sox"):
            sox.failure = "sox is not installed"
        print(f"Timing: {args.rounds} shuffled rounds (seed {seed}) of {len(timed) + 3} processes", file=sys.stderr)
        load_before = os.getloadavg()[0]
        rounds(timed, [report, sox, probe], work, material, args.rounds, seed)

        host_base = {"lv2file": by["lv2-pass"], "ffmpeg": by["ff-pass"], "merlow-render": by["vst-pass"]}
        net = {c.key: net_ns(c, host_base[c.host]) for c in timed if not c.key.endswith("pass")}

        # Other work on the machine widens the rounds' spread; one round alone can mislead.
        print("Load average before and after the rounds: %.1f, %.1f" % (load_before, os.getloadavg()[0]))
        print(f"CPU time per stereo frame, net of the host's pass-through; median of {args.rounds} rounds "
              f"(lowest and highest round); {SECONDS} s, {RATE} Hz, blocks of {BLOCK}")
        print(f"  {'configuration':<50} {'ns/frame':>9}  {'rounds':>15}  host pass-through")
        for c in timed:
            if c.key.endswith("pass"):
                continue
            value, spread = net[c.key]
            base = host_base[c.host]
            base_ns = statistics.median(base.cpu) * 1e9 / FRAMES if base.cpu and not base.failure else None
            span = f"{spread[0]:.1f} .. {spread[1]:.1f}" if spread else ""
            why = f"  ({c.failure or base.failure})" if value is None else ""
            print(f"  {c.label:<50} {fmt(value):>9}  {span:>15}  {c.host} {fmt(base_ns)} ns/frame{why}")
        print()

        def peer(key, name):
            v = net[key][0]
            return f"{name} {fmt(v)}" if v is not None else f"{name} n/a ({by[key].failure or 'no figure'})"

        ours_def = net["ours-def"][0]
        ours_mm = net["ours-mm"][0]
        dith = None
        if not by["ours-dith"].failure and not by["ours-def"].failure:
            dith = statistics.median(a - b for a, b in zip(by["ours-dith"].cpu, by["ours-def"].cpu)) * 1e9 / FRAMES
        sp = net["x42-sp"][0]
        tp_peers = [k for k in ("x42-tp", "lsp-4x", "calf-4x") if net[k][0] is not None]
        fastest = min(tp_peers, key=lambda k: net[k][0]) if tp_peers else None

        def ratio(a, b):
            return a / b if a is not None and b else None

        def goal(text, ok):
            return f"{text} ({'met' if ok else 'not met'})" if ok is not None else text

        r_def = ratio(ours_def, sp)
        r_mm = ratio(ours_mm, net[fastest][0]) if fastest else None
        factors = []
        for text in report.stdout:
            m = re.search(r"Realtime factor\s+([\d.]+)x", text)
            if m:
                factors.append(float(m.group(1)))
        rt_report = statistics.median(factors) if factors else None
        rt_cpu = SECONDS / statistics.median(report.cpu) if report.cpu else None
        sox_rt = SECONDS / statistics.median(sox.wall) if sox.wall and not sox.failure else None
        sox_cpu = SECONDS / statistics.median(sox.cpu) if sox.cpu and not sox.failure else None
        inst = {}
        for text in probe.stdout:
            for name, value in re.findall(r"^(\w+) ([\d.-]+)$", text, re.M):
                inst.setdefault(name, []).append(float(value))
        inst = {k: statistics.median(v) for k, v in inst.items()}

        print("| configuration | ours | peers | ratio now | goal |")
        print("|---|---|---|---|---|")
        print(f"| defaults | {fmt(ours_def)} | {peer('x42-sp', 'x42-dpl (sample peak)')} | "
              f"{fmt(r_def, 2)}x | {goal('<= 2.5x', r_def <= 2.5 if r_def else None)} |")
        print(f"| Meter Mode + Auto Comp | {fmt(ours_mm)} | {peer('x42-tp', 'x42-dpl true peak')}, "
              f"{peer('lsp-4x', 'LSP limiter 4x')}, {peer('calf-4x', 'Calf limiter 4x')} | "
              f"{fmt(r_mm, 2)}x the fastest | {goal('<= 0.33x', r_mm <= 0.33 if r_mm else None)} |")
        print(f"| + 16-bit dither, type 3 | +{fmt(dith)} | | | {goal('<= +5', dith <= 5 if dith is not None else None)} |")
        lv2_def, lv2_mm = net["ours-lv2"][0], net["ours-lv2-mm"][0]
        r_lv2 = ratio(lv2_def, sp)
        r_lv2_mm = ratio(lv2_mm, net[fastest][0]) if fastest else None
        print(f"| defaults, our LV2 build through lv2file | {fmt(lv2_def)} | {peer('x42-sp', 'x42-dpl (sample peak)')} | "
              f"{fmt(r_lv2, 2)}x | {goal('<= 2.5x', r_lv2 <= 2.5 if r_lv2 else None)} |")
        fastest_text = peer(fastest, by[fastest].label) if fastest else "n/a"
        print(f"| Meter Mode + Auto Comp, our LV2 build through lv2file | {fmt(lv2_mm)} | {fastest_text} | "
              f"{fmt(r_lv2_mm, 2)}x the fastest | {goal('<= 0.33x', r_lv2_mm <= 0.33 if r_lv2_mm else None)} |")
        sox_text = f"sox copies the file at about {fmt(sox_rt, 0)}x ({fmt(sox_cpu, 0)}x of its CPU time)" \
            if sox_rt else f"sox n/a ({sox.failure})"
        print(f"| merlow-render with its report | {fmt(rt_report, 0)}x realtime ({fmt(rt_cpu, 0)}x of its CPU time) | "
              f"{sox_text} | | {goal('>= 500x', rt_report >= 500 if rt_report else None)} |")
        if "next_ms" in inst:
            ok = inst["next_ms"] <= 0.5 and inst["next_kb"] <= 300
            first_ok = inst["first_ms"] <= 0.5 and inst["first_kb"] <= 300
            print(f"| one instance (entry point + effOpen) | {inst['next_ms']:.2f} ms, {inst['next_kb'] / 1000:.2f} MB "
                  f"resident | | | {goal('<= 0.5 ms, <= 300 kB', ok)} |")
            print(f"| first instance of a process | {inst['first_ms']:.2f} ms, {inst['first_kb'] / 1000:.2f} MB "
                  f"resident (library load {inst['load_ms']:.2f} ms) | | | {goal('<= 0.5 ms, <= 300 kB', first_ok)} |")
        else:
            print(f"| one instance (entry point + effOpen) | n/a ({probe.failure}) | | | <= 0.5 ms, <= 300 kB |")
        print()
        half = net["lsp-4x-half"][0]
        if half is not None and ours_mm is not None:
            print(f"Also measured: LSP limiter with 4x oversampling of the gain path only: {half:.1f} ns/frame; "
                  f"Meter Mode + Auto Comp is {ours_mm / half:.2f}x of it.")
        print("Dither row: defaults with 16-bit dither type 3, less defaults alone, in the same round.")
        print("Realtime factors: audio seconds per wall second as merlow-render reports it; sox's from wall time.")
        print()
        print("Google Benchmark, engine alone (median of 5 repetitions):")
        print(engine_bench(BUILD["bench"]))
    finally:
        shutil.rmtree(work, ignore_errors=True)


BUILD = {}

if __name__ == "__main__":
    try:
        main()
    except Failure as e:
        sys.exit(f"peers: {e}")
