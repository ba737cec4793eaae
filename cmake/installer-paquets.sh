#!/usr/bin/env bash
# Installs the Debian packages the build needs; does nothing when they are all there.
#   installer-paquets.sh [DOSSIER]   DOSSIER keeps a mark of the last complete check
# Runs at every start of ./lancer: while neither the list nor the system's packages changed since
# that mark there is nothing to ask, otherwise one dpkg query covers the whole list.
set -euo pipefail
ici="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
marque="${1:+$1/.paquets-verifies}"
etat_dpkg=/var/lib/dpkg/status
if [ -n "$marque" ] && [ "$marque" -nt "$ici/paquets-debian.txt" ] && [ "$marque" -nt "$etat_dpkg" ]; then
  exit 0
fi
paquets=()
while read -r p _; do
  [[ -z "$p" || "$p" == \#* ]] || paquets+=("$p")
done <"$ici/paquets-debian.txt"
declare -A installe=()
# dpkg-query fails when it does not know a package: that one is simply missing.
while read -r p etat; do
  if [ "$etat" = "install ok installed" ]; then installe[$p]=1; fi
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${paquets[@]}" 2>/dev/null || true)
manquants=()
for p in "${paquets[@]}"; do
  [ -n "${installe[$p]:-}" ] || manquants+=("$p")
done
if [ ${#manquants[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installation des paquets manquants : ${manquants[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${manquants[@]}"
fi
if [ -n "$marque" ]; then
  mkdir -p "$1"
  touch "$marque"
fi
