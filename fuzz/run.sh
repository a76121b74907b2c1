#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehavior-
# Sanitizer, libFuzzer) in build-fuzz/ and runs each for SECONDS (default 60),
# at most KORVEX_FUZZ_JOBS (default 3) at once, at the lowest priority. New
# inputs go to build-fuzz/fuzz/corpus/<target>/, faults to
# build-fuzz/fuzz/faults/<target>/ (add each, once mended, to
# fuzz/corpus/<target>/ as its regression case). Prints one line per target.
# Each target reads inputs up to its own size (max_len_of); KORVEX_FUZZ_MAX_LEN
# sets one size for all. KORVEX_FUZZ_RSS_MB (default 256) bounds the memory.
# Usage: fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KORVEX_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
SECONDS_EACH="${1:-60}"
shift || true
JOBS="${KORVEX_FUZZ_JOBS:-3}"
ALL=(unitfile projectfile classindex classrecord interfacelist chart parsertables highlightscript
     editorsettings keymap hive inifile tokentext zipdirectory wireframe
     inlinecode recordfile iconlist codetemplates editordocument)
RSS_MB="${KORVEX_FUZZ_RSS_MB:-256}"

# Stored files reach well past libFuzzer's 4 KB default: a unit with its
# charts, an editor document or an icon list is tens of kilobytes. A wire
# frame holds at most about 1 KB.
max_len_of() {
    if [ -n "${KORVEX_FUZZ_MAX_LEN:-}" ]; then echo "$KORVEX_FUZZ_MAX_LEN"; return; fi
    case "$1" in
        unitfile|projectfile|chart|editordocument|iconlist|inlinecode) echo 262144 ;;
        wireframe) echo 16384 ;;
        *) echo 65536 ;;
    esac
}
if [ $# -gt 0 ]; then TARGETS=("$@"); else TARGETS=("${ALL[@]}"); fi

export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=true
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEX_FUZZ=ON >/dev/null
if ! nice -n 19 cmake --build "$BUILD" -j "$JOBS" --target "${TARGETS[@]/#/fuzz_}" >"$BUILD/fuzz-build.log" 2>&1; then
    cat "$BUILD/fuzz-build.log"
    exit 1
fi

OUT="$BUILD/fuzz"
export QT_QPA_PLATFORM=offscreen
# Leaks are faults too; a sanitizer report ends the run with the input kept.
# A smaller quarantine keeps the sanitizer's own memory well under the limit.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:quarantine_size_mb=64}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

run_one() {
    local name="$1"
    rm -rf "$OUT/faults/$name"
    mkdir -p "$OUT/corpus/$name" "$OUT/faults/$name"
    (cd "$OUT" && nice -n 19 "./fuzz_$name" "$OUT/corpus/$name" "$ROOT/fuzz/corpus/$name" \
        -max_total_time="$SECONDS_EACH" -max_len="$(max_len_of "$name")" \
        -rss_limit_mb="$RSS_MB" -malloc_limit_mb="$RSS_MB" -timeout=5 \
        -artifact_prefix="$OUT/faults/$name/" -print_final_stats=1 >"$OUT/$name.log" 2>&1) || true
}

summary() {
    local name="$1" log="$OUT/$1.log"
    local execs cov faults
    execs="$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)"
    cov="$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)"
    faults="$(find "$OUT/faults/$name" -type f | wc -l)"
    printf '%-16s executions %-10s coverage %-6s faults %s\n' "$name" "${execs:-?}" "${cov:-?}" "$faults"
    if [ "$faults" -gt 0 ]; then
        find "$OUT/faults/$name" -type f -printf '    %p\n'
    fi
}

running=0
for name in "${TARGETS[@]}"; do
    run_one "$name" &
    running=$((running + 1))
    if [ "$running" -ge "$JOBS" ]; then
        wait -n
        running=$((running - 1))
    fi
done
wait
for name in "${TARGETS[@]}"; do
    summary "$name"
done
