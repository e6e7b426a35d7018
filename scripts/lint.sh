#!/usr/bin/env bash
# Lints every shell and Python script of the checkout: shellcheck (every finding, notes
# included, fails) and pyflakes3. A script is a *.sh or *.py file, or a file whose first
# line names sh, bash or python. Build folders and .git are left out. The `lint` test runs
# this; so can anyone before a commit.
# Usage: scripts/lint.sh [SOURCE_DIR]
set -euo pipefail
here=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$here"

for tool in shellcheck pyflakes3; do
  command -v "$tool" >/dev/null || { echo "lint: needs $tool (scripts/setup.sh installs it)" >&2; exit 1; }
done

shell=()
python=()
while IFS= read -r -d '' file; do
  file=${file#./}
  case $file in
    *.sh) shell+=("$file"); continue ;;
    *.py) python+=("$file"); continue ;;
  esac
  first=$(head -c 128 "$file" | head -n 1 | tr -d '\0')
  case $first in
    '#!'*python*) python+=("$file") ;;
    '#!'*/sh | '#!'*/bash | '#!'*' sh' | '#!'*' bash' | '#!'*/sh' '* | '#!'*/bash' '*) shell+=("$file") ;;
  esac
done < <(find . \( -name .git -o -name 'build' -o -name 'build-*' \) -prune -o -type f -print0 | sort -z)

status=0
# .shellcheckrc at the top: sourced files are followed from the folder of the script.
echo "lint: shellcheck over ${#shell[@]} shell scripts"
shellcheck "${shell[@]}" || status=1
echo "lint: pyflakes3 over ${#python[@]} Python scripts"
pyflakes3 "${python[@]}" || status=1
[ "$status" -eq 0 ] && echo "lint: clean"
exit "$status"
