# The schema is made by the numbered steps and the runner in src/core/schema only: a screen or service
# that creates or alters a table or an index at run time gives a table columns that depend on which
# screens a firm opened, and races the schema worker for the file ("vtable constructor failed").
# Elsewhere no file holds CREATE TABLE / INDEX / TRIGGER / VIEW, ALTER TABLE or DROP TABLE / INDEX /
# TRIGGER / VIEW, in any case, across joined literals ("ALTER " "TABLE", "CREATE ") + QStringLiteral("INDEX"),
# nor calls the steps' own helpers (creerTableSchema, ajouterColonneSchema, creerIndexSchema...).
#   cmake -DRACINE=<source folder> [-DPERMIS=<allowance list>] -P RegleSchema.cmake
# Fails listing file:line of each. Allowed: cmake/SchemaHorsEtapesPermis.txt (file|text of its line|why).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
regle_exiger_racine(RegleSchema.cmake)
get_filename_component(rs_src "${RACINE}/src" ABSOLUTE)
if(NOT DEFINED PERMIS)
  set(PERMIS "${CMAKE_CURRENT_LIST_DIR}/SchemaHorsEtapesPermis.txt")
endif()
regle_permis_lire("${PERMIS}" rs_permis)

set(rs_blanc "[ \t\r\n]+")
set(rs_ddl "(CREATE${rs_blanc}((UNIQUE|VIRTUAL|TEMP|TEMPORARY)${rs_blanc})?(TABLE|INDEX|TRIGGER|VIEW)|ALTER${rs_blanc}TABLE|DROP${rs_blanc}(TABLE|INDEX|TRIGGER|VIEW))([^A-Z0-9_]|$)")
set(rs_outils "(^|[^A-Za-z0-9_])(creerTableSchema|creerTablesSchema|ajouterColonneSchema|ajouterColonnesSchema|creerIndexSchema|creerIndexesSchema|addColumnIfNotExists|createTableIfNotExists)[ \t]*\\(")

regle_fichiers("${rs_src}" rs_fichiers EXTENSIONS cpp h SAUF "^core/schema/")
set(rs_fautes "")
foreach(fichier IN LISTS rs_fichiers)
  file(RELATIVE_PATH rel "${rs_src}" "${fichier}")
  regle_lire_lignes("${fichier}" "_" "_" texte lignes)
  regle_sql_joint("${texte}" haut)
  # Each statement found, at the line of its first word; one fault a line.
  regle_occurrences("${haut}" "${lignes}" "${rs_ddl}" numeros trouves)
  set(vus "")
  foreach(numero trouve IN ZIP_LISTS numeros trouves)
    if(numero IN_LIST vus)
      continue()
    endif()
    list(APPEND vus ${numero})
    math(EXPR rang "${numero} - 1")
    list(GET lignes ${rang} ligne)
    regle_permise("${rs_permis}" "src/${rel}" "${ligne}" permis)
    if(NOT permis)
      string(REGEX REPLACE "[^A-Z]+$" "" mots "${trouve}")
      string(REGEX REPLACE "[ \t\r\n]+" " " mots "${mots}")
      list(APPEND rs_fautes "src/${rel}:${numero}: « ${mots} » hors des étapes du schéma")
    endif()
  endforeach()
  set(numero 0)
  foreach(ligne IN LISTS lignes)
    math(EXPR numero "${numero} + 1")
    if(ligne MATCHES "^[ \t]*//" OR NOT ligne MATCHES "${rs_outils}")
      continue()
    endif()
    regle_permise("${rs_permis}" "src/${rel}" "${ligne}" permis)
    if(NOT permis)
      list(APPEND rs_fautes "src/${rel}:${numero}: « ${CMAKE_MATCH_2} » hors des étapes du schéma")
    endif()
  endforeach()
endforeach()

list(LENGTH rs_fichiers n)
regle_verdict("${rs_fautes}" "Schéma modifié hors de src/core/schema"
              "En faire une étape numérotée (src/core/schema/etape_N.cpp) que le migrateur exécute."
              "Schéma fait par ses seules étapes" ${n})
