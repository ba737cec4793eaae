#include "produits/creation_produit.h"

#include <QDate>
#include <QJsonDocument>
#include <QSet>

#include "core/categories_produits.h"
#include "core/database_service.h"
#include "core/ecrivain_json.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/preferences_store.h"
#include "core/reponse_api.h"
#include "stock/stock_service.h"

namespace creationProduit {
namespace {
void journal(const QString& ligne) { qInfo().noquote() << ligne; }

// A refusal of this screen or of the server reads "Exception: " and its message.
ErreurMeruva refus(const QString& message) { return ErreurMeruva(QStringLiteral("Exception: ") + message); }

// Built outside the coroutines: GCC 12 cannot compile a QStringLiteral in a braced list inside one.
ChampsFormulaire champ(const char* cle, const QString& valeur) {
  return {{QString::fromLatin1(cle), valeur}};
}
}  // namespace
}  // namespace creationProduit

namespace {
ChampsFormulaire champsVerification(const Row& ligne, const ContexteCreation& c) {
  return creationProduit::champ("produit", ligne.value(QStringLiteral("produit")).toString()) +
         creationProduit::champ("barcode", ligne.value(QStringLiteral("barcode")).toString()) +
         creationProduit::champ("idm", c.idm) + creationProduit::champ("id_suc", c.idsuc);
}

// The restoration's whole event, as the local one writes it: the form's name and prices, and its entry.
ChampsFormulaire champsRestauration(qint64 id, const Row& ligne, const ContexteCreation& c,
                                    const IdentifiantsEntree& ids) {
  ChampsFormulaire f = creationProduit::champ("id", QString::number(id)) +
                       creationProduit::champ("idm", c.idm) + creationProduit::champ("id_suc", c.idsuc) +
                       creationProduit::champ("data", CreationProduit::json(ligne, {"produit", "pa", "pv"}));
  if (ligne.value(QStringLiteral("qte")).toDouble() > 0) {
    Row m = CreationProduit::entreeStock(ligne, id, c, ids);
    m.insert(QStringLiteral("motif"), CreationProduit::kMotifRestauration);
    f += creationProduit::champ(
        "mouvement", CreationProduit::json(m, CreationProduit::colonnesMouvement() + QStringList{"motif"}));
  }
  return f;
}

QString mouvementJson(const Row& ligne, const QString& idProduit, const ContexteCreation& c,
                      const IdentifiantsEntree& ids, const QStringList& ordre) {
  Row m = CreationProduit::entreeStock(ligne, 0, c, ids);
  m.insert(QStringLiteral("id_produit"), idProduit);
  return CreationProduit::json(m, ordre);
}

ChampsFormulaire champsMouvement(const Row& ligne, const QString& idProduit, const ContexteCreation& c,
                                 const IdentifiantsEntree& ids) {
  return creationProduit::champ(
      "data", mouvementJson(ligne, idProduit, c, ids, CreationProduit::colonnesMouvement()));
}

ChampsFormulaire champsAjout(const Row& ligne, const ContexteCreation& c, const IdentifiantsEntree& ids) {
  // Under its key, the server keeps the product once, as a row every device receives.
  Row produit = ligne;
  produit.insert(QStringLiteral("iu"), ids.iuProduit);
  ChampsFormulaire f = creationProduit::champ(
      "data", CreationProduit::json(produit, CreationProduit::colonnesCreation() + QStringList{"iu"}));
  if (ligne.value(QStringLiteral("qte")).toDouble() > 0)
    f += creationProduit::champ(
        "mouvement", mouvementJson(ligne, QString(), c, ids, CreationProduit::colonnesMouvementCourt()));
  return f;
}

}  // namespace

ContexteCreation ContexteCreation::courant() {
  auto& p = PreferencesStore::instance();
  ContexteCreation c;
  c.idm = p.texte(QStringLiteral("idm"));
  c.idsuc = p.texte(QStringLiteral("idsuc"));
  c.nom = p.texte(QStringLiteral("nom"));
  c.email = p.texte(QStringLiteral("email"));
  c.idUtilisateur = p.texte(QStringLiteral("id"));
  c.devise = p.texte(QStringLiteral("devise"));
  c.venteGros = p.texte(QStringLiteral("vente_gros_detail")) == QLatin1String("oui");
  c.parrainage = p.texte(QStringLiteral("fidelite_reseau_active")) == QLatin1String("oui");
  c.enLigne = p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");
  return c;
}

IdentifiantsEntree IdentifiantsEntree::nouveaux(const ContexteCreation& c, const QDateTime& maintenant) {
  IdentifiantsEntree ids;
  ids.numeroFacture = newIu(c.idUtilisateur);
  ids.iu = newIu(c.idUtilisateur);
  ids.iuProduit = newIu(c.idUtilisateur);
  ids.num = QStringLiteral("EL") + c.idUtilisateur + QString::number(maintenant.toMSecsSinceEpoch());
  ids.date = maintenant.date().toString(formatsDate::kJourStocke);
  return ids;
}

int CreationProduit::_calculateEAN13Checksum(const QString& texte) {
  int somme = 0;
  for (int i = 0; i < 12 && i < texte.size(); ++i) somme += texte.at(i).digitValue() * (i % 2 ? 3 : 1);
  return (10 - somme % 10) % 10;
}

QString CreationProduit::_generateValidEAN13(const QString& idm) {
  qint64 douze = (QStringLiteral("5") + horloge::maintenant().toString(formatsDate::kHorodatageCourt))
                     .left(12)
                     .toLongLong();
  const auto code = [](qint64 d) {
    const QString base = QStringLiteral("%1").arg(d, 12, 10, QLatin1Char('0'));
    return base + QString::number(_calculateEAN13Checksum(base));
  };
  auto& db = DatabaseService::instance();
  // The codes already taken from this second on, read once through the (idm, status, barcode) index.
  constexpr qint64 kFenetre = 100000;
  QSet<QString> pris;
  for (const Row& r :
       db.rawQuery(QStringLiteral("SELECT barcode FROM produits WHERE idm = ? AND status IN (0, 1) AND "
                                  "barcode >= ? AND barcode < ?"),
                   {idm, code(douze), code(douze + kFenetre)}))
    pris.insert(r.value(QStringLiteral("barcode")).toString());
  for (const qint64 debut = douze;; ++douze) {
    const QString c = code(douze);
    if (douze - debut < kFenetre
            ? !pris.contains(c)
            : db.rawQuery(QStringLiteral("SELECT 1 FROM produits WHERE idm = ? AND barcode = ? "
                                         "LIMIT 1"),
                          {idm, c})
                  .isEmpty())
      return c;
  }
}

const QStringList& CreationProduit::colonnesCreation() {
  static const QStringList c{QStringLiteral("produit"),
                             QStringLiteral("pa"),
                             QStringLiteral("pv"),
                             QStringLiteral("prix_gros"),
                             QStringLiteral("remise"),
                             QStringLiteral("tva"),
                             QStringLiteral("id_categorie"),
                             QStringLiteral("qte"),
                             QStringLiteral("idm"),
                             QStringLiteral("id_suc"),
                             QStringLiteral("barcode"),
                             QStringLiteral("tot_pa"),
                             QStringLiteral("tot_pv"),
                             QStringLiteral("stoc_risque"),
                             QStringLiteral("nature"),
                             QStringLiteral("emplacement"),
                             QStringLiteral("fournisseur"),
                             QStringLiteral("dateexp"),
                             QStringLiteral("point"),
                             QStringLiteral("point_acheteur"),
                             QStringLiteral("point_parrain1"),
                             QStringLiteral("point_parrain2"),
                             QStringLiteral("devise"),
                             QStringLiteral("unite_base"),
                             QStringLiteral("unite_gros"),
                             QStringLiteral("qte_par_gros"),
                             QStringLiteral("status"),
                             QStringLiteral("etat")};
  return c;
}

const QStringList& CreationProduit::colonnesMouvement() {
  static const QStringList c{QStringLiteral("produit"),
                             QStringLiteral("id_produit"),
                             QStringLiteral("qte"),
                             QStringLiteral("user"),
                             QStringLiteral("date_operation"),
                             QStringLiteral("pa"),
                             QStringLiteral("pv"),
                             QStringLiteral("num"),
                             QStringLiteral("destination"),
                             QStringLiteral("barcode"),
                             QStringLiteral("id_user"),
                             QStringLiteral("iu"),
                             QStringLiteral("idm"),
                             QStringLiteral("id_suc"),
                             QStringLiteral("qte_par_gros"),
                             QStringLiteral("numero_facture"),
                             QStringLiteral("status"),
                             QStringLiteral("etat"),
                             QStringLiteral("fournisseur")};
  return c;
}

const QStringList& CreationProduit::colonnesMouvementCourt() {
  static const QStringList c{
      QStringLiteral("qte"),        QStringLiteral("user"),         QStringLiteral("date_operation"),
      QStringLiteral("num"),        QStringLiteral("destination"),  QStringLiteral("id_user"),
      QStringLiteral("iu"),         QStringLiteral("qte_par_gros"), QStringLiteral("numero_facture"),
      QStringLiteral("fournisseur")};
  return c;
}

QString CreationProduit::idCategorieLocale(const QString& nom, const QString& idm) {
  const Rows r = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT id_enligne FROM categories WHERE categorie = ? AND idm = ? AND ") +
          categoriesProduits::kVivante + QStringLiteral(" LIMIT 1"),
      {nom, idm});
  if (r.isEmpty() || r.first().value(QStringLiteral("id_enligne")).isNull()) return nom;
  return r.first().value(QStringLiteral("id_enligne")).toString();
}

Row CreationProduit::ligneCreation(const SaisieProduit& s, const QString& barcode, const QString& idCategorie,
                                   const ContexteCreation& c) {
  bool entier = false;
  const int stocRisque = s.stocRisque.trimmed().toInt(&entier);
  const QString devise = !s.devise.isEmpty()   ? s.devise
                         : !c.devise.isEmpty() ? c.devise
                                               : QStringLiteral("FC");
  const QString uniteBase = !s.uniteBase.isEmpty() ? s.uniteBase
                            : c.venteGros          ? QStringLiteral("pièce")
                                                   : QString();
  const QString uniteGros = !s.uniteGros.isEmpty() ? s.uniteGros
                            : c.venteGros          ? QStringLiteral("1")
                                                   : QString();
  return {{QStringLiteral("produit"), s.produit},
          {QStringLiteral("pa"), s.pa},
          {QStringLiteral("pv"), s.pv},
          {QStringLiteral("prix_gros"), s.prixGros},
          {QStringLiteral("remise"), s.remise},
          {QStringLiteral("tva"), s.tva},
          {QStringLiteral("id_categorie"), idCategorie},
          {QStringLiteral("qte"), s.qte},
          {QStringLiteral("idm"), c.idm},
          {QStringLiteral("id_suc"), c.idsuc},
          {QStringLiteral("barcode"), barcode},
          {QStringLiteral("tot_pa"), s.pa * s.qte},
          {QStringLiteral("tot_pv"), s.pv * s.qte},
          {QStringLiteral("stoc_risque"), entier ? stocRisque : 0},
          {QStringLiteral("nature"), s.nature},
          {QStringLiteral("emplacement"), s.emplacement},
          {QStringLiteral("fournisseur"), s.fournisseur},
          {QStringLiteral("dateexp"), s.dateexp},
          {QStringLiteral("point"), c.parrainage ? 0.0 : s.point},
          {QStringLiteral("point_acheteur"), c.parrainage ? s.pointAcheteur : s.point},
          {QStringLiteral("point_parrain1"), c.parrainage ? s.pointParrain1 : 0.0},
          {QStringLiteral("point_parrain2"), c.parrainage ? s.pointParrain2 : 0.0},
          {QStringLiteral("devise"), devise},
          {QStringLiteral("unite_base"), uniteBase},
          {QStringLiteral("unite_gros"), uniteGros},
          {QStringLiteral("qte_par_gros"), s.qteParGros},
          {QStringLiteral("status"), QStringLiteral("0")},
          {QStringLiteral("etat"), QStringLiteral("no")}};
}

Row CreationProduit::entreeStock(const Row& ligne, qint64 idProduit, const ContexteCreation& c,
                                 const IdentifiantsEntree& ids) {
  return {{QStringLiteral("produit"), ligne.value(QStringLiteral("produit"))},
          {QStringLiteral("id_produit"), idProduit},
          {QStringLiteral("operation"), QStringLiteral("Entree")},
          {QStringLiteral("qte"), ligne.value(QStringLiteral("qte"))},
          {QStringLiteral("user"), c.nom},
          {QStringLiteral("date_operation"), ids.date},
          {QStringLiteral("pa"), ligne.value(QStringLiteral("pa"))},
          {QStringLiteral("pv"), ligne.value(QStringLiteral("pv"))},
          {QStringLiteral("provenance"), QStringLiteral("stock")},
          {QStringLiteral("num"), ids.num},
          {QStringLiteral("destination"), c.idsuc},
          {QStringLiteral("barcode"), ligne.value(QStringLiteral("barcode"))},
          {QStringLiteral("status"), QStringLiteral("0")},
          {QStringLiteral("id_user"), c.email},
          {QStringLiteral("iu"), ids.iu},
          {QStringLiteral("idm"), c.idm},
          {QStringLiteral("id_suc"), c.idsuc},
          {QStringLiteral("type_entree"), QString()},
          {QStringLiteral("qte_gros"), 0},
          {QStringLiteral("qte_detail"), 0},
          {QStringLiteral("qte_par_gros"), ligne.value(QStringLiteral("qte_par_gros"))},
          {QStringLiteral("numero_facture"), ids.numeroFacture},
          {QStringLiteral("etat"), QStringLiteral("no")},
          {QStringLiteral("fournisseur"), ligne.value(QStringLiteral("fournisseur"))}};
}

QString CreationProduit::json(const Row& valeurs, const QStringList& ordre) {
  EcrivainJson e;
  e.debutObjet();
  for (const QString& cle : ordre) e.membre(cle, valeurs.value(cle));
  e.finObjet();
  return QString::fromUtf8(e.texte());
}

std::optional<ProduitSupprime> CreationProduit::supprimeLocal(const QString& barcode,
                                                              const ContexteCreation& c) {
  const Rows r = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT id, produit, qte FROM produits WHERE idm = ? AND id_suc = ? AND barcode = ? AND "
                     "status = 1 LIMIT 1"),
      {c.idm, c.idsuc, barcode});
  if (r.isEmpty()) return std::nullopt;
  return ProduitSupprime{r.first().value(QStringLiteral("id")).toLongLong(),
                         r.first().value(QStringLiteral("produit")).toString()};
}

qint64 CreationProduit::creerLocal(const Row& ligne, const ContexteCreation& c, const IdentifiantsEntree& ids,
                                   const QList<ChargeRevient>& charges) {
  creationProduit::journal(QStringLiteral("📁 Insertion locale (SQLite)"));
  auto& db = DatabaseService::instance();
  if (!db.rawQuery(
             QStringLiteral(
                 "SELECT 1 FROM produits WHERE idm = ? AND id_suc = ? AND produit = ? COLLATE NOCASE AND "
                 "status = 0 LIMIT 1"),
             {c.idm, c.idsuc, ligne.value(QStringLiteral("produit"))})
           .isEmpty())
    throw creationProduit::refus(QStringLiteral("Produit déjà existant"));
  if (!db.rawQuery(QStringLiteral("SELECT 1 FROM produits WHERE idm = ? AND id_suc = ? AND status = 0 AND "
                                  "barcode = ? LIMIT 1"),
                   {c.idm, c.idsuc, ligne.value(QStringLiteral("barcode"))})
           .isEmpty())
    throw creationProduit::refus(QStringLiteral("Code-barres déjà utilisé"));
  const qint64 id = db.transaction([&](Executor& t) {
    const qint64 nouveau = t.insert(CreationProduit::kTableProduits, ligne, Conflit::Replace);
    if (ligne.value(QStringLiteral("qte")).toDouble() > 0)
      StockService::insererMouvement(t, entreeStock(ligne, nouveau, c, ids), Conflit::Replace);
    if (!charges.isEmpty())
      CoutRevientService::enregistrerDans(t, ligne.value(QStringLiteral("barcode")), charges);
    return nouveau;
  });
  return id;
}

void CreationProduit::restaurerLocal(qint64 id, const Row& ligne, const ContexteCreation& c,
                                     const IdentifiantsEntree& ids, const QList<ChargeRevient>& charges) {
  const QVariant barcode = ligne.value(QStringLiteral("barcode"));
  DatabaseService::instance().transaction([&](Executor& t) {
    t.rawUpdate(QStringLiteral(
                    "UPDATE produits SET status = 0, etat = 'no', produit = ?, pa = ?, pv = ? WHERE id = ?"),
                {ligne.value(QStringLiteral("produit")), ligne.value(QStringLiteral("pa")),
                 ligne.value(QStringLiteral("pv")), id});
    if (ligne.value(QStringLiteral("qte")).toDouble() > 0) {
      StockService::ensureReportInitial(t, barcode, c.idsuc, c.idm);
      Row entree = entreeStock(ligne, id, c, ids);
      entree.insert(QStringLiteral("motif"), CreationProduit::kMotifRestauration);
      StockService::insererMouvement(t, entree, Conflit::Replace);
    }
    StockService::recomputeProduit(t, barcode, c.idsuc, c.idm);
    if (!charges.isEmpty()) CoutRevientService::enregistrerDans(t, barcode, charges);
  });
}

QCoro::Task<QJsonObject> CreationProduit::appelerLeServeur(QString action, ChampsFormulaire champs) {
  QStringList noms;
  for (const auto& c : champs) noms << c.first;
  // Field names only: the firm id is these endpoints' only credential.
  creationProduit::journal(QStringLiteral("📡 API call: ") + action + QStringLiteral(" avec body=") +
                           noms.join(QLatin1Char(',')));
  champs.prepend(qMakePair(QStringLiteral("action"), action));
  ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(
      QStringLiteral("/meruva/mob/api_ajout_produit.php"), champs, horloge::delaiMs(kDelaiApiMs));
  creationProduit::journal(QStringLiteral("📡 Réponse brute (") + QString::number(rep.statutHttp) +
                           QStringLiteral(")"));
  co_return reponseApi::exiger(rep, QStringLiteral("Exception: "));
}

QCoro::Task<std::optional<ProduitSupprime>> CreationProduit::supprimeEnLigne(Row ligne, ContexteCreation c) {
  std::optional<ProduitSupprime> resultat;
  try {
    const QJsonObject rep =
        co_await appelerLeServeur(QStringLiteral("check_product_exists"), champsVerification(ligne, c));
    const QJsonValue s = rep.value(QStringLiteral("supprime"));
    if (s.isObject()) {
      const QJsonObject o = s.toObject();
      resultat = ProduitSupprime{serveur::texte(o.value(QStringLiteral("id"))).toLongLong(),
                                 serveur::texte(o.value(QStringLiteral("produit")))};
    }
  } catch (const std::exception& e) {
    creationProduit::journal(QStringLiteral("❌ check_product_exists: ") + texteErreur(e));
  }
  co_return resultat;
}

QCoro::Task<> CreationProduit::restaurerEnLigne(qint64 id, Row ligne, ContexteCreation c,
                                                IdentifiantsEntree ids, QList<ChargeRevient> charges) {
  const QJsonObject rep =
      co_await appelerLeServeur(QStringLiteral("restore_product"), champsRestauration(id, ligne, c, ids));
  // A server that records no entry with the restoration takes it on its own.
  if (ligne.value(QStringLiteral("qte")).toDouble() > 0 &&
      serveur::texte(rep.value(QStringLiteral("mouvement"))) != QLatin1String("1"))
    co_await appelerLeServeur(QStringLiteral("add_mouvement"),
                              champsMouvement(ligne, QString::number(id), c, ids));
  if (!charges.isEmpty())
    co_await CoutRevientService::enregistrer(ligne.value(QStringLiteral("barcode")), charges);
}

QCoro::Task<QString> CreationProduit::creerEnLigne(Row ligne, ContexteCreation c, IdentifiantsEntree ids,
                                                   QList<ChargeRevient> charges) {
  const QJsonObject rep =
      co_await appelerLeServeur(QStringLiteral("add_product"), champsAjout(ligne, c, ids));
  const QString id = serveur::texte(rep.value(QStringLiteral("id")));
  creationProduit::journal(QStringLiteral("✅ Produit ajouté en ligne, ID = ") + id);
  // The product exists from here on: the cost lines follow it even when the entry fails.
  if (!charges.isEmpty())
    co_await CoutRevientService::enregistrer(ligne.value(QStringLiteral("barcode")), charges);
  const QString mouvement = serveur::texte(rep.value(QStringLiteral("mouvement")));
  if (ligne.value(QStringLiteral("qte")).toDouble() > 0 && mouvement != QLatin1String("1")) {
    co_await appelerLeServeur(QStringLiteral("add_mouvement"), champsMouvement(ligne, id, c, ids));
    creationProduit::journal(QStringLiteral("✅ Mouvement initial ajouté en ligne"));
  }
  co_return id;
}
