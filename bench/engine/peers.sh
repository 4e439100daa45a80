#!/bin/sh
# The peer comparison: CPU time of whole processes (user + system of each child, never wall time), ours and
# Debian's limiter plug-ins side by side on the same 120 s of music-like 48 kHz stereo float, in shuffled
# interleaved rounds, each net of its own host's pass-through; then merlow-render's realtime factor with its
# report, one instance's cost and the engine's Google Benchmark figures, as one table with the ratios and goals.
# Our LV2 build gets its rows through lv2file, the peers' own host.
# The peers run as black boxes: x42's digital peak limiter (sample and true peak) and Calf's limiter (4x)
# through lv2file, LSP's limiter (4x) through ffmpeg's lv2 filter, since it crashes lv2file. A peer that
# cannot run gets a row that says why. How each figure is made: bench/engine/peers.py.
#
# Not part of CI: it installs the peers from Debian's packages (so it needs root) and takes a few minutes.
# usage: bench/engine/peers.sh [build folder, default build] [peers.py options: --rounds N --seed S]
set -eu

here=$(dirname "$0")
build=build
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
    build=$1
    shift
fi

packages="x42-plugins lsp-plugins-lv2 calf-plugins lv2file ffmpeg lilv-utils sox python3"
missing=""
for p in $packages; do
    dpkg-query -W -f '${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "installing$missing" >&2
    export DEBIAN_FRONTEND=noninteractive
    # shellcheck disable=SC2086 # one word a package
    apt-get install -y --no-install-recommends $missing >/dev/null ||
        { apt-get update >/dev/null && apt-get install -y --no-install-recommends $missing >/dev/null; }
fi

# Debian's interpreter, whatever python3 comes first on PATH.
exec /usr/bin/python3 "$here/peers.py" --build "$build" "$@"
