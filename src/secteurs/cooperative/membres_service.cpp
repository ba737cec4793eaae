/*
 * Reads and writes the rows of membres_epargne for the firm and branch held in the preferences. A
 * page comes from the server when internet_only is oui and from the local table otherwise, and
 * both roads end in the same Page; search, further pages, suggestions and writes use the local
 * table alone. Adding runs its checks, draws a number, copies the photo and inserts, in that
 * order, so a form refused by the checks leaves neither file nor row. Deleting only turns status
 * from 0 to 1, which is why the member lists filter on status='0'.
 */
#include "secteurs/cooperative/membres_service.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/chemins.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "secteurs/cooperative/photos_membres.h"

const QString MembresService::kEndpointEnLigne = QStringLiteral("/meruva/mob/api_epargne_credit_mobile.php");

namespace {
// Rounds up with integers: 41 members give (41 + 19) / 20 = 3 pages, 40 give 2, and an empty table
// gives 0 pages, not 1.
int pagesMembres(int total) {
  return (total + MembresService::kTaillePage - 1) / MembresService::kTaillePage;
}

// The offset counts rows, not pages. An unset firm or branch is looked up as the text no, the same
// value ajouterMembre stores, so members added without these preferences are still listed.
Rows pageLocaleMembres(int offset) {
  return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM membres_epargne WHERE idm=? AND id_suc=? AND status='0' ORDER BY id DESC "
                     "LIMIT ? OFFSET ?"),
      {MembresService::idm(QStringLiteral("no")), MembresService::idSuc(QStringLiteral("no")),
       MembresService::kTaillePage, offset});
}

QString champMembre(const Row& f, const char* cle) { return f.value(QString::fromLatin1(cle)).toString(); }

// The columns both the add and the edit write, texts as typed.
Row colonnesFormulaireMembre(const Row& f) {
  Row r;
  for (const char* cle :
       {"nom", "postnom", "prenom", "civilite", "type_membre", "date_naissance", "date_entree", "telephone",
        "adresse", "commune", "ville", "piece_identite", "numero_piece"})
    r.insert(QString::fromLatin1(cle), f.value(QString::fromLatin1(cle)));
  // An empty branch choice falls back to the branch of the preferences, then to no, so id_suc is
  // never written empty.
  QString suc = champMembre(f, "id_suc");
  if (suc.isEmpty()) suc = MembresService::idSuc(QStringLiteral("no"));
  r.insert(QStringLiteral("id_suc"), suc);
  r.insert(QStringLiteral("sys"), horloge::maintenant().toString(formatsDate::kMomentStocke));
  // Copied only when the form carries the key, so an edit without it leaves the photo name out of
  // the row to write.
  if (f.contains(QStringLiteral("image_name"))) r.insert(QStringLiteral("image_name"), f.value("image_name"));
  return r;
}
// Only the exact text oui makes a device online-only; an absent preference counts as non.
bool enLigneMembres() {
  return PreferencesStore::instance().texte(QStringLiteral("internet_only"), QStringLiteral("non")) ==
         QLatin1String("oui");
}

// The limit and offset are those of the local query, so a page number means the same thing on both
// roads.
ChampsFormulaire champsPageMembres(const QString& idm, const QString& suc, int offset) {
  return {{QStringLiteral("action"), QStringLiteral("get_membres")},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("id_suc"), suc},
          {QStringLiteral("limit"), QString::number(MembresService::kTaillePage)},
          {QStringLiteral("offset"), QString::number(offset)}};
}

// Failures are told apart in order: an HTTP status of 0 is reported as a failed exchange, a body
// that is not a JSON object as an invalid answer, and an object with a bad status by the server's
// own message.
MembresService::Page pageDuServeurMembres(const ReponseServeur& r) {
  if (r.statutHttp == 0) throw ErreurServeur(r.echec, r.texteEchec());
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps);
  if (!doc.isObject()) throw ErreurMeruva(QStringLiteral("Réponse invalide"));
  const QJsonObject o = doc.object();
  if (!serveur::status(o)) throw ErreurMeruva(serveur::message(o));
  MembresService::Page p;
  bool ok = false;
  // A total that is not a whole number counts as 0, hence 0 pages, while the rows of data are
  // still kept.
  const int total = serveur::texte(o.value(QStringLiteral("total"))).toInt(&ok);
  p.total = ok ? total : 0;
  p.pages = pagesMembres(p.total);
  for (const QJsonValue& v : o.value(QStringLiteral("data")).toArray())
    if (v.isObject()) p.lignes << v.toObject().toVariantMap();
  return p;
}

// The count uses the arguments, but pageLocaleMembres reads the preferences itself. The two agree
// only if the caller passes the firm and branch of the preferences with the fallback no, as
// refreshMembres does.
MembresService::Page pageLocaleComptee(const QString& idm, const QString& suc, int offset) {
  MembresService::Page p;
  const Rows n = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT COUNT(*) AS n FROM membres_epargne WHERE idm=? AND id_suc=? AND status='0'"),
      {idm, suc});
  p.total = n.isEmpty() ? 0 : n.first().value(QStringLiteral("n")).toInt();
  p.pages = pagesMembres(p.total);
  p.lignes = pageLocaleMembres(offset);
  return p;
}
}  // namespace

// A stored empty text is treated as missing. The caller picks the fallback: no for queries and
// writes, an empty text for suggestions.
QString MembresService::idm(const QString& defaut) {
  const QString v = PreferencesStore::instance().texte(QStringLiteral("idm"));
  return v.isEmpty() ? defaut : v;
}

QString MembresService::idSuc(const QString& defaut) {
  const QString v = PreferencesStore::instance().texte(QStringLiteral("idsuc"));
  return v.isEmpty() ? defaut : v;
}

QCoro::Task<MembresService::Page> MembresService::refreshMembres(int page) {
  const QString idmP = idm(QStringLiteral("no"));
  const QString suc = idSuc(QStringLiteral("no"));
  // Pages count from 1: page 1 starts at row 0 and page 3 at 3 * 20 - 20 = 40.
  const int offset = page * kTaillePage - kTaillePage;
  if (enLigneMembres()) {
    ChampsFormulaire champs = champsPageMembres(idmP, suc, offset);
    const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
        kEndpointEnLigne, std::move(champs), horloge::delaiMs(kDelaiEnLigneMs));
    co_return pageDuServeurMembres(r);
  }
  co_await DatabaseService::instance().database();
  co_return pageLocaleComptee(idmP, suc, offset);
}

// With 2 pages already shown it skips 2 * 20 = 40 rows. It reads the local table even on a device
// where refreshMembres asks the server.
Rows MembresService::loadNextPage(int pageCourante) { return pageLocaleMembres(pageCourante * kTaillePage); }

Rows MembresService::searchMembres(const QString& texte) {
  // Without this, an empty text would become the pattern %% and match each member who has a text
  // in one of the columns.
  if (texte.isEmpty()) return {};
  const QString motif = QLatin1Char('%') + texte + QLatin1Char('%');
  QVariantList args{idm(QStringLiteral("no")), idSuc(QStringLiteral("no"))};
  // One copy of the pattern for each LIKE in the query below; a column added there needs this
  // count raised too.
  for (int i = 0; i < 6; ++i) args << motif;
  return DatabaseService::instance().rawQuery(
      QStringLiteral(
          "SELECT * FROM membres_epargne WHERE idm=? AND id_suc=? AND status='0' AND (nom LIKE ? OR "
          "postnom LIKE ? OR prenom LIKE ? OR telephone LIKE ? OR numero_piece LIKE ? OR iu LIKE ?) "
          "ORDER BY id DESC"),
      args);
}

// Looks through the whole table, whatever the firm or branch, and passes over deleted rows, so a
// deleted member can be entered again.
bool MembresService::memberExists(const QString& nom, const QString& postnom, const QString& prenom) {
  // = compares with the binary collation: a different letter case is another member.
  return !DatabaseService::instance()
              .rawQuery(
                  QStringLiteral("SELECT 1 FROM membres_epargne WHERE nom=? AND postnom=? AND prenom=? AND "
                                 "status='0' LIMIT 1"),
                  {nom, postnom, prenom})
              .isEmpty();
}

// Deleted rows do not count here, whereas generateNumericIU also avoids the numbers they hold.
bool MembresService::iuExists(const QString& iu) {
  return !DatabaseService::instance()
              .rawQuery(QStringLiteral("SELECT 1 FROM membres_epargne WHERE iu=? AND status='0' LIMIT 1"),
                        {iu})
              .isEmpty();
}

// Moves on one second at a time until the clock digits are free. If 240131235959 is taken, the
// next try is 240201000000, since adding a second carries into the date.
QString MembresService::generateNumericIU() {
  // Two saves in one second would share the clock's digits: each takes the next second no number
  // of this device (deleted ones included) starts with.
  QDateTime t = horloge::maintenant();
  t = t.addMSecs(-t.time().msec());
  auto& db = DatabaseService::instance();
  for (;;) {
    const QString chiffres = t.toString(formatsDate::kHorodatageCourt);
    if (db.rawQuery(QStringLiteral("SELECT 1 FROM membres_epargne WHERE substr(iu, 1, 12)=? LIMIT 1"),
                    {chiffres})
            .isEmpty()) {
      return chiffres + queueIu();
    }
    t = t.addSecs(1);
  }
}

QStringList MembresService::suggestions(const QString& colonne, const QString& texte) {
  if (texte.isEmpty()) return {};
  // The column name is put into the SQL text, as a name cannot be bound like a value, so nothing
  // but these two may pass.
  if (colonne != QLatin1String("commune") && colonne != QLatin1String("ville")) return {};
  try {
    QStringList r;
    for (const Row& l : DatabaseService::instance().rawQuery(
             QStringLiteral(
                 "SELECT DISTINCT %1 AS v FROM membres_epargne WHERE idm=? AND id_suc=? AND %1 IS NOT "
                 "NULL AND %1<>'' AND %1 LIKE ? ORDER BY %1 ASC LIMIT 10")
                 .arg(colonne),
             {idm({}), idSuc({}), texte + QLatin1Char('%')}))
      r << l.value(QStringLiteral("v")).toString();
    return r;
  } catch (const std::exception&) {
    // A failed query looks like no match to the caller, so typing in the form goes on.
    return {};
  }
}

QString MembresService::ajouterMembre(const Row& f) {
  // postnom is not required, although it takes part in the duplicate check that follows.
  if (champMembre(f, "nom").isEmpty() || champMembre(f, "prenom").isEmpty() ||
      champMembre(f, "civilite").isEmpty() || champMembre(f, "type_membre").isEmpty() ||
      champMembre(f, "date_entree").isEmpty())
    throw ErreurMeruva(QStringLiteral("Veuillez remplir les champs obligatoires !"));
  if (memberExists(champMembre(f, "nom"), champMembre(f, "postnom"), champMembre(f, "prenom")))
    throw ErreurMeruva(QStringLiteral("Ce membre existe déjà !"));
  Row r = colonnesFormulaireMembre(f);
  const QString iu = generateNumericIU();
  r.insert(QStringLiteral("idm"), idm(QStringLiteral("no")));
  r.insert(QStringLiteral("iu"), iu);
  r.insert(QStringLiteral("status"), QStringLiteral("0"));
  try {
    const QString photo = photos_membres::_saveNewImage(champMembre(f, "photo_choisie"));
    // Without a picked picture the column gets a null of text type, not an empty text. Either way
    // this replaces an image_name the form may have brought.
    r.insert(QStringLiteral("image_name"), photo.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : photo);
    DatabaseService::instance().insert(QStringLiteral("membres_epargne"), r, Conflit::Replace);
  } catch (const std::exception& e) {
    throw ErreurMeruva(QStringLiteral("Erreur lors de l'enregistrement: ") + texteErreur(e));
  }
  return iu;
}

// The row written holds the form's columns, the branch and the time. idm, iu and status are not in
// it, so an edit does not touch the member's number, firm or deletion mark.
void MembresService::modifierMembre(qint64 id, const Row& f) {
  try {
    Row r = colonnesFormulaireMembre(f);
    const QString choisie = champMembre(f, "photo_choisie");
    // A picked picture replaces the present photo or is saved as a first one, and the name that
    // results overrides the one taken from the form.
    if (!choisie.isEmpty()) {
      const QString actuel = champMembre(f, "image_name");
      r.insert(QStringLiteral("image_name"), photos_membres::aPhoto(actuel)
                                                 ? photos_membres::_updateImage(actuel, choisie)
                                                 : photos_membres::_saveNewImage(choisie));
    }
    DatabaseService::instance().update(QStringLiteral("membres_epargne"), r, QStringLiteral("id=?"), {id});
  } catch (const std::exception& e) {
    throw ErreurMeruva(QStringLiteral("Erreur lors de la modification: ") + texteErreur(e));
  }
}

// An absent role reads as no and is refused like any role other than Admin.
void MembresService::supprimerMembre(qint64 id) {
  if (PreferencesStore::instance().texte(QStringLiteral("role"), QStringLiteral("no")) !=
      QLatin1String("Admin"))
    throw ErreurMeruva(QStringLiteral("Seul un administrateur peut supprimer des membres."));
  auto& db = DatabaseService::instance();
  const Rows l = db.rawQuery(QStringLiteral("SELECT image_name FROM membres_epargne WHERE id=?"), {id});
  // The photo's name is read from the row first, and an id without a row has no file to remove.
  if (!l.isEmpty()) photos_membres::supprimerFichierPhoto(l.first().value(QStringLiteral("image_name")));
  db.update(QStringLiteral("membres_epargne"), {{QStringLiteral("status"), QStringLiteral("1")}},
            QStringLiteral("id=?"), {id});
}
