# Shows that RegleNombreMontant.cmake holds: a small tree whose amounts go through montants, whose counts
# and unshown numbers are written plainly, passes; each amount written by QString::number in a file
# that shows or prints, added to it alone, fails naming its file, line and name; an allowed entry whose
# line is gone fails too. Amounts joined to their currency by hand, and local functions that only wrap
# a montants formatter, fail anywhere in src/; the list of those not moved yet fails when its ceiling
# is not its count.
#   cmake -DDOSSIER=<scratch folder> -P RegleNombreMontantEssai.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
set(essai_rnm "${CMAKE_CURRENT_LIST_DIR}/RegleNombreMontant.cmake")
if(NOT DOSSIER)
  message(FATAL_ERROR "DOSSIER manquant")
endif()
set(racine "${DOSSIER}/nombres_montants")
set(permis "${racine}/permis.txt")
set(joints "${racine}/joints.txt")

set(essai_rnm_ecran [=[
#include <QLabel>
void Ecran::dessiner() {
  _total->setText(montants::formatMontant(total, devise, QStringLiteral(" ")));
  _compte->setText(QString::number(lignes.size()) + QStringLiteral(" ligne(s)"));
  _produits->setText(QString::number(_totalProduits));
  _points->setText(QString::number(fid.totalPoint));
  // QString::number(montant, 'f', 2) in a comment is only read by people
  const QString cle = QString::number(pv, 'g', 17);  // allowed below
}
]=])
# Amounts and currencies joined by montants; a quantity with its unit, a rate, a percentage; a lambda
# that binds a currency; a function that reads a row before it formats.
set(essai_rnm_joints [=[
#include "core/montants.h"
QString Carte::texte(const Row& r, double v, double q, const QString& devise) const {
  const auto montant = [&](double x) { return montants::formatMontant(x, devise); };
  return montant(v) + QStringLiteral(" · ") + montants::formatQuantiteFr(q) + QLatin1Char(' ') + unite +
         montants::formatFr(taux) + QStringLiteral(" %") + montants::formatMontantDocument(v, devise);
}
QString prix(const Row& r) { return montants::formatMontant(lecteurNombre::champ(r, "pv"), enTexte::champ(r, "devise")); }
const QString cle = QString::number(m) + QLatin1Char('|') + devise;
const QString qr = QStringLiteral("|MONTANT:") + montants::formatSimple(m) + devise;
QString Carte::lignes(double du, double paye, const QString& devise, const QFont& f) const {
  const auto m = [](double v) { return montants::formatFixe(v, 2); };
  const QString k = f.key() +
                    QString::number(n) + QLatin1Char('x');
  return QStringLiteral("Dû ") + m(du) + QStringLiteral("  •  Payé ") + montants::formatEcole(paye, devise) +
         QStringLiteral("%1 %2").arg(nom, prenom) + QStringLiteral("%1 %2 de stock").arg(n).arg(pluriel) +
         QStringLiteral("Montant en FC : ") + montants::formatFr(du) + k;
}
]=])
# A service that shows nothing: the number it sends to the server is no amount a user reads.
set(essai_rnm_service [=[
#include <QJsonObject>
QJsonObject corps() { return {{QStringLiteral("montant"), QString::number(montant, 'f', 2)}}; }
]=])

function(essai_rnm_sain)
  file(REMOVE_RECURSE "${racine}")
  file(WRITE "${racine}/src/vente/ventes_screen.cpp" "${essai_rnm_ecran}")
  file(WRITE "${racine}/src/vente/envoi_ventes.cpp" "${essai_rnm_service}")
  file(WRITE "${racine}/src/secteurs/hotel/carte_sejour.cpp" "${essai_rnm_joints}")
  file(WRITE "${joints}" "plafond 1\nsrc/secteurs/hotel/carte_sejour.cpp|QStringLiteral(\"|MONTANT:\")|a QR payload read by a scanner\n")
  file(WRITE "${racine}/src/core/montants.cpp" "QString formatFixe(double valeur) { return QString::number(valeur, 'f', 2)\; }\n")
  file(WRITE "${permis}" "src/vente/ventes_screen.cpp|QString::number(pv, 'g', 17)|a grouping key, never shown\n")
endfunction()

function(essai_rnm_verifier attendu_ok motif)
  regle_essai_verifier("${essai_rnm}" ${attendu_ok} "${motif}" DEFINITIONS "RACINE=${racine}" "PERMIS=${permis}" "JOINTS=${joints}"
                       SAIN "Arbre sain refusé" FAUTIF "Montant écrit ou joint à sa devise à la main accepté")
endfunction()

essai_rnm_sain()
essai_rnm_verifier(TRUE "")

# file | its text | what the refusal names
set(cas
    "src/caisse/caisse_screen.cpp|\\n  _l->setText(QString::number(montant, 'f', 2))~\\n|src/caisse/caisse_screen.cpp:2: montant « montant »"
    "src/recus/recu_a4.cpp|  t = QStringLiteral(\"Total : \") + QString::number(_totalTTC)~|src/recus/recu_a4.cpp:1: montant « _totalTTC »"
    "src/secteurs/hotel/loyers_pdf.cpp|  c << QString::number(r.value(QStringLiteral(\"loyer\")).toDouble(), 'f', 0)~|src/secteurs/hotel/loyers_pdf.cpp:1: montant « loyer »"
    "src/produits/prix_gros.cpp|#include <QLineEdit>\\n  champ->setText(QString::number(*prixGros, 'f', 2))~|src/produits/prix_gros.cpp:2: montant « prixGros »"
    "src/clients/journal_client.cpp|#include \"ui/libelle.h\"\\n  a = QString::number(n) + QString::number(l.pv)~|src/clients/journal_client.cpp:2: montant « pv »"
    "src/secteurs/ecole/feuille_frais.cpp|  x = QString::number(montantDu)~|src/secteurs/ecole/feuille_frais.cpp:1: montant « montantDu »")
regle_essai_cas(RACINE "${racine}" PREPARER essai_rnm_sain VERIFIER essai_rnm_verifier SEPARATEUR "|" CAS ${cas})

# Hand joins and wrappers, wherever they stand; the lines below a join count where it ends on "+".
set(cas_joints
    "src/caisse/rendu.cpp|  t = montants::formatFr(total) + QLatin1Char(' ') + devise~|src/caisse/rendu.cpp:1: montant joint à sa devise à la main"
    "src/paiements/reste.cpp|  t = QString::number(reste, 'f', 2) + QStringLiteral(\" USD\")~|src/paiements/reste.cpp:1: montant joint à sa devise"
    "src/recus/ticket.cpp|  t = ::montants::formatFr(x, 2) + l.devise~|src/recus/ticket.cpp:1: montant joint à sa devise"
    "src/stock/fiche.cpp|  t = montants::formatSimple(v) + QStringLiteral(\"$\")~|src/stock/fiche.cpp:1: montant joint à sa devise"
    "src/secteurs/hopital/note.cpp|\n  t = QStringLiteral(\"Coût : \") + montants::formatFixe(v) +\n      QLatin1Char(' ') + enTexte::champ(r, \"devise\")~|src/secteurs/hopital/note.cpp:2: montant joint à sa devise"
    "src/secteurs/change/solde.cpp|  for (auto it = m.cbegin()~ it != m.cend()~ ++it) l << montants::formatFr(it.value()) + ' ' + it.key()~|src/secteurs/change/solde.cpp:1: montant joint à sa devise"
    "src/secteurs/hotel/recus.cpp|QString montantFr(double m) { return montants::formatFr(m)~ }|src/secteurs/hotel/recus.cpp:1: fonction locale autour de montants"
    "src/clients/bordereau.cpp|QString montant(double v, const QString& d) {\n  return montants::formatMontant(v, d)~\n}|src/clients/bordereau.cpp:1: fonction locale autour de montants"
    "src/rapports/rapport.cpp|QString Rapport::montant(double v) const { return montants::formatFr(v, 2)~ }|src/rapports/rapport.cpp:1: fonction locale autour de montants"
    # Through a lambda or a local function around a writer.
    "src/ecole/push.cpp|  const auto d = [](double v) { return montants::formatFixe(v, 2)~ }~\n  t = d(x) + QLatin1Char(' ') + devise~|src/ecole/push.cpp:2: montant joint à sa devise à la main"
    "src/ecole/sms.cpp|QString f(double v) {\n  const qint64 c = montants::centimes(v)~\n  if (c % 100 == 0) return QString::number(c / 100)~\n  return montants::formatFixe(double(c) / 100, 2)~\n}\nQString g(double m, const QString& d) { return f(m) + ' ' + d~ }|src/ecole/sms.cpp:6: montant joint à sa devise à la main"
    "src/produits/cout.cpp|QString Feuille::_nombre(double v) {\n  return QString::number(v, 'g', 15)~\n}\nvoid Feuille::maj() {\n  _total->setText(QStringLiteral(\"Total : \") + _nombre(t) +\n                  QLatin1Char(' ') + _devise)~\n}|src/produits/cout.cpp:5: montant joint à sa devise à la main"
    # A stored money field's text.
    "src/clients/formules.cpp|  t = enTexte::champ(f, \"prix\") + QLatin1Char(' ') + devise~|src/clients/formules.cpp:1: montant joint à sa devise à la main"
    # The currency first, on the line or the line above, named or written out.
    "src/recus/recherche.cpp|  totaux << devise + QLatin1Char(' ') + montants::formatFr(montant)~|src/recus/recherche.cpp:1: devise jointe à la main avant son montant"
    "src/transport/ticket.cpp|\n  t = QStringLiteral(\"MONTANT: \") + deviseTotal(r) + QLatin1Char(' ') +\n      montants::formatFr(m)~|src/transport/ticket.cpp:3: devise jointe à la main avant son montant"
    "src/transport/carte.cpp|  for (auto it = m.cbegin()~ it != m.cend()~ ++it) l << it.key() + ' ' + montants::formatFr(it.value())~|src/transport/carte.cpp:1: devise jointe à la main avant son montant"
    "src/transport/solde.cpp|  return QStringLiteral(\"$ \") + montants::formatFr(solde, 2)~|src/transport/solde.cpp:1: devise jointe à la main avant son montant"
    # Through .arg: a number and a currency side by side, a currency written in the text, a width or a
    # format given to .arg, the text made joined after the chain, a chain over several lines.
    "src/cooperative/refus.cpp|  return QStringLiteral(\"Solde: %1 %2\").arg(montants::formatSimple(s), devise)~|src/cooperative/refus.cpp:1: montant joint à sa devise par .arg"
    "src/cooperative/devant.cpp|  return QStringLiteral(\"Solde: %2 %1\").arg(QString::number(s, 'f', 2)).arg(l.devise)~|src/cooperative/devant.cpp:1: montant joint à sa devise par .arg"
    "src/caisse/reste.cpp|  t = QStringLiteral(\"Reste : %1 FC\").arg(reste, 0, 'f', 2)~|src/caisse/reste.cpp:1: montant joint à sa devise par .arg"
    "src/ecole/vues.cpp|  return QString::number(a / 100) + QLatin1Char('.') +\n         QStringLiteral(\"%1\").arg(a % 100, 2, 10, QLatin1Char('0')) + QLatin1Char(' ') + devise~|src/ecole/vues.cpp:2: montant joint à sa devise par .arg"
    "src/abonnements/payer.cpp|  auto* l = libelle::enveloppe(QStringLiteral(\"%1. %2 %3 — %4 %5\")\n      .arg(++n)\n      .arg(s.value(QStringLiteral(\"date\")).toString(),\n           s.value(QStringLiteral(\"heure\")).toString(),\n           montants::formatFr(lecteurNombre::champ(s, \"montant\")),\n           s.value(QStringLiteral(\"devise\")).toString()), liste)~|src/abonnements/payer.cpp:1: montant joint à sa devise par .arg")
regle_essai_cas(RACINE "${racine}" PREPARER essai_rnm_sain VERIFIER essai_rnm_verifier SEPARATEUR "|" CAS ${cas_joints})

# A currency written out after a line break of the text ("$\n"), written alone: the cases' table
# would make its \n a line of the file.
essai_rnm_sain()
file(WRITE "${racine}/src/restaurant/addition.cpp"
     "  const auto fr = [](double v) { return montants::formatFr(v); };\n  t = QStringLiteral(\"soit : \") + fr(d) + QStringLiteral(\"$\\n\");\n")
essai_rnm_verifier(FALSE "src/restaurant/addition.cpp:2: montant joint à sa devise à la main")

# The list of joins not moved yet only shrinks: a ceiling above its count, or an entry added without
# raising it, is refused; so is an entry whose line went away.
essai_rnm_sain()
file(WRITE "${joints}" "plafond 2\nsrc/secteurs/hotel/carte_sejour.cpp|QStringLiteral(\"|MONTANT:\")|a QR payload read by a scanner\n")
essai_rnm_verifier(FALSE "la liste ne fait que diminuer")
essai_rnm_sain()
file(APPEND "${joints}" "src/secteurs/hotel/carte_sejour.cpp|QString::number(m) + QLatin1Char|a key, never shown\n")
essai_rnm_verifier(FALSE "la liste ne fait que diminuer")
essai_rnm_sain()
file(WRITE "${joints}" "plafond 1\nsrc/secteurs/hotel/carte_sejour.cpp|formatFixe(m)|a line removed since\n")
essai_rnm_verifier(FALSE "entrée permise qui ne trouve plus sa ligne : src/secteurs/hotel/carte_sejour.cpp|formatFixe(m)")

# An allowed place whose line went away is reported, so the list stays the reviewed truth.
essai_rnm_sain()
file(APPEND "${permis}" "src/vente/ventes_screen.cpp|QString::number(remise)|a line removed since\n")
essai_rnm_verifier(FALSE "entrée permise qui ne trouve plus sa ligne : src/vente/ventes_screen.cpp|QString::number(remise)")
# An allowed place without its reason is refused.
essai_rnm_sain()
file(WRITE "${permis}" "src/vente/ventes_screen.cpp|QString::number(pv, 'g', 17)|\n")
essai_rnm_verifier(FALSE "Entrée permise sans raison")
file(REMOVE_RECURSE "${racine}")
message(STATUS "Montants : l'arbre sain passe, chaque montant écrit ou joint à sa devise à la main est nommé")
