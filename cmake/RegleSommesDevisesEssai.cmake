# Shows that RegleSommesDevises.cmake holds: a small sector whose sums are per currency passes, and
# each sum across currencies, added to it alone, fails naming its file and line.
#   cmake -DDOSSIER=<scratch folder> -P RegleSommesDevisesEssai.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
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
       "seul += r.value(QStringLiteral(\"montant\")).toDouble();  // allowed below\n"
       "monnaie::Sommes t;\n"
       "for (const Row& r : a) t.ajouter(r.value(QStringLiteral(\"devise\")).toString(), r.value(QStringLiteral(\"montant\")).toDouble());\n")
  file(WRITE "${permis}" "src/secteurs/ecole/frais.cpp|seul +=|one card, one currency\n")
endfunction()

function(essai_rsd_verifier attendu_ok motif)
  regle_essai_verifier("${essai_rsd}" ${attendu_ok} "${motif}" DEFINITIONS "RACINE=${racine}" "PERMIS=${permis}"
                       SAIN "Secteur sain refusé" FAUTIF "Somme sans devise acceptée")
endfunction()

essai_rsd_sain()
essai_rsd_verifier(TRUE "")

# file | its text | what the refusal names
set(cas
    "src/secteurs/hopital/a.cpp|x\\nRows r = db.rawQuery(\"SELECT SUM(montant) AS t FROM consultations WHERE idm = ?\")\\n|src/secteurs/hopital/a.cpp:2: SUM sans devise"
    "src/secteurs/hopital/b.cpp|Rows r = db.rawQuery(\"SELECT devise, COALESCE(SUM(tot_pv - remise), 0) FROM ventes\")\\n|src/secteurs/hopital/b.cpp:1: SUM sans devise"
    "src/secteurs/change/c.cpp|const double m = montant(l.value(QStringLiteral(\"montant\")))\\ntotal += m\\n|src/secteurs/change/c.cpp:2: cumul sans devise"
    "src/secteurs/change/d.cpp|  s += m(\"salaire\")\\n|src/secteurs/change/d.cpp:1: cumul sans devise"
    "src/secteurs/ecole/frais.cpp|seul2 += r.value(QStringLiteral(\"paye\")).toDouble()\\n|src/secteurs/ecole/frais.cpp:1: cumul sans devise"
    "src/secteurs/taxes/e.cpp|auto it = std::find_if(t.begin(), t.end(), [&](const auto& p) { return p.first == devise~ })~\\nif (it == t.end())\\n  t.append({devise, v})~\\nelse\\n  it->second += v~\\n|src/secteurs/taxes/e.cpp:5: somme par clé à la main"
    "src/secteurs/taxes/f.cpp|for (const Row& r : rows) totaux[i].second += r.value(QStringLiteral(\"montant\")).toDouble()~\\n|src/secteurs/taxes/f.cpp:1: somme par clé à la main"
    "src/secteurs/hotel/g.h|x\\nusing SommesParDevise = QList<QPair<QString, double>>~\\n|src/secteurs/hotel/g.h:2: type par devise hors de monnaie::Sommes"
    "src/secteurs/salon/h.h|struct ParDevise {\\n  QStringList devises~\\n}~\\n|src/secteurs/salon/h.h:1: type par devise hors de monnaie::Sommes")
regle_essai_cas(RACINE "${racine}" PREPARER essai_rsd_sain VERIFIER essai_rsd_verifier SEPARATEUR "|" CAS ${cas})
message(STATUS "Sommes par devise : le secteur sain passe, les sommes sans devise sont refusées")
