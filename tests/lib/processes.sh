# shellcheck shell=bash
# Processes of a test or benchmark run.

# A process that still runs (a zombie has ended and only waits to be reaped).
running() { # PID
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null || true)
  [ -n "$state" ] && [ "${state:0:1}" != Z ]
}

# CPU ticks (user + system) of a process so far.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# The program's window, waited for up to 30 s: a loaded machine can take seconds to start
# it. When PID (the program) ends first, fails at once with the lines of ERROR_LOG.
program_window() { # [PID ERROR_LOG]
  local id="" deadline=$((SECONDS + 30))
  while [ "$SECONDS" -lt "$deadline" ]; do
    id=$(xdotool search --name '^Lettrino$' 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    if [ -n "${1:-}" ] && ! kill -0 "$1" 2>/dev/null; then
      echo "the program ended before its window appeared: $(tail -n 5 "${2:-/dev/null}" 2>/dev/null)" >&2
      return 1
    fi
    sleep 0.05
  done
  echo "the window did not appear within 30 s" >&2
  return 1
}
