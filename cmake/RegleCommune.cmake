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
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "SAUF;TOUCHANT" "EXTENSIONS")
  if(NOT arg_EXTENSIONS)
    set(arg_EXTENSIONS h hpp cpp cc cxx inl)
  endif()
  set(motifs "")
  foreach(e IN LISTS arg_EXTENSIONS)
    list(APPEND motifs "${dossier}/*.${e}")
  endforeach()
  file(GLOB_RECURSE fichiers LIST_DIRECTORIES false ${motifs})
  # SAUF: the files whose path below `dossier` matches it are left out; TOUCHANT: only the files with a
  # line matching it are kept, a quick look before a rule reads a file whole.
  if(arg_SAUF OR arg_TOUCHANT)
    set(gardes "")
    foreach(fichier IN LISTS fichiers)
      file(RELATIVE_PATH rel "${dossier}" "${fichier}")
      if(arg_SAUF AND rel MATCHES "${arg_SAUF}")
        continue()
      endif()
      if(arg_TOUCHANT)
        file(STRINGS "${fichier}" touche REGEX "${arg_TOUCHANT}" LIMIT_COUNT 1)
        if(NOT touche)
          continue()
        endif()
      endif()
      list(APPEND gardes "${fichier}")
    endforeach()
    set(fichiers "${gardes}")
  endif()
  set(${sortie} "${fichiers}" PARENT_SCOPE)
endfunction()

# The text of `fichier` with [ and ] made `ouvrant` and `fermant` and ; made ~, which a CMake list
# would cut on or group by, in `texte`; and its lines, in order, as the list `lignes`.
function(regle_lire_lignes fichier ouvrant fermant texte lignes)
  file(READ "${fichier}" t)
  string(REPLACE "[" "${ouvrant}" t "${t}")
  string(REPLACE "]" "${fermant}" t "${t}")
  string(REPLACE ";" "~" t "${t}")
  set(${texte} "${t}" PARENT_SCOPE)
  string(REPLACE "\n" ";" l "${t}")
  set(${lignes} "${l}" PARENT_SCOPE)
endfunction()

# The lines of `fichier` (as regle_lire_lignes gives them) that match `motif`, comment lines left out:
# their numbers in the list `numeros`, their texts in `textes`, in the same order.
function(regle_lignes_qui fichier motif numeros textes)
  regle_lire_lignes("${fichier}" "_" "_" texte lignes)
  set(n "")
  set(t "")
  set(numero 0)
  foreach(ligne IN LISTS lignes)
    math(EXPR numero "${numero} + 1")
    if(NOT ligne MATCHES "^[ \t]*//" AND ligne MATCHES "${motif}")
      list(APPEND n ${numero})
      list(APPEND t "${ligne}")
    endif()
  endforeach()
  set(${numeros} "${n}" PARENT_SCOPE)
  set(${textes} "${t}" PARENT_SCOPE)
endfunction()

# The includes of `fichier`, in order, as three lists set in the caller's scope: regle_inclus (as
# spelled), regle_cibles (the path under `src` it names, looked for as the compiler does: a quoted
# include beside the file first, then from src/) and regle_rangs (for regle_ligne_inclusion).
function(regle_inclusions fichier src)
  get_filename_component(dossier "${fichier}" DIRECTORY)
  file(STRINGS "${fichier}" lignes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  set(inclus_lus "")
  set(cibles "")
  set(rangs "")
  set(rang -1)
  foreach(ligne IN LISTS lignes)
    math(EXPR rang "${rang} + 1")
    if(NOT ligne MATCHES "#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(forme "${CMAKE_MATCH_1}")
    set(inclus "${CMAKE_MATCH_2}")
    if(forme STREQUAL "\"" AND (EXISTS "${dossier}/${inclus}" OR inclus MATCHES "^\\.\\.?/"))
      get_filename_component(cible "${dossier}/${inclus}" ABSOLUTE)
    else()
      get_filename_component(cible "${src}/${inclus}" ABSOLUTE)
    endif()
    file(RELATIVE_PATH cible_rel "${src}" "${cible}")
    list(APPEND inclus_lus "${inclus}")
    list(APPEND cibles "${cible_rel}")
    list(APPEND rangs ${rang})
  endforeach()
  set(regle_inclus "${inclus_lus}" PARENT_SCOPE)
  set(regle_cibles "${cibles}" PARENT_SCOPE)
  set(regle_rangs "${rangs}" PARENT_SCOPE)
endfunction()

# The number of the line of the include of `fichier` that regle_inclusions gave the rank `rang`.
function(regle_ligne_inclusion fichier rang sortie)
  file(STRINGS "${fichier}" lignes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  list(GET lignes ${rang} ligne)
  file(READ "${fichier}" texte)
  string(FIND "${texte}" "${ligne}" position)
  regle_ligne_de("${texte}" ${position} numero)
  set(${sortie} ${numero} PARENT_SCOPE)
endfunction()

# The entries `file|text of its line|why` of an allowance list (its lines that start with src/), read
# as UTF-8; fails on an entry without its why.
function(regle_permis_lire fichier sortie)
  set(permis "")
  if(EXISTS "${fichier}")
    file(STRINGS "${fichier}" lignes REGEX "^src/" ENCODING UTF-8)
    foreach(p IN LISTS lignes)
      string(REPLACE "|" ";" champs "${p}")
      list(LENGTH champs n)
      list(GET champs -1 pourquoi)
      string(STRIP "${pourquoi}" pourquoi)
      if(n LESS 3 OR pourquoi STREQUAL "")
        message(FATAL_ERROR "Entrée permise sans raison : ${p}")
      endif()
      list(APPEND permis "${p}")
    endforeach()
  endif()
  set(${sortie} "${permis}" PARENT_SCOPE)
endfunction()

# Whether an entry of `permis` (regle_permis_lire) covers the line `texte_ligne` of `rel`: same file,
# and its text found in the line. The entries that covered one are kept in the global property
# regle_permis_utilises, so that a rule can name those that no longer match.
function(regle_permise permis rel texte_ligne sortie)
  foreach(p IN LISTS permis)
    string(REPLACE "|" ";" champs "${p}")
    list(GET champs 0 f)
    list(GET champs 1 fragment)
    if(f STREQUAL "${rel}")
      string(FIND "${texte_ligne}" "${fragment}" pos)
      if(NOT pos EQUAL -1)
        set_property(GLOBAL APPEND PROPERTY regle_permis_utilises "${p}")
        set(${sortie} TRUE PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  set(${sortie} FALSE PARENT_SCOPE)
endfunction()

# The entries of `permis` that covered no line this run, appended to the list `fautes` names: an entry
# that no longer matches would let a later line through unreviewed.
function(regle_permis_perimes permis fautes)
  get_property(utilisees GLOBAL PROPERTY regle_permis_utilises)
  set(liste ${${fautes}})
  foreach(p IN LISTS permis)
    if(NOT p IN_LIST utilisees)
      string(REGEX REPLACE "\\|[^|]*$" "" sans_raison "${p}")
      list(APPEND liste "entrée permise qui ne trouve plus sa ligne : ${sans_raison}")
    endif()
  endforeach()
  set(${fautes} "${liste}" PARENT_SCOPE)
endfunction()

# The number, from 1, of the line where `position` of `texte` stands.
function(regle_ligne_de texte position sortie)
  string(SUBSTRING "${texte}" 0 ${position} avant)
  string(REGEX MATCHALL "\n" sauts "${avant}")
  list(LENGTH sauts n)
  math(EXPR n "${n} + 1")
  set(${sortie} ${n} PARENT_SCOPE)
endfunction()

# The text of a file as its SQL is searched, in `sortie`: upper case, two literals joined side by side
# or through + (QStringLiteral, QLatin1String... around them) made one, the line breaks kept for the
# line numbers.
function(regle_sql_joint texte sortie)
  string(TOUPPER "${texte}" haut)
  # Each run of blanks follows its own token: runs that several stars could share backtrack without
  # end on aligned tables.
  string(REGEX REPLACE "\"[ \t]*(\\)[ \t]*)?(\\+[ \t]*)?([\n]?)[ \t]*(\\+[ \t]*)?((QSTRINGLITERAL|QLATIN1STRING|QSTRING::FROMLATIN1|QSTRING::FROMUTF8)[ \t]*)?(\\([ \t]*)?\""
                       "\\3" haut "${haut}")
  set(${sortie} "${haut}" PARENT_SCOPE)
endfunction()

# Each match of `motif` in `haut` (from regle_sql_joint) but those on a comment line of `lignes`: the
# line of its first character in the list `numeros`, the text it matched in `vus`, in the same order.
function(regle_occurrences haut lignes motif numeros vus)
  set(n "")
  set(v "")
  set(reste "${haut}")
  set(decalage 0)
  while(TRUE)
    string(REGEX MATCH "${motif}" trouve "${reste}")
    if(trouve STREQUAL "")
      break()
    endif()
    string(FIND "${reste}" "${trouve}" position)
    math(EXPR absolue "${decalage} + ${position}")
    regle_ligne_de("${haut}" ${absolue} numero)
    string(LENGTH "${trouve}" longueur)
    math(EXPR suite "${position} + ${longueur}")
    string(SUBSTRING "${reste}" ${suite} -1 reste)
    math(EXPR decalage "${absolue} + ${longueur}")
    math(EXPR rang "${numero} - 1")
    list(GET lignes ${rang} ligne)
    if(ligne MATCHES "^[ \t]*//")
      continue()
    endif()
    list(APPEND n ${numero})
    list(APPEND v "${trouve}")
  endwhile()
  set(${numeros} "${n}" PARENT_SCOPE)
  set(${vus} "${v}" PARENT_SCOPE)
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
