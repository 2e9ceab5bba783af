#!/usr/bin/env bash
# Checks that the monkey's checks can fail: builds the monkey against copies of the game, each
# with one fault put in on purpose, and reports which faults it catches. Takes a few minutes;
# not part of CI. Usage: tests/reliability/check_monkey_mutants.sh [FRAMES]
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
frames="${1:-300000}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# name | file | sed expression that puts the fault in
mutants=(
    "no busy column check|game/puzzle/play_screen_moves.cpp|s/    if (columnBusy(column)) return;//"
    "source flag not freed|game/puzzle/play_screen_moves.cpp|s/        Slot_Empty\[slide->from\] = true;//"
    "blocked row not blocked|game/puzzle/rules.h|s/    if (plan.blockedLevel >= 0) slotEmpty/    if (false) slotEmpty/"
    "a shift counted as a move|game/puzzle/play_screen_moves.cpp|s/    line->runAction(std::move(lineMove));/    line->runAction(std::move(lineMove)); Player_Pause();/"
    "solved flag not flushed|game/puzzle/play_screen_result.cpp|0,/        store.flush();/s///"
    "introduction leaves the menu active|game/menu/hello_world.cpp|s/            Menu_Active = false;//"
    "codes kept between passes|game/puzzle/play_screen_win.cpp|s/    for (int\& code : Color_Code\[colour\]) code = 0;//"
    "moves after the solve|game/puzzle/play_screen_moves.cpp|0,/    if (Game_State != 1) return;/s///"
    "a ball given a move found on the point it leaves|game/puzzle/play_screen_moves.cpp|s/        if (travelling(\*Ball\[i\])) continue;//"
)

for entry in "${mutants[@]}"; do
    IFS='|' read -r name file expr <<<"$entry"
    src="$work/src"
    rm -rf "$src"
    mkdir -p "$src"
    (cd "$root" && tar --exclude='./build*' --exclude=./.git -cf - .) | tar -xf - -C "$src"
    sed -i "$expr" "$src/$file"
    if cmp -s "$root/$file" "$src/$file"; then
        echo "$name: the fault did not apply"
        continue
    fi
    cmake -S "$src" -B "$src/build" -G Ninja -DROWSHIFT_JNI=OFF -DROWSHIFT_BENCH=OFF \
        -DROWSHIFT_DESKTOP=OFF >/dev/null 2>&1
    if ! cmake --build "$src/build" --target monkey_tests >/dev/null 2>&1; then
        echo "$name: does not build"
        continue
    fi
    out="$(cd "$src/build" && ROWSHIFT_MONKEY_FRAMES="$frames" ROWSHIFT_MONKEY_RUNS=3 \
        ./tests/reliability/monkey_tests --gtest_filter=Monkey.RandomPlayKeepsTheBoardWhole 2>&1)"
    if grep -q 'FAILED' <<<"$out"; then
        echo "$name: caught: $(grep -m1 -o 'seed [0-9]*, frame [0-9]* (process [0-9]*): .*' <<<"$out")"
    else
        echo "$name: not caught in 3 x $frames frames"
    fi
done
