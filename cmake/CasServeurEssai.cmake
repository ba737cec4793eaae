# One command-line case of the stand-in server, in a data folder of its own: two runs of the tests in
# the same build folder (or a case run twice) never see each other's accounts nor remove each other's
# folder.
#   cmake -DPROGRAMME=<serveur_essai> -DDOSSIER=<parent folder> "-DARGUMENTS=<arg;arg...>" -P CasServeurEssai.cmake
# Prints what the program printed; fails when the program does.
cmake_minimum_required(VERSION 3.25)
if(NOT PROGRAMME OR NOT DOSSIER)
  message(FATAL_ERROR "PROGRAMME ou DOSSIER manquant")
endif()
string(RANDOM LENGTH 12 ALPHABET "abcdefghijklmnopqrstuvwxyz0123456789" tirage)
set(cas_donnees "${DOSSIER}/${tirage}")
while(EXISTS "${cas_donnees}")
  string(RANDOM LENGTH 12 ALPHABET "abcdefghijklmnopqrstuvwxyz0123456789" tirage)
  set(cas_donnees "${DOSSIER}/${tirage}")
endwhile()
file(MAKE_DIRECTORY "${cas_donnees}")
execute_process(COMMAND "${PROGRAMME}" --donnees "${cas_donnees}" ${ARGUMENTS}
                RESULT_VARIABLE code OUTPUT_VARIABLE sortie ERROR_VARIABLE sortie)
file(REMOVE_RECURSE "${cas_donnees}")
# message() would wrap and indent the text the test's pattern reads.
execute_process(COMMAND "${CMAKE_COMMAND}" -E echo_append "${sortie}")
if(NOT code EQUAL 0)
  message(FATAL_ERROR "serveur_essai a fini avec le code ${code}")
endif()
