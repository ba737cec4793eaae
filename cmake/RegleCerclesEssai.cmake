# Shows that RegleCercles.cmake holds: a tree whose includes all go one way passes (a screen that
# includes its sheet, a sheet that tells it back through a header of its own, folders that include
# one another in a line, a subfolder that includes its parent's headers and fills one of them); each
# circle planted alone in that tree fails naming its path: two modules, three, across folders, a
# folder and its subfolder, includes spelled beside the file or with "../".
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
  file(WRITE "${racine}/src/stock/mouvement.h" "#pragma once\n")
  file(WRITE "${racine}/src/stock/mouvement.cpp" "#include \"stock/mouvement.h\"\n#include \"outils/a.h\"\n")
  file(WRITE "${racine}/src/outils/a.h" "#pragma once\n")
  file(WRITE "${racine}/src/outils/a.cpp" "#include \"outils/b.h\"\n")
  file(WRITE "${racine}/src/outils/b.h" "#pragma once\n")
  file(WRITE "${racine}/src/outils/b.cpp" "#include \"outils/c.h\"\n")
  file(WRITE "${racine}/src/outils/c.h" "#pragma once\n")
  # The opening declares the run of the steps; the steps' folder defines it.
  file(WRITE "${racine}/src/base/executeur.h" "#pragma once\n")
  file(WRITE "${racine}/src/base/ouverture.h" "#pragma once\nvoid migrer()\;\n")
  file(WRITE "${racine}/src/base/ouverture.cpp" "#include \"base/ouverture.h\"\n#include \"base/executeur.h\"\n")
  file(WRITE "${racine}/src/base/schema/etapes.h" "#pragma once\n#include \"base/executeur.h\"\n")
  file(WRITE "${racine}/src/base/schema/execution.cpp"
       "#include \"base/ouverture.h\"\n#include \"base/schema/etapes.h\"\n")
endfunction()

essai_rc_arbre_sain()
essai_rc_verifier(TRUE "")

# file @ its text @ what the refusal names
set(cas
    # The sheet includes the screen that opens it.
    "src/ventes/feuille.cpp@#include \"ventes/feuille.h\"\\n\\n#include \"ventes/ecran.h\"\\n@cercle de modules (ventes/ecran, ventes/feuille) : src/ventes/ecran.cpp:3 inclut ventes/feuille.h -> src/ventes/feuille.cpp:3 inclut ventes/ecran.h"
    # Two headers that include each other.
    "src/ventes/retour_feuille.h@#pragma once\\n#include \"ventes/feuille.h\"\\n@cercle de modules (ventes/feuille, ventes/retour_feuille) : src/ventes/feuille.h:2 inclut ventes/retour_feuille.h -> src/ventes/retour_feuille.h:2 inclut ventes/feuille.h"
    # Three modules, the last include written beside the file, without its folder.
    "src/outils/c.cpp@#include \"a.h\"\\n@cercle de modules (outils/a, outils/b, outils/c) : src/outils/a.cpp:1 inclut outils/b.h -> src/outils/b.cpp:1 inclut outils/c.h -> src/outils/c.cpp:1 inclut a.h"
    # Two modules of two folders.
    "src/stock/mouvement.h@#pragma once\\n#include \"ventes/ecran.h\"\\n@cercle de modules (stock/mouvement, ventes/ecran) : src/stock/mouvement.h:2 inclut ventes/ecran.h -> src/ventes/ecran.cpp:4 inclut stock/mouvement.h"
    # Three folders, no module in a circle: the line ventes -> stock -> outils closed by "../".
    "src/outils/c.h@#pragma once\\n#include \"../ventes/retour_feuille.h\"\\n@cercle de dossiers (outils, stock, ventes) : src/outils/c.h:2 inclut ../ventes/retour_feuille.h -> src/ventes/ecran.cpp:4 inclut stock/mouvement.h -> src/stock/mouvement.cpp:2 inclut outils/a.h"
    # The opening runs the steps by including them: its folder and the steps' include each other.
    "src/base/ouverture.cpp@#include \"base/ouverture.h\"\\n#include \"base/schema/etapes.h\"\\n@cercle de dossiers (base, base/schema) : src/base/ouverture.cpp:2 inclut base/schema/etapes.h -> src/base/schema/etapes.h:2 inclut base/executeur.h")
regle_essai_cas(RACINE "${racine}" PREPARER essai_rc_arbre_sain VERIFIER essai_rc_verifier SEPARATEUR "@" CAS ${cas})
message(STATUS "Cercles d'inclusions : l'arbre sain passe, chaque cercle est nommé par son chemin")
