# A date or time format is written once, in core/formats_date.h, named for what it is for: a format
# typed anywhere else drifts ("yyyy-MM-dd H:m:s" printed "9:5:3" on documents).
#   cmake -DRACINE=<source folder> -P RegleDates.cmake
# Fails listing file:line of each format string found in code outside that module: any text holding
# a run only formats hold (yyyy, dd/MM, HH:mm, hh:mm, H:m, ...), and on a line that formats or reads a
# date, any text made of format letters alone ("MM", "d MMM").
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
regle_exiger_racine(RegleDates.cmake)
get_filename_component(rd_src "${RACINE}/src" ABSOLUTE)

set(rd_fort "yyyy|yyMM|MMyy|dd/MM|MM/yy|dd-MM|MM-dd|ddMM|MMdd|HH:?mm|hh:?mm|H:m|h:m|mm:ss|MMMM|dddd")
set(rd_appel "(toString|fromString|setDisplayFormat|toDate|toTime|toDateTime|dateFormat|timeFormat)[ \t]*\\(")
set(rd_lettres "^\"[dMyHhmszt:/ ._'-]*(dd|MM|yy|HH|hh|mm|ss)[dMyHhmszt:/ ._'-]*\"$")
# A text, a character, or a comment to the end of the line: taken in this order from the left, a
# quote inside a comment or a // inside a text is never taken for what it is not.
set(rd_jeton "\"([^\"\\\\]|\\\\.)*\"|'([^'\\\\]|\\\\.)*'|//.*$")

regle_fichiers("${rd_src}" rd_fichiers EXTENSIONS cpp h SAUF "^core/formats_date\\.(h|cpp)$"
               TOUCHANT "\"[^\"]*(${rd_fort}|dd|MM|yy|HH|hh)")
set(rd_fautes "")
foreach(fichier IN LISTS rd_fichiers)
  file(RELATIVE_PATH rel "${rd_src}" "${fichier}")
  regle_lire_lignes("${fichier}" "_" "_" texte lignes)
  set(numero 0)
  foreach(ligne IN LISTS lignes)
    math(EXPR numero "${numero} + 1")
    if(ligne MATCHES "^[ \t]*(//|/?\\*)" OR NOT ligne MATCHES "\"")
      continue()
    endif()
    string(REGEX MATCHALL "${rd_jeton}" jetons "${ligne}")
    foreach(j IN LISTS jetons)
      if(NOT j MATCHES "^\"")
        continue()
      endif()
      if(j MATCHES "${rd_fort}" OR (j MATCHES "${rd_lettres}" AND ligne MATCHES "${rd_appel}"))
        list(APPEND rd_fautes "src/${rel}:${numero}: format de date écrit hors de formatsDate : ${j}")
      endif()
    endforeach()
  endforeach()
endforeach()

list(REMOVE_DUPLICATES rd_fautes)
list(LENGTH rd_fichiers n)
regle_verdict("${rd_fautes}" "Formats de date écrits à la main"
              "Prendre le format nommé de formatsDate (core/formats_date.h), ou l'y ajouter sous le nom de son usage."
              "Formats de date pris dans formatsDate" ${n})
