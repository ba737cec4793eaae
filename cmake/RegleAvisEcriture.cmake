# A committed write tells the push from the write layer itself (the SQLite connection, see
# src/core/avis_ecriture.h): a domain that tells AvisEcriture by hand after its write sends the notice
# twice and keeps a list of tables the layer already knows. Only the layer's own files tell it: the
# worker connections (core/travailleur_base.cpp) and the local-network server's (succursales/server_api.cpp).
#   cmake -DRACINE=<source folder> -P RegleAvisEcriture.cmake
# Fails listing file:line of each hand-written notice.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
regle_exiger_racine(RegleAvisEcriture.cmake)
get_filename_component(rae_src "${RACINE}/src" ABSOLUTE)

set(rae_permis "core/avis_ecriture.h" "core/travailleur_base.cpp" "succursales/server_api.cpp")
set(rae_motif "AvisEcriture::(signaler|signalerTables)[ \t]*\\(")

regle_fichiers("${rae_src}" rae_fichiers EXTENSIONS cpp h)
set(rae_fautes "")
foreach(fichier IN LISTS rae_fichiers)
  file(RELATIVE_PATH rel "${rae_src}" "${fichier}")
  if(rel IN_LIST rae_permis)
    continue()
  endif()
  file(STRINGS "${fichier}" touche REGEX "AvisEcriture::" LIMIT_COUNT 1)
  if(NOT touche)
    continue()
  endif()
  regle_lignes_qui("${fichier}" "${rae_motif}" numeros textes)
  foreach(numero ligne IN ZIP_LISTS numeros textes)
    string(REGEX MATCH "${rae_motif}" _ "${ligne}")
    list(APPEND rae_fautes "src/${rel}:${numero}: AvisEcriture::${CMAKE_MATCH_1} à la main")
  endforeach()
endforeach()

list(LENGTH rae_fichiers n)
regle_verdict("${rae_fautes}" "Écritures signalées à la main"
              "La couche d'écriture les signale d'elle-même (core/avis_ecriture.h) : retirer l'appel."
              "Écritures signalées par la couche d'écriture seule" ${n})
