/*
 * Works out the months a tenant has left unpaid, with two small helpers for room rates and ratios.
 * A start month comes from the lease, or else from the rent rows; it is unrolled into a list of
 * months up to today, and each month is matched with its row to see whether money is still due.
 * The result depends on the clock as well as on the arguments, so the same rows can owe more next
 * month.
 */
#include "secteurs/hotel/hotel_loyers_mois.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "secteurs/hotel/hotel_calculs.h"

namespace hotelLoyersMois {
namespace {
constexpr int kMoisMax = 600;

bool commenceParMois(const QString& t) {
  static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}"));
  return re.match(t).hasMatch();
}
bool estMois(const QString& t) { return t.size() == 7 && commenceParMois(t); }

// Unpaid when the due exceeds the paid in whole cents.
bool doit(double du, double paye) { return montants::centimes(du) > montants::centimes(paye); }
}  // namespace
}  // namespace hotelLoyersMois

namespace loyersMois {

QString moisDebutLoc(const Row& locataire, const Rows& loyers) {
  const QString debut = enTexte::champ(locataire, "date_debut_bail");
  if (hotelLoyersMois::commenceParMois(debut)) return debut.left(7);
  QStringList mois;
  for (const Row& r : loyers) {
    const QString p = enTexte::champ(r, "periode");
    if (hotelLoyersMois::estMois(p)) mois << p;
  }
  if (mois.isEmpty()) return {};
  // With the year first and zero-padded months, text order is time order: "2023-11" comes before
  // "2024-02".
  return *std::min_element(mois.cbegin(), mois.cend());
}

QStringList moisJusquaCourant(const QString& debut) {
  if (!hotelLoyersMois::commenceParMois(debut)) return {};
  const int annee = debut.left(4).toInt();
  const int numero = debut.mid(5, 2).toInt();
  // 13 is January of the next year, 00 December of the one before.
  QDate mois = QDate(annee, 1, 1).addMonths(numero - 1);
  const QDate aujourdhui = horloge::maintenant().date();
  const QDate dernier(aujourdhui.year(), aujourdhui.month(), 1);
  QStringList r;
  // A start later than the current month gives an empty list. The cap, 50 years of months, bounds
  // the loop when the year is mistyped.
  while (mois <= dernier && r.size() < hotelLoyersMois::kMoisMax) {
    r << mois.toString(formatsDate::kMoisCle);
    mois = mois.addMonths(1);
  }
  return r;
}

Rows moisImpayesReels(const Row& locataire, const Rows& loyers) {
  const double loyer = lecteurNombre::champ(locataire, "loyer_mensuel", 0);
  QString devise = enTexte::champ(locataire, "devise");
  // An absent or null currency becomes "FC", but one stored as empty text stays empty.
  if (!locataire.contains(QStringLiteral("devise")) || locataire.value(QStringLiteral("devise")).isNull())
    devise = QStringLiteral("FC");
  QHash<QString, Row> parMois;
  // When a period has several rows the last one wins, since insert replaces the earlier one.
  for (const Row& r : loyers) parMois.insert(enTexte::champ(r, "periode"), r);
  const QStringList mois = moisJusquaCourant(moisDebutLoc(locataire, loyers));
  Rows resultat;
  // Reached when no start is known, and also when the lease begins in a later month.
  if (mois.isEmpty()) {
    for (const Row& r : loyers)
      if (hotelLoyersMois::doit(lecteurNombre::champ(r, "montant_du", 0),
                                lecteurNombre::champ(r, "montant_paye", 0)))
        resultat << r;
    return resultat;
  }
  for (const QString& m : mois) {
    const auto it = parMois.constFind(m);
    const bool ligne = it != parMois.constEnd();
    // A month without a row owes the full rent: with a rent of 300 and no row, the entry is 300
    // due and 0 paid.
    const double du = ligne ? lecteurNombre::champ(*it, "montant_du", loyer) : loyer;
    const double paye = ligne ? lecteurNombre::champ(*it, "montant_paye", 0) : 0;
    if (!hotelLoyersMois::doit(du, paye)) continue;
    const QString deviseLigne = ligne ? enTexte::champ(*it, "devise") : QString();
    resultat << Row{{QStringLiteral("periode"), m},
                    {QStringLiteral("montant_du"), du},
                    {QStringLiteral("montant_paye"), paye},
                    {QStringLiteral("devise"), deviseLigne.isEmpty() ? devise : deviseLigne}};
  }
  return resultat;
}

qint64 arrieresCentimes(const Rows& impayes) {
  qint64 total = 0;
  for (const Row& r : impayes)
    total += montants::centimes(lecteurNombre::champ(r, "montant_du", 0)) -
             montants::centimes(lecteurNombre::champ(r, "montant_paye", 0));
  return total;
}

Row tarifDe(const Row& chambre, const Rows& tarifs) {
  // An absent id reads as 0, which leads to the search by type.
  const qint64 defaut = chambre.value(QStringLiteral("id_tarif_defaut")).toLongLong();
  if (defaut > 0)
    for (const Row& t : tarifs)
      if (t.value(QStringLiteral("id")).toLongLong() == defaut) return t;
  const QString type = enTexte::champ(chambre, "type").toLower();
  for (const Row& t : tarifs) {
    const QString tt = enTexte::champ(t, "type_chambre");
    // A rate without a type is passed over, or it would match a room that has none either.
    if (!tt.isEmpty() && tt.toLower() == type) return t;
  }
  return {};
}

QString ratioTexte(double ratio) {
  const double arrondi = std::round(ratio);
  // Absorbs what a division leaves beside a whole number: 2.9999999999 is written as 3.
  if (std::abs(ratio - arrondi) < 1e-9) return montants::formatQuantiteFr(arrondi);
  return montants::formatFr(ratio, 1);
}

}  // namespace loyersMois
