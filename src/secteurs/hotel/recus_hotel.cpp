/*
 * Prepares the hotel's receipts and vouchers as argument maps and opens them on the receipt
 * screen. The public entry points build a payer with `lignePayeur`, wrap it with the amount and
 * note in `arguments`, then pass the map to `ouvrir`. The stay voucher and the deposit note first
 * wait for the hotel service to estimate the stay, then derive what remains to pay from that
 * estimate.
 */
#include "secteurs/hotel/recus_hotel.h"

#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/libelles_codes.h"
#include "core/montants.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/hotel_service.h"
#include "ui/navigateur.h"

namespace recusHotel {

// The clock is read once, so the date and the time belong to the same instant even around
// midnight. The reference is stored twice, in the line and at the top level, and both must stay
// equal.
QVariantMap arguments(const Row& payeur, double montant, const QString& devise, const QString& reference,
                      const QString& titre, const QString& modePaiement, const QString& note) {
  const QDateTime maintenant = horloge::maintenant();
  const Row ligne{{QStringLiteral("date_operation"), maintenant.date().toString(formatsDate::kJourStocke)},
                  {QStringLiteral("heure_operation"), maintenant.time().toString(formatsDate::kHeure)},
                  {QStringLiteral("montant"), montant},
                  {QStringLiteral("devise"), devise},
                  {QStringLiteral("nom_user"), QString()},
                  {QStringLiteral("iu"), reference}};
  return {{QStringLiteral("abonne"), payeur},
          {QStringLiteral("lignes"), QVariantList{ligne}},
          {QStringLiteral("iu"), reference},
          {QStringLiteral("titre"), titre},
          {QStringLiteral("modePaiement"), modePaiement},
          {QStringLiteral("note"), note}};
}

// Does nothing when the screen is null or when no navigator is found for it; the caller gets no
// sign of either.
void ouvrir(QWidget* ecran, const QVariantMap& args) {
  if (!ecran) return;
  if (auto* nav = Navigateur::de(ecran)) nav->push(kEcranRecu, args);
}

Row lignePayeur(const QString& nom, const QString& iu, const QString& categorie, const QString& telephone) {
  return {{QStringLiteral("nom"), nom},
          {QStringLiteral("iu"), iu},
          {QStringLiteral("categorie"), categorie},
          {QStringLiteral("telephone"), telephone},
          {QStringLiteral("rubrique"), QStringLiteral("INFORMATIONS CLIENT")}};
}

// The payment reference also serves as the payer's `iu`, so the receipt shows the same number in
// the payer's box and on its line.
void _recuPaiement(QWidget* ecran, const QString& chambreNumero, const QString& nom, const QString& telephone,
                   const QString& devise, const QString& note, double montant, const QString& reference,
                   const QString& modePaiement, const QString& titre) {
  ouvrir(ecran, arguments(lignePayeur(nom, reference, QStringLiteral("Chambre ") + chambreNumero, telephone),
                          montant, devise, reference, titre, modePaiement, note));
}

void _ouvrirRecuAcompte(QWidget* ecran, const QString& chambreNumero, const QString& nom,
                        const QString& telephone, const QString& devise, const QString& note, double montant,
                        const QString& reference, const QString& modePaiement) {
  ouvrir(ecran,
         arguments(lignePayeur(nom, reference, QStringLiteral("Réservation Ch. ") + chambreNumero, telephone),
                   montant, devise, reference, QStringLiteral("REÇU D'ACOMPTE"), modePaiement, note));
}

// Each missing field has a fallback: entry now, exit 24 hours after the entry, mode "nuitee",
// currency "FC". An entry on the 3rd at 14:00 with no planned exit is thus estimated up to the 4th
// at 14:00. The row is held by value because it is read again after the wait.
QCoro::Task<> _bonSejour(QPointer<QWidget> ecran, Row s) {
  const QDateTime arrivee =
      hotelCalculs::lireDate(s.value(QStringLiteral("date_entree"))).value_or(horloge::maintenant());
  const QDateTime depart = hotelCalculs::lireDate(s.value(QStringLiteral("date_sortie_prevue")))
                               .value_or(arrivee.addSecs(24 * 3600));
  QString mode = enTexte::champ(s, "mode_tarif");
  if (mode.isEmpty()) mode = QStringLiteral("nuitee");
  const double prix = hotelCalculs::nombre(s.value(QStringLiteral("prix_unitaire")));
  QString devise = enTexte::champ(s, "devise");
  if (devise.isEmpty()) devise = QStringLiteral("FC");
  const double acompte = hotelCalculs::nombre(s.value(QStringLiteral("acompte")));
  HotelService service;
  const Row estimation = co_await service.estimerSejour(arrivee, depart, mode, prix);
  // The screen may have been closed during the estimate; there is then nowhere to open the
  // voucher.
  if (!ecran) co_return;
  const double total = estimation.value(QStringLiteral("total")).toDouble();
  const double unites = estimation.value(QStringLiteral("unites")).toDouble();
  // A deposit above the estimate leaves 0, not a negative amount: a total of 100 with 120 paid
  // gives 0, and 100 with 30 paid gives 70.
  const double reste = std::max(0.0, total - acompte);
  QString note =
      HotelService::lignesPeriode(hotelCalculs::ecrireDate(arrivee), hotelCalculs::ecrireDate(depart)) +
      QStringLiteral("Sejour estime: ") + montants::formatMontant(total, devise) + QStringLiteral(" (") +
      montants::formatQuantiteFr(unites) + QStringLiteral(" x ") + libellesCodes::libelleCode(mode) +
      QStringLiteral(")\n");
  // Compared in centimes, so that a stray fraction of a double does not print a deposit line of
  // zero.
  if (montants::centimes(acompte) > 0)
    note += QStringLiteral("Acompte verse: ") + montants::formatMontant(acompte, devise) + QLatin1Char('\n');
  note += QStringLiteral("RESTE ESTIME: ") + montants::formatMontant(reste, devise) +
          QStringLiteral("\nEstimation. Montant definitif au check-out (+ consommations).");
  const QString iu = enTexte::champ(s, "iu");
  // The voucher's amount is the full estimate, not the remainder, which appears only in the note.
  // The payment mode is left empty because the voucher records no payment.
  ouvrir(ecran, arguments(lignePayeur(enTexte::champ(s, "client_nom"), iu,
                                      QStringLiteral("Chambre ") + enTexte::champ(s, "chambre_numero"),
                                      enTexte::champ(s, "client_tel")),
                          total, devise, iu, QStringLiteral("BON DE SÉJOUR"), QString(), note));
}

// `acompte` must already be in `devise`, as it is subtracted from the total as it stands.
// `deviseRecue` changes only the wording: with a stay in USD and a deposit received in FC, the
// line reads "Acompte verse (converti en USD): ". An empty or identical currency gives the plain
// label. Unlike the voucher, this note prints the deposit line even for zero.
QCoro::Task<QString> noteEstimation(QDateTime debut, QDateTime fin, QString mode, double prixUnitaire,
                                    double acompte, QString devise, QString deviseRecue) {
  HotelService service;
  const Row e = co_await service.estimerSejour(debut, fin, mode, prixUnitaire);
  const double total = e.value(QStringLiteral("total")).toDouble();
  const QString libelleAcompte =
      deviseRecue.isEmpty() || deviseRecue == devise
          ? QStringLiteral("Acompte verse: ")
          : QStringLiteral("Acompte verse (converti en ") + devise + QStringLiteral("): ");
  co_return HotelService::lignesPeriode(hotelCalculs::ecrireDate(debut), hotelCalculs::ecrireDate(fin),
                                        QStringLiteral("Arrivee prevue"), QStringLiteral("Depart prevu")) +
      QStringLiteral("Sejour estime: ") + montants::formatMontant(total, devise) + QStringLiteral(" (") +
      montants::formatQuantiteFr(e.value(QStringLiteral("unites")).toDouble()) + QStringLiteral(" x ") +
      libellesCodes::libelleCode(mode) + QStringLiteral(")\n") + libelleAcompte +
      montants::formatMontant(acompte, devise) + QStringLiteral("\nRESTE A PAYER: ") +
      montants::formatMontant(std::max(0.0, total - acompte), devise);
}

}  // namespace recusHotel
