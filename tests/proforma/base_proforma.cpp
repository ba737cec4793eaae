#include "base_proforma.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QWidget>

#include "core/database_service.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "support/ecran_essai.h"
#include "support/page_pdf.h"
#include "support/semis_essai.h"
#include "sync/auto_sync_service.h"

QString texteDessine(QWidget* w) {
  QBuffer tampon;
  tampon.open(QIODevice::WriteOnly);
  {
    QPdfWriter pdf(&tampon);
    pdf.setResolution(72);
    pdf.setPageSize(QPageSize(QSizeF(w->size()), QPageSize::Point));
    pdf.setPageMargins({});
    QPainter p(&pdf);
    w->render(&p);
  }
  return textePdf(tampon.data(), BlancsPdf::Otes);
}

void BaseProforma::SetUp() {
  TestServeurEssai::SetUp();
  ouvrirBasePrete();
  db = attendre(DatabaseService::instance().database());
  reglerPreferences(
      {"idm=M1", "idsuc=S1", "id=42", "nom=Amani", "email=amani@exemple.cd", "internet_only=non"});
}

void BaseProforma::TearDown() { TestServeurEssai::TearDown(); }

qint64 BaseProforma::produit(const QString& nom, double pv, double tva, const QString& devise,
                             const QString& nature) {
  return db->insert(QStringLiteral("produits"), {{"produit", nom},
                                                 {"barcode", QStringLiteral("B-") + nom},
                                                 {"pa", pv / 2},
                                                 {"pv", pv},
                                                 {"qte", 7.0},
                                                 {"tva", tva},
                                                 {"nature", nature},
                                                 {"devise", devise},
                                                 {"id_categorie", "C1"},
                                                 {"idm", "M1"},
                                                 {"id_suc", "S1"},
                                                 {"status", "0"}});
}

qint64 BaseProforma::ligne(qint64 idProduit, double qte, const QString& facture, const QString& idSuc,
                           double pv) {
  return semis(db).insert(QStringLiteral("proforma"), {{"produit", "Ligne"},
                                                       {"id_produit", QString::number(idProduit)},
                                                       {"qte", qte},
                                                       {"pv", pv},
                                                       {"tot_pv", qte * pv},
                                                       {"facture", facture},
                                                       {"status", "3"},
                                                       {"idm", "M1"},
                                                       {"id_suc", idSuc},
                                                       {"devise", "USD"}});
}

Rows BaseProforma::lignes(const QString& where, const QVariantList& args) {
  return db->rawQuery(
      QStringLiteral("SELECT * FROM proforma WHERE ") + where + QStringLiteral(" ORDER BY id"), args);
}

void BaseProforma::enLigne() {
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
}
