#include "proforma/facture_proforma.h"

#include <QJsonArray>
#include <QJsonObject>
#include <tuple>

#include "core/database_service.h"
#include "core/executor.h"
#include "core/lecteur_nombre.h"
#include "core/serveur_client.h"
#include "proforma/panier_proforma.h"

namespace factureProforma {

QCoro::Task<FactureProforma> _loadProformaFacture(QString numero, QString idm, QString idSuc, bool enLigne) {
  FactureProforma f;
  if (enLigne) {
    const ChampsFormulaire champs{
        {QStringLiteral("idm"), idm}, {QStringLiteral("id_suc"), idSuc}, {QStringLiteral("facture"), numero}};
    const QJsonValue v =
        co_await proformaApi::appelerLeServeur(QStringLiteral("get_proforma_facture"), champs);
    const QJsonObject o = v.toObject();
    for (const QJsonValue& e : o.value(QStringLiteral("data")).toArray()) {
      const QJsonObject l = e.toObject();
      f.lignes << LigneDocumentProforma{
          serveur::texte(l.value(QStringLiteral("nature"))),
          serveur::texte(l.value(QStringLiteral("produit"))),
          lecteurNombre::valeur(l.value(QLatin1String("qte")).toVariant()).value_or(0),
          lecteurNombre::valeur(l.value(QLatin1String("pv")).toVariant()).value_or(0),
          lecteurNombre::valeur(l.value(QLatin1String("total")).toVariant()).value_or(0),
          lecteurNombre::valeur(l.value(QLatin1String("remise")).toVariant()).value_or(0),
          lecteurNombre::valeur(l.value(QLatin1String("tva")).toVariant()).value_or(0),
          serveur::texte(l.value(QStringLiteral("devise")))};
    }
    f.totalRemise = lecteurNombre::valeur(o.value(QStringLiteral("totalRemise"))).value_or(0);
    f.totalTva = lecteurNombre::valeur(o.value(QStringLiteral("totalTva"))).value_or(0);
    co_return f;
  }
  Executor* db = co_await DatabaseService::instance().database();
  bool avecDevise = false;
  for (const Row& c : db->rawQuery(QStringLiteral("PRAGMA table_info(proforma)")))
    avecDevise =
        avecDevise ||
        c.value(QStringLiteral("name")).toString().compare(QLatin1String("devise"), Qt::CaseInsensitive) == 0;
  const QVariantList args{numero, idm, idSuc};
  const QString ou = QStringLiteral(" FROM proforma WHERE facture = ? AND idm = ? AND id_suc = ?");
  const QString devise = avecDevise ? QStringLiteral("COALESCE(devise, '')") : QStringLiteral("''");
  for (const Row& l :
       db->rawQuery(QStringLiteral("SELECT produit, qte, pv, qte * pv AS total, remise, tva, nature, ") +
                        devise + QStringLiteral(" AS devise") + ou + QStringLiteral(" ORDER BY id"),
                    args)) {
    f.lignes << LigneDocumentProforma{l.value(QStringLiteral("nature")).toString(),
                                      l.value(QStringLiteral("produit")).toString(),
                                      lecteurNombre::champ(l, "qte"),
                                      lecteurNombre::champ(l, "pv"),
                                      lecteurNombre::champ(l, "total"),
                                      lecteurNombre::champ(l, "remise"),
                                      lecteurNombre::champ(l, "tva"),
                                      l.value(QStringLiteral("devise")).toString()};
  }
  std::tie(f.totalRemise, f.totalTva) = proformaApi::remiseEtTva(*db, numero, idm, idSuc);
  co_return f;
}

}  // namespace factureProforma
