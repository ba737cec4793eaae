/*
 * Reads a margin typed by the user, checks an admin password and recomputes sale prices from
 * purchase prices. The three functions do not call each other, so it is for the caller to pass
 * appliquer() a margin that lire() accepted. The update runs in chunks, each in its own
 * transaction with a pause between them, so the interface stays responsive.
 */
#include "profil/marge_commerciale.h"

#include <qcoro/qcorotimer.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>

#include "auth/mot_de_passe_local.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"

namespace margeCommerciale {

// `erreur` must not be null; it is written only on failure.
std::optional<double> lire(const QString& texte, QString* erreur) {
  const QString t = texte.trimmed();
  if (t.isEmpty()) {
    *erreur = QStringLiteral("Veuillez saisir un pourcentage de marge");
    return std::nullopt;
  }
  // Finds the first number anywhere in the text, so "25 %" gives 25. The minus sign is captured
  // apart, so "- 5" is refused as not positive rather than as not a number.
  static const QRegularExpression nombre(QStringLiteral("(-\\s*)?([0-9]+[.,]?[0-9]*|[0-9]*[.,]?[0-9]+)"));
  const QRegularExpressionMatch m = nombre.match(t);
  if (!m.hasMatch()) {
    *erreur = QStringLiteral("Veuillez saisir une valeur numérique valide");
    return std::nullopt;
  }
  const std::optional<double> v = lecteurNombre::lire(m.captured(2));
  if (!v) {
    *erreur = QStringLiteral("Veuillez saisir une valeur numérique valide");
    return std::nullopt;
  }
  if (!m.captured(1).isEmpty() || *v <= 0) {
    *erreur = QStringLiteral("Le pourcentage de marge doit être supérieur à 0");
    return std::nullopt;
  }
  return v;
}

// Accepts the password of any admin in the local table. Accounts without a password are left out
// of the query, and an empty entry is refused before it.
bool motDePasseAdminValide(const QString& motDePasse) {
  if (motDePasse.isEmpty()) return false;
  const Rows admins = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT mdp FROM login WHERE role = 'Admin' AND mdp IS NOT NULL AND mdp <> ''"));
  for (const Row& a : admins)
    if (MotDePasseLocal::verifier(motDePasse, a.value(QStringLiteral("mdp")).toString())) return true;
  return false;
}

// A chunk already committed stays if a later one fails. `lues` counts the rows read and `produits`
// those rewritten.
QCoro::Task<Resultat> appliquer(double marge, QString idm, QString idsuc) {
  auto& db = DatabaseService::instance();
  Executor* ex = co_await db.database();
  // In row order: each chunk then rewrites a few neighbouring pages, where an index's order spread
  // its 100 rows over as many pages and made the file's checkpoints many times as long.
  const LignesBrutes produits = ex->rawQueryListes(
      QStringLiteral(
          "SELECT id, pa, qte FROM produits WHERE idm = ? AND id_suc = ? AND status = 0 ORDER BY id"),
      {idm, idsuc});
  const qsizetype colId = produits.colonnes.indexOf(QStringLiteral("id"));
  const qsizetype colPa = produits.colonnes.indexOf(QStringLiteral("pa"));
  const qsizetype colQte = produits.colonnes.indexOf(QStringLiteral("qte"));
  Resultat r;
  r.lues = static_cast<int>(produits.lignes.size());
  // With chunks of 100, 250 products make three transactions and two pauses.
  for (qsizetype debut = 0; debut < produits.lignes.size(); debut += kTailleLot) {
    if (debut > 0) {
      // A timer, not a sleep: the window repaints between chunks.
      QTimer pause;
      pause.setSingleShot(true);
      pause.setTimerType(Qt::PreciseTimer);
      QElapsedTimer attente;
      attente.start();
      pause.start(kPauseMs);
      co_await pause;
      r.pausesNs += attente.nsecsElapsed();
      ++r.pauses;
    }
    const qsizetype fin = qMin(debut + kTailleLot, produits.lignes.size());
    QElapsedTimer chrono;
    chrono.start();
    r.produits += db.transaction([&](Executor& t) {
      int n = 0;
      for (qsizetype i = debut; i < fin; ++i) {
        const QVariantList& p = produits.lignes.at(i);
        const QVariant& brut = p.at(colPa);
        const double pa = lecteurNombre::valeur(brut).value_or(0);
        // Products without a positive purchase price keep their sale price; written this way, the
        // test also skips NaN.
        if (!(pa > 0)) continue;
        // The margin is a percentage of the purchase price: 200 with a margin of 25 gives 250, and
        // a quantity of 4 gives a total of 1000.
        const double pv = pa + marge * pa / 100;
        // A live row without a stored quantity counts none.
        const double qte = p.at(colQte).toDouble();
        t.execute(QStringLiteral("UPDATE produits SET pv = ?, tot_pv = ?, etat = 'no' WHERE id = ?"),
                  {pv, qte * pv, p.at(colId)});
        ++n;
      }
      return n;
    });
    r.dureesNs.append(chrono.nsecsElapsed());
    ++r.transactions;
  }
  co_return r;
}

}  // namespace margeCommerciale
