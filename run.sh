#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the IDE.
source "$(dirname "$0")/scripts/setup.sh"
korvex_install_packages
korvex_build
if [ ! -x "$KORVEX_BUILD/korvex/bin/korvex" ]; then
    echo "Built. The IDE window is not built yet: there is no program to start."
    exit 0
fi
exec "$KORVEX_BUILD/korvex/bin/korvex" "$@"
