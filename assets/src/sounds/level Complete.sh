#!/usr/bin/env bash
# Puzzle solved: a bright little fanfare, C E G rising to a held C major chord
# with sparkling bells on top, about 2.2 s with its ring-out.
#   "level Complete.sh" OUT.wav WORK_DIR
set -euo pipefail
out="$1"; work="$2"; mkdir -p "$work"
SOX=(sox -R -V1)
F=(-r 44100 -e floating-point -b 32)
list=()
# note START LENGTH SEMITONES_FROM_A4 GAIN: a soft brassy voice (square and triangle, filtered)
note() {
  local f="$work/n$1_$3.wav"
  "${SOX[@]}" -c 2 -n "${F[@]}" "$f" synth "$2" square "%$3" triangle "%$3" remix 1v0.18,2v0.5 \
    lowpass 2600 fade q 0.012 "$2" "$(awk -v l="$2" 'BEGIN{print l * 0.45}')" gain "$4" pad "$1"
  list+=(-v 1 "$f")
}
# bell START SEMITONES GAIN
bell() {
  local f="$work/b$1_$2.wav"
  "${SOX[@]}" -c 2 -n "${F[@]}" "$f" synth 1.0 sine "%$2" sine "%$(( $2 + 12 ))" remix 1v0.5,2v0.12 \
    fade l 0.004 1.0 0.95 gain "$3" pad "$1"
  list+=(-v 1 "$f")
}
note 0.00 0.16 3 0; note 0.13 0.16 7 0; note 0.26 0.16 10 0
note 0.40 1.35 15 0; note 0.40 1.35 10 -4; note 0.40 1.35 7 -5; note 0.40 1.35 3 -5; note 0.40 1.35 -9 -6
bell 0.42 22 -4; bell 0.58 27 -6; bell 0.74 31 -7; bell 0.90 34 -8
"${SOX[@]}" -m "${list[@]}" "${F[@]}" "$work/dry.wav"
"${SOX[@]}" "$work/dry.wav" "${F[@]}" "$out" gain -10 remix 1 1 reverb 40 50 60 60 0 -4 trim 0 2.3 fade t 0 2.3 0.4
