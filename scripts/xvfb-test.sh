#!/usr/bin/env bash
# Runs a command under a virtual X display with Mesa's software renderer.
# Exits 77 (CTest's "skipped") when xvfb-run is not installed. The screen is
# 1920x1080 so that windows of every tested size fit on it; the default window
# stays 1280x720.
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-test: xvfb-run is not installed; skipping $1"
  exit 77
fi
export LIBGL_ALWAYS_SOFTWARE=1
export TT_REQUIRE_DISPLAY=1
exec xvfb-run -a -s "-screen 0 ${TT_XVFB_SCREEN:-1920x1080}x24" "$@"
