#include "clients/pages_clients.h"

#include "clients/gestion_clients.h"
#include "clients/gestion_fournisseurs.h"
#include "clients/journaliers_page.h"
#include "ui/navigateur.h"

void enregistrerPagesClients() {
  Pages::enregistrer(QStringLiteral("GestionClients"), [](const QVariantMap&) { return new GestionClients; });
  Pages::enregistrer(QStringLiteral("GestionFournisseurs"),
                     [](const QVariantMap&) { return new GestionFournisseurs; });
  Pages::enregistrer(QStringLiteral("JournaliersPage"),
                     [](const QVariantMap&) { return new JournaliersPage; });
}
