# Two modules of one folder under src/ (a module: a .h/.cpp pair) never include each other's headers:
# a sheet reports to the screen that opens it by a signal or a callback, not by including it, and a
# type both need stands in a small header of its own. Such a circle welds the pair into one piece
# that neither can be built, read or tested without.
#   cmake -DRACINE=<source folder> -P RegleCercles.cmake
# Fails naming, for each pair, a file of each side with the line of its include.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
regle_exiger_racine(RegleCercles.cmake)
get_filename_component(rc_src "${RACINE}/src" ABSOLUTE)

regle_fichiers("${rc_src}" rc_fichiers EXTENSIONS h cpp)
# Each include of a header of another module of the same folder is an edge "module|module"; the
# first include seen for an edge is kept in the variable rc_lieu.<from>.<to> ("file:line includes").
set(rc_aretes "")
foreach(fichier IN LISTS rc_fichiers)
  file(RELATIVE_PATH rel "${rc_src}" "${fichier}")
  string(REGEX REPLACE "\\.[^./]+$" "" module "${rel}")
  get_filename_component(dossier "${rel}" DIRECTORY)
  regle_inclusions("${fichier}" "${rc_src}")
  set(i 0)
  foreach(cible IN LISTS regle_cibles)
    list(GET regle_rangs ${i} rang)
    list(GET regle_inclus ${i} inclus)
    math(EXPR i "${i} + 1")
    if(NOT EXISTS "${rc_src}/${cible}")
      continue()
    endif()
    string(REGEX REPLACE "\\.[^./]+$" "" autre "${cible}")
    get_filename_component(dossier_autre "${cible}" DIRECTORY)
    if(autre STREQUAL module OR NOT dossier_autre STREQUAL dossier)
      continue()
    endif()
    if(NOT DEFINED "rc_lieu.${module}.${autre}")
      regle_ligne_inclusion("${fichier}" ${rang} numero)
      set("rc_lieu.${module}.${autre}" "src/${rel}:${numero} inclut ${inclus}")
      list(APPEND rc_aretes "${module}|${autre}")
    endif()
  endforeach()
endforeach()

set(rc_fautes "")
foreach(arete IN LISTS rc_aretes)
  string(REPLACE "|" ";" bouts "${arete}")
  list(GET bouts 0 a)
  list(GET bouts 1 b)
  if(a STRLESS b AND DEFINED "rc_lieu.${b}.${a}")
    list(APPEND rc_fautes "${rc_lieu.${a}.${b}}, ${rc_lieu.${b}.${a}}")
  endif()
endforeach()

list(LENGTH rc_fichiers n)
regle_verdict("${rc_fautes}" "Modules d'un même dossier qui s'incluent l'un l'autre"
              "La feuille rend compte à son écran par un signal ou un rappel ; un type partagé va dans un petit en-tête à lui."
              "Aucun cercle d'inclusions dans un dossier" ${n})
