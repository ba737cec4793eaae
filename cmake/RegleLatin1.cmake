# A QLatin1String, QLatin1StringView or QLatin1Char built from a literal holding a letter beyond
# ASCII reads the source's UTF-8 bytes one by one ("é" becomes "Ã©"): a comparison with it never
# matches. Such texts are QStringLiteral.
#   cmake -DRACINE=<source folder> -P RegleLatin1.cmake
# Fails listing file:line of each one.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
regle_exiger_racine(RegleLatin1.cmake)
get_filename_component(rl1_src "${RACINE}/src" ABSOLUTE)

regle_fichiers("${rl1_src}" rl1_fichiers)
set(rl1_fautes "")
foreach(fichier IN LISTS rl1_fichiers)
  file(STRINGS "${fichier}" lignes ENCODING UTF-8 REGEX "QLatin1(String|StringView|Char)")
  if(NOT lignes)
    continue()
  endif()
  regle_lire_lignes("${fichier}" "_" "_" texte toutes)
  file(RELATIVE_PATH rel "${rl1_src}" "${fichier}")
  set(numero 0)
  foreach(ligne IN LISTS toutes)
    math(EXPR numero "${numero} + 1")
    if(ligne MATCHES "^[ \t]*(//|\\*)")
      continue()
    endif()
    string(REGEX MATCHALL "QLatin1(String|StringView|Char) *\\((\"([^\"\\\\]|\\\\.)*\"|'([^'\\\\]|\\\\.)*')" appels "${ligne}")
    foreach(appel IN LISTS appels)
      # What is left once every printable ASCII character is taken out: a letter beyond ASCII.
      string(REGEX REPLACE "[ -~\t]" "" reste "${appel}")
      if(NOT reste STREQUAL "")
        list(APPEND rl1_fautes "src/${rel}:${numero}: texte non ASCII en Latin-1 : QStringLiteral")
      endif()
    endforeach()
  endforeach()
endforeach()

list(REMOVE_DUPLICATES rl1_fautes)
list(LENGTH rl1_fichiers n)
regle_verdict("${rl1_fautes}" "Textes non ASCII lus en Latin-1" "" "Textes Latin-1 en ASCII" ${n})
