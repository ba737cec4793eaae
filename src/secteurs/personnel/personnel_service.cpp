/*
 * Reads, saves, synchronises and prints workers and their pay. Callers take a snapshot of the
 * settings with ContextePersonnel::lire() and pass it along; its enLigne flag sends an operation
 * to the server through appelerApi() or to the local database. The synchronising and photo
 * functions take no snapshot: they read the preferences and post by themselves, so they run in
 * both modes. Pay rows from either source go through lignesDePaie(), whose keys pdfEtat() expects.
 * Failures mostly surface as ErreurMeruva, but the local pay reads log them and go on with fewer
 * rows.
 */
#include "secteurs/personnel/personnel_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QUrl>

#include "core/chemins.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "impression/blocs_pdf.h"
#include "impression/rapport_pdf.h"
#include "sync/fusion_recue.h"
#include "sync/pull_commun.h"

namespace personnelService {
namespace {
const QString kTable = QStringLiteral("travailleurs");
// Shared by the advances of the statement and by the payment history, so both look at the same
// expenses. It holds no "?", so adding it to a query does not shift the arguments.
const char* const kCategories = "categorie IN('Primes','Avance sur Salaire','Salaires et Charges Sociales')";

[[noreturn]] void echec(const QString& message) {
  throw ErreurMeruva(QStringLiteral("Exception: ") + message);
}

// The answer of a post that must be JSON: the transport's failure otherwise.
void exigerJson(ReponseServeur& rep) {
  // Callers go on to read rep.json, so this has to run before they do.
  if (!rep.lireJson()) throw ErreurMeruva(rep.texteEchec());
}

ChampsFormulaire periode(const ContextePersonnel& c, const QDate& debut, const QDate& fin) {
  return {{QStringLiteral("idm"), c.idm},
          {QStringLiteral("id_suc"), c.idSucAffiche},
          {QStringLiteral("startDate"), personnel::textePeriode(debut)},
          {QStringLiteral("endDate"), personnel::textePeriode(fin)}};
}

// A missing "data", or one that is not an array, gives no rows. An element that is not an object
// still gives one, empty.
Rows donnees(const QJsonObject& o) {
  Rows r;
  for (const QJsonValue& v : o.value(QStringLiteral("data")).toArray()) r << v.toObject().toVariantMap();
  return r;
}

// Local periods compare the day part only: stored dates carry no "T", and a full text would miss
// the last day.
QString jour(const QDate& d) { return d.toString(formatsDate::kJourStocke); }

// Null stays null instead of becoming 0, so an unset salary is not sent as a salary of nothing;
// unreadable text does become 0.
QJsonValue nombreOuNul(const QVariant& v) {
  if (v.isNull()) return QJsonValue::Null;
  return personnel::montant(v);
}

// Fixes the JSON type of each column whatever type the database returned: id, salaire and prime go
// as numbers, the rest as text. A matricule stored as the number 123 is sent as "123".
QJsonArray lignesEnvoi(const Rows& rows) {
  QJsonArray a;
  for (const Row& r : rows) {
    QJsonObject o;
    for (auto it = r.constBegin(); it != r.constEnd(); ++it) {
      const QString& k = it.key();
      if (k == QLatin1String("id") || k == QLatin1String("salaire") || k == QLatin1String("prime"))
        o.insert(k, nombreOuNul(it.value()));
      else
        o.insert(k, it.value().isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(it.value().toString()));
    }
    a.append(o);
  }
  return a;
}

// Blocks one under the other, as one column of the header.
class PileBlocs : public BlocPdf {
 public:
  std::vector<std::unique_ptr<BlocPdf>> blocs;
  // Cuts the blocks one after the other at the same width and strings their slices together, so
  // the pile breaks across pages wherever its blocks do. The slices are moved, not copied.
  DecoupePdf decouper(double largeur) const override {
    DecoupePdf d;
    for (const auto& b : blocs)
      for (DecoupePdf x = b->decouper(largeur); TranchePdf & t : x.tranches)
        d.tranches.push_back(std::move(t));
    return d;
  }
};

// The two-sided header of both documents: the firm at the left, the title, moment and author at the right.
std::unique_ptr<BlocPdf> entete(const QString& titre) {
  const PreferencesStore& p = PreferencesStore::instance();
  auto ligne = std::make_unique<LignePdf>(8);
  auto g = std::make_unique<PileBlocs>();
  g->blocs.push_back(std::make_unique<TextePdf>(p.texte(QStringLiteral("entreprise")), StylePdf{18, true}));
  g->blocs.push_back(std::make_unique<TextePdf>(preference::nomSuccursale(), StylePdf{14}));
  g->blocs.push_back(std::make_unique<TextePdf>(p.texte(QStringLiteral("adresse")), StylePdf{12}));
  g->blocs.push_back(std::make_unique<TextePdf>(
      QStringLiteral("Tél: ") + p.texte(QStringLiteral("telephone")), StylePdf{12}));
  auto d = std::make_unique<PileBlocs>();
  StylePdf droite{16, true};
  droite.alignement = AlignementPdf::droite;
  d->blocs.push_back(std::make_unique<TextePdf>(titre, droite));
  StylePdf petit{11};
  petit.alignement = AlignementPdf::droite;
  d->blocs.push_back(std::make_unique<TextePdf>(
      QStringLiteral("Généré le ") + horloge::maintenant().toString(formatsDate::kMoment), petit));
  QString nom = p.texte(QStringLiteral("nom"));
  // Without a stored name the document still carries an author line.
  if (nom.isEmpty()) nom = QStringLiteral("Utilisateur");
  d->blocs.push_back(std::make_unique<TextePdf>(QStringLiteral("Par: ") + nom, petit));
  ligne->colonne(std::move(g), 1);
  ligne->colonne(std::move(d), 1);
  return ligne;
}

QString mois(const QDate& d) {
  return QLocale(QLocale::French, QLocale::France).toString(d, formatsDate::kMoisEnLettres);
}

// The start common to both documents: heading, thin rule, space. The caller adds its table and
// totals below, in the order they are to be printed.
std::unique_ptr<DocumentPdf> document(const QString& titre) {
  auto doc = rapportPdf::document(titre, QStringLiteral("Page %1 / %2"), true);
  doc->ajouterBloc(personnelService::entete(titre));
  doc->ajouter<FiletPdf>(0.8, QColor(0x9E, 0x9E, 0x9E));
  doc->ajouter<EspacePdf>(10);
  return doc;
}

// The document owns the table; the reference serves to fill it with rows afterwards.
TableauPdf& tableau(DocumentPdf& doc, std::vector<ColonnePdf> colonnes) {
  auto& t = doc.ajouter<TableauPdf>(std::move(colonnes));
  t.styleEntete = StylePdf{11, true};
  t.styleCorps = StylePdf{9};
  t.fondEntete = QColor(224, 224, 224);
  t.remplissage = 1.5;
  return t;
}

void total(DocumentPdf& doc, const QString& texte, bool gras) {
  StylePdf s{11, gras};
  s.alignement = AlignementPdf::droite;
  doc.ajouter<TextePdf>(texte, s);
}

ChampsFormulaire champ(const char* cle, const QString& valeur) {
  return {{QString::fromLatin1(cle), valeur}};
}
ChampsFormulaire champ2(const char* c1, const QString& v1, const char* c2, const QString& v2) {
  return {{QString::fromLatin1(c1), v1}, {QString::fromLatin1(c2), v2}};
}

const QStringList kMontantsTravailleur{QStringLiteral("salaire"), QStringLiteral("prime"),
                                       QStringLiteral("avance")};
const QStringList kMontantDepense{QStringLiteral("montant")};

// Overwrites the listed columns with numbers. A column missing from a row is created with 0, so
// later reads find it.
void normaliser(Rows& r, const QStringList& cles) {
  for (Row& l : r)
    for (const QString& k : cles) l.insert(k, personnel::montant(l.value(k)));
}

// `ordreArgs` must describe the order of the "?" in `debut`: "status,idm" binds "0" then the firm,
// anything else the firm then "0". A mismatch raises no error; it compares the firm with the
// status and finds nothing. The branch condition comes last, in the text and in the arguments, and
// an empty branch means all branches.
Rows lireLocal(const ContextePersonnel& c, const char* debut, const char* ordreArgs) {
  QString sql = QString::fromLatin1(debut);
  QVariantList args;
  if (QByteArray(ordreArgs) == "status,idm")
    args = {QStringLiteral("0"), c.idm};
  else
    args = {c.idm, QStringLiteral("0")};
  if (!c.idSucAffiche.isEmpty()) {
    sql += QStringLiteral(" AND id_suc = ?");
    args << c.idSucAffiche;
  }
  return DatabaseService::instance().rawQuery(sql, args);
}

// Refuses a matricule or a name that another row already holds. The two checks look at the whole
// table, so a deactivated worker still keeps its matricule and name taken. Both run before the
// write, so a refusal changes nothing.
void enregistrerLocal(std::optional<qint64> id, const Row& v) {
  DatabaseService& db = DatabaseService::instance();
  // For a new worker the excluded id is 0, which SQLite does not hand out by itself, so all
  // existing rows are compared. For an edit it leaves out the worker's own row, which would
  // otherwise clash with itself.
  const qint64 propre = id.value_or(0);
  if (!db.rawQuery(QStringLiteral("SELECT id FROM travailleurs WHERE iu = ? AND id != ?"),
                   {v.value(QStringLiteral("iu")), propre})
           .isEmpty())
    echec(QStringLiteral("Matricule déjà utilisé"));
  if (!db.rawQuery(QStringLiteral("SELECT id FROM travailleurs WHERE nom = ? AND id != ?"),
                   {v.value(QStringLiteral("nom")), propre})
           .isEmpty())
    echec(QStringLiteral("Nom déjà enregistré"));
  if (id)
    db.update(kTable, v, QStringLiteral("id = ?"), {*id});
  else
    db.insert(kTable, v, Conflit::Replace);
}

// Nothing is erased: status "1" takes the row out of the lists that read status "0", while its
// matricule and past payments stay.
void desactiverLocal(qint64 id) {
  DatabaseService::instance().update(
      kTable,
      Row{{QStringLiteral("status"), QStringLiteral("1")}, {QStringLiteral("etat"), QStringLiteral("no")}},
      QStringLiteral("id = ?"), {id});
}

// No status condition: deactivated workers are included in what envoyer() sends.
Rows lignesFirme(const QString& idm) {
  return DatabaseService::instance().rawQuery(QStringLiteral("SELECT * FROM travailleurs WHERE idm = ?"),
                                              {idm});
}

Rows photosLocales(const QString& idm) {
  return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT iu, photo FROM travailleurs WHERE idm = ? AND status = ?"),
      {idm, QStringLiteral("0")});
}

// Finds the worker by matricule and firm, because the server's list is not tied to local ids.
void noterPhoto(const QString& cible, const QString& iu, const QString& idm) {
  DatabaseService::instance().update(kTable, Row{{QStringLiteral("photo"), cible}},
                                     QStringLiteral("iu = ? AND idm = ?"), {iu, idm});
}

QList<PieceJointe> piecePhoto(const QString& fichier) {
  PieceJointe p;
  p.champ = QStringLiteral("photo");
  p.nomFichier = QFileInfo(fichier).fileName();
  p.cheminSource = fichier;
  p.typeMime = QStringLiteral("image/jpeg");
  return {p};
}

ChampsFormulaire champs3(const char* c1, const QString& v1, const char* c2, const QString& v2, const char* c3,
                         const QString& v3) {
  return {{QString::fromLatin1(c1), v1}, {QString::fromLatin1(c2), v2}, {QString::fromLatin1(c3), v3}};
}

// The form used to group amounts: " usd " and "USD" fall under one key, and a missing currency
// gives an empty key.
QString deviseLigne(const Row& r) { return r.value(QStringLiteral("devise")).toString().trimmed().toUpper(); }

QString enDevise(double v, const QString& d) {
  return d.isEmpty() ? montants::formatFr(v) : montants::formatMontant(v, d);
}

// One figure per currency, joined by dots. QMap sorts its keys, so the order does not depend on
// the rows, and amounts without a currency come first. With no rows at all it prints a plain zero.
QString parDevise(const QMap<QString, double>& totaux) {
  if (totaux.isEmpty()) return montants::formatFr(0);
  QStringList parts;
  for (auto it = totaux.cbegin(); it != totaux.cend(); ++it) parts << enDevise(it.value(), it.key());
  return parts.join(QStringLiteral(" · "));
}

// The workers of the statement with their advances of the period, read locally.
Rows travailleursPaieLocaux(const ContextePersonnel& c, const QDate& debut, const QDate& fin) {
  qInfo().noquote() << QStringLiteral("🔍 Mode hors ligne: récupération des travailleurs");
  DatabaseService& db = DatabaseService::instance();
  Rows travailleurs;
  try {
    travailleurs = personnelService::lireLocal(c, "SELECT * FROM travailleurs WHERE idm = ? AND status = ?",
                                               "idm,status");
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("❌ Erreur lecture travailleurs: ") + texteErreur(e);
  }
  qInfo().noquote() << QStringLiteral("👥 Travailleurs trouvés: ") + QString::number(travailleurs.size());
  // One read of the period for every worker: a read per worker scans the firm's expenses each time.
  const QString sql =
      QStringLiteral(
          "SELECT id_user, montant, devise FROM depenses WHERE substr(date_operation,1,10) BETWEEN ? AND ? "
          "AND status = 0 AND idm = ? AND ") +
      QLatin1String(kCategories);
  // Keyed by worker and currency: an advance only comes off a salary of its own currency.
  QHash<QString, QPair<int, double>> parTravailleur;
  bool lu = true;
  QString echec;
  try {
    // The query is limited to the firm, not to a branch, so an advance paid by another branch
    // still counts for the worker.
    for (const Row& x : db.rawQuery(sql, {jour(debut), jour(fin), c.idm})) {
      // The key joins matricule and currency, such as "123|USD"; a first visit creates the pair at
      // 0 and 0.
      auto& somme =
          parTravailleur[x.value(QStringLiteral("id_user")).toString() + QLatin1Char('|') + deviseLigne(x)];
      ++somme.first;
      // An amount that cannot be read adds 0, though the advance is still counted in the log.
      somme.second += lecteurNombre::valeur(x.value(QStringLiteral("montant"))).value_or(0);
    }
  } catch (const std::exception& e) {
    // Sums gathered before the failure are not used: further down, all workers then get an advance
    // of 0.
    lu = false;
    echec = texteErreur(e);
  }
  for (Row& t : travailleurs) {
    const QString iu = t.value(QStringLiteral("iu")).toString();
    qInfo().noquote() << QStringLiteral("🔎 Recherche avances pour ") + iu;
    if (!lu) qInfo().noquote() << QStringLiteral("❌ Erreur requête avances: ") + echec;
    // An advance written without a currency is taken as the worker's.
    const QPair<int, double> propre = parTravailleur.value(iu + QLatin1Char('|') + deviseLigne(t));
    // A worker without a currency has already read the key "123|" in `propre`; reading it again
    // here would count those advances twice.
    const QPair<int, double> sans =
        deviseLigne(t).isEmpty() ? QPair<int, double>{} : parTravailleur.value(iu + QLatin1Char('|'));
    const QPair<int, double> a{propre.first + sans.first, propre.second + sans.second};
    if (lu) qInfo().noquote() << QStringLiteral("📦 Avances trouvées: ") + QString::number(a.first);
    t.insert(QStringLiteral("avance"), lu ? a.second : 0.0);
  }
  return travailleurs;
}

// Turns worker rows, local or from the server, into the columns of the statement, with amounts as
// plain numbers. A salary of 500, a bonus of 50 and advances of 70 give a total of 550 and 480
// left to pay. The rest goes below zero when the advances exceed the total.
Rows lignesDePaie(const Rows& travailleurs) {
  Rows lignes;
  for (const Row& t : travailleurs) {
    const double s = personnel::montant(t.value(QStringLiteral("salaire")));
    const double p = personnel::montant(t.value(QStringLiteral("prime")));
    const double a = personnel::montant(t.value(QStringLiteral("avance")));
    lignes << Row{{QStringLiteral("nom"), t.value(QStringLiteral("nom")).toString()},
                  {QStringLiteral("iu"), t.value(QStringLiteral("iu")).toString()},
                  {QStringLiteral("devise"), deviseLigne(t)},
                  {QStringLiteral("salaire"), s},
                  {QStringLiteral("prime"), p},
                  {QStringLiteral("total"), s + p},
                  {QStringLiteral("avance"), a},
                  {QStringLiteral("reste"), s + p - a}};
  }
  return lignes;
}

// Reads the period's expenses in the pay categories, both end days included. Unlike the advances,
// it keeps to the displayed branch when there is one. A failed read is logged and gives an empty
// history.
Rows historiqueLocal(const ContextePersonnel& c, const QDate& debut, const QDate& fin) {
  qInfo().noquote() << QStringLiteral("🔍 Mode hors ligne: récupération de l'historique");
  Rows r;
  try {
    QString sql = QStringLiteral(
        "SELECT * FROM depenses WHERE substr(date_operation,1,10) BETWEEN ? AND ? AND status = '0' AND idm = "
        "?");
    // Same order as the "?" in the text: two days, the firm, then the branch if it is added.
    QVariantList args{jour(debut), jour(fin), c.idm};
    if (!c.idSucAffiche.isEmpty()) {
      sql += QStringLiteral(" AND id_suc = ?");
      args << c.idSucAffiche;
    }
    sql += QStringLiteral(" AND ") + QLatin1String(kCategories);
    r = DatabaseService::instance().rawQuery(sql, args);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("❌ Erreur lecture depenses: ") + texteErreur(e);
  }
  qInfo().noquote() << QStringLiteral("📦 Dépenses trouvées: ") + QString::number(r.size());
  return r;
}

// Overwrites whatever the form supplied for these four columns. The branch is the device's, not
// the displayed one, which may be empty. Since status becomes "0", saving a deactivated worker
// brings it back into the lists.
Row completer(Row v, const ContextePersonnel& c) {
  v.insert(QStringLiteral("idm"), c.idm);
  v.insert(QStringLiteral("id_suc"), c.idSucAppareil);
  v.insert(QStringLiteral("status"), QStringLiteral("0"));
  v.insert(QStringLiteral("etat"), QStringLiteral("no"));
  return v;
}
}  // namespace
}  // namespace personnelService

// Takes the settings once, so an operation keeps the same mode, firm and branch across its waits
// even if the preferences change meanwhile.
ContextePersonnel ContextePersonnel::lire() {
  ContextePersonnel c;
  c.enLigne =
      preference::renseigne(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");
  c.idm = preference::renseigne(QStringLiteral("idm"), QStringLiteral("default_idm"));
  c.idSucAppareil = preference::renseigne(QStringLiteral("idsuc"), QStringLiteral("default_id_suc"));
  // Same preference as the line above but without a default: when it is missing the value stays
  // empty, and lireLocal() then reads all branches instead of looking for one called
  // "default_id_suc".
  c.idSucAffiche = PreferencesStore::instance().texte(QStringLiteral("idsuc"));
  c.nomSuccursale = preference::nomSuccursale();
  c.role = PreferencesStore::instance().texte(QStringLiteral("role"));
  return c;
}

namespace personnel {
// The one reading of amounts for rows from the database, from JSON and from forms: a native number
// is taken as it is, a text is trimmed and parsed, anything else counts as 0. It does not throw,
// so a bad amount cannot stop a list.
double montant(const QVariant& v) {
  if (const auto n = lecteurNombre::nombreNatif(v)) return *n;
  if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray)
    return lecteurNombre::valeur(v.toString().trimmed()).value_or(0);
  return 0;
}

QString genererMatricule() {
  qint64 n = horloge::maintenant().toMSecsSinceEpoch() * 1000;
  // The clock gives 13 digits of milliseconds; times 1000 and cut to 12 digits, that leaves
  // hundredths of a second. 1700000000123 gives "170000000012", and so does any call within the
  // same ten milliseconds.
  QString m = QString::number(n).left(12);
  DatabaseService& db = DatabaseService::instance();
  // A hundredth of a second already given: the next free one, still 12 digits.
  for (int i = 0; i < 1000; ++i) {
    bool pris = false;
    try {
      pris = !db.rawQuery(QStringLiteral("SELECT 1 FROM travailleurs WHERE iu = ? LIMIT 1"), {m}).isEmpty();
    } catch (const std::exception&) {
      pris = false;  // no table yet: nothing is taken
    }
    if (!pris) break;
    m = QString::number(m.toLongLong() + 1);
  }
  return m;
}

// The single way to the server for listing, saving, deactivating and pay data. It returns the
// decoded answer or throws, so callers have no status to test. Parameters are taken by value
// because they must survive the wait for the network.
QCoro::Task<QJsonObject> appelerApi(ContextePersonnel c, QString action, ChampsFormulaire champs) {
  // Callers branch on the mode first; this stops a call that forgot to.
  if (!c.enLigne) personnelService::echec(QStringLiteral("Mode hors ligne"));
  champs.prepend(qMakePair(QStringLiteral("action"), action));
  qInfo().noquote() << QStringLiteral("📡 API call: ") + action + QStringLiteral(" avec body: ") +
                           QString::fromUtf8(serveur::encoderFormulaire(champs));
  ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(QString::fromLatin1(kChemin), champs,
                                                                         horloge::delaiMs(kDelaiApiMs));
  qInfo().noquote() << QStringLiteral("📡 Réponse brute (") + QString::number(rep.statutHttp) +
                           QStringLiteral("): ") + rep.texte();
  // A status of 0 passes on purpose: exigerJson() then reports the transport's own failure text,
  // which says more than "HTTP 0". Another status stops here, before an error page is taken for
  // JSON.
  if (rep.statutHttp != 0 && rep.statutHttp != 200)
    personnelService::echec(QStringLiteral("HTTP ") + QString::number(rep.statutHttp));
  personnelService::exigerJson(rep);
  qInfo().noquote() << QStringLiteral("📡 JSON décodé: ") +
                           QString::fromUtf8(QJsonDocument(rep.json).toJson(QJsonDocument::Compact));
  // An answer of 200 can still be a refusal: the body's own status decides, and the server's
  // message is used when it gives one.
  if (!serveur::status(rep.json)) {
    const QString m = serveur::message(rep.json);
    personnelService::echec(m.isEmpty() ? QStringLiteral("Erreur API") : m);
  }
  co_return rep.json;
}

QCoro::Task<Rows> charger(ContextePersonnel c) {
  if (c.enLigne) {
    const QJsonObject o = co_await appelerApi(
        c, QStringLiteral("get"), personnelService::champ2("idm", c.idm, "id_suc", c.idSucAffiche));
    Rows r = personnelService::donnees(o);
    // Amounts from the server may arrive as text or be absent, and leave here as numbers. Local
    // rows are returned as read, so their users convert with montant().
    personnelService::normaliser(r, personnelService::kMontantsTravailleur);
    co_return r;
  }
  co_return personnelService::lireLocal(c, "SELECT * FROM travailleurs WHERE status = ? AND idm = ?",
                                        "status,idm");
}

// Keeps the rows whose name or matricule contains the text, whatever the case. The text is not
// trimmed, so a lone space matches only names or matricules that hold one; an empty text keeps
// everything.
Rows filtrer(const Rows& lignes, const QString& texte) {
  const QString q = texte.toLower();
  if (q.isEmpty()) return lignes;
  Rows r;
  for (const Row& l : lignes)
    if (l.value(QStringLiteral("nom")).toString().toLower().contains(q) ||
        l.value(QStringLiteral("iu")).toString().toLower().contains(q))
      r << l;
  return r;
}

// Creates a worker without an id and changes one with it. Offline the write is done before the
// first suspension, and a duplicate matricule or name arrives as an exception from
// enregistrerLocal().
QCoro::Task<> enregistrer(ContextePersonnel c, std::optional<qint64> id, Row valeurs) {
  // Completed before the two modes part, so the local row and the one sent carry the same firm,
  // branch and status.
  const Row v = personnelService::completer(std::move(valeurs), c);
  if (!c.enLigne) {
    personnelService::enregistrerLocal(id, v);
    co_return;
  }
  const QString data =
      QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(v)).toJson(QJsonDocument::Compact));
  // The firm named, as the server changes a worker only among the rows of the firm a request names.
  ChampsFormulaire champs = id ? personnelService::champ2("id", QString::number(*id), "data", data)
                               : personnelService::champ("data", data);
  champs << qMakePair(QStringLiteral("idm"), c.idm);
  co_await appelerApi(c, id ? QStringLiteral("update") : QStringLiteral("add"), std::move(champs));
}

QCoro::Task<> desactiver(ContextePersonnel c, qint64 id) {
  if (!c.enLigne) {
    personnelService::desactiverLocal(id);
    co_return;
  }
  co_await appelerApi(c, QStringLiteral("delete"),
                      personnelService::champ2("id", QString::number(id), "idm", c.idm));
}

// Sends the firm's whole local table in one request. The outcome comes in three forms: a message
// for success or for a refusal by the server, an empty text for an HTTP error, and an exception
// when there is nothing to send or no readable answer. Callers have to handle all three.
QCoro::Task<QString> envoyer() {
  const QString idm = PreferencesStore::instance().texte(QStringLiteral("idm"));
  const QString idSuc = PreferencesStore::instance().texte(QStringLiteral("idsuc"));
  const Rows rows = personnelService::lignesFirme(idm);
  if (rows.isEmpty()) personnelService::echec(QStringLiteral("Aucune donnée"));
  const QString liste =
      QString::fromUtf8(QJsonDocument(personnelService::lignesEnvoi(rows)).toJson(QJsonDocument::Compact));
  ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(
      QString::fromLatin1(kCheminEnvoi),
      personnelService::champs3("travailleurs", liste, "idm", idm, "id_suc", idSuc),
      horloge::delaiMs(kDelaiEnvoiMs));
  if (rep.statutHttp != 0 && rep.statutHttp != 200) co_return QString();
  personnelService::exigerJson(rep);
  if (serveur::status(rep.json)) co_return QStringLiteral("Synchronisation réussie");
  const QString m = serveur::message(rep.json);
  co_return m.isEmpty() ? QStringLiteral("Erreur") : m;
}

// Merges received workers into the local table, matching on matricule, firm and branch together,
// so the same matricule in another branch is another row. `depuis` is handed on to the merge;
// recevoir() supplies it.
void fusionner(const QJsonArray& recus, std::optional<quint64> depuis) {
  for (const QJsonValue& v : recus) {
    Row o = v.toObject().toVariantMap();
    // A received id would overwrite whichever local worker holds it.
    o.remove(QStringLiteral("id"));
    // The server may send numbers where the local table is queried with text: a status received as
    // 0 becomes "0", the form lireLocal() asks for. Amounts keep their type and nulls stay null.
    for (auto it = o.begin(); it != o.end(); ++it)
      if (it.key() != QLatin1String("salaire") && it.key() != QLatin1String("prime") && !it.value().isNull())
        it.value() = serveur::texte(QJsonValue::fromVariant(it.value()));
    // Row by row: the workers merged before a failure stay.
    DatabaseService::instance().transaction([&](Executor& ex) {
      FusionRecue fusion(ex, personnelService::kTable,
                         {QStringLiteral("iu"), QStringLiteral("idm"), QStringLiteral("id_suc")}, depuis);
      fusion.seulementLaPremiere();
      fusion.ecrire(
          {o.value(QStringLiteral("iu")), o.value(QStringLiteral("idm")), o.value(QStringLiteral("id_suc"))},
          o);
    });
  }
}

// Fetches the branch's workers and merges them. Same three outcomes as envoyer(), but a missing
// firm is refused before the request, not found out from an empty table.
QCoro::Task<QString> recevoir() {
  const QString idm = PreferencesStore::instance().texte(QStringLiteral("idm"));
  const QString idSuc = PreferencesStore::instance().texte(QStringLiteral("idsuc"));
  if (idm.isEmpty()) personnelService::echec(QStringLiteral("ID utilisateur manquant"));
  // Read before the wait, so the value given to fusionner() dates from before the server built its
  // answer. Read afterwards, it would also cover what happened while the answer was on its way.
  const quint64 depuis = pull::sequenceAcquittements();
  ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(
      QString::fromLatin1(kCheminReception), personnelService::champ2("idm", idm, "id_suc", idSuc),
      horloge::delaiMs(kDelaiReceptionMs));
  if (rep.statutHttp != 0 && rep.statutHttp != 200) co_return QString();
  personnelService::exigerJson(rep);
  const QJsonValue t = rep.json.value(QStringLiteral("travailleurs"));
  // Success is not enough: without an array there is nothing to merge, and the server's message is
  // returned instead.
  if (!serveur::status(rep.json) || !t.isArray()) {
    const QString m = serveur::message(rep.json);
    co_return m.isEmpty() ? QStringLiteral("Erreur") : m;
  }
  fusionner(t.toArray(), depuis);
  co_return QStringLiteral("Import réussi");
}

// Creates the folder on each call, because photoLocale() resolves its real path and a folder that
// does not exist resolves to an empty one.
QString dossierPhotos() {
  const QString d = chemins::dossierDocuments(QStringLiteral("images_travailleurs"));
  QDir().mkpath(d);
  return d;
}

// Accepts a stored path only when it is an existing file lying directly in the photo folder, and
// returns its resolved path; otherwise the result is empty. Values such as "no", a bare file name
// or a web address give nothing.
QString photoLocale(const QString& photo) {
  const QString p = photo.trimmed();
  if (p.isEmpty() || p == QLatin1String("no") || (!p.contains(u'/') && !p.contains(u'\\'))) return {};
  // Such a path names a network share on Windows, where merely asking whether the file exists can
  // contact another machine. It is therefore refused before QFileInfo looks at it.
  if (p.startsWith(QLatin1String("//")) || p.startsWith(QLatin1String("\\\\"))) return {};
  const QFileInfo f(p);
  const QString dossier = QFileInfo(dossierPhotos()).canonicalFilePath();
  // Comparing resolved paths settles ".." and links: a path that starts in the folder but climbs
  // out of it resolves to another folder and is refused, and so is a file in a subfolder.
  if (!f.exists() || !f.isFile() || f.canonicalPath() != dossier) return {};
  return f.canonicalFilePath();
}

QString copierPhoto(const QString& fichier) {
  const QString cible =
      QDir(dossierPhotos())
          .filePath(QStringLiteral("trav_") + QString::number(horloge::epochMs()) + QStringLiteral(".jpg"));
  // QFile::copy() refuses to overwrite, so a file already bearing this name is removed first.
  QFile::remove(cible);
  if (!QFile::copy(fichier, cible)) throw ErreurMeruva(QStringLiteral("Copie de la photo impossible"));
  return cible;
}

// Replaces each character outside letters, digits, "_" and "-", so a matricule cannot add a folder
// to the path: "A/12 b" gives "srv_A_12_b.jpg". The prefix differs from the "trav_" of
// copierPhoto(), so a download does not overwrite a photo chosen on this device.
QString nomPhotoServeur(const QString& iu) {
  QString n = iu;
  static const QRegularExpression autre(QStringLiteral("[^A-Za-z0-9_-]"));
  n.replace(autre, QStringLiteral("_"));
  return QStringLiteral("srv_") + n + QStringLiteral(".jpg");
}

// Sends one photo and returns the name the server gives it, or no value on failure. `echec` may be
// null; otherwise it must stay valid until the coroutine ends, since it is written after the wait.
// Failures come back as text rather than exceptions, so one bad photo need not stop a series.
QCoro::Task<std::optional<QString>> envoyerPhoto(QString idm, QString matricule, QString fichier,
                                                 QString* echec) {
  ReponseServeur rep = co_await ServeurClient::instance().envoyerFichiers(
      QString::fromLatin1(kChemin),
      personnelService::champs3("action", QStringLiteral("upload_photo"), "idm", idm, "matricule", matricule),
      personnelService::piecePhoto(fichier), horloge::delaiMs(40000));
  if (!rep.lireJson()) {
    if (echec) *echec = QStringLiteral("Photo non envoyée : ") + rep.texteEchec();
    co_return std::nullopt;
  }
  if (serveur::status(rep.json)) co_return serveur::texte(rep.json.value(QStringLiteral("photo")));
  const QString m = serveur::message(rep.json);
  if (echec) *echec = QStringLiteral("Photo : ") + (m.isEmpty() ? QStringLiteral("échec") : m);
  co_return std::nullopt;
}

// Sends the photos of active workers one after the other. Rows whose photo is not a file of the
// local folder are passed over before the count, so `tentes` minus `reussis` is the number of
// uploads that failed.
QCoro::Task<Compte> exporterPhotos() {
  const QString idm = PreferencesStore::instance().texte(QStringLiteral("idm"));
  const Rows rows = personnelService::photosLocales(idm);
  Compte c;
  for (const Row& r : rows) {
    const QString f = photoLocale(r.value(QStringLiteral("photo")).toString());
    if (f.isEmpty()) continue;
    ++c.tentes;
    const auto ok = co_await envoyerPhoto(idm, r.value(QStringLiteral("iu")).toString(), f, nullptr);
    if (ok) ++c.reussis;
  }
  co_return c;
}

// Downloads the photos the server lists and notes each one's local path on its worker. Entries
// without a usable address or photo name are skipped and do not count as attempts. A photo that
// answers badly is passed over; a timeout or a failed write ends the whole import, and the photos
// noted before it stay.
QCoro::Task<Compte> importerPhotos() {
  const QString idm = PreferencesStore::instance().texte(QStringLiteral("idm"));
  ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(
      QString::fromLatin1(kChemin),
      personnelService::champs3("action", QStringLiteral("sync"), "idm", idm, "id_suc",
                                PreferencesStore::instance().texte(QStringLiteral("idsuc"))),
      horloge::delaiMs(30000));
  personnelService::exigerJson(rep);
  const QString dossier = dossierPhotos();
  Compte c;
  for (const QJsonValue& v : rep.json.value(QStringLiteral("data")).toArray()) {
    const QJsonObject o = v.toObject();
    const QString photo = serveur::texte(o.value(QStringLiteral("photo")));
    const QString url = serveur::texte(o.value(QStringLiteral("photo_url"))).trimmed();
    if (url.isEmpty() || photo.isEmpty() || photo == QLatin1String("no")) continue;
    const QString schema = QUrl(url).scheme().toLower();
    if (schema != QLatin1String("http") && schema != QLatin1String("https")) continue;
    ++c.tentes;
    ReponseServeur img =
        co_await ServeurClient::instance().get(url, ChampsFormulaire(), horloge::delaiMs(40000));
    // A timeout points to the connection rather than to one photo: going on could cost up to the
    // full delay again for each remaining entry.
    if (img.echec == EchecServeur::DelaiDepasse) throw ErreurMeruva(img.texteEchec());
    if (img.statutHttp != 200 || img.corps.isEmpty()) continue;
    const QString iu = serveur::texte(o.value(QStringLiteral("iu")));
    // The name depends on the matricule alone, so a new import replaces the earlier download
    // instead of adding a file.
    const QString cible = QDir(dossier).filePath(nomPhotoServeur(iu));
    QFile f(cible);
    // A short write counts as a failure too, since a full disk can accept part of the data.
    if (!f.open(QIODevice::WriteOnly) || f.write(img.corps) != img.corps.size())
      throw ErreurMeruva(QStringLiteral("Écriture impossible : ") + cible);
    f.close();
    // Noted after the file is complete and closed, so a failed write does not leave the worker
    // pointing at half a picture.
    personnelService::noterPhoto(cible, iu, idm);
    ++c.reussis;
  }
  co_return c;
}

// A date becomes the first moment of that day; startOfDay() also copes with days whose midnight is
// skipped by a clock change.
QString textePeriode(const QDate& d) { return d.startOfDay().toString(formatsDate::kMomentIsoMs); }

// Offline the advances are added up here from the local expenses; online the server's rows are
// expected to bring theirs, and a missing one counts as 0. Either way the rows come out with the
// same keys.
QCoro::Task<Rows> lignesPaie(ContextePersonnel c, QDate debut, QDate fin) {
  if (!c.enLigne)
    co_return personnelService::lignesDePaie(personnelService::travailleursPaieLocaux(c, debut, fin));
  co_return personnelService::lignesDePaie(personnelService::donnees(
      co_await appelerApi(c, QStringLiteral("get_payroll_data"), personnelService::periode(c, debut, fin))));
}

QCoro::Task<Rows> historiquePaie(ContextePersonnel c, QDate debut, QDate fin) {
  if (!c.enLigne) co_return personnelService::historiqueLocal(c, debut, fin);
  Rows r = personnelService::donnees(co_await appelerApi(c, QStringLiteral("get_payment_history"),
                                                         personnelService::periode(c, debut, fin)));
  // Done for the server's rows only; local ones keep the stored type, which is why pdfHistorique()
  // converts the amount again.
  personnelService::normaliser(r, personnelService::kMontantDepense);
  co_return r;
}

QByteArray pdfEtat(const Rows& lignes, const QDate& debut) {
  // The title names the month of the first day: a period from 28 January to 27 February is headed
  // January.
  auto doc = personnelService::document(QStringLiteral("État de paie - ") + personnelService::mois(debut));
  const auto droite = AlignementPdf::droite;
  auto& t = personnelService::tableau(*doc, {{QStringLiteral("Nom"), 0, 2},
                                             {QStringLiteral("Matricule"), 0, 1.5},
                                             {QStringLiteral("Salaire"), 0, 1.2, droite},
                                             {QStringLiteral("Prime"), 0, 1.2, droite},
                                             {QStringLiteral("Total"), 0, 1.2, droite},
                                             {QStringLiteral("Avance"), 0, 1.2, droite},
                                             {QStringLiteral("Reste"), 0, 1.2, droite}});
  // Totals per currency: salaries in USD and FC are never one figure.
  QMap<QString, double> salaires, primes, avances, restes;
  for (const Row& l : lignes) {
    // Reads plain numbers, so the rows have to come from lignesDePaie(): raw worker rows have no
    // "total" or "reste" and would print 0 there.
    const auto m = [&](const char* k) { return l.value(QString::fromLatin1(k)).toDouble(); };
    const QString d = personnelService::deviseLigne(l);
    t.ajouterLigne({l.value(QStringLiteral("nom")).toString(), l.value(QStringLiteral("iu")).toString(),
                    personnelService::enDevise(m("salaire"), d), personnelService::enDevise(m("prime"), d),
                    personnelService::enDevise(m("total"), d), personnelService::enDevise(m("avance"), d),
                    personnelService::enDevise(m("reste"), d)});
    // A currency seen for the first time starts at 0. Each row feeds all four maps under the same
    // key, so the four total lines list the same currencies in the same order.
    salaires[d] += m("salaire");
    primes[d] += m("prime");
    avances[d] += m("avance");
    restes[d] += m("reste");
  }
  doc->ajouter<EspacePdf>(15);
  personnelService::total(*doc, QStringLiteral("TOTAL SALAIRES: ") + personnelService::parDevise(salaires),
                          false);
  personnelService::total(*doc, QStringLiteral("TOTAL PRIMES: ") + personnelService::parDevise(primes),
                          false);
  personnelService::total(*doc, QStringLiteral("TOTAL AVANCES: ") + personnelService::parDevise(avances),
                          false);
  personnelService::total(*doc, QStringLiteral("NET À PAYER: ") + personnelService::parDevise(restes), true);
  return doc->produire();
}

// Prints the history as given, one line per expense and without sorting, then one total per
// currency. An empty list still yields a document, with a total of zero.
QByteArray pdfHistorique(const Rows& lignes, const QDate& debut) {
  auto doc =
      personnelService::document(QStringLiteral("Historique de paie - ") + personnelService::mois(debut));
  auto& t = personnelService::tableau(*doc, {{QStringLiteral("Date"), 0, 1.2},
                                             {QStringLiteral("Bénéficiaire"), 0, 2},
                                             {QStringLiteral("Motif"), 0, 2},
                                             {QStringLiteral("Catégorie"), 0, 1.8},
                                             {QStringLiteral("Montant"), 0, 1.5, AlignementPdf::droite}});
  QMap<QString, double> totaux;
  for (const Row& l : lignes) {
    // Goes through montant(), because local rows may hold the amount as text while the server's
    // are already numbers.
    const double m = montant(l.value(QStringLiteral("montant")));
    const QString d = personnelService::deviseLigne(l);
    totaux[d] += m;
    t.ajouterLigne({l.value(QStringLiteral("date_operation")).toString(),
                    l.value(QStringLiteral("beneficiaire")).toString(),
                    l.value(QStringLiteral("motif")).toString(),
                    l.value(QStringLiteral("categorie")).toString(), personnelService::enDevise(m, d)});
  }
  doc->ajouter<EspacePdf>(15);
  personnelService::total(*doc, QStringLiteral("TOTAL: ") + personnelService::parDevise(totaux), true);
  return doc->produire();
}
}  // namespace personnel
