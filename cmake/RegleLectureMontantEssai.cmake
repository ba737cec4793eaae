# Shows that RegleLectureMontant.cmake holds: a small tree whose amounts are read through lecteurNombre,
# and whose other numbers (a coordinate, a count) are read by hand, passes; each hand reading of money,
# added to it alone, fails naming its file, line and name; an allowed entry whose line is gone fails too.
#   cmake -DDOSSIER=<scratch folder> -P RegleLectureMontantEssai.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
set(essai_rlm "${CMAKE_CURRENT_LIST_DIR}/RegleLectureMontant.cmake")
if(NOT DOSSIER)
  message(FATAL_ERROR "DOSSIER manquant")
endif()
set(racine "${DOSSIER}/lectures_montants")
set(permis "${racine}/permis.txt")

set(essai_rlm_sain [=[
double total(const Row& l) { return lecteurNombre::champ(l, "total"); }
std::optional<double> prix(const QJsonValue& v) { return lecteurNombre::valeur(v); }
void position(const QStringList& m) {
  bool ok = false;
  const double lat = m[0].toDouble(&ok);
  const double n = l.value(QStringLiteral("nombreRemises")).toDouble(&ok);
  // montant.toDouble(&ok) in a comment is only read by people
  const double brut = l.value(QStringLiteral("montant_brut")).toDouble(&ok);  // allowed below
}
double typee(const QString& v) { return lecteurNombre::lire(v).value_or(0); }
double stockee(const QVariant& v) { return v.toDouble(); }
double recue(const QJsonObject& o) {
  const QJsonValue t = o.value(QStringLiteral("t"));
  const auto n = o.value(QStringLiteral("n"));
  return t.toDouble() + n.toDouble();
}
]=])

function(essai_rlm_preparer)
  file(REMOVE_RECURSE "${racine}")
  file(WRITE "${racine}/src/vente/lectures.cpp" "${essai_rlm_sain}")
  file(WRITE "${racine}/src/core/lecteur_nombre.cpp" "double lire(const QString& t) { bool ok\; return t.toDouble(&ok)\; }\n")
  file(WRITE "${permis}" "src/vente/lectures.cpp|montant_brut|a server's raw echo, compared as sent\n")
endfunction()

function(essai_rlm_verifier attendu_ok motif)
  regle_essai_verifier("${essai_rlm}" ${attendu_ok} "${motif}" DEFINITIONS "RACINE=${racine}" "PERMIS=${permis}"
                       SAIN "Arbre sain refusé" FAUTIF "Montant lu à la main accepté")
endfunction()

essai_rlm_preparer()
essai_rlm_verifier(TRUE "")

# file | its text | what the refusal names
set(cas
    "src/depenses/caisse.cpp|\\n  const double m = l.value(QStringLiteral(\"montant\")).toString().toDouble(&ok)~|src/depenses/caisse.cpp:2: montant « montant »"
    "src/auth/pack.cpp|  const double v = serveur::texte(prix).trimmed().toDouble(&ok)~|src/auth/pack.cpp:1: montant « prix »"
    "src/etiquettes/prix.h|  const double p = QString(pv).replace(',', '.').toDouble( &ok)~|src/etiquettes/prix.h:1: montant « pv »"
    "src/rapports/moyens.cpp|  montantDu = m.toString().toFloat(&lu)~|src/rapports/moyens.cpp:1: montant « montantDu »"
    "src/secteurs/hotel/sejour.cpp|  x = r.value(\"tot_pv\").toDouble(&ok)~|src/secteurs/hotel/sejour.cpp:1: montant « tot_pv »"
    "src/depenses/service.cpp|  l.insert(\"a\", l.value(\"a\").toString().toDouble())~|src/depenses/service.cpp:1: texte lu comme nombre"
    "src/tresorerie/rapport.cpp|\n  d.insert(it.key(), serveur::texte(it.value()).toDouble())~|src/tresorerie/rapport.cpp:2: texte lu comme nombre"
    "src/salon/s.cpp|  const double q = _champQte->text().trimmed().toDouble()~|src/salon/s.cpp:1: texte lu comme nombre"
    "src/ui/l.cpp|  const double x = QLocale(QLocale::French).toDouble(s, &ok)~|src/ui/l.cpp:1: texte lu comme nombre"
    "src/paiements/p.cpp|  const double n = v.toString().toFloat()~|src/paiements/p.cpp:1: texte lu comme nombre"
    # Through calls that keep a text, across the lines clang-format breaks, through a name.
    "src/recus/r.cpp|  const double d = v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok)~|src/recus/r.cpp:1: texte lu comme nombre"
    "src/vente/q.cpp|  const double q = _champQte->text()\n                       .trimmed()\n                       .toDouble()~|src/vente/q.cpp:3: texte lu comme nombre"
    "src/stock/s.cpp|  const QString t = _champ->text().trimmed()~\n  const double q = t.toDouble()~|src/stock/s.cpp:2: texte lu comme nombre"
    "src/stock/p.cpp|double lireQte(const QString& texte) {\n  return texte.toDouble()~\n}|src/stock/p.cpp:2: texte lu comme nombre"
    "src/stock/a.cpp|  const auto t = l.value(QStringLiteral(\"x\")).toString()~\n  const double q = t.toFloat()~|src/stock/a.cpp:2: texte lu comme nombre"
    "src/ui/m.cpp|  const QLocale fr(QLocale::French)~\n  const double x = fr.toDouble(s, &ok)~|src/ui/m.cpp:2: texte lu comme nombre"
    "src/caisse/c.cpp|  const double x = std::stod(s.toStdString())~|src/caisse/c.cpp:1: texte lu comme nombre"
    "src/caisse/d.cpp|  const double x = std::atof(octets.constData())~|src/caisse/d.cpp:1: texte lu comme nombre"
    "src/caisse/e.cpp|  const double x = strtod(octets.constData(), nullptr)~|src/caisse/e.cpp:1: texte lu comme nombre")
regle_essai_cas(RACINE "${racine}" PREPARER essai_rlm_preparer VERIFIER essai_rlm_verifier SEPARATEUR "|" CAS ${cas})

# An allowed place whose line went away is reported, so the list stays the reviewed truth.
essai_rlm_preparer()
file(APPEND "${permis}" "src/vente/lectures.cpp|solde.toDouble|a line removed since\n")
essai_rlm_verifier(FALSE "entrée permise qui ne trouve plus sa ligne : src/vente/lectures.cpp|solde.toDouble")
# An allowed place without its reason is refused.
essai_rlm_preparer()
file(WRITE "${permis}" "src/vente/lectures.cpp|montant_brut|\n")
essai_rlm_verifier(FALSE "Entrée permise sans raison")
file(REMOVE_RECURSE "${racine}")
message(STATUS "Montants lus : l'arbre sain passe, chaque montant lu à la main est nommé")
