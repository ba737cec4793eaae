# A closed sale's consultation, consumption and client rows are written by one writer
# (src/caisse/finalisation_commune.*), the till and the checkout telling it their differences as
# rules: a second copy drifts from it (a consultation priced from the dollar field alone, paid in full
# read from a double's ==). Elsewhere no file may define
#   - a struct, class or alias of the sale's inputs, amounts or result per path (SaisieCaisse,
#     MontantsFinalisation, ResultatTill...),
#   - a function of the writer's names: ecrireConsultation*, ecrirePatient*, consommerPanier*,
#     tenirCompteClient*, fichePatient*, ligneConsultation*.
# And the count a sale screen shows, `_getSalesCount`, is one function (src/core/comptage_ventes.*)
# that each screen gives what it counts: no file defines or declares another.
# Whatever a type or a function is called, the writes themselves stay in the writer: no other file closes
# a basket (an UPDATE of ventes whose WHERE picks the open lines, status 3), writes a sale's "Remise"
# line, or, beside such a closing, inserts the sale's clients, journaliers or patients rows. Allowed:
# cmake/EcrivainVentePermis.txt (file|text of its line|why).
#   cmake -DRACINE=<source folder> -P RegleEcrivainVente.cmake
# Fails listing file:line of each.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
regle_exiger_racine(RegleEcrivainVente.cmake)
get_filename_component(rev_src "${RACINE}/src" ABSOLUTE)
if(NOT DEFINED PERMIS)
  set(PERMIS "${CMAKE_CURRENT_LIST_DIR}/EcrivainVentePermis.txt")
endif()
regle_permis_lire("${PERMIS}" rev_permis)

set(rev_types "(struct|class|using)[ \t]+((Saisie|Preferences|Montants|Resultat)(Caisse|Finalisation|Till|Checkout))([^A-Za-z0-9_]|$)")
set(rev_noms "ecrireConsultation|ecrirePatient|consommerPanier|tenirCompteClient|fichePatient|ligneConsultation")
# A declaration or a definition: a type, then the name (not reached through a namespace or an object).
set(rev_fonction "^[ \t]*[A-Za-z_][A-Za-z0-9_:<>, \t*&]*[ \t*&]((${rev_noms})[A-Za-z0-9_]*)[ \t]*\\(")
set(rev_compte "^[ \t]*[A-Za-z_][A-Za-z0-9_:<>, \t*&]*[ \t*&:](_getSalesCount)[ \t]*\\(")
set(rev_pas_un_type "^[ \t]*(return|co_return|co_await|co_yield|else|throw|case|delete|new)[ \t]")

regle_fichiers("${rev_src}" rev_fichiers EXTENSIONS cpp h)
set(rev_fautes "")
foreach(fichier IN LISTS rev_fichiers)
  file(RELATIVE_PATH rel "${rev_src}" "${fichier}")
  set(ecrivain FALSE)
  set(compteur FALSE)
  if(rel MATCHES "^caisse/finalisation_commune\\.(h|cpp)$")
    set(ecrivain TRUE)
  elseif(rel MATCHES "^core/comptage_ventes\\.(h|cpp)$")
    set(compteur TRUE)
  endif()
  file(STRINGS "${fichier}" touche REGEX "(${rev_noms}|Saisie|Preferences|Montants|Resultat|_getSalesCount)"
       LIMIT_COUNT 1)
  if(NOT touche)
    continue()
  endif()
  regle_lire_lignes("${fichier}" "_" "_" texte lignes)
  set(numero 0)
  foreach(ligne IN LISTS lignes)
    math(EXPR numero "${numero} + 1")
    if(ligne MATCHES "^[ \t]*//" OR ligne MATCHES "${rev_pas_un_type}")
      continue()
    endif()
    if(NOT compteur AND ligne MATCHES "${rev_compte}")
      list(APPEND rev_fautes "src/${rel}:${numero}: « _getSalesCount » hors de ComptageVentes")
    elseif(ecrivain)
      continue()
    elseif(ligne MATCHES "${rev_types}")
      list(APPEND rev_fautes "src/${rel}:${numero}: type de vente « ${CMAKE_MATCH_2} » propre à un chemin")
    elseif(ligne MATCHES "${rev_fonction}")
      list(APPEND rev_fautes "src/${rel}:${numero}: « ${CMAKE_MATCH_1} » hors de l'écrivain de vente")
    endif()
  endforeach()
endforeach()

# The writes, read on the upper-cased text with joined literals (the line breaks kept).
set(rev_blanc "[ \t\r\n]")
set(rev_cloture "UPDATE${rev_blanc}+VENTES${rev_blanc}+SET${rev_blanc}+([^;\"]*[ ,])?STATUS${rev_blanc}*=[^;\"]*(\"[^;\"]*)?WHERE[^;\"]*STATUS${rev_blanc}*=${rev_blanc}*('?3'?([^0-9]|$)|\\?)")
set(rev_remise "\"(PRODUIT|NATURE)\"${rev_blanc}*,${rev_blanc}*(QSTRINGLITERAL\\()?\"REMISE\"")
set(rev_lignes_vente "(INSERT|INSERER)${rev_blanc}*\\([^;]*\"(CLIENTS|JOURNALIERS|PATIENTS)\"")
set(rev_motifs rev_cloture rev_remise)
set(rev_noms "clôture du panier" "ligne « Remise » d'une vente")
regle_fichiers("${rev_src}" rev_ecritures EXTENSIONS cpp SAUF "^caisse/finalisation_commune\\.cpp$"
               TOUCHANT "([Vv][Ee][Nn][Tt][Ee][Ss]|Remise)")
foreach(fichier IN LISTS rev_ecritures)
  file(RELATIVE_PATH rel "${rev_src}" "${fichier}")
  regle_lire_lignes("${fichier}" "_" "_" texte lignes)
  regle_sql_joint("${texte}" haut)
  set(trouves "")
  foreach(motif nom IN ZIP_LISTS rev_motifs rev_noms)
    regle_occurrences("${haut}" "${lignes}" "${${motif}}" numeros _)
    foreach(numero IN LISTS numeros)
      math(EXPR rang "${numero} - 1")
      list(GET lignes ${rang} ligne)
      list(APPEND trouves "${numero}")
      regle_permise("${rev_permis}" "src/${rel}" "${ligne}" permis)
      if(NOT permis)
        list(APPEND rev_fautes "src/${rel}:${numero}: ${nom} hors de l'écrivain de vente")
      endif()
    endforeach()
  endforeach()
  # Beside a closing, the sale's other rows are the writer's too.
  if(trouves)
    set(numero 0)
    foreach(ligne IN LISTS lignes)
      math(EXPR numero "${numero} + 1")
      string(TOUPPER "${ligne}" l)
      if(l MATCHES "^[ \t]*//" OR NOT l MATCHES "${rev_lignes_vente}")
        continue()
      endif()
      string(TOLOWER "${CMAKE_MATCH_2}" table)
      regle_permise("${rev_permis}" "src/${rel}" "${ligne}" permis)
      if(NOT permis)
        list(APPEND rev_fautes "src/${rel}:${numero}: ligne « ${table} » d'une vente hors de l'écrivain de vente")
      endif()
    endforeach()
  endif()
endforeach()

list(LENGTH rev_fichiers n)
regle_verdict("${rev_fautes}" "Écriture de vente dédoublée"
              "Passer par ecritureVente (caisse/finalisation_commune.h), une différence de chemin y devenant une règle."
              "Lignes de vente écrites par un seul écrivain" ${n})
