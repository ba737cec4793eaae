# A refusal that holds for the whole firm (a thing done once, once in a period, a draw within what is
# owed or held) is decided by its declaration in core/une_fois.cpp or core/plafonds.cpp, which the
# server and every device apply alike: a refusal written by hand is decided by one device alone, and two
# devices acting within one pull period both pass it. Found by the shape of its text: a French literal
# saying a thing is already done ("déjà payée", "a déjà pointé", "déjà occupée", "déjà réservée", "déjà
# pris"...), no longer there ("n'est plus disponible", "est complet"), or beyond its ceiling
# ("dépasse", "insuffisant", "déjà atteint"), in a statement that refuses (throw, return, a refusal or an
# error shown). A duplicate name or code ("existe déjà", "porte déjà ce nom") names a reference, not an
# event, and is not looked for; a document's number said to exist or be taken already ("Numéro existant",
# "ce numéro de facture existe déjà", "numéro de bon déjà utilisé") is the firm's, given once, and is,
# unless it is a reference's (a phone's, a card's, an account's). Such a refusal passes when it is the declaration's own (its text starts
# with a declared refusal, read from the two lists) or when its function goes through one (names
# uneFois:: or plafonds::). Allowed: cmake/RefusNonDeclaresPermis.txt (file|text of its line|why).
#   cmake -DRACINE=<source folder> [-DPERMIS=<allowance list>] [-DLISTER=1] -P RegleRefusDeclares.cmake
# LISTER names every refusal found, the declared and allowed ones too.
# Fails listing file:line and the text of each refusal without a declaration.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
regle_exiger_racine(RegleRefusDeclares.cmake)
get_filename_component(rrd_src "${RACINE}/src" ABSOLUTE)
if(NOT DEFINED PERMIS)
  set(PERMIS "${CMAKE_CURRENT_LIST_DIR}/RefusNonDeclaresPermis.txt")
endif()
regle_permis_lire("${PERMIS}" rrd_permis)

# The declared refusals, as the two lists spell them.
set(rrd_declares "")
foreach(liste une_fois plafonds)
  set(f "${rrd_src}/core/${liste}.cpp")
  if(NOT EXISTS "${f}")
    message(FATAL_ERROR "Liste des déclarations absente : src/core/${liste}.cpp")
  endif()
  file(STRINGS "${f}" champs REGEX "\\.(dejaFait|depasse)[ \t]*=[ \t]*\"" ENCODING UTF-8)
  foreach(c IN LISTS champs)
    if(c MATCHES "\\.(dejaFait|depasse)[ \t]*=[ \t]*\"([^\"]+)\"")
      list(APPEND rrd_declares "${CMAKE_MATCH_2}")
    endif()
  endforeach()
endforeach()
if(NOT rrd_declares)
  message(FATAL_ERROR "Aucun refus déclaré lu dans src/core/une_fois.cpp ni src/core/plafonds.cpp")
endif()

# CMake's expressions hold few groups: one shape an expression.
set(rrd_formes
    "[dD]éjà (été )?(payé|pointé|occupé|réservé|vendu|encaissé|clôturé|réglé|accordé|soldé|facturé|pris|atteint)"
    "[dD]éjà (été )?(versé|enregistré|ouvert|rendu|utilisé|attribué|validé)"
    "[dD]épasse(r|nt)?([^a-zA-Zé]|$)" "[^_][iI]nsuffisant" "plus disponible"
    "(est|sont) (déjà )?(occupé|complet|complète|plein)")
# A number given once by the firm (a pro forma's, a voucher's), taken already.
set(rrd_numero "[nN]uméro[^\"]* (existe|existant|déjà (utilisé|pris|attribué|validé|donné))")
set(rrd_numero_reference "[nN]uméro (de |du )?(téléphone|carte|compte|série|membre|matricule)")
# A duplicate of a reference, not an event of the firm; what the device itself lacks (memory, disk).
set(rrd_reference "(existe déjà|porte déjà|(Nom|nom|Matricule|Code|code|[nN]uméro|téléphone)[a-z -]* déjà (utilisé|enregistré)|[dD]éjà utilisée? par un autre|mémoire insuffisant|disque insuffisant)")
# The statement refuses: it throws, returns, shows an error or a refusal, or hands its text to a check
# whose failure stops the operation ("if (!check(..., text))"), or is followed by a return, or names it:
# a constant (static, kNom), which exists only to be shown, or a local one that the next statement
# refuses with.
set(rrd_refuse "(throw|co_return|return|(^|[^a-zA-Z_])if[ \t]*\\([ \t]*!|[rR]efus|[eE]rreur|[eE]chec|[éÉ]chec|[aA]ttention|[mM]essage|[bB]arre|Avis::|toast|snack|setStatut|ReponseHttp|invalide)")
set(rrd_constante "^[ \t]*(static[ \t]+|inline[ \t]+)+(const|constexpr)[ \t]|^[ \t]*(const|constexpr)[ \t]+[A-Za-z:]+[ \t]+([A-Za-z_]+::)?k[A-Z][A-Za-z0-9_]*(\\[\\])?[ \t]*=")
set(rrd_locale "^[ \t]*const[ \t]+(QString|auto)[ \t]+[a-z][A-Za-z0-9_]*[ \t]*=")
set(rrd_litteral "\"([^\"\\\\]|\\\\.)*\"")

# Whether the function around line `numero` (from the last line that starts at the margin down to the
# closing brace at the margin) goes through a declaration.
function(rrd_par_declaration lignes numero sortie)
  list(LENGTH lignes n)
  math(EXPR i "${numero} - 1")
  set(${sortie} FALSE PARENT_SCOPE)
  while(i GREATER_EQUAL 0)
    list(GET lignes ${i} l)
    if(l MATCHES "(^|[^A-Za-z_])(uneFois|plafonds)::")
      set(${sortie} TRUE PARENT_SCOPE)
      return()
    endif()
    if(l MATCHES "^[A-Za-z_]" AND NOT l MATCHES "^(public|private|protected)[ \t]*:")
      break()
    endif()
    math(EXPR i "${i} - 1")
  endwhile()
  math(EXPR i "${numero}")
  while(i LESS n)
    list(GET lignes ${i} l)
    if(l MATCHES "^}")
      return()
    endif()
    if(l MATCHES "(^|[^A-Za-z_])(uneFois|plafonds)::")
      set(${sortie} TRUE PARENT_SCOPE)
      return()
    endif()
    math(EXPR i "${i} + 1")
  endwhile()
endfunction()

# The statement that holds line `numero`: that line, those before it up to the end of the previous
# statement or block and those after it up to its own end, a few at most.
function(rrd_instruction lignes numero sortie fin)
  list(LENGTH lignes n)
  math(EXPR i "${numero} - 1")
  list(GET lignes ${i} texte)
  set(l "${texte}")
  set(j ${i})
  set(k 0)
  while(NOT l MATCHES "(~|{|})[ \t]*(//.*)?$" AND k LESS 6)
    math(EXPR j "${j} + 1")
    if(j GREATER_EQUAL n)
      break()
    endif()
    list(GET lignes ${j} l)
    set(texte "${texte} ${l}")
    math(EXPR k "${k} + 1")
  endwhile()
  math(EXPR j "${j} + 1")
  set(${fin} ${j} PARENT_SCOPE)
  set(k 0)
  while(i GREATER 0 AND k LESS 6)
    math(EXPR i "${i} - 1")
    list(GET lignes ${i} l)
    if(l MATCHES "(~|{|})[ \t]*(//.*)?$" OR l MATCHES "^[ \t]*(//|#)")
      break()
    endif()
    set(texte "${l} ${texte}")
    math(EXPR k "${k} + 1")
  endwhile()
  set(${sortie} "${texte}" PARENT_SCOPE)
endfunction()

regle_fichiers("${rrd_src}" rrd_fichiers EXTENSIONS cpp h SAUF "^core/(une_fois|plafonds)\\.cpp$")
set(rrd_fautes "")
foreach(fichier IN LISTS rrd_fichiers)
  file(RELATIVE_PATH rel "${rrd_src}" "${fichier}")
  # A quick look first (file(STRINGS) would cut the words at their accents).
  file(READ "${fichier}" apercu)
  if(NOT apercu MATCHES "(éjà|épass|nsuffisant|plus disponible|occupé|complet|complète|plein|existant)")
    continue()
  endif()
  regle_lire_lignes("${fichier}" "_" "_" texte lignes)
  set(numero 0)
  foreach(ligne IN LISTS lignes)
    math(EXPR numero "${numero} + 1")
    if(ligne MATCHES "^[ \t]*//")
      continue()
    endif()
    # A trailing comment stands two blanks after the code, as the formatter puts it.
    string(REGEX REPLACE "  //.*$" "" code "${ligne}")
    string(REGEX MATCHALL "${rrd_litteral}" litteraux "${code}")
    set(refus "")
    foreach(l IN LISTS litteraux)
      if(l MATCHES "${rrd_numero}" AND NOT l MATCHES "${rrd_numero_reference}")
        set(refus "${l}")
        break()
      endif()
      if(l MATCHES "${rrd_reference}")
        continue()
      endif()
      foreach(f IN LISTS rrd_formes)
        if(l MATCHES "${f}")
          set(refus "${l}")
          break()
        endif()
      endforeach()
      if(NOT refus STREQUAL "")
        break()
      endif()
    endforeach()
    if(refus STREQUAL "")
      continue()
    endif()
    rrd_instruction("${lignes}" ${numero} instruction suite)
    # A local names the text the next statement refuses with; a message the operation stops after
    # ("informer(...); co_return;") refuses as well.
    list(LENGTH lignes n)
    if(suite LESS n)
      list(GET lignes ${suite} l)
      if(instruction MATCHES "${rrd_locale}" OR l MATCHES "^[ \t]*(co_)?return[ \t]*~")
        string(APPEND instruction " ${l}")
      endif()
    endif()
    if(NOT instruction MATCHES "${rrd_refuse}" AND NOT instruction MATCHES "${rrd_constante}")
      continue()
    endif()
    set(declare FALSE)
    foreach(d IN LISTS rrd_declares)
      string(FIND "${refus}" "\"${d}" pos)
      if(pos EQUAL 0)
        set(declare TRUE)
        break()
      endif()
    endforeach()
    if(NOT declare)
      rrd_par_declaration("${lignes}" ${numero} declare)
    endif()
    if(declare)
      if(LISTER)
        message(STATUS "déclaré : src/${rel}:${numero}: ${refus}")
      endif()
      continue()
    endif()
    regle_permise("${rrd_permis}" "src/${rel}" "${ligne}" permis)
    if(permis AND LISTER)
      message(STATUS "permis : src/${rel}:${numero}: ${refus}")
    endif()
    if(NOT permis)
      list(APPEND rrd_fautes "src/${rel}:${numero}: refus ${refus} sans déclaration")
    endif()
  endforeach()
endforeach()

regle_permis_perimes("${rrd_permis}" rrd_fautes)

list(LENGTH rrd_fichiers n)
regle_verdict("${rrd_fautes}" "Refus des lignes de l'entreprise sans déclaration"
              "Déclarer la règle (uneFois::evenements, plafonds::plafonds) et refuser par elle, ou, pour un refus propre au poste, l'ajouter avec sa raison à cmake/RefusNonDeclaresPermis.txt."
              "Refus de l'entreprise tous déclarés" ${n})
