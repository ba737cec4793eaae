/*
 * Turns a filled stock movement form into one journal row or one transfer object, checks it and
 * writes it. enregistrer is the way in: refus runs first, then the fields go to the server through
 * envoyerEnUnAppel, or, for a local movement, through a draw on the stock and ecrireLocal's single
 * transaction. Fields travel as an ordered list of pairs and become a Row only where the local
 * side needs one. The checks and both builders share calculerUnites, so the quantity checked is
 * the quantity written. The remaining functions serve the stock entry endpoint: normalised
 * answers, the product count and the batch of unsent rows.
 */
#include "stock/mouvement_stock.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>
#include <tuple>

#include "core/api_http.h"
#include "core/database_service.h"
#include "core/ecrivain_json.h"
#include "core/envoi_manuel.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/operation_unique.h"
#include "core/plafonds.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "stock/refus_mouvement.h"
#include "stock/stock_service.h"

namespace mouvementStock {
namespace {

QString aujourdhui() { return horloge::maintenant().date().toString(formatsDate::kJourStocke); }

const QString kCheminEntrees = QStringLiteral("/meruva/mob/api_entrees.php");

// These two add to the stock; any other operation, an empty one included, is counted as taking
// from it.
bool entreeOuRetour(const QString& op) {
  return op == QLatin1String("Entree") || op == QLatin1String("Retour");
}

// A number the answer spells as text; a code written with leading zeros or too long for a double to
// hold exactly stays text, else it would come back as another code.
std::optional<double> lectureStricte(const QString& brut) {
  // Accepts "12", "12.", ".5" and "1e3"; a decimal comma, an inner space or "nan" fails and leaves
  // the value as text.
  static const QRegularExpression forme(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
  const QString t = brut.trimmed();
  if (!forme.match(t).hasMatch()) return std::nullopt;
  // "007" stays text, while "0" and "0.5" go on since no digit follows their first zero.
  static const QRegularExpression zerosDevant(QStringLiteral("^[+-]?0\\d"));
  if (zerosDevant.match(t).hasMatch()) return std::nullopt;
  // Counts significant digits only: the exponent, sign and point go first, then the leading zeros,
  // then the trailing zeros if there is a point. "0.0012500" comes down to "125", three digits,
  // while "1500" keeps its four.
  QString mantisse = t.section(QRegularExpression(QStringLiteral("[eE]")), 0, 0);
  mantisse.remove(QRegularExpression(QStringLiteral("[^0-9]")));
  while (mantisse.startsWith(QLatin1Char('0'))) mantisse.remove(0, 1);
  while (mantisse.endsWith(QLatin1Char('0')) && t.contains(QLatin1Char('.'))) mantisse.chop(1);
  // Fifteen decimal digits survive a trip through a double unchanged; a sixteenth may not, so a
  // longer code is left as text.
  if (mantisse.size() > 15) return std::nullopt;
  bool ok = false;
  const double d = t.toDouble(&ok);
  // "1e999" has the right form and a short mantissa but overflows a double, so it stays text too.
  if (!ok || !std::isfinite(d)) return std::nullopt;
  return d;
}

// Keys whose text is never read as a number. The digit limit is not enough for them: a 13-digit
// barcode would pass lectureStricte and come back as a double.
bool cleTexte(const QString& cle) {
  return cle == QLatin1String("barcode") || cle == QLatin1String("iu") || cle == QLatin1String("num");
}

// Works in mutual recursion with convertToMapStringDynamic, so nested objects get the same
// treatment at any depth. The key matters only for text, where it decides whether a number may be
// read.
QVariant normaliser(const QString& cle, const QJsonValue& v) {
  if (v.isObject()) return mouvementStock::convertToMapStringDynamic(v);
  if (v.isArray()) {
    QVariantList l;
    // An element that is not an object becomes an invalid variant, which still holds its place in
    // the list.
    for (const QJsonValue& e : v.toArray()) l << mouvementStock::convertToMapStringDynamic(e);
    return l;
  }
  if (v.isString()) {
    const QString s = v.toString();
    if (cleTexte(cle)) return s;
    if (const auto d = lectureStricte(s)) return *d;
    return s;
  }
  // Numbers, booleans and null keep their JSON type. A whole number comes out as a 64-bit integer,
  // whereas the text "12" became a double above; getProductCount depends on that difference.
  return v.toVariant();
}

// The order of the fields is lost here, so whatever is posted must be written from the list and
// not from the Row.
Row enLigneRow(const QList<QPair<QString, QVariant>>& champs) {
  Row r;
  for (const auto& [k, v] : champs) r.insert(k, v);
  return r;
}
}  // namespace
}  // namespace mouvementStock

// Takes a snapshot: a setting changed while the form is open does not reach it. The user's name,
// email and id are not part of it and are read when the row is built.
ReglagesMouvement ReglagesMouvement::lire() {
  ReglagesMouvement r;
  r.internetOnly = PreferencesStore::instance().texte(QStringLiteral("internet_only"), QStringLiteral("non"));
  r.role = preference::texte("role");
  r.gererFournisseur = preference::texte("gerer_fournisseur");
  r.venteGrosDetail = preference::texte("vente_gros_detail");
  r.gererExpiration = preference::texte("gerer_les_produits_avec_date_expiration");
  r.idm = preference::texte("idm");
  r.idsuc = preference::texte("idsuc");
  return r;
}

namespace mouvementStock {
// A transfer is offered online only, because enregistrer has no local path for it. Both lists are
// static, so the returned reference stays valid.
const QStringList& operations(bool enLigne) {
  static const QStringList locales{QStringLiteral("Entree"), QStringLiteral("Retour"),
                                   QStringLiteral("Sortie"), QStringLiteral("Perdu"),
                                   QStringLiteral("Avarie")};
  static const QStringList toutes = locales + QStringList{QStringLiteral("Transfert")};
  return enLigne ? toutes : locales;
}

// Writes the shortest text that reads back as the same double, with a point whatever the device's
// language: 1500.0 gives "1500" and 12.5 gives "12.5". prixSaisi compares the field with this same
// text to recognise an untouched price, so the form must fill its price fields through this
// method.
QString prixInitial(const QVariant& prix) {
  return QLocale::c().toString(lecteurNombre::valeur(prix).value_or(0), 'f', QLocale::FloatingPointShortest);
}

// With 12 units per pack, 3 typed as "gros" gives qte 36, qteGros 3 and qteDetail 0; 3 typed as
// "detail" gives 3, 0 and 3. "gros" counts only if the firm sells that way and the product has a
// positive pack size; otherwise the number is taken as units. Unreadable text counts as 0, which
// refus turns away.
UnitesMouvement calculerUnites(const ReglagesMouvement& r, const Row& produit, const SaisieMouvement& s) {
  UnitesMouvement u;
  const double tape = lecteurNombre::lire(s.quantite).value_or(0);
  u.qteParGros = lecteurNombre::valeur(produit.value(QStringLiteral("qte_par_gros"))).value_or(0);
  if (r.venteGrosDetail == QLatin1String("oui") && u.qteParGros > 0 &&
      s.typeEntree == QLatin1String("gros")) {
    u.qte = tape * u.qteParGros;
    u.qteGros = tape;
  } else {
    u.qte = tape;
    u.qteDetail = tape;
  }
  return u;
}

// A transfer is tied to the signed-in branch because it names its two branches in fields of their
// own. An empty choice falls back to that branch as well.
QString succursaleMouvement(const ReglagesMouvement& r, const SaisieMouvement& s) {
  if (s.operation == QLatin1String("Transfert") || s.succursale.isEmpty()) return r.idsuc;
  return s.succursale;
}

// Always false offline, so a local movement is held to the stock of the product in hand.
bool autreSuccursale(const ReglagesMouvement& r, const SaisieMouvement& s) {
  return r.enLigne() && s.operation != QLatin1String("Transfert") && succursaleMouvement(r, s) != r.idsuc;
}

namespace {
// A price typed in the form, held to the money rules. The stored price the field was filled with
// passes as it is: its decimals are the product's own, and a non-admin does not even see the
// purchase price.
lecteurNombre::MontantSaisi prixSaisi(const QString& saisi, const QVariant& stocke, const QString& champ) {
  // The comparison is on text, not on value: "1500.0" typed over "1500" counts as a new price and
  // goes through montant.
  if (saisi.trimmed() == prixInitial(stocke)) return {lecteurNombre::valeur(stocke).value_or(0), {}};
  return lecteurNombre::montant(saisi, champ);
}
}  // namespace

// The units are worked out before any check, from text that may be unreadable; u.qte is looked at
// only after the quantity's text has been accepted.
std::optional<QString> refus(const ReglagesMouvement& r, const Row& produit, const SaisieMouvement& s) {
  const UnitesMouvement u = calculerUnites(r, produit, s);
  // Both prices are checked whatever the operation. A purchase price hidden from the user still
  // holds its first text, so it passes as the stored price.
  for (const auto& [saisi, cle, champ] : {std::tuple{s.pa, "pa", QStringLiteral("Prix d'achat")},
                                          std::tuple{s.pv, "pv", QStringLiteral("Prix de vente")}})
    if (const lecteurNombre::MontantSaisi m = prixSaisi(saisi, produit.value(QLatin1String(cle)), champ); !m)
      return m.refus;
  // An empty field keeps the form's own words; a typed quantity that cannot move stock says why.
  if (s.quantite.trimmed().isEmpty()) return QStringLiteral("Veuillez remplir les champs correctement.");
  if (const lecteurNombre::MontantSaisi q = lecteurNombre::quantite(s.quantite, QStringLiteral("Quantité"));
      !q)
    return q.refus;
  // Written as a negation so that a NaN is refused along with zero and negative quantities.
  if (!(u.qte > 0)) return QStringLiteral("Veuillez remplir les champs correctement.");
  if (s.operation.isEmpty()) return QStringLiteral("Choisissez l'opération.");
  if (s.operation == QLatin1String("Transfert")) {
    if (s.succursaleProvenance.isEmpty()) return QStringLiteral("Choisissez la succursale de provenance.");
    if (s.succursaleDestination.isEmpty()) return QStringLiteral("Choisissez la succursale de destination.");
    if (s.succursaleProvenance == s.succursaleDestination)
      return QStringLiteral("La succursale de destination doit être différente de la provenance.");
  }
  if (s.operation == QLatin1String("Sortie")) {
    // The product's stock is that of the branch it was listed from, so it says nothing about an
    // exit made in another branch, and the comparison is skipped there. An exit equal to the stock
    // passes: 5 out of 5 is accepted.
    if (!autreSuccursale(r, s) &&
        StockService::_r4(lecteurNombre::valeur(produit.value(QStringLiteral("qte"))).value_or(0)) <
            StockService::_r4(u.qte))
      return QStringLiteral("Quantité insuffisante.");
    // Tested after the stock, so a user without the role who asks for too much reads about the
    // quantity first.
    if (!r.admin()) return QStringLiteral("Rôle non autorisé.");
  }
  return std::nullopt;
}

QString numeroMouvement() {
  // Two movements in the same second would share a number, and a transfer's partner is found by it.
  static qint64 derniereSeconde = 0;
  // The last second used acts as a counter: calls at seconds 100, 100 and 101 give 100, 101 and
  // 102. A clock set back also continues from the last number given instead of repeating one.
  qint64 seconde = horloge::maintenant().toSecsSinceEpoch();
  if (seconde <= derniereSeconde) seconde = derniereSeconde + 1;
  derniereSeconde = seconde;
  // Removes dashes, colons and milliseconds, which leaves the day, "T", the time to the second and
  // "Z".
  QString iso = QDateTime::fromSecsSinceEpoch(seconde, Qt::UTC).toString(Qt::ISODateWithMs);
  static const QRegularExpression retirer(QStringLiteral("[:-]|\\.\\d+"));
  iso.remove(retirer);
  return QStringLiteral("EL") + preference::texte("id") + iso;
}

namespace {

// A movement and a transfer carry the same number, units and receipt, in this order.
QList<QPair<QString, QVariant>> numeroEtUnites(const UnitesMouvement& u, const SaisieMouvement& s) {
  // Each call draws a new number and a new iu, so a movement's fields must be built once and then
  // passed around. envoyerEnUnAppel finds these two by name and may replace them with those of an
  // earlier send.
  return {
      {QStringLiteral("num"), numeroMouvement()},
      {QStringLiteral("iu"), newIu(preference::texte("id"))},
      {QStringLiteral("qte_par_gros"), u.qteParGros},
      {QStringLiteral("qte_gros"), u.qteGros},
      {QStringLiteral("qte_detail"), u.qteDetail},
      {QStringLiteral("type_entree"), s.typeEntree},
      {QStringLiteral("numero_facture"), s.numeroFacture},
      {QStringLiteral("numero_lot"), s.numeroLot},
      {QStringLiteral("date_expiration"), s.dateExpiration},
  };
}

}  // namespace

// new_qte is a forecast from the stock in the product row: 10 in stock and an exit of 3 give 7.
// enregistrer prefers the figure that comes back from the server or from the recomputation.
// destination and id_suc both carry the branch given by succursaleMouvement.
QList<QPair<QString, QVariant>> ligneMouvement(const ReglagesMouvement& r, const Row& produit,
                                               const SaisieMouvement& s) {
  const UnitesMouvement u = calculerUnites(r, produit, s);
  const double stock = lecteurNombre::valeur(produit.value(QStringLiteral("qte"))).value_or(0);
  const double nouveau = entreeOuRetour(s.operation) ? stock + u.qte : stock - u.qte;
  const QString suc = succursaleMouvement(r, s);
  QList<QPair<QString, QVariant>> champs{
      {QStringLiteral("produit"), produit.value(QStringLiteral("produit")).toString()},
      {QStringLiteral("id_produit"), produit.value(QStringLiteral("id"))},
      {QStringLiteral("operation"), s.operation},
      {QStringLiteral("qte"), u.qte},
      {QStringLiteral("user"), preference::texte("nom")},
      {QStringLiteral("id_user"), preference::texte("email")},
      {QStringLiteral("date_operation"), aujourdhui()},
      {QStringLiteral("destination"), suc},
      {QStringLiteral("barcode"), StockService::bcStr(produit.value(QStringLiteral("barcode")))},
      {QStringLiteral("pa"), lecteurNombre::lire(s.pa).value_or(0)},
      {QStringLiteral("pv"), lecteurNombre::lire(s.pv).value_or(0)},
      {QStringLiteral("devise"), StockService::deviseProduit(produit.value(QStringLiteral("devise")))},
      {QStringLiteral("status"), QStringLiteral("0")},
      {QStringLiteral("idm"), r.idm},
      {QStringLiteral("id_suc"), suc},
  };
  champs << numeroEtUnites(u, s);
  champs << QList<QPair<QString, QVariant>>{
      {QStringLiteral("fournisseur"), s.fournisseur},
      {QStringLiteral("new_qte"), nouveau},
      {QStringLiteral("motif"), s.motif.trimmed()},
  };
  return champs;
}

// The branches are named id_suc_prov and id_suc_dest, and the product's id is the one it has at
// the origin. There is no new_qte here: the origin's new stock is looked for in the answer.
QList<QPair<QString, QVariant>> objetTransfert(const ReglagesMouvement& r, const Row& produit,
                                               const SaisieMouvement& s) {
  const UnitesMouvement u = calculerUnites(r, produit, s);
  QList<QPair<QString, QVariant>> champs{
      {QStringLiteral("produit"), produit.value(QStringLiteral("produit")).toString()},
      {QStringLiteral("barcode"), StockService::bcStr(produit.value(QStringLiteral("barcode")))},
      {QStringLiteral("id_produit_prov"), produit.value(QStringLiteral("id"))},
      {QStringLiteral("qte"), u.qte},
      {QStringLiteral("pa"), lecteurNombre::lire(s.pa).value_or(0)},
      {QStringLiteral("pv"), lecteurNombre::lire(s.pv).value_or(0)},
      {QStringLiteral("user"), preference::texte("nom")},
      {QStringLiteral("date_operation"), aujourdhui()},
      {QStringLiteral("idm"), r.idm},
      {QStringLiteral("id_suc_prov"), s.succursaleProvenance},
      {QStringLiteral("id_suc_dest"), s.succursaleDestination},
  };
  champs << numeroEtUnites(u, s);
  champs << QList<QPair<QString, QVariant>>{
      {QStringLiteral("status"), QStringLiteral("0")},
      {QStringLiteral("id_user"), preference::texte("email")},
  };
  return champs;
}

// Members are written one at a time to keep the list's order; a QJsonObject would sort them by
// key.
QByteArray enJson(const QList<QPair<QString, QVariant>>& champs) {
  EcrivainJson e;
  e.debutObjet();
  for (const auto& [k, v] : champs) e.membre(k, v);
  e.finObjet();
  return e.texte();
}

// Firm and branch come from the row, barcode and id from the product. A product with a barcode has
// its prices set by firm, branch and barcode; one without is reached by its id, since an empty
// barcode would match others.
std::optional<double> ecrireLocal(const QList<QPair<QString, QVariant>>& ligne, const Row& produit) {
  const Row row = enLigneRow(ligne);
  const QString bc = StockService::bcStr(produit.value(QStringLiteral("barcode")));
  const QString suc = row.value(QStringLiteral("id_suc")).toString();
  const QString idm = row.value(QStringLiteral("idm")).toString();
  const auto q = DatabaseService::instance().transaction([&](Executor& t) {
    // The order counts: the opening balance is ensured before the movement goes in, and the
    // recomputation comes last so that it sees the new row. Sharing one transaction keeps the row,
    // the prices and the stock from being saved apart.
    StockService::ensureReportInitial(t, bc, suc, idm);
    StockService::insererMouvement(t, row, Conflit::Replace);
    // New prices stay on the device until the product is next sent for another reason.
    const QVariantList prix{row.value(QStringLiteral("pa")), row.value(QStringLiteral("pv"))};
    if (bc.isEmpty())
      t.rawUpdate(QStringLiteral("UPDATE produits SET pa = ?, pv = ? WHERE id = ?"),
                  prix + QVariantList{produit.value(QStringLiteral("id"))});
    else
      t.rawUpdate(
          QStringLiteral("UPDATE produits SET pa = ?, pv = ? WHERE idm = ? AND id_suc = ? AND barcode = ?"),
          prix + QVariantList{idm, suc, bc});
    // May be empty, in which case enregistrer falls back to its own forecast.
    return StockService::recomputeProduit(t, bc, suc, idm);
  });
  return q;
}

namespace {
// An exit takes from the firm's stock, which another device may be selling: drawn as a sale is, where
// the firm does not sell beyond its stock. Built outside the coroutine: GCC 12 destroys the temporaries
// of a conditional expression twice there.
QList<plafonds::Demande> tiragesSortie(const QList<QPair<QString, QVariant>>& ligne) {
  // A firm that sells beyond its stock asks for no draw, and the movement goes straight to the
  // write.
  if (preference::estOui(QStringLiteral("vente_stock_insuffisant"))) return {};
  const plafonds::Plafond& stock = *plafonds::parNom(QString::fromLatin1(plafonds::kStockProduit));
  // The row is handed over whatever its operation; nothing here filters on it.
  return plafonds::demandesSorties(stock, {QJsonObject::fromVariantMap(enLigneRow(ligne))});
}

// The local write as a draw's writer; a lambda held in a coroutine's frame has no linkage for GCC.
std::function<bool()> ecritureLocale(const QList<QPair<QString, QVariant>>& ligne, const Row& produit,
                                     std::optional<double>& nouveau) {
  // Holds references, not copies: the row, the product and the result must outlive the writer.
  // They live in enregistrer's frame, which waits for the draw to end. A failed write leaves as an
  // exception, never as false.
  return [&ligne, &produit, &nouveau] {
    nouveau = ecrireLocal(ligne, produit);
    return true;
  };
}

// One online movement as one call under a key of its own: the same form sent again (a retry after a cut,
// the app killed after the server answered) names the same line and finds it done. The stock read
// before is left out of the fingerprint: a restarted screen shows the stock the first call left.
QCoro::Task<QJsonObject> envoyerEnUnAppel(QString action, QList<QPair<QString, QVariant>> ligne,
                                          ResultatMouvement* res) {
  // The fingerprint is the action followed by each field as "name=value", without iu and num,
  // which differ at each attempt. date_operation is part of it, so the same form sent on another
  // day is a new movement.
  QStringList empreinte{QStringLiteral("stock"), action};
  QString iu, num;
  for (const auto& [k, v] : ligne) {
    if (k == QLatin1String("iu"))
      iu = v.toString();
    else if (k == QLatin1String("num"))
      num = v.toString();
    else if (k != QLatin1String("new_qte"))
      empreinte << k + QLatin1Char('=') + v.toString();
  }
  res->empreinte = empreinte.join(QLatin1Char('|'));
  // Offers the fresh iu and num as one text and gets back the pair to use, which is the earlier
  // one if this form was already being sent. The space is the separator, so neither value may
  // contain one; anything but two parts leaves the fresh pair in place.
  const QStringList repris =
      operationUnique::reprise(res->empreinte, iu + QLatin1Char(' ') + num).split(QLatin1Char(' '));
  if (repris.size() == 2) {
    // The row and the key below must carry the same iu, or a retry would name a line other than
    // the one first sent.
    for (auto& [k, v] : ligne) {
      if (k == QLatin1String("iu")) v = repris.first();
      if (k == QLatin1String("num")) v = repris.last();
    }
    iu = repris.first();
  }
  QString idm, suc;
  // A movement names its branch id_suc and a transfer id_suc_prov; each has only one of the two.
  for (const auto& [k, v] : ligne) {
    if (k == QLatin1String("idm")) idm = v.toString();
    if (k == QLatin1String("id_suc") || k == QLatin1String("id_suc_prov")) suc = v.toString();
  }
  operationUnique::Appel a;
  a.chemin = kCheminEntrees;
  a.base = {{QStringLiteral("action"), QStringLiteral("operation")},
            {QStringLiteral("idm"), idm},
            {QStringLiteral("id_suc"), suc}};
  // A resumed iu gives the same key as the first attempt, which is how the repeated call is
  // recognised.
  a.cle = action + QLatin1Char(':') + iu;
  a.empreinte = res->empreinte;
  a.delaiMs = kDelaiApiMs;
  a.sansMessage = action == QLatin1String("insert_transfert")
                      ? QStringLiteral("Erreur inconnue.")
                      : QStringLiteral("Erreur inconnue côté serveur.");
  a.etapes << ChampsFormulaire{{QStringLiteral("action"), action},
                               {QStringLiteral("data"), QString::fromUtf8(enJson(ligne))}};
  const QJsonObject o = co_await operationUnique::envoyer(std::move(a));
  // The answer is still returned, so the caller reads the new stock from it if it is there and
  // uses its forecast otherwise.
  if (operationUnique::dejaFaite(o)) {
    res->dejaFait = true;
    res->message = QString::fromUtf8(operationUnique::kDejaFaite);
  }
  co_return o;
}
}  // namespace

// Parameters are taken by value because the coroutine's frame must own them across its waits.
QCoro::Task<ResultatMouvement> enregistrer(ReglagesMouvement r, Row produit, SaisieMouvement s) {
  // A refusal leaves as a type of its own, before anything is sent or written, so the form can
  // show its words without presenting them as a failure.
  if (const auto m = refus(r, produit, s)) throw RefusMouvement(*m);
  ResultatMouvement res;
  const UnitesMouvement u = calculerUnites(r, produit, s);
  res.unites = u.qte;
  res.pa = lecteurNombre::lire(s.pa).value_or(0);
  res.pv = lecteurNombre::lire(s.pv).value_or(0);
  res.operation = s.operation;
  const double stock = lecteurNombre::valeur(produit.value(QStringLiteral("qte"))).value_or(0);

  // Goes to the server whatever the mode, and leaves the local tables alone.
  if (s.operation == QLatin1String("Transfert")) {
    res.transfert = true;
    // The listed product changes only if the goods leave the signed-in branch.
    res.courante = s.succursaleProvenance == r.idsuc;
    res.message = QStringLiteral("Transfert effectué avec succès !");
    const QJsonObject a =
        co_await envoyerEnUnAppel(QStringLiteral("insert_transfert"), objetTransfert(r, produit, s), &res);
    // normaliser lets a figure sent as text, such as "6", be read as a number. Without one, the
    // forecast stands: 10 in stock less 4 moved gives 6.
    res.nouveauStock = lecteurNombre::nombreNatif(
                           normaliser(QStringLiteral("new_qte_prov"), a.value(QLatin1String("new_qte_prov"))))
                           .value_or(stock - u.qte);
    co_return res;
  }

  // Built once and used for both the draw and the write, because building it again would draw
  // another number.
  const auto ligne = ligneMouvement(r, produit, s);
  const double prevu = entreeOuRetour(s.operation) ? stock + u.qte : stock - u.qte;
  res.autreSuccursale = autreSuccursale(r, s);
  res.courante = !res.autreSuccursale;
  res.message = res.autreSuccursale ? QStringLiteral("Opération enregistrée dans la succursale sélectionnée.")
                                    : QStringLiteral("✅ Quantité ajoutée avec succès !");
  // Online, the server's answer is the result and no local row is written.
  if (r.enLigne()) {
    const QJsonObject a = co_await envoyerEnUnAppel(QStringLiteral("insert_operation"), ligne, &res);
    res.nouveauStock =
        lecteurNombre::nombreNatif(normaliser(QStringLiteral("new_qte"), a.value(QLatin1String("new_qte"))))
            .value_or(prevu);
    co_return res;
  }

  const QList<plafonds::Demande> tirages = tiragesSortie(ligne);
  std::optional<double> nouveau;
  QString depasse;
  try {
    // The write runs inside the draw, so a draw that is refused leaves the journal untouched; the
    // writer fills nouveau on its way.
    co_await plafonds::tirerPuisEcrire(tirages, r.idm, ecritureLocale(ligne, produit, nouveau));
  } catch (const plafonds::Depasse& e) {
    // Exceeding the stock is an answer to the user rather than a breakdown: it is not logged and
    // leaves below as a RefusMouvement.
    depasse = e.message();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Mouvement de stock non écrit : ") + texteErreur(e);
    throw ErreurMeruva(texteErreur(e));
  }
  if (!depasse.isEmpty()) throw RefusMouvement(depasse);
  res.nouveauStock = nouveau.value_or(prevu);
  co_return res;
}

// Anything but an object gives an invalid variant, which differs from the valid empty map of "{}";
// apiCall relies on this. {"qte":"12","barcode":"012"} gives the number 12 and the text "012".
QVariant convertToMapStringDynamic(const QJsonValue& valeur) {
  if (!valeur.isObject()) return {};
  QVariantMap m;
  const QJsonObject o = valeur.toObject();
  for (auto it = o.begin(); it != o.end(); ++it)
    m.insert(it.key(), mouvementStock::normaliser(it.key(), it.value()));
  return m;
}

QCoro::Task<std::optional<QVariantMap>> apiCall(QString action, ChampsFormulaire champs) {
  champs.prepend({QStringLiteral("action"), action});
  const ReponseServeur r = co_await ApiHttp::post(kCheminEntrees, champs, horloge::delaiMs(kDelaiApiMs));
  // Status 0 means that no HTTP answer came. This case, a status other than 200 and unreadable
  // JSON all give the caller the same empty result; only the log tells them apart.
  if (r.statutHttp == 0) {
    qInfo().noquote() << QStringLiteral("API call exception [") + action + QStringLiteral("]: ") +
                             r.texteEchec();
    co_return std::nullopt;
  }
  if (r.statutHttp != 200) {
    qInfo().noquote() << action + QStringLiteral(" : ") + QString::number(r.statutHttp);
    co_return std::nullopt;
  }
  QJsonParseError erreur;
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &erreur);
  if (erreur.error != QJsonParseError::NoError) {
    qInfo().noquote() << QStringLiteral("API call exception [") + action + QStringLiteral("]: ") +
                             erreur.errorString();
    co_return std::nullopt;
  }
  // Valid JSON whose root is an array is passed on as null, and so ends as an empty result as
  // well.
  const QVariant m = convertToMapStringDynamic(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue());
  if (!m.isValid()) co_return std::nullopt;
  co_return m.toMap();
}

QCoro::Task<std::optional<int>> getProductCount(ReglagesMouvement r) {
  const QString jour = aujourdhui();
  try {
    if (r.enLigne()) {
      const ChampsFormulaire champs{{QStringLiteral("idm"), r.idm},
                                    {QStringLiteral("id_suc"), r.idsuc},
                                    {QStringLiteral("date"), jour}};
      const auto a = co_await apiCall(QStringLiteral("get_product_count"), champs);
      // A failed call, a missing count and a null count read as 0; an empty result is kept for
      // exceptions.
      if (!a || !a->contains(QStringLiteral("count"))) co_return 0;
      const QVariant c = a->value(QStringLiteral("count"));
      if (c.isNull()) co_return 0;
      // A count sent as text was made a double by normaliser and is refused here, as is a
      // fractional one.
      if (c.typeId() != QMetaType::LongLong && c.typeId() != QMetaType::Int)
        throw ErreurMeruva(QStringLiteral("count n'est pas un entier : ") + c.toString());
      co_return int(c.toLongLong());
    }
    // The header reads "N Produits" over the list: it counts the products the list holds, not the day's
    // movements.
    Executor* db = co_await DatabaseService::instance().database();
    // The NULL test is needed because in SQL NULL <> 'Service' is not true, and products without a
    // nature would drop out of the count.
    const Rows n =
        db->rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM produits WHERE idm = ? AND id_suc = ? AND "
                                    "status = '0' AND (nature IS NULL OR nature <> 'Service')"),
                     {r.idm, r.idsuc});
    co_return n.isEmpty() ? 0 : n.first().value(QStringLiteral("n")).toInt();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur _getProductCount : ") + texteErreur(e);
  }
  co_return std::nullopt;
}

QCoro::Task<ResultatEnvoiManuel> envoiEntrees() {
  const QString idm = preference::texte("idm");
  EnvoiManuel e;
  e.table = QStringLiteral("entre_sorties");
  // Takes the signed-in branch's rows still marked 'no', to be posted in slices of kTrancheEnvoi.
  e.selection = QStringLiteral("idm = ? AND id_suc = ? AND etat = 'no'");
  e.arguments = {idm, preference::texte("idsuc")};
  e.chemin = QStringLiteral("/meruva/mob/sync_entrees.php");
  e.champ = QStringLiteral("entrees");
  e.autresChamps = {{QStringLiteral("idm"), idm}};
  e.tranche = kTrancheEnvoi;
  e.delaiMs = kDelaiEnvoiMs;
  ResultatEnvoiManuel res;
  // A failed send is turned into an Echec result with its text, so the caller reads one outcome
  // instead of catching. Having nothing to send is an outcome of its own, not a failure.
  try {
    res = co_await envoiManuel::envoyer(e);
    if (res.issue == ResultatEnvoiManuel::Issue::Rien) qInfo().noquote() << QStringLiteral("Aucune donnée");
  } catch (const std::exception& ex) {
    res.issue = ResultatEnvoiManuel::Issue::Echec;
    res.message = texteErreur(ex);
    qWarning().noquote() << QStringLiteral("Erreur envoiEntrees : ") + res.message;
  }
  co_return res;
}
}  // namespace mouvementStock
