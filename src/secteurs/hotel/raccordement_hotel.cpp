/*
 * Connects the hotel's screens to the rest of the program. raccorderHotel registers a factory
 * under each page's name, so a screen is built only when its page is asked for, and on the way
 * calls raccorderArgentLocataires, which gives the tenant screens the functions behind their money
 * actions and report. Those screens thus call entries they are handed rather than naming the
 * modules that do the work.
 */
#include "secteurs/hotel/raccordement_hotel.h"

#include "secteurs/hotel/encaissement_loyer.h"
#include "secteurs/hotel/hotel_chambres_screen.h"
#include "secteurs/hotel/hotel_clients_screen.h"
#include "secteurs/hotel/hotel_config_screen.h"
#include "secteurs/hotel/hotel_consommations_screen.h"
#include "secteurs/hotel/hotel_dashboard.h"
#include "secteurs/hotel/hotel_facture_detail_screen.h"
#include "secteurs/hotel/hotel_factures_screen.h"
#include "secteurs/hotel/hotel_fiche_client_screen.h"
#include "secteurs/hotel/hotel_locataire_detail_screen.h"
#include "secteurs/hotel/hotel_locataires_screen.h"
#include "secteurs/hotel/hotel_planning_screen.h"
#include "secteurs/hotel/hotel_rapport_chambres_screen.h"
#include "secteurs/hotel/hotel_reservations_screen.h"
#include "secteurs/hotel/hotel_sejours_screen.h"
#include "secteurs/hotel/hotel_service.h"
#include "secteurs/hotel/hotel_tableau_bord_screen.h"
#include "secteurs/hotel/mouvement_garantie.h"
#include "secteurs/hotel/rapport_locataires.h"
#include "secteurs/hotel/releves_locataire.h"
#include "ui/navigateur.h"

// The entries are set on the classes, not on one screen, so a single call serves the instances
// built later. It has to run before a tenant screen uses one of them.
void raccorderArgentLocataires() {
  HotelLocataireDetailScreen::Entrees e;
  e.encaisserLoyer = encaissementLoyer::lancerEncaissement;
  e.regulariserMois = encaissementLoyer::lancerRegularisation;
  e.mouvementGarantie = mouvementGarantie::lancer;
  e.historiqueLoyersDates = relevesLocataire::lancerHistorique;
  e.situationClientPdf = relevesLocataire::lancerSituation;
  e.detailTranches = relevesLocataire::lancerDetailTranches;
  HotelLocataireDetailScreen::setEntrees(std::move(e));
  HotelLocatairesScreen::setRapport(rapportLocataires::lancer);
}

void raccorderHotel() {
  HotelService::raccorderRefus();
  // The string is the key the page is registered under, so renaming it here means renaming it
  // wherever the page is requested. Each call of the factory returns a new screen without a
  // parent, which the receiver has to take over.
  Pages::enregistrer(QStringLiteral("HotelDashboard"), [](const QVariantMap&) { return new HotelDashboard; });
  Pages::enregistrer(QStringLiteral("HotelChambresScreen"),
                     [](const QVariantMap&) { return new HotelChambresScreen; });
  Pages::enregistrer(QStringLiteral("HotelConfigScreen"),
                     [](const QVariantMap&) { return new HotelConfigScreen; });
  Pages::enregistrer(QStringLiteral("HotelReservationsScreen"),
                     [](const QVariantMap&) { return new HotelReservationsScreen; });
  // The screen starts from the row passed under "reservation". If the argument is absent, value
  // gives an invalid QVariant and toMap an empty map, so the constructor must accept one; the same
  // holds for the other factories that read an argument.
  Pages::enregistrer(QStringLiteral("HotelSejoursScreen"), [](const QVariantMap& args) {
    return new HotelSejoursScreen(args.value(QStringLiteral("reservation")).toMap());
  });
  Pages::enregistrer(QStringLiteral("HotelConsommationsScreen"), [](const QVariantMap& args) {
    return new HotelConsommationsScreen(args.value(QStringLiteral("sejour")).toMap());
  });
  Pages::enregistrer(QStringLiteral("HotelLocatairesScreen"),
                     [](const QVariantMap&) { return new HotelLocatairesScreen; });
  // The key "locataire" must match the one used by the caller: a misspelt key raises no error and
  // simply yields an empty map.
  Pages::enregistrer(QStringLiteral("HotelLocataireDetailScreen"), [](const QVariantMap& a) {
    return new HotelLocataireDetailScreen(a.value(QStringLiteral("locataire")).toMap());
  });
  // The tenant's money: collection, deposit movements, statements and the tenants report.
  raccorderArgentLocataires();
  // The invoice list takes a stay, under the same "sejour" key as the consumptions and client file
  // pages, while the invoice detail below takes the invoice itself.
  Pages::enregistrer(QStringLiteral("HotelFacturesScreen"), [](const QVariantMap& a) {
    return new HotelFacturesScreen(a.value(QStringLiteral("sejour")).toMap());
  });
  Pages::enregistrer(QStringLiteral("HotelFactureDetailScreen"), [](const QVariantMap& a) {
    return new HotelFactureDetailScreen(a.value(QStringLiteral("facture")).toMap());
  });
  Pages::enregistrer(QStringLiteral("HotelFicheClientScreen"), [](const QVariantMap& a) {
    return new HotelFicheClientScreen(a.value(QStringLiteral("sejour")).toMap());
  });
  Pages::enregistrer(QStringLiteral("HotelRapportChambresScreen"),
                     [](const QVariantMap&) { return new HotelRapportChambresScreen; });
  Pages::enregistrer(QStringLiteral("HotelPlanningScreen"),
                     [](const QVariantMap&) { return new HotelPlanningScreen; });
  Pages::enregistrer(QStringLiteral("HotelClientsScreen"),
                     [](const QVariantMap&) { return new HotelClientsScreen; });
  Pages::enregistrer(QStringLiteral("HotelTableauBordScreen"),
                     [](const QVariantMap&) { return new HotelTableauBordScreen; });
}
