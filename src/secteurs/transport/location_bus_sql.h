#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/types.h"

class Executor;

// Money per currency, in the order the currencies were met; never added across currencies.
using TotauxDevises = QList<QPair<QString, double>>;

// The tables the bus-hire statements read: the device's own, or the stand-in server's copies.
struct TablesLocationBus {
  QString ventes = QStringLiteral("ventes");
  QString produits = QStringLiteral("produits");
  QString clients = QStringLiteral("clients");
  QString bus = QStringLiteral("bus");
  QString depenses = QStringLiteral("depenses");
};

// Firm and branch of every statement.
struct PorteeLocationBus {
  QString idm;
  QString idSuc;
};

// The unpaid hire lines, newest first, and their sum per currency.
struct FacturesLocation {
  Rows lignes;
  TotauxDevises totaux;
};

// The bus-hire statements on any executor: the device's database (the local path) and the stand-in
// server's tables run the same ones. Table names come from TablesLocationBus, never from input.
namespace locationBusSql {
int compterServices(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p);
int compterBus(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p);
int compterClients(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p);
// Collected lines of the period (dates "yyyy-MM-dd", both included), per currency. A row without
// currency or a group without amounts throws: the figure would be wrong.
TotauxDevises entreesMois(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p,
                          const QString& debut, const QString& fin);
TotauxDevises depensesMois(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p,
                           const QString& debut, const QString& fin);
FacturesLocation factures(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p);
// Gives the number of lines marked.
int supprimerFacture(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p, qint64 id);
// A client without number is matched by its name, so that two such clients stay apart.
Rows ventesClient(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p,
                  const QString& iuClient, const QString& nomClient = {});
// `client`, `adresse`, `tel` of the client of that key; none when unknown.
std::optional<Row> clientParIu(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p,
                               const QString& iu);
int encaisserClient(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p,
                    const QString& iuClient, const QString& facture, const QString& datePaie,
                    const QString& nomClient = {});
Rows ventesFacture(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p,
                   const QString& facture);
// The date filter applies only when both dates are given. Newest collection first; `limite` rows from
// `decalage` on, every row when negative.
Rows facturesPayees(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p,
                    const QString& debut, const QString& fin, const QString& recherche, int decalage = 0,
                    int limite = -1);
// The same rows read through the invoice numbers' index whatever the number of matches, which
// facturesPayees does only when it is the cheaper read; nothing without the index or under three
// characters. The device's own tables only.
std::optional<Rows> facturesPayeesParNumeros(Executor& ex, const PorteeLocationBus& p, const QString& debut,
                                             const QString& fin, const QString& recherche, int decalage = 0,
                                             int limite = -1);
int supprimerFacturePayee(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p,
                          const QString& facture);
QStringList chercherClients(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p,
                            const QString& texte);
std::optional<QString> iuClientParNom(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p,
                                      const QString& nom);
Rows busVivants(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p);
Rows produitsVivants(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p);
}  // namespace locationBusSql
