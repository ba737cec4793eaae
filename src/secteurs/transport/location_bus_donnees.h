#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

#include "core/types.h"
#include "secteurs/transport/ligne_vente_transport.h"
#include "secteurs/transport/location_bus_sql.h"

// What the hire entry form holds when it saves.
struct SaisieLocation {
  QString service;  // the service text
  QString client;
  QString iuClient;
  QString devise;
  double montant = 0;
  QString date;       // "yyyy-MM-dd"
  QString heure;      // "HH:mm"
  Row serviceChoisi;  // `barcode`, `id_categorie`
  QString bus;        // the plate text
  Row busChoisi;      // `marque`, `modele`
};

// A bus hire is a ticket's line owed until the client's invoice collects it.
template <>
struct ecritureVente::Prereglage<SaisieLocation> {
  static ecritureVente::Regles regles();
};

// The hire line of the sales table, its numbers and the bus-hire endpoint.
namespace locationBus {
inline constexpr auto kChemin = "/meruva/mob/api_dashboard_bus.php";
inline constexpr int kDelaiMs = 15000;

// The fourteen digits of a moment: yyyyMMddHHmmss.
QString horodatage(const QDateTime& moment);
// "LB", the fourteen digits and a tail never given twice on the device.
QString iuLigne(const QDateTime& moment);
QString numeroEncaissement(const QDateTime& moment);  // "FACT" + the fourteen digits
QString numeroReleve(const QDateTime& moment);        // "F" + the fourteen digits

// The 28 columns of a new hire line, in the order the server reads them.
const QStringList& colonnesLigne();
// The line recorded at `moment` by the user (`email`, `nom`); its `facture` is its `iu` without "LB".
ligneVenteTransport::Ligne ligne(const SaisieLocation& s, const QDateTime& moment, const QString& idm,
                                 const QString& idSuc, const QString& email, const QString& nom);
// The line as JSON text, keys in column order, `qte` and the amounts as reals, the rest as text.
QByteArray ligneJson(const Row& ligne);

// Form fields as the endpoint reads them: `action` first, every value as text, an absent one "null".
using ChampsApi = QList<QPair<QString, QVariant>>;
QList<QPair<QString, QString>> formulaire(const QString& action, const ChampsApi& champs);
// The one call of every bus-hire screen: the whole answer when its status is "success"; otherwise
// throws "HTTP <code>", the answer's message or "Erreur API"; a time-out and a body that is no JSON
// throw their own text.
QCoro::Task<QJsonObject> appelApi(QString chemin, QString action, ChampsApi champs);
// The same with the body as received, for the members whose order counts.
struct ReponseApi {
  QJsonObject json;
  QByteArray corps;
};
QCoro::Task<ReponseApi> appelApiBrut(QString chemin, QString action, ChampsApi champs);

// An answer's `total`: absent or null is 0, anything but a whole number throws.
int total(const QJsonObject& reponse);
// The member `cle` of an answer's body: an object of currency codes and numbers, in the order
// written; anything else throws.
TotauxDevises totaux(QByteArrayView corps, const QString& cle);
}  // namespace locationBus

// A page of the collected invoices and whether another follows it.
struct PageFacturesPayees {
  Rows lignes;
  bool suite = false;
};

// The eighteen operations of the bus-hire screens, on the device's tables or through the endpoint;
// both give the same results, so a screen never asks which one it has. Failures throw the text to show.
class LocationBusDonnees {
 public:
  virtual ~LocationBusDonnees() = default;
  // "oui" selects the endpoint at `chemin`.
  static std::unique_ptr<LocationBusDonnees> creer(
      const QString& modeDonnees, PorteeLocationBus portee,
      QString chemin = QString::fromLatin1(locationBus::kChemin));

  virtual QCoro::Task<int> compterServices() = 0;
  virtual QCoro::Task<int> compterBus() = 0;
  virtual QCoro::Task<int> compterClients() = 0;
  virtual QCoro::Task<TotauxDevises> entreesMois(QString debut, QString fin) = 0;
  virtual QCoro::Task<TotauxDevises> depensesMois(QString debut, QString fin) = 0;
  virtual QCoro::Task<FacturesLocation> factures() = 0;
  virtual QCoro::Task<> supprimerFacture(qint64 id) = 0;
  // `nomClient` picks the client when it has no number.
  virtual QCoro::Task<Rows> ventesClient(QString iuClient, QString nomClient = {}) = 0;
  // `client`, `adresse`, `tel`, each empty when unknown.
  virtual QCoro::Task<Row> clientParIu(QString iu) = 0;
  virtual QCoro::Task<> encaisserClient(QString iuClient, QString facture, QString datePaie,
                                        QString nomClient = {}) = 0;
  virtual QCoro::Task<Rows> ventesFacture(QString facture) = 0;
  virtual QCoro::Task<Rows> facturesPayees(QString debut, QString fin, QString recherche) = 0;
  // At most `taille` of those rows from `decalage` on, read off the UI thread; `suite` when more follow.
  // The endpoint gives its whole list at once: one page, nothing after it.
  virtual QCoro::Task<PageFacturesPayees> pageFacturesPayees(QString debut, QString fin, QString recherche,
                                                             int decalage, int taille) = 0;
  virtual QCoro::Task<> supprimerFacturePayee(QString facture) = 0;
  virtual QCoro::Task<> ajouterOperation(ligneVenteTransport::Ligne ligne) = 0;
  virtual QCoro::Task<QStringList> chercherClients(QString texte) = 0;
  // Empty when no live client has that name.
  virtual QCoro::Task<QString> iuClientParNom(QString nom) = 0;
  virtual QCoro::Task<Rows> bus() = 0;
  virtual QCoro::Task<Rows> produits() = 0;

 protected:
  explicit LocationBusDonnees(PorteeLocationBus portee) : _portee(std::move(portee)) {}
  PorteeLocationBus _portee;
};
