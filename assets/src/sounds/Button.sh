#!/usr/bin/env bash
# Button click: a short soft "tock", a falling sine blip with a tiny tick on top, 60 ms.
#   Button.sh OUT.wav WORK_DIR
set -euo pipefail
out="$1"; work="$2"; mkdir -p "$work"
SOX=(sox -R -V1)
F=(-r 44100 -e floating-point -b 32)
"${SOX[@]}" -n "${F[@]}" "$work/body.wav" synth 0.06 sine 1250/520 fade l 0.001 0.06 0.055
"${SOX[@]}" -n "${F[@]}" "$work/tick.wav" synth 0.008 sine 3800 fade l 0.0005 0.008 0.007 gain -9
"${SOX[@]}" -m -v 1 "$work/body.wav" -v 1 "$work/tick.wav" "${F[@]}" "$out" lowpass 6000 channels 1
