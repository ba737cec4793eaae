/*
 * Gathers the gym home's figures into one ChiffresSalle, through SQL reads on the local tables
 * (chargerLocal) or posts to the gym endpoint (chargerEnLigne). Both paths fill the same fields.
 * revenusParDevise then folds the revenue rows of either one into an entry per currency; it reads
 * them by key, so the SQL aliases `categorie`, `devise` and `total` must match the online rows.
 * Nothing is kept between calls: branch, period and days come in each time.
 */
#include "secteurs/salle_sport/tableau_salle.h"

#include <QJsonArray>
#include <QJsonObject>

#include "core/executor.h"
#include "core/formats_date.h"
#include "core/lecteur_nombre.h"
#include "core/nombres_recus.h"
#include "core/une_fois_par_base.h"
#include "secteurs/salle_sport/regles_salle.h"
#include "secteurs/salle_sport/salle_donnees.h"

namespace tableauSalle {
namespace {
QString jour(const QDate& d) { return d.toString(formatsDate::kJourStocke); }

// Reads the first row's column `t`, so each counting query must alias its COUNT(*) that way. No
// row or an unreadable value gives 0.
int compte(Executor& db, const QString& sql, const QVariantList& args) {
  return int(
      lecteurNombre::entierTronque(db.rawQuery(sql, args).value(0).value(QStringLiteral("t"))).value_or(0));
}

ChampsFormulaire champs(const QString& idm, const QString& idSuc, const QStringList& suite) {
  ChampsFormulaire c{{QStringLiteral("idm"), idm}, {QStringLiteral("id_suc"), idSuc}};
  // `suite` alternates name and value; a last name without its value is dropped by the `i + 1`
  // bound.
  for (int i = 0; i + 1 < suite.size(); i += 2) c.append({suite[i], suite[i + 1]});
  return c;
}

// A key missing from the answer is no array either, so it ends as an empty list and not as an
// error.
Rows lignes(const QJsonValue& v) { return v.isArray() ? SalleDonnees::lignes(v.toArray()) : Rows(); }

// A count of the server's answer: a real counts by its integer part.
int compteRecu(const QJsonObject& comptes, const char* cle) {
  return int(lecteurNombre::entierTronque(comptes.value(QLatin1String(cle))).value_or(0));
}
}  // namespace
}  // namespace tableauSalle

namespace tableauSalle {

// Only the value is bound; `colonne` goes into the SQL text as it stands. Call it at the point
// where the clause's `?` falls among the others, since it appends to `args` at once.
QString sucClause(QVariantList& args, const QString& idSuc, const QString& colonne) {
  if (idSuc.isEmpty()) return {};
  args << idSuc;
  return QStringLiteral(" AND ") + colonne + QStringLiteral(" = ?");
}

ChiffresSalle chargerLocal(Executor& db, const QString& idm, const QString& idSuc, const QDate& debut,
                           const QDate& fin, const QDate& aujourdhui, const QDate& jourUtc,
                           const QString& prefixe) {
  const QString abonnes = prefixe + QStringLiteral("abonnes_salle"),
                abonnements = prefixe + QStringLiteral("abonnements_salle"),
                presences = prefixe + QStringLiteral("presences_gym"),
                presencesCoach = prefixe + QStringLiteral("presences_coach"),
                // Another store keeps the gym's takings in a table of its own.
      ventes = prefixe.isEmpty() ? QStringLiteral("ventes") : prefixe + QStringLiteral("salle_ventes");
  ChiffresSalle c;
  // Keeps the placeholders and their values in step: `idm` first, then the branch if there is one,
  // then `fin_` for the `?` marks of `suite`. GROUP BY, ORDER BY and LIMIT belong in `suite`,
  // because the branch condition is inserted just before it.
  const auto requete = [&](const QString& debutSql, const QString& suite, QVariantList fin_,
                           const QString& colonne = QStringLiteral("id_suc")) {
    QVariantList args{idm};
    const QString sql = debutSql + sucClause(args, idSuc, colonne) + suite;
    args << fin_;
    return std::pair{sql, args};
  };
  {
    auto [sql, args] = requete(
        QStringLiteral("SELECT COUNT(*) t FROM ") + abonnes + QStringLiteral(" WHERE idm=? AND status='0'"),
        {}, {});
    c.abonnes = compte(db, sql, args);
  }
  {
    auto [sql, args] = requete(QStringLiteral("SELECT COUNT(*) t FROM ") + abonnes +
                                   QStringLiteral(" WHERE idm=? AND status='0' AND coaching='oui'"),
                               {}, {});
    c.coaching = compte(db, sql, args);
  }
  {
    auto [sql, args] = requete(
        QStringLiteral("SELECT COUNT(*) t FROM ") + presences + QStringLiteral(" WHERE idm=? AND status='0'"),
        QStringLiteral(" AND date_presence=?"), {jour(aujourdhui)});
    c.presencesJour = compte(db, sql, args);
  }
  {
    // Seven days counting today: on 1 March, due dates from the 1st to the 7th count and the 8th
    // does not. It counts payment rows, so a member with two of them due that week counts twice.
    auto [sql, args] = requete(QStringLiteral("SELECT COUNT(*) t FROM ") + abonnements +
                                   QStringLiteral(" WHERE idm=? AND status='0'"),
                               QStringLiteral(" AND date_echeance>=? AND date_echeance<?"),
                               {jour(aujourdhui), jour(aujourdhui.addDays(7))});
    c.echeances7j = compte(db, sql, args);
  }
  {
    auto [sql, args] = requete(QStringLiteral("SELECT COUNT(*) t FROM ") + presencesCoach +
                                   QStringLiteral(" WHERE idm=? AND status='0'"),
                               QStringLiteral(" AND date_presence=?"), {jour(aujourdhui)});
    c.coachsPresents = compte(db, sql, args);
  }
  // Both ends are included by BETWEEN, and date() in the queries drops any time part before
  // comparing.
  const QVariantList periode{jour(debut), jour(fin)};
  {
    // "09:35" falls under "09". An hour without check-ins has no row at all.
    auto [sql, args] = requete(
        QStringLiteral("SELECT substr(heure,1,2) h, COUNT(*) n FROM ") + presences +
            QStringLiteral(" WHERE idm=? AND status='0'"),
        QStringLiteral(" AND date(date_presence) BETWEEN date(?) AND date(?) GROUP BY h ORDER BY h ASC"),
        periode);
    c.parHeure = db.rawQuery(sql, args);
  }
  {
    // The name is part of the grouping, so check-ins stored under two spellings of one member's
    // name give two rows.
    auto [sql, args] =
        requete(QStringLiteral("SELECT iu_abonne, nom_abonne, COUNT(*) visites FROM ") + presences +
                    QStringLiteral(" WHERE idm=? AND status='0'"),
                QStringLiteral(" AND date(date_presence) BETWEEN date(?) AND date(?) GROUP BY iu_abonne, "
                               "nom_abonne ORDER BY visites DESC LIMIT 10"),
                periode);
    c.assidus = db.rawQuery(sql, args);
  }
  {
    // The UTC day from the clock in place of date('now'): the same day, and one a test can set. Each
    // member's latest check-in is one index seek rather than a join over every check-in of the gym.
    auto [sql, args] = requete(
        QStringLiteral(
            "SELECT iu_abonne, nom_abonne, telephone, derniere_visite FROM (SELECT a.iu iu_abonne, a.nom "
            "nom_abonne, a.telephone, (SELECT MAX(p.date_presence) FROM ") +
            presences +
            QStringLiteral(
                " p WHERE p.iu_abonne=a.iu AND p.idm=a.idm AND p.status='0') derniere_visite FROM ") +
            abonnes + QStringLiteral(" a WHERE a.idm=? AND a.status='0'"),
        QStringLiteral(
            " GROUP BY a.iu, a.nom, a.telephone) WHERE derniere_visite IS NULL OR date(derniere_visite) < "
            "date(?) ORDER BY derniere_visite ASC LIMIT 50"),
        {jour(jourUtc.addDays(-14))}, QStringLiteral("a.id_suc"));
    // The branch filters the members, not their visits: a check-in at another branch of the firm
    // still counts as the latest visit. With 20 March as the UTC day the limit is 6 March, so a
    // last visit on the 5th is dormant and one on the 6th is not. Members who never came have NULL
    // and, in SQLite's ascending order, come first within the 50.
    c.dormants = db.rawQuery(sql, args);
  }
  {
    auto [sql, args] = requete(
        QStringLiteral("SELECT categorie_rired categorie, devise, SUM(tot_pv) total FROM ") + ventes +
            QStringLiteral(" WHERE idm=? AND status='0'"),
        QStringLiteral(" AND categorie_rired IN ('SALLE_ACCES','SALLE_COACHING') AND "
                       "date(date_operation) BETWEEN date(?) AND date(?) GROUP BY categorie_rired, devise"),
        periode);
    c.revenus = db.rawQuery(sql, args);
  }
  return c;
}

// The posts run one after the other and the figures are filled only once all three have answered,
// so a failure leaves the caller no partial result. The parameters are taken by value because they
// must outlive each suspension.
QCoro::Task<ChiffresSalle> chargerEnLigne(QString idm, QString idSuc, QDate debut, QDate fin) {
  ChiffresSalle c;
  const QJsonObject comptes =
      (co_await clientSalle::appeler(
           clientSalle::appel(QStringLiteral("get_dashboard_counts"), tableauSalle::champs(idm, idSuc, {}))))
          .objet;
  const QStringList periode{QStringLiteral("date_debut"), jour(debut), QStringLiteral("date_fin"), jour(fin)};
  QStringList stats = periode;
  // The same 14 days as the local dormancy read; change both together.
  stats << QStringLiteral("jours_dormant") << QStringLiteral("14");
  const QJsonObject presences =
      (co_await clientSalle::appeler(clientSalle::appel(QStringLiteral("get_presences_stats"),
                                                        tableauSalle::champs(idm, idSuc, stats))))
          .objet;
  const QJsonObject revenus =
      (co_await clientSalle::appeler(clientSalle::appel(QStringLiteral("get_revenus_by_devise"),
                                                        tableauSalle::champs(idm, idSuc, periode))))
          .objet;
  c.abonnes = compteRecu(comptes, "abonnes_actifs");
  c.coaching = compteRecu(comptes, "abonnes_coaching");
  c.presencesJour = compteRecu(comptes, "presences_today");
  c.echeances7j = compteRecu(comptes, "echeances_7j");
  c.coachsPresents = compteRecu(comptes, "coachs_presents_today");
  c.parHeure = tableauSalle::lignes(presences.value(QStringLiteral("par_heure")));
  c.assidus = tableauSalle::lignes(presences.value(QStringLiteral("top_assidus")));
  c.dormants = tableauSalle::lignes(presences.value(QStringLiteral("dormants")));
  c.revenus = tableauSalle::lignes(revenus.value(QStringLiteral("data")));
  for (Row& l : c.revenus) nombresRecus::exigerLigne(l, {QStringLiteral("total")});
  co_return c;
}

// Rows (SALLE_ACCES, USD, 100), (SALLE_COACHING, USD, 40) and (SALLE_ACCES, no currency, 5) give
// USD with 100 and 40, then "—" with 5 and 0. Any category other than SALLE_COACHING is added to
// `acces`.
QList<RevenuDevise> revenusParDevise(const Rows& revenus) {
  QList<RevenuDevise> r;
  for (const Row& l : revenus) {
    QString devise = salleSport::texte(l.value(QStringLiteral("devise")));
    if (devise.isEmpty()) devise = QStringLiteral("—");
    auto it = std::find_if(r.begin(), r.end(), [&](const RevenuDevise& d) { return d.devise == devise; });
    if (it == r.end()) {
      r.append({devise, 0, 0});
      // Taken again after the append, which may move the list's storage and invalidate earlier
      // iterators.
      it = r.end() - 1;
    }
    const double total = salleSport::montantValeur(l.value(QStringLiteral("total")));
    if (salleSport::texte(l.value(QStringLiteral("categorie"))) == QLatin1String("SALLE_COACHING"))
      it->coaching += total;
    else
      it->acces += total;
  }
  return r;
}
}  // namespace tableauSalle
