#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

#include "core/echange_produits.h"
#include "core/types.h"

class QJsonArray;

// One field of a product form: a text, a number or a choice stored in `colonne`.
struct ChampProduitCoopec {
  enum class Genre { Texte, TexteLong, Reel, Entier, Choix };
  const char* colonne;
  QString libelle;
  Genre genre;
  bool requis = false;
  QStringList choix{};
};

// What tells the bank's savings products from its credit products: table, form, texts and paths.
// One engine serves both.
struct DescripteurProduitCoopec {
  bool epargne;
  const char* table;
  QList<ChampProduitCoopec> champs;  // in the form's order
  QStringList sousComptes;           // chart-of-accounts columns the device never edits
  QString refusSuppression;
  EchangeProduits echange;
  // Pulled onto a row already on the device, NULL when the object lacks them.
  QStringList colonnesMaj;
  // Of a new pulled row: NULL, 0 or 0.0 when missing; every other column the empty text.
  QStringList nouveauNul;
  QStringList nouveauZero;
  QStringList nouveauZeroReel;
};

namespace produitsCoopec {
const DescripteurProduitCoopec& epargne();
const DescripteurProduitCoopec& credit();

// The firm's live products whose name holds `recherche` (as a LIKE pattern), newest first; none
// without a firm.
Rows refreshProduits(const DescripteurProduitCoopec& d, const QString& idm, const QString& recherche);
// A live product of the firm bearing exactly this name, other than `excludeId`.
bool produitExiste(const DescripteurProduitCoopec& d, const QString& idm, const QString& nom,
                   std::optional<qint64> excludeId = std::nullopt);

struct RefusSaisie {
  QString message;
  QString colonne;  // the field at fault, empty for the whole form
};
// The form's texts and choices (empty for none), by column. Gives the columns the form writes, or
// why it is refused: a required field empty, or a number that does not read.
std::variant<Row, RefusSaisie> lireSaisie(const DescripteurProduitCoopec& d,
                                          const QHash<QString, QString>& saisie);

// Each gives the refusal's message, or nothing once written; a database failure throws.
std::optional<QString> ajouterProduit(const DescripteurProduitCoopec& d, const QString& idm, Row valeurs);
std::optional<QString> modifierProduit(const DescripteurProduitCoopec& d, const QString& idm, qint64 id,
                                       Row valeurs);
// Only the role "Admin" deletes (delete_status 1, nothing else changes).
std::optional<QString> supprimerProduit(const DescripteurProduitCoopec& d, qint64 id);

struct IssueEchange {
  QString message;
  bool succes = false;
  bool toast = false;  // a short toast rather than the screen's message bar
  bool aRecharger = false;
};
// The firm's whole table to the server; never throws.
QCoro::Task<IssueEchange> envoiProduits(const DescripteurProduitCoopec& d);
// The server's products merged by (iu, idm); never throws. Products merged before a failure stay.
QCoro::Task<IssueEchange> recevoirProduits(const DescripteurProduitCoopec& d);
// Merges one answer's `data` (FusionRecue: a product not yet sent keeps its values); throws on an object
// whose key is no text or on a database failure. `depuis`: the push's acknowledgements when asked.
void fusionner(Executor& ex, const DescripteurProduitCoopec& d, const QJsonArray& data, quint64 depuis);
// An exchange of this table is running: a second one is not started.
bool echangeEnCours(const DescripteurProduitCoopec& d);
}  // namespace produitsCoopec
