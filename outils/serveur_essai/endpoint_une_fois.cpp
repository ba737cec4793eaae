#include "serveur_essai/endpoint_une_fois.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <optional>

#include "core/connexion_sqlite.h"
#include "core/evenement_refuse.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/serveur_client.h"
#include "core/une_fois.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace endpointUneFois {
namespace {
// A take whose row has not come yet holds its thing this long. An online device's row follows its take
// within seconds; past this, the row is taken as lost (a device killed before its write) and another
// device may act: should the row still come, the push refuses it and lists the conflict.
constexpr qint64 kDureePriseSecondes = 300;

QString maintenant() { return horloge::maintenant().toString(formatsDate::kMomentStocke); }

// The row `iu` of `table` as the server keeps it: the JSON store's copy, else the devices' pushed one,
// which is what the online routes write too. The store's copy hides the pushed row of its key, as the
// online reads do.
std::optional<QJsonObject> ligneGardee(ConnexionSqlite& b, const QString& table, const QString& idm,
                                       const QString& iu) {
  if (iu.isEmpty()) return std::nullopt;
  for (const char* sql : {"SELECT donnees FROM import_branche_lignes WHERE tbl = ?1 AND idm = ?2 AND "
                          "json_extract(donnees, '$.iu') = ?3 ORDER BY id DESC LIMIT 1",
                          "SELECT donnees FROM auto_sync_lignes WHERE tbl = ?1 AND idm = ?2 AND iu = ?3"}) {
    const Rows r = b.rawQuery(QString::fromLatin1(sql), {table, idm, iu});
    if (!r.isEmpty())
      return QJsonDocument::fromJson(r.first().value(QStringLiteral("donnees")).toString().toUtf8()).object();
  }
  return std::nullopt;
}

// The record that holds a thing, if it still holds it: a fresh take not yet received, or a received
// one whose row, as the server keeps it, still records that occurrence (a deleted pay-out, a payment
// taken back, a freed seat give the thing back).
std::optional<Row> detenteur(ConnexionSqlite& b, const uneFois::Evenement& e, const QString& idm,
                             const QString& chose) {
  const Rows r =
      b.rawQuery(QStringLiteral("SELECT * FROM une_fois_prises WHERE idm = ? AND evenement = ? AND "
                                "chose = ?"),
                 {idm, QString::fromLatin1(e.nom), chose});
  if (r.isEmpty()) return std::nullopt;
  const Row& p = r.first();
  if (p.value(QStringLiteral("recue")).toInt() == 0) {
    const QDateTime moment =
        QDateTime::fromString(p.value(QStringLiteral("moment")).toString(), formatsDate::kMomentStocke);
    if (moment.isValid() && moment.secsTo(horloge::maintenant()) > kDureePriseSecondes) return std::nullopt;
    return p;
  }
  const std::optional<QJsonObject> ligne =
      ligneGardee(b, QString::fromLatin1(e.table), idm, p.value(QStringLiteral("iu_ligne")).toString());
  if (!ligne) return p;
  if (!uneFois::estFait(e, *ligne) || serveur::texte(ligne->value(QLatin1String(e.occurrence))) !=
                                          p.value(QStringLiteral("occurrence")).toString())
    return std::nullopt;
  // A range moved since (a reservation's new dates) gives back the steps it no longer covers.
  if (e.genre == uneFois::Genre::periode && !uneFois::choses(e, *ligne).contains(chose)) return std::nullopt;
  return p;
}

// "Carte déjà clôturée sur un autre poste à 12:35 (Caissier 1)."
QString refus(const uneFois::Evenement& e, const Row& p, const QString& poste) {
  const QString ou = !poste.isEmpty() && p.value(QStringLiteral("poste")).toString() == poste
                         ? QStringLiteral(" sur ce poste")
                         : QStringLiteral(" sur un autre poste");
  const QDateTime moment =
      QDateTime::fromString(p.value(QStringLiteral("moment")).toString(), formatsDate::kMomentStocke);
  QString m = QString::fromUtf8(e.dejaFait) + ou;
  if (moment.isValid()) m += QStringLiteral(" à ") + moment.toString(formatsDate::kHeure);
  const QString qui = p.value(QStringLiteral("utilisateur")).toString();
  if (!qui.isEmpty()) m += QStringLiteral(" (") + qui + QLatin1Char(')');
  return m + QLatin1Char('.');
}

void tenir(ConnexionSqlite& b, const uneFois::Evenement& e, const QString& idm, const QString& chose,
           const Row& prise) {
  b.rawUpdate(
      QStringLiteral(
          "INSERT INTO une_fois_prises (idm, evenement, chose, occurrence, iu_ligne, poste, "
          "utilisateur, moment, montant, devise, recue, fait_le) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
          "ON CONFLICT (idm, evenement, chose) DO UPDATE SET recue = excluded.recue, "
          "iu_ligne = excluded.iu_ligne, montant = excluded.montant, devise = excluded.devise, "
          "poste = CASE WHEN occurrence = excluded.occurrence AND excluded.poste = '' THEN poste "
          "ELSE excluded.poste END, "
          "utilisateur = CASE WHEN occurrence = excluded.occurrence AND excluded.utilisateur = '' "
          "THEN utilisateur ELSE excluded.utilisateur END, "
          "moment = CASE WHEN occurrence = excluded.occurrence THEN moment ELSE excluded.moment END, "
          "fait_le = CASE WHEN occurrence = excluded.occurrence AND COALESCE(excluded.fait_le, '') = '' "
          "THEN fait_le ELSE excluded.fait_le END, "
          "occurrence = excluded.occurrence"),
      {idm, QString::fromLatin1(e.nom), chose, prise.value(QStringLiteral("occurrence")),
       prise.value(QStringLiteral("iu_ligne")), prise.value(QStringLiteral("poste")),
       prise.value(QStringLiteral("utilisateur")), maintenant(), prise.value(QStringLiteral("montant")),
       prise.value(QStringLiteral("devise")), prise.value(QStringLiteral("recue")),
       prise.value(QStringLiteral("fait_le"))});
}

// Why `occurrence` may not take the thing now (another occurrence holds it), empty when it may. The same
// device asking again (a retry after a cut) takes its own fresh take over.
QString refusPrise(ConnexionSqlite& b, const uneFois::Evenement& e, const QString& idm, const QString& chose,
                   const QString& occurrence, const QString& poste) {
  const std::optional<Row> p = detenteur(b, e, idm, chose);
  if (!p || p->value(QStringLiteral("occurrence")).toString() == occurrence) return {};
  if (p->value(QStringLiteral("recue")).toInt() == 0 && p->value(QStringLiteral("poste")).toString() == poste)
    return {};
  return refus(e, *p, poste);
}

QStringList choses(const RequeteHttp& r) {
  QStringList l;
  for (const QJsonValue& v : QJsonDocument::fromJson(r.valeur(QStringLiteral("choses")).toUtf8()).array())
    if (!serveur::texte(v).isEmpty()) l << serveur::texte(v);
  return l;
}

ReponseHttp prendre(ConnexionSqlite& b, const RequeteHttp& r, const uneFois::Evenement& e,
                    const QString& idm) {
  const QStringList l = choses(r);
  const QString occurrence = r.valeur(QStringLiteral("occurrence"));
  const QString poste = r.valeur(QStringLiteral("poste"));
  if (l.isEmpty() || occurrence.isEmpty()) return reponseEssai::refus(QStringLiteral("Demande incomplète."));
  b.commencer();
  try {
    for (const QString& chose : l) {
      const QString non = refusPrise(b, e, idm, chose, occurrence, poste);
      if (!non.isEmpty()) {
        b.annuler();
        QJsonObject o{{QStringLiteral("status"), QStringLiteral("error")},
                      {QStringLiteral("message"), non},
                      {QStringLiteral("deja_fait"), true}};
        return ReponseHttp::json(o);
      }
      tenir(b, e, idm, chose,
            {{QStringLiteral("occurrence"), occurrence},
             // A thing that is its own row (a bill line, a seat) is carried by that row.
             {QStringLiteral("iu_ligne"),
              QLatin1String(e.chose) == QLatin1String("iu") ? chose : r.valeur(QStringLiteral("iu_ligne"))},
             {QStringLiteral("poste"), poste},
             {QStringLiteral("utilisateur"), r.valeur(QStringLiteral("utilisateur"))},
             {QStringLiteral("montant"), r.valeur(QStringLiteral("montant")).toDouble()},
             {QStringLiteral("devise"), r.valeur(QStringLiteral("devise"))},
             // The take comes just before the device's write: the occurrence is made now.
             {QStringLiteral("fait_le"), maintenant()},
             {QStringLiteral("recue"), 0}});
    }
    b.valider();
  } catch (...) {
    b.annuler();
    throw;
  }
  return reponseEssai::succes();
}

ReponseHttp conflits(ConnexionSqlite& b, const QString& idm) {
  QJsonArray data;
  for (const Row& c : b.rawQuery(QStringLiteral("SELECT * FROM une_fois_conflits WHERE idm = ? AND regle = 0 "
                                                "ORDER BY id DESC"),
                                 {idm})) {
    QJsonObject o = QJsonObject::fromVariantMap(c);
    if (const uneFois::Evenement* e = uneFois::parNom(c.value(QStringLiteral("evenement")).toString()))
      o.insert(QStringLiteral("libelle"), QString::fromUtf8(e->libelle));
    // An event whose own row holds no money (a seat) names what its other rows took: the ticket.
    if (c.value(QStringLiteral("montant")).isNull() && !c.value(QStringLiteral("cle_evenement")).isNull()) {
      const Rows argent = b.rawQuery(
          QStringLiteral("SELECT devise, SUM(montant) AS montant FROM une_fois_lignes_refusees WHERE idm = ? "
                         "AND cle = ? AND montant IS NOT NULL GROUP BY devise"),
          {idm, c.value(QStringLiteral("cle_evenement"))});
      // Two currencies are not added: the entry names the first, as a single payment is in one.
      if (!argent.isEmpty()) {
        o.insert(QStringLiteral("montant"), argent.first().value(QStringLiteral("montant")).toDouble());
        o.insert(QStringLiteral("devise"), argent.first().value(QStringLiteral("devise")).toString());
      }
    }
    data.append(o);
  }
  return reponseEssai::succes({{QStringLiteral("data"), data}});
}

ReponseHttp repondre(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Compte introuvable"));
  if (action == QLatin1String("conflits")) return conflits(b, idm);
  if (action == QLatin1String("regler")) {
    const int n = b.rawUpdate(
        QStringLiteral("UPDATE une_fois_conflits SET regle = 1, regle_par = ?, regle_le = ? "
                       "WHERE id = ? AND idm = ? AND regle = 0"),
        {r.valeur(QStringLiteral("utilisateur")), maintenant(), r.valeur(QStringLiteral("id")), idm});
    return n > 0 ? reponseEssai::succes() : reponseEssai::refus(QStringLiteral("Conflit déjà réglé."));
  }
  const uneFois::Evenement* e = uneFois::parNom(r.valeur(QStringLiteral("evenement")));
  if (!e) return reponseEssai::refus(QStringLiteral("Événement inconnu."));
  if (action == QLatin1String("prendre")) return prendre(b, r, *e, idm);
  if (action == QLatin1String("rendre")) {
    for (const QString& chose : choses(r))
      b.rawUpdate(
          QStringLiteral("DELETE FROM une_fois_prises WHERE idm = ? AND evenement = ? AND chose = ? AND "
                         "occurrence = ? AND recue = 0"),
          {idm, QString::fromLatin1(e->nom), chose, r.valeur(QStringLiteral("occurrence"))});
    return reponseEssai::succes();
  }
  return reponseEssai::refus(QStringLiteral("Action inconnue"));
}

// The text a pushed row writes before a column's value: `"colonne":`.
QByteArray avantValeur(QByteArrayView colonne) { return '"' + colonne.toByteArray() + "\":"; }

// Whether the pushed text may hold a value in that column (`cle` from avantValeur). A row that sends it
// empty or null, as most sale lines send the reward, is passed by without reading its JSON.
bool peutNommer(QByteArrayView texte, const QByteArray& cle) {
  const qsizetype i = texte.indexOf(cle);
  if (i < 0) return false;
  qsizetype j = i + cle.size();
  while (j < texte.size() && texte.at(j) == ' ') ++j;
  const QByteArrayView reste = texte.sliced(j);
  return !reste.startsWith("\"\"") && !reste.startsWith("null");
}

// Per table, for each event of it, what its things' columns write before their values: every pushed
// row is looked at through them.
const QList<QList<QByteArray>>& chosesDeLaTable(const QString& table) {
  static const QHash<QString, QList<QList<QByteArray>>> parTable = [] {
    QHash<QString, QList<QList<QByteArray>>> h;
    for (const uneFois::Evenement& e : uneFois::evenements()) {
      QList<QByteArray> cles;
      for (const QByteArray& c : QByteArray(e.chose).split(',')) cles << avantValeur(c);
      h[QString::fromLatin1(e.table)] << cles;
    }
    return h;
  }();
  static const QList<QList<QByteArray>> aucun;
  const auto it = parTable.constFind(table);
  return it == parTable.cend() ? aucun : *it;
}

bool peutConcerner(const QString& table, QByteArrayView texte) {
  for (const QList<QByteArray>& cles : chosesDeLaTable(table))
    if (std::all_of(cles.cbegin(), cles.cend(), [&](const QByteArray& c) { return peutNommer(texte, c); }))
      return true;
  return false;
}

QString colonne(const QJsonObject& ligne, const char* c) {
  return c ? serveur::texte(ligne.value(QLatin1String(c))) : QString();
}

// The thing in words, the other rows it names read where the server keeps them.
QString enMots(ConnexionSqlite& b, const uneFois::Evenement& e, const QString& idm,
               const QJsonObject& ligne) {
  return uneFois::enMots(e, ligne, [&](const QString& table, const QString& iu, const QString& col) {
    const std::optional<QJsonObject> autre = ligneGardee(b, table, idm, iu);
    return autre ? serveur::texte(autre->value(col)) : QString();
  });
}

// The columns a stand-in file written before them lacks.
void ajouterColonnes(ConnexionSqlite& b, const QString& table, const QStringList& colonnes) {
  QSet<QString> presentes;
  for (const Row& c : b.rawQuery(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
    presentes.insert(c.value(QStringLiteral("name")).toString());
  for (const QString& c : colonnes)
    if (!presentes.contains(c)) b.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT").arg(table, c));
}

// A row that leaves the done state undoes its event. When it is the very row that holds the thing but
// names another occurrence (a device cancelling the payment that lost the race), it undoes nothing
// here: the holder's row stays as it is.
QString controlerRetour(ConnexionSqlite& b, const QString& table, const QString& idm,
                        const QJsonObject& ligne) {
  const QString iu = colonne(ligne, "iu");
  if (iu.isEmpty()) return {};
  for (const uneFois::Evenement& e : uneFois::evenements()) {
    if (table != QLatin1String(e.table)) continue;
    const QString occurrence = colonne(ligne, e.occurrence);
    if (occurrence.isEmpty()) continue;
    // Its own device undid it before sending it (a reservation cancelled): its fresh takes go back.
    b.rawUpdate(
        QStringLiteral("DELETE FROM une_fois_prises WHERE idm = ? AND evenement = ? AND iu_ligne = ? AND "
                       "occurrence = ? AND recue = 0"),
        {idm, QString::fromLatin1(e.nom), iu, occurrence});
    for (const QString& chose : uneFois::choses(e, ligne)) {
      const std::optional<Row> p = detenteur(b, e, idm, chose);
      if (!p || p->value(QStringLiteral("recue")).toInt() == 0 ||
          p->value(QStringLiteral("iu_ligne")).toString() != iu ||
          p->value(QStringLiteral("occurrence")).toString() == occurrence)
        continue;
      QString m = refus(e, *p, {});
      m.chop(1);
      return m + QStringLiteral(" : cette annulation ne défait que ce qui a été refusé.");
    }
  }
  return {};
}

// The money a row of an event carries, for the conflict of an event whose own row has none (a seat's
// ticket): a sale line's total in its currency.
std::optional<QPair<double, QString>> argentDeLaLigne(const QString& table, const QJsonObject& ligne) {
  if (table != QLatin1String("ventes")) return std::nullopt;
  const auto nombre = [&](const char* c) { return serveur::texte(ligne.value(QLatin1String(c))).toDouble(); };
  return QPair<double, QString>{nombre("tot_pv") - nombre("remise") + nombre("tva"),
                                colonne(ligne, "devise")};
}

// A row of a refused event, kept for the conflict's money; a row sent again is counted once.
void noterLigneRefusee(ConnexionSqlite& b, const QString& idm, const QString& cle, const QString& table,
                       const QJsonObject& ligne) {
  const std::optional<QPair<double, QString>> argent = argentDeLaLigne(table, ligne);
  b.rawUpdate(QStringLiteral("INSERT OR IGNORE INTO une_fois_lignes_refusees (idm, cle, tbl, iu, montant, "
                             "devise) VALUES (?, ?, ?, ?, ?, ?)"),
              {idm, cle, table, colonne(ligne, "iu"), argent ? QVariant(argent->first) : QVariant(),
               argent ? QVariant(argent->second) : QVariant()});
}

// The losing event refused whole: its rows that came before the refused one, kept until now, are
// marked refused where the server keeps them, so that every device's reception drops them too; those
// that come later are refused at their push. When the refused row is the thing itself (a seat), the
// winner's row is handed out again: the loser's reception may have passed it by while its own was to send.
void refuserEvenement(ConnexionSqlite& b, const QString& idm, const QString& cle, const QString& motif,
                      const QString& table, const QJsonObject& ligne, bool chose) {
  if (chose)
    b.rawUpdate(QStringLiteral("UPDATE auto_sync_lignes SET receptions = receptions WHERE tbl = ? AND iu = ? "
                               "AND idm = ?"),
                {table, colonne(ligne, "iu"), idm});
  if (cle.isEmpty()) return;
  b.rawUpdate(QStringLiteral("INSERT OR IGNORE INTO une_fois_evenements_refuses (idm, cle, motif) "
                             "VALUES (?, ?, ?)"),
              {idm, cle, motif});
  noterLigneRefusee(b, idm, cle, table, ligne);
  const QString famille = evenementRefuse::sqlDeLaFamille(
      QStringLiteral("json_extract(donnees, '$.%1')").arg(QLatin1String(evenementRefuse::kColonne)), 2);
  const Rows gardees =
      b.rawQuery(QStringLiteral("SELECT tbl, iu, donnees, avant FROM auto_sync_lignes WHERE idm = ?1 AND ") +
                     famille + QStringLiteral(" AND CAST(json_extract(donnees, '$.status') AS TEXT) = '0'"),
                 {idm, cle});
  for (const Row& g : gardees) {
    const QString tbl = g.value(QStringLiteral("tbl")).toString();
    const QString iu = g.value(QStringLiteral("iu")).toString();
    const QJsonObject perdue =
        QJsonDocument::fromJson(g.value(QStringLiteral("donnees")).toString().toUtf8()).object();
    noterLigneRefusee(b, idm, cle, tbl, perdue);
    if (g.value(QStringLiteral("avant")).isNull()) {
      b.rawUpdate(QStringLiteral("UPDATE auto_sync_lignes SET donnees = json_set(donnees, '$.status', ?) "
                                 "WHERE tbl = ? AND iu = ? AND idm = ?"),
                  {QString::fromLatin1(evenementRefuse::kStatut), tbl, iu, idm});
    } else {
      // A row the event only updated (a bill line it paid) goes back to what it was: its thing is
      // free again, not gone.
      for (const uneFois::Evenement& e : uneFois::evenements())
        if (tbl == QLatin1String(e.table))
          b.rawUpdate(QStringLiteral("DELETE FROM une_fois_prises WHERE idm = ? AND evenement = ? AND "
                                     "iu_ligne = ? AND occurrence = ?"),
                      {idm, QString::fromLatin1(e.nom), iu, colonne(perdue, e.occurrence)});
      b.rawUpdate(
          QStringLiteral("UPDATE auto_sync_lignes SET donnees = avant, avant = NULL WHERE tbl = ? AND "
                         "iu = ? AND idm = ?"),
          {tbl, iu, idm});
    }
    lignes_poussees_essai::suivre(b, tbl, idm, iu);
  }
  // What the event's rows drew no longer counts, whichever rule refused it.
  b.rawUpdate(QStringLiteral("DELETE FROM plafonds_lignes WHERE idm = ?1 AND role = 'T' AND iu IN (SELECT iu "
                             "FROM auto_sync_lignes WHERE idm = ?1 AND ") +
                  famille + QLatin1Char(')'),
              {idm, cle});
}

// The event key a pushed row carries, when it carries one.
QString cleEvenement(QByteArrayView texte, QJsonObject* ligne = nullptr) {
  static const QByteArray cle = avantValeur(evenementRefuse::kColonne);
  if (!peutNommer(texte, cle)) return {};
  const QJsonObject o = QJsonDocument::fromJson(texte.toByteArray()).object();
  if (ligne) *ligne = o;
  return colonne(o, evenementRefuse::kColonne);
}

// The refused event a row's key belongs to: its own, or the one it stands under.
std::optional<Row> refusDeLaFamille(ConnexionSqlite& b, const QString& idm, const QString& cle) {
  const Rows r = b.rawQuery(QStringLiteral("SELECT cle, motif FROM une_fois_evenements_refuses WHERE idm = ? "
                                           "AND cle IN (?, ?) ORDER BY length(cle) LIMIT 1"),
                            {idm, cle, evenementRefuse::racine(cle)});
  if (r.isEmpty()) return std::nullopt;
  return r.first();
}

// Why a row of an event already refused is refused too, empty when its event stands.
QString refusDeLEvenement(ConnexionSqlite& b, const QString& table, const QString& idm,
                          QByteArrayView texte) {
  QJsonObject ligne;
  const QString cle = cleEvenement(texte, &ligne);
  if (cle.isEmpty()) return {};
  const std::optional<Row> r = refusDeLaFamille(b, idm, cle);
  if (!r) return {};
  noterLigneRefusee(b, idm, r->value(QStringLiteral("cle")).toString(), table, ligne);
  return r->value(QStringLiteral("motif")).toString();
}
}  // namespace
}  // namespace endpointUneFois

void enregistrerUneFois(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS une_fois_prises (idm TEXT NOT NULL, evenement TEXT NOT NULL, chose TEXT "
        "NOT "
        "NULL, occurrence TEXT NOT NULL, iu_ligne TEXT, poste TEXT, utilisateur TEXT, moment TEXT, montant "
        "REAL, "
        "devise TEXT, recue INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (idm, evenement, chose))"));
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS une_fois_conflits (id INTEGER PRIMARY KEY AUTOINCREMENT, idm TEXT NOT "
        "NULL, "
        "evenement TEXT NOT NULL, chose TEXT NOT NULL, nom_chose TEXT, occurrence TEXT NOT NULL, tbl TEXT, "
        "iu_ligne TEXT, montant REAL, devise TEXT, utilisateur TEXT, moment TEXT, gagnant_utilisateur TEXT, "
        "gagnant_moment TEXT, gagnant_montant REAL, regle INTEGER NOT NULL DEFAULT 0, regle_par TEXT, "
        "regle_le TEXT, UNIQUE (idm, evenement, chose, occurrence))"));
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS une_fois_evenements_refuses (idm TEXT NOT NULL, cle TEXT NOT NULL, "
        "motif TEXT, PRIMARY KEY (idm, cle))"));
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS une_fois_lignes_refusees (idm TEXT NOT NULL, cle TEXT NOT NULL, tbl TEXT "
        "NOT NULL, iu TEXT NOT NULL, montant REAL, devise TEXT, PRIMARY KEY (idm, tbl, iu))"));
    endpointUneFois::ajouterColonnes(b, QStringLiteral("une_fois_prises"), {QStringLiteral("fait_le")});
    endpointUneFois::ajouterColonnes(b, QStringLiteral("une_fois_conflits"),
                                     {QStringLiteral("chose_en_mots"), QStringLiteral("fait_le"),
                                      QStringLiteral("gagnant_fait_le"), QStringLiteral("cle_evenement")});
  });
  serveur.endpoint(QString::fromLatin1(uneFois::kChemin), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return endpointUneFois::repondre(b, r); });
  });
}

namespace une_fois_essai {
bool controleAFaire(const QString& table, QByteArrayView texte) {
  static const QByteArray cle = endpointUneFois::avantValeur(evenementRefuse::kColonne);
  return endpointUneFois::peutNommer(texte, cle) || endpointUneFois::peutConcerner(table, texte);
}

QString controlerPoussee(ConnexionSqlite& b, const QString& table, const QString& idm, QByteArrayView texte) {
  using endpointUneFois::colonne;
  if (!controleAFaire(table, texte)) return {};
  if (QString non = endpointUneFois::refusDeLEvenement(b, table, idm, texte); !non.isEmpty()) return non;
  if (!endpointUneFois::peutConcerner(table, texte)) return {};
  const QJsonObject ligne = QJsonDocument::fromJson(texte.toByteArray()).object();
  const uneFois::Evenement* e = uneFois::pourLigne(table, ligne);
  if (!e) return endpointUneFois::controlerRetour(b, table, idm, ligne);
  const QStringList choses = uneFois::choses(*e, ligne);
  const QString occurrence = colonne(ligne, e->occurrence);
  if (choses.isEmpty() || occurrence.isEmpty()) return {};
  // Every thing the row holds is free, or the row is refused whole: a range is kept all or none.
  QList<std::optional<Row>> detenteurs;
  for (const QString& chose : choses) {
    const std::optional<Row> p = endpointUneFois::detenteur(b, *e, idm, chose);
    detenteurs << p;
    if (!p || p->value(QStringLiteral("occurrence")).toString() == occurrence) continue;
    // The occurrence is refused, and with it every event that stands on it (the instalments on a month
    // the sender opened), not only the last one that wrote the row.
    const QString cle = evenementRefuse::racine(colonne(ligne, evenementRefuse::kColonne));
    b.rawUpdate(
        QStringLiteral(
            "INSERT OR IGNORE INTO une_fois_conflits (idm, evenement, chose, nom_chose, occurrence, tbl, "
            "iu_ligne, montant, devise, utilisateur, moment, gagnant_utilisateur, gagnant_moment, "
            "gagnant_montant, chose_en_mots, fait_le, gagnant_fait_le, cle_evenement) VALUES (?, ?, ?, ?, "
            "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {idm, QString::fromLatin1(e->nom), chose, colonne(ligne, e->nomChose), occurrence, table,
         colonne(ligne, "iu"),
         e->montant ? QVariant(ligne.value(QLatin1String(e->montant)).toVariant()) : QVariant(),
         colonne(ligne, e->devise), colonne(ligne, e->utilisateur), endpointUneFois::maintenant(),
         p->value(QStringLiteral("utilisateur")), p->value(QStringLiteral("moment")),
         p->value(QStringLiteral("montant")), endpointUneFois::enMots(b, *e, idm, ligne),
         uneFois::momentFait(*e, ligne), p->value(QStringLiteral("fait_le")),
         cle.isEmpty() ? QVariant() : QVariant(cle)});
    const QString motif = endpointUneFois::refus(*e, *p, {});
    endpointUneFois::refuserEvenement(b, idm, cle, motif, table, ligne, uneFois::ligneEstLaChose(*e));
    return motif;
  }
  for (qsizetype i = 0; i < choses.size(); ++i) {
    const std::optional<Row>& p = detenteurs.at(i);
    endpointUneFois::tenir(
        b, *e, idm, choses.at(i),
        {{QStringLiteral("occurrence"), occurrence},
         {QStringLiteral("iu_ligne"), colonne(ligne, "iu")},
         {QStringLiteral("poste"), p ? p->value(QStringLiteral("poste")) : QVariant(QString())},
         {QStringLiteral("utilisateur"), colonne(ligne, e->utilisateur)},
         {QStringLiteral("montant"),
          e->montant ? ligne.value(QLatin1String(e->montant)).toVariant() : QVariant()},
         {QStringLiteral("devise"), colonne(ligne, e->devise)},
         {QStringLiteral("fait_le"), uneFois::momentFait(*e, ligne)},
         {QStringLiteral("recue"), 1}});
  }
  return {};
}

QString tenirEnLigne(ConnexionSqlite& b, const QString& table, const QString& idm, const QJsonObject& ligne,
                     const QString& poste, const QString& utilisateur) {
  using endpointUneFois::colonne;
  const uneFois::Evenement* e = uneFois::pourLigne(table, ligne);
  if (!e) return {};
  const QStringList choses = uneFois::choses(*e, ligne);
  const QString occurrence = colonne(ligne, e->occurrence);
  if (choses.isEmpty() || occurrence.isEmpty()) return {};
  for (const QString& chose : choses)
    if (const QString non = endpointUneFois::refusPrise(b, *e, idm, chose, occurrence, poste); !non.isEmpty())
      return non;
  const QString qui = e->utilisateur ? colonne(ligne, e->utilisateur) : QString();
  // The route writes it now, unless the row says when it was made.
  const QString faitLe = uneFois::momentFait(*e, ligne);
  for (const QString& chose : choses)
    endpointUneFois::tenir(
        b, *e, idm, chose,
        {{QStringLiteral("occurrence"), occurrence},
         {QStringLiteral("iu_ligne"), colonne(ligne, "iu")},
         {QStringLiteral("poste"), poste},
         {QStringLiteral("utilisateur"), qui.isEmpty() ? utilisateur : qui},
         {QStringLiteral("montant"),
          e->montant ? ligne.value(QLatin1String(e->montant)).toVariant() : QVariant()},
         {QStringLiteral("devise"), colonne(ligne, e->devise)},
         {QStringLiteral("fait_le"), faitLe.isEmpty() ? endpointUneFois::maintenant() : faitLe},
         {QStringLiteral("recue"), 1}});
  return {};
}

QString cleRefusee(ConnexionSqlite& b, const QString& idm, QByteArrayView ligne) {
  const QString cle = endpointUneFois::cleEvenement(ligne);
  if (cle.isEmpty()) return {};
  const std::optional<Row> r = endpointUneFois::refusDeLaFamille(b, idm, cle);
  return r ? r->value(QStringLiteral("cle")).toString() : QString();
}

void refuserEvenement(ConnexionSqlite& b, const QString& idm, const QString& cle, const QString& motif,
                      const QString& table, const QJsonObject& ligne) {
  endpointUneFois::refuserEvenement(b, idm, cle, motif, table, ligne, false);
}

int conflitsOuverts(ServeurEssai& serveur, const QString& idm) {
  return serveur.avecBase([&](ConnexionSqlite& b) {
    const Rows r = b.rawQuery(
        QStringLiteral("SELECT COUNT(*) AS n FROM une_fois_conflits WHERE idm = ? AND regle = 0"), {idm});
    return r.value(0).value(QStringLiteral("n")).toInt();
  });
}
}  // namespace une_fois_essai
