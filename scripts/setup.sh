# Sourced by test.sh and run.sh: installs the Debian packages a fresh
# machine lacks, then configures and builds the tree with all cores.
set -euo pipefail

KORVEX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KORVEX_BUILD="${KORVEX_BUILD_DIR:-$KORVEX_ROOT/build}"
KORVEX_PACKAGES=(g++ make cmake pkg-config ccache mold libgtest-dev qt6-base-dev libzip-dev libjpeg-dev
                 openjdk-17-jdk openjdk-17-doc fonts-dejavu-core fonts-dejavu-extra zip unzip poppler-utils
                 xvfb xauth xterm openbox xdg-utils adwaita-icon-theme exfat-fuse exfatprogs)

korvex_install_packages() {
    local missing=()
    for p in "${KORVEX_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Further arguments go to the configure step (-DKORVEX_SANITIZE=ON).
korvex_build() {
    export CCACHE_BASEDIR="$KORVEX_ROOT"
    export CCACHE_NOHASHDIR=true
    # Every target has a precompiled header, and a fresh clone's files are
    # newer than the compile starts: without these ccache caches nothing.
    export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    # A miss takes the compiler's own list of headers instead of running the
    # preprocessor first, which loaded the precompiled header a second time
    # and doubled the processor time of a compile.
    export CCACHE_DEPEND=true
    # CI's clone is built to run the tests once and thrown away: no debug
    # information, no benchmarks, no compiler cache (its machine starts with
    # an empty one and keeps none: every compile would be a miss written for
    # nobody). Elsewhere a build keeps what it was configured with (debug
    # information and benchmarks by default).
    local ci=()
    if [ "${CI:-}" = true ]; then
        ci=(-DKORVEX_DEBUG_INFO=OFF -DKORVEX_BENCHES=OFF)
        export CCACHE_DISABLE=true
    fi
    cmake -S "$KORVEX_ROOT" -B "$KORVEX_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${ci[@]}" "$@" >/dev/null
    cmake --build "$KORVEX_BUILD" -j "$(nproc)"
}
