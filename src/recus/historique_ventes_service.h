#pragma once

#include <qcoro/qcorotask.h>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/types.h"

class Executor;

// The sales history without its widgets: the period's paid lines, locally or from the account
// server, their filters, and the deletion of one line with the sends that follow it.
namespace historiqueVentes {
inline constexpr int kDelaiLectureMs = 15000;
inline constexpr int kDelaiSuppressionMs = 15000;
inline constexpr int kDelaiEnvoiMs = 30000;

// pv x qte - remise + tva of a line (qte being the quantity as sold).
double total(const Row& ligne);
// The keys a line carries, in their order (the details dialog follows it).
const QStringList& cles();

struct Periode {
  QDate debut;
  QDate fin;
};
Periode moisCourant(QDate aujourdhui);
// "today", "week", "month" or "year", ending today.
Periode periodeRapide(const QString& cle, QDate aujourdhui);

// What a card needs of a line; a month holds thousands of them.
const QStringList& clesListe();
// Paid lines of the firm between the two days inclusive, newest first, with the keys of a card; an
// empty branch means all.
Rows chargerLocal(Executor& db, const QString& idm, const QString& idSuc, QDate debut, QDate fin);
// Every key of one line, for its details; nothing when it is gone.
std::optional<Row> ligneComplete(const QVariant& id);
// Lines from api_historique.php, with the keys of a card; throws ErreurMeruva with the text to show.
QCoro::Task<Rows> chargerEnLigne(QString idm, QString idSuc, QDate debut, QDate fin);
// Every key the server gives of one paid line, for its details; nothing when it is gone. Throws as above.
QCoro::Task<std::optional<Row>> ligneEnLigne(QString idm, QVariant id);

// Distinct trimmed currencies, empty ones dropped, sorted.
QStringList devises(const Rows& lignes);
// Lines of the currency (all when empty) whose product, client, date or invoice holds the text.
Rows filtrer(const Rows& lignes, const QString& recherche, const QString& devise);

// "Admin", or the flag supprimer_vente granted by the flag rule (a missing flag refuses).
bool peutSupprimer(const QString& role, const QVariant& supprimerVente);

enum class IssueSuppression { Introuvable, StockRendu, ProduitIntrouvable, Service, Supprimee };
struct ResultatSuppression {
  IssueSuppression issue = IssueSuppression::Introuvable;
  QString barcode;
};
QString message(IssueSuppression issue);
// Marks the line deleted and gives its stock, the pupil's paid amount and the invoice's rent
// payments back, all in one transaction; the notices follow the commit. Throws on failure, nothing
// written.
ResultatSuppression supprimerLocal(const QVariant& id, const QString& utilisateur, const QDateTime& moment);
// Throws ErreurMeruva with the failure text.
QCoro::Task<> supprimerEnLigne(Row ligne, QString utilisateur, QDateTime moment);

// The message to show, empty when none.
QCoro::Task<QString> envoiVentes();
QCoro::Task<QString> envoiProduits(QString barcode);
}  // namespace historiqueVentes
