# Shows that RegleSecteurs.cmake holds: a small source tree that keeps the rule passes, and each
# deliberate bad include, added to it alone, fails naming its file and line.
#   cmake -DDOSSIER=<scratch folder> -P RegleSecteursEssai.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
set(essai_regle "${CMAKE_CURRENT_LIST_DIR}/RegleSecteurs.cmake")

# A tree that keeps the rule: the shop, two sectors using the shop and themselves, the start-up
# plugging both in.
function(essai_arbre_sain racine)
  file(REMOVE_RECURSE "${racine}")
  file(WRITE "${racine}/src/recus/facture.h" "#pragma once\n")
  file(WRITE "${racine}/src/recus/facture.cpp" "#include \"recus/facture.h\"\n#include <QString>\n")
  file(WRITE "${racine}/src/secteurs/ecole/frais.h" "#pragma once\n#include \"recus/facture.h\"\n")
  file(WRITE "${racine}/src/secteurs/ecole/raccordement_ecole.h" "#pragma once\n")
  file(WRITE "${racine}/src/secteurs/ecole/raccordement_ecole.cpp"
       "#include \"secteurs/ecole/raccordement_ecole.h\"\n#include \"frais.h\"\n#include <recus/facture.h>\n")
  file(WRITE "${racine}/src/secteurs/hotel/raccordement_hotel.h" "#pragma once\n")
  file(WRITE "${racine}/src/app/raccordements.cpp"
       "#include \"secteurs/ecole/raccordement_ecole.h\"\n#include \"secteurs/hotel/raccordement_hotel.h\"\n"
       "// #include \"secteurs/ecole/frais.h\" stays a comment\n")
endfunction()

function(essai_verifier attendu_ok motif)
  regle_essai_verifier("${essai_regle}" ${attendu_ok} "${motif}" DEFINITIONS "RACINE=${racine}"
                       SAIN "Arbre sain refusé" FAUTIF "Inclusion fautive acceptée")
endfunction()

if(NOT DOSSIER)
  message(FATAL_ERROR "DOSSIER manquant")
endif()
set(racine "${DOSSIER}/arbre")
function(essai_preparer)
  essai_arbre_sain("${racine}")
endfunction()
essai_preparer()
essai_verifier(TRUE "")

# file | its text | what the refusal names
set(cas
    "src/recus/recu.cpp|#include \"recus/facture.h\"\\n#include \"secteurs/ecole/frais.h\"\\n|src/recus/recu.cpp:2: secteurs/ecole/frais.h"
    "src/recus/recu.h|#pragma once\\n#  include <secteurs/ecole/frais.h>\\n|src/recus/recu.h:2: secteurs/ecole/frais.h"
    "src/secteurs/hotel/sejour.cpp|#include \"secteurs/ecole/frais.h\"\\n|le secteur hotel n'inclut pas le secteur ecole"
    "src/secteurs/hotel/note.cpp|\\n\\n#include \"../ecole/frais.h\"\\n|src/secteurs/hotel/note.cpp:3: ../ecole/frais.h"
    "src/app/demarrage.cpp|#include \"secteurs/ecole/frais.h\"\\n|src/app/demarrage.cpp:1: secteurs/ecole/frais.h"
    "src/recus/depart.cpp|#include \"secteurs/ecole/raccordement_ecole.h\"\\n|src/recus/depart.cpp:1")
regle_essai_cas(RACINE "${racine}" PREPARER essai_preparer VERIFIER essai_verifier SEPARATEUR "|" CAS ${cas})
message(STATUS "Règle des secteurs : l'arbre sain passe, les inclusions fautives sont refusées")
