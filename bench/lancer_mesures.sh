#!/usr/bin/env bash
# Runs benchmark programs one after the other, each pinned to the same cores and bounded in time, and
# keeps per program its whole output and one summary line (exit code, wall time) followed by its goal lines.
#   bench/lancer_mesures.sh [-c cœurs] [-t secondes] [-d dossier] bench_a bench_b ...
# Defaults: cores 12,13, 900 s, logs in ./mesures. Run from the worktree root, after the measuring build.
set -u
coeurs=12,13 limite=900 journaux=mesures
while getopts c:t:d: o; do
  case $o in c) coeurs=$OPTARG ;; t) limite=$OPTARG ;; d) journaux=$OPTARG ;; *) exit 2 ;; esac
done
shift $((OPTIND - 1))
mkdir -p "$journaux"
for nom in "$@"; do
  prog=build-bench/bench/$nom
  [ -x "$prog" ] || { echo "$nom : introuvable" | tee -a "$journaux/resume.txt"; continue; }
  n=1
  while [ -e "$journaux/$nom.$n.log" ]; do n=$((n + 1)); done
  log=$journaux/$nom.$n.log
  debut=$(date +%s.%N)
  timeout -k 30 "$limite" taskset -c "$coeurs" "$prog" >"$log" 2>&1
  rc=$?
  duree=$(echo "$(date +%s.%N) - $debut" | bc)
  [ $rc -eq 124 ] && echo "(arrêté après $limite s)" >>"$log"
  {
    printf '== %s passe %d  sortie %d  %.1f s  %s  charge %s\n' "$nom" "$n" "$rc" "$duree" "$(date +%H:%M:%S)" \
      "$(cut -d' ' -f1 /proc/loadavg)"
    grep -aiE 'objectif|but |but<|MANQU|goal|OK$|erreur' "$log" | head -40 | sed 's/^/   /'
  } >>"$journaux/resume.txt"
done
