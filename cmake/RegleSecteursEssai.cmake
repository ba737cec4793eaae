# Shows that RegleSecteurs.cmake holds: a small source tree that keeps the rule passes, and each
# deliberate bad include, added to it alone, fails naming its file and line.
#   cmake -DDOSSIER=<scratch folder> -P RegleSecteursEssai.cmake
cmake_minimum_required(VERSION 3.25)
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

function(essai_verifier racine attendu_ok motif)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DRACINE=${racine} -P "${essai_regle}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE sortie ERROR_VARIABLE sortie)
  if(attendu_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "Arbre sain refusé :\n${sortie}")
  endif()
  if(NOT attendu_ok AND rc EQUAL 0)
    message(FATAL_ERROR "Inclusion fautive acceptée (${motif}) :\n${sortie}")
  endif()
  if(NOT attendu_ok)
    string(FIND "${sortie}" "${motif}" trouve)
    if(trouve EQUAL -1)
      message(FATAL_ERROR "Le refus ne nomme pas « ${motif} » :\n${sortie}")
    endif()
  endif()
endfunction()

if(NOT DOSSIER)
  message(FATAL_ERROR "DOSSIER manquant")
endif()
set(racine "${DOSSIER}/arbre")
essai_arbre_sain("${racine}")
essai_verifier("${racine}" TRUE "")

# file | its text | what the refusal names
set(cas
    "src/recus/recu.cpp|#include \"recus/facture.h\"\\n#include \"secteurs/ecole/frais.h\"\\n|src/recus/recu.cpp:2: secteurs/ecole/frais.h"
    "src/recus/recu.h|#pragma once\\n#  include <secteurs/ecole/frais.h>\\n|src/recus/recu.h:2: secteurs/ecole/frais.h"
    "src/secteurs/hotel/sejour.cpp|#include \"secteurs/ecole/frais.h\"\\n|le secteur hotel n'inclut pas le secteur ecole"
    "src/secteurs/hotel/note.cpp|\\n\\n#include \"../ecole/frais.h\"\\n|src/secteurs/hotel/note.cpp:3: ../ecole/frais.h"
    "src/app/demarrage.cpp|#include \"secteurs/ecole/frais.h\"\\n|src/app/demarrage.cpp:1: secteurs/ecole/frais.h"
    "src/recus/depart.cpp|#include \"secteurs/ecole/raccordement_ecole.h\"\\n|src/recus/depart.cpp:1")
foreach(c IN LISTS cas)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 fichier)
  list(GET parts 1 texte)
  list(GET parts 2 motif)
  string(REPLACE "\\n" "\n" texte "${texte}")
  essai_arbre_sain("${racine}")
  file(WRITE "${racine}/${fichier}" "${texte}")
  essai_verifier("${racine}" FALSE "${motif}")
endforeach()
file(REMOVE_RECURSE "${racine}")
message(STATUS "Règle des secteurs : l'arbre sain passe, les inclusions fautives sont refusées")
