# A firm's sector is compared with a sector's name only through estSecteur or secteurParmi
# (src/core/termes_secteur.h), which ignore case and surrounding blanks: the sign-in brings the sector
# in capitals and the profile keeps it as typed, so a comparison by hand (`secteur == "ONG"`) misses
# one of them. The names are those of the sign-up list (src/auth/inscription.cpp) and the few others
# the code tests.
#   cmake -DRACINE=<source folder> -P RegleComparaisonSecteur.cmake
# Fails listing file:line and the name of each comparison by hand.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
regle_exiger_racine(RegleComparaisonSecteur.cmake)

file(READ "${RACINE}/src/auth/inscription.cpp" rcs_inscription)
string(FIND "${rcs_inscription}" "QStringList secteurs(" rcs_debut)
if(rcs_debut EQUAL -1)
  message(FATAL_ERROR "Liste des secteurs introuvable dans src/auth/inscription.cpp")
endif()
string(SUBSTRING "${rcs_inscription}" ${rcs_debut} -1 rcs_liste)
string(REPLACE ";" "~" rcs_liste "${rcs_liste}")
string(FIND "${rcs_liste}" "}~" rcs_fin)
string(SUBSTRING "${rcs_liste}" 0 ${rcs_fin} rcs_liste)
string(REGEX MATCHALL "QStringLiteral\\(\"[^\"]+\"\\)" rcs_litteraux "${rcs_liste}")
set(rcs_noms "DorvelBank" "HÔTEL" "APPARTEMENT" "BUREAU DE TRANSFERT ET CHANGE")
foreach(l IN LISTS rcs_litteraux)
  string(REGEX REPLACE "^QStringLiteral\\(\"(.*)\"\\)$" "\\1" nom "${l}")
  # The names hold no regular-expression sign but these.
  string(REGEX REPLACE "([.+*?()|^$\\\\])" "\\\\\\1" nom "${nom}")
  list(APPEND rcs_noms "${nom}")
endforeach()
list(JOIN rcs_noms "|" rcs_alternatives)

# A literal of those names on either side of == or !=, bare, u"", or in a Qt string wrapper.
set(rcs_enveloppe "(QStringLiteral|QLatin1String|QString::fromLatin1|QString::fromUtf8)?[ \t]*\\(?[ \t]*u?")
set(rcs_apres "(==|!=)[ \t]*${rcs_enveloppe}\"(${rcs_alternatives})\"")
set(rcs_avant "\"(${rcs_alternatives})\"[ \t]*\\)?[ \t]*(==|!=)")

set(rcs_fautes "")
set(rcs_n 0)
foreach(racine_lue IN ITEMS src outils)
  get_filename_component(dossier "${RACINE}/${racine_lue}" ABSOLUTE)
  if(NOT IS_DIRECTORY "${dossier}")
    continue()
  endif()
  regle_fichiers("${dossier}" fichiers EXTENSIONS cpp h TOUCHANT "(==|!=)")
  list(LENGTH fichiers n)
  math(EXPR rcs_n "${rcs_n} + ${n}")
  foreach(fichier IN LISTS fichiers)
    file(RELATIVE_PATH rel "${RACINE}" "${fichier}")
    regle_lignes_qui("${fichier}" "${rcs_apres}|${rcs_avant}" numeros textes)
    foreach(numero ligne IN ZIP_LISTS numeros textes)
      if(ligne MATCHES "${rcs_apres}")
        list(APPEND rcs_fautes "${rel}:${numero}: secteur « ${CMAKE_MATCH_3} » comparé à la main")
      elseif(ligne MATCHES "${rcs_avant}")
        list(APPEND rcs_fautes "${rel}:${numero}: secteur « ${CMAKE_MATCH_1} » comparé à la main")
      endif()
    endforeach()
  endforeach()
endforeach()

regle_verdict("${rcs_fautes}" "Secteurs comparés à la main"
              "Passer par estSecteur ou secteurParmi (core/termes_secteur.h)."
              "Secteurs comparés par estSecteur et secteurParmi" ${rcs_n})
