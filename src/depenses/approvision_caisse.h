#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "core/serveur_client.h"
#include "core/types.h"

// The signed-in context of the cash-entries screen, read from the preferences when it opens.
struct ContexteApprovision {
  bool online = false;
  QString email, nom, idm, idsuc;
  static ContexteApprovision lire();
};

// One card of the list: what it shows, what the search reads, what its buttons act on.
struct EntreeCaisse {
  qint64 id = 0;
  QVariant montant;
  QString iu, dateOperation, devise, nomCaissier, libelle;
  bool sansLibelle = false;
  // Online only: the server's whole row, for the voucher.
  Row serveur;
};

// The cash entries' work without widgets: the tables' upkeep, the list and its search, deletion,
// the suggestions and the save of a new entry, locally or on the firm's server.
namespace approvisionCaisse {
inline const QString kTable = QStringLiteral("approvisionner_caisse");
inline const QString kChemin = QStringLiteral("/meruva/mob/api_approvision_caisse.php");
inline constexpr int kDelaiMs = 15000;

const QStringList& devises();            // "FC", "USD", "EURO", "FCFA"
const QStringList& categoriesLocales();  // "Entrée", "Solde", "Paiement Facture"

// Creates the two tables when missing, gives "Cash" to the rows without payment account on the
// opening that adds that column, and copies `libelle` into `nom_provenance` once per device.
void entretenir();

// One action of the server's endpoint; throws with the answer's message, "Erreur API", or
// "HTTP <code>".
QCoro::Task<QJsonObject> appelerLeServeur(QString action, ChampsFormulaire parametres);

// Never throw: ["Cash"] and the fixed categories stand in on a failure.
QCoro::Task<QStringList> chargerModesPaiement(ContexteApprovision ctx);
QCoro::Task<QStringList> _loadLibelles(ContexteApprovision ctx);

// The branch's live entries, latest day first; throws on a failure.
QCoro::Task<QList<EntreeCaisse>> _fetchApprovisionnements(ContexteApprovision ctx);
EntreeCaisse entreeDe(const Row& ligne);
// The row the card stands for: the server's, else the card's own columns.
Row ligneDe(const EntreeCaisse& entree);
// What the voucher prints: the stored row (locally), else the card's row.
Row ligneComplete(const ContexteApprovision& ctx, const EntreeCaisse& entree);
// `montant` in its plain number form ("1500.0"), the way the search reads it.
QString montantBrut(const QVariant& montant);
// What the search compares: `libelle`, `date_operation`, `montant`, `devise`, lower-cased, apart.
QString cleRecherche(const EntreeCaisse& entree);
bool correspond(const EntreeCaisse& entree, const QString& rechercheMinuscule);

// Marks the entry deleted (locally) or asks the server to; throws on a failure.
QCoro::Task<> supprimer(ContexteApprovision ctx, qint64 id);

// At most five earlier customers or labels holding the text; nothing on a failure.
QCoro::Task<QStringList> _searchClients(QString texte);
QCoro::Task<QStringList> _searchProvenances(QString texte);

// Local mode: whether any row, deleted ones included, already has that number.
bool numeroExiste(const QString& iu);

// Records the entry: the server's "add_approvision" online; locally the row (etat "no") and, for a
// customer not known in the branch, a new customer with its own iu, both in one transaction. Gives the
// refusal of the voucher's number, the firm's already, empty once recorded; throws on a failure.
QCoro::Task<QString> enregistrer(ContexteApprovision ctx, Row ligne);
}  // namespace approvisionCaisse
