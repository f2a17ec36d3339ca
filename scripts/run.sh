#!/usr/bin/env bash
# Starts the editor; without a display it falls back to the command-line
# generator's documented example so that `make run` always shows something.
set -euo pipefail
build=${1:-build}
if [ -x "$build/brevolin" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec "$build/brevolin"
fi
if [ -x "$build/brevolin" ]; then
  echo "run: no display found; starting the editor under xvfb-run would show nothing." >&2
fi
echo "run: example of the command-line generator:" >&2
echo "  $build/brevolin-cli --wave 'Complete Sinus' --points 32 --format c" >&2
exec "$build/brevolin-cli" --wave 'Complete Sinus' --points 32 --format c
