#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <map>
#include <memory>
#include <optional>

class Executor;
class InsertionGroupee;
class TravailleurBase;

// What the pulls and the mirror share: reading the server's answers and writing its rows.
namespace pull {
// The push's acknowledgements, in the order they came: a page asked for before a row's acknowledgement
// may carry the copy the server held before it, so the pulls keep the local row, newer, and send it
// again rather than write that copy over it.
quint64 sequenceAcquittements();
void noterAcquittees(const QString& table, const QList<qint64>& ids);
bool acquitteeApres(const QString& table, qint64 id, quint64 sequence);
// Whether a pulled copy may be written over the local row `id` whose send state (column `etatCol`,
// empty when the table has none) is `etat`, the page having been asked for at `depuis`: a row still to
// send is kept; one acknowledged since is kept and queued to be sent again. Both pulls ask it.
bool copieAEcrire(Executor& tx, const QString& table, const QString& etatCol, qint64 id, const QString& etat,
                  std::optional<quint64> depuis);

// The body, after leading white space, begins with "{".
bool commenceParObjet(const QByteArray& corps);
// The text of a member of the body's top-level object exactly as the server wrote it; empty when
// absent or when the body is not an object.
QByteArray membreBrut(const QByteArray& corps, QByteArrayView cle);
// The members of a JSON object's text in the order written, each with its value's text.
QList<QPair<QString, QByteArray>> membresBruts(QByteArrayView objet);

// The table's columns as SQLite reports them, each checked as an identifier; empty when the
// table does not exist.
QSet<QString> colonnesLocales(Executor& executor, const QString& table);
// A JSON value as SQLite should store it; null for null and absent.
QVariant valeurSql(const QJsonValue& v);

// The table's columns of numeric type, its key aside (never copied from the server).
QSet<QString> colonnesNumeriques(Executor& executor, const QString& table);
// Why a pulled row of that table cannot be stored: its first numeric column holding a value out of the
// bounds the firm's server also keeps (core/bornes_colonnes.h). Empty when sound.
QString motifRejet(const QString& table, const QJsonObject& ligne, const QSet<QString>& numeriques);

// Pulled rows refused by `motifRejet`, reported as the server's refusals of a push are.
struct Rejets {
  QJsonArray lignes;
  void ajouter(const QString& table, const QString& cle, const QString& motif);
  void ajouter(const Rejets& autres);
  qsizetype taille() const { return lignes.size(); }
  // One console line per table: the prefix, the table, " rejets: " and the JSON text of its refusals.
  void journaliser(const QString& prefixe) const;
};
// An iu that cannot merge rows.
bool iuInutilisable(const QString& iu);
// A sale line that is a shop's open basket, which stays on the device that holds it; a table's open order
// (a table named) is the firm's, as the push sends it.
bool panierDuPoste(const QJsonObject& ligne);

// A row to write: only columns already checked against the local table.
struct LigneSql {
  QStringList colonnes;
  QVariantList valeurs;
  void poser(const QString& colonne, const QVariant& valeur);
  bool estVide() const { return colonnes.isEmpty(); }
};
qint64 inserer(Executor& executor, const QString& table, const LigneSql& ligne);

// A stock movement names its product by the local id on the device that wrote it. A received one is
// stored with "No" and the sender's id (`idProduitRecu`) and never takes the sender's id over a known
// row; `rattacherMouvements` then points those of these barcodes at this branch's product, so that the
// day's entries count under it.
QString idProduitRecu(const QJsonValue& v);
void rattacherMouvements(Executor& tx, const QString& idm, const QString& idsuc, const QStringList& barcodes);
void mettreAJour(Executor& executor, const QString& table, qint64 id, const LigneSql& ligne);

QList<QStringList> tranches(const QStringList& l, int taille);

// The branch's product a received one is: the row holding its key, else, for a row without a real key or
// with one this device never held, the row of its barcode (written in any of `formes`).
struct ProduitLocal {
  qint64 id = 0;
  QString etat;
  QString barcode;
};
std::optional<ProduitLocal> produitRecu(Executor& tx, const QString& idm, const QString& idsuc,
                                        const QJsonObject& ligne, const QStringList& formes);
// A product found by its key under another barcode takes the received one, with every row here that names
// it by the old one, in the caller's transaction. Gives the refusal, nothing written, when another product
// of the branch holds the received code: their journals would merge.
QString suivreCodeBarres(Executor& tx, const QString& idm, const QString& idsuc, const ProduitLocal& local,
                         const QString& barcode);

// New rows of one table written a hundred to a statement, in the order given: on the journal's
// and the products' tables each statement pays for opening every index and for the search
// trigger's flush, more than the row itself. A row waits under its key until written, so that a
// look-up of that key first writes the waiting rows and finds it.
class InsertionsEnAttente {
 public:
  InsertionsEnAttente(Executor& executor, QString table);
  ~InsertionsEnAttente();
  InsertionsEnAttente(const InsertionsEnAttente&) = delete;
  InsertionsEnAttente& operator=(const InsertionsEnAttente&) = delete;

  void ajouter(const LigneSql& ligne, const QString& cle);
  void ajouter(const LigneSql& ligne, const QStringList& cles);
  // Before a look-up of these keys.
  void avantLecture(const QStringList& cles);
  void vider();

 private:
  Executor& _executor;
  QString _table;
  // One statement per column set; only the last one used holds waiting rows, so the order stays.
  std::map<QString, std::unique_ptr<InsertionGroupee>> _groupes;
  InsertionGroupee* _courant = nullptr;
  QSet<QString> _cles;
};

// A cursor or position the server hands back goes into the preferences, which are rewritten whole on
// every write: one past this size is refused and the previous one kept.
inline constexpr qsizetype kTailleMaxCurseur = 4096;
// True when the cursor may be kept; otherwise logs its refusal under the prefix.
bool curseurAcceptable(const QString& curseur, const QString& prefixeLog);

// action, idm and id_suc, then depuis and curseur when given.
QList<QPair<QString, QString>> champsPull(const QString& action, const QString& idm, const QString& idsuc,
                                          const std::optional<QString>& depuis = std::nullopt,
                                          const std::optional<QString>& curseur = std::nullopt);

// Clears a busy flag on every way out of a run.
class Liberation {
 public:
  explicit Liberation(bool& drapeau) : _drapeau(drapeau) {}
  ~Liberation() { _drapeau = false; }
  Liberation(const Liberation&) = delete;
  Liberation& operator=(const Liberation&) = delete;

 private:
  bool& _drapeau;
};

// The one worker that applies the pulled pages.
TravailleurBase& travailleur();
}  // namespace pull
