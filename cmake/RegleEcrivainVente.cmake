# A closed sale's consultation, consumption and client rows are written by one writer
# (src/vente/ecriture_vente.*), the till and the checkout telling it their differences as
# rules: a second copy drifts from it (a consultation priced from the dollar field alone, paid in full
# read from a double's ==). Elsewhere no file may define
#   - a struct, class or alias of the sale's inputs, amounts or result per path (SaisieCaisse,
#     MontantsFinalisation, ResultatTill...),
#   - a function of the writer's names: ecrireConsultation*, ecrirePatient*, consommerPanier*,
#     tenirCompteClient*, fichePatient*, ligneConsultation*.
# And the count a sale screen shows, `lireNombreVentes`, is one function (src/core/comptage_ventes.*)
# that each screen gives what it counts: no file defines or declares another.
# The writes themselves are not read here: the device's connection refuses, in test builds, any write
# of ventes, clients, journaliers or patients outside its owners' scopes (src/core/proprietaires.h),
# whatever the SQL's spelling.
#   cmake -DRACINE=<source folder> -P RegleEcrivainVente.cmake
# Fails listing file:line of each.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
regle_exiger_racine(RegleEcrivainVente.cmake)
get_filename_component(rev_src "${RACINE}/src" ABSOLUTE)

set(rev_types "(struct|class|using)[ \t]+((Saisie|Preferences|Montants|Resultat)(Caisse|Finalisation|Till|Checkout))([^A-Za-z0-9_]|$)")
set(rev_noms "ecrireConsultation|ecrirePatient|consommerPanier|tenirCompteClient|fichePatient|ligneConsultation")
# A declaration or a definition: a type, then the name (not reached through a namespace or an object).
set(rev_fonction "^[ \t]*[A-Za-z_][A-Za-z0-9_:<>, \t*&]*[ \t*&]((${rev_noms})[A-Za-z0-9_]*)[ \t]*\\(")
set(rev_compte "^[ \t]*[A-Za-z_][A-Za-z0-9_:<>, \t*&]*[ \t*&:](lireNombreVentes)[ \t]*\\(")
set(rev_pas_un_type "^[ \t]*(return|co_return|co_await|co_yield|else|throw|case|delete|new)[ \t]")

regle_fichiers("${rev_src}" rev_fichiers EXTENSIONS cpp h)
set(rev_fautes "")
foreach(fichier IN LISTS rev_fichiers)
  file(RELATIVE_PATH rel "${rev_src}" "${fichier}")
  set(ecrivain FALSE)
  set(compteur FALSE)
  if(rel MATCHES "^vente/ecriture_vente\\.(h|cpp)$")
    set(ecrivain TRUE)
  elseif(rel MATCHES "^core/comptage_ventes\\.(h|cpp)$")
    set(compteur TRUE)
  endif()
  file(STRINGS "${fichier}" touche REGEX "(${rev_noms}|Saisie|Preferences|Montants|Resultat|lireNombreVentes)"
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
      list(APPEND rev_fautes "src/${rel}:${numero}: « lireNombreVentes » hors de ComptageVentes")
    elseif(ecrivain)
      continue()
    elseif(ligne MATCHES "${rev_types}")
      list(APPEND rev_fautes "src/${rel}:${numero}: type de vente « ${CMAKE_MATCH_2} » propre à un chemin")
    elseif(ligne MATCHES "${rev_fonction}")
      list(APPEND rev_fautes "src/${rel}:${numero}: « ${CMAKE_MATCH_1} » hors de l'écrivain de vente")
    endif()
  endforeach()
endforeach()

list(LENGTH rev_fichiers n)
regle_verdict("${rev_fautes}" "Écriture de vente dédoublée"
              "Passer par ecritureVente (vente/ecriture_vente.h), une différence de chemin y devenant une règle."
              "Lignes de vente écrites par un seul écrivain" ${n})
