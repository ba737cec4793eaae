/*
 * Produces the figures of the tax dashboard: totals by currency, counts, collectors, shares by
 * service, monthly trend and operations. Each reading method takes its filter by value, then
 * either posts an action to the tax endpoint or queries the local tables, and gives the same kind
 * of result from both. An empty optional means the endpoint answered with a status other than 200,
 * while a failed connection or unreadable JSON throws. The other methods work on their arguments
 * alone: repartition takes the rows of parService, whose shares pourcentages then words, and
 * tendanceDe takes those of tendance.
 */
#include "secteurs/taxes/taxes_tableau_service.h"

#include <QJsonArray>
#include <QJsonObject>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/monnaie.h"
#include "core/montants.h"
#include "core/nombres_recus.h"
#include "core/serveur_client.h"
#include "secteurs/taxes/libelles_taxes_donnees.h"
#include "secteurs/taxes/taxes_donnees.h"

namespace taxesTableauService {
namespace {
// The format of the stored days, so that the bounds compare as text with date_operation.
QString jour(const QDate& d) { return d.toString(formatsDate::kJourStocke); }

// The answer when its status is 200; nothing for another status; a failure throws.
QCoro::Task<std::optional<QJsonObject>> poster(ChampsFormulaire champs, int delaiMs) {
  ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(
      QString::fromLatin1(taxesDonnees::kChemin), champs, delaiMs);
  if (rep.statutHttp != 200) {
    // Status 0 means that no HTTP answer came, which throws; a 500, for example, gives an empty
    // optional instead.
    if (rep.statutHttp == 0) throw ErreurMeruva(rep.texteEchec());
    co_return std::nullopt;
  }
  if (!rep.lireJson()) throw ErreurMeruva(rep.texteEchec());
  co_return rep.json;
}

// The two flags say which parts of the filter the action takes. With branche set, id_suc is sent
// even when it is empty, whereas the local queries drop the condition in that case.
ChampsFormulaire champs(const char* action, const FiltreTableauTaxes& f, bool branche, bool dates) {
  ChampsFormulaire c{{QStringLiteral("action"), QString::fromLatin1(action)}, {QStringLiteral("idm"), f.idm}};
  if (branche) c << qMakePair(QStringLiteral("id_suc"), f.branche);
  if (dates) c << qMakePair(QStringLiteral("date_from"), f.du) << qMakePair(QStringLiteral("date_to"), f.au);
  return c;
}

// Both dates are f.du because a collector's total covers one day, like the local query's
// date_operation=?. The flags are therefore off: they would add f.au and the filter's branch,
// which the local query does not use either.
ChampsFormulaire champsCollecteur(const FiltreTableauTaxes& f, const QString& email) {
  ChampsFormulaire c = taxesTableauService::champs("totaux_periode", f, false, false);
  c << qMakePair(QStringLiteral("id_suc"), QString()) << qMakePair(QStringLiteral("date_from"), f.du)
    << qMakePair(QStringLiteral("date_to"), f.du) << qMakePair(QStringLiteral("user_filter"), email);
  return c;
}

ChampsFormulaire champsAnnuler(const FiltreTableauTaxes& f, const QString& iu) {
  ChampsFormulaire c = taxesTableauService::champs("delete_operation", f, false, false);
  c << qMakePair(QStringLiteral("iu"), iu);
  return c;
}

// A server's rows; an amount that is no number refuses them, and the screen keeps what it showed.
Rows lignes(const QJsonValue& v) {
  Rows r;
  // A value that is no array gives no rows.
  for (const QJsonValue& e : v.toArray()) {
    Row l = e.toObject().toVariantMap();
    nombresRecus::exigerLigne(l, {QStringLiteral("total"), QStringLiteral("montant")});
    r << l;
  }
  return r;
}

// A count as a whole number, from a number or its text; nothing otherwise.
std::optional<int> entier(const QJsonValue& v) {
  bool ok = false;
  // The text " 12 " gives 12, while "12.5" and an empty text give nothing.
  const int n = serveur::texte(v).trimmed().toInt(&ok);
  return ok ? std::optional<int>(n) : std::nullopt;
}

// Counts that cannot be read stay empty here; comptes turns them into 0, and rafraichir passes
// them on empty.
ComptesTaxes comptesJson(const QJsonObject& o) {
  return {taxesTableauService::entier(o.value(QLatin1String("nb_services"))),
          taxesTableauService::entier(o.value(QLatin1String("nb_libelles"))),
          taxesTableauService::entier(o.value(QLatin1String("nb_contribuables")))};
}

// The branch condition, when there is one, as SQL and its argument.
QString conditionBranche(const FiltreTableauTaxes& f, QVariantList& args, const char* prefixe = "") {
  if (f.branche.isEmpty()) return {};
  // Appends the argument as it returns the text, so the fragment must come after every placeholder
  // already covered by args. The prefix serves a query that names its table by an alias.
  args << f.branche;
  return QStringLiteral(" AND ") + QLatin1String(prefixe) + QStringLiteral("id_suc=?");
}

// Built outside the coroutines: GCC mishandles braced temporaries in them.
RafraichissementTaxes rafraichissement(TotauxTaxes t, ComptesTaxes c) {
  RafraichissementTaxes r;
  r.totaux = std::move(t);
  r.comptes = c;
  return r;
}

// BETWEEN includes both bounds, and status='0' leaves out cancelled operations.
Rows totauxPeriodeLocaux(const FiltreTableauTaxes& f) {
  QVariantList args{f.idm, f.du, f.au};
  const QString branche = conditionBranche(f, args);
  return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT devise, SUM(montant) AS total FROM operations_paiement_taxes WHERE idm=? AND "
                     "date_operation BETWEEN ? AND ? AND status='0'") +
          branche + QStringLiteral(" GROUP BY devise"),
      args);
}

ComptesTaxes comptesLocaux(const QString& idm) {
  ComptesTaxes c;
  // The targets and the tables match by index, so a change to one array needs the same change in
  // the other. The counts cover the whole firm, without a branch condition.
  std::optional<int>* cibles[] = {&c.services, &c.libelles, &c.contribuables};
  const char* tables[] = {"services_taxes", "libelles_taxes", "contribuables"};
  for (int i = 0; i < 3; ++i) {
    const Rows r = DatabaseService::instance().rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM ") +
                                                            QLatin1String(tables[i]) +
                                                            QStringLiteral(" WHERE idm=? AND status='0'"),
                                                        {idm});
    if (!r.isEmpty()) *cibles[i] = r.first().value(QStringLiteral("n")).toInt();
  }
  return c;
}
}  // namespace
}  // namespace taxesTableauService

QPair<QString, QString> TaxesTableauService::bornes(const QString& periode, const QDate& aujourdhui,
                                                    const std::optional<QPair<QDate, QDate>>& plage) {
  const QString fin = taxesTableauService::jour(aujourdhui);
  // Both ends are included: on the 15th the bounds are the 8th and the 15th.
  if (periode == QLatin1String("week")) return {taxesTableauService::jour(aujourdhui.addDays(-7)), fin};
  if (periode == QLatin1String("month"))
    return {taxesTableauService::jour(QDate(aujourdhui.year(), aujourdhui.month(), 1)), fin};
  if (periode == QLatin1String("year"))
    return {taxesTableauService::jour(QDate(aujourdhui.year(), 1, 1)), fin};
  // "custom" counts only with a range; without one it falls to the last line and gives today, as
  // an unknown period does.
  if (periode == QLatin1String("custom") && plage)
    return {taxesTableauService::jour(plage->first), taxesTableauService::jour(plage->second)};
  return {fin, fin};
}

QString TaxesTableauService::libellePeriode(const QString& periode,
                                            const std::optional<QPair<QDate, QDate>>& plage) {
  // Follows the same cases as bornes, down to the fallback on today, so that the words describe
  // the dates in use; a period added to one must be added to the other.
  if (periode == QLatin1String("week")) return QStringLiteral("7 derniers jours");
  if (periode == QLatin1String("month")) return QStringLiteral("Ce mois");
  if (periode == QLatin1String("year")) return QStringLiteral("Cette année");
  if (periode == QLatin1String("custom") && plage)
    return plage->first.toString(formatsDate::kJourCourt) + QStringLiteral(" — ") +
           plage->second.toString(formatsDate::kJourCourt);
  return QStringLiteral("Aujourd'hui");
}

// Has no custom range, and an unknown period gives the year so far, where bornes gives today.
QPair<QString, QString> TaxesTableauService::bornesOperations(const QString& periode,
                                                              const QDate& aujourdhui) {
  const QString fin = taxesTableauService::jour(aujourdhui);
  if (periode == QLatin1String("today")) return {fin, fin};
  if (periode == QLatin1String("week")) return {taxesTableauService::jour(aujourdhui.addDays(-7)), fin};
  if (periode == QLatin1String("month"))
    return {taxesTableauService::jour(QDate(aujourdhui.year(), aujourdhui.month(), 1)), fin};
  return {taxesTableauService::jour(QDate(aujourdhui.year(), 1, 1)), fin};
}

TotauxTaxes TaxesTableauService::totauxDe(const Rows& lignes) {
  monnaie::Sommes t;
  // Sums are kept by the currency that deviseDe reads and not by the raw text, so rows that SQL
  // grouped apart can still be added together here.
  for (const Row& l : lignes)
    t.ajouter(libellesTaxes::deviseDe(l.value(QStringLiteral("devise"))),
              libellesTaxes::montantDe(l.value(QStringLiteral("total"))));
  return t.liste();
}

// The endpoint is given only the email. The local query accepts a match on either user or
// nom_user, which is what nom is for.
QCoro::Task<std::optional<TotauxTaxes>> TaxesTableauService::totauxCollecteur(FiltreTableauTaxes f,
                                                                              QString email, QString nom) {
  if (f.enLigne) {
    const auto rep = co_await taxesTableauService::poster(taxesTableauService::champsCollecteur(f, email),
                                                          kDelaiLectureMs);
    // An empty optional tells a request without a usable answer from a day without receipts, which
    // gives an empty list of totals.
    if (!rep) co_return std::nullopt;
    co_return totauxDe(taxesTableauService::lignes(rep->value(QLatin1String("data"))));
  }
  co_await DatabaseService::instance().database();
  co_return totauxDe(DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT devise, SUM(montant) AS total FROM operations_paiement_taxes WHERE idm=? AND "
                     "date_operation=? AND status='0' AND (user=? OR nom_user=?) GROUP BY devise"),
      {f.idm, f.du, email, nom}));
}

QCoro::Task<std::optional<TotauxTaxes>> TaxesTableauService::totauxPeriode(FiltreTableauTaxes f) {
  if (f.enLigne) {
    const auto rep = co_await taxesTableauService::poster(
        taxesTableauService::champs("totaux_periode", f, true, true), kDelaiLectureMs);
    if (!rep) co_return std::nullopt;
    co_return totauxDe(taxesTableauService::lignes(rep->value(QLatin1String("data"))));
  }
  // The local branch does not give an empty optional: a period without operations gives empty
  // totals.
  co_await DatabaseService::instance().database();
  co_return totauxDe(taxesTableauService::totauxPeriodeLocaux(f));
}

QCoro::Task<std::optional<ComptesTaxes>> TaxesTableauService::comptes(FiltreTableauTaxes f) {
  if (f.enLigne) {
    const auto rep = co_await taxesTableauService::poster(
        taxesTableauService::champs("stats_taxes", f, false, false), kDelaiLectureMs);
    if (!rep) co_return std::nullopt;
    // If data is no object it reads as an empty one, and the three counts then become 0 below.
    ComptesTaxes c = taxesTableauService::comptesJson(rep->value(QLatin1String("data")).toObject());
    // A count that is no whole number reads 0 here (the refresh keeps the one shown instead).
    for (std::optional<int>* n : {&c.services, &c.libelles, &c.contribuables})
      if (!*n) *n = 0;
    co_return c;
  }
  co_await DatabaseService::instance().database();
  co_return taxesTableauService::comptesLocaux(f.idm);
}

// Online, one request brings the totals and the counts together. Both are taken from the same
// answer, so an amount that is refused in the totals loses the counts of that refresh as well.
QCoro::Task<std::optional<RafraichissementTaxes>> TaxesTableauService::rafraichir(FiltreTableauTaxes f) {
  if (f.enLigne) {
    const auto rep = co_await taxesTableauService::poster(
        taxesTableauService::champs("refresh_dashboard", f, true, true), kDelaiRafraichirMs);
    if (!rep) co_return std::nullopt;
    co_return taxesTableauService::rafraichissement(
        totauxDe(taxesTableauService::lignes(rep->value(QLatin1String("totaux")))),
        taxesTableauService::comptesJson(rep->value(QLatin1String("stats")).toObject()));
  }
  co_await DatabaseService::instance().database();
  co_return taxesTableauService::rafraichissement(totauxDe(taxesTableauService::totauxPeriodeLocaux(f)),
                                                  taxesTableauService::comptesLocaux(f.idm));
}

QCoro::Task<std::optional<QStringList>> TaxesTableauService::collecteurs(FiltreTableauTaxes f) {
  QStringList noms;
  if (f.enLigne) {
    const auto rep = co_await taxesTableauService::poster(
        taxesTableauService::champs("get_users", f, false, false), kDelaiCollecteursMs);
    if (!rep) co_return std::nullopt;
    for (const QJsonValue& v : rep->value(QLatin1String("data")).toArray()) {
      const QJsonObject o = v.toObject();
      // The email stands in only when the username key is absent; an entry whose chosen text is
      // empty is left out.
      const QString n =
          serveur::texte(o.contains(QLatin1String("username")) ? o.value(QLatin1String("username"))
                                                               : o.value(QLatin1String("email")));
      if (!n.isEmpty()) noms << n;
    }
    co_return noms;
  }
  co_await DatabaseService::instance().database();
  // Grouping gives each email once even when several login rows share it, and MIN(nom) then
  // settles which of their names orders the list.
  for (const Row& r : DatabaseService::instance().rawQuery(
           QStringLiteral(
               "SELECT email FROM login WHERE idm=? AND email IS NOT NULL AND email<>'' GROUP BY email "
               "ORDER BY MIN(nom)"),
           {f.idm}))
    noms << r.value(QStringLiteral("email")).toString();
  co_return noms;
}

QCoro::Task<std::optional<Rows>> TaxesTableauService::parService(FiltreTableauTaxes f) {
  if (f.enLigne) {
    const auto rep = co_await taxesTableauService::poster(
        taxesTableauService::champs("totaux_par_service", f, true, true), kDelaiLectureMs);
    if (!rep) co_return std::nullopt;
    co_return taxesTableauService::lignes(rep->value(QLatin1String("data")));
  }
  co_await DatabaseService::instance().database();
  // The arguments follow the order of the placeholders: firm, two dates, then the branch that
  // conditionBranche may add.
  QVariantList args{f.idm, f.du, f.au};
  const QString branche = taxesTableauService::conditionBranche(f, args, "o.");
  // The LEFT JOIN keeps operations whose service is not found; their name is null and repartition
  // files them under "Autre". The o. prefix is needed because idm and status exist in both tables.
  // An iu must be unique in services_taxes, or the join would count an operation several times.
  co_return DatabaseService::instance().rawQuery(
      QStringLiteral(
          "SELECT s.nom_service AS nom_service, o.devise AS devise, SUM(o.montant) AS total FROM "
          "operations_paiement_taxes o LEFT JOIN services_taxes s ON s.iu = o.iu_service_taxes WHERE "
          "o.idm=? AND o.date_operation BETWEEN ? AND ? AND o.status='0'") +
          branche + QStringLiteral(" GROUP BY o.iu_service_taxes, o.devise ORDER BY total DESC"),
      args);
}

// Sends no dates and filters on none: the trend covers all the months on record, whatever period
// the filter holds.
QCoro::Task<std::optional<Rows>> TaxesTableauService::tendance(FiltreTableauTaxes f) {
  if (f.enLigne) {
    const auto rep = co_await taxesTableauService::poster(
        taxesTableauService::champs("tendance_mensuelle", f, true, false), kDelaiLectureMs);
    if (!rep) co_return std::nullopt;
    co_return taxesTableauService::lignes(rep->value(QLatin1String("data")));
  }
  co_await DatabaseService::instance().database();
  QVariantList args{f.idm};
  const QString branche = taxesTableauService::conditionBranche(f, args);
  // The first seven characters of the stored day are its year and month, such as "2024-05", and
  // ordering them as text is also ordering them in time.
  co_return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT substr(date_operation, 1, 7) AS mois, devise, SUM(montant) AS total FROM "
                     "operations_paiement_taxes WHERE idm=? AND status='0'") +
          branche + QStringLiteral(" GROUP BY mois, devise ORDER BY mois"),
      args);
}

QCoro::Task<std::optional<Rows>> TaxesTableauService::operations(FiltreTableauTaxes f) {
  if (f.enLigne) {
    const auto rep = co_await taxesTableauService::poster(
        taxesTableauService::champs("list_operations", f, true, true), kDelaiLectureMs);
    if (!rep) co_return std::nullopt;
    co_return taxesTableauService::lignes(rep->value(QLatin1String("data")));
  }
  co_await DatabaseService::instance().database();
  // Gives the newest operations first, 200 at most. The name comes from a subquery limited to one
  // row, so an operation cannot appear twice as it could with a join.
  Rows lignes = DatabaseService::instance().rawQuery(
      QStringLiteral(
          "SELECT o.*, (SELECT s.nom_service FROM services_taxes s WHERE s.iu = o.iu_service_taxes "
          "LIMIT 1) AS nom_service_lu FROM operations_paiement_taxes o WHERE o.idm=? AND o.status='0' "
          "AND o.date_operation BETWEEN ? AND ? ORDER BY o.date_operation DESC, o.heure DESC LIMIT 200"),
      {f.idm, f.du, f.au});
  // The name is read under another key because o.* may already bring a nom_service column. It then
  // takes that place, and take() removes the temporary key.
  for (Row& r : lignes) r.insert(QStringLiteral("nom_service"), r.take(QStringLiteral("nom_service_lu")));
  co_return lignes;
}

QCoro::Task<> TaxesTableauService::annuler(FiltreTableauTaxes f, QString iu) {
  if (f.enLigne) {
    co_await ServeurClient::instance().postFormulaire(QString::fromLatin1(taxesDonnees::kChemin),
                                                      taxesTableauService::champsAnnuler(f, iu),
                                                      kDelaiLectureMs);
    co_return;
  }
  co_await DatabaseService::instance().database();
  // The operation is kept with status '1', which takes it out of the totals, the shares, the trend
  // and the list, since their queries ask for status '0'.
  DatabaseService::instance().execute(
      QStringLiteral("UPDATE operations_paiement_taxes SET status='1', etat = 'no' WHERE iu=? AND idm=?"),
      {iu, f.idm});
}

QColor TaxesTableauService::couleur(int i) {
  static const QColor palette[] = {
      QColor(0x00, 0x20, 0x60), QColor(0x00, 0x57, 0xB8), QColor(0x00, 0x96, 0xC7),
      QColor(0x00, 0xB4, 0xD8), QColor(0x90, 0xE0, 0xEF), QColor(0x02, 0x3E, 0x8A),
      QColor(0x48, 0xCA, 0xE4), QColor(0x1B, 0x43, 0x32), QColor(0x40, 0x91, 0x6C)};
  // The second modulo handles negative indexes, whose remainder is negative in C++: -1 gives 8,
  // and 9 comes back to 0. The 9 must stay equal to the number of colours above.
  return palette[((i % 9) + 9) % 9];
}

// Builds one block per currency, since amounts in different currencies cannot be added. Rows of FC
// 300 for A, USD 20 for A and FC 100 without a name give an FC block of 400 with A 300 and Autre
// 100, then a USD block of 20. Blocks and services keep the order in which they first appear.
QList<RepartitionTaxes> TaxesTableauService::repartition(const Rows& parService) {
  QList<RepartitionTaxes> blocs;
  for (const Row& r : parService) {
    const QString devise = libellesTaxes::deviseDe(r.value(QStringLiteral("devise")));
    const QVariant n = r.value(QStringLiteral("nom_service"));
    // Absent, null and empty names all become "Autre" and so share one line per currency.
    const QString nom =
        !n.isValid() || n.isNull() || n.toString().isEmpty() ? QStringLiteral("Autre") : n.toString();
    const double total = libellesTaxes::montantDe(r.value(QStringLiteral("total")));
    auto bloc = std::find_if(blocs.begin(), blocs.end(),
                             [&](const RepartitionTaxes& b) { return b.devise == devise; });
    if (bloc == blocs.end()) {
      blocs.append({devise, {}, 0});
      // Appending may move the list's storage, so the iterator is taken again instead of reusing
      // the one from before.
      bloc = blocs.end() - 1;
    }
    // The local rows are grouped by the service's iu, so two services with the same name arrive
    // apart and are added up here.
    auto s = std::find_if(bloc->services.begin(), bloc->services.end(),
                          [&](const auto& p) { return p.first == nom; });
    if (s == bloc->services.end())
      bloc->services.append({nom, total});
    else
      s->second += total;
    bloc->total += total;
  }
  return blocs;
}

QStringList TaxesTableauService::pourcentages(const RepartitionTaxes& r) {
  QStringList p;
  for (const auto& [nom, total] : r.services)
    p << (montants::centimes(r.total) > 0 ? QString::number(qRound(total / r.total * 100))
                                          : QStringLiteral("0")) +
             QLatin1Char('%');
  return p;
}

// Turns rows by month and currency into one series per currency over a common list of months.
TendanceTaxes TaxesTableauService::tendanceDe(const Rows& lignes) {
  TendanceTaxes t;
  QStringList devises;
  for (const Row& r : lignes) {
    const QString mois = r.value(QStringLiteral("mois")).toString();
    if (!t.mois.contains(mois)) t.mois << mois;
    const QString d = libellesTaxes::deviseDe(r.value(QStringLiteral("devise")));
    if (!devises.contains(d)) devises << d;
  }
  // Sorted before the series are built, because each value is matched to its month by position.
  std::sort(t.mois.begin(), t.mois.end());
  for (const QString& d : devises) {
    QList<double> valeurs;
    for (const QString& m : t.mois) {
      // A month without a row for this currency stays at 0, so every series is as long as the list
      // of months. With FC in months 01 and 03 and USD in 02, the FC series has its amounts first
      // and third and 0 between them.
      double v = 0;
      for (const Row& r : lignes)
        if (r.value(QStringLiteral("mois")).toString() == m &&
            libellesTaxes::deviseDe(r.value(QStringLiteral("devise"))) == d) {
          v = libellesTaxes::montantDe(r.value(QStringLiteral("total")));
          break;
        }
      valeurs << v;
    }
    t.series.append({d, valeurs});
  }
  return t;
}

QString TaxesTableauService::etiquetteMois(const QString& mois) {
  // "2024-05" gives "05"; a text shorter than seven characters is returned unchanged.
  return mois.size() >= 7 ? mois.mid(5) : mois;
}
