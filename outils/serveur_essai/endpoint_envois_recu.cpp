/*
 * Receives whole-table sends through one handler, driven by a list that ties each route to its
 * form field and table, and reads a sale's lines back for printing. A send goes through the firm
 * and array checks, then the check of each row's firm and branch, and only then to the recording,
 * whose rejected rows shape the answer. The branch check is also offered to other code through
 * envois_recu_essai, beside two readers that pass straight on to auto_sync_essai.
 */
#include "serveur_essai/endpoint_envois_recu.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QStringList>

#include "core/serveur_client.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoint_utilisateurs_base.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {
// The members point at string literals, so a copy of an entry stays valid for the life of the
// program.
struct EnvoiRecuEssai {
  const char* fichier;
  const char* champ;
  const char* table;
};

// The three names need not agree: sync_entrees.php reads the field "entrees" but files under
// entre_sorties, and sync_tables.php files under tbl.
constexpr EnvoiRecuEssai kEnvoisRecuEssai[] = {
    {"sync_produits1ok.php", "produits", "produits"},
    {"sync_ventes.php", "ventes", "ventes"},
    {"sync_entrees.php", "entrees", "entre_sorties"},
    {"sync_journaliers.php", "journaliers", "journaliers"},
    {"sync_tables.php", "tables", "tbl"},
    {"sync_serveurs.php", "serveurs", "serveurs"},
};

ReponseHttp reponseEnvoiRecuEssai(bool succes, const QString& message) {
  return ReponseHttp::json(
      QJsonObject{{QStringLiteral("status"), succes ? QStringLiteral("success") : QStringLiteral("error")},
                  {QStringLiteral("message"), message}});
}

// The row's branch, the sender's when the row names none.
QString brancheEnvoiEssai(const QJsonObject& ligne, const QString& idSuc) {
  const QString b = serveur::texte(ligne.value(QLatin1String("id_suc")));
  return b.isEmpty() ? idSuc : b;
}

// Why the sender may not file these rows: each row must be of the firm that sends it and of the
// branch it names, and a firm the stand-in knows must own that branch. Empty when they may.
QString refusExpediteurEssai(ConnexionSqlite& b, const QString& idm, const QString& idSuc,
                             const QJsonArray& lignes) {
  QStringList branches;
  for (const QJsonValue& v : lignes) {
    const QJsonObject ligne = v.toObject();
    const QString firme = serveur::texte(ligne.value(QLatin1String("idm")));
    // A row without an idm is taken as the sender's own; only a different firm is refused.
    if (!firme.isEmpty() && firme != idm) return auto_sync_essai::kAutreEntreprise;
    const QString branche = brancheEnvoiEssai(ligne, idSuc);
    // With a request from branch 3, a row naming no branch counts as 3 and passes, while a row
    // naming 4 refuses the whole batch. When the request names no branch, rows may name several,
    // and each is checked against the firm below.
    if (!idSuc.isEmpty() && branche != idSuc) return QStringLiteral("Ligne d'une autre succursale");
    if (!branches.contains(branche)) branches << branche;
  }
  return envois_recu_essai::refusSuccursale(b, idm, branches);
}

ReponseHttp recevoirEnvoiRecu(ServeurEssai& serveur, const EnvoiRecuEssai& e, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty()) return reponseEnvoiRecuEssai(false, QStringLiteral("Compte introuvable"));
  const QJsonDocument doc = QJsonDocument::fromJson(r.valeur(QString::fromLatin1(e.champ)).toUtf8());
  // An empty array gets past this test; only text that is not a JSON array is refused here.
  if (!doc.isArray()) return reponseEnvoiRecuEssai(false, QStringLiteral("Donnees invalides"));
  QString idSuc = r.valeur(QStringLiteral("idsuc"));
  // idsuc wins when both spellings are sent; id_suc is read only when it is empty.
  if (idSuc.isEmpty()) idSuc = r.valeur(QStringLiteral("id_suc"));
  const QString table = QString::fromLatin1(e.table);
  const QJsonArray lignes = doc.array();
  QJsonArray rejetes;
  QString refus;
  serveur.avecBase([&](ConnexionSqlite& b) {
    // The whole batch is judged before the first row is recorded, so one foreign row keeps its
    // neighbours from being written as well.
    refus = refusExpediteurEssai(b, idm, idSuc, lignes);
    if (refus.isEmpty()) rejetes = lignes_poussees_essai::recevoirTableEntiere(b, table, idm, idSuc, lignes);
  });
  // This second judgement depends on what the recording rejected, and is skipped when the sender
  // was already refused so that the first reason stays.
  if (refus.isEmpty()) refus = lignes_poussees_essai::refusDeLEnvoi(rejetes, lignes.size());
  if (!refus.isEmpty()) return reponseEnvoiRecuEssai(false, refus);
  // With 5 rows sent and 2 rejected, the message says 3 and the two are listed under "rejected".
  return ReponseHttp::json(QJsonObject{
      {QStringLiteral("status"), QStringLiteral("success")},
      {QStringLiteral("message"), QStringLiteral("%1 lignes recues").arg(lignes.size() - rejetes.size())},
      {QStringLiteral("rejected"), rejetes}});
}

ReponseHttp imprimerEncoreEssai(ConnexionSqlite& base, const RequeteHttp& r) {
  if (r.valeur(QStringLiteral("action")) == QLatin1String("get_facture_info"))
    return infoFactureEssai(base, r);
  if (r.valeur(QStringLiteral("action")) != QLatin1String("get_produits_facture"))
    return reponseEnvoiRecuEssai(false, QStringLiteral("Action inconnue"));
  QJsonArray produits;
  // The table expression goes in through arg, while the request's values are bound. The line total
  // is figured by SQL: qte 3 at pv 2.5 gives 7.5. An invoice with no matching line gives success
  // with an empty list, not a refusal.
  for (const Row& l :
       base.rawQuery(QStringLiteral("SELECT produit, qte, pv, qte * pv AS total, devise, remise, tva "
                                    "FROM %1 WHERE idm = ? AND id_suc = ? AND facture = ? "
                                    "AND status IN ('0', '5') ORDER BY id")
                         .arg(lignes_poussees_essai::enLigne(base, QStringLiteral("ventes_essai"))),
                     {r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("id_suc")),
                      r.valeur(QStringLiteral("facture"))}))
    produits.append(QJsonObject::fromVariantMap(l));
  return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                       {QStringLiteral("produits"), produits}});
}
}  // namespace

void enregistrerEnvoisRecu(ServeurEssai& serveur) {
  // Each handler holds its own copy of the entry, so one function serves all these routes.
  for (const EnvoiRecuEssai& e : kEnvoisRecuEssai)
    serveur.endpoint(
        QStringLiteral("/meruva/mob/") + QString::fromLatin1(e.fichier),
        [&serveur, e](const RequeteHttp& r) { return recevoirEnvoiRecu(serveur, e, r); },
        ServeurEssai::Lignes::ParLaRoute);
  serveur.endpoint(QStringLiteral("/meruva/mob/api_imprimer_encore.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& base) { return imprimerEncoreEssai(base, r); });
  });
}

namespace envois_recu_essai {
QString refusSuccursale(ConnexionSqlite& b, const QString& idm, const QStringList& succursales) {
  utilisateurs_essai::creerTables(b);
  // Both sides are compared as text, so an idm stored as the number 12 matches "12". A firm with
  // no row here is accepted whatever branches it names.
  if (b.rawQuery(QStringLiteral("SELECT 1 FROM entreprises WHERE CAST(idm AS TEXT) = ?"), {idm}).isEmpty())
    return {};
  QSet<QString> connues;
  for (const Row& s : b.rawQuery(
           QStringLiteral("SELECT CAST(idsuc AS TEXT) AS s FROM succursales WHERE CAST(idm AS TEXT) = ?"),
           {idm}))
    connues.insert(s.value(QStringLiteral("s")).toString());
  // One unknown branch is enough: a firm owning 1 and 2 is refused for the list 2, 7. An empty
  // list passes.
  for (const QString& s : succursales)
    if (!connues.contains(s)) return QStringLiteral("Succursale inconnue");
  return {};
}

int lignes(ServeurEssai& serveur, const QString& table) { return auto_sync_essai::lignes(serveur, table); }

std::optional<QJsonObject> ligne(ServeurEssai& serveur, const QString& table, const QString& iu) {
  return auto_sync_essai::ligne(serveur, table, iu);
}
}  // namespace envois_recu_essai
