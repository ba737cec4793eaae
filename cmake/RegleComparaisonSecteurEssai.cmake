# Shows that RegleComparaisonSecteur.cmake holds: the shared comparison, other words and comments pass,
# and each sector compared by hand, added alone to a small tree, fails naming its file, line and name.
#   cmake -DDOSSIER=<scratch folder> -P RegleComparaisonSecteurEssai.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
set(essai_rcs "${CMAKE_CURRENT_LIST_DIR}/RegleComparaisonSecteur.cmake")
if(NOT DOSSIER)
  message(FATAL_ERROR "DOSSIER manquant")
endif()
set(racine "${DOSSIER}/arbre_comparaison_secteur")

set(essai_inscription [=[
QStringList secteurs(bool paysage) {
  QStringList liste = {
      QStringLiteral("RESTAURANT"),
      QStringLiteral("ONG"),
      QStringLiteral("BOULANGERIE / PATISSERIE"),
  };
  return liste;
}
]=])

set(essai_sain [=[
bool f(const QString& secteur, const QString& mode) {
  if (estSecteur(secteur, u"RESTAURANT")) return true;
  // secteur == QLatin1String("ONG") in a comment is only read by people
  return mode == QLatin1String("Restaurant") || secteurParmi(secteur, {u"ONG"});
}
]=])

function(essai_rcs_verifier attendu_ok motif)
  regle_essai_verifier("${essai_rcs}" ${attendu_ok} "${motif}" DEFINITIONS "RACINE=${racine}"
                       SAIN "Code sain refusé" FAUTIF "Secteur comparé à la main accepté")
endfunction()

function(essai_rcs_arbre_sain)
  file(REMOVE_RECURSE "${racine}")
  file(WRITE "${racine}/src/auth/inscription.cpp" "${essai_inscription}")
  file(WRITE "${racine}/src/caisse/sain.cpp" "${essai_sain}")
endfunction()

essai_rcs_arbre_sain()
essai_rcs_verifier(TRUE "")

set(cas
    "src/a.cpp#\\n  return secteur == QLatin1String(\"ONG\")~#src/a.cpp:2: secteur « ONG »"
    "src/secteurs/b/c.h#  if (_secteur != QStringLiteral(\"RESTAURANT\")) {#src/secteurs/b/c.h:1: secteur « RESTAURANT »"
    "outils/serveur_essai/d.cpp#  ok = u\"BOULANGERIE / PATISSERIE\" == s~#outils/serveur_essai/d.cpp:1: secteur « BOULANGERIE / PATISSERIE »"
    "src/e.cpp#\\n\\n  x = p.secteur == \"DorvelBank\"~#src/e.cpp:3: secteur « DorvelBank »")
regle_essai_cas(RACINE "${racine}" PREPARER essai_rcs_arbre_sain VERIFIER essai_rcs_verifier SEPARATEUR "#" CAS ${cas})
message(STATUS "Secteurs comparés : le code sain passe, chaque comparaison à la main est nommée")
