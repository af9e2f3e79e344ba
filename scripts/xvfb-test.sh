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
# Many virtual displays run side by side on a shared machine: the search for a
# free display number starts at one of this process's own, not at :99 where
# every run starts, to keep two runs from racing for one number.
exec xvfb-run -a -n $((200 + $$ % 5000)) -s "-screen 0 ${TT_XVFB_SCREEN:-1920x1080}x24" "$@"
