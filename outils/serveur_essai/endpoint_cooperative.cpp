/*
 * Plays the co-operative's server side: members, savings and credit products, member photos and
 * the recovery report. Sync routes hand each received row to enregistrer, and reading routes query
 * the source enLigne names for the same table, so what one device sends another can fetch. Photos
 * are files in a folder of the server, while their digests sit in cooperative_photos.
 * enregistrerCooperative creates the tables, then binds the paths; on some of them the operations
 * or bank handlers are asked first and the code here answers only what they leave.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/erreur.h"
#include "secteurs/cooperative/rapport_recouvrement.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoint_banque_coop.h"
#include "serveur_essai/endpoint_tresorerie.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"
#include "tableur/archive_zip.h"

// The co-operative's members as the firm's server holds them: those the devices pushed (and older rows
// of cooperative_membres, the device's columns without the local id).
namespace {

// "get_membres": the live members of the firm and branch, newest first, `limit` from `offset`,
// with the `total` as text; every other action keeps the empty list the path answered before.
ReponseHttp rapportCooperative(ServeurEssai& serveur, const RequeteHttp& r) {
  // Serves three actions sent on by epargneCreditCooperative: currencies, products and, when
  // neither matches, the recovery report. A type of "epargne" selects savings; any other value, or
  // none, means credit.
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString suc = r.valeur(QStringLiteral("id_suc"));
  const bool epargne = r.valeur(QStringLiteral("type")) == QLatin1String("epargne");
  return serveur.avecBase([&](ConnexionSqlite& b) {
    // Gives the name to read a table under, so that pushed rows are seen together with the table's
    // own. Every query below goes through it.
    const auto lus = [&b](const char* table) {
      return lignes_poussees_essai::enLigne(b, QString::fromLatin1(table));
    };
    QJsonArray data;
    if (action == QLatin1String("get_devises")) {
      // Rows with status '1' are left out. A NULL status is left out too, since NULL != '1' is not
      // true in SQL.
      for (const Row& l : b.rawQuery(
               QStringLiteral("SELECT DISTINCT devise FROM %1 WHERE idm=? AND id_suc=? AND status != '1'")
                   .arg(lus("cooperative_operations_membres")),
               {idm, suc}))
        data.append(QJsonObject::fromVariantMap(l));
      return reponseEssai::succes({{QStringLiteral("data"), data}});
    }
    const QString produits =
        epargne ? lus("cooperative_produits_epargne") : lus("cooperative_produits_credit");
    if (action == QLatin1String("get_produits")) {
      for (const Row& l : b.rawQuery(
               QStringLiteral("SELECT * FROM %1 WHERE idm=? AND id_suc=? AND status='0' ORDER BY produit")
                   .arg(produits),
               {idm, suc}))
        data.append(QJsonObject::fromVariantMap(l));
      return reponseEssai::succes({{QStringLiteral("data"), data}});
    }
    const QString iu = r.valeur(QStringLiteral("iu_produit"));
    QJsonObject reponse;
    // The contribution amount stays 0 for credit, for a savings report with no product chosen and
    // for an iu that matches nothing. In these cases the answer has no "produit" key either.
    double montant = 0;
    if (epargne && !iu.isEmpty()) {
      const Rows p = b.rawQuery(QStringLiteral("SELECT categorie, montant_cotisation FROM %1 WHERE iu=?")
                                    .arg(lus("cooperative_produits_epargne")),
                                {iu});
      if (!p.isEmpty()) {
        reponse.insert(QStringLiteral("produit"), QJsonObject::fromVariantMap(p.first()));
        montant = p.first().value(QStringLiteral("montant_cotisation")).toDouble();
      }
    }
    // The report takes a member's and a product's first row by rowid, which a view has not: its id
    // stands in.
    const auto parRang = [&lus](const char* table) {
      return QStringLiteral("(SELECT id AS rowid, * FROM \"%1\")").arg(lus(table));
    };
    // Members and credit products are wrapped so that they offer a rowid; operations are passed as
    // they are.
    const rapportRecouvrement::Tables t{parRang("cooperative_membres"), lus("cooperative_operations_membres"),
                                        parRang("cooperative_produits_credit")};
    // The calculation is not repeated here: lignesLocales, from the co-operative sector's own
    // code, runs over the server's tables, which t puts in place of the local ones. A change to
    // the report there changes this answer as well.
    for (const Row& l : rapportRecouvrement::lignesLocales(
             b, epargne ? rapportRecouvrement::kEpargne : rapportRecouvrement::kCredit,
             r.valeur(QStringLiteral("devise")), iu, idm, suc, montant, t))
      data.append(QJsonObject::fromVariantMap(l));
    reponse.insert(QStringLiteral("membres"), data);
    return reponseEssai::succes(reponse);
  });
}

ReponseHttp epargneCreditCooperative(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  // The operations handler sees every request first. When it returns a value the request ends
  // there, so an action it claims never reaches the tests below.
  if (auto operations = operationsCooperativeEssai(serveur, r)) return *operations;
  if (action == QLatin1String("get_devises") || action == QLatin1String("get_produits") ||
      action == QLatin1String("get_rapport_recouvrement"))
    return rapportCooperative(serveur, r);
  // The cash report's account filter.
  if (action == QLatin1String("get_comptes_tresorerie"))
    return reponseEssai::succes({{QStringLiteral("data"), serveur.avecBase([&](ConnexionSqlite& b) {
                                    return tresorerie_essai::listeComptesPaiement(
                                        b, r.valeur(QStringLiteral("idm")));
                                  })}});
  // An unknown action gets a success with an empty list, not a refusal.
  if (action != QLatin1String("get_membres"))
    return reponseEssai::succes({{QStringLiteral("data"), QJsonArray()}});
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString suc = r.valeur(QStringLiteral("id_suc"));
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("idm manquant"));
  // toInt reports failure on empty text as well, so limit and offset are both required and have no
  // default. Negative values are refused because SQLite reads a negative LIMIT as no limit; a
  // limit of 0 is accepted and gives an empty page with its total.
  bool okL = false, okO = false;
  const int limit = r.valeur(QStringLiteral("limit")).toInt(&okL);
  const int offset = r.valeur(QStringLiteral("offset")).toInt(&okO);
  if (!okL || !okO || limit < 0 || offset < 0)
    return reponseEssai::refus(QStringLiteral("Pagination invalide"));
  return serveur.avecBase([&](ConnexionSqlite& b) {
    const QString membres = lignes_poussees_essai::enLigne(b, QStringLiteral("cooperative_membres"));
    // The count uses the same filter as the page but no LIMIT: with 45 live members, limit 20 and
    // offset 40, the answer holds 5 rows and a total of "45". COUNT(*) yields a row even when
    // nothing matches, so n.first() below exists.
    const Rows n = b.rawQuery(
        QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE idm=? AND id_suc=? AND status='0'").arg(membres),
        {idm, suc});
    QJsonArray data;
    // Positive ids come before the others, and each group runs from the largest absolute value
    // down: ids 1, 2, -1, -2 come out as 2, 1, -2, -1. The order must be total and stable, or
    // pages would repeat or miss members.
    for (const Row& l : b.rawQuery(
             QStringLiteral("SELECT * FROM %1 WHERE idm=? AND id_suc=? AND status='0' ORDER BY id > 0 DESC, "
                            "ABS(id) DESC LIMIT ? OFFSET ?")
                 .arg(membres),
             {idm, suc, limit, offset}))
      data.append(QJsonObject::fromVariantMap(l));
    return reponseEssai::succes({{QStringLiteral("data"), data},
                                 {QStringLiteral("total"), n.first().value(QStringLiteral("n")).toString()}});
  });
}

// This list drives the SELECT of both member routes and the row a sync builds. A column added here
// must also exist in the table created by enregistrerCooperative.
const char* const kColonnesCooperative[] = {
    "nom",         "postnom", "prenom", "civilite",    "date_naissance", "telephone",
    "adresse",     "commune", "ville",  "type_membre", "piece_identite", "numero_piece",
    "date_entree", "sys",     "iu",     "status",      "image_name",     "idm",
    "id_suc"};

// The member columns the routes answer and keep, in the device's order.
QString colonnesMembresCooperative() {
  QStringList l;
  for (const char* c : kColonnesCooperative) l << QString::fromLatin1(c);
  return l.join(QStringLiteral(", "));
}

// Members by iu within the firm: counted new, changed or unchanged, then kept as the pushed row of
// that key, which every device's next reception carries.
ReponseHttp syncMembresCooperative(ServeurEssai& serveur, const RequeteHttp& r) {
  const QJsonDocument d = QJsonDocument::fromJson(r.champ(QStringLiteral("membres_epargne")).toUtf8());
  if (!d.isArray()) return reponseEssai::refus(QStringLiteral("Données invalides"));
  const QString idm = r.champ(QStringLiteral("idm"));
  int nouveaux = 0, modifies = 0, inchanges = 0;
  serveur.avecBase([&](ConnexionSqlite& b) {
    const QString membres = lignes_poussees_essai::enLigne(b, QStringLiteral("cooperative_membres"));
    // One batch, kept whole or not at all: sent again after a cut it finds its rows unchanged.
    dansTransaction(b, [&] {
      for (const QJsonValue& v : d.array()) {
        const QVariantMap m = v.toObject().toVariantMap();
        const QString iu = m.value(QStringLiteral("iu")).toString();
        // A member without iu has no key to be kept under. It is passed over and counted nowhere,
        // so the three counters can add up to less than the number sent.
        if (iu.isEmpty()) continue;
        // The row takes the listed columns only: extra fields are dropped, and missing ones are
        // entered as null values, not left out.
        Row ligne;
        for (const char* c : kColonnesCooperative)
          ligne.insert(QString::fromLatin1(c), m.value(QString::fromLatin1(c)));
        // A member that names no firm is the sender's; one of another firm is refused.
        const QString firme = ligne.value(QStringLiteral("idm")).toString().trimmed();
        if (firme.isEmpty())
          ligne.insert(QStringLiteral("idm"), idm);
        else if (firme != idm)
          throw ErreurMeruva(auto_sync_essai::kAutreEntreprise);
        // The SELECT returns exactly the columns ligne was filled with. The comparison below
        // depends on it, because one more column, such as an id, would make every member look
        // changed.
        const Rows avant = b.rawQuery(QStringLiteral("SELECT %1 FROM \"%2\" WHERE iu=? AND idm=?")
                                          .arg(colonnesMembresCooperative(), membres),
                                      {iu, idm});
        if (!avant.isEmpty() && avant.first() == ligne) {
          ++inchanges;
          continue;
        }
        // The conditional picks one of the two counters and ++ acts on that counter itself: no
        // earlier row means new, otherwise changed.
        ++(avant.isEmpty() ? nouveaux : modifies);
        lignes_poussees_essai::enregistrer(b, QStringLiteral("cooperative_membres"), idm,
                                           ligne.value(QStringLiteral("id_suc")).toString(), ligne);
      }
    });
  });
  return reponseEssai::succes(
      {{QStringLiteral("details"), QJsonObject{{QStringLiteral("nouveaux_inseres"), nouveaux},
                                               {QStringLiteral("existants_modifies"), modifies},
                                               {QStringLiteral("existants_inchanges"), inchanges}}}});
}

// The branch's members, those the routes kept first, then those the devices pushed as they came.
ReponseHttp recupererMembresCooperative(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString idm = r.champ(QStringLiteral("idm"));
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("idm manquant"));
  QJsonArray data;
  serveur.avecBase([&](ConnexionSqlite& b) {
    // Status is not filtered here, unlike get_membres: every member of the branch is returned with
    // its status. The expression id < 0 is 0 or 1, so rows with negative ids sort after the
    // others.
    for (const Row& l :
         b.rawQuery(QStringLiteral("SELECT %1 FROM \"%2\" WHERE idm=? AND id_suc=? ORDER BY id < 0, id")
                        .arg(colonnesMembresCooperative(),
                             lignes_poussees_essai::enLigne(b, QStringLiteral("cooperative_membres"))),
                    {idm, r.champ(QStringLiteral("id_suc"))}))
      data.append(QJsonObject::fromVariantMap(l));
  });
  return reponseEssai::succes({{QStringLiteral("data"), data}});
}

QString dossierPhotosCooperative(ServeurEssai& serveur) {
  // Creates the folder when it is absent and does nothing otherwise, so an export or a download
  // may be the first to ask for it.
  const QString d = QDir(serveur.dossier()).filePath(QStringLiteral("images_membres"));
  QDir().mkpath(d);
  return d;
}

// Accepts a name only if it is a single path component: "m1.jpg" passes, while "a/b.jpg",
// "C:x.jpg" and ".." do not. Export and download both rely on it before joining a name to the
// photo folder.
bool nomSimpleCooperative(const QString& n) {
  return !n.isEmpty() && n != QLatin1String("..") && n != QLatin1String(".") &&
         !n.contains(QLatin1Char('/')) && !n.contains(QLatin1Char('\\')) && !n.contains(QLatin1Char(':'));
}

// One archive per batch: its files kept with their digests, the batch recorded.
ReponseHttp exportPhotosCooperative(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString idm = r.champ(QStringLiteral("idm"));
  const QString suc = r.champ(QStringLiteral("id_suc"));
  // Points into r.fichiers, so it is valid only while the request lives. If several files carry
  // this field name, the last one is used.
  const FichierRecu* zip = nullptr;
  for (const FichierRecu& f : r.fichiers)
    if (f.champ == QLatin1String("images_zip")) zip = &f;
  if (!zip) return reponseEssai::refus(QStringLiteral("Archive manquante"));
  // Unreadable metadata becomes an empty array: the batch is still recorded, with 0 descriptions,
  // and no photo is kept.
  const QJsonArray meta = QJsonDocument::fromJson(r.champ(QStringLiteral("metadata")).toUtf8()).array();
  try {
    // The archive is opened before the folder is made or any row written, so an exception at this
    // step leaves nothing behind and its text becomes the refusal.
    const ArchiveZip archive(zip->contenu);
    const QString dossier = dossierPhotosCooperative(serveur);
    serveur.avecBase([&](ConnexionSqlite& b) {
      // Entries and descriptions are counted apart: an archive of 3 files described by 2 metadata
      // items is recorded as 3 and 2.
      b.insert(QStringLiteral("cooperative_lots_photos"),
               {{QStringLiteral("batch_index"), r.champ(QStringLiteral("batch_index"))},
                {QStringLiteral("fichiers"), archive.noms().size()},
                {QStringLiteral("descriptions"), meta.size()}});
      for (const QJsonValue& v : meta) {
        const QString nom = v.toObject().value(QStringLiteral("image_name")).toString();
        const auto octets = archive.lire(nom);
        // The metadata leads the loop. An item whose file is not in the archive is skipped without
        // stopping the batch, and an archive file no item describes is never kept.
        if (!nomSimpleCooperative(nom) || !octets) continue;
        QFile f(QDir(dossier).filePath(nom));
        if (f.open(QIODevice::WriteOnly)) f.write(*octets);
        // cooperative_photos has no unique key, so this delete is what keeps one row per firm and
        // image name. Sending m1.jpg again leaves a single row with the digest of the latest
        // bytes.
        b.execute(QStringLiteral("DELETE FROM cooperative_photos WHERE idm=? AND image_name=?"), {idm, nom});
        b.insert(
            QStringLiteral("cooperative_photos"),
            {{QStringLiteral("idm"), idm},
             {QStringLiteral("id_suc"), suc},
             {QStringLiteral("iu"), v.toObject().value(QStringLiteral("iu")).toString()},
             {QStringLiteral("image_name"), nom},
             {QStringLiteral("hash"),
              QString::fromLatin1(QCryptographicHash::hash(*octets, QCryptographicHash::Sha256).toHex())}});
      }
    });
  } catch (const std::exception& e) {
    return reponseEssai::refus(QString::fromUtf8(e.what()));
  }
  return reponseEssai::succes({{QStringLiteral("message"), QStringLiteral("Lot reçu")}});
}

ReponseHttp importPhotosCooperative(ServeurEssai& serveur, const RequeteHttp& r) {
  QJsonArray images;
  serveur.avecBase([&](ConnexionSqlite& b) {
    // Returns names and digests only; the bytes are fetched through the download route. Ordering
    // by rowid gives a steady list from one call to the next.
    for (const Row& l : b.rawQuery(QStringLiteral("SELECT iu, image_name, hash FROM cooperative_photos WHERE "
                                                  "idm=? AND id_suc=? ORDER BY rowid"),
                                   {r.champ(QStringLiteral("idm")), r.champ(QStringLiteral("id_suc"))}))
      images.append(QJsonObject::fromVariantMap(l));
  });
  return reponseEssai::succes({{QStringLiteral("images"), images}});
}

// The asked files as a ZIP; with the switch on, hostile entries and a folder entry come along.
ReponseHttp telechargerPhotosCooperative(ServeurEssai& serveur, const RequeteHttp& r) {
  const QJsonArray noms = QJsonDocument::fromJson(r.champ(QStringLiteral("images")).toUtf8()).array();
  const QString dossier = dossierPhotosCooperative(serveur);
  QList<QPair<QString, QByteArray>> entrees;
  for (const QJsonValue& v : noms) {
    const QString nom = v.toString();
    QFile f(QDir(dossier).filePath(nom));
    // The name is tested before the file is opened, as && stops at the first false. A name that is
    // refused or has no file is left out of the ZIP, so the caller may receive fewer files than it
    // asked for.
    if (nomSimpleCooperative(nom) && f.open(QIODevice::ReadOnly)) entrees.append({nom, f.readAll()});
  }
  // The switch is a row in cooperative_options, read at each request, so adding or deleting it
  // takes effect from the next download.
  const bool hostile = serveur.avecBase([](ConnexionSqlite& b) {
    return !b.rawQuery(QStringLiteral("SELECT 1 FROM cooperative_options WHERE cle='entrees_hostiles'"))
                .isEmpty();
  });
  // Each of these names would fail nomSimpleCooperative: a parent folder, a subfolder, a
  // backslash, a drive prefix and a folder entry. They are added after the real files and do not
  // pass through that test, so the receiver has to sort them out itself.
  if (hostile)
    for (const char* n : {"../x.jpg", "a/b.jpg", "..\\x.jpg", "C:x.jpg", "dossier/"})
      entrees.append({QString::fromLatin1(n), QByteArrayLiteral("hostile")});
  ReponseHttp rep = ReponseHttp::texte({});
  rep.corps = ecrireArchiveZip(entrees);
  rep.typeContenu = QByteArrayLiteral("application/zip");
  return rep;
}

// Savings and credit products, kept by iu within the firm, in the branch each row names.
const char* const kColonnesEpargneCoop[] = {"produit",
                                            "iu",
                                            "categorie",
                                            "pourcentage_dat",
                                            "pourcentage_retrait",
                                            "montant_cotisation",
                                            "devise",
                                            "frequence_interet",
                                            "date_debut",
                                            "sys",
                                            "idm",
                                            "id_suc",
                                            "status"};
// As with the savings columns above, the names must match the product table created at
// registration, since they go into the SELECT and into each pushed row.
const char* const kColonnesCreditCoop[] = {
    "produit", "iu",  "categorie", "taux",  "pourcentage_penalite", "mode_remboursement",
    "sys",     "idm", "id_suc",    "status"};

// Taking the array by reference lets the compiler deduce N, so lists of different lengths need no
// separate count that could go out of step.
template <size_t N>
QString colonnesProduitsCooperative(const char* const (&colonnes)[N]) {
  QStringList l;
  for (const char* c : colonnes) l << QString::fromLatin1(c);
  return l.join(QStringLiteral(", "));
}

// Each product the pushed row of its key, which every device's next reception carries, in the branch
// it names; a batch kept whole or not at all.
template <size_t N>
ReponseHttp syncProduitsCooperative(ServeurEssai& serveur, const RequeteHttp& r, const char* table,
                                    const char* champ, const char* const (&colonnes)[N]) {
  // champ is the form field holding the JSON array and table the destination; the two wrappers
  // further down pair them with their column list. Text that is not an array is refused before the
  // database is opened.
  const QJsonDocument d = QJsonDocument::fromJson(r.champ(QString::fromLatin1(champ)).toUtf8());
  if (!d.isArray()) return reponseEssai::refus(QStringLiteral("Données invalides"));
  const QString t = QString::fromLatin1(table);
  const QString idm = r.champ(QStringLiteral("idm"));
  serveur.avecBase([&](ConnexionSqlite& b) {
    dansTransaction(b, [&] {
      for (const QJsonValue& v : d.array()) {
        const QVariantMap m = v.toObject().toVariantMap();
        Row ligne;
        for (const char* c : colonnes) ligne.insert(QString::fromLatin1(c), m.value(QString::fromLatin1(c)));
        // A product that names no firm is the sender's; one of another firm is refused.
        const QString firme = ligne.value(QStringLiteral("idm")).toString().trimmed();
        if (firme.isEmpty())
          ligne.insert(QStringLiteral("idm"), idm);
        else if (firme != idm)
          throw ErreurMeruva(auto_sync_essai::kAutreEntreprise);
        // Unlike the members' sync, nothing is compared or counted: each product is written even
        // when identical, and the answer is a fixed message.
        lignes_poussees_essai::enregistrer(b, t, idm, ligne.value(QStringLiteral("id_suc")).toString(),
                                           ligne);
      }
    });
  });
  return reponseEssai::succes({{QStringLiteral("message"), QStringLiteral("Produits synchronisés")}});
}

// The branch's products, those the routes kept first, then those the devices pushed as they came.
template <size_t N>
ReponseHttp recupererProduitsCooperative(ServeurEssai& serveur, const RequeteHttp& r, const char* table,
                                         const char* const (&colonnes)[N]) {
  QJsonArray data;
  serveur.avecBase([&](ConnexionSqlite& b) {
    // The status is returned but not filtered, whereas get_produits keeps only '0'. A device can
    // therefore learn here that a product was removed.
    for (const Row& l :
         b.rawQuery(QStringLiteral("SELECT %1 FROM \"%2\" WHERE idm=? AND id_suc=? ORDER BY id < 0, id")
                        .arg(colonnesProduitsCooperative(colonnes),
                             lignes_poussees_essai::enLigne(b, QString::fromLatin1(table))),
                    {r.champ(QStringLiteral("idm")), r.champ(QStringLiteral("id_suc"))}))
      data.append(QJsonObject::fromVariantMap(l));
  });
  return reponseEssai::succes({{QStringLiteral("data"), data}});
}

ReponseHttp syncEpargneCoop(ServeurEssai& s, const RequeteHttp& r) {
  // The bank's products share the path.
  if (auto banque = banque_coop_essai::syncProduits(s, r, QStringLiteral("produits_epargne"))) return *banque;
  return syncProduitsCooperative(s, r, "cooperative_produits_epargne", "produits_epargne",
                                 kColonnesEpargneCoop);
}
ReponseHttp syncCreditCoop(ServeurEssai& s, const RequeteHttp& r) {
  // The bank is asked first; an empty optional means the request is not its own, and the
  // co-operative's table then takes it.
  if (auto banque = banque_coop_essai::syncProduits(s, r, QStringLiteral("produits_credit"))) return *banque;
  return syncProduitsCooperative(s, r, "cooperative_produits_credit", "produits_credit", kColonnesCreditCoop);
}
ReponseHttp recupererEpargneCoop(ServeurEssai& s, const RequeteHttp& r) {
  return recupererProduitsCooperative(s, r, "cooperative_produits_epargne", kColonnesEpargneCoop);
}
ReponseHttp recupererCreditCoop(ServeurEssai& s, const RequeteHttp& r) {
  // Same order as in the sync: the bank's answer wins when there is one, otherwise the
  // co-operative's credit products are read.
  if (auto banque = banque_coop_essai::recupererProduits(s, r, QStringLiteral("produits_credit")))
    return *banque;
  return recupererProduitsCooperative(s, r, "cooperative_produits_credit", kColonnesCreditCoop);
}
}  // namespace

void enregistrerCooperative(ServeurEssai& serveur) {
  // The tables come before the paths, so no handler can meet a missing one, and IF NOT EXISTS
  // keeps the rows of a base already in use. As declared here they have no id column: the id the
  // reading routes sort on comes from the source enLigne names.
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS cooperative_membres (nom TEXT, postnom TEXT, prenom TEXT, "
        "civilite TEXT, date_naissance TEXT, telephone TEXT, adresse TEXT, commune TEXT, ville "
        "TEXT, type_membre TEXT, piece_identite TEXT, numero_piece TEXT, date_entree TEXT, sys "
        "TEXT, iu TEXT, status TEXT, image_name TEXT, idm TEXT, id_suc TEXT)"));
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS cooperative_photos (idm TEXT, id_suc TEXT, iu TEXT, "
                       "image_name TEXT, hash TEXT)"));
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS cooperative_lots_photos (batch_index TEXT, fichiers "
                       "INTEGER, descriptions INTEGER)"));
    b.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS cooperative_options (cle TEXT)"));
    creerTableOperationsCooperative(b);
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS cooperative_produits_epargne (produit TEXT, iu TEXT, categorie TEXT, "
        "pourcentage_dat REAL, pourcentage_retrait REAL, montant_cotisation REAL, devise TEXT, "
        "frequence_interet TEXT, date_debut TEXT, sys TEXT, idm TEXT, id_suc TEXT, status TEXT)"));
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS cooperative_produits_credit (produit TEXT, iu TEXT, categorie TEXT, taux "
        "REAL, pourcentage_penalite REAL, mode_remboursement TEXT, sys TEXT, idm TEXT, id_suc TEXT, status "
        "TEXT)"));
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_epargne_credit_mobile.php"),
                   [&serveur](const RequeteHttp& r) { return epargneCreditCooperative(serveur, r); });
  // All these handlers share one signature, so a new path is one more line here and gets the same
  // exception handling as the others.
  const QList<QPair<const char*, ReponseHttp (*)(ServeurEssai&, const RequeteHttp&)>> chemins = {
      {"sync_membres.php", &syncMembresCooperative},
      {"recuperer_comptes_membres.php", &recupererMembresCooperative},
      {"sync_images_export.php", &exportPhotosCooperative},
      {"sync_images_import.php", &importPhotosCooperative},
      {"sync_images_download.php", &telechargerPhotosCooperative},
      {"sync_produits_epargne.php", &syncEpargneCoop},
      {"sync_produits_credit.php", &syncCreditCoop},
      {"recuperer_produits_epargne.php", &recupererEpargneCoop},
      {"recuperer_produits_credit.php", &recupererCreditCoop},
      {"sync_operationsFinances.php", &syncOperationsCooperative},
      {"recuperer_operations.php", &recupererOperationsCooperative}};
  for (const auto& [chemin, f] : chemins)
    serveur.endpoint(QStringLiteral("/meruva/mob/") + QLatin1String(chemin),
                     [&serveur, f](const RequeteHttp& r) {
                       // Any value the store refuses is a refusal, never a server error.
                       try {
                         return f(serveur, r);
                       } catch (const auto_sync_essai::RefusJuge&) {
                         // Catch clauses are tried in order, so this one stands before the general
                         // one to let a RefusJuge reach the server unchanged.
                         throw;
                       } catch (const std::exception& e) {
                         // The exception's own text becomes the refusal message the device
                         // receives, so wording chosen where it is thrown shows up there.
                         return reponseEssai::refus(QString::fromUtf8(e.what()));
                       }
                     });
}
