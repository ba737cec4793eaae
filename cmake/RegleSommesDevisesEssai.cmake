# Shows that RegleSommesDevises.cmake holds: a small sector whose sums are per currency passes, and
# each sum across currencies, added to it alone, fails naming its file and line.
#   cmake -DDOSSIER=<scratch folder> -P RegleSommesDevisesEssai.cmake
cmake_minimum_required(VERSION 3.25)
set(essai_rsd "${CMAKE_CURRENT_LIST_DIR}/RegleSommesDevises.cmake")
if(NOT DOSSIER)
  message(FATAL_ERROR "DOSSIER manquant")
endif()
set(racine "${DOSSIER}/sommes")
set(permis "${racine}/permis.txt")

function(essai_rsd_sain)
  file(REMOVE_RECURSE "${racine}")
  file(WRITE "${racine}/src/secteurs/ecole/frais.cpp"
       "Rows a = db.rawQuery(QStringLiteral(\"SELECT devise, SUM(montant) AS t FROM ventes \"\n"
       "                     \"WHERE idm = ? GROUP BY devise\"), {idm});\n"
       "Rows b = db.rawQuery(\"SELECT SUM(pv) AS t FROM ventes WHERE barcode = ? AND devise = ?\", {c, d});\n"
       "Rows n = db.rawQuery(\"SELECT SUM(qte) AS n, COUNT(*) FROM ventes\");\n"
       "for (const Row& r : a) parDevise[r.value(QStringLiteral(\"devise\")).toString()] += r.value(QStringLiteral(\"t\")).toDouble();\n"
       "libelle += QStringLiteral(\" Total \") + x;\n"
       "seul += r.value(QStringLiteral(\"montant\")).toDouble();  // allowed below\n")
  file(WRITE "${permis}" "src/secteurs/ecole/frais.cpp|seul +=|one card, one currency\n")
endfunction()

function(essai_rsd_verifier attendu_ok motif)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DRACINE=${racine} -DPERMIS=${permis} -P "${essai_rsd}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE sortie ERROR_VARIABLE sortie)
  if(attendu_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "Secteur sain refusé :\n${sortie}")
  endif()
  if(NOT attendu_ok AND rc EQUAL 0)
    message(FATAL_ERROR "Somme sans devise acceptée (${motif}) :\n${sortie}")
  endif()
  if(NOT attendu_ok)
    string(FIND "${sortie}" "${motif}" trouve)
    if(trouve EQUAL -1)
      message(FATAL_ERROR "Le refus ne nomme pas « ${motif} » :\n${sortie}")
    endif()
  endif()
endfunction()

essai_rsd_sain()
essai_rsd_verifier(TRUE "")

# file | its text | what the refusal names
set(cas
    "src/secteurs/hopital/a.cpp|x\\nRows r = db.rawQuery(\"SELECT SUM(montant) AS t FROM consultations WHERE idm = ?\")\\n|src/secteurs/hopital/a.cpp:2: SUM sans devise"
    "src/secteurs/hopital/b.cpp|Rows r = db.rawQuery(\"SELECT devise, COALESCE(SUM(tot_pv - remise), 0) FROM ventes\")\\n|src/secteurs/hopital/b.cpp:1: SUM sans devise"
    "src/secteurs/change/c.cpp|const double m = montant(l.value(QStringLiteral(\"montant\")))\\ntotal += m\\n|src/secteurs/change/c.cpp:2: cumul sans devise"
    "src/secteurs/change/d.cpp|  s += m(\"salaire\")\\n|src/secteurs/change/d.cpp:1: cumul sans devise"
    "src/secteurs/ecole/frais.cpp|seul2 += r.value(QStringLiteral(\"paye\")).toDouble()\\n|src/secteurs/ecole/frais.cpp:1: cumul sans devise")
foreach(c IN LISTS cas)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 fichier)
  list(GET parts 1 texte)
  list(GET parts 2 motif)
  string(REPLACE "\\n" "\n" texte "${texte}")
  string(REPLACE "~" ";" texte "${texte}")
  essai_rsd_sain()
  file(WRITE "${racine}/${fichier}" "${texte}")
  essai_rsd_verifier(FALSE "${motif}")
endforeach()
file(REMOVE_RECURSE "${racine}")
message(STATUS "Sommes par devise : le secteur sain passe, les sommes sans devise sont refusées")
