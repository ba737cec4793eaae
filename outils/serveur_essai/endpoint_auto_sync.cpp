#include "serveur_essai/endpoint_auto_sync.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <optional>

#include "core/cle_ligne.h"
#include "core/erreur.h"
#include "core/registre_sync.h"
#include "core/serveur_client.h"
#include "serveur_essai/controle_envois_essai.h"
#include "serveur_essai/endpoint_plafonds.h"
#include "serveur_essai/endpoint_une_fois.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {
// The registry's actions are not always "sync_" + table (sync_entrees, sync_proformas...).
QString tableDeLAction(const QString& action) {
  static const QHash<QString, QString> tables = [] {
    QHash<QString, QString> h;
    for (const FicheSync& s : registreSync::specs()) h.insert(s.action, s.table);
    return h;
  }();
  return tables.value(action);
}

// A key is a text or a number; an object, a list, null or a boolean is no key.
QString cleAutoSyncEssai(const QJsonValue& v) {
  return v.isString() || v.isDouble() ? serveur::texte(v) : QString();
}

// Why the sender may not file a row whose own text names a firm or a branch: another firm, or, for a
// firm the stand-in knows, a branch of another firm. Branches already judged in the batch are not asked
// again.
QString refusFirmeDeLaLigne(ConnexionSqlite& b, const QString& idm,
                            const controleEnvoisEssai::LigneRecue& ligne,
                            QHash<QString, QString>& branchesJugees) {
  const QString firme = serveur::texte(ligne.idm);
  if (!firme.isEmpty() && firme != idm) return auto_sync_essai::kAutreEntreprise;
  const QString branche = serveur::texte(ligne.idSuc);
  if (branche.isEmpty()) return {};
  const auto jugee = branchesJugees.constFind(branche);
  if (jugee != branchesJugees.cend()) return *jugee;
  QString motif;
  if (garde_entreprise_essai::brancheDUneAutreFirme(b, idm, branche))
    motif = QStringLiteral("Ligne d'une autre succursale");
  branchesJugees.insert(branche, motif);
  return motif;
}

ReponseHttp recevoirLot(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString table = tableDeLAction(action);
  if (table.isEmpty()) return reponseEssai::refus(QStringLiteral("Action inconnue : ") + action);
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Compte introuvable"));
  const QByteArray data = r.valeur(QStringLiteral("data")).toUtf8();
  const std::optional<QList<controleEnvoisEssai::LigneRecue>> lignes = controleEnvoisEssai::lireLot(data);
  if (!lignes) return reponseEssai::refus(QStringLiteral("data invalide"));
  const QString idSuc = r.valeur(QStringLiteral("id_suc"));

  // The sending device and its send's number: a row that device has since sent again from a later
  // send is not taken back to this older copy.
  auto_sync_essai::Provenance provenance{r.valeur(QStringLiteral("poste")), {}};
  bool numero = false;
  if (const qint64 n = r.valeur(QStringLiteral("envoi")).toLongLong(&numero);
      numero && !provenance.poste.isEmpty())
    provenance.envoi = n;

  QJsonArray acquittes;
  QJsonArray rejetes;
  serveur.avecBase([&](ConnexionSqlite& b) {
    QStringList cles;
    for (const controleEnvoisEssai::LigneRecue& ligne : *lignes) cles << cleAutoSyncEssai(ligne.iu);
    QSet<QString> plusRecentes;
    if (!provenance.envoi.isNull()) {
      // The batch's keys first, each looked up by the primary key: left to itself, SQLite walks every
      // row of the table and seeks each one in the list.
      for (const QVariantList& l :
           b.rawQueryListes(
                QStringLiteral(
                    "SELECT l.iu FROM json_each(?) j CROSS JOIN auto_sync_lignes l ON l.tbl = ? AND "
                    "l.iu = j.value WHERE l.idm IS ? AND l.poste = ? AND l.envoi > ?"),
                {QString::fromUtf8(
                     QJsonDocument(QJsonArray::fromStringList(cles)).toJson(QJsonDocument::Compact)),
                 table, idm, provenance.poste, provenance.envoi})
               .lignes)
        plusRecentes.insert(l.value(0).toString());
    }
    QHash<QString, QString> refus;  // local id -> reason
    for (const Row& rf :
         b.rawQuery(QStringLiteral("SELECT lid, raison FROM auto_sync_refus WHERE tbl = ?"), {table}))
      refus.insert(rf.value(QStringLiteral("lid")).toString(), rf.value(QStringLiteral("raison")).toString());
    QHash<QString, QString> clesDuLot;  // iu -> local id
    QHash<QString, QString> branchesJugees;
    b.commencer();
    try {
      const bool copies = lignes_poussees_essai::copiesDe(b, table, idm);
      QSet<QString> tenus = plafonds_essai::tiragesTenus(b, table, idm, cles);
      for (const controleEnvoisEssai::LigneRecue& ligne : *lignes) {
        const QString iu = cleAutoSyncEssai(ligne.iu);
        const QString lid = cleAutoSyncEssai(ligne.lid);
        // Two rows of one batch under one key: the second would take the first one's place.
        QString motifCle = auto_sync_essai::refusCle(iu);
        if (motifCle.isEmpty() && clesDuLot.contains(iu) && clesDuLot.value(iu) != lid)
          motifCle = QStringLiteral("Identifiant déjà pris par une autre ligne");
        if (!motifCle.isEmpty()) {
          rejetes.append(
              QJsonObject{{QStringLiteral("_lid"), ligne.lid.isUndefined() ? QJsonValue() : ligne.lid},
                          {QStringLiteral("reason"), motifCle}});
          continue;
        }
        clesDuLot.insert(iu, lid);
        // Received already in its newer state: this copy is acknowledged, and nothing is taken back.
        if (plusRecentes.contains(iu)) {
          acquittes.append(ligne.lid);
          continue;
        }
        if (!refus.isEmpty()) {
          const auto refusee = refus.constFind(lid);
          if (refusee != refus.cend()) {
            rejetes.append(
                QJsonObject{{QStringLiteral("_lid"), ligne.lid}, {QStringLiteral("reason"), *refusee}});
            continue;
          }
        }
        QString motif = controleEnvoisEssai::refusTexte(table, ligne.texte, QStringLiteral("_lid"));
        if (motif.isEmpty()) motif = refusFirmeDeLaLigne(b, idm, ligne, branchesJugees);
        QString evenement;
        if (motif.isEmpty()) {
          motif = une_fois_essai::controlerPoussee(b, table, idm, ligne.texte);
          if (!motif.isEmpty()) evenement = une_fois_essai::cleRefusee(b, idm, ligne.texte);
        }
        if (motif.isEmpty()) {
          motif = plafonds_essai::controlerPoussee(b, table, idm, ligne.texte, &tenus);
          if (!motif.isEmpty()) evenement = une_fois_essai::cleRefusee(b, idm, ligne.texte);
        }
        if (motif.isEmpty() && !auto_sync_essai::garder(b, table, iu, idm, idSuc, ligne.lid.toVariant(),
                                                        QString::fromUtf8(ligne.texte), provenance, copies))
          motif = auto_sync_essai::kAutreEntreprise;
        if (!motif.isEmpty()) {
          QJsonObject rejet{{QStringLiteral("_lid"), ligne.lid}, {QStringLiteral("reason"), motif}};
          // The sender marks every row of the refused event, not only this one.
          if (!evenement.isEmpty()) {
            rejet.insert(QStringLiteral("evenement"), evenement);
            // What the firm holds of this row, so that the sender goes back to it rather than hide it.
            const Rows tenue = b.rawQuery(
                QStringLiteral("SELECT donnees FROM auto_sync_lignes WHERE tbl = ? AND iu = ? AND idm = ?"),
                {table, iu, idm});
            if (!tenue.isEmpty())
              rejet.insert(
                  QStringLiteral("tenue"),
                  QJsonDocument::fromJson(tenue.first().value(QStringLiteral("donnees")).toString().toUtf8())
                      .object());
          }
          rejetes.append(rejet);
          continue;
        }
        acquittes.append(ligne.lid);
      }
      b.valider();
    } catch (...) {
      b.annuler();
      throw;
    }
  });
  return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                       {QStringLiteral("acked"), acquittes},
                                       {QStringLiteral("rejected"), rejetes}});
}

int entierAutoSyncEssai(ServeurEssai& serveur, const QString& sql, const QString& table) {
  return serveur.avecBase([&](ConnexionSqlite& b) {
    const Rows r = b.rawQuery(sql, {table});
    return r.isEmpty() ? 0 : r.first().value(QStringLiteral("n")).toInt();
  });
}
}  // namespace

void enregistrerAutoSync(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS auto_sync_lignes (tbl TEXT NOT NULL, iu TEXT NOT NULL, "
        "idm TEXT, id_suc TEXT, lid INTEGER, donnees TEXT, receptions INTEGER NOT NULL DEFAULT 1, "
        "poste TEXT, envoi INTEGER, PRIMARY KEY (tbl, iu))"));
    // A server file of an earlier build.
    for (const char* colonne : {"poste TEXT", "envoi INTEGER", "avant TEXT"})
      if (b.rawQuery(QStringLiteral("SELECT 1 FROM pragma_table_info('auto_sync_lignes') WHERE name = ?"),
                     {QString::fromLatin1(colonne).section(QLatin1Char(' '), 0, 0)})
              .isEmpty())
        b.execute(QStringLiteral("ALTER TABLE auto_sync_lignes ADD COLUMN ") + QLatin1String(colonne));
    lignes_poussees_essai::indexerParents(b);
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS auto_sync_refus (tbl TEXT NOT NULL, lid INTEGER NOT NULL, "
                       "raison TEXT, PRIMARY KEY (tbl, lid))"));
  });
  serveur.endpoint(
      QStringLiteral("/meruva/mob/api_auto_sync.php"),
      [&serveur](const RequeteHttp& r) { return recevoirLot(serveur, r); }, ServeurEssai::Lignes::ParLaRoute);
}

namespace auto_sync_essai {
QString refusCle(const QString& iu) { return cleLigne::reelle(iu) ? QString() : kSansIdentifiant; }

bool garder(ConnexionSqlite& b, const QString& table, const QString& iu, const QString& idm,
            const QString& idSuc, const QVariant& lid, const QString& donnees, const Provenance& provenance,
            bool copies) {
  if (b.rawUpdate(
          QStringLiteral("INSERT INTO auto_sync_lignes (tbl, iu, idm, id_suc, lid, donnees, poste, "
                         "envoi) VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (tbl, iu) DO UPDATE SET "
                         "id_suc = excluded.id_suc, lid = excluded.lid, "
                         "donnees = excluded.donnees, receptions = receptions + 1, "
                         "poste = excluded.poste, envoi = excluded.envoi, "
                         // The row as it stood before an event took it, for when that event
                         // is refused.
                         "avant = CASE WHEN json_extract(excluded.donnees, '$.cle_evenement') IS NULL "
                         "THEN NULL WHEN json_extract(excluded.donnees, '$.cle_evenement') IS "
                         "json_extract(auto_sync_lignes.donnees, '$.cle_evenement') THEN "
                         "auto_sync_lignes.avant ELSE auto_sync_lignes.donnees END "
                         "WHERE auto_sync_lignes.idm IS excluded.idm"),
          {table, iu, idm, idSuc, lid, donnees,
           provenance.poste.isEmpty() ? QVariant() : QVariant(provenance.poste), provenance.envoi}) == 0)
    return false;
  if (copies) lignes_poussees_essai::suivre(b, table, idm, iu);
  return true;
}

void garderOuRefuser(ConnexionSqlite& b, const QString& table, const QString& iu, const QString& idm,
                     const QString& idSuc, const QVariant& lid, const QJsonObject& ligne) {
  if (!garder(b, table, iu, idm, idSuc, lid,
              QString::fromUtf8(QJsonDocument(ligne).toJson(QJsonDocument::Compact))))
    throw ErreurMeruva(kAutreEntreprise);
}

void refuser(ServeurEssai& serveur, const QString& table, qint64 lid, const QString& raison) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    b.rawUpdate(QStringLiteral("INSERT OR REPLACE INTO auto_sync_refus (tbl, lid, raison) VALUES (?, ?, ?)"),
                {table, lid, raison});
  });
}

void accepterTout(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) { b.execute(QStringLiteral("DELETE FROM auto_sync_refus")); });
}

int lignes(ServeurEssai& serveur, const QString& table) {
  return entierAutoSyncEssai(
      serveur, QStringLiteral("SELECT COUNT(*) AS n FROM auto_sync_lignes WHERE tbl = ?"), table);
}

int receptions(ServeurEssai& serveur, const QString& table) {
  return entierAutoSyncEssai(
      serveur, QStringLiteral("SELECT COALESCE(SUM(receptions), 0) AS n FROM auto_sync_lignes WHERE tbl = ?"),
      table);
}

std::optional<QJsonObject> ligne(ServeurEssai& serveur, const QString& table, const QString& iu) {
  return serveur.avecBase([&](ConnexionSqlite& b) -> std::optional<QJsonObject> {
    const Rows r = b.rawQuery(QStringLiteral("SELECT donnees FROM auto_sync_lignes WHERE tbl = ? AND iu = ?"),
                              {table, iu});
    if (r.isEmpty()) return std::nullopt;
    return QJsonDocument::fromJson(r.first().value(QStringLiteral("donnees")).toString().toUtf8()).object();
  });
}
}  // namespace auto_sync_essai
