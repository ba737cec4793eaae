# The sectors' rule: src/secteurs/<sector>/ may include the shop, core and ui; no file of the shop
# includes a sector, and no sector includes another. The application's start-up alone includes
# each sector's entry point, src/secteurs/<sector>/raccordement_<sector>.h, to plug it in.
#   cmake -DRACINE=<source folder> -P RegleSecteurs.cmake
# Fails listing every include that breaks the rule.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
regle_exiger_racine(RegleSecteurs.cmake)
get_filename_component(regle_src "${RACINE}/src" ABSOLUTE)

# The sector a path under src/ belongs to, or empty.
function(regle_secteur_de chemin_relatif sortie)
  if(chemin_relatif MATCHES "^secteurs/([^/]+)/")
    set(${sortie} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${sortie} "" PARENT_SCOPE)
  endif()
endfunction()

regle_fichiers("${regle_src}" regle_fichiers)
set(regle_fautes "")
foreach(fichier IN LISTS regle_fichiers)
  file(RELATIVE_PATH rel "${regle_src}" "${fichier}")
  regle_secteur_de("${rel}" secteur_inclus_par)
  regle_inclusions("${fichier}" "${regle_src}")
  foreach(inclus cible_rel rang IN ZIP_LISTS regle_inclus regle_cibles regle_rangs)
    regle_secteur_de("${cible_rel}" secteur_inclus)
    if(secteur_inclus STREQUAL "" OR secteur_inclus STREQUAL secteur_inclus_par)
      continue()
    endif()
    if(secteur_inclus_par STREQUAL "" AND rel MATCHES "^app/"
       AND cible_rel STREQUAL "secteurs/${secteur_inclus}/raccordement_${secteur_inclus}.h")
      continue()
    endif()
    regle_ligne_inclusion("${fichier}" ${rang} numero)
    if(secteur_inclus_par STREQUAL "")
      set(pourquoi "la boutique n'inclut aucun secteur")
    else()
      set(pourquoi "le secteur ${secteur_inclus_par} n'inclut pas le secteur ${secteur_inclus}")
    endif()
    list(APPEND regle_fautes "src/${rel}:${numero}: ${inclus} (${pourquoi})")
  endforeach()
endforeach()

list(LENGTH regle_fichiers n)
regle_verdict("${regle_fautes}" "Règle des secteurs enfreinte"
              "Un secteur se branche sur la boutique par ses crochets, depuis son propre dossier."
              "Règle des secteurs respectée" ${n})
