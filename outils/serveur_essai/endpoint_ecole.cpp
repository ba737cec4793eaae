/*
 * Answers the client's school screens from SQLite: reference lists, pupils, enrolments, fee
 * payments, photos, card templates and the current year. enregistrerEcole builds the tables, then
 * binds the paths; the handlers need those tables, since they learn from the schema which posted
 * fields to keep. ecoleEE picks the work by the action field: reads query the enligne_ relations,
 * while writes change the ecole_ tables inside publieeSiSucces. An operation calls ecoleEE again
 * for each step with the base it already holds. Payments go through paiementScolaireEssai, which
 * checks the ceiling before it stores the row.
 */
#include "serveur_essai/endpoint_ecole.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>

#include "core/plafonds.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoint_plafonds.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/operation_unique_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {
// ordre and autres are spliced into SQL as they stand, so they must stay constants of this file,
// and a non-empty autres must begin with a comma because it follows the common columns directly.
struct TableEE {
  const char* nom;     // the device's name, as the client sends it
  const char* ordre;   // the device's local order
  const char* autres;  // columns beyond the common ones
};

// The school's reference and calendar tables: the only ones ref_* may touch.
const TableEE kReferencesEE[] = {
    {"sections", "nom COLLATE NOCASE", ""},
    {"optionsEcole", "nom COLLATE NOCASE", ", section TEXT DEFAULT ''"},
    {"classes", "nom COLLATE NOCASE", ", optiona TEXT DEFAULT ''"},
    {"anneescolaire", "nom DESC", ""},
    {"fraisAutres", "nom COLLATE NOCASE",
     ", montant REAL DEFAULT 0, devise TEXT DEFAULT '', portee_classes TEXT DEFAULT '', public_cible TEXT "
     "DEFAULT ''"},
    {"horaires_classe", "nom COLLATE NOCASE",
     ", classe TEXT DEFAULT '', heure_debut TEXT DEFAULT '', heure_fin TEXT DEFAULT '', jours TEXT DEFAULT "
     "''"},
    {"jours_feries", "date_ferie DESC", ", date_ferie TEXT DEFAULT ''"},
    {"vacances_ecole", "date_debut DESC", ", date_debut TEXT DEFAULT '', date_fin TEXT DEFAULT ''"},
};

// Turns a name from the request into an entry of the list, or null when it is not there. The
// comparison is exact, case included. Callers build their SQL from the entry's own strings and not
// from the request's text, which is what lets a table name reach a statement that cannot bind it.
const TableEE* referenceEE(const QString& nom) {
  for (const TableEE& t : kReferencesEE)
    if (nom == QLatin1String(t.nom)) return &t;
  return nullptr;
}

// The stored table is the device's name behind a prefix: optionsEcole becomes ecole_optionsEcole.
QString tableEE(const char* nom) { return QStringLiteral("ecole_") + QLatin1String(nom); }

// Column names become the JSON keys, so an alias in a query is part of the answer's format. No
// rows gives an empty array under data, not a missing property.
ReponseHttp listeEE(const Rows& lignes) {
  QJsonArray a;
  for (const Row& l : lignes) a.append(QJsonObject::fromVariantMap(l));
  return reponseEssai::succes({{QStringLiteral("data"), a}});
}

// Gives n hexadecimal digits, drawn without checking for a duplicate. The callers rely on length:
// 12 digits make 16^12, about 2.8 * 10^14, possible keys.
QString aleatoireEE(int n) {
  static const char kHex[] = "0123456789abcdef";
  QString s;
  for (int i = 0; i < n; ++i) s += QLatin1Char(kHex[QRandomGenerator::global()->bounded(16)]);
  return s;
}

// The schema is read at each call, so a column added by ALTER TABLE is accepted at once. The table
// name is joined into the text, so callers pass names made here and never one from a request.
QSet<QString> colonnesEE(ConnexionSqlite& b, const QString& table) {
  QSet<QString> c;
  for (const Row& l : b.rawQuery(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')')))
    c.insert(l.value(QStringLiteral("name")).toString());
  return c;
}

// The posted fields that are columns of the table (names come from SQLite, never from the post).
Row champsColonnesEE(ConnexionSqlite& b, const QString& table, const RequeteHttp& r,
                     const QSet<QString>& exclus) {
  const QSet<QString> cols = colonnesEE(b, table);
  Row v;
  // A field that matches no column is dropped without an error, and a column that was not posted
  // stays out of the result: an insert then takes its default and an update leaves it alone. id is
  // refused so that SQLite numbers new rows and an update cannot renumber one.
  for (const auto& [cle, valeur] : r.champs)
    if (cols.contains(cle) && !exclus.contains(cle) && cle != QLatin1String("id")) v.insert(cle, valeur);
  return v;
}

// Names and values are gathered in one walk of the map, so the nth mark matches the nth column:
// {code, nom} gives (code,nom) VALUES (?,?). An empty row needs its own form, as SQLite does not
// accept an empty column list.
qint64 insererEE(ConnexionSqlite& b, const QString& table, const Row& v) {
  if (v.isEmpty())
    return b.rawInsert(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES"));
  QStringList cols, marques;
  QVariantList args;
  for (auto it = v.cbegin(); it != v.cend(); ++it) {
    cols << it.key();
    marques << QStringLiteral("?");
    args << it.value();
  }
  return b.rawInsert(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                         cols.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                         marques.join(QLatin1Char(',')) + QLatin1Char(')'),
                     args);
}

// With nothing to set, it returns 0 without touching the base, since an UPDATE with an empty SET
// is a syntax error. ou is joined as SQL text, so its values must come through args.
int majEE(ConnexionSqlite& b, const QString& table, const Row& v, const QString& ou, QVariantList args) {
  if (v.isEmpty()) return 0;
  QStringList sets;
  QVariantList valeurs;
  for (auto it = v.cbegin(); it != v.cend(); ++it) {
    sets << it.key() + QStringLiteral("=?");
    valeurs << it.value();
  }
  // The marks of SET come before those of WHERE, so the new values must be bound ahead of args.
  return b.rawUpdate(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                         sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE ") + ou,
                     valeurs + args);
}

// Adds, changes or withdraws one reference row. The table is checked before anything else, and
// nothing is written when it is not in the list.
ReponseHttp referencesEE(ConnexionSqlite& b, const RequeteHttp& r, const QString& action) {
  const QString idm = r.valeur(QStringLiteral("idm"));
  const TableEE* t = referenceEE(r.valeur(QStringLiteral("table")));
  if (!t) return reponseEssai::refus(QStringLiteral("Table non autorisée"));
  const QString table = tableEE(t->nom);
  if (action == QLatin1String("ref_add")) {
    Row v = champsColonnesEE(b, table, r, {});
    // A key sent by the client is kept; otherwise one is made, ESS and 12 digits. The answer
    // returns it either way, because ref_update and the removal find the row by it.
    if (v.value(QStringLiteral("iu")).toString().isEmpty())
      v.insert(QStringLiteral("iu"), QStringLiteral("ESS") + aleatoireEE(12));
    insererEE(b, table, v);
    return reponseEssai::succes({{QStringLiteral("iu"), v.value(QStringLiteral("iu")).toString()}});
  }
  const QString iu = r.valeur(QStringLiteral("iu"));
  if (action == QLatin1String("ref_update")) {
    // iu and idm locate the row, so they are kept out of the changes: an edit can neither give the
    // row another key nor move it to another firm.
    majEE(b, table, champsColonnesEE(b, table, r, {QStringLiteral("iu"), QStringLiteral("idm")}),
          QStringLiteral("idm=? AND iu=?"), {idm, iu});
  } else {
    // Removal is a mark: the row stays with status=1, and the lists select status=0.
    b.rawUpdate(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET status=1 WHERE idm=? AND iu=?"),
                {idm, iu});
  }
  return reponseEssai::succes();
}

// The text and the arguments grow together, one value for each mark, in the same order. The query
// reads enligne_apprenants by name, so ecoleEE must have called enLigne for ecole_apprenants
// first.
ReponseHttp apprenantsEE(ConnexionSqlite& b, const RequeteHttp& r) {
  QString sql = QStringLiteral("SELECT * FROM enligne_apprenants WHERE idm=? AND id_suc=? AND status=0");
  QVariantList args{r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("id_suc"))};
  // Column names come from this fixed list and only the values from the request. An empty filter
  // is skipped, so it means all pupils and not those whose column is empty.
  for (const char* f : {"section", "optiona", "classe"}) {
    const QString v = r.valeur(QLatin1String(f));
    if (v.isEmpty()) continue;
    sql += QStringLiteral(" AND %1=?").arg(QLatin1String(f));
    args << v;
  }
  const QString q = r.valeur(QStringLiteral("q")).trimmed();
  if (!q.isEmpty()) {
    sql += QStringLiteral(" AND (nom LIKE ? OR postnom LIKE ? OR prenom LIKE ? OR code LIKE ?)");
    // One argument for each of the four LIKE marks. A % or _ typed in the search acts as a
    // wildcard.
    for (int i = 0; i < 4; ++i) args << QLatin1Char('%') + q + QLatin1Char('%');
  }
  sql += QStringLiteral(" ORDER BY nom COLLATE NOCASE, postnom COLLATE NOCASE");
  // toInt gives 0 for a missing or unreadable number, and then the whole list is returned; an
  // offset without a limit has no effect.
  const int limit = r.valeur(QStringLiteral("limit")).toInt();
  if (limit > 0) {
    sql += QStringLiteral(" LIMIT ? OFFSET ?");
    args << limit << r.valeur(QStringLiteral("offset")).toInt();
  }
  Rows lignes = b.rawQuery(sql, args);
  // An empty photo_url is removed, so the client sees no property rather than an empty address.
  for (Row& l : lignes)
    if (l.value(QStringLiteral("photo_url")).toString().isEmpty()) l.remove(QStringLiteral("photo_url"));
  return listeEE(lignes);
}

// Creates, changes or closes a pupil's enrolment for one school year, keeping one live row for a
// given firm, branch, matricule and year as far as this path goes: the live row is looked up
// first, and an insert happens only when there is none.
ReponseHttp inscriptionEE(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString idSuc = r.valeur(QStringLiteral("id_suc"));
  const QString matricule = r.valeur(QStringLiteral("matricule"));
  const QString annee = r.valeur(QStringLiteral("annee_scolaire"));
  if (matricule.isEmpty() || annee.isEmpty())
    return reponseEssai::refus(QStringLiteral("matricule et annee_scolaire requis"));
  const Rows vivante = b.rawQuery(
      QStringLiteral("SELECT id FROM enligne_inscriptions_ecole WHERE idm=? AND id_suc=? AND matricule=? AND "
                     "annee_scolaire=? AND status='0' LIMIT 1"),
      {idm, idSuc, matricule, annee});
  // status is a column like the others, so a post with status 1 closes the live enrolment through
  // the plain update below. The id read from enligne_inscriptions_ecole is used on
  // ecole_inscriptions, so the two must number a row alike.
  const Row v = champsColonnesEE(b, QStringLiteral("ecole_inscriptions"), r, {});
  if (!vivante.isEmpty()) {
    majEE(b, QStringLiteral("ecole_inscriptions"), v, QStringLiteral("id=?"),
          {vivante.first().value(QStringLiteral("id"))});
  } else if (r.valeur(QStringLiteral("status")) != QLatin1String("1")) {
    // Reached only when no live row exists and the post does not carry status 1. Closing an
    // enrolment that is not there therefore creates nothing and still answers success.
    Row nouvelle = v;
    // A key of its own, under which every device receives it.
    if (nouvelle.value(QStringLiteral("iu")).toString().isEmpty())
      nouvelle.insert(QStringLiteral("iu"), QStringLiteral("ESS") + aleatoireEE(12));
    insererEE(b, QStringLiteral("ecole_inscriptions"), nouvelle);
  }
  return reponseEssai::succes();
}

// `tenue`: the base an operation already holds, its steps answered inside its transaction.
ReponseHttp ecoleEE(ServeurEssai& s, const RequeteHttp& r, ConnexionSqlite* tenue = nullptr) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString idSuc = r.valeur(QStringLiteral("id_suc"));
  // Only the outer request opens the base; each step receives its address and works in it. A step
  // that is itself named operation is not unfolded again: it falls through the tests below and is
  // refused as an unknown action.
  if (action == QLatin1String("operation") && !tenue)
    return s.avecBase([&](ConnexionSqlite& b) {
      return operationUniqueEssai::executer(b, r,
                                            [&](const RequeteHttp& etape) { return ecoleEE(s, etape, &b); });
    });
  if (action == QLatin1String("upload_photo")) {
    // When several files carry the field photo, the last one is used.
    const FichierRecu* photo = nullptr;
    for (const FichierRecu& f : r.fichiers)
      if (f.champ == QLatin1String("photo")) photo = &f;
    if (!photo || photo->contenu.isEmpty()) return reponseEssai::refus(QStringLiteral("Aucune photo reçue"));
    // The name is drawn here and takes nothing from the client's file name, so two uploads for the
    // same pupil go to different files.
    const QString nom = QStringLiteral("ph_") + aleatoireEE(16) + QStringLiteral(".jpg");
    QFile f(QDir(dossierPhotosEcoleEssai(s)).filePath(nom));
    // A short write counts as a failure, like a file that cannot be opened, and the pupil's row is
    // not changed.
    if (!f.open(QIODevice::WriteOnly) || f.write(photo->contenu) != photo->contenu.size())
      return reponseEssai::refus(QStringLiteral("Écriture impossible"));
    f.close();
    // A later step refused: no file is left that no row names.
    operationUniqueEssai::siAnnulee([chemin = f.fileName()] { QFile::remove(chemin); });
    // The file is complete before the row names it. The same work serves both cases: inside an
    // operation it runs on the held base, otherwise on one obtained from avecBase.
    const auto nommer = [&](ConnexionSqlite& b) {
      lignes_poussees_essai::publieeSiSucces(b, {QStringLiteral("ecole_apprenants")}, idm, [&] {
        // Only the bare file name is stored; photoEE joins it to the folder again. The posted
        // matricule is compared with the pupil's code column.
        b.rawUpdate(QStringLiteral("UPDATE ecole_apprenants SET photo=? WHERE idm=? AND code=?"),
                    {nom, idm, r.valeur(QStringLiteral("matricule"))});
        return reponseEssai::succes();
      });
    };
    if (tenue)
      nommer(*tenue);
    else
      s.avecBase(nommer);
    return reponseEssai::succes({{QStringLiteral("photo"), nom}});
  }
  // A write runs on the firm's pushed rows as on a device's tables and is published as pushed rows,
  // which every device's next reception carries.
  static const QStringList ecritures{QStringLiteral("add_apprenant"), QStringLiteral("update_apprenant"),
                                     QStringLiteral("delete_apprenant"), QStringLiteral("upsert_inscription"),
                                     QStringLiteral("apply_bareme")};
  // True when the body may run as it is. Reads start true, and so does add_paiement_scolaire,
  // whose row is stored by deposerLigne; the ref_ actions and the listed writes start false and
  // must first be wrapped. A new action that writes to the ecole_ tables has to be added to
  // ecritures, or its change is not published.
  bool publiee = !(action.startsWith(QLatin1String("ref_")) || ecritures.contains(action));
  // A std::function and not auto, because the body calls itself by name.
  std::function<ReponseHttp(ConnexionSqlite&)> corps;
  corps = [&](ConnexionSqlite& b) -> ReponseHttp {
    if (!publiee) {
      // Set before the second call, or the body would wrap itself without end. For add_apprenant,
      // the first pass sets the flag and enters publieeSiSucces; the second pass finds it true and
      // does the insert.
      publiee = true;
      // The list is the same for each write, whatever it touches: pupils, enrolments and the eight
      // reference tables.
      QStringList tables{QStringLiteral("ecole_apprenants"), QStringLiteral("ecole_inscriptions")};
      for (const TableEE& t : kReferencesEE) tables << tableEE(t.nom);
      return lignes_poussees_essai::publieeSiSucces(b, tables, idm, [&] { return corps(b); });
    }
    // The reads take the stand-in's rows and those the devices pushed, under the device's names.
    for (const char* t : {"ecole_apprenants", "ecole_inscriptions", "ecole_ventes"})
      lignes_poussees_essai::enLigne(b, QString::fromLatin1(t));
    // Cuts get_ off and tries the rest as a reference table: get_options gives options, then
    // optionsEcole, while get_sections needs no translation. A name that is no reference, such as
    // get_inscriptions, falls through to the tests further down. get_apprenants is kept out
    // because it has filters of its own.
    if (action.startsWith(QLatin1String("get_")) && action != QLatin1String("get_apprenants")) {
      const QString nom = action.mid(4);
      const QString nomTable = nom == QLatin1String("options")  ? QStringLiteral("optionsEcole")
                               : nom == QLatin1String("annees") ? QStringLiteral("anneescolaire")
                               : nom == QLatin1String("frais")  ? QStringLiteral("fraisAutres")
                                                                : nom;
      if (const TableEE* t = referenceEE(nomTable))
        return listeEE(b.rawQuery(
            QStringLiteral("SELECT * FROM ") + lignes_poussees_essai::enLigne(b, tableEE(t->nom)) +
                QStringLiteral(" WHERE idm=? AND id_suc=? AND status=0 ORDER BY ") + QLatin1String(t->ordre),
            {idm, idSuc}));
    }
    if (action.startsWith(QLatin1String("ref_"))) return referencesEE(b, r, action);
    if (action.startsWith(QLatin1String("count_apprenants_by_"))) {
      // The prefix count_apprenants_by_ is 20 characters long, so count_apprenants_by_option
      // leaves option, which counts on the column optiona. The column is chosen from constants
      // since a bound value cannot name one; any other ending is refused.
      const QString par = action.mid(20);
      const QString col = par == QLatin1String("annee")     ? QStringLiteral("annee_entree")
                          : par == QLatin1String("section") ? QStringLiteral("section")
                          : par == QLatin1String("option")  ? QStringLiteral("optiona")
                                                            : QString();
      if (col.isEmpty()) return reponseEssai::refus(QStringLiteral("Action inconnue"));
      return listeEE(b.rawQuery(
          QStringLiteral(
              "SELECT %1, COUNT(*) n FROM enligne_apprenants WHERE idm=? AND id_suc=? AND status=0 "
              "GROUP BY %1")
              .arg(col),
          {idm, idSuc}));
    }
    if (action == QLatin1String("get_apprenants")) return apprenantsEE(b, r);
    if (action == QLatin1String("get_apprenant_by_matricule")) {
      // No branch in this search: a pupil is found by code anywhere in the firm. When there is
      // none, the answer is still a success, with data set to null.
      const Rows l = b.rawQuery(
          QStringLiteral("SELECT * FROM enligne_apprenants WHERE idm=? AND code=? AND status=0 LIMIT 1"),
          {idm, r.valeur(QStringLiteral("matricule"))});
      return reponseEssai::succes(
          {{QStringLiteral("data"), l.isEmpty() ? QJsonValue() : QJsonObject::fromVariantMap(l.first())}});
    }
    if (action == QLatin1String("add_apprenant")) {
      // The code, made up as MAT and six digits when none was posted, is returned so that the
      // client learns it.
      Row v = champsColonnesEE(b, QStringLiteral("ecole_apprenants"), r, {});
      if (v.value(QStringLiteral("code")).toString().isEmpty())
        v.insert(QStringLiteral("code"), QStringLiteral("MAT") + aleatoireEE(6).toUpper());
      // A posted key that refusCle objects to is replaced by a new one; the pupil is not refused
      // for it.
      if (auto_sync_essai::refusCle(v.value(QStringLiteral("iu")).toString()) != QString())
        v.insert(QStringLiteral("iu"), QStringLiteral("ESS") + aleatoireEE(12));
      insererEE(b, QStringLiteral("ecole_apprenants"), v);
      return reponseEssai::succes({{QStringLiteral("code"), v.value(QStringLiteral("code")).toString()}});
    }
    const QString code = r.valeur(QStringLiteral("code"));
    if (action == QLatin1String("update_apprenant")) {
      // The firm and the code identify the pupil, so neither can be changed by this action.
      majEE(b, QStringLiteral("ecole_apprenants"),
            champsColonnesEE(b, QStringLiteral("ecole_apprenants"), r,
                             {QStringLiteral("idm"), QStringLiteral("code")}),
            QStringLiteral("idm=? AND code=?"), {idm, code});
      return reponseEssai::succes();
    }
    if (action == QLatin1String("delete_apprenant")) {
      b.rawUpdate(QStringLiteral("UPDATE ecole_apprenants SET status=1 WHERE idm=? AND code=?"), {idm, code});
      return reponseEssai::succes();
    }
    const QString barcode = r.valeur(QStringLiteral("barcode"));
    // One row for each barcode that has a live payment in the category and operation asked for. A
    // pupil who has paid nothing is absent from the list, not shown with 0.
    if (action == QLatin1String("get_paye_resume"))
      return listeEE(b.rawQuery(
          QStringLiteral(
              "SELECT barcode, COALESCE(SUM(pv),0) t FROM enligne_ventes_ecole WHERE idm=? AND id_suc=? AND "
              "id_categorie=? AND operation=? AND status='0' GROUP BY barcode"),
          {idm, idSuc, r.valeur(QStringLiteral("id_categorie")), r.valeur(QStringLiteral("operation"))}));
    if (action == QLatin1String("get_paye_eleve")) {
      // A sum without GROUP BY gives one row even when nothing matches, and COALESCE turns its
      // NULL into 0, so paye is a number for a pupil with no payment.
      const Rows l = b.rawQuery(
          QStringLiteral(
              "SELECT COALESCE(SUM(pv),0) t FROM enligne_ventes_ecole WHERE idm=? AND id_suc=? AND barcode=? "
              "AND id_categorie=? AND operation=? AND status='0'"),
          {idm, idSuc, barcode, r.valeur(QStringLiteral("id_categorie")),
           r.valeur(QStringLiteral("operation"))});
      return reponseEssai::succes(
          {{QStringLiteral("paye"), l.value(0).value(QStringLiteral("t")).toDouble()}});
    }
    // Newest first; the id settles the order of payments that carry the same date.
    if (action == QLatin1String("get_paiements_eleve"))
      return listeEE(b.rawQuery(
          QStringLiteral("SELECT * FROM enligne_ventes_ecole WHERE idm=? AND id_suc=? AND barcode=? "
                         "AND status='0' ORDER BY date_operation DESC, id DESC"),
          {idm, idSuc, barcode}));
    if (action == QLatin1String("add_paiement_scolaire")) {
      // The returned value is a refusal to pass on as it is; an empty optional means the payment
      // was stored.
      if (const std::optional<ReponseHttp> non = paiementScolaireEssai(
              b, idm, idSuc, champsColonnesEE(b, QStringLiteral("ecole_ventes"), r, {})))
        return *non;
      return reponseEssai::succes();
    }
    if (action == QLatin1String("get_inscriptions")) {
      QString sql =
          QStringLiteral("SELECT * FROM enligne_inscriptions_ecole WHERE idm=? AND id_suc=? AND status='0'");
      QVariantList args{idm, idSuc};
      // The same scheme as for pupils: names from the list, values bound, empty filters skipped.
      // Only live enrolments are listed, whatever statut is asked for.
      for (const char* f : {"annee_scolaire", "classe", "section", "optiona", "matricule", "statut"}) {
        const QString v = r.valeur(QLatin1String(f));
        if (v.isEmpty()) continue;
        sql += QStringLiteral(" AND %1=?").arg(QLatin1String(f));
        args << v;
      }
      return listeEE(b.rawQuery(
          sql + QStringLiteral(" ORDER BY annee_scolaire DESC, nom_complet COLLATE NOCASE"), args));
    }
    if (action == QLatin1String("upsert_inscription")) return inscriptionEE(b, r);
    if (action == QLatin1String("apply_bareme")) {
      // Writes one fee detail on all live enrolments of a branch for a year, or of a single class
      // when classe is given. The conditions added below bring their value along or need none,
      // which keeps marks and arguments in step.
      QString sql = QStringLiteral(
          "UPDATE ecole_inscriptions SET frais_detail=? WHERE idm=? AND id_suc=? AND annee_scolaire=? AND "
          "status='0'");
      QVariantList args{r.valeur(QStringLiteral("frais_detail")), idm, idSuc,
                        r.valeur(QStringLiteral("annee_scolaire"))};
      if (!r.valeur(QStringLiteral("classe")).isEmpty()) {
        sql += QStringLiteral(" AND classe=?");
        args << r.valeur(QStringLiteral("classe"));
      }
      // Without ecraser=1, only enrolments that have no detail yet are filled; NULL, an empty text
      // and no all count as none. With 30 enrolments of which 12 have a detail, 18 are changed,
      // against 30 when overwriting.
      if (r.valeur(QStringLiteral("ecraser")) != QLatin1String("1"))
        sql += QStringLiteral(" AND (frais_detail IS NULL OR frais_detail='' OR frais_detail='no')");
      return reponseEssai::succes({{QStringLiteral("touches"), b.rawUpdate(sql, args)}});
    }
    return reponseEssai::refus(QStringLiteral("Action inconnue : ") + action);
  };
  return tenue ? corps(*tenue) : s.avecBase(corps);
}

// Keeps one card template for each firm and kind; a request that names no kind works on ecole.
ReponseHttp cartesEE(ServeurEssai& s, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString kind = r.valeur(QStringLiteral("kind"), QStringLiteral("ecole"));
  return s.avecBase([&](ConnexionSqlite& b) -> ReponseHttp {
    if (action == QLatin1String("get")) {
      const Rows l =
          b.rawQuery(QStringLiteral("SELECT bundle FROM ecole_cartes WHERE idm=? AND kind=?"), {idm, kind});
      QJsonObject o;
      // With nothing saved, the answer is a success without the bundle property, which sets it
      // apart from a template saved empty.
      if (!l.isEmpty())
        o.insert(QStringLiteral("bundle"), l.first().value(QStringLiteral("bundle")).toString());
      return reponseEssai::succes(o);
    }
    if (action == QLatin1String("save")) {
      // The template arrives as an uploaded file and not as a form value. The first file with that
      // field name is kept, and it replaces the former one through the table's primary key.
      for (const FichierRecu& f : r.fichiers)
        if (f.champ == QLatin1String("bundle")) {
          b.rawUpdate(
              QStringLiteral("INSERT OR REPLACE INTO ecole_cartes (idm, kind, bundle) VALUES (?, ?, ?)"),
              {idm, kind, QString::fromUtf8(f.contenu)});
          return reponseEssai::succes();
        }
      return reponseEssai::refus(QStringLiteral("Modèle manquant"));
    }
    return reponseEssai::refus(QStringLiteral("Action inconnue"));
  });
}

// Serves a file written by upload_photo. The name tests stand before f.open in the condition, so a
// name with a slash or a leading dot gets 404 without a file being opened, the same answer as for
// an absent photo.
ReponseHttp photoEE(ServeurEssai& s, const RequeteHttp& r) {
  const QString nom = r.captures.value(QStringLiteral("nom"));
  const QString chemin = QDir(dossierPhotosEcoleEssai(s)).filePath(nom);
  QFile f(chemin);
  if (nom.contains(QLatin1Char('/')) || nom.startsWith(QLatin1Char('.')) || !f.open(QIODevice::ReadOnly))
    return ReponseHttp::texte(QStringLiteral("Introuvable"), 404);
  ReponseHttp rep;
  rep.typeContenu = QByteArrayLiteral("image/jpeg");
  rep.corps = f.readAll();
  return rep;
}
}  // namespace

// Stores one fee payment, or returns the refusal and stores nothing. The row is taken by value
// because a missing key is added to it here.
std::optional<ReponseHttp> paiementScolaireEssai(ConnexionSqlite& b, const QString& idm, const QString& idSuc,
                                                 QVariantMap ligne) {
  if (ligne.value(QStringLiteral("iu")).toString().isEmpty())
    ligne.insert(QStringLiteral("iu"), QStringLiteral("ESS") + aleatoireEE(12));
  // The fee's ceiling, by the rule the devices and the push hold.
  QJsonObject l = QJsonObject::fromVariantMap(ligne);
  // The branch is set on the JSON copy used for the ceiling; the row itself is stored with idSuc
  // passed beside it. A branch posted in the row therefore does not decide which one is checked.
  l.insert(QStringLiteral("id_suc"), idSuc);
  // The result is dereferenced without a test, so kFraisScolaire must remain a name that parNom
  // knows.
  const plafonds::Plafond& frais = *plafonds::parNom(QString::fromLatin1(plafonds::kFraisScolaire));
  if (std::optional<ReponseHttp> non = plafonds_essai::refusEnLigne(
          b, idm, plafonds::demandes(frais, {l}), QString(), ligne.value(QStringLiteral("user")).toString()))
    return non;
  // Must stay after the ceiling check: a refused payment returns before this line and leaves no
  // row.
  lignes_poussees_essai::deposerLigne(b, QStringLiteral("ecole_ventes"), idm, idSuc, ligne);
  return std::nullopt;
}

// Recomputes what a pupil has paid for a year from the live payments and writes it on the
// enrolment. It does not add to the former amount, so calling it again without a new payment gives
// the same figure. In the payment rows, barcode holds the matricule and operation the school year.
void majPayeInscriptionEssai(ConnexionSqlite& b, const QString& idm, const QString& idSuc,
                             const QString& matricule, const QString& annee, const QString& devisePaiement) {
  const QString inscriptions = lignes_poussees_essai::enLigne(b, QStringLiteral("ecole_inscriptions"));
  // The cast lets the test match a status held as the number 0 or as the text 0. This one
  // condition both finds the enrolment and selects what is changed at the end, so the two cannot
  // drift apart.
  const QString ou = QStringLiteral(
      "idm = ? AND id_suc = ? AND matricule = ? AND annee_scolaire = ? AND CAST(status AS TEXT) = '0'");
  const QVariantList args{idm, idSuc, matricule, annee};
  const Rows ins =
      b.rawQuery(QStringLiteral("SELECT devise FROM \"%1\" WHERE %2 LIMIT 1").arg(inscriptions, ou), args);
  // Without a live enrolment there is nothing to carry the amount, and the payment stands by
  // itself.
  if (ins.isEmpty()) return;
  // The enrolment counts in its own currency; one that names none takes the payment's.
  QString devise = ins.first().value(QStringLiteral("devise")).toString().trimmed().toUpper();
  if (devise.isEmpty()) devise = devisePaiement.trimmed().toUpper();
  // Adding whole cents avoids the rounding drift of summed decimals. Payments in another currency
  // are left out, and those that name none are counted. For an enrolment in USD with 10.10 USD,
  // 20.20 without a currency and 5000 CDF, the sum is 1010 + 2020 = 3030, written as 30.30.
  const qint64 centimes =
      b.rawQuery(QStringLiteral("SELECT COALESCE(SUM(centimes(pv)), 0) AS c FROM \"%1\" WHERE idm = ? AND "
                                "id_suc = ? AND barcode = ? AND operation = ? AND CAST(status AS TEXT) = '0' "
                                "AND UPPER(TRIM(COALESCE(devise, ''))) IN (?, '')")
                     .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("ecole_ventes"))),
                 {idm, idSuc, matricule, annee, devise})
          .value(0)
          .value(QStringLiteral("c"))
          .toLongLong();
  // The currency is written along with the amount, so an enrolment that had none keeps the one
  // taken from this payment, and later calls count in it.
  lignes_poussees_essai::changerEnLigne(
      b, QStringLiteral("ecole_inscriptions"), ou, args,
      {{QStringLiteral("montant_paye"), double(centimes) / 100.0}, {QStringLiteral("devise"), devise}});
}

// The folder is created on demand at each call, which does nothing when it is already there, so
// uploads and reads need no preparation.
QString dossierPhotosEcoleEssai(ServeurEssai& serveur) {
  const QString d = QDir(serveur.dossier()).filePath(QStringLiteral("images_apprenants"));
  QDir().mkpath(d);
  return d;
}

namespace {
// The whole-table pushes of the structure and fee lists: the form field of each path.
struct EnvoiEE {
  const char* chemin;
  const char* champ;
  const char* table;
};
// The table names here have no ecole_ prefix: recevoirTableEntiere is given the device's name,
// unlike the calls to publieeSiSucces, which pass the prefixed one.
constexpr EnvoiEE kEnvoisEE[] = {
    {"sync_annees_scolaires.php", "annees_scolaires", "anneescolaire"},
    {"sync_sections.php", "sections", "sections"},
    {"sync_options_ecole.php", "options_ecole", "optionsEcole"},
    {"sync_classes.php", "classes", "classes"},
    {"sync_frais_autres.php", "frais_autres", "fraisAutres"},
};

// A whole-table send of the structure screens: its rows are the firm's pushed rows of the table.
ReponseHttp envoiEE(ServeurEssai& s, const EnvoiEE& e, const RequeteHttp& r) {
  // The form field holds a JSON array as text. Unreadable text, a missing field or a single object
  // is refused before the base is touched.
  const QJsonDocument doc = QJsonDocument::fromJson(r.valeur(QString::fromLatin1(e.champ)).toUtf8());
  if (!doc.isArray()) return reponseEssai::refus(QStringLiteral("Données invalides"));
  const QJsonArray rejetees = s.avecBase([&](ConnexionSqlite& b) {
    return lignes_poussees_essai::recevoirTableEntiere(b, QString::fromLatin1(e.table),
                                                       r.valeur(QStringLiteral("idm")),
                                                       r.valeur(QStringLiteral("idsuc")), doc.array());
  });
  // refusDeLEnvoi decides whether the rejected rows condemn the whole send. If not, the answer is
  // a success that lists them, and the message counts all rows sent: 10 rows with 2 rejected reads
  // 10 lignes reçues.
  if (const QString refus = lignes_poussees_essai::refusDeLEnvoi(rejetees, doc.array().size());
      !refus.isEmpty())
    return reponseEssai::refus(refus);
  return reponseEssai::succes(
      {{QStringLiteral("message"), QStringLiteral("%1 lignes reçues").arg(doc.array().size())},
       {QStringLiteral("rejected"), rejetees}});
}

// The current school year: plain text, "success" once kept.
ReponseHttp anneeCouranteEE(ServeurEssai& s, const RequeteHttp& r) {
  // An idm of no counts as missing, like an empty one, and nothing is written.
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString nom = r.valeur(QStringLiteral("nom"));
  if (idm.isEmpty() || idm == QLatin1String("no") || nom.isEmpty())
    return ReponseHttp::texte(QStringLiteral("error"));
  s.avecBase([&](ConnexionSqlite& b) {
    // The year is kept twice: here by firm and branch, then once for the firm. In the second table
    // the last branch to send decides. Each ON CONFLICT needs a unique key on exactly the columns
    // it names.
    b.rawUpdate(QStringLiteral("INSERT INTO ecole_annee_courante (idm, idsuc, nom) VALUES (?, ?, ?) "
                               "ON CONFLICT (idm, idsuc) DO UPDATE SET nom = excluded.nom"),
                {idm, r.valeur(QStringLiteral("idsuc")), nom});
    // The firm's, not a device's: every sign-in and every reference reception carries it.
    b.rawUpdate(QStringLiteral("INSERT INTO reglages_entreprise (idm, cle, valeur) VALUES (?, 'annee', ?) "
                               "ON CONFLICT (idm, cle) DO UPDATE SET valeur = excluded.valeur"),
                {idm, nom});
  });
  return ReponseHttp::texte(QStringLiteral("success"));
}
}  // namespace

// Prepares the base, then binds the paths. Each step checks what already exists, so running it on
// a base from an earlier start keeps the rows and adds only the missing tables and columns.
void enregistrerEcole(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    const QString communes = QStringLiteral(
        "id INTEGER PRIMARY KEY AUTOINCREMENT, iu TEXT DEFAULT '', idm TEXT DEFAULT '', id_suc TEXT DEFAULT "
        "'', "
        "status INTEGER DEFAULT 0, etat TEXT DEFAULT 'ok', code TEXT DEFAULT '', nom TEXT DEFAULT ''");
    for (const TableEE& t : kReferencesEE)
      b.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + tableEE(t.nom) + QStringLiteral(" (") +
                communes + QLatin1String(t.autres) + QLatin1Char(')'));
    // The calendar columns that the configuration screen writes, beside the older ones.
    const char* const calendrier[][2] = {
        {"horaires_classe", "portee"}, {"horaires_classe", "classes"},       {"horaires_classe", "vacation"},
        {"horaires_classe", "grille"}, {"jours_feries", "libelle"},          {"jours_feries", "annuel"},
        {"vacances_ecole", "libelle"}, {"vacances_ecole", "annee_scolaire"}, {"anneescolaire", "date_debut"},
        {"anneescolaire", "date_fin"}};
    // CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so later columns are added one
    // by one. The check is needed because SQLite reports an error when a column is added twice.
    for (const auto& [table, colonne] : calendrier)
      if (!colonnesEE(b, tableEE(table)).contains(QLatin1String(colonne)))
        b.execute(QStringLiteral("ALTER TABLE ") + tableEE(table) + QStringLiteral(" ADD COLUMN ") +
                  QLatin1String(colonne) + QStringLiteral(" TEXT DEFAULT ''"));
    // These text columns default to no and not to an empty text, so a pupil added without a class
    // has the class no. Code that looks for a blank value here must expect that word.
    QString apprenants =
        QStringLiteral("CREATE TABLE IF NOT EXISTS ecole_apprenants (id INTEGER PRIMARY KEY AUTOINCREMENT");
    for (const char* c :
         {"nom",      "postnom", "prenom",      "sexe",     "lieu_naissance", "date_naissance",
          "classe",   "section", "optiona",     "nom_pere", "nom_mere",       "tel_mere",
          "tel_pere", "tutaire", "tel_tutaire", "adresse",  "photo",          "idm",
          "id_suc",   "email",   "iu",          "code",     "date_entree",    "annee_entree"})
      apprenants += QStringLiteral(", %1 TEXT DEFAULT 'no'").arg(QLatin1String(c));
    b.execute(
        apprenants +
        QStringLiteral(", photo_url TEXT DEFAULT '', tot_frais REAL DEFAULT 0, paye REAL DEFAULT 0, status "
                       "INTEGER DEFAULT 0, ecole_provenance TEXT DEFAULT '')"));
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS ecole_ventes (id INTEGER PRIMARY KEY AUTOINCREMENT, iu "
                       "TEXT, idm TEXT, id_suc "
                       "TEXT, nature TEXT, barcode TEXT, id_categorie TEXT, id_produit TEXT, operation TEXT, "
                       "pv REAL DEFAULT 0, "
                       "devise TEXT, date_operation TEXT, status TEXT DEFAULT '0', tableid TEXT, print_rired "
                       "TEXT, serveur TEXT)"));
    // The rest of the school fee payment row, so that a payment posted online keeps every column.
    for (const char* c : {"produit", "mois", "annee", "facture", "qte", "pa", "tot_pa", "tot_pv", "id_user",
                          "client", "tel_client", "mode_paiement", "user", "cle_evenement", "exces_confirme"})
      if (b.rawQuery(QStringLiteral("SELECT 1 AS x FROM pragma_table_info('ecole_ventes') WHERE name = ?"),
                     {QLatin1String(c)})
              .isEmpty())
        b.execute(QStringLiteral("ALTER TABLE ecole_ventes ADD COLUMN %1 TEXT").arg(QLatin1String(c)));
    // The pupil's own fee currency, which the recovery report totals by.
    if (b.rawQuery(
             QStringLiteral("SELECT 1 AS x FROM pragma_table_info('ecole_apprenants') WHERE name = 'devise'"))
            .isEmpty())
      b.execute(QStringLiteral("ALTER TABLE ecole_apprenants ADD COLUMN devise TEXT DEFAULT ''"));
    // status is text in this table and in ecole_ventes, but an integer for pupils and reference
    // tables, which is why the queries write '0' in one case and 0 in the other.
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS ecole_inscriptions (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "iu TEXT DEFAULT '', "
                       "matricule TEXT DEFAULT '', nom_complet TEXT, sexe TEXT, annee_scolaire TEXT DEFAULT "
                       "'', annee_code TEXT, "
                       "classe TEXT, section TEXT, optiona TEXT, statut TEXT DEFAULT 'inscrit', "
                       "type_inscription TEXT DEFAULT "
                       "'reinscription', date_inscription TEXT, frais_total REAL DEFAULT 0, montant_paye "
                       "REAL DEFAULT 0, devise "
                       "TEXT, observation TEXT, user TEXT, source TEXT, idm TEXT DEFAULT '0', id_suc TEXT "
                       "DEFAULT 'inconnu', "
                       "status TEXT DEFAULT '0', frais_detail TEXT DEFAULT '')"));
    // The pair as primary key is what makes INSERT OR REPLACE in cartesEE overwrite the former
    // template instead of adding a second one.
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS ecole_cartes (idm TEXT, kind TEXT, bundle TEXT, PRIMARY "
                       "KEY (idm, kind))"));
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS ecole_annee_courante (idm TEXT NOT NULL, idsuc TEXT NOT "
                       "NULL, nom TEXT, PRIMARY KEY (idm, idsuc))"));
  });
  // The handlers run after this function has returned, so they copy this pointer; the server must
  // outlive them.
  ServeurEssai* s = &serveur;
  serveur.endpoint(QStringLiteral("/meruva/mob/api_ecole_mobile.php"),
                   [s](const RequeteHttp& r) { return ecoleEE(*s, r); });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_card_templates.php"),
                   [s](const RequeteHttp& r) { return cartesEE(*s, r); });
  // The segment :nom is what photoEE reads from the captures under the same name.
  serveur.endpoint(QStringLiteral("/meruva/images_apprenants/:nom"),
                   [s](const RequeteHttp& r) { return photoEE(*s, r); });
  // e may be captured by reference because it refers to an element of kEnvoisEE, which lives as
  // long as the program. A loop variable taken by copy would be gone when the request arrives.
  for (const EnvoiEE& e : kEnvoisEE)
    serveur.endpoint(QStringLiteral("/meruva/mob/") + QLatin1String(e.chemin),
                     [s, &e](const RequeteHttp& r) { return envoiEE(*s, e, r); });
  serveur.endpoint(QStringLiteral("/meruva/mob/checkanne.php"),
                   [s](const RequeteHttp& r) { return anneeCouranteEE(*s, r); });
}
