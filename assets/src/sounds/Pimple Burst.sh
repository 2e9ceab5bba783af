#!/usr/bin/env bash
# Move pop: a soft bubble "bloop", a quickly rising sine that dies away fast,
# with a faint breathy burst at the start, 0.14 s.
#   "Pimple Burst.sh" OUT.wav WORK_DIR
set -euo pipefail
out="$1"; work="$2"; mkdir -p "$work"
SOX=(sox -R -V1)
F=(-r 44100 -e floating-point -b 32)
"${SOX[@]}" -n "${F[@]}" "$work/bloop.wav" synth 0.14 sine 300/1300 fade l 0.003 0.14 0.135
"${SOX[@]}" -n "${F[@]}" "$work/air.wav" synth 0.03 pinknoise fade l 0.001 0.03 0.028 bandpass 1800 1.2q gain -14
"${SOX[@]}" -m -v 1 "$work/bloop.wav" -v 1 "$work/air.wav" "${F[@]}" "$out" lowpass 3500 channels 1
