# Shows that RegleLatin1.cmake holds: ASCII texts in Latin-1 and non-ASCII ones in QStringLiteral
# pass, and each non-ASCII Latin-1 text, added alone to a small tree, fails naming its file and line.
#   cmake -DDOSSIER=<scratch folder> -P RegleLatin1Essai.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
set(essai_rl1 "${CMAKE_CURRENT_LIST_DIR}/RegleLatin1.cmake")
if(NOT DOSSIER)
  message(FATAL_ERROR "DOSSIER manquant")
endif()
set(racine "${DOSSIER}/arbre_latin1")

set(essai_sain [=[
bool f(const QString& e) {
  if (e == QLatin1String("Voir detail") || e == QStringLiteral("Voir détail")) return true;
  if (e.startsWith(QLatin1Char('#')) || e == QLatin1StringView("a\"b")) return false;
  // QLatin1String("é") in a comment is only read by people
  return e == u"Déconnexion"_s;
}
]=])

function(essai_rl1_verifier attendu_ok motif)
  regle_essai_verifier("${essai_rl1}" ${attendu_ok} "${motif}" DEFINITIONS "RACINE=${racine}"
                       SAIN "Code sain refusé" FAUTIF "Texte non ASCII accepté")
endfunction()

function(essai_rl1_arbre_sain)
  file(REMOVE_RECURSE "${racine}")
  file(WRITE "${racine}/src/recus/sain.cpp" "${essai_sain}")
endfunction()

essai_rl1_arbre_sain()
essai_rl1_verifier(TRUE "")

set(cas
    "src/a.cpp#\\n\\n  if (e == QLatin1String(\"Voir détail\")) {}\\n#src/a.cpp:3: texte non ASCII"
    "src/a.cpp#  x = QLatin1StringView(\"Télécharger\")~ y = 1~\\n  z[0] = 2~\\n  if (QLatin1Char('é') == c) {}\\n#src/a.cpp:3: texte non ASCII"
    "src/a.cpp#  if (a == QLatin1String(\"ok\") || b == QLatin1String(\"⋮\")) {}\\n#src/a.cpp:1: texte non ASCII")
regle_essai_cas(RACINE "${racine}" PREPARER essai_rl1_arbre_sain VERIFIER essai_rl1_verifier SEPARATEUR "#" CAS ${cas})
message(STATUS "Textes Latin-1 : le code sain passe, chaque texte non ASCII est nommé")
