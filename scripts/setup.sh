# Sourced by test.sh and run.sh: installs the Debian packages a fresh
# machine lacks, then configures and builds the tree with all cores. It sets
# no shell options in the shell that sources it: each function says what
# failed and returns non-zero, and the caller stops.

KORVEX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KORVEX_BUILD="${KORVEX_BUILD_DIR:-$KORVEX_ROOT/build}"
KORVEX_PACKAGES=(g++ make cmake pkg-config libgtest-dev qt6-base-dev libzip-dev libjpeg-dev
                 openjdk-17-jdk openjdk-17-doc fonts-dejavu-core fonts-dejavu-extra zip unzip poppler-utils
                 xvfb xauth xterm openbox xdg-utils adwaita-icon-theme exfat-fuse exfatprogs)
# Used when installed, installed with the rest: ccache keeps compiles for the
# next build, mold links the test programs in a fraction of the time. A
# build works without them.
KORVEX_SPEEDUPS=(ccache mold)
# How long the set-up waits for another apt or dpkg (the automatic updates
# a desktop runs after a boot) to let go of the package lock.
KORVEX_LOCK_WAIT="${KORVEX_LOCK_WAIT:-600}"

# The process holding one of apt's and dpkg's locks, as "1234 (name)", or
# nothing. The locks are fcntl locks: /proc/locks lists them by inode (its
# device is not compared: an overlay file system, as in a container, shows
# another device there than stat does).
korvex_package_lock_holder() {
    local file inode pid
    [ -r /proc/locks ] || return 0
    for file in /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock \
                /var/cache/apt/archives/lock; do
        inode=$(stat -L -c '%i' "$file" 2>/dev/null) || continue
        pid=$(awk -v inode="$inode" \
              '{ for (i = 2; i <= NF; ++i) if (split($i, id, ":") == 3 && id[3] == inode) { print $(i - 1); exit } }' \
              /proc/locks)
        [ -n "$pid" ] || continue
        echo "$pid ($(cat "/proc/$pid/comm" 2>/dev/null || echo "a process of another namespace"))"
        return 0
    done
}

# Waits, saying so, until no process holds the package lock or the bound
# has passed; KORVEX_LOCK_LEFT is then what is left of the bound.
korvex_wait_for_package_lock() {
    local waited=0 holder
    while holder=$(korvex_package_lock_holder) && [ -n "$holder" ]; do
        if [ "$waited" -ge "$KORVEX_LOCK_WAIT" ]; then
            echo "setup: the package lock is still held by process $holder after $KORVEX_LOCK_WAIT s;" \
                 "run this again once it has finished (KORVEX_LOCK_WAIT sets the wait in seconds)" >&2
            return 1
        fi
        [ $((waited % 30)) -eq 0 ] &&
            echo "setup: waiting for the package lock, held by process $holder ($waited of $KORVEX_LOCK_WAIT s)" >&2
        sleep 1
        waited=$((waited + 1))
    done
    [ "$waited" -gt 0 ] && echo "setup: the package lock is free after $waited s" >&2
    KORVEX_LOCK_LEFT=$((KORVEX_LOCK_WAIT - waited))
}

# apt-get with the arguments after "--", run through what comes before it
# (sudo, or nothing), once the package lock is free; 75 (apt-get answers
# 100 for its errors) where the lock stayed held, which has been said.
korvex_apt_get() {
    local as=()
    while [ "$1" != -- ]; do
        as+=("$1")
        shift
    done
    shift
    local KORVEX_LOCK_LEFT
    korvex_wait_for_package_lock || return 75
    # Another apt may take the lock between the look and the call: apt
    # waits for it too, as long as the bound has left.
    "${as[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout="$KORVEX_LOCK_LEFT" "$@"
}

korvex_install_packages() {
    local missing=() p
    for p in "${KORVEX_PACKAGES[@]}" "${KORVEX_SPEEDUPS[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local line="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
    local as=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "setup: these Debian packages are missing, and installing them needs root (there is no sudo)." >&2
            echo "Run as root, then this again:" >&2
            echo "    $line" >&2
            return 1
        fi
        as=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    # A list that could not be fetched is an error here (apt-get update
    # answers 0 for it), told and gone past: the lists there are may hold
    # the packages.
    local fetched="the package lists were fetched" code=0
    korvex_apt_get "${as[@]}" -- update --error-on=any || code=$?
    [ "$code" -eq 75 ] && return 1
    if [ "$code" -ne 0 ]; then
        fetched="apt-get update could not fetch every package list: no network, or a mirror out of reach"
        echo "setup: $fetched; installing from the lists there are" >&2
    fi
    code=0
    korvex_apt_get "${as[@]}" -- install -y --no-install-recommends "${missing[@]}" || code=$?
    [ "$code" -eq 75 ] && return 1
    if [ "$code" -ne 0 ]; then
        echo "setup: 'apt-get install' failed; its messages are above, and $fetched." \
             "Once that is put right, run this again, or as root:" >&2
        echo "    $line" >&2
        return 1
    fi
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
    # information, no compiler cache (its machine starts with an empty one
    # and keeps none: every compile would be a miss written for nobody). The
    # benchmarks are built, each run once as a test, so one that breaks
    # fails CI. Elsewhere a build keeps what it was configured with (debug
    # information, benchmarks and ccache by default).
    local ci=()
    if [ "${CI:-}" = true ]; then
        ci=(-DKORVEX_DEBUG_INFO=OFF -DKORVEX_BENCHES=ON -DKORVEX_COMPILER_CACHE=OFF)
    fi
    if ! cmake -S "$KORVEX_ROOT" -B "$KORVEX_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${ci[@]}" "$@" >/dev/null; then
        echo "setup: configuring $KORVEX_BUILD failed (cmake's messages are above)" >&2
        return 1
    fi
    if ! cmake --build "$KORVEX_BUILD" -j "$(nproc)"; then
        echo "setup: the build in $KORVEX_BUILD failed (the compiler's messages are above)" >&2
        return 1
    fi
}
