# Shows that RegleAvisEcriture.cmake holds: the write layer's own files and a mere mention pass, and each
# notice written by hand, added alone to a small tree, fails naming its file and line.
#   cmake -DDOSSIER=<scratch folder> -P RegleAvisEcritureEssai.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
set(essai_rae "${CMAKE_CURRENT_LIST_DIR}/RegleAvisEcriture.cmake")
if(NOT DOSSIER)
  message(FATAL_ERROR "DOSSIER manquant")
endif()
set(racine "${DOSSIER}/arbre_avis_ecriture")

set(essai_sain [=[
void f(Executor& db) {
  db.insert(QStringLiteral("ventes"), ligne);
  // AvisEcriture::signaler(QStringLiteral("ventes")) in a comment is only read by people
  QObject::connect(&AvisEcriture::instance(), &AvisEcriture::ecriture, this, &Moteur::envoyer);
}
]=])

function(essai_rae_verifier attendu_ok motif)
  regle_essai_verifier("${essai_rae}" ${attendu_ok} "${motif}" DEFINITIONS "RACINE=${racine}"
                       SAIN "Code sain refusé" FAUTIF "Écriture signalée à la main acceptée")
endfunction()

function(essai_rae_arbre_sain)
  file(REMOVE_RECURSE "${racine}")
  file(WRITE "${racine}/src/caisse/sain.cpp" "${essai_sain}")
  file(WRITE "${racine}/src/core/travailleur_base.cpp" "void f() { AvisEcriture::signalerTables(tables)\; }\n")
  file(WRITE "${racine}/src/succursales/server_api.cpp" "void f() { AvisEcriture::signaler(table)\; }\n")
endfunction()

essai_rae_arbre_sain()
essai_rae_verifier(TRUE "")

set(cas
    "src/a.cpp#\\n  AvisEcriture::signaler(QStringLiteral(\"ventes\"))~#src/a.cpp:2: AvisEcriture::signaler"
    "src/secteurs/hotel/b.cpp#  AvisEcriture::signalerTables({t})~#src/secteurs/hotel/b.cpp:1: AvisEcriture::signalerTables"
    "src/core/c.h#\\n\\n  void n() { AvisEcriture::signaler ()~ }#src/core/c.h:3: AvisEcriture::signaler")
regle_essai_cas(RACINE "${racine}" PREPARER essai_rae_arbre_sain VERIFIER essai_rae_verifier SEPARATEUR "#" CAS ${cas})
message(STATUS "Écritures signalées : le code sain passe, chaque appel à la main est nommé")
