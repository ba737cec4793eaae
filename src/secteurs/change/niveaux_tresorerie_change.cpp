/*
 * Computes exchange cash balances from the caisse_change table by adding the amounts that came in
 * and subtracting those that went out, per currency. The bank and branch totals share cumul(),
 * which takes the filter that sets them apart; the list of holders runs its own query, since it
 * must also group by cashier. Both log a failed read and return an empty result, whereas the
 * capital check throws. Bank money is marked by a reserved value in the cashier column, kBanque.
 */
#include "secteurs/change/niveaux_tresorerie_change.h"

#include <QDebug>
#include <algorithm>

#include "core/erreur.h"
#include "core/executor.h"
#include "core/lecteur_nombre.h"

// Stored in caissier_iu in place of a cashier's id. enBanque() selects it, while dansAgence() and
// parCaissier() exclude it, so the same money is not counted on both sides.
const QString NiveauxTresorerieChange::kBanque = QStringLiteral("__BANQUE__");

namespace niveauxTresorerieChange {
namespace {
// A number as the database gives it, a decimal text, else 0.
double souples(const QVariant& v) {
  if (const auto n = lecteurNombre::nombreNatif(v)) return *n;
  return lecteurNombre::valeur(v).value_or(0.0);
}

// "sortie" makes the sum negative; any other direction counts as money in.
double signe(const Row& groupe) {
  const double somme = souples(groupe.value(QStringLiteral("somme")));
  return groupe.value(QStringLiteral("sens")).toString() == QLatin1String("sortie") ? -somme : somme;
}

// `condition` is pasted into the SQL, so it must be fixed text with `?` for its values. `args`
// starts with the firm's id, for the first placeholder, followed by the condition's values in
// order.
QMap<QString, double> cumul(Executor* db, const QString& condition, const QVariantList& args) {
  QMap<QString, double> niveau;
  try {
    if (!db) throw std::runtime_error("base fermée");
    const Rows groupes = db->rawQuery(
        QStringLiteral("SELECT devise, sens, SUM(montant) AS somme FROM caisse_change WHERE idm = ? AND "
                       "status = '0' AND ") +
            condition + QStringLiteral(" GROUP BY devise, sens"),
        args);
    // A currency comes back as one group per direction, hence the addition: 500 in and 120 out for
    // USD give 500, then 380.
    for (const Row& g : groupes) niveau[g.value(QStringLiteral("devise")).toString()] += signe(g);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("NiveauxTresorerieChange._cumul : ") + texteErreur(e);
  }
  niveau.removeIf([](const auto& paire) { return paire.value() == 0.0; });
  return niveau;
}
}  // namespace
}  // namespace niveauxTresorerieChange

QString DetenteurAgence::libelle() const {
  if (!nom.trimmed().isEmpty()) return nom.trimmed();
  if (!iu.trimmed().isEmpty()) return QStringLiteral("Caissier ") + iu.trimmed();
  return QStringLiteral("Caissier non identifié");
}

QCoro::Task<bool> NiveauxTresorerieChange::capitalEnregistre(Executor* db, QString idm) {
  // Thrown inside a coroutine, so the error reaches the caller when the task is awaited.
  if (!db) throw ErreurMeruva(QStringLiteral("base fermée"));
  const Rows r = db->rawQuery(
      QStringLiteral("SELECT COUNT(*) AS n FROM caisse_change WHERE idm = ? AND type = 'CAPITAL' AND "
                     "status = '0'"),
      {idm});
  co_return niveauxTresorerieChange::souples(r.value(0).value(QStringLiteral("n"))) > 0;
}

QCoro::Task<QMap<QString, double>> NiveauxTresorerieChange::enBanque(Executor* db, QString idm) {
  // No branch filter: this is the bank total for the whole firm.
  co_return niveauxTresorerieChange::cumul(db, QStringLiteral("caissier_iu = ?"), {idm, kBanque});
}

QCoro::Task<QMap<QString, double>> NiveauxTresorerieChange::dansAgence(Executor* db, QString idSuc,
                                                                       QString idm) {
  // In SQLite, IS NOT also keeps rows whose cashier is NULL; `<>` would drop them and their money
  // from the branch total.
  co_return niveauxTresorerieChange::cumul(db, QStringLiteral("id_suc = ? AND caissier_iu IS NOT ?"),
                                           {idm, idSuc, kBanque});
}

QCoro::Task<QList<DetenteurAgence>> NiveauxTresorerieChange::parCaissier(Executor* db, QString idSuc,
                                                                         QString idm) {
  QList<DetenteurAgence> liste;
  try {
    if (!db) throw std::runtime_error("base fermée");
    const Rows groupes = db->rawQuery(
        QStringLiteral(
            "SELECT caissier_iu, MAX(CASE WHEN caissier_nom <> '' THEN caissier_nom END) AS nom, "
            "devise, sens, SUM(montant) AS somme FROM caisse_change WHERE idm = ? AND id_suc = ? AND "
            "caissier_iu IS NOT ? AND status = '0' GROUP BY caissier_iu, devise, "
            "sens"),
        {idm, idSuc, kBanque});
    // Maps a cashier's id to a position in `liste`, not to an address, because appending may move
    // the elements. The positions hold until the sort below. A NULL and an empty id both read as
    // "" and share one entry.
    QHash<QString, qsizetype> rang;
    for (const Row& g : groupes) {
      const QString iu = g.value(QStringLiteral("caissier_iu")).toString();
      const QString nom = g.value(QStringLiteral("nom")).toString();
      auto it = rang.constFind(iu);
      if (it == rang.constEnd()) {
        it = rang.insert(iu, liste.size());
        liste.append(DetenteurAgence{iu, nom, {}});
      } else if (nom.size() > liste[*it].nom.size()) {
        liste[*it].nom = nom;
      }
      liste[*it].soldes[g.value(QStringLiteral("devise")).toString()] += niveauxTresorerieChange::signe(g);
    }
    std::stable_sort(liste.begin(), liste.end(), [](const DetenteurAgence& a, const DetenteurAgence& b) {
      // Sorts on the displayed label, so holders without a name are placed by their "Caissier ..."
      // text.
      return a.libelle().toLower() < b.libelle().toLower();
    });
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("NiveauxTresorerieChange.parCaissier : ") + texteErreur(e);
    liste.clear();
  }
  co_return liste;
}
