#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# --sanitize: the same with AddressSanitizer and UndefinedBehaviorSanitizer,
# in build-asan/ (or $KORVEX_SANITIZE_BUILD_DIR).
sanitize=()
if [ "${1:-}" = "--sanitize" ]; then
    shift
    sanitize=(-DKORVEX_SANITIZE=ON)
    KORVEX_BUILD_DIR="${KORVEX_SANITIZE_BUILD_DIR:-$(cd "$(dirname "$0")" && pwd)/build-asan}"
fi
source "$(dirname "$0")/scripts/setup.sh"
korvex_install_packages || exit 1
korvex_build "${sanitize[@]}" || exit 1
cd "$KORVEX_BUILD" || exit 1
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" "$@"
