#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <optional>

#include "core/types.h"
#include "secteurs/transport/ligne_vente_transport.h"

// A ticket sold on the running trip: the passenger row, the ticket line and one line per ticked
// service, built from the running-trip keys; its local recording, the immediate push of a line and
// the trip's closing. No widgets.
namespace venteBillet {
inline constexpr int kDelaiPushMs = 15000;
inline constexpr int kDelaiCoursesMs = 30000;
inline constexpr const char* kCheminCourses = "/meruva/mob/api_courses.php";

// A service without currency is priced in the trip's.
QString deviseService(const Row& service, const QString& deviseCourse);
// Only services in the trip's currency may be ticked: amounts of two currencies never add up.
bool cochable(const Row& service, const QString& deviseCourse);
// The fare as the amount field starts: whole without decimals, else its shortest decimal text.
QString montantInitial(double tarif);
// The sum of the ticked services, in the order of the list.
double montantServices(const Rows& services, const QSet<QString>& coches);

struct Saisie {
  QString nom, telephone, adresse;
  double montant = 0;
  Row siege;
  Rows services;  // ticked ones, in the order of the list
};

struct Vente {
  Row passager;
  Row ligneBillet;
  Rows lignesServices;
  // The same lines as the sale writer takes them, the ticket's first: what the device writes.
  QList<ligneVenteTransport::Ligne> ecritures;
  QVariantMap ticket;  // what the print screen shows
};

// Reads the running-trip and signed-in keys; the stamps are read once each, time stamp first.
Vente construire(const Saisie& s, const QDateTime& horodatage, const QDateTime& horodatageFacture);

// Local mode: the seat taken from the server when it answers (a seat another device sold is
// refused), then passenger row (when a name was typed), seat, ticket and service lines in one
// transaction. Throws and writes nothing when any step fails.
QCoro::Task<> enregistrerLocal(Vente v, Row siege);

// Online mode: the ticket and its service lines in one call the server does whole, once (a retry after a
// lost answer keeps the sale's keys, so the server does not sell it twice). A refusal throws.
QCoro::Task<> enregistrerEnLigne(Vente& v, Row siege);

// The immediate push of one stored line to the server; the outcome is only logged, the line stays
// marked to send. `vendreSansStockDefaut` is what an absent preference sends.
QCoro::Task<bool> envoiVente(QString iu, QString vendreSansStockDefaut = {});

// The trip's seats: online through the trip endpoint, locally the branch's live seats by name.
QCoro::Task<Rows> chargerSieges(bool enLigne);
// The live extra services of the branch, by label.
QCoro::Task<Rows> chargerServices(bool enLigne);

// Why a typed return reading cannot close the trip: text that is no number, or a reading below
// the trip's start. Empty is allowed (the reading is optional).
std::optional<QString> refusKmRetour(const QString& kilometrage, const QString& depart);
// Ends the running trip. Throws on a refusal or a failed local write; nothing local changes then.
QCoro::Task<> cloturer(bool enLigne, QString kilometrage);
}  // namespace venteBillet
