/*
 * Brings product changes made elsewhere into lists already loaded. tirer is a coroutine that gets
 * fresh rows from the mirror or through the journal and hands them to the caller's `appliquer`;
 * patcher is a synchronous merge that updates or removes matching rows in place. Products found in
 * none of the lists are not added.
 */
#include "vente/delta_produits.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "sync/journal_pull_service.h"
#include "sync/mirror_service.h"

namespace deltaProduits {

// The parameters are taken by value because the coroutine outlives the caller's statement. `garde`
// is tested again after each await, since its object can be destroyed while the task is suspended.
QCoro::Task<> tirer(QPointer<QObject> garde, bool enLigne, bool force, QString idm, QString idSuc,
                    Lecture lire, QString nom, std::function<void(const Rows&)> appliquer) {
  try {
    Rows fraiches;
    if (enLigne) {
      const QJsonArray lignes = co_await MirrorService::instance().importProduitsDelta(force);
      if (!garde || lignes.isEmpty()) co_return;
      for (const QJsonValue& v : lignes) fraiches << v.toObject().toVariantMap();
    } else {
      const QStringList barcodes = co_await JournalPullService::instance().pullDelta(force);
      if (!garde || barcodes.isEmpty()) co_return;
      Executor* db = co_await DatabaseService::instance().database();
      if (!garde) co_return;
      fraiches = lire(*db, idm, idSuc, barcodes);
    }
    appliquer(fraiches);
  } catch (const std::exception& e) {
    qWarning().noquote() << (enLigne ? QStringLiteral("delta produits ") : QStringLiteral("delta journal ")) +
                                nom + QStringLiteral(": ") + texteErreur(e);
  }
}

bool patcher(const Rows& fraiches, const QList<Rows*>& listes, const Regles& regles) {
  QHash<QString, Row> index;
  for (const Row& r : fraiches) {
    const QString bc = regles.code(r.value(QStringLiteral("barcode")));
    // Rows without a code are left out, so they cannot match listed rows that have none either.
    // For a repeated barcode the last row wins.
    if (!bc.isEmpty()) index.insert(bc, r);
  }
  bool change = false;
  for (Rows* liste : listes) {
    // Walks backwards so that removeAt shifts only rows already visited.
    for (qsizetype i = liste->size() - 1; i >= 0; --i) {
      Row& ligne = (*liste)[i];
      const auto it = index.constFind(regles.code(ligne.value(QStringLiteral("barcode"))));
      if (it == index.cend()) continue;
      // A missing or empty status counts as "0", which keeps the row; a status of "1" removes it.
      const QString status = it->value(QStringLiteral("status"), QStringLiteral("0")).toString();
      if (!status.isEmpty() && status != QLatin1String("0")) {
        liste->removeAt(i);
        change = true;
        continue;
      }
      for (const char* c : {"qte", "pv", "pa"}) {
        const QVariant v = it->value(QLatin1String(c));
        ligne.insert(QLatin1String(c), regles.enNombres ? QVariant(lecteurNombre::valeur(v).value_or(0)) : v);
      }
      const QVariant nom = it->value(QStringLiteral("produit"));
      // With nomVideGarde an empty name keeps the old one; without it only a null name does, and
      // an empty string overwrites.
      if (regles.nomVideGarde ? !nom.toString().isEmpty() : !nom.isNull())
        ligne.insert(QStringLiteral("produit"), regles.nomVideGarde ? QVariant(nom.toString()) : nom);
      // A match counts as a change even when the values are equal: nothing is compared.
      change = true;
    }
  }
  return change;
}
}  // namespace deltaProduits
