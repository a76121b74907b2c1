#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the IDE.
source "$(dirname "$0")/scripts/setup.sh"
korvex_install_packages || exit 1
korvex_build || exit 1
exec "$KORVEX_BUILD/korvex/bin/korvex" "$@"
