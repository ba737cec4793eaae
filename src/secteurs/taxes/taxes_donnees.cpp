/*
 * Lists, saves, deletes, exports and imports the tax registers, through the tax endpoint or on the
 * local SQLite tables. A RegistreTaxes holds what differs between registers, so the same functions
 * serve several of them, and a ContexteTaxes gives the firm and the side to work on. Requests go
 * through post, which throws on failure; local work waits for database() before its first
 * statement. Export and import use both sides whatever enLigne says. Local updates set etat to
 * 'no', and the import passes over rows marked so.
 */
#include "secteurs/taxes/taxes_donnees.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QSet>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/ecrivain_json.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/nombres_recus.h"
#include "core/preferences_store.h"
#include "core/travailleur_base.h"

namespace {
constexpr int kDelaiTaxesMs = 15000;

// A column stored on import, with the value used when the received row lacks it.
struct ColonneImportTaxes {
  const char* nom;
  const char* defaut;
};

// The import builds its column names and its values by walking this one list, which keeps them
// aligned; idm is added apart. A table other than the two named falls through to the taxpayer
// columns, so a new register needs its own branch.
QList<ColonneImportTaxes> colonnesImportTaxes(const RegistreTaxes& r) {
  const QString t = QString::fromLatin1(r.table);
  if (t == QLatin1String("services_taxes")) return {{"nom_service", ""}, {"iu", ""}, {"status", "0"}};
  if (t == QLatin1String("libelles_taxes"))
    return {{"libelle", ""}, {"iu_service_taxe", ""}, {"montant", "0"}, {"devise", "FC"},
            {"iu", ""},      {"id_suc", ""},          {"status", "0"}};
  return {{"nom_contribuable", ""}, {"categorie", ""}, {"code_contribuable", ""}, {"telephone", ""},
          {"adresse", ""},          {"id_suc", ""},    {"status", "0"},           {"iu", ""}};
}

Rows lignesJsonTaxes(const QJsonValue& data) {
  Rows lignes;
  // Data that is missing or is no array gives no rows rather than an error.
  for (const QJsonValue& v : data.toArray()) lignes << v.toObject().toVariantMap();
  return lignes;
}

// Puts the firm before the other fields; post then puts the action before it, so a request reads
// action, idm, then the rest.
ChampsFormulaire champsTaxes(const ContexteTaxes& c, ChampsFormulaire suite) {
  suite.prepend({QStringLiteral("idm"), c.idm});
  return suite;
}

Row ligneTaxes(std::initializer_list<const char*> cles, const QStringList& valeurs) {
  Row r;
  int i = 0;
  // Keys and values are paired by position, so both lists must keep the same order. value() gives
  // an empty text past the end of the list instead of failing.
  for (const char* c : cles) r.insert(QString::fromLatin1(c), valeurs.value(i++));
  return r;
}

void ecrireServiceTaxes(const ContexteTaxes& c, bool edition, const QString& iu, const QString& nom) {
  DatabaseService& db = DatabaseService::instance();
  // The condition on idm keeps an edit within the firm, and etat = 'no' shields the new name from
  // the next import.
  if (edition)
    db.execute(QStringLiteral("UPDATE services_taxes SET nom_service=?, etat = 'no' WHERE iu=? AND idm=?"),
               {nom, iu, c.idm});
  else
    db.insert(QStringLiteral("services_taxes"),
              ligneTaxes({"nom_service", "iu", "idm", "status"}, {nom, iu, c.idm, QStringLiteral("0")}),
              Conflit::Replace);
}

// False when, adding, a live taxpayer of the firm has the code.
bool ecrireContribuableTaxes(const ContexteTaxes& c, bool edition, const QString& iu,
                             const FicheContribuable& f) {
  DatabaseService& db = DatabaseService::instance();
  if (edition) {
    // The code is left out of the update, which is why the duplicate check below concerns adds
    // only.
    db.execute(QStringLiteral("UPDATE contribuables SET nom_contribuable=?, categorie=?, telephone=?, "
                              "adresse=?, etat = 'no' WHERE iu=? AND idm=?"),
               {f.nom, f.categorie, f.telephone, f.adresse, iu, c.idm});
    return true;
  }
  // Only live rows count: once a taxpayer is marked deleted with status '1', its code can be given
  // again.
  const Rows n = db.rawQuery(QStringLiteral("SELECT COUNT(*) as cnt FROM contribuables WHERE "
                                            "code_contribuable=? AND idm=? AND status='0'"),
                             {f.code, c.idm});
  if (!n.isEmpty() && n.first().value(QStringLiteral("cnt")).toLongLong() > 0) return false;
  db.insert(QStringLiteral("contribuables"),
            ligneTaxes({"nom_contribuable", "categorie", "code_contribuable", "telephone", "adresse", "idm",
                        "id_suc", "status", "iu"},
                       {f.nom, f.categorie, f.code, f.telephone, f.adresse, c.idm, c.idSuc,
                        QStringLiteral("0"), iu}),
            Conflit::Replace);
  return true;
}

// Has no status condition, unlike sqlListe, so that an exported row deleted locally still goes out
// with its status '1'.
Rows lireTaxes(const RegistreTaxes& r, const QString& idm) {
  return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM ") + QLatin1String(r.table) + QStringLiteral(" WHERE idm=?"), {idm});
}

// The row stays in the table: status '1' hides it from sqlListe, and etat = 'no' stops an import
// from bringing it back as live.
void marquerSupprimeTaxes(const RegistreTaxes& r, const QString& idm, const QString& iu) {
  DatabaseService::instance().execute(QStringLiteral("UPDATE ") + QLatin1String(r.table) +
                                          QStringLiteral(" SET status='1', etat = 'no' WHERE iu=? AND idm=?"),
                                      {iu, idm});
}

ChampsFormulaire champ1Taxes(const char* cle, const QString& valeur) {
  return {{QString::fromLatin1(cle), valeur}};
}

ChampsFormulaire champsServiceTaxes(const ContexteTaxes& c, const QString& iu, const QString& nom) {
  return champsTaxes(c, {{QStringLiteral("iu"), iu}, {QStringLiteral("nom_service"), nom}});
}

ChampsFormulaire champsContribuableTaxes(const ContexteTaxes& c, const QString& iu,
                                         const FicheContribuable& f) {
  return champsTaxes(c, {{QStringLiteral("id_suc"), c.idSuc},
                         {QStringLiteral("iu"), iu},
                         {QStringLiteral("nom_contribuable"), f.nom},
                         {QStringLiteral("categorie"), f.categorie},
                         {QStringLiteral("code_contribuable"), f.code},
                         {QStringLiteral("telephone"), f.telephone},
                         {QStringLiteral("adresse"), f.adresse}});
}

}  // namespace

ContexteTaxes ContexteTaxes::lire() {
  const PreferencesStore& p = PreferencesStore::instance();
  ContexteTaxes c;
  // Only the exact text "oui" selects the endpoint; any other value, an empty one included, means
  // the local tables.
  c.enLigne = p.texte(QStringLiteral("internet_only")) == QLatin1String("oui");
  c.idm = p.texte(QStringLiteral("idm"));
  c.idSuc = p.texte(QStringLiteral("idsuc"));
  c.role = p.texte(QStringLiteral("role"));
  return c;
}

namespace taxesDonnees {
// Filled by position, so the values must follow the order of the fields in RegistreTaxes. The
// export and import words begin with a space so that they can follow a number.
const RegistreTaxes kServices{"services_taxes",
                              "list_services",
                              "save_service",
                              "delete_service",
                              "sync_batch_services",
                              "services",
                              "Erreur",
                              "Données déjà en mode en ligne",
                              " service(s) exporté(s)",
                              " service(s) importé(s)",
                              "nom_service",
                              "iu, nom_service"};
// filtrer recognises this register by its address, so it must be passed by reference: a copy would
// lose the search by code and telephone.
const RegistreTaxes kContribuables{"contribuables",
                                   "list_contribuables",
                                   "save_contribuable",
                                   "delete_contribuable",
                                   "sync_batch_contribuables",
                                   "contribuables",
                                   "Erreur",
                                   "Déjà en mode en ligne",
                                   " contribuable(s) exporté(s)",
                                   " contribuable(s) importé(s)",
                                   "nom_contribuable",
                                   "iu, nom_contribuable, categorie, code_contribuable, telephone, adresse"};
// Also recognised by its address, in importer. Its list reads every column, where the other two
// name theirs.
const RegistreTaxes kLibelles{"libelles_taxes",
                              "list_libelles",
                              "save_libelle",
                              "delete_libelle",
                              "sync_batch_libelles",
                              "libelles",
                              "Erreur serveur",
                              "Déjà en mode en ligne",
                              " libellé(s) exporté(s)",
                              " libellé(s) importé(s)",
                              "libelle",
                              "*"};

// No braced lists inside the coroutines: GCC rejects them there; helpers above build them.
QCoro::Task<QJsonObject> post(QString action, ChampsFormulaire champs, QString refusSansMessage) {
  // champs is this coroutine's own copy, so adding the action leaves the caller's list as it was.
  champs.prepend({QString::fromUtf8("action"), action});
  ReponseServeur rep =
      co_await ServeurClient::instance().postFormulaire(QString::fromLatin1(kChemin), champs, kDelaiTaxesMs);
  QString echec;
  // A status such as 500 ends as "Exception: HTTP 500" without its body being read. Status 0 is
  // kept out of this branch so that the reason comes from texteEchec and not from a bare "HTTP 0".
  if (rep.statutHttp != 200 && rep.statutHttp != 0)
    echec = QString::fromUtf8("HTTP ") + QString::number(rep.statutHttp);
  else if (!rep.lireJson())
    echec = rep.texteEchec();
  else if (!serveur::status(rep.json)) {
    echec = serveur::message(rep.json);
    // For the labels, a refusal without a message ends as "Exception: Erreur serveur".
    if (echec.isEmpty()) echec = refusSansMessage;
  }
  // An empty echec is what marks success, so refusSansMessage must never be empty: a refusal
  // without a message would then be returned as a good answer.
  if (!echec.isEmpty()) throw ErreurMeruva(QString::fromUtf8("Exception: ") + echec);
  co_return rep.json;
}

QString nouvelIu() {
  // The second and its tails are shared by all callers. The lock is held from the comparison to
  // the insertion, otherwise two threads could both find the same tail free.
  static QMutex verrou;
  static QString seconde;
  static QSet<QString> queues;
  const QString s = horloge::maintenant().toString(formatsDate::kHorodatage);
  QMutexLocker v(&verrou);
  // Tails need to differ only under the same prefix, so the set is emptied when the second changes
  // and stays small.
  if (s != seconde) {
    seconde = s;
    queues.clear();
  }
  QString q;
  // If the tail "a7k2" was already given in this second, the loop draws again until it gets one
  // that is not in the set.
  do q = queueIu();
  while (queues.contains(q));
  queues.insert(q);
  return s + q;
}

// Precise to the second only, without the tail that nouvelIu adds: two calls in one second give
// the same code, and the duplicate check on adding is what tells the taxpayers apart.
QString codeParDefaut() { return horloge::maintenant().toString(formatsDate::kHorodatageCourt); }

QString sqlListe(const RegistreTaxes& r) {
  // SQL cannot bind table or column names, so these are joined in from the register's constants;
  // the firm is bound as an argument.
  return QStringLiteral("SELECT ") + QLatin1String(r.colonnesListe) + QStringLiteral(" FROM ") +
         QLatin1String(r.table) + QStringLiteral(" WHERE idm=? AND status='0' ORDER BY ") +
         QLatin1String(r.ordre);
}

// r is a reference that must stay valid across the waits, which holds for the registers defined
// above; c is a copy owned by the coroutine.
QCoro::Task<Rows> charger(const RegistreTaxes& r, ContexteTaxes c) {
  // Without a firm neither the endpoint nor the database is asked.
  if (c.idm.isEmpty()) co_return Rows{};
  if (c.enLigne) {
    const QJsonObject rep =
        co_await post(QString::fromLatin1(r.actionListe), champsTaxes(c, ChampsFormulaire()),
                      QString::fromLatin1(r.refusSansMessage));
    co_return lignesJsonTaxes(rep.value(QLatin1String("data")));
  }
  // The wait comes first because rawQuery is a direct call that needs the database open.
  co_await DatabaseService::instance().database();
  co_return DatabaseService::instance().rawQuery(sqlListe(r), {c.idm});
}

Rows filtrer(const RegistreTaxes& r, const Rows& lignes, const QString& texte) {
  if (texte.isEmpty()) return lignes;
  const bool contribuables = &r == &kContribuables;
  // The column that orders the list is also the name that is searched, so changing ordre changes
  // the search too.
  const QString nom = QString::fromLatin1(r.ordre);
  const QString code = QStringLiteral("code_contribuable");
  const QString tel = QStringLiteral("telephone");
  Rows sortie;
  for (const Row& l : lignes) {
    // Compared in place, without a lowered copy per row: a keystroke over a large register.
    const auto contient = [&](const QString& col, Qt::CaseSensitivity casse) {
      // A column that is absent or null never matches.
      const auto it = l.constFind(col);
      return it != l.cend() && !it->isNull() && it->toString().contains(texte, casse);
    };
    // With a taxpayer whose code is "AB12", the text "ab" finds the row by its code even if the
    // name does not contain it.
    if (contient(nom, Qt::CaseInsensitive) ||
        (contribuables && (contient(code, Qt::CaseInsensitive) || contient(tel, Qt::CaseSensitive))))
      sortie << l;
  }
  return sortie;
}

QCoro::Task<> enregistrerService(ContexteTaxes c, std::optional<QString> iu, QString nom) {
  // value_or evaluates its argument in both cases, so an edit draws an id too and drops it.
  const QString id = iu.value_or(nouvelIu());
  if (c.enLigne) {
    co_await post(QString::fromLatin1(kServices.actionEnregistrer), champsServiceTaxes(c, id, nom),
                  QString::fromLatin1(kServices.refusSansMessage));
    co_return;
  }
  DatabaseService& db = DatabaseService::instance();
  co_await db.database();
  // The choice between update and insert rests on iu and not on id, which is filled in both cases
  // by now.
  ecrireServiceTaxes(c, iu.has_value(), id, nom);
}

QCoro::Task<bool> enregistrerContribuable(ContexteTaxes c, std::optional<QString> iu, FicheContribuable f) {
  const QString id = iu.value_or(nouvelIu());
  if (c.enLigne) {
    // Online too: a code must name one taxpayer, whether the server checks it or not.
    if (!iu) {
      // Reads the firm's whole list through the endpoint before the save, so an online add costs
      // two requests. If this read fails, its exception ends the add before anything is sent.
      const Rows existants = co_await charger(kContribuables, c);
      // Codes are compared trimmed and without regard to capitals, so " ab12" is refused when
      // "AB12" exists. A row that comes without a status counts as live.
      for (const Row& l : existants)
        if (l.value(QStringLiteral("code_contribuable"))
                    .toString()
                    .trimmed()
                    .compare(f.code.trimmed(), Qt::CaseInsensitive) == 0 &&
            l.value(QStringLiteral("status"), QStringLiteral("0")).toString() == QLatin1String("0"))
          co_return false;
    }
    co_await post(QString::fromLatin1(kContribuables.actionEnregistrer), champsContribuableTaxes(c, id, f),
                  QString::fromLatin1(kContribuables.refusSansMessage));
    co_return true;
  }
  DatabaseService& db = DatabaseService::instance();
  co_await db.database();
  co_return ecrireContribuableTaxes(c, iu.has_value(), id, f);
}

// The endpoint gets only the firm and the iu; locally the row is marked, not removed.
QCoro::Task<> supprimer(const RegistreTaxes& r, ContexteTaxes c, QString iu) {
  if (c.enLigne) {
    co_await post(QString::fromLatin1(r.actionSupprimer), champsTaxes(c, champ1Taxes("iu", iu)),
                  QString::fromLatin1(r.refusSansMessage));
    co_return;
  }
  co_await DatabaseService::instance().database();
  marquerSupprimeTaxes(r, c.idm, iu);
}

QCoro::Task<int> exporter(const RegistreTaxes& r, ContexteTaxes c) {
  co_await DatabaseService::instance().database();
  const Rows lignes = lireTaxes(r, c.idm);
  // Reals keep their fraction ("5000.0"), as the server reads them.
  EcrivainJson json;
  json.debutTableau();
  for (const Row& l : lignes) {
    json.debutObjet();
    // Every column goes out under its own name as stored, because lireTaxes selects them all.
    for (auto it = l.cbegin(); it != l.cend(); ++it) json.membre(it.key(), it.value());
    json.finObjet();
  }
  json.finTableau();
  // The whole register travels as one JSON text in a single form field. With no rows that text is
  // an empty array, which is still sent.
  co_await post(QString::fromLatin1(r.actionExport),
                champsTaxes(c, champ1Taxes(r.champExport, QString::fromUtf8(json.texte()))),
                QString::fromLatin1(r.refusSansMessage));
  // The count is given only once the server has accepted the rows, since post throws otherwise.
  co_return static_cast<int>(lignes.size());
}

QCoro::Task<int> importer(const RegistreTaxes& r, ContexteTaxes c) {
  ChampsFormulaire champs;
  // The labels' request alone carries an id_suc, and it is empty.
  if (&r == &kLibelles) champs << qMakePair(QString::fromUtf8("id_suc"), QString());
  // The request comes before any local work, so a refusal or a network failure leaves the table
  // untouched.
  const QJsonObject rep = co_await post(QString::fromLatin1(r.actionListe), champsTaxes(c, champs),
                                        QString::fromLatin1(r.refusSansMessage));
  co_await DatabaseService::instance().database();
  const QJsonArray recues = rep.value(QLatin1String("data")).toArray();
  co_return co_await importerLignes(r, c.idm, recues);
}

// In the caller's transaction.
static void stockerImportTaxes(const RegistreTaxes& r, const QString& idm, const QJsonArray& recues,
                               Executor& ex) {
  const QList<ColonneImportTaxes> cols = colonnesImportTaxes(r);
  // idm stands first here and first in each row's values below. It comes from the caller and not
  // from the received row, so everything is stored under the firm that asked.
  QStringList noms{QStringLiteral("idm")};
  for (const ColonneImportTaxes& col : cols) noms << QString::fromLatin1(col.nom);
  const QString table = QString::fromLatin1(r.table);
  // Unsent local edits outweigh the server's copy, as in the bulk import.
  QSet<QString> nonEnvoyes;
  // Read inside the same transaction as the writes. The iu are kept as text so that they compare
  // with the text taken from each received row.
  for (const Row& l :
       ex.rawQuery(QStringLiteral("SELECT iu FROM ") + table + QStringLiteral(" WHERE etat = 'no'")))
    nonEnvoyes.insert(enTexte::valeur(l.value(QStringLiteral("iu"))));
  // Replace puts a whole new row in the place of the one it conflicts with, so a column missing
  // from noms does not keep its former value.
  auto bloc = ex.insertionEnBloc(table, noms, Conflit::Replace);
  for (const QJsonValue& v : recues) {
    const QJsonObject o = v.toObject();
    const QString iu = serveur::texte(o.value(QLatin1String("iu")));
    // A row without iu could not be matched to a local one.
    if (iu.isEmpty() || nonEnvoyes.contains(iu)) continue;
    QVariantList valeurs{idm};
    for (const ColonneImportTaxes& col : cols) {
      const QJsonValue val = o.value(QLatin1String(col.nom));
      // Tested before the missing-value case, so an absent amount also goes to exiger and does not
      // take the default of its column.
      if (qstrcmp(col.nom, "montant") == 0)
        valeurs << nombresRecus::exiger(val, QStringLiteral("montant"));  // the whole import rolls back
      else if (val.isUndefined() || val.isNull())
        valeurs << QString::fromUtf8(col.defaut);
      else
        valeurs << serveur::texte(val);
    }
    bloc->ajouter(valeurs);
  }
}

// Not a coroutine: no frame holds the job's lambda. On a worker with its own connection, so that a
// large register does not hold the interface.
QCoro::Task<int> importerLignes(const RegistreTaxes& r, const QString& idm, const QJsonArray& recues) {
  // Created at the first import and kept for the later ones.
  static TravailleurBase fil;
  // idm and recues are copied because the job runs after this function has returned. r is held by
  // reference, so it must outlive the job, as the constant registers do.
  return fil.executer([&r, idm, recues](ConnexionSqlite& c) {
    c.commencer();
    try {
      stockerImportTaxes(r, idm, recues, c);
      c.valider();
    } catch (...) {
      // Rolled back and thrown again, so that one bad row leaves the table as it was and the
      // caller gets the error instead of a count.
      c.annuler();
      throw;
    }
    // Counts the rows received, not those written: with 10 received and 2 of them unsent locally,
    // 8 are stored and 10 is returned.
    return static_cast<int>(recues.size());
  });
}
}  // namespace taxesDonnees
