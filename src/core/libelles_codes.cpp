/*
 * Turns stored status, movement and unit codes into the French text shown to users. One static
 * table feeds a hash built from it, and both label functions read that hash, so a new code needs
 * only a new table row. The table's third value, false when omitted, plays no part in these
 * lookups.
 */
#include "core/libelles_codes.h"

#include <QHash>

#include "core/montants.h"

namespace libellesCodes {

const QList<CodeAffiche>& tableCodes() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for callers that hold it.
  static const QList<CodeAffiche> table{
      // Stays, reservations, rooms, rental contracts, tickets, loans.
      {QStringLiteral("en_cours"), QStringLiteral("En cours")},
      // The unaccented documents write the word itself ("Solde de cloture").
      {QStringLiteral("cloture"), QStringLiteral("Clôturé"), true},
      {QStringLiteral("cloturee"), QStringLiteral("Clôturée")},
      {QStringLiteral("termine"), QStringLiteral("Terminé"), true},
      {QStringLiteral("annule"), QStringLiteral("Annulé"), true},
      {QStringLiteral("annulee"), QStringLiteral("Annulée")},
      {QStringLiteral("reservee"), QStringLiteral("Réservée")},
      {QStringLiteral("confirmee"), QStringLiteral("Confirmée")},
      {QStringLiteral("honoree"), QStringLiteral("Honorée")},
      {QStringLiteral("occupee"), QStringLiteral("Occupée")},
      {QStringLiteral("reserve"), QStringLiteral("Réservé")},
      {QStringLiteral("occupe"), QStringLiteral("Occupé")},
      {QStringLiteral("libre"), QStringLiteral("Libre"), true},
      {QStringLiteral("maintenance"), QStringLiteral("Maintenance"), true},
      {QStringLiteral("hs"), QStringLiteral("Hors service")},
      {QStringLiteral("retard"), QStringLiteral("En retard"), true},
      {QStringLiteral("actif"), QStringLiteral("Actif"), true},
      // Invoices and rents.
      {QStringLiteral("emise"), QStringLiteral("Émise")},
      {QStringLiteral("payee"), QStringLiteral("Payée")},
      {QStringLiteral("paye"), QStringLiteral("Payé")},
      {QStringLiteral("partiel"), QStringLiteral("Partiel"), true},
      {QStringLiteral("impaye"), QStringLiteral("Impayé")},
      // Kinds of money movements.
      {QStringLiteral("depot"), QStringLiteral("Dépôt")},
      {QStringLiteral("retrait"), QStringLiteral("Retrait"), true},
      {QStringLiteral("octroi"), QStringLiteral("Octroi de crédit"), true},
      {QStringLiteral("rembours"), QStringLiteral("Remboursement")},
      {QStringLiteral("interet"), QStringLiteral("Intérêt")},
      {QStringLiteral("penalite"), QStringLiteral("Pénalité")},
      {QStringLiteral("carte"), QStringLiteral("Carte"), true},
      {QStringLiteral("frais"), QStringLiteral("Frais"), true},
      {QStringLiteral("restitution"), QStringLiteral("Restitution"), true},
      {QStringLiteral("deduction"), QStringLiteral("Déduction")},
      // Billing units.
      {QStringLiteral("nuitee"), QStringLiteral("nuit(s)")},
      {QStringLiteral("heure"), QStringLiteral("heure(s)"), true},
      {QStringLiteral("demi_journee"), QStringLiteral("demi-journée(s)")},
      {QStringLiteral("mois"), QStringLiteral("mois"), true},
  };
  return table;
}

QString libelleCode(const QString& code) {
  // Filled once from the table, under C++'s thread-safe initialisation of local statics. Codes
  // must stay unique: insert replaces, so of two rows with one code the later label would win here
  // while the table still listed both.
  static const QHash<QString, QString> index = [] {
    QHash<QString, QString> h;
    for (const CodeAffiche& c : tableCodes()) h.insert(c.code, c.libelle);
    return h;
  }();
  // The match is exact, case and accents included: "emise" gives "Émise", but "Emise" comes back
  // unchanged, as does an empty code.
  return index.value(code, code);
}

QString quantiteUnites(double quantite, const QString& unite) {
  // Labels carry their own "(s)", so the count never alters the word: 1 and 2 both take "nuit(s)".
  const QString nom = libelleCode(unite);
  return montants::formatQuantiteFr(quantite) + QLatin1Char(' ') + nom;
}

}  // namespace libellesCodes
