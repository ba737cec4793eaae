/*
 * Steps 26 to 29 date the school attendance, build the enrolment table and widen two tables. Step
 * 26 gives undated attendance a school year, which step 27 then relies on, since its rebuild
 * passes over attendance without one. Step 27 creates inscriptions_ecole and, when it is empty,
 * gathers candidates from pupils, fee payments and attendance in memory before writing them
 * together. Step 28 needs the table of step 27, while step 29 stands alone. Filling and indexing
 * errors are mostly absorbed, so that a partly equipped database still gets through.
 */
#include "core/schema/etapes_26_a_29.h"
#include "core/annee_scolaire.h"

#include <QDebug>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

#include "core/connexion_sqlite.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/preferences_store.h"

namespace {

// clang-format off
const char* const kInscriptionsEcoleV27 =
    "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu TEXT NOT NULL DEFAULT '', matricule TEXT NOT NULL DEFAULT '', "
    "nom_complet TEXT, sexe TEXT, annee_scolaire TEXT NOT NULL DEFAULT '', annee_code TEXT, classe TEXT, "
    "section TEXT, optiona TEXT, statut TEXT NOT NULL DEFAULT 'inscrit', "
    "type_inscription TEXT NOT NULL DEFAULT 'reinscription', date_inscription TEXT, "
    "frais_total REAL NOT NULL DEFAULT 0, montant_paye REAL NOT NULL DEFAULT 0, devise TEXT, observation TEXT, "
    "user TEXT, source TEXT, idm TEXT NOT NULL DEFAULT '0', id_suc TEXT NOT NULL DEFAULT 'inconnu', "
    "status TEXT NOT NULL DEFAULT '0', etat TEXT NOT NULL DEFAULT 'no', id_enligne INTEGER NOT NULL DEFAULT 0, "
    "date_creation TEXT)";
// clang-format on

bool tableExisteEtape26a29(Executor& db, const QString& table) {
  // The name is compared with its case, so it must be spelled as in the CREATE TABLE; views do not
  // count.
  return !db.rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=?"), {table})
              .isEmpty();
}

// Reads an amount through its text, because SQLite may hold numbers or text in the same column. "
// 1500 " gives 1500, while NULL, an empty text, "12,5" and "1500 FC" all give 0.
double nombreEtape27(const QVariant& v) {
  if (v.isNull()) return 0.0;
  bool ok = false;
  const double d = v.toString().trimmed().toDouble(&ok);
  return ok ? d : 0.0;
}

// A current year equal to this word is treated like an empty one: neither the attendance nor the
// enrolments are given it.
const QString kVideAnnee = QStringLiteral("annee");

// The last enrolment number handed out in this process: two rebuilds never share one, even
// within the same microsecond.
QMutex numerosInscriptionMutex;
// Read and written only under numerosInscriptionMutex.
qint64 dernierNumeroInscription = 0;

// Reserves a run of consecutive numbers and returns the first. With 1000 as the last number, a
// clock at 990 and 3 rows, the base is 1001 and the last number becomes 1003; a later call at
// clock 1002 then starts at 1004. A count of zero or less still uses up one number.
qint64 reserverNumerosInscription(qint64 horlogeMicro, qint64 nombre) {
  QMutexLocker verrou(&numerosInscriptionMutex);
  const qint64 base = std::max(horlogeMicro, dernierNumeroInscription + 1);
  dernierNumeroInscription = base + std::max<qint64>(nombre, 1) - 1;
  return base;
}

// One enrolment to be written, for one pupil in one year. Fields that a source does not know keep
// their defaults, so only the pupil register can give a sex, a fee total or the type "nouveau".
struct Inscription {
  QString matricule, annee, nomComplet, source;
  QString sexe, classe, section, optiona;
  QString typeInscription = QStringLiteral("reinscription");
  double fraisTotal = 0.0;
  double paye = 0.0;
};

// Writes every row in one transaction, so that a failure leaves the table empty.
void ecrireInscriptions(Executor& db, const QList<QVariantList>& lignes) {
  // The seventeen placeholders are filled by position from the lists made in _backfill, so a
  // column added here must be added there at the same rank. devise is left out and stays NULL.
  static const QString sql = QStringLiteral(
      "INSERT INTO inscriptions_ecole (iu, matricule, nom_complet, sexe, annee_scolaire, annee_code, classe, "
      "section, optiona, statut, type_inscription, date_inscription, frais_total, montant_paye, observation, "
      "user, source, idm, id_suc, status, etat, id_enligne, date_creation) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
      "?, "
      "'inscrit', ?, ?, ?, ?, '', '', ?, ?, ?, '0', 'no', 0, ?)");
  // Only a ConnexionSqlite is given a transaction here; with another Executor the inserts simply
  // run in turn.
  auto* connexion = dynamic_cast<ConnexionSqlite*>(&db);
  if (connexion) connexion->commencer();
  try {
    for (const QVariantList& l : lignes) db.rawInsert(sql, l);
    if (connexion) connexion->valider();
  } catch (...) {
    // The rollback comes before the rethrow, so the caller receives the original error with the
    // table still empty, which lets a later run of step 27 try the rebuild again.
    if (connexion) connexion->annuler();
    throw;
  }
}

}  // namespace

QString MigrationV26::description() const {
  return QStringLiteral("Rattrapage annee_scolaire des présences ECOLE + index historique");
}

// Fills the year in two passes, and their order matters: the first goes by date, the second gives
// the current year to whatever remains. Run the other way round, the second would leave nothing
// for the dates to decide.
void MigrationV26::upgrade(Executor& db, PreferencesStore& prefs) {
  if (!tableExisteEtape26a29(db, QStringLiteral("presences_ecole"))) return;
  // Both passes share this test, so a year already set is never overwritten. The outer parentheses
  // are needed because an AND is appended: without them it would bind to the IN part alone.
  const QString sansAnnee =
      QStringLiteral("(annee_scolaire IS NULL OR annee_scolaire IN ('', 'no', 'null'))");
  try {
    // The first four digits in a row are the starting year: "2023-2024" gives 2023, hence
    // 2023-08-01 to 2024-07-31. A name without four digits is skipped.
    static const QRegularExpression quatreChiffres(QStringLiteral("(\\d{4})"));
    const Rows noms = db.rawQuery(
        QStringLiteral("SELECT DISTINCT nom FROM anneescolaire WHERE nom IS NOT NULL AND nom <> ''"));
    // If two names start in the same year, the first one read takes the rows and the second finds
    // none left.
    for (const Row& r : noms) {
      const QString nom = r.value(QStringLiteral("nom")).toString();
      const auto m = quatreChiffres.match(nom);
      if (!m.hasMatch()) continue;
      bool ok = false;
      const int annee = m.captured(1).toInt(&ok);
      if (!ok) continue;
      // A school year runs from August to the end of July; dates compare as text.
      db.rawUpdate(QStringLiteral("UPDATE presences_ecole SET annee_scolaire = ? WHERE ") + sansAnnee +
                       QStringLiteral(" AND date_presence BETWEEN ? AND ?"),
                   {nom, QStringLiteral("%1-08-01").arg(annee), QStringLiteral("%1-07-31").arg(annee + 1)});
    }
  } catch (const std::exception&) {
    // Records left without a year fall to the current year below.
  }
  const QString courante = anneeScolaire::courante(prefs);
  if (!courante.isEmpty() && courante != kVideAnnee) {
    try {
      // No date limit here: attendance outside every known year also gets the current one.
      db.rawUpdate(QStringLiteral("UPDATE presences_ecole SET annee_scolaire = ? WHERE ") + sansAnnee,
                   {courante});
    } catch (const std::exception&) {
      // Records left without a year stay so; the screens read them still.
    }
  }
  try {
    creerIndexSchema(db, {"idx_prese_mat_annee", "presences_ecole", "idm, matricule, annee_scolaire"});
  } catch (const std::exception&) {
    // Expected on a missing table: the index comes with it.
  }
}

QString MigrationV27::description() const {
  return QStringLiteral("Table inscriptions_ecole (1 ligne par élève et par année) + backfill historique");
}

// Creates the table and its indexes, then rebuilds the history. A failed rebuild is logged and not
// passed on, so it does not fail the step.
void MigrationV27::upgrade(Executor& db, PreferencesStore& prefs) {
  creerTableSchema(db, QString::fromUtf8(kInscriptionsEcoleV27), QStringLiteral("inscriptions_ecole"));
  const IndexSchema index[] = {
      {"idx_insc_mat_annee", "inscriptions_ecole", "idm, matricule, annee_scolaire"},
      {"idx_insc_annee_classe", "inscriptions_ecole", "idm, id_suc, annee_scolaire, classe"},
      {"idx_insc_iu", "inscriptions_ecole", "idm, iu"},
      {"idx_insc_syncflag", "inscriptions_ecole", "idm, id_suc, etat"},
  };
  for (const auto& i : index) {
    try {
      creerIndexSchema(db, i);
    } catch (const std::exception&) {
      // Expected on a missing table: the index comes with it.
    }
  }
  // Without a pupil register nothing is rebuilt, not even from payments or attendance.
  if (!tableExisteEtape26a29(db, QStringLiteral("apprenants"))) return;
  // A single existing row is enough to skip the rebuild, which therefore never mixes with or
  // doubles enrolments already there.
  const Rows n = db.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM inscriptions_ecole"));
  if (!n.isEmpty() && n.first().value(QStringLiteral("n")).toLongLong() >= 1) return;
  try {
    _backfill(db, prefs);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("ℹ️ Backfill inscriptions_ecole : ") + texteErreur(e);
  }
}

// Reads three sources in order of precedence: register, payments, attendance. The first to bring a
// pupil and year wins, and the later ones only add missing pairs.
void MigrationV27::_backfill(Executor& db, PreferencesStore& prefs) {
  const QString idm = prefs.texte(QStringLiteral("idm"));
  const QString idSuc = prefs.texte(QStringLiteral("idsuc"));
  const QString annee = anneeScolaire::courante(prefs);
  if (idm.isEmpty()) return;

  // One instant serves both dates and the numbering. Past years also get the day of the rebuild as
  // enrolment date.
  const QDateTime moment = horloge::maintenant().toLocalTime();
  const QString dateInscription = moment.date().toString(formatsDate::kJourStocke);
  const QString dateCreation = moment.toString(formatsDate::kMomentIsoMs);

  // Year name to year code. A year that is not in it gets an empty code.
  QHash<QString, QString> codes;
  try {
    for (const Row& r :
         db.rawQuery(QStringLiteral("SELECT nom, code FROM anneescolaire WHERE idm = ?"), {idm})) {
      const QString nom = enTexte::valeur(r.value(QStringLiteral("nom")));
      if (!nom.isEmpty()) codes.insert(nom, enTexte::valeur(r.value(QStringLiteral("code"))));
    }
  } catch (const std::exception&) {
    // No year table yet: the records keep their names.
  }

  QSet<QString> vues;
  QList<Inscription> inscriptions;
  // Keeps the first candidate for each pupil and year, under a key such as "A12|2023-2024", and
  // drops those lacking either part. Nothing is merged: a payment for a pupil already taken from
  // the register does not change the amount paid.
  auto ajouter = [&](const Inscription& i) {
    if (i.matricule.isEmpty() || i.annee.isEmpty()) return;
    const QString cle = i.matricule + QLatin1Char('|') + i.annee;
    if (vues.contains(cle)) return;
    vues.insert(cle);
    inscriptions << i;
  };

  // The register has one state per pupil and no history, so it yields enrolments for the current
  // year only.
  if (!annee.isEmpty() && annee != kVideAnnee) {
    const QString codeCourant = codes.value(annee);
    // Unlike the two other sources, this query is not guarded: an error ends the rebuild before
    // anything is written, and upgrade logs it.
    const Rows eleves = db.rawQuery(
        QStringLiteral("SELECT code, nom, postnom, prenom, sexe, classe, section, optiona, annee_entree, "
                       "tot_frais, paye FROM apprenants WHERE idm = ? AND status = '0'"),
        {idm});
    for (const Row& r : eleves) {
      // Empty parts are left out so that the join makes no double spaces: "A", "" and "C" give "A
      // C".
      QStringList parties;
      for (const char* c : {"nom", "postnom", "prenom"}) {
        const QString p = enTexte::valeur(r.value(QLatin1String(c)));
        if (!p.isEmpty()) parties << p;
      }
      const QString entree = enTexte::valeur(r.value(QStringLiteral("annee_entree")));
      Inscription i;
      i.matricule = enTexte::valeur(r.value(QStringLiteral("code")));
      i.annee = annee;
      i.nomComplet = parties.join(QLatin1Char(' '));
      i.sexe = enTexte::valeur(r.value(QStringLiteral("sexe")));
      i.classe = enTexte::valeur(r.value(QStringLiteral("classe")));
      i.section = enTexte::valeur(r.value(QStringLiteral("section")));
      i.optiona = enTexte::valeur(r.value(QStringLiteral("optiona")));
      // The entry year may be stored as a code or as a name. The empty test matters because
      // codeCourant is empty for a year without a code, and an empty entry year would then match
      // it.
      if (!entree.isEmpty() && (entree == codeCourant || entree == annee))
        i.typeInscription = QStringLiteral("nouveau");
      i.fraisTotal = nombreEtape27(r.value(QStringLiteral("tot_frais")));
      i.paye = nombreEtape27(r.value(QStringLiteral("paye")));
      i.source = QStringLiteral("backfill_apprenants");
      ajouter(i);
    }
  }

  try {
    // In fee payments, barcode carries the pupil, operation the year, print_rired the class and
    // tableid the section. Instalments are added up: 100 and 50 under the same four values give
    // one row of 150.
    const Rows paiements = db.rawQuery(
        QStringLiteral(
            "SELECT barcode, operation, print_rired, tableid, MAX(client) AS client, SUM(pv) AS total "
            "FROM ventes WHERE idm = ? AND nature = 'PAIEMENT FRAIS' AND status = '0' "
            "GROUP BY barcode, operation, print_rired, tableid"),
        {idm});
    for (const Row& r : paiements) {
      Inscription i;
      i.matricule = enTexte::valeur(r.value(QStringLiteral("barcode")));
      i.annee = enTexte::valeur(r.value(QStringLiteral("operation")));
      i.nomComplet = enTexte::valeur(r.value(QStringLiteral("client")));
      i.classe = enTexte::valeur(r.value(QStringLiteral("print_rired")));
      i.section = enTexte::valeur(r.value(QStringLiteral("tableid")));
      i.paye = nombreEtape27(r.value(QStringLiteral("total")));
      i.source = QStringLiteral("backfill_ventes");
      ajouter(i);
    }
  } catch (const std::exception&) {
    // No sales table yet: nothing to take over.
  }

  try {
    // The grouping reduces daily attendance to one row per pupil, year and class details. Amounts
    // stay at 0, as attendance knows none.
    const Rows presences = db.rawQuery(
        QStringLiteral(
            "SELECT matricule, annee_scolaire, classe, section, optiona, MAX(nom_complet) AS nom_complet "
            "FROM presences_ecole WHERE idm = ? AND status = '0' AND annee_scolaire IS NOT NULL "
            "AND annee_scolaire <> '' GROUP BY matricule, annee_scolaire, classe, section, optiona"),
        {idm});
    for (const Row& r : presences) {
      Inscription i;
      i.matricule = enTexte::valeur(r.value(QStringLiteral("matricule")));
      i.annee = enTexte::valeur(r.value(QStringLiteral("annee_scolaire")));
      i.nomComplet = enTexte::valeur(r.value(QStringLiteral("nom_complet")));
      i.classe = enTexte::valeur(r.value(QStringLiteral("classe")));
      i.section = enTexte::valeur(r.value(QStringLiteral("section")));
      i.optiona = enTexte::valeur(r.value(QStringLiteral("optiona")));
      i.source = QStringLiteral("backfill_presences");
      ajouter(i);
    }
  } catch (const std::exception&) {
    // No attendance table yet: nothing to take over.
  }

  if (inscriptions.isEmpty()) return;
  // "INS" + microseconds + rank as the rows have always been numbered; the base never repeats one
  // handed out before in this process, and the random tail of row identifiers keeps two devices
  // rebuilding at the same moment apart.
  const qint64 base = reserverNumerosInscription(moment.toMSecsSinceEpoch() * 1000, inscriptions.size());
  QList<QVariantList> lignes;
  lignes.reserve(inscriptions.size());
  for (qsizetype rang = 0; rang < inscriptions.size(); ++rang) {
    const Inscription& i = inscriptions[rang];
    const QString iu = QStringLiteral("INS") + QString::number(base + rang) + newIu().right(4);
    lignes << QVariantList{iu,
                           i.matricule,
                           i.nomComplet,
                           i.sexe,
                           i.annee,
                           codes.value(i.annee),
                           i.classe,
                           i.section,
                           i.optiona,
                           i.typeInscription,
                           dateInscription,
                           i.fraisTotal,
                           i.paye,
                           i.source,
                           idm,
                           idSuc,
                           dateCreation};
  }
  // The only write of the rebuild, made once all sources have been read.
  ecrireInscriptions(db, lignes);
  qInfo().noquote()
      << QStringLiteral("✅ inscriptions_ecole : %1 inscription(s) reconstituée(s)").arg(inscriptions.size());
}

QString MigrationV28::description() const {
  return QStringLiteral("Colonne frais_detail sur inscriptions_ecole (barème des frais figé par année)");
}

// kInscriptionsEcoleV27 does not have frais_detail, so a table fresh from step 27 gets it here.
void MigrationV28::upgrade(Executor& db, PreferencesStore&) {
  if (!tableExisteEtape26a29(db, QStringLiteral("inscriptions_ecole"))) return;
  ajouterColonneSchema(db, QStringLiteral("inscriptions_ecole"), QStringLiteral("frais_detail"),
                       QStringLiteral("TEXT"), QStringLiteral(" DEFAULT ''"));
}

QString MigrationV29::description() const {
  return QStringLiteral("Colonnes portee_classes + public_cible sur fraisAutres (frais ciblés)");
}

// A database without fraisAutres is left as it is, and the step still succeeds.
void MigrationV29::upgrade(Executor& db, PreferencesStore&) {
  if (!tableExisteEtape26a29(db, QStringLiteral("fraisAutres"))) return;
  for (const char* c : {"portee_classes", "public_cible"})
    ajouterColonneSchema(db, QStringLiteral("fraisAutres"), QLatin1String(c), QStringLiteral("TEXT"),
                         QStringLiteral(" DEFAULT ''"));
}
