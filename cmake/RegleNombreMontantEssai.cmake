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
    "src/rapports/rapport.cpp|QString Rapport::montant(double v) const { return montants::formatFr(v, 2)~ }|src/rapports/rapport.cpp:1: fonction locale autour de montants")
regle_essai_cas(RACINE "${racine}" PREPARER essai_rnm_sain VERIFIER essai_rnm_verifier SEPARATEUR "|" CAS ${cas_joints})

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
