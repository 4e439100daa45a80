#!/bin/sh
# Runs the editor benchmarks on an X server of their own: starts Xvfb (24-bit, with MIT-SHM as Xvfb has it),
# hands its display and process id to the benchmarks (the idle share reads the server's CPU time), runs the
# editor and kit benchmarks and stops that server. Not part of CI.
# usage: bench/editor/run-x11.sh [build folder, default build] [Google Benchmark options]
set -eu

build=build
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
    build=$1
    shift
fi
for b in "$build/bench/editor/merlow_editor_bench" "$build/bench/gui/merlow_gui_bench"; do
    [ -x "$b" ] || { echo "run-x11: $b not found; build the project first" >&2; exit 1; }
done

# A display number nobody uses: X servers of other sandboxes on this machine cannot be seen in /tmp, but
# their abstract sockets (which clients try first) show in /proc/net/unix.
number=$(( $(od -An -N2 -tu2 /dev/urandom) % 5000 + 1000 ))
while [ -e "/tmp/.X$number-lock" ] || grep -q "/tmp/.X11-unix/X$number\$" /proc/net/unix 2>/dev/null; do
    number=$((number + 1))
done
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb ":$number" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; rm -f "$fifo"' EXIT INT TERM
read -r number <"$fifo"
export DISPLAY=":$number" MERLOW_BENCH_XSERVER_PID="$server"
echo "X server: Xvfb on $DISPLAY (process $server)"
if command -v xdpyinfo >/dev/null; then
    xdpyinfo -queryExtensions | grep -q MIT-SHM && echo "MIT-SHM: offered by the server" ||
        echo "MIT-SHM: not offered by the server"
fi

"$build/bench/editor/merlow_editor_bench" "$@"
"$build/bench/gui/merlow_gui_bench" "$@"
