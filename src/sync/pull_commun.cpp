/*
 * Gathers the steps for writing rows received from the server into the local SQLite tables:
 * deciding whether a copy may replace a local row, finding the product it concerns, building the
 * SQL and collecting rejects. A row is filled through LigneSql::poser(), then goes to inserer(),
 * mettreAJour() or the grouped InsertionsEnAttente. Grouped rows are not yet in the table, so
 * avantLecture() must come before a lookup that could concern them, and vider() after the last
 * one. The acknowledgement log is shared by the whole process under one mutex; its sequence
 * numbers tell whether a local row was acknowledged after a given moment.
 */
#include "sync/pull_commun.h"

#include "core/bornes_colonnes.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <memory>

#include "core/cle_ligne.h"
#include "core/executor.h"
#include "core/insertion_groupee.h"
#include "core/proprietaires.h"
#include "core/serveur_client.h"
#include "core/travailleur_base.h"
#include "stock/stock_service.h"

namespace pullCommun {
namespace {
// Guards both the sequence and the table below. It is not recursive, so a function holding it must
// not call another one that takes it.
QMutex acquittementsMutex;
// The first batch gets 1, which leaves 0 free to mean "no acknowledgement known".
quint64 acquittementsSequence = 0;
QHash<QString, QHash<qint64, quint64>> acquittements;  // table -> local id -> sequence
// A limit per table, tested before a batch is added: at exactly 20000 entries a batch of 500 still
// goes in, and the next call finds 20500 and clears the table.
constexpr qsizetype kAcquittementsGardes = 20000;
}  // namespace
}  // namespace pullCommun

namespace pull {
// Take this number before requesting a copy from the server: an acknowledgement noted later has a
// greater one.
quint64 sequenceAcquittements() {
  QMutexLocker v(&pullCommun::acquittementsMutex);
  return pullCommun::acquittementsSequence;
}

void noterAcquittees(const QString& table, const QList<qint64>& ids) {
  QMutexLocker v(&pullCommun::acquittementsMutex);
  // One number for the whole batch, so all its ids compare alike; an id noted again takes the
  // newer number.
  const quint64 n = ++pullCommun::acquittementsSequence;
  QHash<qint64, quint64>& t = pullCommun::acquittements[table];
  // Only the last pages' acknowledgements matter: an old one is forgotten rather than kept for ever.
  if (t.size() > pullCommun::kAcquittementsGardes) t.clear();
  for (qint64 id : ids) t.insert(id, n);
}

// An unknown table or id counts as 0, which is never greater than a sequence, so the answer is
// false. constFind also avoids creating an entry for a table that is merely asked about.
bool acquitteeApres(const QString& table, qint64 id, quint64 sequence) {
  QMutexLocker v(&pullCommun::acquittementsMutex);
  const auto t = pullCommun::acquittements.constFind(table);
  return t != pullCommun::acquittements.cend() && t->value(id, 0) > sequence;
}

// True when the received copy may overwrite the local row. A table without a state column always
// accepts it, and a row in state 'no' never does. Otherwise the acknowledgement log decides: if
// depuis is 7 and the row was acknowledged in batch 8, the copy is refused; with batch 7 or
// earlier it is written.
bool copieAEcrire(Executor& tx, const QString& table, const QString& etatCol, qint64 id, const QString& etat,
                  std::optional<quint64> depuis) {
  if (etatCol.isEmpty()) return true;
  if (etat == QLatin1String("no")) return false;
  if (!depuis || !acquitteeApres(table, id, *depuis)) return true;
  // The copy may predate what was acknowledged, so the row goes back to 'no', the state refused
  // above; later copies are then refused too until that state changes.
  tx.rawUpdate(QStringLiteral("UPDATE ") + verifierIdentifiant(table) + QStringLiteral(" SET \"") +
                   verifierIdentifiant(etatCol) + QStringLiteral("\" = 'no' WHERE id = ?"),
               {id});
  return false;
}

QSet<QString> colonnesLocales(Executor& executor, const QString& table) {
  QSet<QString> cols;
  const LignesBrutes info = executor.rawQueryListes(QStringLiteral("PRAGMA table_info(") +
                                                    verifierIdentifiant(table) + QLatin1Char(')'));
  const qsizetype iNom = info.colonnes.indexOf(QStringLiteral("name"));
  if (iNom < 0) return cols;
  for (const QVariantList& l : info.lignes) {
    const QString nom = l.value(iNom).toString();
    if (identifiantSqlValide(nom)) cols.insert(nom);
  }
  return cols;
}

QSet<QString> colonnesNumeriques(Executor& executor, const QString& table) {
  QSet<QString> cols;
  const LignesBrutes info = executor.rawQueryListes(QStringLiteral("PRAGMA table_info(") +
                                                    verifierIdentifiant(table) + QLatin1Char(')'));
  const qsizetype iNom = info.colonnes.indexOf(QStringLiteral("name"));
  const qsizetype iType = info.colonnes.indexOf(QStringLiteral("type"));
  const qsizetype iCle = info.colonnes.indexOf(QStringLiteral("pk"));
  if (iNom < 0 || iType < 0 || iCle < 0) return cols;
  for (const QVariantList& l : info.lignes) {
    const QString nom = l.value(iNom).toString();
    // pk is 0 outside the primary key and the rank within it otherwise, so a numeric id is not
    // reported.
    if (l.value(iCle).toInt() == 0 && bornesColonnes::typeNumerique(l.value(iType).toString()) &&
        identifiantSqlValide(nom))
      cols.insert(nom);
  }
  return cols;
}

void Rejets::ajouter(const QString& table, const QString& cle, const QString& motif) {
  lignes.append(QJsonObject{
      {QStringLiteral("table"), table}, {QStringLiteral("cle"), cle}, {QStringLiteral("reason"), motif}});
}

void Rejets::ajouter(const Rejets& autres) {
  for (const QJsonValue& v : autres.lignes) lignes.append(v);
}

// One log line per table, in order of first appearance: rejects for a, b, a give a line for a with
// two entries, then one for b. With no rejects nothing is logged.
void Rejets::journaliser(const QString& prefixe) const {
  QStringList tables;
  for (const QJsonValue& v : lignes) {
    const QString t = v.toObject().value(QLatin1String("table")).toString();
    if (!tables.contains(t)) tables << t;
  }
  for (const QString& t : tables) {
    QJsonArray siens;
    for (const QJsonValue& v : lignes)
      if (v.toObject().value(QLatin1String("table")).toString() == t) siens.append(v);
    qInfo().noquote() << prefixe + t + QStringLiteral(" rejets: ") +
                             QString::fromUtf8(QJsonDocument(siens).toJson(QJsonDocument::Compact));
  }
}

// Keeps the two lists parallel and each column unique. Setting a=1, b=2, then a=3 gives columns a,
// b with values 3, 2: the last value wins and the first position stays.
void LigneSql::poser(const QString& colonne, const QVariant& valeur) {
  const qsizetype i = colonnes.indexOf(colonne);
  if (i >= 0) {
    valeurs[i] = valeur;
  } else {
    colonnes << colonne;
    valeurs << valeur;
  }
}

// The "No" prefix marks a product id that comes from the server; rattacherMouvements() looks for
// it to replace it with a local id. The text "12" becomes "No12".
QString idProduitRecu(const QJsonValue& v) { return QStringLiteral("No") + serveur::texte(v); }

void rattacherMouvements(Executor& tx, const QString& idm, const QString& idsuc,
                         const QStringList& barcodes) {
  // Received movements pointed at this device's product: part of their reception.
  const proprietaires::Portee reception(proprietaires::Proprietaire::reception);
  // Refers to the updated row instead of bound values, so it can appear twice in the statement
  // without adding to the arguments.
  static const QString produit = QStringLiteral(
      "FROM produits p WHERE p.idm = entre_sorties.idm AND p.id_suc = entre_sorties.id_suc AND "
      "p.barcode = entre_sorties.barcode");
  // Slices keep the number of bound values small, at most 502 per statement. An empty list runs no
  // statement.
  for (const QStringList& t : tranches(barcodes, 500)) {
    QVariantList args{idm, idsuc};
    for (const QString& bc : t) args << bc;
    // Only movements still holding a "No" id are changed. The EXISTS test leaves those without a
    // local product alone; without it the subquery would set their id_produit to NULL. If several
    // products share the barcode, the lowest id is taken.
    tx.rawUpdate(QStringLiteral("UPDATE entre_sorties SET id_produit = (SELECT CAST(p.id AS TEXT) ") +
                     produit +
                     QStringLiteral(" ORDER BY p.id LIMIT 1) WHERE idm = ? AND id_suc = ? AND barcode IN (") +
                     QStringList(t.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                     QStringLiteral(") AND CAST(id_produit AS TEXT) LIKE 'No%' AND EXISTS (SELECT 1 ") +
                     produit + QLatin1Char(')'),
                 args);
  }
}

// Names are checked because they are joined into the SQL, while values are bound. The row needs at
// least one column: SQLite has no INSERT with an empty column list.
qint64 inserer(Executor& executor, const QString& table, const LigneSql& ligne) {
  QString sql = QStringLiteral("INSERT INTO ") + verifierIdentifiant(table) + QStringLiteral(" (");
  for (qsizetype i = 0; i < ligne.colonnes.size(); ++i) {
    if (i) sql += QLatin1Char(',');
    sql += verifierIdentifiant(ligne.colonnes[i]);
  }
  sql += QStringLiteral(") VALUES (");
  for (qsizetype i = 0; i < ligne.colonnes.size(); ++i) sql += i ? QStringLiteral(",?") : QStringLiteral("?");
  sql += QLatin1Char(')');
  return executor.rawInsert(sql, ligne.valeurs);
}

void mettreAJour(Executor& executor, const QString& table, qint64 id, const LigneSql& ligne) {
  // A SET without columns is not valid SQL, so an empty row means nothing to do.
  if (ligne.estVide()) return;
  QString sql = QStringLiteral("UPDATE ") + verifierIdentifiant(table) + QStringLiteral(" SET ");
  for (qsizetype i = 0; i < ligne.colonnes.size(); ++i) {
    if (i) sql += QLatin1Char(',');
    sql += verifierIdentifiant(ligne.colonnes[i]) + QStringLiteral("=?");
  }
  sql += QStringLiteral(" WHERE id=?");
  // The id is bound last because its placeholder follows those of SET: "SET a=?,b=? WHERE id=?"
  // takes a, b, id.
  executor.rawUpdate(sql, ligne.valeurs + QVariantList{id});
}

InsertionsEnAttente::InsertionsEnAttente(Executor& executor, QString table)
    : _executor(executor), _table(std::move(table)) {}

InsertionsEnAttente::~InsertionsEnAttente() = default;

// Rows with the same columns in the same order share one grouped insertion, and only the current
// group holds rows. A change of column list writes the previous group first, which keeps the order
// of arrival. Thus two rows with a,b followed by one with a,b,c cause one write of the first two;
// "b,a" counts as another list.
void InsertionsEnAttente::ajouter(const LigneSql& ligne, const QString& cle) {
  std::unique_ptr<InsertionGroupee>& groupe = _groupes[ligne.colonnes.join(QLatin1Char(','))];
  if (!groupe) groupe = std::make_unique<InsertionGroupee>(_executor, _table, ligne.colonnes, Conflit::Aucun);
  if (groupe.get() != _courant) {
    vider();
    _courant = groupe.get();
  }
  _courant->ajouter(ligne.valeurs);
  // Must come after the possible vider() above, which clears the keys; otherwise this row would be
  // pending without avantLecture() knowing it.
  _cles.insert(cle);
}

void InsertionsEnAttente::ajouter(const LigneSql& ligne, const QStringList& cles) {
  ajouter(ligne, cles.value(0));
  // Added after the call above for the same reason: that call may clear the keys.
  for (qsizetype i = 1; i < cles.size(); ++i) _cles.insert(cles[i]);
}

// Call it with the keys about to be looked up. A pending row is invisible to a SELECT, and its
// product or line could be taken as absent and inserted twice. One match is enough, since vider()
// writes all that is pending.
void InsertionsEnAttente::avantLecture(const QStringList& cles) {
  for (const QString& c : cles)
    if (_cles.contains(c)) {
      vider();
      return;
    }
}

// The group stays current and can take further rows with the same columns.
void InsertionsEnAttente::vider() {
  if (_courant) _courant->vider();
  _cles.clear();
}

// Looks by iu first, then by the given barcode forms if there is no usable key or no product has
// it. The lowest id wins in both searches, so the choice is stable when there are duplicates.
std::optional<ProduitLocal> produitRecu(Executor& tx, const QString& idm, const QString& idsuc,
                                        const QJsonObject& ligne, const QStringList& formes) {
  const auto premiere = [](const Rows& r) -> std::optional<ProduitLocal> {
    if (r.isEmpty()) return std::nullopt;
    return ProduitLocal{r.first().value(QStringLiteral("id")).toLongLong(),
                        r.first().value(QStringLiteral("etat")).toString(),
                        r.first().value(QStringLiteral("barcode")).toString()};
  };
  // A barcode is a name a user can change; the key is the product.
  const QVariant iu = ligne.value(QLatin1String("iu")).toVariant();
  if (cleLigne::reelle(iu))
    if (auto parCle =
            premiere(tx.rawQuery(QStringLiteral("SELECT id, etat, barcode FROM produits WHERE iu = ? "
                                                "AND idm = ? AND id_suc = ? ORDER BY id LIMIT 1"),
                                 {iu.toString(), idm, idsuc})))
      return parCle;
  if (formes.isEmpty()) return std::nullopt;
  QVariantList args{idm, idsuc};
  for (const QString& f : formes) args << f;
  return premiere(
      tx.rawQuery(QStringLiteral("SELECT id, etat, barcode FROM produits WHERE idm = ? AND id_suc = "
                                 "? AND barcode IN (") +
                      QStringList(formes.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                      QStringLiteral(") ORDER BY id LIMIT 1"),
                  args));
}

// An empty result means the barcode now matches or needed no change; a text is the reason for
// refusing it.
QString suivreCodeBarres(Executor& tx, const QString& idm, const QString& idsuc, const ProduitLocal& local,
                         const QString& barcode) {
  if (barcode.isEmpty() || StockService::bcStr(local.barcode) == barcode) return {};
  // Tested before renaming: two products of one branch with the same barcode would make the
  // barcode lookups pick the one with the lower id.
  if (!tx.rawQuery(QStringLiteral("SELECT 1 FROM produits WHERE idm = ? AND id_suc = ? AND barcode = ? AND "
                                  "id <> ? LIMIT 1"),
                   {idm, idsuc, barcode, local.id})
           .isEmpty())
    return QStringLiteral("code-barres « %1 » déjà tenu ici par un autre produit").arg(barcode);
  StockService::renommerCodeBarres(tx, idm, local.barcode, barcode);
  return {};
}

// The last slice holds the remainder: 1200 items by 500 give 500, 500 and 200. taille must be
// positive, since the loop advances by it.
QList<QStringList> tranches(const QStringList& l, int taille) {
  QList<QStringList> r;
  for (qsizetype debut = 0; debut < l.size(); debut += taille) r << l.mid(debut, taille);
  return r;
}

bool curseurAcceptable(const QString& curseur, const QString& prefixeLog) {
  // The limit is in UTF-8 bytes, not characters: "é" counts for two. A cursor of exactly the limit
  // is accepted.
  const qsizetype taille = curseur.toUtf8().size();
  if (taille <= kTailleMaxCurseur) return true;
  qInfo().noquote() << prefixeLog +
                           QStringLiteral("curseur refusé (%1 octets) : le précédent est gardé").arg(taille);
  return false;
}

QList<QPair<QString, QString>> champsPull(const QString& action, const QString& idm, const QString& idsuc,
                                          const std::optional<QString>& depuis,
                                          const std::optional<QString>& curseur) {
  QList<QPair<QString, QString>> champs{
      {QStringLiteral("action"), action}, {QStringLiteral("idm"), idm}, {QStringLiteral("id_suc"), idsuc}};
  // An absent value sends no field at all, whereas an empty string that is present is sent as an
  // empty field.
  if (depuis) champs.append({QStringLiteral("depuis"), *depuis});
  if (curseur) champs.append({QStringLiteral("curseur"), *curseur});
  return champs;
}

TravailleurBase& travailleur() {
  // Built on the first call and shared by all callers, who get a reference and do not own it.
  static TravailleurBase fil(TravailleurBase::Avis::aucun);
  return fil;
}
}  // namespace pull
