#!/usr/bin/env bash
# Checks that the C++ lines changed since BASE follow .clang-format; the code
# older than BASE keeps its layout until someone changes it.
#
#   bash scripts/check-format.sh [BASE]
#
# BASE defaults to the commit recorded below: main as it stood when this check
# came in. A fixed base, not the previous commit, so that a merge or a push of
# several commits at once is checked whole, and the same in a fresh clone as in
# a worktree. The working tree is compared, uncommitted changes included.
# `git clang-format BASE` rewrites the changed lines in place.
set -euo pipefail
cd "$(dirname "$0")/.."
base="${1:-56c05676f249a87b7baaca2b94eb94e27036f453}"

if ! git rev-parse -q --verify "$base^{commit}" >/dev/null; then
  echo "check-format: no commit $base here (a shallow clone?); fetch the history or name a base" >&2
  exit 2
fi
# clang-format 14 returns 0 either way; its output tells
out="$(git clang-format --diff --extensions cpp,h "$base" -- 2>&1)"
case "$out" in
  "no modified files to format" | "clang-format did not modify any files")
    echo "check-format: the lines changed since ${base:0:12} follow .clang-format"
    ;;
  *)
    printf '%s\n' "$out"
    echo "check-format: the lines above do not follow .clang-format; run: git clang-format $base" >&2
    exit 1
    ;;
esac
