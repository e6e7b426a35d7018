#!/usr/bin/env bash
# What installing each package brings onto a clean Debian 12: a minimal root made with
# debootstrap --variant=minbase in a temporary folder, then apt-get install --simulate of
# lettrino, of lettrino-parents and, measured the same way, of the peers KLettres (klettres)
# and GCompris (gcompris-qt, its name in Debian 12), once with Depends only and once with
# Recommends as apt installs them by default. For each: the packages apt would install
# (the one asked for among them) and the sum of their Installed-Size, and for ours the
# share of our own packages. Nothing is installed; the root is removed at the end.
# Usage: bench/package_footprint.sh [BUILD_DIR]   (as root; makes the packages with cpack)
# FOOTPRINT_ROOT=DIR reuses (or keeps) a root made by an earlier run; FOOTPRINT_MIRROR
# names the Debian mirror (default: deb.debian.org, which the package cache answers for).
set -euo pipefail
build=$(cd "${1:-${LETTRINO_BUILD:-build}}" && pwd)
mirror=${FOOTPRINT_MIRROR:-http://deb.debian.org/debian}
[ "$(id -u)" -eq 0 ] || { echo "debootstrap and chroot need root" >&2; exit 1; }
for tool in debootstrap cpack dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/setup.sh --bench installs it)" >&2; exit 1; }
done
[ -f "$build/CPackConfig.cmake" ] || { echo "no $build/CPackConfig.cmake: configure and build first" >&2; exit 1; }

work=$(mktemp -d /tmp/lettrino-footprint.XXXXXX)
root=${FOOTPRINT_ROOT:-$work/root}
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  { tail -n 5 "$work/cpack.log" >&2; exit 1; }

if [ ! -x "$root/usr/bin/apt-get" ]; then
  echo "footprint: debootstrap --variant=minbase bookworm into $root" >&2
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -n 5 "$work/debootstrap.log" >&2; exit 1; }
fi
# The same suites as an installed Debian 12: the release, its updates and security.
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb ${mirror%/debian}/debian-security bookworm-security main
EOF
cp /etc/resolv.conf "$root/etc/resolv.conf"
chroot "$root" apt-get update -q >"$work/update.log" 2>&1 || { tail -n 5 "$work/update.log" >&2; exit 1; }
rm -rf "$root/tmp/footprint"
mkdir "$root/tmp/footprint"
cp "$work"/pkg/*.deb "$root/tmp/footprint/"
own_debs=("$root"/tmp/footprint/*.deb)

# The packages apt would install for ARGS, one "name version" a line.
simulate() { # RECOMMENDS(true|false) ARGS...
  local recommends=$1
  shift
  # shellcheck disable=SC2016  # $0 and $@ are the inner shell's: the setting, then the packages
  chroot "$root" sh -c 'cd /tmp/footprint && apt-get install --simulate -q -o APT::Install-Recommends="$0" "$@"' \
    "$recommends" "$@" >"$work/simulate.log" 2>&1 || { tail -n 5 "$work/simulate.log" >&2; exit 1; }
  sed -n 's/^Inst \([^ ]*\) (\([^ ]*\) .*/\1 \2/p' "$work/simulate.log"
}

# Installed-Size (KiB) of packages given as "name version" lines: ours from their .deb files,
# the archive's from apt-cache.
kib_of() {
  local name version deb total=0 archive=()
  while read -r name version; do
    deb=""
    for f in "${own_debs[@]}"; do
      [[ $(basename "$f") == "${name}_${version}_"* ]] && deb=$f
    done
    if [ -n "$deb" ]; then
      total=$((total + $(dpkg-deb -f "$deb" Installed-Size)))
    else
      archive+=("$name=$version")
    fi
  done
  if ((${#archive[@]})); then
    total=$((total + $(chroot "$root" apt-cache show --no-all-versions "${archive[@]}" |
      awk '/^Installed-Size:/ { s += $2 } END { print s + 0 }')))
  fi
  echo "$total"
}
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

row() { # LABEL ARGS...
  local label=$1 recommends list n kib ours cells=()
  shift
  for recommends in false true; do
    list=$(simulate "$recommends" "$@")
    n=$(grep -c . <<<"$list" || true)
    kib=$(kib_of <<<"$list")
    ours=$(grep -E '^lettrino(-data|-parents)? ' <<<"$list" | kib_of || true)
    if [ "$ours" -gt 0 ]; then
      cells+=("$n packages, $(mib "$kib") MiB (ours $(mib "$ours"))")
    else
      cells+=("$n packages, $(mib "$kib") MiB")
    fi
  done
  printf '| %s | %s | %s |\n' "$label" "${cells[0]}" "${cells[1]}"
}

deb_name() { # PACKAGE: its file, as apt-get names a local one
  local f
  for f in "$root"/tmp/footprint/"$1"_*.deb; do echo "./$(basename "$f")"; done
}
lettrino=$(deb_name lettrino)
data=$(deb_name lettrino-data)
parents=$(deb_name lettrino-parents)
echo "Debian $(cat "$root/etc/debian_version") minbase root, $(date -u +%Y-%m-%d); packages apt would install, sum of their Installed-Size"
echo "| install | Depends only | with Recommends |"
echo "|---|---|---|"
row "lettrino" "$lettrino" "$data"
row "lettrino-parents (with lettrino)" "$parents" "$lettrino" "$data"
row "klettres" klettres
row "gcompris-qt" gcompris-qt
