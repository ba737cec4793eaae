/*
 * Ties the transport screens to the page registry, which knows them by name. raccorderTransport
 * hands Pages one factory per screen; a factory captures nothing and builds its widget when
 * called, so registering creates no screen. It has to run before one of these names is opened.
 * envoiBiensTransport is separate: it forwards the goods transfer to a caller that doesn't include
 * this folder's headers.
 */
#include "secteurs/transport/raccordement_transport.h"

#include "secteurs/transport/bus_screen.h"
#include "secteurs/transport/chauffeurs_page.h"
#include "secteurs/transport/courses_page.h"
#include "secteurs/transport/dashboard_bus_screen.h"
#include "secteurs/transport/destinations_page.h"
#include "secteurs/transport/engins_page.h"
#include "secteurs/transport/impression_location.h"
#include "secteurs/transport/impression_transaction_transport.h"
#include "secteurs/transport/journal_course_screen.h"
#include "secteurs/transport/location_item_page.h"
#include "secteurs/transport/location_operation_page.h"
#include "secteurs/transport/passagers_page.h"
#include "secteurs/transport/services_transport_screen.h"
#include "secteurs/transport/transfert_manuel.h"
#include "secteurs/transport/transport_logistique_dashboard.h"
#include "ui/navigateur.h"

void raccorderTransport() {
  // The name is matched as text at run time, so the compiler doesn't catch a misspelling. Each
  // factory returns a parentless widget, whose ownership goes to whoever called it.
  Pages::enregistrer(QStringLiteral("DestinationsPage"),
                     [](const QVariantMap&) { return new DestinationsPage; });
  Pages::enregistrer(QStringLiteral("ChauffeursPage"), [](const QVariantMap&) { return new ChauffeursPage; });
  Pages::enregistrer(QStringLiteral("EnginsPage"), [](const QVariantMap&) { return new EnginsPage; });
  Pages::enregistrer(QStringLiteral("ServicesTransportScreen"),
                     [](const QVariantMap&) { return new ServicesTransportScreen; });
  Pages::enregistrer(QStringLiteral("BusScreen"), [](const QVariantMap&) { return new BusScreen; });
  Pages::enregistrer(QStringLiteral("TransportLogistiqueDashboard"),
                     [](const QVariantMap&) { return new TransportLogistiqueDashboard; });
  Pages::enregistrer(QStringLiteral("PassagersPage"), [](const QVariantMap&) { return new PassagersPage; });
  Pages::enregistrer(QStringLiteral("CoursesPage"), [](const QVariantMap&) { return new CoursesPage; });
  Pages::enregistrer(QStringLiteral("DashboardBusScreen"),
                     [](const QVariantMap&) { return new DashboardBusScreen; });
  // This page and ImpressionLocation are the two that use the arguments: the map holds the data to
  // print. The other factories ignore it.
  Pages::enregistrer(QStringLiteral("ImpressionTransactionTransport"),
                     [](const QVariantMap& ticket) { return new ImpressionTransactionTransport(ticket); });
  Pages::enregistrer(QStringLiteral("JournalCourseScreen"),
                     [](const QVariantMap&) { return new JournalCourseScreen; });
  Pages::enregistrer(QStringLiteral("LocationItemPage"),
                     [](const QVariantMap&) { return new LocationItemPage; });
  Pages::enregistrer(QStringLiteral("LocationOperationPage"),
                     [](const QVariantMap&) { return new LocationOperationPage; });
  Pages::enregistrer(QStringLiteral("ImpressionLocation"),
                     [](const QVariantMap& recu) { return new ImpressionLocation(recu); });
}

// Not a coroutine itself: it passes on the task, and the caller awaits it for the result.
QCoro::Task<bool> envoiBiensTransport() { return transfertManuel::envoiBiens(); }
