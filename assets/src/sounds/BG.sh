#!/usr/bin/env bash
# Background music: a calm 48 s loop at 80 bpm (one bar = 3 s) in C major.
# Eight chords of two bars each under soft bell arpeggios, then a room reverb.
# The ring-out past 48 s is folded back onto the start, so the loop is seamless.
#   BG.sh OUT.wav WORK_DIR
set -euo pipefail
out="$1"; work="$2"; mkdir -p "$work"
SOX=(sox -R -V1)
F=(-r 44100 -e floating-point -b 32)
BEAT=0.75; CHORD_LEN=6; LOOP=48

# chords as semitones from A4: pad voices, bass, arpeggio notes
PADS=("-16 -12 -9 -5" "-17 -14 -10 -7" "-19 -16 -12 -9" "-21 -17 -14 -10"
      "-16 -12 -9 -5" "-24 -17 -14 -9" "-19 -16 -12 -9" "-26 -19 -16 -9")
BASS=(-28 -29 -31 -33 -28 -36 -31 -38)
ARPS=("-4 0 3 7" "-5 -2 2 5" "-7 -4 0 3" "3 7 10 14" "-4 0 3 7" "0 3 7 10" "-7 -4 0 3" "-2 3 5 8")
# which arpeggio note sounds on each of the eight beats of a chord (- = rest)
PATTERNS=("0 2 1 3 2 - 1 -" "0 1 2 3 - 2 - 1" "3 2 1 - 0 2 - 3" "0 2 1 3 2 - 1 -"
          "0 1 2 3 - 2 - 1" "3 2 1 - 0 2 - 3" "0 2 1 3 2 - 1 -" "1 2 3 - 2 - 0 -")

mixlist=()
n=0
for c in 0 1 2 3 4 5 6 7; do
  start=$(( c * CHORD_LEN ))
  # pad: detuned sine and triangle pairs, slow swell and long release
  voices=(); remix=""; i=1
  for s in ${PADS[c]}; do
    voices+=(sine "%$s" triangle "%$(awk -v s="$s" 'BEGIN{print s + 0.07}')")
    remix+="${remix:+,}${i}v0.16,$((i + 1))v0.07"; i=$((i + 2))
  done
  f="$work/pad$c.wav"
  "${SOX[@]}" -c $((i - 1)) -n "${F[@]}" "$f" synth 7.5 "${voices[@]}" remix "$remix" \
    fade q 1.6 7.5 2.4 tremolo 0.25 12 lowpass 1800 pad "$start"
  mixlist+=(-v 1 "$f")
  f="$work/bass$c.wav"
  "${SOX[@]}" -c 2 -n "${F[@]}" "$f" synth 6.8 sine "%${BASS[c]}" sine "%$(( BASS[c] + 12 ))" remix 1v0.32,2v0.06 \
    fade h 0.4 6.8 2.2 pad "$start"
  mixlist+=(-v 1 "$f")
  # bells
  read -r -a notes <<<"${ARPS[c]}"
  b=0
  for p in ${PATTERNS[c]}; do
    if [[ $p != - ]]; then
      s=${notes[p]}; t=$(awk -v a="$start" -v b="$b" -v d="$BEAT" 'BEGIN{print a + b * d}')
      f="$work/bell$n.wav"; n=$((n + 1))
      vel=$(awk -v b="$b" 'BEGIN{print (b % 2 == 0) ? 0.22 : 0.16}')
      "${SOX[@]}" -c 3 -n "${F[@]}" "$f" synth 2.2 sine "%$s" sine "%$((s + 12))" sine "%$((s + 19))" \
        remix "1v$vel,2v$(awk -v v="$vel" 'BEGIN{print v * 0.28}'),3v$(awk -v v="$vel" 'BEGIN{print v * 0.07}')" \
        fade l 0.006 2.2 2.1 pad "$t"
      mixlist+=(-v 1 "$f")
    fi
    b=$((b + 1))
  done
done

"${SOX[@]}" -m "${mixlist[@]}" "${F[@]}" "$work/dry.wav"
# stereo room, then fold everything that rings past the loop end onto its start
"${SOX[@]}" "$work/dry.wav" "${F[@]}" "$work/wet.wav" remix 1 1 gain -9 reverb 55 45 90 80 20 -2 pad 0 4
"${SOX[@]}" "$work/wet.wav" "${F[@]}" "$work/head.wav" trim 0 "$LOOP"
"${SOX[@]}" "$work/wet.wav" "${F[@]}" "$work/tail.wav" trim "$LOOP"
"${SOX[@]}" -m -v 1 "$work/head.wav" -v 1 "$work/tail.wav" "${F[@]}" "$out" trim 0 "$LOOP"
