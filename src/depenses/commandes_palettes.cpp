/*
 * Stores pallet orders and builds the expense rows booked against them. An order's iu ties the two
 * tables together: iuDepense() derives each expense's key from it, and totalDepenses() and
 * depenses() find the rows again through the same condition. nouvelle() and depense() check their
 * input and only build a value; inserer() and insererDepense() do the writing, so a caller tests
 * the optional before it writes.
 */
#include "depenses/commandes_palettes.h"

#include <QUuid>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "depenses/depense_ligne.h"

namespace commandesPalettes {
namespace {

// Empty by default, in which case nouvelle() draws a random UUID.
std::function<QString()>& fabriqueUuid() {
  static std::function<QString()> f;
  return f;
}

// The order's own expenses: those under its prefix, and those that carry its bare UUID.
const QString kCondition = QStringLiteral("iu = ? OR substr(iu, 1, ?) = ?");
// The values follow the three placeholders of kCondition in order. For the order "ab12" they are
// "ab12", 5 and "ab12-": "ab12-77" matches, while "ab123-7" does not, thanks to the dash.
QVariantList arguments(const QString& iuCommande) {
  const QString prefixe = iuCommande + QLatin1Char('-');
  return {iuCommande, prefixe.size(), prefixe};
}
}  // namespace
}  // namespace commandesPalettes

CommandePalette CommandePalette::fromMap(const Row& r) {
  CommandePalette c;
  if (const QVariant id = r.value(QStringLiteral("id")); !id.isNull()) c.id = id.toLongLong();
  c.description = enTexte::champ(r, "description");
  c.client = enTexte::champ(r, "client");
  c.iu = enTexte::champ(r, "iu");
  c.idm = enTexte::champ(r, "idm");
  c.id_suc = enTexte::champ(r, "id_suc");
  c.user = enTexte::champ(r, "user");
  // A missing or null status reads as "active", the value a new order starts with.
  c.status =
      r.value(QStringLiteral("status")).isNull() ? QStringLiteral("active") : enTexte::champ(r, "status");
  return c;
}

Row CommandePalette::toMap() const {
  Row r{{QStringLiteral("description"), description},
        {QStringLiteral("client"), client},
        {QStringLiteral("iu"), iu},
        {QStringLiteral("idm"), idm},
        {QStringLiteral("id_suc"), id_suc},
        {QStringLiteral("user"), user},
        {QStringLiteral("status"), status}};
  // An order not stored yet has no id, and leaving the column out lets SQLite assign one.
  if (id) r.insert(QStringLiteral("id"), *id);
  return r;
}

namespace commandesPalettes {

QList<CommandePalette> lire() {
  QList<CommandePalette> l;
  for (const Row& r : DatabaseService::instance().query(kTable, {.orderBy = QStringLiteral("id")}))
    l << CommandePalette::fromMap(r);
  return l;
}

std::optional<CommandePalette> nouvelle(const QString& description, const QString& client,
                                        const QString& user, const QString& idm, const QString& idSuc) {
  CommandePalette c;
  c.description = description.trimmed();
  c.client = client.trimmed();
  if (c.description.isEmpty() || c.client.isEmpty()) return std::nullopt;
  const auto& f = fabriqueUuid();
  c.iu = f ? f() : QUuid::createUuid().toString(QUuid::WithoutBraces);
  c.idm = idm;
  c.id_suc = idSuc;
  c.user = user;
  return c;
}

qint64 inserer(const CommandePalette& c) {
  // With Replace, a row that conflicts on a unique key gives way to this one instead of failing
  // the insert.
  return DatabaseService::instance().insert(kTable, c.toMap(), Conflit::Replace);
}

void supprimer(qint64 id) {
  DatabaseService::instance().supprimerLignes(kTable, QStringLiteral("id = ?"), {id});
}

QString iuDepense(const QString& iuCommande) { return iuCommande + QLatin1Char('-') + newIu(); }

double totalDepenses(const QString& iuCommande) {
  // COALESCE turns the null sum of an order without expenses into 0.
  const Rows r = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT COALESCE(SUM(montant), 0) AS total FROM depenses WHERE ") + kCondition,
      commandesPalettes::arguments(iuCommande));
  return r.isEmpty() ? 0 : lecteurNombre::champ(r.first(), "total");
}

Rows depenses(const QString& iuCommande) {
  return DatabaseService::instance().query(depenseLigne::kTable,
                                           {.where = kCondition,
                                            .whereArgs = commandesPalettes::arguments(iuCommande),
                                            .orderBy = QStringLiteral("id")});
}

std::optional<Row> depense(const QString& iuCommande, const QString& motif, double montant,
                           const QString& beneficiaire, const QString& user, const QString& idm,
                           const QString& idSuc) {
  // Written as a negation so that NaN, for which the comparison is false, is refused along with
  // zero and negative amounts.
  if (motif.isEmpty() || !(montant > 0)) return std::nullopt;
  // One reading of the clock serves month, year and date, so they agree even when midnight passes
  // in between; the month has no leading zero, "3" for March.
  const QDateTime t = horloge::maintenant();
  return Row{{QStringLiteral("motif"), motif},
             {QStringLiteral("categorie"), QStringLiteral("Frais Generaux")},
             {QStringLiteral("montant"), montant},
             {QStringLiteral("mois"), QString::number(t.date().month())},
             {QStringLiteral("annee"), QString::number(t.date().year())},
             {QStringLiteral("date_operation"), t.toString(formatsDate::kMomentStockeMs)},
             {QStringLiteral("beneficiaire"), beneficiaire},
             {QStringLiteral("user"), user},
             {QStringLiteral("id_user"), user},
             {QStringLiteral("status"), QStringLiteral("0")},
             {QStringLiteral("idm"), idm},
             {QStringLiteral("id_suc"), idSuc},
             {QStringLiteral("iu"), iuDepense(iuCommande)},
             {QStringLiteral("devise"), QStringLiteral("USD")}};
}

qint64 insererDepense(const Row& ligne) { return depenseLigne::inserer(ligne); }

void setFabriqueUuid(std::function<QString()> fabrique) { fabriqueUuid() = std::move(fabrique); }

}  // namespace commandesPalettes
