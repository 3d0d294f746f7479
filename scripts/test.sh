#!/usr/bin/env bash
# Builds and runs every test: native unit tests (gcc, AddressSanitizer,
# LeakSanitizer, UBSan), the fuzzers (clang, libFuzzer, a bounded time each),
# and the Windows build under Wine on a virtual display (Win32-layer tests,
# end-to-end tests of the real program, the check of its imported DLLs).
# Exits non-zero if anything failed.
#   YZ_FUZZ_SECONDS  seconds per fuzzer (default 20)
#   YZ_JOBS          parallel compile jobs (default 2)
#   YZ_ONLY          native, fuzz or win: run only that layer
set -uo pipefail
. "$(dirname "$0")/env.sh"

"$YZ_ROOT/scripts/setup.sh" || exit 1

results=()
failed=0
logdir="$YZ_BUILD_ROOT/test-logs"
mkdir -p "$logdir"
rm -f "$logdir"/*.log

# step NAME COMMAND...: runs one step, records PASS or FAIL.
step() {
    local name=$1; shift
    yz_say "$name"
    if "$@"; then
        results+=("PASS  $name")
    else
        results+=("FAIL  $name")
        failed=1
        return 1
    fi
}
# ctest with its output kept, so the summary can repeat its closing lines.
run_ctest() {
    local layer=$1; shift
    ctest --output-on-failure --no-tests=error "$@" 2>&1 | tee "$logdir/$layer.log"
    return "${PIPESTATUS[0]}"
}
wanted() { [ -z "${YZ_ONLY:-}" ] || [ "$YZ_ONLY" = "$1" ]; }

# The release is reproducible: the source as it stands (uncommitted changes
# included), copied to another folder and built there, gives the exe and the
# zip of build/win byte for byte. Builds the program alone, not the tests.
reproducible_release() {
    local root=$YZ_BUILD_ROOT/repro
    local copy=$root/source-copy first=$root/first second=$root/second
    rm -rf "$root"
    mkdir -p "$copy" "$first" "$second"
    local top epoch=
    top=$(git -C "$YZ_ROOT" rev-parse --show-toplevel 2>/dev/null) || top=
    if [ -n "$top" ] && [ "$(realpath "$top")" = "$(realpath "$YZ_ROOT")" ]; then
        # The checkout's files, tracked or new, as they are on disk; the copy
        # is no checkout, so it is told the commit time the zip takes.
        (cd "$YZ_ROOT" && git ls-files -z --cached --others --exclude-standard |
            while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
            tar --null -T - -cf -) | tar -xf - -C "$copy" || return 1
        [ -n "${SOURCE_DATE_EPOCH:-}" ] || epoch=$(git -C "$YZ_ROOT" log -1 --format=%ct) || return 1
    else
        # No checkout: the files with their times, which the zip then takes.
        (cd "$YZ_ROOT" && tar --exclude=./.git --exclude=./build --exclude=./dist -cf - .) |
            tar -xf - -C "$copy" || return 1
    fi
    cmake -S "$copy" -B "$root/build" -DCMAKE_TOOLCHAIN_FILE="$copy/cmake/mingw-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null &&
    cmake --build "$root/build" -j"$YZ_JOBS" --target app >/dev/null || return 1
    local exe=YanzhouCombiner.exe version
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build/CMakeCache.txt")
    cmake -DEXE="$YZ_BUILD_ROOT/win/$exe" -DREADME="$YZ_ROOT/docs/README-zh.txt" -DVERSION="$version" \
        -DOUT_DIR="$first" -P "$YZ_ROOT/cmake/make_release.cmake" &&
    env ${epoch:+SOURCE_DATE_EPOCH=$epoch} cmake -DEXE="$root/build/$exe" -DREADME="$copy/docs/README-zh.txt" \
        -DVERSION="$version" -DOUT_DIR="$second" -P "$copy/cmake/make_release.cmake" || return 1
    local zip=YanzhouCombiner-$version.zip exe_same=0
    same_bytes "$YZ_BUILD_ROOT/win/$exe" "$root/build/$exe" || exe_same=1
    same_bytes "$first/$zip" "$second/$zip" && return $exe_same
}
same_bytes() {
    sha256sum "$1" "$2"
    cmp "$1" "$2" || { echo "they differ in $(cmp -l "$1" "$2" | wc -l) bytes"; return 1; }
}

trap 'yz_stop_xvfb' EXIT

if wanted native; then
    d=$YZ_BUILD_ROOT/native
    step "native: configure" cmake -S "$YZ_ROOT" -B "$d" -DCMAKE_BUILD_TYPE=Debug -DYZ_SANITIZE=ON &&
    step "native: build" cmake --build "$d" -j"$YZ_JOBS" &&
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
        step "native: unit tests" run_ctest native --test-dir "$d"
fi

if wanted fuzz; then
    d=$YZ_BUILD_ROOT/fuzz
    step "fuzz: configure" env CC=clang CXX=clang++ cmake -S "$YZ_ROOT" -B "$d" -DCMAKE_BUILD_TYPE=Debug \
        -DYZ_FUZZ=ON -DYZ_FUZZ_SECONDS="${YZ_FUZZ_SECONDS:-20}" &&
    step "fuzz: build" cmake --build "$d" -j"$YZ_JOBS" &&
    step "fuzz: run each fuzzer" run_ctest fuzz --test-dir "$d"
fi

if wanted win; then
    d=$YZ_BUILD_ROOT/win
    # A 4 MB file system for the full-disk export test, where mounting is
    # allowed (root); elsewhere that test skips itself.
    small=$(mktemp -d)
    if mount -t tmpfs -o size=4m tmpfs "$small" 2>/dev/null; then export YZ_SMALL_DISK=$small; fi
    step "windows: configure" yz_configure_win &&
    step "windows: build" cmake --build "$d" -j"$YZ_JOBS" && win_built=1 &&
    step "windows: start a virtual display" yz_start_xvfb &&
    { echo "Xvfb on $DISPLAY, Wine prefix $WINEPREFIX"; true; } &&
    step "windows: tests under Wine" run_ctest win --test-dir "$d"
    yz_stop_xvfb
    [ "${win_built:-0}" = 1 ] && step "windows: the same release built in another folder" reproducible_release
    if [ -n "${YZ_SMALL_DISK:-}" ]; then umount -l "$small"; unset YZ_SMALL_DISK; fi
    rmdir "$small" 2>/dev/null
fi

yz_say "Summary"
for r in "${results[@]}"; do echo "  $r"; done
for layer in native fuzz win; do
    [ -f "$logdir/$layer.log" ] || continue
    if wanted "$layer"; then
        echo "  ctest $layer:"
        grep -E 'tests passed|tests failed|^[[:space:]]+[0-9]+ - |Total Test time' "$logdir/$layer.log" | sed 's/^/    /'
    fi
done
if [ "$failed" -ne 0 ]; then
    echo "SOME TESTS OR BUILDS FAILED"
    exit 1
fi
echo "ALL PASSED"
