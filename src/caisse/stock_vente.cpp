/*
 * Lets a sale be written only after its stock has been drawn. The lines become demands, which are
 * checked against the local state, then drawn through `plafonds`, and only then does `vendre` run
 * the caller's `ecrire`. A refusal at either stage returns its message with nothing written.
 */
#include "caisse/stock_vente.h"

#include <QHash>
#include <QJsonObject>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/montants.h"
#include "core/preference.h"

namespace stockVente {
namespace {
const plafonds::Plafond& stock() { return *plafonds::parNom(QString::fromLatin1(plafonds::kStockProduit)); }
}  // namespace

QList<plafonds::Demande> demandes(const Rows& lignes) {
  QList<QJsonObject> vendues;
  for (const Row& l : lignes) {
    // Judged as the line will stand once the sale closes it.
    QJsonObject v = QJsonObject::fromVariantMap(l);
    v.insert(QStringLiteral("status"), QStringLiteral("0"));
    vendues << v;
  }
  return plafonds::demandes(stock(), vendues);
}

// Demands for the same product are added up first, so two lines that each fit the stock can still
// be refused together. The sums are integers, which avoids floating-point drift.
QString refusLocal(Executor& db, const QString& idm, const QList<plafonds::Demande>& demandes) {
  const plafonds::Plafond& p = stock();
  QHash<QString, qint64> parChose;
  QHash<QString, QString> noms;
  QList<QString> ordre;
  for (const plafonds::Demande& d : demandes) {
    // QHash keeps no order, so this list makes the refusal name the first product short in basket
    // order.
    if (!parChose.contains(d.chose)) ordre << d.chose;
    parChose[d.chose] += montants::centimes(d.montant);
    noms.insert(d.chose, d.nomChose);
  }
  for (const QString& chose : ordre)
    if (const QString non = plafonds::refus(p, plafonds::etatLocal(db, p, idm, chose), {},
                                            parChose.value(chose), noms.value(chose));
        !non.isEmpty())
      return non + QLatin1Char('.');
  return {};
}

QCoro::Task<ResultatVente> vendre(Rows lignes, QString idm, std::function<ResultatVente()> ecrire) {
  // A firm that sells beyond its stock has nothing to draw.
  const QList<plafonds::Demande> d = preference::estOui(QStringLiteral("vente_stock_insuffisant"))
                                         ? QList<plafonds::Demande>()
                                         : demandes(lignes);
  // With nothing to draw, the sale is written at once, without a check or a request.
  if (d.isEmpty()) co_return ecrire();
  ResultatVente refuse;
  Executor* db = co_await DatabaseService::instance().database();
  refuse.refus = refusLocal(*db, idm, d);
  if (!refuse.refus.isEmpty()) co_return refuse;
  plafonds::Issue issue = plafonds::Issue::SansReponse;
  try {
    issue = co_await plafonds::tirer(d);
  } catch (const ErreurMeruva& e) {
    refuse.refus = e.message();
    co_return refuse;
  }
  // Created before `ecrire` so that a throw there, like a sale not recorded, leaves without
  // `fait()` and the draw is given back.
  plafonds::RenduSiEchec rendu(issue, d);
  ResultatVente r = ecrire();
  if (r.enregistre) rendu.fait();
  co_return r;
}

}  // namespace stockVente
