#!/usr/bin/env bash
# Installs the Debian packages the build needs; does nothing when they are all there.
# Runs at every start of ./lancer, so the check stays at one dpkg query and no other process.
set -euo pipefail
ici="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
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
[ ${#manquants[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installation des paquets manquants : ${manquants[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${manquants[@]}"
