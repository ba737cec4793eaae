#include "serveur_essai/endpoint_auto_sync.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <optional>

#include "core/cle_ligne.h"
#include "core/ecrivain_json.h"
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

  // The checks of a row's text alone need no base: made before its lock, by every serving thread at once.
  // So is telling which rows a rule may judge: most rows of a push are judged by none.
  QStringList motifsTexte;
  motifsTexte.reserve(lignes->size());
  QList<bool> uneFoisAFaire, plafondSelonTexte;
  uneFoisAFaire.reserve(lignes->size());
  plafondSelonTexte.reserve(lignes->size());
  const bool plafondSurLaTable = plafonds_essai::controleAFaire(table, {});
  const QSet<QString> aucunTirage;
  for (const controleEnvoisEssai::LigneRecue& ligne : *lignes) {
    motifsTexte << controleEnvoisEssai::refusTexte(table, ligne.texte, QStringLiteral("_lid"));
    uneFoisAFaire << une_fois_essai::controleAFaire(table, ligne.texte);
    plafondSelonTexte << (plafondSurLaTable &&
                          plafonds_essai::controleAFaire(table, ligne.texte, &aucunTirage));
  }
  // Each row's key, its refusal when the key is no key or another row's, and its place in the batch's
  // write: the lock that paces every device's push is not held for what the text alone decides.
  QStringList cles, lids, motifsCle;
  cles.reserve(lignes->size());
  lids.reserve(lignes->size());
  motifsCle.reserve(lignes->size());
  QList<auto_sync_essai::LigneEnLot> enLot;
  enLot.reserve(lignes->size());
  QByteArray clesJson = "[";
  {
    QHash<QString, QString> clesDuLot;  // iu -> local id
    for (const controleEnvoisEssai::LigneRecue& ligne : *lignes) {
      const QString iu = cleAutoSyncEssai(ligne.iu);
      const QString lid = cleAutoSyncEssai(ligne.lid);
      if (clesJson.size() > 1) clesJson += ',';
      json::ajouterChaine(clesJson, iu);
      // Two rows of one batch under one key: the second would take the first one's place.
      QString motifCle = auto_sync_essai::refusCle(iu);
      if (motifCle.isEmpty() && clesDuLot.contains(iu) && clesDuLot.value(iu) != lid)
        motifCle = QStringLiteral("Identifiant déjà pris par une autre ligne");
      if (motifCle.isEmpty()) clesDuLot.insert(iu, lid);
      auto_sync_essai::LigneEnLot l{iu, ligne.lid, ligne.texte, {}};
      if (auto_sync_essai::gardableEnLot(l, data)) l.rang = auto_sync_essai::rangEnLot(l, data);
      cles << iu;
      lids << lid;
      motifsCle << motifCle;
      enLot << std::move(l);
    }
  }
  clesJson += ']';
  const QString listeCles = QString::fromUtf8(clesJson);

  // Per row, in the batch's order: its local id when acknowledged, or its refusal.
  QList<QJsonValue> issues(lignes->size());
  QList<bool> acquittee(lignes->size(), false);
  serveur.avecBase([&](ConnexionSqlite& b) {
    QSet<QString> plusRecentes;
    if (!provenance.envoi.isNull()) {
      // The batch's keys first, each looked up by the primary key: left to itself, SQLite walks every
      // row of the table and seeks each one in the list.
      for (const QVariantList& l :
           b.rawQueryListes(
                QStringLiteral(
                    "SELECT l.iu FROM json_each(?) j CROSS JOIN auto_sync_lignes l ON l.tbl = ? AND "
                    "l.iu = j.value WHERE l.idm IS ? AND l.poste = ? AND l.envoi > ?"),
                {listeCles, table, idm, provenance.poste, provenance.envoi})
               .lignes)
        plusRecentes.insert(l.value(0).toString());
    }
    QHash<QString, QString> refus;  // local id -> reason
    for (const Row& rf :
         b.rawQuery(QStringLiteral("SELECT lid, raison FROM auto_sync_refus WHERE tbl = ?"), {table}))
      refus.insert(rf.value(QStringLiteral("lid")).toString(), rf.value(QStringLiteral("raison")).toString());
    QHash<QString, QString> branchesJugees;
    // Rows that passed, written together: before a check that reads the base, so that it sees every
    // row before its own, and at the end.
    QList<auto_sync_essai::LigneEnLot> enAttente;
    QList<qsizetype> rangsEnAttente;
    const auto ecrireEnAttente = [&] {
      const QSet<QString> autreFirme =
          auto_sync_essai::garderEnLot(b, table, idm, idSuc, data, enAttente, provenance);
      for (qsizetype k = 0; k < enAttente.size(); ++k) {
        const qsizetype i = rangsEnAttente.at(k);
        if (autreFirme.contains(enAttente.at(k).iu)) {
          issues[i] = QJsonObject{{QStringLiteral("_lid"), lignes->at(i).lid},
                                  {QStringLiteral("reason"), auto_sync_essai::kAutreEntreprise}};
        } else {
          issues[i] = lignes->at(i).lid;
          acquittee[i] = true;
        }
      }
      enAttente.clear();
      rangsEnAttente.clear();
    };
    b.commencer();
    try {
      const bool copies = lignes_poussees_essai::copiesDe(b, table, idm);
      QSet<QString> tenus = plafonds_essai::tiragesTenus(b, table, idm, listeCles);
      for (qsizetype i = 0; i < lignes->size(); ++i) {
        const controleEnvoisEssai::LigneRecue& ligne = lignes->at(i);
        const QString& iu = cles.at(i);
        const QString& lid = lids.at(i);
        if (const QString& motifCle = motifsCle.at(i); !motifCle.isEmpty()) {
          issues[i] =
              QJsonObject{{QStringLiteral("_lid"), ligne.lid.isUndefined() ? QJsonValue() : ligne.lid},
                          {QStringLiteral("reason"), motifCle}};
          continue;
        }
        // Received already in its newer state: this copy is acknowledged, and nothing is taken back.
        if (plusRecentes.contains(iu)) {
          issues[i] = ligne.lid;
          acquittee[i] = true;
          continue;
        }
        if (!refus.isEmpty()) {
          const auto refusee = refus.constFind(lid);
          if (refusee != refus.cend()) {
            issues[i] =
                QJsonObject{{QStringLiteral("_lid"), ligne.lid}, {QStringLiteral("reason"), *refusee}};
            continue;
          }
        }
        QString motif = motifsTexte.at(i);
        if (motif.isEmpty()) motif = refusFirmeDeLaLigne(b, idm, ligne, branchesJugees);
        // While rows of the batch hold draws, every row of a drawn table is judged, whatever its text.
        const bool plafondAFaire = plafondSelonTexte.at(i) || (plafondSurLaTable && !tenus.isEmpty());
        if (motif.isEmpty() && (uneFoisAFaire.at(i) || plafondAFaire)) ecrireEnAttente();
        QString evenement;
        if (motif.isEmpty() && uneFoisAFaire.at(i)) {
          motif = une_fois_essai::controlerPoussee(b, table, idm, ligne.texte);
          if (!motif.isEmpty()) evenement = une_fois_essai::cleRefusee(b, idm, ligne.texte);
        }
        if (motif.isEmpty() && plafondAFaire) {
          motif = plafonds_essai::controlerPoussee(b, table, idm, ligne.texte, &tenus);
          if (!motif.isEmpty()) evenement = une_fois_essai::cleRefusee(b, idm, ligne.texte);
        }
        if (motif.isEmpty()) {
          if (const auto_sync_essai::LigneEnLot& l = enLot.at(i); !copies && !l.rang.isEmpty()) {
            enAttente.append(l);
            rangsEnAttente.append(i);
            continue;
          }
          ecrireEnAttente();
          if (!auto_sync_essai::garder(b, table, iu, idm, idSuc, ligne.lid.toVariant(),
                                       QString::fromUtf8(ligne.texte), provenance, copies))
            motif = auto_sync_essai::kAutreEntreprise;
        }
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
          issues[i] = rejet;
          continue;
        }
        issues[i] = ligne.lid;
        acquittee[i] = true;
      }
      ecrireEnAttente();
      b.valider();
    } catch (...) {
      b.annuler();
      throw;
    }
  });
  QJsonArray acquittes;
  QJsonArray rejetes;
  for (qsizetype i = 0; i < issues.size(); ++i) (acquittee.at(i) ? acquittes : rejetes).append(issues.at(i));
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

namespace {
// What a row received again changes of its former copy, whether it comes alone or with its batch.
const QString kRecueDeNouveau = QStringLiteral(
    " ON CONFLICT (tbl, iu) DO UPDATE SET id_suc = excluded.id_suc, lid = excluded.lid, "
    "donnees = excluded.donnees, receptions = receptions + 1, poste = excluded.poste, envoi = "
    "excluded.envoi, "
    // The row as it stood before an event took it, for when that event is refused.
    "avant = CASE WHEN json_extract(excluded.donnees, '$.cle_evenement') IS NULL THEN NULL WHEN "
    "json_extract(excluded.donnees, '$.cle_evenement') IS json_extract(auto_sync_lignes.donnees, "
    "'$.cle_evenement') THEN auto_sync_lignes.avant ELSE auto_sync_lignes.donnees END "
    "WHERE auto_sync_lignes.idm IS excluded.idm");

QVariant posteDe(const Provenance& provenance) {
  return provenance.poste.isEmpty() ? QVariant() : QVariant(provenance.poste);
}
}  // namespace

bool garder(ConnexionSqlite& b, const QString& table, const QString& iu, const QString& idm,
            const QString& idSuc, const QVariant& lid, const QString& donnees, const Provenance& provenance,
            bool copies) {
  if (b.rawUpdate(QStringLiteral("INSERT INTO auto_sync_lignes (tbl, iu, idm, id_suc, lid, donnees, poste, "
                                 "envoi) VALUES (?, ?, ?, ?, ?, ?, ?, ?)") +
                      kRecueDeNouveau,
                  {table, iu, idm, idSuc, lid, donnees, posteDe(provenance), provenance.envoi}) == 0)
    return false;
  if (copies) lignes_poussees_essai::suivre(b, table, idm, iu);
  return true;
}

QByteArray rangEnLot(const LigneEnLot& l, QByteArrayView textes) {
  // The texts go once, as received, rather than each copied into a JSON string.
  QByteArray rang = "[";
  json::ajouterChaine(rang, l.iu);
  rang += ',';
  if (l.lid.isDouble())
    json::ajouterNombre(rang, l.lid.toDouble());
  else if (l.lid.isString())
    json::ajouterChaine(rang, l.lid.toString());
  else
    rang += "null";
  rang += ',' + QByteArray::number(l.texte.data() - textes.data() + 1) + ',' +
          QByteArray::number(l.texte.size()) + ']';
  return rang;
}

bool gardableEnLot(const LigneEnLot& l, QByteArrayView textes) {
  return (l.lid.isDouble() || l.lid.isString() || l.lid.isNull() || l.lid.isUndefined()) &&
         l.texte.data() >= textes.data() && l.texte.data() + l.texte.size() <= textes.data() + textes.size();
}

QSet<QString> garderEnLot(ConnexionSqlite& b, const QString& table, const QString& idm, const QString& idSuc,
                          QByteArrayView textes, const QList<LigneEnLot>& lignes,
                          const Provenance& provenance) {
  QSet<QString> autreFirme;
  if (lignes.isEmpty()) return autreFirme;
  QByteArray cles = "[";
  for (const LigneEnLot& l : lignes) {
    if (cles.size() > 1) cles += ',';
    json::ajouterChaine(cles, l.iu);
  }
  cles += ']';
  // A key another firm holds is never taken over: those rows are left out, as one alone would be.
  for (const QVariantList& l :
       b.rawQueryListes(
            QStringLiteral("SELECT DISTINCT j.value FROM json_each(?) j CROSS JOIN "
                           "auto_sync_lignes l ON l.tbl = ? AND l.iu = j.value WHERE l.idm IS NOT ?"),
            {QString::fromUtf8(cles), table, idm})
           .lignes)
    autreFirme.insert(l.value(0).toString());
  QByteArray rangs = "[";
  for (const LigneEnLot& l : lignes) {
    if (autreFirme.contains(l.iu)) continue;
    if (rangs.size() > 1) rangs += ',';
    rangs += l.rang.isEmpty() ? rangEnLot(l, textes) : l.rang;
  }
  rangs += ']';
  if (rangs.size() > 2)
    // One statement for the batch: SQLite still takes its rows one after another, so a key sent twice
    // is received again by its second row, as it would be alone.
    b.rawUpdate(QStringLiteral(
                    "INSERT INTO auto_sync_lignes (tbl, iu, idm, id_suc, lid, donnees, poste, envoi) "
                    "SELECT ?1, json_extract(j.value, '$[0]'), ?2, ?3, json_extract(j.value, '$[1]'), "
                    "CAST(substr(?6, json_extract(j.value, '$[2]'), json_extract(j.value, '$[3]')) AS TEXT), "
                    "?4, ?5 FROM json_each(?7) j WHERE true") +
                    kRecueDeNouveau,
                {table, idm, idSuc, posteDe(provenance), provenance.envoi,
                 QByteArray::fromRawData(textes.data(), textes.size()), QString::fromUtf8(rangs)});
  return autreFirme;
}

void juger(ConnexionSqlite& b, const QString& table, const QString& iu, const QString& idm,
           const QJsonObject& ligne) {
  // The checks name the row by its own key, which a route's changed columns may leave out.
  QJsonObject jugee = ligne;
  if (!jugee.contains(QLatin1String("iu"))) jugee.insert(QStringLiteral("iu"), iu);
  const QByteArray texte = QJsonDocument(jugee).toJson(QJsonDocument::Compact);
  if (const QString non = une_fois_essai::controlerPoussee(b, table, idm, texte); !non.isEmpty())
    throw RefusJuge(non, false);
  if (const QString non = plafonds_essai::controlerPoussee(b, table, idm, texte); !non.isEmpty())
    throw RefusJuge(non, true);
}

void garderOuRefuser(ConnexionSqlite& b, const QString& table, const QString& iu, const QString& idm,
                     const QString& idSuc, const QVariant& lid, const QJsonObject& ligne) {
  // Judged again as it stands, a row already judged holds nothing twice.
  juger(b, table, iu, idm, ligne);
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
