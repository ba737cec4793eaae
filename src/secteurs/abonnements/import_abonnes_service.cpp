/*
 * Turns workbook rows into subscribers and their unpaid service lines, either in the local
 * database or straight on the server. `lire` reads one row, `sorts` gives each row its fate from
 * that reading and the known keys, and the preview and both writers go by that list.
 * `insertAbonnesBulk` fills one context, then takes `envoyerEnLigne` when the firm works online
 * only, otherwise `ecrireLocal` on a worker thread, followed by the pushes. A row's rank ties its
 * fate and its hash to it, so the rows must keep their order from one step to the next.
 */
#include "secteurs/abonnements/import_abonnes_service.h"

#include <qcoro/qcorofuture.h>
#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/api_http.h"
#include "core/chemins.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/devises_entreprise.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/taches.h"
#include "secteurs/abonnements/abonnes_service.h"
#include "tableur/cellule_classeur.h"
#include "tableur/spreadsheet_reader.h"

namespace importAbonnes {
// Named: coroutine frames hold them.
namespace detail {
// One import's fixed values: the clock read once, the identifiers drawn from one sequence.
struct ContexteImport {
  QString idm, idSuc, nom, email;
  QString creation, jour, heure;
  qint64 depart = 0;
  qint64 compteur = 0;
  QString suivant() {
    // With `depart` at 1700000000123000 the first number keeps its last twelve digits,
    // 000000123000, and the next gives 000000123001. The counter moves at each call, so a row that
    // is rolled back leaves a gap and its identifiers are not drawn again.
    const QString n = QString::number(depart + compteur++);
    // Consecutive digits, and the device's random tail so that two devices never meet.
    return n.right(12) + queueIu();
  }
};

// What the worker wrote, in creation order.
struct Ecrit {
  Resultat resultat;
  QStringList abonnes;
  QStringList prestations;
};
}  // namespace detail
using detail::ContexteImport;
using detail::Ecrit;

namespace {
// Each hash holds 64 MiB while it runs.
constexpr int kHachagesSimultanes = 8;

// `lu` must be a reading without refusal, and `hache` is the hash, not the typed password. The
// count is stored as read: 2.5 stays 2.5 here although three lines are written for it.
QVariantMap abonne(const QVariantMap& l, const LigneImport& lu, ContexteImport& c, const QString& iu,
                   const QString& hache) {
  // The status "0" is what the duplicate queries look for, so a subscriber imported now is
  // recognised by the next local import.
  return {{QStringLiteral("categorie"), enTexte::champ(l, "categorie")},
          {QStringLiteral("nom"), enTexte::champ(l, "nom").trimmed()},
          {QStringLiteral("telephone"), enTexte::champ(l, "telephone")},
          {QStringLiteral("adresse"), enTexte::champ(l, "adresse")},
          {QStringLiteral("email"), enTexte::champ(l, "email")},
          {QStringLiteral("nombre_prestation"), lu.nombre},
          {QStringLiteral("cout_unit_prestation"), lu.cout},
          {QStringLiteral("devise"), lu.devise},
          {QStringLiteral("password"), hache},
          {QStringLiteral("zone"), enTexte::champ(l, "zone")},
          {QStringLiteral("idm"), c.idm},
          {QStringLiteral("id_suc"), c.idSuc},
          {QStringLiteral("iu"), iu},
          {QStringLiteral("status"), QStringLiteral("0")},
          {QStringLiteral("date_creation"), c.creation},
          {QStringLiteral("status_sync"), QStringLiteral("no")},
          {QStringLiteral("etat"), QStringLiteral("no")}};
}

// Client, price and currency come from the map built by `abonne`, so a line agrees with its
// subscriber. The amount is the cost of one service: a count of 3 at 20 gives three lines of 20,
// not one of 60.
QVariantMap prestation(const QVariantMap& abonne, const ContexteImport& c, const QString& iu) {
  return {{QStringLiteral("iu_client"), abonne.value(QStringLiteral("iu"))},
          {QStringLiteral("nom_client"), abonne.value(QStringLiteral("nom"))},
          {QStringLiteral("date_operation"), c.jour},
          {QStringLiteral("heure_operation"), c.heure},
          {QStringLiteral("montant"), abonne.value(QStringLiteral("cout_unit_prestation"))},
          {QStringLiteral("devise"), abonne.value(QStringLiteral("devise"))},
          {QStringLiteral("observation"), QStringLiteral("Importé")},
          {QStringLiteral("email_user"), c.email},
          {QStringLiteral("nom_user"), c.nom},
          {QStringLiteral("idm"), c.idm},
          {QStringLiteral("id_suc"), c.idSuc},
          {QStringLiteral("status"), QStringLiteral("0")},
          {QStringLiteral("iu"), iu},
          {QStringLiteral("status_sync"), QStringLiteral("no")},
          {QStringLiteral("status_paie"), QStringLiteral("pending")},
          {QStringLiteral("etat"), QStringLiteral("no")},
          {QStringLiteral("date_creation"), c.creation}};
}

// Each row's password hash, empty without one, computed ahead of the writes on threads of their
// own. Hashing is the whole cost of the import: every core the process may use takes part (the
// writer mostly waits on the hashes), bounded by the memory each hash holds.
QFuture<QString> haches(const QVariantList& rows, QThreadPool* pool) {
  // One entry per row, refused and repeated ones included, so that result number `rang` belongs to
  // row number `rang`.
  QStringList mdp;
  for (const QVariant& v : rows) mdp << enTexte::champ(v.toMap(), "password");
  // 4 cores give 4 threads, 16 give 8, which holds the hashes to 8 × 64 = 512 MiB at once.
  pool->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, kHachagesSimultanes));
  return QtConcurrent::mapped(pool, mdp, [](const QString& m) {
    return m.isEmpty() ? QString() : AbonnesService::hacherMotDePasse(m);
  });
}

// Local: on a worker thread with its own connection; the database service's WAL lets the screen
// read meanwhile. Each row in its own guard, each insert by itself.
Ecrit ecrireLocal(QVariantList rows, ContexteImport c, QString chemin) {
  Ecrit e;
  // The pool's destructor waits for its threads, so no hash is still running when this function
  // ends, even by an exception.
  QThreadPool pool;
  QFuture<QString> haches = importAbonnes::haches(rows, &pool);
  ConnexionSqlite db;
  db.ouvrir(chemin);
  QSet<QString> connus;
  for (const Row& a :
       db.rawQuery(QStringLiteral("SELECT nom, telephone FROM abonnes_service WHERE idm = ? AND "
                                  "id_suc = ? AND status = '0'"),
                   {c.idm, c.idSuc}))
    connus.insert(importAbonnes::cle(a.value(QStringLiteral("nom")).toString(),
                                     a.value(QStringLiteral("telephone")).toString()));
  // The known keys were read again just above rather than taken from the preview, so a subscriber
  // added since then still counts as a repeat.
  const QList<Sort> sort = sorts(rows, connus);
  const proprietaires::Portee portee(proprietaires::Proprietaire::abonnements);
  // The whole workbook or nothing: a stop halfway leaves no subscriber without his lines.
  db.commencer();
  // One statement per table, prepared once; each row still goes in by itself.
  std::unique_ptr<InsertionEnBloc> insAbonne, insLigne;
  QStringList colsAbonne, colsLigne;
  // A QVariantMap iterates in key order, as `keys()` does, so the values line up with the columns
  // taken from the first imported row. This needs `abonne` and `prestation` to build the same keys
  // for every row; a key present in some rows alone would shift the values.
  auto valeurs = [](const QVariantMap& m) {
    QVariantList v;
    for (auto it = m.cbegin(); it != m.cend(); ++it) v << it.value();
    return v;
  };
  for (qsizetype rang = 0; rang < rows.size(); ++rang) {
    if (sort.at(rang) == Sort::Doublon) ++e.resultat.doublons;
    if (sort.at(rang) != Sort::Importe) continue;
    const QVariantMap l = rows.at(rang).toMap();
    const LigneImport lu = lire(l, rang);
    // A row that fails goes alone, with its lines.
    db.commencer();
    try {
      // `resultAt` blocks until this row's hash is ready, while the pool goes on with later rows.
      const QVariantMap a = abonne(l, lu, c, c.suivant(), haches.resultAt(int(rang)));
      if (!insAbonne) {
        colsAbonne = a.keys();
        insAbonne = db.insertionEnBloc(QStringLiteral("abonnes_service"), colsAbonne, Conflit::Replace);
      }
      insAbonne->ajouter(valeurs(a));
      // Kept apart until the row is confirmed: the counts and the push lists change after
      // `valider`, so a rolled-back row appears in neither.
      QStringList lignes;
      for (qint64 i = 0; i < lu.lignes; ++i) {
        const QVariantMap p = prestation(a, c, c.suivant());
        if (!insLigne) {
          colsLigne = p.keys();
          insLigne = db.insertionEnBloc(QStringLiteral("prestation_abonnes"), colsLigne, Conflit::Replace);
        }
        insLigne->ajouter(valeurs(p));
        lignes << p.value(QStringLiteral("iu")).toString();
      }
      db.valider();
      e.abonnes << a.value(QStringLiteral("iu")).toString();
      ++e.resultat.abonnes;
      e.prestations << lignes;
      e.resultat.prestations += int(lignes.size());
    } catch (const std::exception& x) {
      db.annuler();
      qWarning().noquote() << QStringLiteral("Import d'abonnés, ligne ignorée : ") + texteErreur(x);
    }
  }
  // Both inserters are released before the outer commit, so no statement outlasts the transaction.
  insAbonne.reset();
  insLigne.reset();
  try {
    db.valider();
  } catch (...) {
    // A failed final commit loses the whole import. Rethrowing keeps `insertAbonnesBulk` from
    // returning figures, or queueing pushes, for rows that are not there.
    db.annuler();
    throw;
  }
  return e;
}

// Built outside the coroutine: GCC 12 mishandles brace lists in a coroutine body.
abonnes::Contexte contexte(const ContexteImport& c) { return {c.idm, c.idSuc}; }

// The line as the server's form expects it: every value is text, which is why the amount goes
// through `texteNombre`.
ChampsFormulaire champsLigne(const QVariantMap& p, const ContexteImport& c) {
  return {
      {QStringLiteral("action"), QStringLiteral("add_prestation")},
      {QStringLiteral("idm"), c.idm},
      {QStringLiteral("id_suc"), c.idSuc},
      {QStringLiteral("iu"), p.value(QStringLiteral("iu")).toString()},
      {QStringLiteral("iu_client"), p.value(QStringLiteral("iu_client")).toString()},
      {QStringLiteral("nom_client"), p.value(QStringLiteral("nom_client")).toString()},
      {QStringLiteral("date_operation"), c.jour},
      {QStringLiteral("heure_operation"), c.heure},
      {QStringLiteral("montant"), AbonnesService::texteNombre(p.value(QStringLiteral("montant")).toDouble())},
      {QStringLiteral("devise"), p.value(QStringLiteral("devise")).toString()},
      {QStringLiteral("observation"), QStringLiteral("Importé")},
      {QStringLiteral("email_user"), c.email},
      {QStringLiteral("nom_user"), c.nom}};
}

// Online, one line: counted only on "success"; a refusal skips it, a failure ends the row (throws).
QCoro::Task<bool> envoyerLigne(QVariantMap p, ContexteImport c) {
  ReponseServeur r = co_await ApiHttp::post(abonnes::kApiAbonnes, champsLigne(p, c), horloge::delaiMs(15000));
  // Code 0 ends the row here, and so does a body that is not a JSON object below, such as an HTML
  // error page. A JSON object is judged by its status, whatever the HTTP code.
  if (r.statutHttp == 0) throw ErreurMeruva(r.texteEchec());
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps);
  if (!doc.isObject()) throw ErreurMeruva(QStringLiteral("Erreur API"));
  co_return serveur::status(doc.object());
}

// Each request is awaited before the next. No transaction covers them: what the server accepted
// stays, and a failed request ends at most its own row.
QCoro::Task<Resultat> envoyerEnLigne(QVariantList rows, ContexteImport c) {
  Resultat res;
  const QList<Sort> sort = sorts(rows, QSet<QString>());
  for (qsizetype rang = 0; rang < rows.size(); ++rang) {
    if (sort.at(rang) == Sort::Doublon) ++res.doublons;
    if (sort.at(rang) != Sort::Importe) continue;
    const QVariantMap l = rows.at(rang).toMap();
    const LigneImport lu = lire(l, rang);
    const QString mdp = enTexte::champ(l, "password");
    const QVariantMap a =
        abonne(l, lu, c, c.suivant(), mdp.isEmpty() ? QString() : AbonnesService::hacherMotDePasse(mdp));
    try {
      co_await AbonnesService::instance().addAbonne(importAbonnes::contexte(c), a);
    } catch (const std::exception& x) {
      qWarning().noquote() << QStringLiteral("Import d'abonnés, abonné refusé : ") + texteErreur(x);
      // No lines are sent for a subscriber the server did not take, since they would name a client
      // it does not have.
      continue;
    }
    // Counted before its lines: if two lines are accepted and the third fails, the row still adds
    // one subscriber and two lines, and the next row follows.
    ++res.abonnes;
    try {
      for (qint64 i = 0; i < lu.lignes; ++i)
        if (co_await envoyerLigne(prestation(a, c, c.suivant()), c)) ++res.prestations;
    } catch (const std::exception& x) {
      qWarning().noquote() << QStringLiteral("Import d'abonnés, lignes interrompues : ") + texteErreur(x);
    }
  }
  co_return res;
}

// The pushes one after the other, behind the import.
QCoro::Task<> pousser(QStringList abonnesIus, QStringList lignes, QString idSuc, QString idm) {
  // Subscribers go before the lines, which refer to them by `iu_client`. The lists are held by
  // value because the import returns without waiting for this task.
  for (const QString& iu : abonnesIus)
    co_await AbonnesService::instance().syncAbonneBackground(idSuc, idm, iu);
  co_await AbonnesService::instance().syncPrestationsBatchBackground(lignes, idSuc, idm);
}
}  // namespace

// " Client  A " with "09 00 11" gives "client a", a line break, then "090011". Neither part can
// contain a line break, so two different pairs cannot run together. Other signs in the number are
// kept: "+1 555" and "1555" are two subscribers.
QString cle(const QString& nom, const QString& telephone) {
  QString tel = telephone;
  tel.remove(QRegularExpression(QStringLiteral("\\s")));
  return nom.simplified().toLower() + QLatin1Char('\n') + tel;
}

LigneImport lire(const QVariantMap& ligne, qsizetype rang) {
  LigneImport r;
  // The sheet's own row number if the row carries one, else the rank plus one: rank 0 is reported
  // as row 1.
  const int numero =
      int(lecteurNombre::entier(ligne.value(SpreadsheetReader::kLigneClasseur)).value_or(rang + 1));
  const QVariantMap titres = ligne.value(SpreadsheetReader::kTitresClasseur).toMap();
  const auto titre = [&titres](const QString& champ) { return titres.value(champ, champ).toString(); };
  const QString champNombre = QStringLiteral("nombre_prestation");
  const QString champCout = QStringLiteral("cout_unit_prestation");
  // Past the cap the row is refused by its own words below, not by the reader's bound.
  const celluleClasseur::NombreLu n =
      celluleClasseur::nombre(enTexte::champ(ligne, champNombre), numero, titre(champNombre), {1e15, true});
  const celluleClasseur::NombreLu cout =
      celluleClasseur::nombre(enTexte::champ(ligne, champCout), numero, titre(champCout));
  // Count before cost: the first one that cannot be read gives the refusal, and the row's numbers
  // stay at zero.
  for (const celluleClasseur::NombreLu* lu : {&n, &cout})
    if (!*lu) {
      r.refus = lu->refus;
      return r;
    }
  r.nombre = *n.valeur;
  r.cout = *cout.valeur;
  // 2.4 gives 2 lines, 2.5 gives 3. The cap applies to the rounded figure: 1000.4 passes with 1000
  // lines, 1000.5 becomes 1001 and is refused. The bound of 1e15 passed to the reader keeps the
  // value within a qint64.
  r.lignes = qint64(std::round(r.nombre));
  if (r.lignes > kLignesMax) {
    r.refus = QStringLiteral("Ligne %1 : « %2 » dépasse %3 prestations (« %4 »).")
                  .arg(numero)
                  .arg(titre(champNombre), QString::number(kLignesMax),
                       enTexte::champ(ligne, champNombre).trimmed());
    return r;
  }
  const QString devise = enTexte::champ(ligne, "devise");
  // The normalised code decides: an empty one passes, another must be in the form's list. The
  // refusal quotes the text as typed, cut to 40 characters so that a long cell cannot fill the
  // message.
  r.devise = devisesEntreprise::normaliser(devise);
  if (!r.devise.isEmpty() && !abonnes::kDevises.contains(r.devise))
    r.refus = QStringLiteral("Ligne %1 : « %2 » doit être %3 (« %4 »).")
                  .arg(numero)
                  .arg(titre(QStringLiteral("devise")),
                       abonnes::kDevises.mid(0, abonnes::kDevises.size() - 1).join(QStringLiteral(", ")) +
                           QStringLiteral(" ou ") + abonnes::kDevises.last(),
                       devise.trimmed().left(40));
  return r;
}

// Same selection as in `ecrireLocal`, so that preview and import leave out the same rows. The set
// is empty for an online firm because `envoyerEnLigne` starts from an empty one too.
QSet<QString> dejaEnregistres(const QString& idSuc) {
  QSet<QString> connus;
  if (preference::estOui(QStringLiteral("internet_only"))) return connus;
  for (const Row& a : DatabaseService::instance().rawQuery(
           QStringLiteral("SELECT nom, telephone FROM abonnes_service WHERE idm = ? AND id_suc = ? AND "
                          "status = '0'"),
           {preference::texte(QStringLiteral("idm")), idSuc}))
    connus.insert(cle(enTexte::champ(a, "nom"), enTexte::champ(a, "telephone")));
  return connus;
}

QList<Sort> sorts(const QVariantList& rows, QSet<QString> connus) {
  QList<Sort> r;
  r.reserve(rows.size());
  for (qsizetype rang = 0; rang < rows.size(); ++rang) {
    const QVariantMap l = rows.at(rang).toMap();
    if (enTexte::champ(l, "nom").trimmed().isEmpty() || !lire(l, rang).refus.isEmpty()) {
      // A refused row does not enter `connus`, so a correct row for the same subscriber further
      // down is still imported.
      r << Sort::Refuse;
      continue;
    }
    const QString k = cle(enTexte::champ(l, "nom"), enTexte::champ(l, "telephone"));
    // `connus` is this function's own copy and grows with the rows: two identical rows, unknown so
    // far, give Importe then Doublon.
    r << (connus.contains(k) ? Sort::Doublon : Sort::Importe);
    connus.insert(k);
  }
  return r;
}

Prevision prevoir(const QVariantList& rows, const QSet<QString>& connus) {
  Prevision p;
  const QList<Sort> s = sorts(rows, connus);
  for (qsizetype rang = 0; rang < rows.size(); ++rang) {
    switch (s.at(rang)) {
      case Sort::Importe:
        ++p.abonnes;
        // A negative count would write no line in the writers' loops, so it must not lower the
        // total here.
        p.prestations += std::max<qint64>(lire(rows.at(rang).toMap(), rang).lignes, 0);
        break;
      case Sort::Doublon:
        ++p.doublons;
        break;
      case Sort::Refuse:
        ++p.refuses;
        break;
    }
  }
  return p;
}

QCoro::Task<Resultat> insertAbonnesBulk(QVariantList rows, QString idSuc) {
  const PreferencesStore& p = PreferencesStore::instance();
  ContexteImport c;
  c.idm = p.texte(QStringLiteral("idm"));
  c.idSuc = idSuc;
  c.nom = p.texte(QStringLiteral("nom"));
  c.email = p.texte(QStringLiteral("email"));
  const QDateTime t = horloge::maintenant();
  c.creation = t.toString(formatsDate::kMomentStocke);
  c.jour = t.toString(formatsDate::kJourStocke);
  c.heure = t.toString(formatsDate::kHeure);
  // Times 1000, so two imports begun one millisecond apart start 1000 numbers apart.
  c.depart = t.toMSecsSinceEpoch() * 1000;
  if (p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui"))
    co_return co_await envoyerEnLigne(rows, c);
  // The worker gets copies of the rows and the context. The pushes below are queued once it has
  // committed, so the rows they name are already in the database.
  const Ecrit e = co_await QtConcurrent::run(&ecrireLocal, rows, c, chemins::cheminBase());
  lancerTache(pousser(e.abonnes, e.prestations, c.idSuc, c.idm),
              QStringLiteral("Envoi des abonnés importés"));
  co_return e.resultat;
}
}  // namespace importAbonnes
