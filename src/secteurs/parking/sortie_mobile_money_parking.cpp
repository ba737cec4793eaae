#include "secteurs/parking/sortie_mobile_money_parking.h"

#include "core/database_service.h"
#include "secteurs/parking/feuille_document_parking.h"
#include "secteurs/parking/parking_pdf.h"
#include "secteurs/parking/parking_service.h"

namespace sortieMobileParking {

QCoro::Task<bool> finaliser(QPointer<QWidget> ecran, SortieMobileParking s, double montant, QString devise) {
  ParkingService service;
  service.refresh();
  // The currency the gateway took; the exit's when the screen did not say.
  const QString deviseEnc = !devise.isEmpty() ? devise : !s.devise.isEmpty() ? s.devise : service.devise();
  const QString libelle = QStringLiteral("Stationnement ") + s.plaque.trimmed();
  const QString ticketId = s.ticketId ? QString::number(*s.ticketId) : QString();
  if (s.ticketId) {
    // The closed ticket and its takings: one event, which another device may have let out first.
    ParkingService::SortieEnLigne e;
    e.minutes = s.dureeMinutes;
    e.modePaiement = s.reseau;
    e.heureSortie = s.heureSortie;
    e.libelle = libelle;
    e.plaque = s.plaque;
    e.codeTicket = s.codeTicket;
    e.devise = deviseEnc;
    e.ticketId = *s.ticketId;
    e.montant = montant;
    e.du = s.du;
    if (service.online())
      co_await service.sortieEnLigne(e);
    else
      co_await service.sortieLocale(e, s.iuTicket);
  } else if (service.online()) {
    co_await service.enregistrerEncaissement(libelle, s.reseau, s.plaque, QStringLiteral("ticket"), montant,
                                             s.codeTicket, deviseEnc, ticketId);
  } else {
    co_await DatabaseService::instance().database();
    DatabaseService::instance().transaction([&](Executor& tx) {
      service.enregistrerEncaissement(tx, libelle, s.reseau, s.plaque, QStringLiteral("ticket"), montant,
                                      s.codeTicket, deviseEnc, ticketId);
    });
  }
  try {
    OptionsRecuParking o;
    o.codeTicket = s.codeTicket;
    o.dureeMinutes = s.dureeMinutes;
    if (!s.heureSortie.isEmpty()) o.sortie = s.heureSortie;
    // The fee is in the exit's currency: a gateway that took another prints no rest.
    if (s.devise.isEmpty() || deviseEnc == s.devise) o.du = s.du;
    const QByteArray recu =
        ParkingPdf::genererRecu(deviseEnc, QStringLiteral("Stationnement"), s.reseau, s.plaque, montant, o);
    co_await feuilleDocumentParking::showOptions(ecran, recu, QStringLiteral("recu_parking"));
  } catch (const std::exception&) {
    // The exit is recorded; a receipt that cannot be made does not undo it.
  }
  co_return true;
}

ActionPaiementMobile action(QPointer<QWidget> ecran, SortieMobileParking sortie) {
  return
      [ecran, sortie](double montant, QString devise) { return finaliser(ecran, sortie, montant, devise); };
}

}  // namespace sortieMobileParking
