/*
 * Reads and writes the tax labels, and reads the services and currencies offered with them. The
 * label and service loads choose their path from c.enLigne: online they post form fields and turn
 * the reply's "data" array into rows, otherwise they wait for the local database and query it.
 * Both paths give Rows, so callers need not know which one ran. Writes split the same way, through
 * champsLibelle or ecrireLibelle.
 */
#include "secteurs/taxes/libelles_taxes_donnees.h"

#include <QDebug>
#include <QJsonArray>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"

namespace libellesTaxesDonnees {
namespace {
// A "data" that is absent or not an array gives no rows; an element that is not an object becomes
// an empty row.
Rows lignesJson(const QJsonValue& data) {
  Rows lignes;
  for (const QJsonValue& v : data.toArray()) lignes << v.toObject().toVariantMap();
  return lignes;
}

ChampsFormulaire champs(const ContexteTaxes& c,
                        std::initializer_list<std::pair<const char*, QString>> suite) {
  ChampsFormulaire champs{{QStringLiteral("idm"), c.idm}};
  for (const auto& [cle, valeur] : suite) champs << qMakePair(QString::fromLatin1(cle), valeur);
  return champs;
}

ChampsFormulaire champsIdm(const ContexteTaxes& c) { return libellesTaxesDonnees::champs(c, {}); }
ChampsFormulaire champsBranche(const ContexteTaxes& c) {
  return libellesTaxesDonnees::champs(c, {{"id_suc", c.idSuc}});
}

// The amount travels as text made by formatSimple, while the local table receives the double
// itself.
ChampsFormulaire champsLibelle(const ContexteTaxes& c, const QString& iu, const FicheLibelle& f) {
  return libellesTaxesDonnees::champs(c, {{"id_suc", c.idSuc},
                                          {"iu", iu},
                                          {"libelle", f.libelle},
                                          {"iu_service_taxe", f.iuService},
                                          {"montant", montants::formatSimple(f.montant)},
                                          {"devise", f.devise}});
}

void ecrireLibelle(const ContexteTaxes& c, bool edition, const QString& iu, const FicheLibelle& f) {
  DatabaseService& db = DatabaseService::instance();
  if (edition) {
    // Each edit puts etat back to 'no'. id_suc is not in the SET list, which is what keeps the
    // label in its branch, and idm in the WHERE keeps the edit within the firm.
    db.execute(QStringLiteral("UPDATE libelles_taxes SET libelle=?, iu_service_taxe=?, montant=?, devise=?, "
                              "etat = 'no' WHERE iu=? AND idm=?"),
               {f.libelle, f.iuService, f.montant, f.devise, iu, c.idm});
    return;
  }
  Row r;
  r.insert(QStringLiteral("libelle"), f.libelle);
  r.insert(QStringLiteral("iu_service_taxe"), f.iuService);
  r.insert(QStringLiteral("montant"), f.montant);
  r.insert(QStringLiteral("devise"), f.devise);
  r.insert(QStringLiteral("iu"), iu);
  r.insert(QStringLiteral("idm"), c.idm);
  r.insert(QStringLiteral("id_suc"), c.idSuc);
  // chargerLibelles filters on status '0', so without this value the new label would not be
  // listed.
  r.insert(QStringLiteral("status"), QStringLiteral("0"));
  // With Replace, a row that collides on a unique key takes the old one's place instead of
  // failing.
  db.insert(QStringLiteral("libelles_taxes"), r, Conflit::Replace);
}
}  // namespace
}  // namespace libellesTaxesDonnees

namespace libellesTaxes {
const QStringList& devisesParDefaut() {
  static const QStringList d{QStringLiteral("FC"), QStringLiteral("USD"), QStringLiteral("FCFA")};
  return d;
}

// No braced lists inside the coroutines: GCC rejects them there; helpers above build them.
QCoro::Task<Rows> chargerLibelles(ContexteTaxes c) {
  if (c.enLigne) {
    const QJsonObject rep =
        co_await taxesDonnees::post(QStringLiteral("list_libelles"), libellesTaxesDonnees::champsBranche(c),
                                    QStringLiteral("Erreur serveur"));
    co_return libellesTaxesDonnees::lignesJson(rep.value(QLatin1String("data")));
  }
  // Only the wait matters here, the result is dropped: the query must not run before the database
  // is ready.
  co_await DatabaseService::instance().database();
  // The subquery keeps labels without a service, with a null nom_service, and its LIMIT 1 keeps
  // one value per label even if two services shared an iu.
  co_return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT l.*, (SELECT s.nom_service FROM services_taxes s WHERE s.iu = l.iu_service_taxe "
                     "LIMIT 1) AS nom_service FROM libelles_taxes l WHERE l.idm=? AND l.status='0' "
                     "ORDER BY l.libelle"),
      {c.idm});
}

QCoro::Task<Rows> chargerServices(ContexteTaxes c) {
  if (c.enLigne) {
    const QJsonObject rep =
        co_await taxesDonnees::post(QStringLiteral("list_services"), libellesTaxesDonnees::champsIdm(c),
                                    QStringLiteral("Erreur serveur"));
    co_return libellesTaxesDonnees::lignesJson(rep.value(QLatin1String("data")));
  }
  co_await DatabaseService::instance().database();
  co_return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM services_taxes WHERE idm=? AND status='0' ORDER BY nom_service"),
      {c.idm});
}

QCoro::Task<QStringList> chargerDevises(ContexteTaxes c) {
  if (c.enLigne) co_return devisesParDefaut();
  try {
    co_await DatabaseService::instance().database();
    QStringList devises;
    for (const Row& r : DatabaseService::instance().rawQuery(
             QStringLiteral("SELECT DISTINCT devise FROM devises WHERE idm=? AND status='0'"), {c.idm})) {
      const QString d = r.value(QStringLiteral("devise")).toString();
      if (!d.isEmpty()) devises << d;
    }
    co_return devises.isEmpty() ? devisesParDefaut() : devises;
  } catch (const std::exception& e) {
    // A failed read is logged and answered with the defaults, so callers need no try of their own
    // for it.
    qWarning().noquote() << QStringLiteral("Erreur chargement devises: ") + texteErreur(e);
    co_return devisesParDefaut();
  }
}

// Native numbers return first. Null gives 0, and a text that lecteurNombre cannot read, such as
// "abc", also ends as 0 through value_or.
double montantDe(const QVariant& v) {
  if (const auto n = lecteurNombre::nombreNatif(v)) return *n;
  if (!v.isValid() || v.isNull()) return 0;
  return lecteurNombre::valeur(v.toString()).value_or(0);
}

QString deviseDe(const QVariant& v) {
  const QString d = v.isNull() ? QString() : v.toString();
  return d.isEmpty() ? QStringLiteral("FC") : d;
}

QString montantAffiche(const QVariant& montant, const QVariant& devise) {
  return montants::formatMontant(montantDe(montant), deviseDe(devise));
}

QCoro::Task<> enregistrer(ContexteTaxes c, std::optional<QString> iu, FicheLibelle f) {
  // value_or evaluates its argument, so an iu is drawn for an edit too and then dropped. That is
  // why iu.has_value(), not id, tells ecrireLibelle whether to update or insert.
  const QString id = iu.value_or(taxesDonnees::nouvelIu());
  if (c.enLigne) {
    // An add and an edit post the same fields to the same action; no field names the case.
    co_await taxesDonnees::post(QStringLiteral("save_libelle"), libellesTaxesDonnees::champsLibelle(c, id, f),
                                QStringLiteral("Erreur serveur"));
    co_return;
  }
  co_await DatabaseService::instance().database();
  libellesTaxesDonnees::ecrireLibelle(c, iu.has_value(), id, f);
}
}  // namespace libellesTaxes
