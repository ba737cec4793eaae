#include "serveur_essai/endpoint_plafonds.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <optional>

#include "core/connexion_sqlite.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/json_brut.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/plafonds.h"
#include "core/serveur_client.h"
#include "serveur_essai/endpoint_une_fois.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace endpointPlafonds {
namespace {
// A granted draw whose row has not come counts this long, as a once-only take does: past it the row
// is taken as lost, and should it still come the push judges it like any other.
constexpr qint64 kDureeTirageSecondes = 300;

constexpr char kTirage[] = "T";

QString maintenant() { return horloge::maintenant().toString(formatsDate::kMomentStocke); }
QString limiteFraiche() {
  return horloge::maintenant().addSecs(-kDureeTirageSecondes).toString(formatsDate::kMomentStocke);
}

// The rows of `l` as the server keeps them (the pushed ones), read through the same declaration as the
// device's, by the partial index of their thing.
QString colonneGardee(const char* c, bool texte) {
  const QString j = QStringLiteral("json_extract(donnees, '$.%1')").arg(QLatin1String(c));
  return texte ? QStringLiteral("CAST(%1 AS TEXT)").arg(j) : j;
}

// A column naming the thing, as its rows are looked up and indexed by.
QString colonneChose(const char* c, bool) {
  return QStringLiteral("COALESCE(%1, '')").arg(colonneGardee(c, true));
}

QString colonnesGardees(const plafonds::Lignes& l) {
  QStringList c;
  for (const QString& nom : plafonds::colonnesChose(l)) c << colonneChose(nom.toLatin1().constData(), true);
  return c.join(QStringLiteral(", "));
}

QHash<QString, qint64> sommesGardees(ConnexionSqlite& b, const plafonds::Lignes& l, const QString& idm,
                                     const QString& chose, const QString& sauf,
                                     const char* sansSens = nullptr) {
  const plafonds::SqlSommes s = plafonds::sqlSommes(l, colonneGardee);
  QVariantList args{idm};
  const QString ou = plafonds::sqlChose(l, chose, colonneChose, args);
  args << sauf;
  QString sens;
  if (sansSens && l.sens) {
    sens = QStringLiteral(" AND COALESCE(%1, '') <> ?").arg(colonneGardee(l.sens, true));
    args << QString::fromUtf8(sansSens);
  }
  return plafonds::sommes(b.rawQuery(
      QStringLiteral("SELECT %1 AS devise, %2 AS c FROM auto_sync_lignes%3 WHERE tbl = '%4' AND idm = ? AND "
                     "%5 AND iu <> ?%6 AND %7 GROUP BY 1")
          .arg(s.devise, s.centimes, plafonds::sqlJointure(l, colonneGardee), QLatin1String(l.table), ou,
               sens, s.filtre),
      args + s.args));
}

// The opening balance the server keeps on the thing's own latest row, in cents; none when it keeps none.
std::optional<qint64> ouvertureGardee(ConnexionSqlite& b, const plafonds::Plafond& p, const QString& idm,
                                      const QString& chose) {
  QVariantList args{idm};
  const QString ou = plafonds::sqlChose(p.plafond, chose, colonneChose, args);
  const Rows r = b.rawQuery(
      QStringLiteral("SELECT json_extract(donnees, '$.%1') AS o FROM auto_sync_lignes WHERE tbl = '%2' AND "
                     "idm = ? AND %3 ORDER BY rowid DESC LIMIT 1")
          .arg(QLatin1String(p.ouverture), QLatin1String(p.ouvertureDe), ou),
      args);
  if (r.isEmpty() || r.first().value(QStringLiteral("o")).isNull()) return std::nullopt;
  return plafonds::unites(p.plafond, lecteurNombre::valeur(r.first().value(QStringLiteral("o"))).value_or(0));
}

// The thing's ceiling, from its kept rows, and its draws: those the push kept and those granted whose
// row has not come yet, each judged once and summed from its own record; the row `sauf` left out (the
// draw being judged, or asked again).
plafonds::Etat etat(ConnexionSqlite& b, const plafonds::Plafond& p, const QString& idm, const QString& chose,
                    const QString& sauf) {
  plafonds::Etat e;
  if (p.ouvertureDe) {
    const std::optional<qint64> ouverture = ouvertureGardee(b, p, idm, chose);
    if (!ouverture) return e;
    e.plafond = sommesGardees(b, p.plafond, idm, chose, sauf, p.ouvertureSens);
    e.plafond[QString()] += *ouverture;
  } else {
    e.plafond = sommesGardees(b, p.plafond, idm, chose, sauf);
  }
  for (const plafonds::Lignes& l : p.plafondAussi) {
    const QHash<QString, qint64> s = sommesGardees(b, l, idm, chose, sauf);
    for (auto it = s.cbegin(); it != s.cend(); ++it) e.plafond[it.key()] += it.value();
  }
  for (const Row& r : b.rawQuery(
           QStringLiteral(
               "SELECT devise, SUM(centimes) AS c FROM plafonds_lignes WHERE idm = ? AND plafond = ? AND "
               "chose = ? AND role = 'T' AND iu <> ? AND (recue = 1 OR moment >= ?) GROUP BY devise"),
           {idm, QString::fromLatin1(p.nom), chose, sauf, limiteFraiche()}))
    e.tire[r.value(QStringLiteral("devise")).toString()] += r.value(QStringLiteral("c")).toLongLong();
  // A thing none of whose ceiling rows came yet is left to the device, which may hold them.
  e.rienHorsDevises = p.rienHorsDevises && !e.plafond.isEmpty();
  return e;
}

std::optional<Row> dernierTirage(ConnexionSqlite& b, const plafonds::Plafond& p, const QString& idm,
                                 const QString& chose, const QString& sauf) {
  const Rows r = b.rawQuery(
      QStringLiteral(
          "SELECT * FROM plafonds_lignes WHERE idm = ? AND plafond = ? AND chose = ? AND role = 'T' "
          "AND iu <> ? AND (recue = 1 OR moment >= ?) ORDER BY moment DESC LIMIT 1"),
      {idm, QString::fromLatin1(p.nom), chose, sauf, limiteFraiche()});
  if (r.isEmpty()) return std::nullopt;
  return r.first();
}

// "… (reste : 0,00 USD) ; dernier enregistré sur un autre poste à 12:35 (Caissier 1)."
QString refus(ConnexionSqlite& b, const plafonds::Plafond& p, const QString& idm, const QString& chose,
              const QString& iu, const QString& texte, const QString& poste) {
  QString m = texte;
  if (const std::optional<Row> d = dernierTirage(b, p, idm, chose, iu)) {
    m += !poste.isEmpty() && d->value(QStringLiteral("poste")).toString() == poste
             ? QStringLiteral(" ; dernier enregistré sur ce poste")
             : QStringLiteral(" ; dernier enregistré sur un autre poste");
    const QDateTime moment =
        QDateTime::fromString(d->value(QStringLiteral("moment")).toString(), formatsDate::kMomentStocke);
    if (moment.isValid()) m += QStringLiteral(" à ") + moment.toString(formatsDate::kHeure);
    const QString qui = d->value(QStringLiteral("utilisateur")).toString();
    if (!qui.isEmpty()) m += QStringLiteral(" (") + qui + QLatin1Char(')');
  }
  return m + QLatin1Char('.');
}

void garder(ConnexionSqlite& b, const plafonds::Plafond& p, const QString& idm, const char* role,
            const QString& iu, const QString& chose, const QString& devise, qint64 centimes,
            const QString& poste, const QString& utilisateur, int recue) {
  b.rawUpdate(
      QStringLiteral("INSERT INTO plafonds_lignes (idm, plafond, role, iu, chose, devise, centimes, poste, "
                     "utilisateur, moment, recue) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                     "ON CONFLICT (idm, plafond, role, iu) DO UPDATE SET chose = excluded.chose, "
                     "devise = excluded.devise, centimes = excluded.centimes, recue = excluded.recue, "
                     "poste = CASE WHEN excluded.poste = '' THEN poste ELSE excluded.poste END, "
                     "utilisateur = CASE WHEN excluded.utilisateur = '' THEN utilisateur "
                     "ELSE excluded.utilisateur END"),
      {idm, QString::fromLatin1(p.nom), QString::fromLatin1(role), iu, chose, devise, centimes, poste,
       utilisateur, maintenant(), recue});
}

bool complete(const QJsonObject& d) {
  return plafonds::parNom(serveur::texte(d.value(QStringLiteral("plafond")))) &&
         !serveur::texte(d.value(QStringLiteral("chose"))).trimmed().isEmpty() &&
         !serveur::texte(d.value(QStringLiteral("iu"))).isEmpty();
}

// One complete draw inside the caller's transaction: its refusal in French when it does not fit, else
// kept, `recue` when its row is kept already. `jugee` false when the server holds no such ceiling;
// `reste` what the thing may still take, given with a refusal.
QString tirerUne(ConnexionSqlite& b, const QString& idm, const QJsonObject& d, const QString& poste,
                 const QString& utilisateur, int recue, bool& jugee, std::optional<double>& reste) {
  const plafonds::Plafond& p = *plafonds::parNom(serveur::texte(d.value(QStringLiteral("plafond"))));
  const QString chose = serveur::texte(d.value(QStringLiteral("chose"))).trimmed();
  const QString iu = serveur::texte(d.value(QStringLiteral("iu")));
  const QString devise = serveur::texte(d.value(QStringLiteral("devise"))).trimmed().toUpper();
  const qint64 c = plafonds::unites(
      p.tirages, lecteurNombre::valeur(d.value(QStringLiteral("montant")).toVariant()).value_or(0));
  const plafonds::Etat e = etat(b, p, idm, chose, iu);
  // A ceiling the server does not hold in that currency is left to the device and to the push.
  jugee = plafonds::disponible(e, devise).has_value();
  if (!jugee) return {};
  // An excess the user confirmed stands, where the ceiling lets one.
  const bool confirme = p.confirme && d.value(QStringLiteral("confirme")).toBool();
  const QString non =
      confirme ? QString() : plafonds::refus(p, e, devise, c, serveur::texte(d.value(QStringLiteral("nom"))));
  if (!non.isEmpty()) {
    reste = plafonds::reste(p, e, devise);
    return refus(b, p, idm, chose, iu, non, poste);
  }
  garder(b, p, idm, kTirage, iu, chose, devise, c, poste, utilisateur, recue);
  return {};
}

ReponseHttp reponseDepasse(const QString& message, std::optional<double> reste) {
  QJsonObject o{{QStringLiteral("status"), QStringLiteral("error")},
                {QStringLiteral("message"), message},
                {QStringLiteral("depasse"), true}};
  if (reste) o.insert(QStringLiteral("reste"), *reste);
  return ReponseHttp::json(o);
}

ReponseHttp tirer(ConnexionSqlite& b, const RequeteHttp& r, const QString& idm) {
  const QJsonArray demandes = QJsonDocument::fromJson(r.valeur(QStringLiteral("demandes")).toUtf8()).array();
  const QString poste = r.valeur(QStringLiteral("poste"));
  const QString utilisateur = r.valeur(QStringLiteral("utilisateur"));
  if (demandes.isEmpty()) return reponseEssai::refus(QStringLiteral("Demande incomplète."));
  for (const QJsonValue& v : demandes)
    if (!complete(v.toObject())) return reponseEssai::refus(QStringLiteral("Demande incomplète."));
  int jugees = 0;
  b.commencer();
  try {
    for (const QJsonValue& v : demandes) {
      bool jugee = false;
      std::optional<double> reste;
      if (const QString m = tirerUne(b, idm, v.toObject(), poste, utilisateur, 0, jugee, reste);
          !m.isEmpty()) {
        b.annuler();
        return reponseDepasse(m, reste);
      }
      jugees += jugee ? 1 : 0;
    }
    b.valider();
  } catch (...) {
    b.annuler();
    throw;
  }
  if (jugees == 0) return reponseEssai::refus(QStringLiteral("Plafond inconnu du serveur."));
  return reponseEssai::succes();
}

ReponseHttp repondre(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Compte introuvable"));
  const QString action = r.valeur(QStringLiteral("action"));
  if (action == QLatin1String("tirer")) return tirer(b, r, idm);
  if (action == QLatin1String("rendre")) {
    for (const QJsonValue& v : QJsonDocument::fromJson(r.valeur(QStringLiteral("demandes")).toUtf8()).array())
      b.rawUpdate(
          QStringLiteral("DELETE FROM plafonds_lignes WHERE idm = ? AND plafond = ? AND role = 'T' AND "
                         "iu = ? AND recue = 0"),
          {idm, serveur::texte(v.toObject().value(QStringLiteral("plafond"))),
           serveur::texte(v.toObject().value(QStringLiteral("iu")))});
    return reponseEssai::succes();
  }
  return reponseEssai::refus(QStringLiteral("Action inconnue"));
}

QString colonne(const QJsonObject& ligne, const char* c) {
  return c ? serveur::texte(ligne.value(QLatin1String(c))) : QString();
}

// A refused draw among the firm's open conflicts, beside the last draw that was kept.
void lister(ConnexionSqlite& b, const plafonds::Plafond& p, const QString& table, const QString& idm,
            const QJsonObject& ligne, const QString& iu, const QString& chose, const QString& devise,
            qint64 c) {
  const std::optional<Row> gagnant = dernierTirage(b, p, idm, chose, iu);
  b.rawUpdate(
      QStringLiteral("INSERT OR IGNORE INTO une_fois_conflits (idm, evenement, chose, nom_chose, occurrence, "
                     "tbl, iu_ligne, montant, devise, utilisateur, moment, gagnant_utilisateur, "
                     "gagnant_moment, gagnant_montant, chose_en_mots, fait_le, gagnant_fait_le, libelle) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
      {idm, QString::fromLatin1(p.nom), chose, colonne(ligne, p.nomChose), iu, table, iu, double(c) / 100.0,
       devise, colonne(ligne, p.utilisateur), maintenant(),
       gagnant ? gagnant->value(QStringLiteral("utilisateur")) : QVariant(),
       gagnant ? gagnant->value(QStringLiteral("moment")) : QVariant(),
       gagnant ? QVariant(gagnant->value(QStringLiteral("centimes")).toLongLong() / 100.0) : QVariant(),
       QString::fromUtf8(p.prefixeChose) + chose +
           (p.nomChose ? QStringLiteral(" · ") + colonne(ligne, p.nomChose) : QString()),
       colonne(ligne, "date_operation"), gagnant ? gagnant->value(QStringLiteral("moment")) : QVariant(),
       QString::fromUtf8(p.libelle)});
}

// A pushed draw: kept when it fits or was kept already as it stands, else refused and listed.
QString tirageRecu(ConnexionSqlite& b, const plafonds::Plafond& p, const QString& table, const QString& idm,
                   const QJsonObject& ligne, const QString& iu, QSet<QString>* tenus) {
  if (!plafonds::compte(p.tirages, ligne)) {
    // A draw taken back gives its amount back.
    if (tenus && !tenus->contains(iu)) return {};
    b.rawUpdate(
        QStringLiteral("DELETE FROM plafonds_lignes WHERE idm = ? AND plafond = ? AND role = 'T' AND iu = ?"),
        {idm, QString::fromLatin1(p.nom), iu});
    return {};
  }
  const QString chose = plafonds::chose(p.tirages, ligne);
  const QString devise = plafonds::devise(p.tirages, ligne);
  const qint64 c = plafonds::centimes(p.tirages, ligne);
  const Rows avant = b.rawQuery(
      QStringLiteral("SELECT * FROM plafonds_lignes WHERE idm = ? AND plafond = ? AND role = 'T' AND iu = ?"),
      {idm, QString::fromLatin1(p.nom), iu});
  // Kept once within the ceiling, a draw stays kept as it was: a line taken back since is owed back, it
  // does not undo the payment. A grant still held was judged when given, before the draws that came
  // after it: a confirmed excess among those does not undo it.
  const bool tenue =
      !avant.isEmpty() && (avant.first().value(QStringLiteral("recue")).toInt() == 1 ||
                           avant.first().value(QStringLiteral("moment")).toString() >= limiteFraiche());
  const bool inchange = tenue && avant.first().value(QStringLiteral("centimes")).toLongLong() == c &&
                        avant.first().value(QStringLiteral("chose")).toString() == chose &&
                        avant.first().value(QStringLiteral("devise")).toString() == devise;
  const bool confirme = p.confirme && colonne(ligne, p.confirme) == QLatin1String("oui");
  if (!inchange && !confirme) {
    const plafonds::Etat e = etat(b, p, idm, chose, iu);
    const QString non =
        plafonds::refus(p, e, devise, c, p.nomDansRefus ? colonne(ligne, p.nomChose) : QString());
    if (!non.isEmpty()) {
      const QString m = refus(b, p, idm, chose, iu, non, {});
      lister(b, p, table, idm, ligne, iu, chose, devise, c);
      // The loser's whole event falls with this draw, and what its rows drew no longer counts.
      if (const QString cle = colonne(ligne, p.evenement); !cle.isEmpty())
        une_fois_essai::refuserEvenement(b, idm, cle, m, table, ligne);
      return m;
    }
  }
  garder(b, p, idm, kTirage, iu, chose, devise, c, {}, colonne(ligne, p.utilisateur), 1);
  if (tenus) tenus->insert(iu);
  return {};
}

// A pushed exit that takes from what is held: judged as a draw, its own take then counted by the row.
QString sortieRecue(ConnexionSqlite& b, const plafonds::Plafond& p, const QString& table, const QString& idm,
                    const QJsonObject& ligne, const QString& iu) {
  const QString chose = plafonds::chose(p.plafond, ligne);
  const QString devise = plafonds::devise(p.plafond, ligne);
  const qint64 c = -plafonds::centimes(p.plafond, ligne);
  const plafonds::Etat e = etat(b, p, idm, chose, iu);
  b.rawUpdate(
      QStringLiteral("DELETE FROM plafonds_lignes WHERE idm = ? AND plafond = ? AND role = 'T' AND iu = ?"),
      {idm, QString::fromLatin1(p.nom), iu});
  const QString non =
      plafonds::refus(p, e, devise, c, p.nomDansRefus ? colonne(ligne, p.nomChose) : QString());
  if (non.isEmpty()) return {};
  const QString m = refus(b, p, idm, chose, iu, non, {});
  lister(b, p, table, idm, ligne, iu, chose, devise, c);
  return m;
}
}  // namespace
}  // namespace endpointPlafonds

void enregistrerPlafonds(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS plafonds_lignes (idm TEXT NOT NULL, plafond TEXT NOT NULL, role TEXT NOT "
        "NULL, "
        "iu TEXT NOT NULL, chose TEXT NOT NULL, devise TEXT NOT NULL DEFAULT '', centimes INTEGER NOT NULL, "
        "poste TEXT, utilisateur TEXT, moment TEXT, recue INTEGER NOT NULL DEFAULT 1, "
        "PRIMARY KEY (idm, plafond, role, iu))"));
    // A thing's ceiling and draws are summed at each draw: read from its own rows only.
    b.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS plafonds_lignes_chose ON plafonds_lignes (idm, plafond, chose, role)"));
    for (const plafonds::Plafond& p : plafonds::plafonds()) {
      // One index per table of the ceiling: its other tables name the thing by their own columns.
      for (const plafonds::Lignes* l : plafonds::lignesDuPlafond(p)) {
        const QString nom = l == &p.plafond
                                ? QString::fromLatin1(p.nom)
                                : QLatin1String(p.nom) + QLatin1Char('_') + QLatin1String(l->table);
        b.execute(QStringLiteral(
                      "CREATE INDEX IF NOT EXISTS plafonds_%1 ON auto_sync_lignes (idm, %3) WHERE tbl = '%2'")
                      .arg(nom, QLatin1String(l->table), endpointPlafonds::colonnesGardees(*l)));
      }
      // The thing's own row, where the opening balance is kept: one product, not the whole table.
      if (p.ouvertureDe)
        b.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS plafonds_%1_ouverture ON auto_sync_lignes (idm, "
                                 "%3) WHERE tbl = '%2'")
                      .arg(QLatin1String(p.nom), QLatin1String(p.ouvertureDe),
                           endpointPlafonds::colonnesGardees(p.plafond)));
    }
    // The refused draws are listed with the once-only conflicts, under their own label.
    if (b.rawQuery(
             QStringLiteral("SELECT 1 FROM pragma_table_info('une_fois_conflits') WHERE name = 'libelle'"))
            .isEmpty())
      b.execute(QStringLiteral("ALTER TABLE une_fois_conflits ADD COLUMN libelle TEXT"));
  });
  serveur.endpoint(QString::fromLatin1(plafonds::kChemin), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return endpointPlafonds::repondre(b, r); });
  });
}

namespace plafonds_essai {
namespace {
QString tirerToutes(ConnexionSqlite& b, const QString& idm, const QList<plafonds::Demande>& demandes,
                    const QString& poste, const QString& utilisateur, std::optional<double>& reste) {
  for (const plafonds::Demande& d : demandes) {
    const QJsonObject o{{QStringLiteral("plafond"), d.plafond},
                        {QStringLiteral("chose"), d.chose},
                        {QStringLiteral("iu"), d.iu},
                        {QStringLiteral("montant"), d.montant},
                        {QStringLiteral("devise"), d.devise},
                        {QStringLiteral("nom"), d.nomChose},
                        {QStringLiteral("confirme"), d.confirme}};
    bool jugee = false;
    if (!endpointPlafonds::complete(o)) continue;
    if (const QString m = endpointPlafonds::tirerUne(b, idm, o, poste, utilisateur, 1, jugee, reste);
        !m.isEmpty())
      return m;
  }
  return {};
}
}  // namespace

ReponseHttp depasse(const QString& message) {
  return endpointPlafonds::reponseDepasse(message, std::nullopt);
}

QString tirerEnLigne(ConnexionSqlite& b, const QString& idm, const QList<plafonds::Demande>& demandes,
                     const QString& poste, const QString& utilisateur) {
  std::optional<double> reste;
  return tirerToutes(b, idm, demandes, poste, utilisateur, reste);
}

std::optional<ReponseHttp> refusEnLigne(ConnexionSqlite& b, const QString& idm,
                                        const QList<plafonds::Demande>& demandes, const QString& poste,
                                        const QString& utilisateur) {
  std::optional<double> reste;
  const QString m = tirerToutes(b, idm, demandes, poste, utilisateur, reste);
  if (m.isEmpty()) return std::nullopt;
  return endpointPlafonds::reponseDepasse(m, reste);
}

qint64 soldeEnLigne(ConnexionSqlite& b, const plafonds::Plafond& p, const QString& propre, const QString& idm,
                    const QString& chose, const QString& devise) {
  const QString vue = lignes_poussees_essai::enLigne(b, propre);
  const auto somme = [&](const plafonds::Lignes& l) {
    const auto colonne = [](const char* c, bool texte) {
      return texte ? QStringLiteral("CAST(%1 AS TEXT)").arg(QLatin1String(c)) : QString::fromLatin1(c);
    };
    const plafonds::SqlSommes s = plafonds::sqlSommes(l, colonne);
    QVariantList args{idm};
    const QString ou = plafonds::sqlChose(l, chose, colonne, args);
    return plafonds::sommes(
               b.rawQuery(
                   QStringLiteral("SELECT %1 AS devise, %2 AS c FROM %3%4 WHERE idm = ? AND %5 AND %6 "
                                  "GROUP BY 1")
                       .arg(s.devise, s.centimes, vue, plafonds::sqlJointure(l, colonne), ou, s.filtre),
                   args + s.args))
        .value(devise.trimmed().toUpper());
  };
  return somme(p.plafond) - somme(p.tirages);
}

QSet<QString> tiragesTenus(ConnexionSqlite& b, const QString& table, const QString& idm,
                           const QStringList& cles) {
  if (cles.isEmpty()) return {};
  return tiragesTenus(
      b, table, idm,
      QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(cles)).toJson(QJsonDocument::Compact)));
}

QSet<QString> tiragesTenus(ConnexionSqlite& b, const QString& table, const QString& idm,
                           const QString& liste) {
  QSet<QString> tenus;
  if (liste.size() <= 2) return tenus;
  for (const plafonds::Plafond& p : plafonds::plafonds()) {
    if (table != QLatin1String(p.tirages.table)) continue;
    // Each key through the primary key, as the rows' own look-up goes.
    for (const QVariantList& l :
         b.rawQueryListes(
              QStringLiteral("SELECT pl.iu FROM json_each(?) j CROSS JOIN plafonds_lignes pl ON "
                             "pl.idm = ? AND pl.plafond = ? AND pl.role = 'T' AND pl.iu = j.value"),
              {liste, idm, QString::fromLatin1(p.nom)})
             .lignes)
      tenus.insert(l.value(0).toString());
  }
  return tenus;
}

namespace {
// Per table, for each ceiling that may judge its rows (their draws, or the exits it takes), the columns
// whose absence alone keeps a row out of it: a filter that admits no empty value, and an exit's sense.
const QList<QList<QByteArray>>& exigeesDeLaTable(const QString& table) {
  static const QHash<QString, QList<QList<QByteArray>>> parTable = [] {
    // A filter that a row without the column fails, asked of the filter itself.
    const auto exigee = [](const char* colonne, const char* admises) {
      return !plafonds::compte(
          plafonds::Lignes{.table = "", .filtre = {{colonne, admises}}, .chose = "iu", .montant = ""},
          QJsonObject{{QStringLiteral("iu"), QStringLiteral("x")}});
    };
    const auto exigees = [&](const plafonds::Lignes& l) {
      QList<QByteArray> noms;
      for (const auto& [colonne, admises] : l.filtre)
        if (exigee(colonne, admises)) noms << '"' + QByteArray(colonne) + '"';
      return noms;
    };
    QHash<QString, QList<QList<QByteArray>>> h;
    for (const plafonds::Plafond& p : plafonds::plafonds()) {
      h[QString::fromLatin1(p.tirages.table)] << exigees(p.tirages);
      if (p.sortiesTirees && p.plafond.sens) {
        QList<QByteArray> noms = exigees(p.plafond);
        if (exigee(p.plafond.sens, p.sortiesTirees)) noms << '"' + QByteArray(p.plafond.sens) + '"';
        h[QString::fromLatin1(p.plafond.table)] << noms;
      }
    }
    return h;
  }();
  static const QList<QList<QByteArray>> aucun;
  const auto it = parTable.constFind(table);
  return it == parTable.cend() ? aucun : *it;
}

// Whether every member of the text under that name (`"nom"`) holds nothing: an empty text or null; true
// when it has none. Read on the text without escapes, where each quote opens or closes a string.
bool videPartout(QByteArrayView texte, const QByteArray& nom) {
  for (qsizetype i = texte.indexOf(nom); i >= 0; i = texte.indexOf(nom, i + 1)) {
    const qsizetype deux = jsonBrut::sauterBlancs(texte, i + nom.size());
    if (deux >= texte.size() || texte[deux] != ':') continue;  // a value, not a name
    const QByteArrayView valeur = texte.sliced(jsonBrut::sauterBlancs(texte, deux + 1));
    if (!valeur.startsWith("\"\"") && !valeur.startsWith("null")) return false;
  }
  return true;
}

// Whether a ceiling may have anything to do with a row when no draw of its batch was kept before: most
// rows of a drawn table hold nothing in a column every draw fills (a sale line of no ceiling's kind),
// which their text tells without reading it whole. A name may be written with escapes: such a row is
// read whole.
bool aJuger(const QString& table, QByteArrayView texte) {
  if (texte.contains('\\')) return true;
  for (const QList<QByteArray>& exigees : exigeesDeLaTable(table))
    if (std::none_of(exigees.cbegin(), exigees.cend(),
                     [&](const QByteArray& n) { return videPartout(texte, n); }))
      return true;
  return false;
}
}  // namespace

bool controleAFaire(const QString& table, QByteArrayView texte, const QSet<QString>* tenus) {
  bool concerne = false;
  for (const plafonds::Plafond& p : plafonds::plafonds())
    concerne = concerne || table == QLatin1String(p.tirages.table) ||
               (p.sortiesTirees && table == QLatin1String(p.plafond.table));
  if (!concerne) return false;
  // Most rows of a drawn table draw on nothing (a sale line of no ceiling's kind): those are told from
  // the few columns the ceilings read, without reading the whole row.
  return !(tenus && tenus->isEmpty() && !aJuger(table, texte));
}

QString controlerPoussee(ConnexionSqlite& b, const QString& table, const QString& idm, QByteArrayView texte,
                         QSet<QString>* tenus) {
  using namespace endpointPlafonds;
  if (!controleAFaire(table, texte, tenus)) return {};
  const QJsonObject ligne = QJsonDocument::fromJson(texte.toByteArray()).object();
  const QString iu = colonne(ligne, "iu");
  if (iu.isEmpty()) return {};
  for (const plafonds::Plafond& p : plafonds::plafonds()) {
    if (table == QLatin1String(p.tirages.table)) {
      const QString non = tirageRecu(b, p, table, idm, ligne, iu, tenus);
      if (!non.isEmpty()) return non;
    }
    if (table == QLatin1String(p.plafond.table) && plafonds::sortieTiree(p, ligne)) {
      const QString non = sortieRecue(b, p, table, idm, ligne, iu);
      if (!non.isEmpty()) return non;
    }
  }
  return {};
}

QString ecrireJugee(ConnexionSqlite& b, const QString& table, const QString& idm, const QVariantMap& ligne,
                    const std::function<void(const QVariantMap&)>& poser) {
  const QString non = controlerPoussee(
      b, table, idm, QJsonDocument(QJsonObject::fromVariantMap(ligne)).toJson(QJsonDocument::Compact));
  if (non.isEmpty()) poser(ligne);
  return non;
}

std::optional<ReponseHttp> ecrireJugees(ConnexionSqlite& b, const QString& table, const QString& idm,
                                        const QList<QVariantMap>& lignes,
                                        const std::function<void(const QVariantMap&)>& poser) {
  QString non;
  b.commencer();
  try {
    for (const QVariantMap& ligne : lignes)
      if (non = ecrireJugee(b, table, idm, ligne, poser); !non.isEmpty()) break;
    non.isEmpty() ? b.valider() : b.annuler();
  } catch (...) {
    b.annuler();
    throw;
  }
  if (non.isEmpty()) return std::nullopt;
  return endpointPlafonds::reponseDepasse(non, std::nullopt);
}
}  // namespace plafonds_essai

namespace plafonds_essai {
std::optional<ReponseHttp> refusSeulJuge(ConnexionSqlite& b, const QString& idm,
                                         const QList<plafonds::Demande>& demandes, const QString& poste,
                                         const QString& utilisateur) {
  std::optional<double> avant;
  for (const plafonds::Demande& d : demandes) {
    const plafonds::Plafond& p = *plafonds::parNom(d.plafond);
    const QString devise = d.devise.trimmed().toUpper();
    const plafonds::Etat e = endpointPlafonds::etat(b, p, idm, d.chose.trimmed(), d.iu);
    // Nothing the server holds gives the thing anything to take.
    if (!plafonds::disponible(e, devise))
      return endpointPlafonds::reponseDepasse(QString::fromUtf8(p.depasse) + QStringLiteral(" (reste : ") +
                                                  montants::formatMontant(0, devise) + QStringLiteral(")."),
                                              0.0);
    if (&d == &demandes.first()) avant = plafonds::reste(p, e, devise);
  }
  std::optional<ReponseHttp> non = refusEnLigne(b, idm, demandes, poste, utilisateur);
  // One write's draws on one thing (a withdrawal and its fee): what it held before them, not what the
  // first left for the second.
  const bool uneChose = std::all_of(demandes.cbegin(), demandes.cend(), [&](const plafonds::Demande& d) {
    return d.plafond == demandes.first().plafond && d.chose == demandes.first().chose;
  });
  if (non && avant && uneChose) {
    QJsonObject o = QJsonDocument::fromJson(non->corps).object();
    o.insert(QStringLiteral("reste"), *avant);
    non = ReponseHttp::json(o);
  }
  return non;
}
}  // namespace plafonds_essai
