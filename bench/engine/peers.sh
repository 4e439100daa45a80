#!/bin/sh
# Compares the engine's cost per stereo frame with two Debian limiter plug-ins run as black boxes through
# lv2file: x42's digital peak limiter (sample-peak and true-peak modes) and the LSP limiter. Each peer renders
# a 600 s, 48 kHz stereo file; its net cost is its time minus that of a pass-through plug-in on the same file.
# The LSP limiter needs host features lv2file does not offer and may crash it; its row then reads n/a.
# Not part of CI: it installs its own packages (needs root) and takes a few minutes.
#
# usage: bench/engine/peers.sh [path to merlow_engine_bench]
set -eu

bench=${1:-build/bench/engine/merlow_engine_bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

export DEBIAN_FRONTEND=noninteractive
apt-get install -y --no-install-recommends lv2file x42-plugins lsp-plugins-lv2 bc python3-numpy \
    python3-scipy >/dev/null

seconds=600
rate=48000
frames=$((seconds * rate))

# Loud, music-like test material (partials with a slow swell, plus noise) as 32-bit float WAV.
/usr/bin/python3 - "$work/in.wav" "$seconds" "$rate" <<'PY'
import sys
import numpy as np
from scipy.io import wavfile

path, seconds, rate = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = np.random.default_rng(1)
chunks = []
for start in range(0, seconds, 10):
    t = np.arange(start * rate, (start + 10) * rate) / rate
    swell = 1.0 + 0.8 * np.sin(2 * np.pi * 0.7 * t)
    left = swell * (0.5 * np.sin(2 * np.pi * 110 * t) + 0.3 * np.sin(2 * np.pi * 1375 * t)
                    + 0.1 * rng.standard_normal(t.size))
    right = swell * (0.5 * np.sin(2 * np.pi * 110 * t + 1.0) + 0.3 * np.sin(2 * np.pi * 2210 * t)
                     + 0.1 * rng.standard_normal(t.size))
    chunks.append(np.stack([left, right], axis=1).astype(np.float32))
wavfile.write(path, rate, np.concatenate(chunks))
PY

# Seconds of wall time for one render of the test file through a plug-in (best of three); empty if the
# plug-in cannot be run by the command-line host.
render() {
    best=""
    for _ in 1 2 3; do
        start=$(date +%s.%N)
        if ! lv2file --ignore-clipping -b 512 -i "$work/in.wav" -o "$work/out.wav" "$@" >/dev/null 2>&1; then
            echo ""
            return
        fi
        end=$(date +%s.%N)
        t=$(echo "$end - $start" | bc -l)
        if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
    done
    echo "$best"
}

perFrame() {
    if [ -z "$1" ]; then
        echo "n/a"
    else
        echo "scale=2; ($1 - $2) * 1000000000 / $frames" | bc -l
    fi
}

# The stereo router in its straight-through setting is the pass-through: file reading, writing and host
# overhead only.
base=$(render -p routing:6 http://gareus.org/oss/lv2/stereoroute)
x42sp=$(render -p threshold:-1 -p truepeak:0 http://gareus.org/oss/lv2/dpl#stereo)
x42tp=$(render -p threshold:-1 -p truepeak:1 http://gareus.org/oss/lv2/dpl#stereo)
lsp=$(render http://lsp-plug.in/plugins/lv2/limiter_stereo)

printf '%-44s %12s\n' "stereo frame cost, 48 kHz" "ns/frame"
printf '%-44s %12s\n' "x42 digital peak limiter, sample peak" "$(perFrame "$x42sp" "$base")"
printf '%-44s %12s\n' "x42 digital peak limiter, true peak" "$(perFrame "$x42tp" "$base")"
printf '%-44s %12s\n' "LSP limiter, stereo, default mode" "$(perFrame "$lsp" "$base")"
if [ -x "$bench" ]; then
    "$bench" --benchmark_min_time=0.5 --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
        2>/dev/null | awk '/_median/ { name = $1; sub(/_median$/, "", name); sub(/^BM_/, "", name);
            for (i = 1; i <= NF; ++i) if ($i ~ /^ns_per_frame=/) { v = $i; sub(/ns_per_frame=/, "", v);
            sub(/ns$/, "", v); printf "%-44s %12.2f\n", "Merlow engine, " name, v } }'
else
    echo "(engine benchmark not found at $bench)"
fi
