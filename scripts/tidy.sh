#!/bin/sh
# clang-tidy with the checks of .clang-tidy over the program's own code, the
# layers and main.cpp, in the build folder given (its compile_commands.json).
# Prints the findings alone and fails on any: the build's warnings are errors
# too. The tests, the bench and the fuzz targets are left out.
set -eu
build=$1
jobs=$2
root=$(cd "$(dirname "$0")/.." && pwd)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
# clang knows GCC's -ffat-lto-objects of the optimised build only to say so.
run-clang-tidy -p "$build" -quiet -j "$jobs" -extra-arg=-Wno-ignored-optimization-argument \
  "^$root/(ports|control|screen|input|patch|terminal|keys|posix)/" \
  >"$log" 2>&1 || status=$?
# What is left once the colours, clang-tidy's commands and its counts of
# warnings in headers outside the filter are taken away: the findings, or
# nothing.
sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -v -e '^clang-tidy' -e '^[0-9]* warnings\? generated\.$' \
  -e '^Suppressed [0-9]* warnings' -e '^Use -header-filter=' -e '^$' || true
exit "$status"
