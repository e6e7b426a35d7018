# shellcheck shell=bash
# The private sound server, kept in the tests' shell library (start_sound_server,
# stop_sound_server); sourced by the benchmarks under this name.
# shellcheck source=../tests/lib/sound_server.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/lib/sound_server.sh"
