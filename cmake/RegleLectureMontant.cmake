# A money value is read through lecteurNombre (src/core/lecteur_nombre.h): a decimal comma or point,
# groups of thousands, and text that is no number refused by name, never a silent 0. A hand reading,
# `toDouble(&ok)` or `toFloat(&ok)` on a line that names money (in a variable, a member or the key it
# reads), takes "1 500,50" and "1,5" for no number.
# And a text is read as a number by the reader only, whatever the line names: `.toString().toDouble(`,
# `text().toDouble(`, `texte(…).toDouble(`, a QLocale's toDouble take "1 500,50" for no number or 0.
# A line that must read otherwise stands in LecturesMontantsPermises.txt as `file|text of its line|why`.
#   cmake -DRACINE=<source folder> [-DPERMIS=<list>] -P RegleLectureMontant.cmake
# Fails listing file:line of each one found.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
regle_exiger_racine(RegleLectureMontant.cmake)
get_filename_component(rlm_racine "${RACINE}" ABSOLUTE)
if(NOT PERMIS)
  set(PERMIS "${CMAKE_CURRENT_LIST_DIR}/LecturesMontantsPermises.txt")
endif()

# The money words of RegleNombreMontant.cmake: anywhere in an identifier or a key.
set(rlm_argent "montant|prix|total|solde|remise|paye|reste|cout|salaire|loyer|frais|acompte|tarif|dette|avance|recette|depense|benefice|caution|amende|penalite|interet|versement|rendu")
set(rlm_argent_court "^(pv|pa|du)$|^tot_p[av]$|[a-z](Du|Pv|Pa)$")
# What counts things, even when it holds a money word: totalQteLignes, nombreRemises.
set(rlm_compte "[Cc]ount|[Nn]ombre|[Ss]ize|[Ll]ength|[Pp]oint|[Ll]ignes|[Jj]ours|[Mm]inutes|[Ii]ndex")
set(rlm_lecture "\\.to(Double|Float)\\([ \t]*&")
set(rlm_texte "(\\.toString\\(\\)|[Tt]ext\\(\\)|[Tt]exte\\([^;~]*\\))(\\.trimmed\\(\\))?\\.to(Double|Float)\\(|QLocale[^;~]*\\.to(Double|Float)\\(")
set(rlm_toute_lecture "\\.to(Double|Float)\\(")

regle_permis_lire("${PERMIS}" rlm_permis)

regle_fichiers("${rlm_racine}/src" rlm_tous EXTENSIONS cpp h)
set(rlm_lus 0)
set(rlm_fautes "")
foreach(fichier IN LISTS rlm_tous)
  file(RELATIVE_PATH rel "${rlm_racine}" "${fichier}")
  # The reader itself is made of it.
  if(rel MATCHES "^src/core/lecteur_nombre\\.")
    continue()
  endif()
  file(STRINGS "${fichier}" lectures REGEX "${rlm_toute_lecture}")
  if(NOT lectures)
    continue()
  endif()
  math(EXPR rlm_lus "${rlm_lus} + 1")
  regle_lire_lignes("${fichier}" "{" "}" texte lignes)
  set(numero 0)
  foreach(ligne IN LISTS lignes)
    math(EXPR numero "${numero} + 1")
    if(NOT ligne MATCHES "${rlm_toute_lecture}" OR ligne MATCHES "^[ \t]*//")
      continue()
    endif()
    # Without a money word, a text read by hand is still refused.
    set(texte_lu FALSE)
    if(ligne MATCHES "${rlm_texte}")
      set(texte_lu TRUE)
    endif()
    if(NOT ligne MATCHES "${rlm_lecture}")
      set(code "")
    else()
      string(REGEX REPLACE "//[^\"]*$" "" code "${ligne}")
    endif()
    string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" noms "${code}")
    set(argent "")
    foreach(nom IN LISTS noms)
      if(nom MATCHES "${rlm_compte}")
        continue()
      endif()
      string(TOLOWER "${nom}" minuscule)
      if(minuscule MATCHES "${rlm_argent}" OR nom MATCHES "${rlm_argent_court}")
        set(argent "${nom}")
        break()
      endif()
    endforeach()
    if(NOT argent AND NOT texte_lu)
      continue()
    endif()
    regle_permise("${rlm_permis}" "${rel}" "${ligne}" ok)
    if(NOT ok)
      string(REGEX REPLACE "~.*" "" court "${ligne}")
      string(STRIP "${court}" court)
      if(argent)
        list(APPEND rlm_fautes "${rel}:${numero}: montant « ${argent} » lu à la main : ${court}")
      else()
        list(APPEND rlm_fautes "${rel}:${numero}: texte lu comme nombre hors de lecteurNombre : ${court}")
      endif()
    endif()
  endforeach()
endforeach()

# An entry that no longer matches would let a later line through unreviewed.
get_property(rlm_utilisees GLOBAL PROPERTY regle_permis_utilises)
foreach(p IN LISTS rlm_permis)
  if(NOT p IN_LIST rlm_utilisees)
    string(REGEX REPLACE "\\|[^|]*$" "" sans_raison "${p}")
    list(APPEND rlm_fautes "entrée permise qui ne trouve plus sa ligne : ${sans_raison}")
  endif()
endforeach()

regle_verdict("${rlm_fautes}" "Montants lus à la main"
              "Lire l'argent par lecteurNombre (valeur, champ, lire, montant) ; sinon, justifier la ligne dans cmake/LecturesMontantsPermises.txt."
              "Aucun montant lu à la main" ${rlm_lus})
