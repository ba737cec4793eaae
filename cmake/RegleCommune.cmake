# What the rule scripts (Regle*.cmake) and their trials (Regle*Essai.cmake) share: the source files a
# rule walks, a line's number, the verdict; a trial's run of its rule and its table of faulty cases.
#   include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)

# Stops a rule run without -DRACINE=<source folder>.
macro(regle_exiger_racine script)
  if(NOT RACINE)
    message(FATAL_ERROR "RACINE manquant : cmake -DRACINE=<dossier des sources> -P ${script}")
  endif()
endmacro()

# The C++ files below `dossier`, sorted; EXTENSIONS narrows the kinds (all of them by default).
function(regle_fichiers dossier sortie)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "EXTENSIONS")
  if(NOT arg_EXTENSIONS)
    set(arg_EXTENSIONS h hpp cpp cc cxx inl)
  endif()
  set(motifs "")
  foreach(e IN LISTS arg_EXTENSIONS)
    list(APPEND motifs "${dossier}/*.${e}")
  endforeach()
  file(GLOB_RECURSE fichiers LIST_DIRECTORIES false ${motifs})
  set(${sortie} "${fichiers}" PARENT_SCOPE)
endfunction()

# The number, from 1, of the line where `position` of `texte` stands.
function(regle_ligne_de texte position sortie)
  string(SUBSTRING "${texte}" 0 ${position} avant)
  string(REGEX MATCHALL "\n" sauts "${avant}")
  list(LENGTH sauts n)
  math(EXPR n "${n} + 1")
  set(${sortie} ${n} PARENT_SCOPE)
endfunction()

# Fails listing `fautes` under `titre` with their count, `conseil` after them; else says `respectee`
# with the count of files read.
function(regle_verdict fautes titre conseil respectee nombre_fichiers)
  if(fautes)
    list(LENGTH fautes n)
    list(JOIN fautes "\n  " texte)
    message(FATAL_ERROR "${titre} (${n}) :\n  ${texte}\n${conseil}")
  endif()
  message(STATUS "${respectee} (${nombre_fichiers} fichiers)")
endfunction()

# Runs the rule `script` with the DEFINITIONS given (-D each), and fails unless it ends as expected:
# passing when `attendu_ok`, else refusing with a message that names `motif`. SAIN and FAUTIF are the
# failure's words for a sound case refused and a faulty one accepted.
function(regle_essai_verifier script attendu_ok motif)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "SAIN;FAUTIF" "DEFINITIONS")
  set(definitions "")
  foreach(d IN LISTS arg_DEFINITIONS)
    list(APPEND definitions "-D${d}")
  endforeach()
  execute_process(COMMAND "${CMAKE_COMMAND}" ${definitions} -P "${script}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE sortie ERROR_VARIABLE sortie)
  if(attendu_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "${arg_SAIN} :\n${sortie}")
  endif()
  if(NOT attendu_ok)
    if(rc EQUAL 0)
      message(FATAL_ERROR "${arg_FAUTIF} (${motif}) :\n${sortie}")
    endif()
    string(FIND "${sortie}" "${motif}" trouve)
    if(trouve EQUAL -1)
      message(FATAL_ERROR "Le refus ne nomme pas « ${motif} » :\n${sortie}")
    endif()
  endif()
endfunction()

# Each case, "file<SEPARATEUR>text<SEPARATEUR>what the refusal names" (\n in the text for a line
# break, ~ for a semicolon, which a CMake list would cut on), is written alone into the sound tree
# that the function PREPARER builds under RACINE, and the function VERIFIER, called with FALSE and
# the name, must see it refused. The tree is removed at the end.
function(regle_essai_cas)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "RACINE;PREPARER;VERIFIER;SEPARATEUR" "CAS")
  foreach(c IN LISTS arg_CAS)
    string(REPLACE "${arg_SEPARATEUR}" ";" parts "${c}")
    list(GET parts 0 fichier)
    list(GET parts 1 texte)
    list(GET parts 2 motif)
    string(REPLACE "\\n" "\n" texte "${texte}")
    string(REPLACE "~" ";" texte "${texte}")
    cmake_language(CALL ${arg_PREPARER})
    file(WRITE "${arg_RACINE}/${fichier}" "${texte}")
    cmake_language(CALL ${arg_VERIFIER} FALSE "${motif}")
  endforeach()
  file(REMOVE_RECURSE "${arg_RACINE}")
endfunction()
