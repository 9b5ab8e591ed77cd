#!/usr/bin/env bash
# The one build both commands share: source this file, then revize_build [target ...] (no target:
# everything). Both configure build/ alike, so neither compiles again what the other built.
# JOBS: parallel build and test jobs, one per processor unless given.

JOBS="${JOBS:-$(nproc)}"

revize_build() {
  [[ "$JOBS" =~ ^[1-9][0-9]*$ ]] || { echo "JOBS must be a whole number above 0, not '$JOBS'" >&2; return 1; }
  bash scripts/setup-deps
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREVIZE_WARNINGS_AS_ERRORS=ON
  [ $# -eq 0 ] || set -- --target "$@"
  cmake --build build -j "$JOBS" "$@"
}
