/*
 * Counts operations entered after midnight, up to a cut-off hour, for the day before.
 * enregistrer() writes the settings to PreferencesStore, copies them to _meruva_meta, where the
 * SQLite triggers read them, and sends them to the server when the role is admin. The triggers
 * fill journee on insertion, estampille() gives callers the same values beforehand, and axe() is
 * the SQL that reads the result. The outcome of the last save stays in one process-wide state,
 * which message() turns into text.
 */
#include "core/journee_commerciale.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <algorithm>
#include <tuple>

#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"

const QString JourneeCommerciale::kChemin = QStringLiteral("/meruva/mob/api_journee_commerciale.php");

namespace {

struct EtatJourneeCommerciale {
  QList<QPair<QString, bool>> declencheursServeur;
  QString raison;
};

EtatJourneeCommerciale& etatJournee() {
  static EtatJourneeCommerciale etat;
  return etat;
}

// The clock of the triggers: the test clock of the meta table when set, else local time.
const char* const kHorlogeJournee =
    "COALESCE(\n"
    "(SELECT NULLIF(valeur, '') FROM _meruva_meta WHERE cle = 'jc_horloge_test'),\n"
    "strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))";

const char* const kVeilleJournee = "date(NEW.date_operation, '-1 day')";

// The cut-off applies: on, an hour set, the row dated today, on or after the start date, and the
// clock's hour (not the row's) before the cut-off.
QString conditionJournee() {
  const QString n = QString::fromUtf8(kHorlogeJournee);
  // Dates are compared as text, which follows date order in yyyy-MM-dd. A missing jc_depuis
  // becomes 9999-12-31, so nothing shifts until a start date is set. With jc_heure at 6, 05:59 is
  // before the cut-off and 06:00 is not.
  return QStringLiteral(
             "(SELECT COALESCE(valeur, 'non') FROM _meruva_meta WHERE cle = 'jc_actif') = 'oui'\n"
             "AND CAST((SELECT COALESCE(valeur, '0') FROM _meruva_meta WHERE cle = 'jc_heure') AS INTEGER) "
             ">= 1\n"
             "AND NEW.date_operation = date(") +
         n +
         QStringLiteral(
             ")\n"
             "AND NEW.date_operation >= COALESCE(\n"
             "(SELECT NULLIF(valeur, '') FROM _meruva_meta WHERE cle = 'jc_depuis'), '9999-12-31')\n"
             "AND CAST(strftime('%H', ") +
         n +
         QStringLiteral(
             ") AS INTEGER)\n"
             "< CAST((SELECT COALESCE(valeur, '0') FROM _meruva_meta WHERE cle = 'jc_heure') AS INTEGER)");
}

// Updates the new row through its rowid once it is inserted. A row that arrives with journee
// filled is left alone, heure included, so a caller can stamp it beforehand. With a cut-off at 6,
// a row dated 2026-03-01 and inserted that day at 01:20 gets journee 2026-02-28 and mois 02;
// without a shift, journee is the row's date and mois and annee stay as given.
QString triggerInsertionJournee(const QString& t) {
  const QString n = QString::fromUtf8(kHorlogeJournee);
  const QString p = QString::fromUtf8(kVeilleJournee);
  // Pasted three times into the UPDATE: journee, mois and annee must share one condition or they
  // would disagree.
  const QString c = conditionJournee();
  return QStringLiteral("CREATE TRIGGER trg_") + t + QStringLiteral("_journee\n") +
         QStringLiteral("AFTER INSERT ON ") + t + QStringLiteral("\n") +
         QStringLiteral(
             "FOR EACH ROW\n"
             "WHEN COALESCE(NEW.journee, '') = ''\n"
             "BEGIN\n") +
         QStringLiteral("UPDATE ") + t + QStringLiteral(" SET\n") +
         QStringLiteral(
             "heure = CASE WHEN COALESCE(NEW.heure, '') = ''\n"
             "THEN strftime('%H:%M', ") +
         n + QStringLiteral(")\nELSE NEW.heure END,\n") + QStringLiteral("journee = CASE WHEN ") + c +
         QStringLiteral("\nTHEN ") + p + QStringLiteral("\nELSE NEW.date_operation END,\n") +
         QStringLiteral("mois = CASE WHEN ") + c + QStringLiteral("\nTHEN strftime('%m', ") + p +
         QStringLiteral(")\nELSE NEW.mois END,\n") + QStringLiteral("annee = CASE WHEN ") + c +
         QStringLiteral("\nTHEN strftime('%Y', ") + p +
         QStringLiteral(
             ")\nELSE NEW.annee END\n"
             "WHERE rowid = NEW.rowid;\n"
             "END");
}

// Keeps journee in step when a row's date is corrected, provided it equalled the old date and the
// same update did not change it. Moving a row from 2026-03-10 to 2026-03-08 takes its journee
// along, but a row counted on 2026-03-09 keeps that day.
QString triggerChangementDateJournee(const QString& t) {
  return QStringLiteral("CREATE TRIGGER trg_") + t + QStringLiteral("_journee_maj\n") +
         QStringLiteral("AFTER UPDATE OF date_operation ON ") + t + QStringLiteral("\n") +
         QStringLiteral(
             "FOR EACH ROW\n"
             "WHEN NEW.date_operation <> OLD.date_operation\n"
             "AND COALESCE(OLD.journee, '') = COALESCE(OLD.date_operation, '')\n"
             "AND NEW.journee = OLD.journee\n"
             "BEGIN\n") +
         QStringLiteral("UPDATE ") + t +
         QStringLiteral(" SET journee = NEW.date_operation WHERE rowid = NEW.rowid;\n") +
         QStringLiteral("END");
}

QString ouiNonJournee(bool on) { return on ? QStringLiteral("oui") : QStringLiteral("non"); }

// Built outside the coroutine: GCC 12 cannot keep a braced list in a coroutine frame.
ChampsFormulaire champsJournee(const QString& idm, const QString& id, bool actif, int heure,
                               const QString& depuis) {
  return {{QStringLiteral("action"), QStringLiteral("ecrire_journee_reglages")},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("id"), id},
          {QStringLiteral("jc_actif"), ouiNonJournee(actif)},
          {QStringLiteral("jc_heure"), QString::number(heure)},
          {QStringLiteral("jc_depuis"), depuis}};
}

// QJsonObject sorts its keys; the feedback names the triggers in the server's order, found back
// in the body after "declencheurs" (a key not found there goes last).
QList<QPair<QString, bool>> lireDeclencheursJournee(const QJsonObject& declencheurs,
                                                    const QByteArray& corps) {
  const qsizetype debut = std::max<qsizetype>(0, corps.indexOf("\"declencheurs\""));
  QList<std::tuple<qsizetype, QString, bool>> lus;
  for (auto it = declencheurs.begin(); it != declencheurs.end(); ++it) {
    // Encoding the key in a one-item list and cutting off the brackets leaves it quoted and
    // escaped as JSON. The quotes keep a key "ab" from being found inside "abc".
    QByteArray cle = QJsonDocument(QJsonArray{it.key()}).toJson(QJsonDocument::Compact);
    cle = cle.mid(1, cle.size() - 2);
    qsizetype pos = corps.indexOf(cle, debut);
    if (pos < 0) pos = corps.size();
    // Only a JSON true counts as armed; 1 or the text "true" does not.
    lus.append({pos, it.key(), it.value().isBool() && it.value().toBool()});
  }
  std::stable_sort(lus.begin(), lus.end(),
                   [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
  QList<QPair<QString, bool>> out;
  for (const auto& [pos, cle, arme] : lus) out.append({cle, arme});
  return out;
}

}  // namespace

// The order of the tests matters: no HTTP status, a status other than 200, an unreadable body,
// success, then the rest. The first and third cases set erreur and leave nature as constructed.
ReponseReglage lireReponseReglage(const ReponseServeur& r) {
  ReponseReglage lue;
  lue.statutHttp = r.statutHttp;
  if (r.statutHttp <= 0) {
    lue.erreur = r.detail.isEmpty() ? r.texteEchec() : r.detail;
    return lue;
  }
  if (r.statutHttp != 200) {
    lue.nature = ReponseReglage::StatutHttp;
    return lue;
  }
  // Wrapped in a list, so that a bare value ("ok", 0, null) counts as JSON too.
  QJsonParseError erreur;
  const QJsonDocument doc = QJsonDocument::fromJson("[" + r.corps + "]", &erreur);
  // An empty body gives an empty list and "1,2" gives two items, so both are unreadable.
  if (erreur.error != QJsonParseError::NoError || doc.array().size() != 1) {
    lue.erreur = QStringLiteral("réponse illisible");
    return lue;
  }
  const QJsonValue v = doc.array().first();
  lue.objet = v.toObject();
  if (v.isObject() && serveur::status(lue.objet)) {
    lue.nature = ReponseReglage::Succes;
    return lue;
  }
  lue.nature = ReponseReglage::Autre;
  lue.raison = v.isObject() && lue.objet.contains(QStringLiteral("message"))
                   ? serveur::texte(lue.objet.value(QStringLiteral("message")))
                   : QStringLiteral("Réponse inattendue du serveur.");
  return lue;
}

// Reads the preference, not the copy in _meruva_meta that the triggers use.
bool JourneeCommerciale::active() {
  return PreferencesStore::instance().texte(QStringLiteral("jc_actif")) == QLatin1String("oui");
}

// Alias v gives COALESCE(NULLIF(v.journee, ''), v.date_operation), so a row whose journee is null
// or empty counts on its civil date.
QString JourneeCommerciale::axe(const QString& alias) {
  const QString p = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
  return QStringLiteral("COALESCE(NULLIF(") + p + QStringLiteral("journee, ''), ") + p +
         QStringLiteral("date_operation)");
}

// With the setting off journee is ignored, so rows shifted earlier count on their civil date
// again.
QString JourneeCommerciale::axeActuel(const QString& alias) {
  if (active()) return axe(alias);
  return (alias.isEmpty() ? QString() : alias + QLatin1Char('.')) + QStringLiteral("date_operation");
}

// Run it after the preferences change, since the triggers see only this copy. An SQL error is
// logged and not thrown, so a save carries on.
void JourneeCommerciale::appliquerAuxDeclencheurs(Executor& db) {
  try {
    const PreferencesStore& prefs = PreferencesStore::instance();
    for (const char* cle : {"jc_actif", "jc_heure", "jc_depuis"}) {
      const QString nom = QString::fromUtf8(cle);
      const QString valeur = prefs.getString(nom).value_or(QString()).trimmed();
      // An empty preference leaves the value already in the table.
      if (valeur.isEmpty()) continue;
      db.execute(QStringLiteral("INSERT OR REPLACE INTO _meruva_meta (cle, valeur) VALUES (?, ?)"),
                 {nom, valeur});
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("JourneeCommerciale : réglages non recopiés (") + texteErreur(e) +
                                QLatin1Char(')');
  }
}

// Asks SQLite in one query for what the insertion trigger would work out, so a caller can fill the
// columns itself and spare the update made for each row. The answer is a snapshot: hour and
// cut-off stay as read.
std::optional<JourneeCommerciale::Estampille> JourneeCommerciale::estampille(Executor& db,
                                                                             const QString& table) {
  // The trigger's own clock and settings, each part of its condition that does not depend on the row.
  const QString h = QString::fromUtf8(kHorlogeJournee);
  const QString heureCoupure = QStringLiteral(
      "CAST((SELECT COALESCE(valeur, '0') FROM _meruva_meta WHERE cle = 'jc_heure') AS INTEGER)");
  try {
    // The COALESCE around the cut-off test turns null, as when jc_actif has no row, into 0,
    // matching the ELSE of the trigger's CASE.
    const Rows r = db.rawQuery(
        QStringLiteral("SELECT strftime('%H:%M', ") + h + QStringLiteral(") AS heure, date(") + h +
            QStringLiteral(
                ") AS jour, COALESCE((SELECT NULLIF(valeur, '') FROM _meruva_meta WHERE cle = "
                "'jc_depuis'), '9999-12-31') AS depuis, COALESCE((SELECT COALESCE(valeur, 'non') FROM "
                "_meruva_meta WHERE cle = 'jc_actif') = 'oui' AND ") +
            heureCoupure + QStringLiteral(" >= 1 AND CAST(strftime('%H', ") + h +
            QStringLiteral(") AS INTEGER) < ") + heureCoupure +
            QStringLiteral(
                ", 0) AS coupure, EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = ?) "
                "AS arme"),
        {QStringLiteral("trg_") + table + QStringLiteral("_journee")});
    if (r.isEmpty() || r.first().value(QStringLiteral("arme")).toInt() != 1) return std::nullopt;
    const Row& l = r.first();
    Estampille e;
    e.heure = l.value(QStringLiteral("heure")).toString();
    e.jour = l.value(QStringLiteral("jour")).toString();
    e.depuis = l.value(QStringLiteral("depuis")).toString();
    e.coupure = l.value(QStringLiteral("coupure")).toInt() == 1;
    // A jc_horloge_test that SQLite cannot read makes strftime and date return null, which ends up
    // here as empty text.
    if (e.heure.isEmpty() || e.jour.isEmpty()) return std::nullopt;
    return e;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Does for one row what the insertion trigger does, but overwrites journee whatever it holds, so
// it is meant for rows that have none. With coupure true, depuis past and jour 2027-01-01, a row
// of that date gets journee 2026-12-31, mois 12 and annee 2026; a row of another date keeps its
// mois and annee.
void JourneeCommerciale::Estampille::estamper(const QString& date, QVariant& journee, QVariant& h,
                                              QVariant& mois, QVariant& annee) const {
  if (h.toString().isEmpty()) h = heure;
  const QDate veille = QDate::fromString(date, Qt::ISODate).addDays(-1);
  if (coupure && date == jour && date >= depuis && veille.isValid()) {
    journee = iso(veille);
    mois = veille.toString(formatsDate::kMois);
    annee = veille.toString(formatsDate::kAnnee);
  } else {
    journee = date;
  }
}

// The statements must run in this order: each trigger is dropped before it is created, so running
// the list again replaces its text. estampille() looks for the insertion trigger by name, so a new
// name has to change there too.
QStringList JourneeCommerciale::sqlDeclencheurs() {
  QStringList sql;
  for (const char* table : {"ventes", "depenses"}) {
    const QString t = QString::fromUtf8(table);
    sql << QStringLiteral("DROP TRIGGER IF EXISTS trg_") + t + QStringLiteral("_journee")
        << triggerInsertionJournee(t)
        << QStringLiteral("DROP TRIGGER IF EXISTS trg_") + t + QStringLiteral("_journee_maj")
        << triggerChangementDateJournee(t);
  }
  return sql;
}

// Saves on this device first, then tries the server: false can still mean that the setting was
// saved here. db is used only before the co_await, so it need not outlive the request.
QCoro::Task<bool> JourneeCommerciale::enregistrer(bool actif, Executor* db, int heure) {
  PreferencesStore& prefs = PreferencesStore::instance();
  // An hour of 0 or less becomes 6, and 15 becomes 12.
  if (heure < 1) heure = 6;
  if (heure > 12) heure = 12;

  const bool avantActif = prefs.texte(QStringLiteral("jc_actif")) == QLatin1String("oui");
  bool lu = false;
  int avantHeure = prefs.getString(QStringLiteral("jc_heure")).value_or(QString()).trimmed().toInt(&lu);
  // 0 is outside the allowed 1 to 12, so an unreadable stored hour counts as a change.
  if (!lu) avantHeure = 0;
  // The start date moves when the setting is turned on or its hour changes while on. Saving the
  // same values again, or turning it off, keeps the old date.
  const bool nouveauDepart = actif && (!avantActif || heure != avantHeure);

  QString depuis;
  try {
    prefs.setString(QStringLiteral("jc_actif"), ouiNonJournee(actif));
    prefs.setString(QStringLiteral("jc_heure"), QString::number(heure));
    if (nouveauDepart) prefs.setString(QStringLiteral("jc_depuis"), depuisPourChangement());
    depuis = prefs.texte(QStringLiteral("jc_depuis")).trimmed();
  } catch (const std::exception& e) {
    etatJournee().raison = texteErreur(e);
    co_return false;
  }
  // Done before the session and role checks, so this device's triggers get the setting even when
  // nothing is sent.
  if (db) appliquerAuxDeclencheurs(*db);

  const QString idm = prefs.texte(QStringLiteral("idm"));
  const QString id = prefs.texte(QStringLiteral("id"));
  if (idm.isEmpty() || id.isEmpty()) {
    etatJournee().raison = QStringLiteral("Session incomplète : reconnectez-vous.");
    co_return false;
  }
  if (prefs.texte(QStringLiteral("role")).toLower() != QLatin1String("admin")) {
    etatJournee().raison = QStringLiteral(
        "Enregistré sur ce poste seulement : seul l'administrateur applique ce réglage à tous les postes.");
    co_return false;
  }

  const ChampsFormulaire champs = champsJournee(idm, id, actif, heure, depuis);
  const ReponseServeur r =
      co_await ServeurClient::instance().postFormulaire(kChemin, champs, horloge::delaiMs(kDelaiRequeteMs));
  const ReponseReglage lue = lireReponseReglage(r);
  switch (lue.nature) {
    case ReponseReglage::StatutHttp:
      etatJournee().raison = QStringLiteral("Le serveur a répondu %1.").arg(lue.statutHttp);
      co_return false;
    case ReponseReglage::Succes: {
      const QJsonValue d = lue.objet.value(QStringLiteral("declencheurs"));
      if (d.isObject()) etatJournee().declencheursServeur = lireDeclencheursJournee(d.toObject(), r.corps);
      etatJournee().raison.clear();
      co_return true;
    }
    case ReponseReglage::Autre:
      etatJournee().raison = lue.raison;
      co_return false;
    case ReponseReglage::SansReponse:
      break;
  }
  qInfo().noquote() << QStringLiteral("JourneeCommerciale : envoi impossible (") + lue.erreur +
                           QLatin1Char(')');
  etatJournee().raison =
      QStringLiteral("Enregistré sur ce poste. Les autres postes l'auront dès que la connexion revient.");
  co_return false;
}

// Takes the result of enregistrer() and reads the state it left, so call it before another save.
QString JourneeCommerciale::message(bool resultat) {
  const EtatJourneeCommerciale& etat = etatJournee();
  if (!resultat) return (QStringLiteral("Réglage enregistré. ") + etat.raison).trimmed();
  QStringList nonArmes;
  for (const auto& [cle, arme] : etat.declencheursServeur)
    if (!arme) nonArmes << cle;
  if (nonArmes.isEmpty())
    return QStringLiteral(
        "Réglage enregistré pour toute l'entreprise. Les autres postes l'appliqueront dans la minute.");
  return QStringLiteral("Réglage enregistré pour l'entreprise. Attention : le serveur n'a pas pu armer ") +
         nonArmes.join(QStringLiteral(" et ")) +
         QStringLiteral(
             " - les opérations enregistrées sans passer par ce poste resteront à la date civile. Les "
             "rapports "
             "restent justes, simplement sans regroupement de nuit pour celles-là.");
}

// Starting tomorrow keeps a night under way in one piece: when the setting is turned on at 02:00
// on 2026-03-10, the rows of that night stay on the 10th, before and after the change, and the
// first shift comes after midnight on the 11th.
QString JourneeCommerciale::depuisPourChangement() {
  return iso(horloge::maintenant().toLocalTime().date().addDays(1));
}

// Fixed widths make the text sort in date order, as the comparisons with jc_depuis need. An
// invalid date, whose parts are 0, gives 0000-00-00.
QString JourneeCommerciale::iso(const QDate& date) {
  return QStringLiteral("%1-%2-%3")
      .arg(date.year(), 4, 10, QLatin1Char('0'))
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QList<QPair<QString, bool>> JourneeCommerciale::declencheursServeur() {
  return etatJournee().declencheursServeur;
}

QString JourneeCommerciale::raisonDerniereSauvegarde() { return etatJournee().raison; }

void JourneeCommerciale::reinitialiserEtat() { etatJournee() = EtatJourneeCommerciale{}; }
