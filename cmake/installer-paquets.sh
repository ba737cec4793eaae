#!/usr/bin/env bash
# Installs the Debian packages the build needs; does nothing when they are all there.
#   installer-paquets.sh [--fuzz] [DOSSIER]   DOSSIER keeps a mark of the last complete check
# --fuzz adds paquets-fuzz.txt, what the fuzz targets' build needs besides (clang, outils/fuzz).
# Runs at every start of ./lancer: while neither the lists nor the system's packages changed since
# that mark there is nothing to ask, otherwise one dpkg query covers the whole list.
set -euo pipefail
ici="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
listes=("$ici/paquets-debian.txt")
nom_marque=.paquets-verifies
if [ "${1:-}" = --fuzz ]; then
  listes+=("$ici/paquets-fuzz.txt")
  nom_marque=.paquets-verifies-fuzz
  shift
fi
marque="${1:+$1/$nom_marque}"
etat_dpkg=/var/lib/dpkg/status
if [ -n "$marque" ] && [ "$marque" -nt "$etat_dpkg" ]; then
  a_jour=1
  for l in "${listes[@]}"; do [ "$marque" -nt "$l" ] || a_jour=0; done
  [ $a_jour = 0 ] || exit 0
fi
paquets=()
while read -r p _; do
  [[ -z "$p" || "$p" == \#* ]] || paquets+=("$p")
done < <(cat "${listes[@]}")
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
