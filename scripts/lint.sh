#!/usr/bin/env bash
# Checks the layout of every tracked source file: C and C++ against
# .clang-format (clang-format 14), Python against black (line length 100)
# and flake8 (.flake8).  Names what differs and exits 1; `--fix` lays the
# files out first (flake8's findings are mended by hand).
set -uo pipefail
cd "$(dirname "$0")/.."
mapfile -t cfiles < <(git ls-files '*.c' '*.cc' '*.h')
mapfile -t pyfiles < <(git ls-files '*.py')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${cfiles[@]}"
  black -q -l 100 "${pyfiles[@]}"
fi
status=0
clang-format --dry-run --Werror "${cfiles[@]}" || status=1
black -q --check -l 100 "${pyfiles[@]}" || status=1
flake8 "${pyfiles[@]}" || status=1
[ $status -eq 0 ] && echo "lint: C, C++ and Python laid out as configured"
exit $status
