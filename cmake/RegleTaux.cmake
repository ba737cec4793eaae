# The firm's exchange rate (the "taux" preference) is read only by core/taux_change.cpp, which holds its
# rules (a typed number, the default when it cannot convert, the documents' own variants): a screen that
# reads it by hand takes another fallback or a C-locale reading ("2650,5" read as 0).
#   cmake -DRACINE=<source folder> [-DPERMIS=<allowance list>] -P RegleTaux.cmake
# Fails listing file:line of each read. Allowed reads: cmake/TauxPermis.txt (file|text of its line|why).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
regle_exiger_racine(RegleTaux.cmake)
get_filename_component(rt_src "${RACINE}/src" ABSOLUTE)
if(NOT DEFINED PERMIS)
  set(PERMIS "${CMAKE_CURRENT_LIST_DIR}/TauxPermis.txt")
endif()
regle_permis_lire("${PERMIS}" rt_permis)

# A preference read naming the key as a literal: texte("taux"), valeur(QStringLiteral("taux")), ...
set(rt_motif "(texte|renseigne|valeur|getString|getDouble|nombre|entier|pref)[ \t]*\\([ \t]*(QStringLiteral|QLatin1String|QString::fromLatin1|QString::fromUtf8)?[ \t]*\\(?[ \t]*\"taux\"")

regle_fichiers("${rt_src}" rt_fichiers EXTENSIONS cpp h SAUF "^core/taux_change\\.cpp$"
               TOUCHANT "\"taux\"")
set(rt_fautes "")
foreach(fichier IN LISTS rt_fichiers)
  file(RELATIVE_PATH rel "${rt_src}" "${fichier}")
  regle_lire_lignes("${fichier}" "_" "_" texte lignes)
  set(numero 0)
  foreach(ligne IN LISTS lignes)
    math(EXPR numero "${numero} + 1")
    if(ligne MATCHES "^[ \t]*//")
      continue()
    endif()
    if(ligne MATCHES "${rt_motif}")
      regle_permise("${rt_permis}" "src/${rel}" "${ligne}" permis)
      if(NOT permis)
        list(APPEND rt_fautes "src/${rel}:${numero}: taux de change lu hors de tauxChange")
      endif()
    endif()
  endforeach()
endforeach()

list(LENGTH rt_fichiers n)
regle_verdict("${rt_fautes}" "Taux de change lu à la main"
              "Passer par tauxChange (core/taux_change.h) : effectif, preference ou la variante nommée du document."
              "Taux de change lu par tauxChange seul" ${n})
