#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/envoi_manuel.h"
#include "core/lecteur_nombre.h"
#include "core/types.h"

class SourcesFonds;

// The signed-in context of the expenses screen, read from the preferences.
struct ContexteDepenses {
  bool online = false;
  QString idm, idsuc, nom, email, nomSuccursale, role;
  bool admin() const { return role == QLatin1String("Admin"); }
  static ContexteDepenses lire();
};

// What a save came to, for the screen to show.
struct IssueDepense {
  // NumeroPris: the voucher's number is the firm's already, on this device or, by the server, another.
  enum class Nature { Enregistree, Refusee, NumeroPris, Erreur } nature = Nature::Enregistree;
  QString message;
  int dureeMs = 4000;
  bool ok() const { return nature == Nature::Enregistree; }
};

// The expenses screen's work without its widgets: the list, the cancellation with its reversals,
// the upload of waiting rows, the save of a new expense, the worker list and the suggestions.
namespace depensesService {
inline const QString kChemin = QStringLiteral("/meruva/mob/api_depenses.php");
inline const QString kCheminEnvoi = QStringLiteral("/meruva/mob/sync_depenses.php");
const QStringList& categoriesPersonnel();
const QStringList& devisesFormulaire();  // "FC", "USD", "EURO", "FCFA"

// [start, end] of a quick key ("today", "week", "month", "year") for that day.
std::pair<QDate, QDate> periodeRapide(const QString& cle, QDate aujourdhui);
// Empty chosen branch: every branch for an administrator, the user's own for anyone else.
QString filtreSuccursale(const ContexteDepenses& ctx, const QString& idChoisi);

// Newest first; throws on a failure ("Erreur chargement distant" online).
QCoro::Task<Rows> fetchDepenses(QString idSuc, QDate debut, QDate fin);
// The expense's iu; empty when unknown or unreadable.
QCoro::Task<QString> _referenceDepense(qint64 id, Rows charges);
QCoro::Task<> _updateDepenseStatus(qint64 id, QString nom, QString moment);
// Marks cancelled, then in the exchange sector reverses the till and treasury movements of its iu.
QCoro::Task<> changeDepenseStatus(qint64 id, Rows charges);
// Waiting rows of this device's branch, in slices of 500.
QCoro::Task<ResultatEnvoiManuel> envoiDepenses();
// Uploads under way (tests wait for them before the program ends).
int envoisEnCours();

// An expense's amount as typed ("1 234,50"): above zero, the refusal naming the field otherwise.
lecteurNombre::MontantSaisi lireMontant(const QString& texte);
// Local mode: whether a row of any firm already has that iu.
bool numeroExiste(const QString& iu);
// Records one expense (local row or server post) with, in the exchange sector, its check and its
// debit; never throws.
QCoro::Task<IssueDepense> _saveDepense(Row ligne, QString compteIu);
// The row read back by its iu (local mode).
std::optional<Row> lireParIu(const QString& iu);

QCoro::Task<Rows> _getTravailleursList();
// At most 5 earlier values of `colonne` (beneficiaire or motif) holding the text.
QCoro::Task<QStringList> rechercher(QString colonne, QString texte);
}  // namespace depensesService
