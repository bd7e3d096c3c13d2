#!/usr/bin/env bash
# Installs what is missing, builds, and starts KORVADELO. Arguments go to the launcher
# (for example -port 43172). Without a display the launcher only serves: open the printed address.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec "${KORVADELO_BUILD:-build}/desktop/korvadelo" -serve-only "$@"
fi
exec "${KORVADELO_BUILD:-build}/desktop/korvadelo" "$@"
