# Shows that RegleTaux.cmake holds: tauxChange's own file, a row's "taux" column, a list of keys and an
# allowed read pass, and each hand read of the rate, added alone to a small tree, fails naming its file
# and line.
#   cmake -DDOSSIER=<scratch folder> -P RegleTauxEssai.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
set(essai_rt "${CMAKE_CURRENT_LIST_DIR}/RegleTaux.cmake")
if(NOT DOSSIER)
  message(FATAL_ERROR "DOSSIER manquant")
endif()
set(racine "${DOSSIER}/arbre_taux")
set(permis "${DOSSIER}/taux_permis.txt")

set(essai_sain [=[
double f(const Row& l, Formulaire& form) {
  const double interet = lecteurNombre::valeur(l.value(QStringLiteral("taux"))).value_or(0);
  const QStringList cles = {"telephone", "taux", "tva"};
  // preference::texte("taux") in a comment is only read by people
  const QString saisi = form.texte(QStringLiteral("taux"));
  return tauxChange::preference() + interet;
}
]=])

function(essai_rt_verifier attendu_ok motif)
  regle_essai_verifier("${essai_rt}" ${attendu_ok} "${motif}" DEFINITIONS "RACINE=${racine}" "PERMIS=${permis}"
                       SAIN "Code sain refusé" FAUTIF "Taux lu à la main accepté")
endfunction()

function(essai_rt_arbre_sain)
  file(REMOVE_RECURSE "${racine}")
  file(WRITE "${racine}/src/profil/sain.cpp" "${essai_sain}")
  file(WRITE "${racine}/src/core/taux_change.cpp"
       "QVariant garde() { return PreferencesStore::instance().valeur(QStringLiteral(\"taux\"))\; }\n")
  file(WRITE "${permis}"
       "src/profil/sain.cpp|form.texte(QStringLiteral(\"taux\"))|the form's own field\n")
endfunction()

essai_rt_arbre_sain()
essai_rt_verifier(TRUE "")

set(cas
    "src/a.cpp#\\n  d.taux = preference::texte(\"taux\", QStringLiteral(\"0\")).toDouble()~\\n#src/a.cpp:2: taux de change lu"
    "src/secteurs/b/c.cpp#  const auto t = PreferencesStore::instance().getString(QStringLiteral(\"taux\"))~#src/secteurs/b/c.cpp:1: taux de change lu"
    "src/d.h#\\n\\n  return p.valeur(QLatin1String(\"taux\"))~#src/d.h:3: taux de change lu"
    "src/e.cpp#  const double t = lireTaux(pref(\"taux\"))~#src/e.cpp:1: taux de change lu")
regle_essai_cas(RACINE "${racine}" PREPARER essai_rt_arbre_sain VERIFIER essai_rt_verifier SEPARATEUR "#" CAS ${cas})
file(REMOVE "${permis}")
message(STATUS "Taux de change : le code sain passe, chaque lecture à la main est nommée")
