#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "core/lecteur_nombre.h"
#include "core/types.h"
#include "secteurs/transport/ligne_vente_transport.h"

class Executor;

// A rental contract of a catalogue item: its planned end, amounts, penalty and time left, its save
// (contract, item and sale line) and its closing, on the device or through the server. No widgets.
namespace contratLocation {

// "Reste 3 j", "Dépassé de 1 sem", ...: from the contract's dates, the item's pricing type and the
// clock; "Erreur calcul" when a date cannot be read.
QString tempsRestant(const Row& contrat, const QString& typeTarif, const QDateTime& maintenant);
// A stored date and time "yyyy-MM-dd HH:mm:ss"; invalid when unreadable.
QDateTime lireDate(const QVariant& v);

// The whole number typed, 1 when it is none.
int quantite(const QString& texte);
// An amount typed in the field `champ`: empty is 0; one it cannot be is refused with its reason.
lecteurNombre::MontantSaisi montantSaisi(const QString& texte,
                                         const QString& champ = QStringLiteral("Montant"));
// The start plus the quantity of pricing units (an hour, a day, 7 or 30 days; a day otherwise).
QDateTime finPrevue(const QDateTime& debut, const QString& typeTarif, int quantite);

struct Montants {
  double totalPrevu = 0, dejaPaye = 0, payeMaintenant = 0, totalApres = 0, reste = 0;
};
// Expected total from the item's current price; the rest never below 0. The deposit takes no part.
Montants calculer(const Row& item, int quantite, double dejaPaye, double payeMaintenant);
// 10 % of the contract's unit price per whole day past its planned end, whatever the unit.
double penalite(const Row& contrat, const QDateTime& maintenant);

struct Saisie {
  QString type = QStringLiteral("individu"), civilite = QStringLiteral("M.");
  QString nom, telephone, adresse, piece, numeroPiece;
  QDateTime debut;
  int quantite = 1;
  double caution = 0, payeMaintenant = 0;
};

struct Enregistrement {
  Row contrat;  // the whole row (a new contract) or the changed columns (an existing one)
  std::optional<ligneVenteTransport::Ligne> vente;  // the paid sale line, when something is paid now
  QVariantMap recu;                                 // the rental receipt's data
};
// Builds the rows of one save at `moment`; a new contract and its line share one unique stamp.
Enregistrement construire(const Row& item, const std::optional<Row>& existant, const Saisie& s,
                          const QString& idm, const QString& idSuc, const QDateTime& moment);
// Writes them: online one "save_contrat", locally one transaction (contract, item, sale line), then
// the line's push.
QCoro::Task<> enregistrer(bool enLigne, Enregistrement e, Row item, std::optional<Row> existant, QString idm);
// Closes a running contract: the return, the penalty, the item available again.
QCoro::Task<> cloturer(bool enLigne, Row contrat, Row item, QDateTime maintenant);

// The running contract of every live item of the branch, by item id, in one read.
QCoro::Task<QHash<qint64, Row>> contratsActifs(bool enLigne, QString idm, QString idSuc);
}  // namespace contratLocation

// A rental's payment is a ticket's line whose renter is named by the contract alone: no phone, barcode,
// category or server on the line.
template <>
struct ecritureVente::Prereglage<contratLocation::Saisie> {
  static ecritureVente::Regles regles();
};
