#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

#include "core/serveur_client.h"
#include "core/types.h"

struct ResultatEnvoiManuel;
class Executor;

// The firm's settings the movement form follows, read once by the stock entry screen.
struct ReglagesMouvement {
  QString internetOnly = QStringLiteral("non");
  QString role;
  QString gererFournisseur;
  QString venteGrosDetail;
  QString gererExpiration;
  QString idm;
  QString idsuc;

  bool enLigne() const { return internetOnly == QLatin1String("oui"); }
  bool admin() const { return role == QLatin1String("Admin"); }
  static ReglagesMouvement lire();
};

// What the form holds while it is open.
struct SaisieMouvement {
  QString pa;
  QString pv;
  QString quantite;
  QString dateExpiration;
  QString numeroFacture;
  QString numeroLot;
  QString motif;
  QString succursaleProvenance;
  QString succursaleDestination;
  QString succursale;
  QString operation;
  QString fournisseur;
  QString typeEntree = QStringLiteral("detail");
};

// The quantity in units, what the stock counts, and how it was typed.
struct UnitesMouvement {
  double qte = 0;
  double qteGros = 0;
  double qteDetail = 0;
  double qteParGros = 0;
};

struct ResultatMouvement {
  bool transfert = false;
  bool autreSuccursale = false;
  bool courante = true;  // the listed product's figures change
  double nouveauStock = 0;
  double unites = 0;
  double pa = 0;
  double pv = 0;
  QString operation;
  QString message;  // the "Succès" dialog's text
  // Online: what operationUnique::faite forgets once the screen took the result, and whether the server
  // had the movement already (the same form sent again after a cut).
  QString empreinte;
  bool dejaFait = false;
};

// One stock movement outside sales (entry, return, exit, loss, damage, transfer): its checks, its
// local write in one transaction, its post in online-only mode, and the stock entry endpoint.
namespace mouvementStock {
inline constexpr int kDelaiApiMs = 15000;
inline constexpr int kDelaiEnvoiMs = 60000;
inline constexpr int kTrancheEnvoi = 500;

const QStringList& operations(bool enLigne);
// The stored price as the form shows it first; an absent price starts at 0.
QString prixInitial(const QVariant& prix);
UnitesMouvement calculerUnites(const ReglagesMouvement& r, const Row& produit, const SaisieMouvement& s);
// The first refusal in the order the form checks, or none.
std::optional<QString> refus(const ReglagesMouvement& r, const Row& produit, const SaisieMouvement& s);
// The movement's branch, and whether it lies outside the signed-in one.
QString succursaleMouvement(const ReglagesMouvement& r, const SaisieMouvement& s);
bool autreSuccursale(const ReglagesMouvement& r, const SaisieMouvement& s);

// "EL" + user id + UTC basic time, never the same twice on this device.
QString numeroMouvement();
// The journal row, its columns in the order they are posted.
QList<QPair<QString, QVariant>> ligneMouvement(const ReglagesMouvement& r, const Row& produit,
                                               const SaisieMouvement& s);
QList<QPair<QString, QVariant>> objetTransfert(const ReglagesMouvement& r, const Row& produit,
                                               const SaisieMouvement& s);
QByteArray enJson(const QList<QPair<QString, QVariant>>& champs);

// Checks then writes; throws ErreurMeruva with the failure's text.
QCoro::Task<ResultatMouvement> enregistrer(ReglagesMouvement r, Row produit, SaisieMouvement s);
// The local write: opening balance, row, prices and recomputation in one transaction.
std::optional<double> ecrireLocal(const QList<QPair<QString, QVariant>>& ligne, const Row& produit);

// The stock entry endpoint: the normalised answer of a 200, else nothing.
QCoro::Task<std::optional<QVariantMap>> apiCall(QString action, ChampsFormulaire champs);
// A decoded answer with numeric texts made numbers; identifiers and codes keep their text.
QVariant convertToMapStringDynamic(const QJsonValue& valeur);
// Today's entries of the signed-in branch; none on failure (logged).
QCoro::Task<std::optional<int>> getProductCount(ReglagesMouvement r);
// The branch's unsent journal rows to the server; "Export réussi" is the caller's to show.
QCoro::Task<ResultatEnvoiManuel> envoiEntrees();
}  // namespace mouvementStock
