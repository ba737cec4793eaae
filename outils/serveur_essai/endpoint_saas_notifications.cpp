/*
 * Answers the staff console and the parent pushes from small seeded tables, so that sending can be
 * tried with no notification leaving: a send is figured from each recipient's count of devices and
 * written to a log table. enregistrerSaasNotifications seeds the base, then opens the console's
 * route, where saasEssai checks the caller, builds one filter and hands it to the counting,
 * listing and group sending branches. pushParentsEssai is the second way in, for a caller that
 * tries it on a request and goes on when it returns nothing. Both share the stored maker's id, the
 * delivery figures and the log, which is written only once the refusals are passed.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "serveur_essai/endpoints.h"
#include "serveur_essai/serveur_essai.h"

// The maker's staff console:
//   api_saas_notifications.php  every action needs idm_admin = saas_reglages_essai 'idm_admin'
//     (default 804426158), else status error "Accès refusé.".
//     Filters (search, pays, etat, commune, sys_debut, sys_fin) select among the 45 firms of
//     saas_entreprises_essai; search looks in entreprise, idm and username, the period in sys.
//     lieux -> pays, etats, communes (distinct, sorted)
//     list (page, per_page) -> data (one page, in idm order, NULL columns left out), total
//     count -> total (the firms the filters select)
//     joignables (cible_type entreprise | entreprise_one + idm | parent_all | parent_one + tel)
//       -> selected, joignables (recipients with at least one device)
//     envoyer (idm) / envoyer_groupe -> ok, tokens (devices; one stale token per firm of 3 devices),
//       entreprises (group only); recorded in saas_envois_essai. A blank message, an unknown firm
//       or a "free" link that is not https is refused.
//   api_push.php push_tel (idm = the maker's id, tel) / push_all_parents (idm_admin) -> ok, tokens
//     over saas_parents_essai; recorded in saas_envois_essai.
namespace {

// Only the seed uses this value; the checks compare with the row in saas_reglages_essai, so a
// trial that changes the row changes who is let in.
const QString kIdmEditeurSaasEssai = QStringLiteral("804426158");

QJsonObject erreurSaasEssai(const QString& message) {
  return QJsonObject{{QStringLiteral("status"), QStringLiteral("error")},
                     {QStringLiteral("message"), message}};
}

// Read again at each request, so a changed setting counts from the next one without a restart.
QString idmAdminSaasEssai(ConnexionSqlite& b) {
  const Rows r = b.rawQuery(QStringLiteral("SELECT valeur FROM saas_reglages_essai WHERE cle = 'idm_admin'"));
  return r.isEmpty() ? QString() : r.first().value(QStringLiteral("valeur")).toString();
}

// The WHERE clause of the console's filters, with its bound values.
QString filtreSaasEssai(const RequeteHttp& r, QVariantList& args) {
  // The constant condition lets every filter below begin with AND, whichever of them is present.
  // Values are appended to args in the order of their question marks, and a caller adding its own
  // placeholders must put them after the clause.
  QString sql = QStringLiteral(" WHERE 1");
  const QString recherche = r.valeur(QStringLiteral("search")).trimmed().toLower();
  if (!recherche.isEmpty()) {
    // coalesce makes a missing name an empty text that simply does not match, so firm 7, which has
    // no name, is still found by its idm or by "gerant7".
    sql += QStringLiteral(
        " AND (lower(coalesce(entreprise, '')) LIKE ? OR idm LIKE ? OR lower(coalesce(username, '')) LIKE "
        "?)");
    const QString motif = QLatin1Char('%') + recherche + QLatin1Char('%');
    args << motif << motif << motif;
  }
  // The column names come from this fixed list and go into the statement as text; what the request
  // sends is only ever bound.
  for (const char* champ : {"pays", "etat", "commune"}) {
    const QString v = r.valeur(QString::fromLatin1(champ));
    if (v.isEmpty()) continue;
    // Equality is never true on NULL: firm 12, which has no commune, drops out as soon as a
    // commune is chosen.
    sql += QStringLiteral(" AND %1 = ?").arg(QString::fromLatin1(champ));
    args << v;
  }
  if (const QString d = r.valeur(QStringLiteral("sys_debut")); !d.isEmpty()) {
    // sys holds a day and a time, and only its first ten characters are compared, as text. With
    // sys_fin = 2026-03-15, a firm of "2026-03-15 09:00:00" is kept; compared whole, it would sort
    // after the bound and the last day would be lost.
    sql += QStringLiteral(" AND substr(sys, 1, 10) >= ?");
    args << d;
  }
  if (const QString f = r.valeur(QStringLiteral("sys_fin")); !f.isEmpty()) {
    sql += QStringLiteral(" AND substr(sys, 1, 10) <= ?");
    args << f;
  }
  return sql;
}

// The statement must name its figure n, the only column read here.
qint64 nombreSaasEssai(ConnexionSqlite& b, const QString& sql, const QVariantList& args) {
  const Rows r = b.rawQuery(sql, args);
  return r.isEmpty() ? 0 : r.first().value(QStringLiteral("n")).toLongLong();
}

// The column name is pasted into the statement, so callers pass literals, never a request's text.
// Missing and empty values are left out, so the console gets no blank choice.
QJsonArray distinctsSaasEssai(ConnexionSqlite& b, const char* colonne) {
  QJsonArray a;
  for (const Row& l : b.rawQuery(QStringLiteral("SELECT DISTINCT %1 AS v FROM saas_entreprises_essai WHERE "
                                                "coalesce(%1, '') <> '' ORDER BY %1")
                                     .arg(QString::fromLatin1(colonne))))
    a.append(l.value(QStringLiteral("v")).toString());
  return a;
}

// Keeps all the posted fields as one compact JSON text beside the action, so a test can check what
// was sent without a column for each field.
void noterEnvoiSaasEssai(ConnexionSqlite& b, const RequeteHttp& r) {
  QJsonObject champs;
  for (const auto& [cle, valeur] : r.champs) champs.insert(cle, valeur);
  b.rawUpdate(QStringLiteral("INSERT INTO saas_envois_essai (action, champs) VALUES (?, ?)"),
              {r.valeur(QStringLiteral("action")),
               QString::fromUtf8(QJsonDocument(champs).toJson(QJsonDocument::Compact))});
}

// Devices reached and addressed over the rows' `appareils`: a firm or parent with 3 devices keeps
// one stale token.
QJsonObject livraisonSaasEssai(const Rows& cibles) {
  qint64 tokens = 0, ok = 0;
  for (const Row& c : cibles) {
    const qint64 n = c.value(QStringLiteral("appareils")).toLongLong();
    tokens += n;
    // Two devices give 2 reached of 2, three give 2 of 3. Over the four seeded parents (2, 0, 3
    // and 1 devices) that makes ok 5 and tokens 6.
    ok += n >= 3 ? n - 1 : n;
  }
  return QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                     {QStringLiteral("ok"), ok},
                     {QStringLiteral("tokens"), tokens}};
}

// The order of the checks decides which refusal is given: the caller's id first, then the action,
// then the message and the link. A new action must be handled before the test that refuses unknown
// ones.
QJsonObject saasEssai(ConnexionSqlite& b, const RequeteHttp& r) {
  if (r.valeur(QStringLiteral("idm_admin")) != idmAdminSaasEssai(b))
    return erreurSaasEssai(QStringLiteral("Accès refusé."));
  const QString action = r.valeur(QStringLiteral("action"));
  QJsonObject rep{{QStringLiteral("status"), QStringLiteral("success")}};
  if (action == QLatin1String("lieux")) {
    rep.insert(QStringLiteral("pays"), distinctsSaasEssai(b, "pays"));
    rep.insert(QStringLiteral("etats"), distinctsSaasEssai(b, "etat"));
    rep.insert(QStringLiteral("communes"), distinctsSaasEssai(b, "commune"));
    return rep;
  }
  QVariantList args;
  // Built once for counting, listing, reach and group sending, so the firms the console shows as
  // selected are the ones a group send addresses.
  const QString filtre = filtreSaasEssai(r, args);
  const QString compte = QStringLiteral("SELECT count(*) AS n FROM saas_entreprises_essai") + filtre;
  if (action == QLatin1String("count")) {
    rep.insert(QStringLiteral("total"), nombreSaasEssai(b, compte, args));
    return rep;
  }
  if (action == QLatin1String("list")) {
    // A missing page or one that is not a number reads as 0 and becomes page 1, so the offset
    // below is never negative.
    const qint64 page = qMax(1LL, r.valeur(QStringLiteral("page")).toLongLong());
    // Kept between 1 and 100: 0 gives 1 and 500 gives 100. SQLite takes a negative LIMIT as no
    // limit, which the lower bound rules out.
    const qint64 parPage =
        qBound(1LL, r.valeur(QStringLiteral("per_page"), QStringLiteral("20")).toLongLong(), 100LL);
    // A copy, because args must keep only the filter's values for the total counted below. Page 3
    // at 20 a page binds LIMIT 20 OFFSET 40, which leaves firms 41 to 45 of the 45; the fixed
    // order by idm keeps pages from overlapping.
    QVariantList argsPage = args;
    argsPage << parPage << (page - 1) * parPage;
    QJsonArray data;
    for (const Row& l :
         b.rawQuery(QStringLiteral("SELECT idm, entreprise, nb_ventes, pays, etat, commune, nom, "
                                   "telephone, username, date_derniere_localisation, "
                                   "derniere_vente FROM saas_entreprises_essai") +
                        filtre + QStringLiteral(" ORDER BY idm LIMIT ? OFFSET ?"),
                    argsPage)) {
      QJsonObject o;
      // Firm 12 thus comes with only idm, entreprise, pays, etat and username. Its username of two
      // spaces is not NULL and stays, so the console meets a blank text as well as absent keys.
      for (auto it = l.begin(); it != l.end(); ++it)
        if (!it.value().isNull()) o.insert(it.key(), QJsonValue::fromVariant(it.value()));
      data.append(o);
    }
    rep.insert(QStringLiteral("data"), data);
    rep.insert(QStringLiteral("total"), nombreSaasEssai(b, compte, args));
    return rep;
  }
  if (action == QLatin1String("joignables")) {
    const QString cible = r.valeur(QStringLiteral("cible_type"));
    QString sql;
    QVariantList a;
    if (cible == QLatin1String("entreprise")) {
      // Only this target follows the console's filters; the three others ignore them.
      sql = QStringLiteral("SELECT appareils FROM saas_entreprises_essai") + filtre;
      a = args;
    } else if (cible == QLatin1String("entreprise_one")) {
      sql = QStringLiteral("SELECT appareils FROM saas_entreprises_essai WHERE idm = ?");
      a << r.valeur(QStringLiteral("idm"));
    } else if (cible == QLatin1String("parent_all")) {
      sql = QStringLiteral("SELECT appareils FROM saas_parents_essai");
    } else if (cible == QLatin1String("parent_one")) {
      sql = QStringLiteral("SELECT appareils FROM saas_parents_essai WHERE tel = ?");
      a << r.valeur(QStringLiteral("tel")).trimmed();
    } else {
      return erreurSaasEssai(QStringLiteral("Cible inconnue."));
    }
    const Rows lignes = b.rawQuery(sql, a);
    qint64 joignables = 0;
    // The comparison adds 1 or 0, so recipients are counted and not devices: the seeded parents
    // give 4 selected and 3 joignables.
    for (const Row& l : lignes) joignables += l.value(QStringLiteral("appareils")).toLongLong() > 0;
    rep.insert(QStringLiteral("selected"), qint64(lignes.size()));
    rep.insert(QStringLiteral("joignables"), joignables);
    return rep;
  }
  if (action != QLatin1String("envoyer") && action != QLatin1String("envoyer_groupe"))
    return erreurSaasEssai(QStringLiteral("Action inconnue."));
  if (r.valeur(QStringLiteral("message")).trimmed().isEmpty())
    return erreurSaasEssai(QStringLiteral("Message vide."));
  if (r.valeur(QStringLiteral("lien_type")) == QLatin1String("free") &&
      !r.valeur(QStringLiteral("lien")).startsWith(QLatin1String("https://")))
    return erreurSaasEssai(QStringLiteral("Lien invalide."));
  if (action == QLatin1String("envoyer")) {
    const Rows cible =
        b.rawQuery(QStringLiteral("SELECT appareils FROM saas_entreprises_essai WHERE idm = ?"),
                   {r.valeur(QStringLiteral("idm"))});
    // Only an unknown idm is refused. A known firm without devices, such as firm 4, is recorded
    // and answered with success and 0 tokens, unlike a parent push.
    if (cible.isEmpty()) return erreurSaasEssai(QStringLiteral("Entreprise introuvable."));
    noterEnvoiSaasEssai(b, r);
    return livraisonSaasEssai(cible);
  }
  // Filters that select no firm still make a recorded send, answered with entreprises 0.
  const Rows cibles =
      b.rawQuery(QStringLiteral("SELECT appareils FROM saas_entreprises_essai") + filtre, args);
  noterEnvoiSaasEssai(b, r);
  rep = livraisonSaasEssai(cibles);
  rep.insert(QStringLiteral("entreprises"), qint64(cibles.size()));
  return rep;
}

// Can run again on a base that is kept: existing tables, settings and parents stay as they are,
// with whatever a trial changed in them.
void semerSaasEssai(ConnexionSqlite& b) {
  b.execute(
      QStringLiteral("CREATE TABLE IF NOT EXISTS saas_reglages_essai (cle TEXT PRIMARY KEY, valeur TEXT)"));
  b.execute(QStringLiteral("INSERT OR IGNORE INTO saas_reglages_essai VALUES ('idm_admin', ?)"),
            {kIdmEditeurSaasEssai});
  b.execute(QStringLiteral(
      "CREATE TABLE IF NOT EXISTS saas_envois_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, action TEXT, "
      "champs TEXT)"));
  b.execute(QStringLiteral(
      "CREATE TABLE IF NOT EXISTS saas_parents_essai (tel TEXT PRIMARY KEY, appareils INTEGER)"));
  b.execute(
      QStringLiteral("INSERT OR IGNORE INTO saas_parents_essai VALUES ('0990000001', 2), ('0990000002', "
                     "0), ('0990000003', 3), ('0810000004', 1)"));
  b.execute(QStringLiteral(
      "CREATE TABLE IF NOT EXISTS saas_entreprises_essai (idm TEXT PRIMARY KEY, entreprise TEXT, nb_ventes "
      "INTEGER, pays TEXT, etat TEXT, commune TEXT, nom TEXT, telephone TEXT, username TEXT, "
      "date_derniere_localisation TEXT, derniere_vente TEXT, sys TEXT, appareils INTEGER)"));
  // One firm present is enough to skip the rest, so anything to be seeded at each start must come
  // before this line.
  if (nombreSaasEssai(b, QStringLiteral("SELECT count(*) AS n FROM saas_entreprises_essai"), {}) > 0) return;
  struct Lieu {
    const char* pays;
    const char* etat;
    const char* commune;
  };
  const Lieu lieux[] = {{"RDC", "Kinshasa", "Gombe"},          {"RDC", "Kinshasa", "Limete"},
                        {"RDC", "Haut-Katanga", "Lubumbashi"}, {"RDC", "Nord-Kivu", "Goma"},
                        {"Congo", "Brazzaville", "Poto-Poto"}, {"Rwanda", "Kigali", "Nyarugenge"}};
  // These names have accents and are read as UTF-8 below; the places are plain ASCII and read as
  // Latin-1, which an accented place would not survive.
  const char* noms[] = {"Boutique", "Pharmacie", "Alimentation", "Quincaillerie", "Dépôt", "Hôtel", "École"};
  for (int i = 1; i <= 45; ++i) {
    const Lieu& l = lieux[i % 6];
    // Nine digits for every firm, so the text order of idm is also the numeric order.
    const QString idm = QString::number(100000000 + i);
    // Firm 7 has no name and firm 12 no details: the console shows what is missing.
    const QVariant entreprise =
        i == 7 ? QVariant() : QVariant(QStringLiteral("%1 %2").arg(QString::fromUtf8(noms[i % 7])).arg(i));
    const bool vide = i == 12;
    // The values follow the column order of the CREATE TABLE. Firm 10 becomes "Quincaillerie 10"
    // in Poto-Poto with 20 sales, sys 2026-01-11 and 2 devices; taking the day modulo 28 keeps it
    // valid in every month.
    b.execute(
        QStringLiteral("INSERT INTO saas_entreprises_essai VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {idm, entreprise, vide ? QVariant() : QVariant(i * 7 % 50), QString::fromLatin1(l.pays),
         QString::fromLatin1(l.etat), vide ? QVariant() : QVariant(QString::fromLatin1(l.commune)),
         vide ? QVariant() : QVariant(QStringLiteral("Gérant %1").arg(i)),
         vide ? QVariant() : QVariant(QStringLiteral("+2438100%1").arg(i, 5, 10, QLatin1Char('0'))),
         vide ? QVariant(QStringLiteral("  ")) : QVariant(QStringLiteral("gerant%1").arg(i)),
         vide ? QVariant()
              : QVariant(QStringLiteral("2026-05-%1 10:00:00").arg(i % 28 + 1, 2, 10, QLatin1Char('0'))),
         vide ? QVariant()
              : QVariant(QStringLiteral("2026-05-%1 16:30:00").arg(i % 28 + 1, 2, 10, QLatin1Char('0'))),
         QStringLiteral("2026-%1-%2 09:00:00")
             .arg(i % 5 + 1, 2, 10, QLatin1Char('0'))
             .arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
         i % 4});
  }
}
}  // namespace

// Nothing is returned for an action that is not a parent push, which leaves the request to the
// caller. The two actions carry the maker's id under different field names, hence the choice made
// before the check.
std::optional<ReponseHttp> pushParentsEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const bool tous = action == QLatin1String("push_all_parents");
  if (!tous && action != QLatin1String("push_tel")) return std::nullopt;
  return ReponseHttp::json(serveur.avecBase([&](ConnexionSqlite& b) {
    const QString idm = r.valeur(tous ? QStringLiteral("idm_admin") : QStringLiteral("idm"));
    if (idm != idmAdminSaasEssai(b)) return erreurSaasEssai(QStringLiteral("Accès refusé."));
    if (r.valeur(QStringLiteral("message")).trimmed().isEmpty())
      return erreurSaasEssai(QStringLiteral("Message vide."));
    const Rows cibles =
        tous ? b.rawQuery(QStringLiteral("SELECT appareils FROM saas_parents_essai"))
             : b.rawQuery(QStringLiteral("SELECT appareils FROM saas_parents_essai WHERE tel = ?"),
                          {r.valeur(QStringLiteral("tel"))});
    // Figured before the log is written: a push that finds no device is refused and leaves no
    // trace. An unknown number and 0990000002, which has 0 devices, get the same refusal.
    QJsonObject rep = livraisonSaasEssai(cibles);
    if (rep.value(QStringLiteral("tokens")).toInteger() == 0)
      return erreurSaasEssai(tous ? QStringLiteral("Aucun parent joignable.")
                                  : QStringLiteral("Aucun appareil pour ce numéro."));
    noterEnvoiSaasEssai(b, r);
    return rep;
  }));
}

void enregistrerSaasNotifications(ServeurEssai& serveur) {
  // The tables must exist before the route below can be asked. The route keeps a reference to the
  // server, which has to outlive it.
  serveur.avecBase([](ConnexionSqlite& b) { semerSaasEssai(b); });
  serveur.endpoint(
      QStringLiteral("/meruva/mob/api_saas_notifications.php"), [&serveur](const RequeteHttp& r) {
        return ReponseHttp::json(serveur.avecBase([&](ConnexionSqlite& b) { return saasEssai(b, r); }));
      });
}
