# Shows that RegleTaux.cmake holds: tauxChange's own file, a row's "taux" column, a list of keys, a
# field sent under the key and an allowed read pass; each hand read of the rate or of its kept text,
# added alone to a small tree, fails naming its file and line, however the key is spelled: another
# wrapper, a read on two lines, a constant named for the key, a call of a kept text. An allowed read
# whose line is gone fails too.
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
  const QString pret = enTexte::champ(l, "taux") + QLatin1Char('%');
  corps.insert(QStringLiteral("taux"), tauxChange::texteGarde(t));
  ligne(QStringLiteral("taux"), QStringLiteral("Taux de change"));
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
    "src/e.cpp#  const double t = lireTaux(pref(\"taux\"))~#src/e.cpp:1: taux de change lu"
    "src/f.cpp#  return PreferencesStore::instance().texte(u\"taux\"_s)~#src/f.cpp:1: taux de change lu"
    "src/g.cpp#\n  const QString t = prefs.getString(\n      QLatin1StringView(\"taux\"))~#src/g.cpp:2: taux de change lu"
    "src/h.cpp#  if (prefs.containsKey(QStringLiteral(\"taux\"))) return 0~#src/h.cpp:1: taux de change lu"
    "src/caisse/i.cpp#const QString kCleTaux = QStringLiteral(\"taux\")~\ndouble t() { return prefs.getDouble(kCleTaux)~ }#src/caisse/i.cpp:1: clé du taux de change nommée"
    "src/j.h#  static constexpr char kTaux[] = \"taux\"~#src/j.h:1: clé du taux de change nommée"
    "src/recus/k.cpp#  e.taux = tauxChange::texte()~#src/recus/k.cpp:1: texte gardé du taux de change")
regle_essai_cas(RACINE "${racine}" PREPARER essai_rt_arbre_sain VERIFIER essai_rt_verifier SEPARATEUR "#" CAS ${cas})

essai_rt_arbre_sain()
file(APPEND "${permis}" "src/profil/sain.cpp|texte(QStringLiteral(\"devise\"))|a line removed since\n")
essai_rt_verifier(FALSE "entrée permise qui ne trouve plus sa ligne : src/profil/sain.cpp|texte(QStringLiteral(\"devise\"))")
file(REMOVE_RECURSE "${racine}")
file(REMOVE "${permis}")
message(STATUS "Taux de change : le code sain passe, chaque lecture à la main est nommée")
