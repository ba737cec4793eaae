# Shows that RegleCercles.cmake holds: a screen that includes its sheet, a sheet that tells it back
# through a header of its own, a file that includes its own header and two folders that include each
# other pass; each circle inside one folder, planted alone in that tree, fails naming both files.
#   cmake -DDOSSIER=<scratch folder> -P RegleCerclesEssai.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
set(essai_rc "${CMAKE_CURRENT_LIST_DIR}/RegleCercles.cmake")
if(NOT DOSSIER)
  message(FATAL_ERROR "DOSSIER manquant")
endif()
set(racine "${DOSSIER}/arbre_cercles")

function(essai_rc_verifier attendu_ok motif)
  regle_essai_verifier("${essai_rc}" ${attendu_ok} "${motif}" DEFINITIONS "RACINE=${racine}"
                       SAIN "Arbre sans cercle refusé" FAUTIF "Cercle d'inclusions accepté")
endfunction()

function(essai_rc_arbre_sain)
  file(REMOVE_RECURSE "${racine}")
  file(WRITE "${racine}/src/ventes/ecran.h" "#pragma once\n#include <QWidget>\n")
  file(WRITE "${racine}/src/ventes/ecran.cpp"
       "#include \"ventes/ecran.h\"\n\n#include \"ventes/feuille.h\"\n#include \"stock/mouvement.h\"\n")
  file(WRITE "${racine}/src/ventes/feuille.h" "#pragma once\n#include \"ventes/retour_feuille.h\"\n")
  file(WRITE "${racine}/src/ventes/feuille.cpp"
       "#include \"ventes/feuille.h\"\n// #include \"ventes/ecran.h\" is only read by people\n")
  file(WRITE "${racine}/src/ventes/retour_feuille.h" "#pragma once\nstruct RetourFeuille {}\;\n")
  # Folders that include each other are the layers' rule's business, not this one's.
  file(WRITE "${racine}/src/stock/mouvement.h" "#pragma once\n")
  file(WRITE "${racine}/src/stock/mouvement.cpp" "#include \"stock/mouvement.h\"\n#include \"ventes/ecran.h\"\n")
  file(WRITE "${racine}/src/outils/a.h" "#pragma once\n")
  file(WRITE "${racine}/src/outils/a.cpp" "#include \"outils/b.h\"\n")
  file(WRITE "${racine}/src/outils/b.h" "#pragma once\n")
endfunction()

essai_rc_arbre_sain()
essai_rc_verifier(TRUE "")

set(cas
    # The sheet includes the screen that opens it.
    "src/ventes/feuille.cpp@#include \"ventes/feuille.h\"\\n\\n#include \"ventes/ecran.h\"\\n@src/ventes/ecran.cpp:3 inclut ventes/feuille.h, src/ventes/feuille.cpp:3 inclut ventes/ecran.h"
    # Two headers that include each other.
    "src/ventes/retour_feuille.h@#pragma once\\n#include \"ventes/feuille.h\"\\n@src/ventes/feuille.h:2 inclut ventes/retour_feuille.h, src/ventes/retour_feuille.h:2 inclut ventes/feuille.h"
    # An include written beside the file, without its folder.
    "src/outils/b.cpp@#include \"a.h\"\\n@src/outils/a.cpp:1 inclut outils/b.h, src/outils/b.cpp:1 inclut a.h"
    # A module of a sector folder with only a header on one side.
    "src/secteurs/hotel/x.h@#include \"secteurs/hotel/y.h\"\\n@src/secteurs/hotel/x.h:1 inclut secteurs/hotel/y.h, src/secteurs/hotel/y.cpp:1 inclut secteurs/hotel/x.h")
function(essai_rc_arbre_hotel)
  essai_rc_arbre_sain()
  file(WRITE "${racine}/src/secteurs/hotel/y.h" "#pragma once\n")
  file(WRITE "${racine}/src/secteurs/hotel/y.cpp" "#include \"secteurs/hotel/x.h\"\n")
endfunction()
list(POP_BACK cas cas_hotel)
regle_essai_cas(RACINE "${racine}" PREPARER essai_rc_arbre_sain VERIFIER essai_rc_verifier SEPARATEUR "@" CAS ${cas})
regle_essai_cas(RACINE "${racine}" PREPARER essai_rc_arbre_hotel VERIFIER essai_rc_verifier SEPARATEUR "@"
                CAS ${cas_hotel})
message(STATUS "Cercles d'inclusions : l'arbre sain passe, chaque cercle est nommé par ses deux fichiers")
