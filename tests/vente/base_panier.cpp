/*
 * Gives the basket tests a database and a signed-in user, then short ways to fill and read it.
 * SetUp opens the base and keeps its handle in db, which the helpers for products, lots and lines
 * go through, so they work only after it. The rows they insert carry the same firm and branch, M1
 * and S1, as the preferences from which panier() takes its settings.
 */
#include "base_panier.h"

#include "core/database_service.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"

void BasePanier::SetUp() {
  TestDonnees::SetUp();
  ouvrirBasePrete();
  db = attendre(DatabaseService::instance().database());
  DatabaseService::viderCacheColonnes();
  reglerPreferences({"idm=M1", "idsuc=S1", "id=42", "nom=Amani", "email=amani@exemple.cd"});
}

void BasePanier::TearDown() { TestDonnees::TearDown(); }

// The other prices follow from pv: at the default of 100 the row gets a pa of 60 and a prix_gros
// of 1000. The result of the insert is returned for use as the id that ligneProduit and lignes
// search by.
qint64 BasePanier::produit(const QString& barcode, double qte, const QString& nature, double pv,
                           const QString& devise) {
  return db->insert(QStringLiteral("produits"), {{"produit", QStringLiteral("Article ") + barcode},
                                                 {"barcode", barcode},
                                                 {"pa", pv * 0.6},
                                                 {"pv", pv},
                                                 {"prix_gros", pv * 10},
                                                 {"qte", qte},
                                                 {"tva", 16.0},
                                                 {"remise", 2.0},
                                                 {"qte_par_gros", 12.0},
                                                 {"nature", nature},
                                                 {"devise", devise},
                                                 {"idm", "M1"},
                                                 {"id_suc", "S1"},
                                                 {"status", "0"}});
}

// An unknown id gives an empty row, not a failure, so a test that needs the product has to check
// for it.
Row BasePanier::ligneProduit(qint64 id) {
  const Rows r = db->rawQuery(QStringLiteral("SELECT * FROM produits WHERE id = ?"), {id});
  return r.isEmpty() ? Row() : r.first();
}

// The lot is tied to its product by barcode, which also fills the produit column; the "Article "
// name given by produit() is not used here.
void BasePanier::lot(const QString& barcode, const QString& numero, const QString& expiration, double qte) {
  semis(db).insert(QStringLiteral("entre_sorties"), {{"produit", barcode},
                                                     {"operation", "Entree"},
                                                     {"qte", qte},
                                                     {"date_operation", "2024-01-02"},
                                                     {"status", "0"},
                                                     {"etat", "ok"},
                                                     {"barcode", barcode},
                                                     {"idm", "M1"},
                                                     {"id_suc", "S1"},
                                                     {"numero_lot", numero},
                                                     {"date_expiration", expiration},
                                                     {"user", "test"}});
}

Rows BasePanier::lignes(qint64 idProduit) {
  return db->rawQuery(QStringLiteral("SELECT * FROM ventes WHERE id_produit = ? ORDER BY id"), {idProduit});
}

// The query must give at least one row, as a COUNT does: first() on an empty result is not
// allowed.
int BasePanier::compte(const QString& sql, const QVariantList& args) {
  return db->rawQuery(sql, args).first().first().toInt();
}

// enLigne is set after the preferences are read, so the argument wins over whatever they hold.
std::shared_ptr<PanierVentes> BasePanier::panier(bool enLigne) {
  ReglagesVentes r = ReglagesVentes::depuisPreferences();
  r.enLigne = enLigne;
  return std::make_shared<PanierVentes>(r);
}
