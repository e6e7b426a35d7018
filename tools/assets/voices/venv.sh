# shellcheck shell=bash
# Sourced by make-assets and check-voices: makes (once) a Python venv with the packages of
# a requirements file under the user's cache folder, never in the checkout, and prints its path.
# usage: venv=$(lettrino_venv NAME REQUIREMENTS)
lettrino_venv() {
  local name=$1 requirements=$2
  local venv=${XDG_CACHE_HOME:-$HOME/.cache}/lettrino-assets/$name
  if [ ! -x "$venv/bin/python" ] || ! cmp -s "$requirements" "$venv/requirements.txt"; then
    echo "$(basename "$0"): preparing $venv" >&2
    /usr/bin/python3 -m venv "$venv" >&2
    "$venv/bin/pip" install -q -r "$requirements" >&2
    cp "$requirements" "$venv/requirements.txt"
  fi
  echo "$venv"
}
