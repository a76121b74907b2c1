#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the IDE.
source "$(dirname "$0")/scripts/setup.sh"
korvex_install_packages
korvex_build
exec "$KORVEX_BUILD/korvex/bin/korvex" "$@"
