/*
 * Checks that a test server keeps one firm's rows out of another firm's reach and refuses
 * senseless amounts. Two of the tests find their own cases: they send firm A's sound request to
 * the known paths and actions, note the combinations that wrote to the database, and replay just
 * those with something changed. Writes are seen from the database side, through SQLite's change
 * counter or temporary triggers that log table names, so a route's answer is not the only
 * evidence. The log has to be emptied after each watched request, or a write would be charged to
 * the next one. The other tests post hand-written requests, or call the request check directly
 * with no server at all.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <functional>

#include "core/connexion_sqlite.h"
#include "serveur_essai/endpoint_utilisateurs_base.h"
#include "serveur_essai/garde_entreprise_essai.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/noms_serveur_essai.h"
#include "serveur_essai/serveur_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"

namespace {

// Identifiers are held as text because they go as text into form fields, JSON rows and SQL
// conditions. A value need not describe one real firm: a test below pairs firm A's idm with firm
// B's branch to build a faulty sender.
struct FirmeEssai {
  QString idm;
  QString suc;
  QString email;
};

// Registers an account, then looks it up by email to learn the identifiers, so the two firms of a
// test need different emails.
FirmeEssai creerFirmeEssai(ServeurEssai& s, const QString& email, const QString& nom) {
  return s.avecBase([&](ConnexionSqlite& b) {
    // Runs once per firm on the same database, so the second call finds the tables already there.
    utilisateurs_essai::creerTables(b);
    UtilisateurEssai u;
    u.email = email;
    u.motDePasse = QStringLiteral("motdepasse1");
    u.entreprise = nom;
    u.secteur = QStringLiteral("VENTE EN GROS ET DETAIL");
    utilisateurs_essai::creerUtilisateur(b, u);
    // Neither idm nor idsuc was set on the user above; they are read back from the stored row.
    const Row lu = *utilisateurs_essai::parEmail(b, email);
    return FirmeEssai{lu.value(QStringLiteral("idm")).toString(),
                      lu.value(QStringLiteral("idsuc")).toString(), email};
  });
}

// A row as the routes take them, claiming the firm `proprietaire`; the intruder's copy keeps the keys
// of the firm's row and changes its values.
QJsonObject ligneEssai(const FirmeEssai& proprietaire, bool intrus) {
  // The same text goes under every label field below, so whichever of those names a route reads, a
  // stored "PIRATE" tells the intruder's copy from the owner's "Loyer".
  const QString texte = intrus ? QStringLiteral("PIRATE") : QStringLiteral("Loyer");
  // The keys iu, id, _lid, idm and the branch are identical in both copies, so a route that finds
  // a row by them lands on the owner's row. Only the values differ: montant goes from 100 to 0.01,
  // qte from 2 to 9, status from "0" to "1". The branch is given under two names, id_suc and
  // idsuc.
  return QJsonObject{{QStringLiteral("iu"), QStringLiteral("X-1")},
                     {QStringLiteral("id"), 1},
                     {QStringLiteral("_lid"), 1},
                     {QStringLiteral("idm"), proprietaire.idm},
                     {QStringLiteral("id_suc"), proprietaire.suc},
                     {QStringLiteral("idsuc"), proprietaire.suc},
                     {QStringLiteral("montant"), intrus ? 0.01 : 100.0},
                     {QStringLiteral("qte"), intrus ? 9 : 2},
                     {QStringLiteral("pv"), intrus ? 0.01 : 100.0},
                     {QStringLiteral("pa"), 50},
                     {QStringLiteral("devise"), QStringLiteral("USD")},
                     {QStringLiteral("motif"), texte},
                     {QStringLiteral("libelle"), texte},
                     {QStringLiteral("nom"), texte},
                     {QStringLiteral("produit"), texte},
                     {QStringLiteral("designation"), texte},
                     {QStringLiteral("barcode"), QStringLiteral("111")},
                     {QStringLiteral("numero"), QStringLiteral("1")},
                     {QStringLiteral("telephone"), QStringLiteral("0990000001")},
                     {QStringLiteral("date_operation"), QStringLiteral("2026-12-30")},
                     {QStringLiteral("date"), QStringLiteral("2026-12-30")},
                     {QStringLiteral("status"), intrus ? QStringLiteral("1") : QStringLiteral("0")}};
}

// How the row is packed into a request. The numeric values 0, 1 and 2, in this order, are what
// failure messages print as "forme".
enum class FormeEssai { Simples, Listes, Objets };

// One request of the sender `expediteur` carrying every field the routes read: the session's firm and
// branch, the row's values as plain fields, every field that may carry rows a list holding the row, the
// row itself, or "1", and "1" in the others.
RequeteHttp requeteEssai(const FirmeEssai& expediteur, const QJsonObject& ligne, FormeEssai forme) {
  // The name lists are space-separated constants, split once and shared by later calls.
  static const QStringList noms = QString::fromLatin1(kNomsServeurEssai).split(QLatin1Char(' '));
  static const QStringList listePorteurs = QString::fromLatin1(kPorteursServeurEssai).split(QLatin1Char(' '));
  static const QSet<QString> porteurs(listePorteurs.cbegin(), listePorteurs.cend());
  const QString objet = QString::fromUtf8(QJsonDocument(ligne).toJson(QJsonDocument::Compact));
  const QString liste = QLatin1Char('[') + objet + QLatin1Char(']');
  // Session values win over the row's. With sender B and a row of firm A, the plain idm field says
  // B while the JSON inside a carrying field still says A, which is the contradiction the tests
  // want to send.
  const QHash<QString, QString> session{
      {QStringLiteral("idm"), expediteur.idm},     {QStringLiteral("id_suc"), expediteur.suc},
      {QStringLiteral("idsuc"), expediteur.suc},   {QStringLiteral("suc"), expediteur.suc},
      {QStringLiteral("email"), expediteur.email}, {QStringLiteral("username"), expediteur.email}};
  RequeteHttp r;
  // The action must stay at index 0: callers build one request per form and then overwrite
  // champs[0].second for each route.
  r.champs.append({QStringLiteral("action"), QString()});
  for (const QString& n : noms) {
    // Already added above; a second copy would travel beside the one callers change.
    if (n == QLatin1String("action")) continue;
    QString v = session.value(n);
    // A null string means "not filled yet", which is what value() returns for a name the session
    // lacks. Numbers become their text here, so a montant of 100.0 is sent as "100", and a faulty
    // text such as "nan" goes out unchanged.
    if (v.isNull() && ligne.contains(n)) v = ligne.value(n).toVariant().toString();
    // Rows travel in the fields that carry them; the plain form alone fills every other field.
    if (v.isNull() && forme != FormeEssai::Simples && !porteurs.contains(n)) continue;
    // In the list and object forms only carrying fields get this far, since the line before
    // skipped the rest. In the plain form even the carrying fields receive "1".
    if (v.isNull())
      v = forme == FormeEssai::Simples ? QStringLiteral("1") : forme == FormeEssai::Listes ? liste : objet;
    r.champs.append({n, v});
  }
  return r;
}

// The tables that file rows under a firm.
QStringList tablesDesFirmes(ConnexionSqlite& b) {
  // Asks the schema instead of keeping a list, so a new table with an idm column is covered
  // without a change here. Reading main.sqlite_master leaves temporary tables out.
  QStringList tables;
  for (const Row& t : b.rawQuery(QStringLiteral(
           "SELECT m.name AS t FROM main.sqlite_master m WHERE m.type = 'table' AND EXISTS (SELECT 1 FROM "
           "pragma_table_info(m.name) c WHERE c.name = 'idm')")))
    tables << t.value(QStringLiteral("t")).toString();
  return tables;
}

// From now on, every row of the firm that is written, changed or deleted leaves its table's name in
// temp.touches_essai, whichever statement did it.
void observerLaFirme(ServeurEssai& s, const QString& idm) {
  s.avecBase([&](ConnexionSqlite& b) {
    // Temporary tables and triggers belong to the connection that creates them, so this log
    // records the writes made through the connection avecBase hands out, and nothing of it is
    // stored in the main database.
    semis(b).execute(QStringLiteral("CREATE TEMP TABLE touches_essai (tbl TEXT)"));
    // The cast lets the comparison hold whether a table stores idm as a number or as text. The id
    // is spliced into the statement because SQLite accepts no bound parameters inside a trigger.
    // The %1 left in the text becomes NEW or OLD below.
    const QString deLaFirme = QStringLiteral("CAST(%1.idm AS TEXT) = '") + idm + QLatin1Char('\'');
    for (const QString& t : tablesDesFirmes(b)) {
      const auto observer = [&](const char* nom, const char* quand, const QString& condition) {
        // One arg call with all four values replaces the markers in a single pass, so text that
        // was just inserted is not searched for markers again.
        semis(b).execute(
            QStringLiteral("CREATE TEMP TRIGGER touche_%1_%2 AFTER %3 ON main.\"%1\" WHEN %4 BEGIN "
                           "INSERT INTO touches_essai VALUES ('%1'); END")
                .arg(t, QLatin1String(nom), QLatin1String(quand), condition));
      };
      // An insert has only a NEW row to test, and a delete only an OLD one.
      observer("i", "INSERT", deLaFirme.arg(QStringLiteral("NEW")));
      // Both sides are tested because an update can change idm itself: a row moved from firm A to
      // B matches through OLD, and one moved from B to A through NEW.
      observer("u", "UPDATE",
               deLaFirme.arg(QStringLiteral("OLD")) + QStringLiteral(" OR ") +
                   deLaFirme.arg(QStringLiteral("NEW")));
      observer("d", "DELETE", deLaFirme.arg(QStringLiteral("OLD")));
    }
  });
}

// The tables where the firm's rows were touched since the last call.
QStringList touchesEssai(ServeurEssai& s) {
  return s.avecBase([](ConnexionSqlite& b) {
    QStringList tables;
    for (const Row& t : b.rawQuery(QStringLiteral("SELECT DISTINCT tbl FROM touches_essai ORDER BY tbl")))
      tables << t.value(QStringLiteral("tbl")).toString();
    // Emptying the log is what limits the next call to later writes. The delete raises no trigger
    // of its own, since the triggers sit on the tables of main.
    if (!tables.isEmpty()) b.execute(QStringLiteral("DELETE FROM touches_essai"));
    return tables;
  });
}

// total_changes() counts the rows inserted, updated or deleted on this connection since it was
// opened. The figure alone says little; a difference between two calls means that something was
// written in between.
qint64 ecrituresEssai(ServeurEssai& s) {
  return s.avecBase([](ConnexionSqlite& b) {
    return b.rawQuery(QStringLiteral("SELECT total_changes() AS n"))
        .first()
        .value(QStringLiteral("n"))
        .toLongLong();
  });
}

// The actions a route tells apart: those of the files that name its path, and those of the files
// that name none (routes hand their actions to them), and none at all.
QStringList actionsDuChemin(const QString& chemin) {
  // The null entry stands for a request without an action, so even a path that no group names is
  // tried once.
  QStringList actions{QString()};
  // Groups are separated by ";" and each reads "paths|actions", with spaces inside both halves.
  // From "p1 p2|x y;|z", path p1 gets the empty action, x, y and z, while an unlisted p3 gets the
  // empty action and z.
  for (const QString& groupe : QString::fromLatin1(kActionsServeurEssai).split(QLatin1Char(';'))) {
    // value() yields an empty string for a missing half, so a group without "|" adds no action
    // instead of reading past the end.
    const QStringList parties = groupe.split(QLatin1Char('|'));
    const QStringList chemins = parties.value(0).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (chemins.isEmpty() || chemins.contains(chemin))
      for (const QString& a : parties.value(1).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (!actions.contains(a)) actions << a;
  }
  return actions;
}

// The request's answer; a refusal by a throw leaves nothing written, which the comparison shows.
void appelerEssai(ServeurEssai& s, const QString& chemin, const RequeteHttp& r) {
  // The answer is dropped on purpose: callers judge the request by what the database shows
  // afterwards, so a throw and a polite refusal count the same.
  try {
    s.appeler(chemin, r);
  } catch (...) {
  }
}

class EssaiExpediteur : public TestServeurEssai {};

// Firm A fills every route that writes; then firm B, signed in as itself, sends every route A's rows
// (A's firm and branch in the row, A's keys, A's row ids) with other values: nothing of A's changes.
TEST_F(EssaiExpediteur, UneAutreEntrepriseNeChangeAucuneLigneParAucuneRoute) {
  ServeurEssai& s = serveurEssai();
  const FirmeEssai a = creerFirmeEssai(s, QStringLiteral("a@firme-a.cd"), QStringLiteral("Firme A"));
  const FirmeEssai b = creerFirmeEssai(s, QStringLiteral("b@firme-b.cd"), QStringLiteral("Firme B"));
  QStringList chemins;
  // A path holding ":" or "*" is a pattern, not an address that can be called as it is written.
  for (const QString& c : s.chemins())
    if (!c.contains(QLatin1Char(':')) && !c.contains(QLatin1Char('*'))) chemins << c;
  // A nearly empty list of routes would let the whole test pass without trying anything, so it
  // stops here.
  ASSERT_GT(chemins.size(), 100);

  // Firm A's requests that wrote: firm B sends the same ones, shaped after A's rows.
  struct Ecriture {
    QString chemin;
    QString action;
    FormeEssai forme;
  };
  // Filled form by form, since the form is the outer loop. The replay below relies on that
  // grouping to rebuild its request only when the form changes.
  QList<Ecriture> ecritures;
  for (const FormeEssai forme : {FormeEssai::Simples, FormeEssai::Listes, FormeEssai::Objets}) {
    RequeteHttp r = requeteEssai(a, ligneEssai(a, false), forme);
    for (const QString& chemin : chemins)
      for (const QString& action : actionsDuChemin(chemin)) {
        r.champs[0].second = action;
        // Taken anew before each call because the counter keeps growing. Earlier requests leave
        // their rows behind, so later ones run against a database that is already partly filled.
        const qint64 avant = ecrituresEssai(s);
        appelerEssai(s, chemin, r);
        if (ecrituresEssai(s) != avant) ecritures.append({chemin, action, forme});
      }
  }
  // Counts tables, not rows: LIMIT 1 makes each table add 0 or 1 however many rows firm A has in
  // it. The replay can only reveal damage where firm A has something to lose, hence the minimum
  // required below.
  const int tablesDeA = s.avecBase([&](ConnexionSqlite& base) {
    int n = 0;
    for (const QString& t : tablesDesFirmes(base))
      n += base.rawQuery(QStringLiteral("SELECT 1 FROM \"") + t +
                             QStringLiteral("\" WHERE CAST(idm AS TEXT) = ? LIMIT 1"),
                         {a.idm})
               .size();
    return n;
  });
  ASSERT_GE(tablesDeA, 10) << "Firm A's rows were not written: the walk would show nothing";

  // Installed after firm A's own requests, otherwise their writes would fill the log and be blamed
  // on firm B's first request.
  observerLaFirme(s, a.idm);
  QStringList fautes;
  RequeteHttp r;
  for (qsizetype i = 0; i < ecritures.size(); ++i) {
    const Ecriture& e = ecritures.at(i);
    // The sender is firm B but the row is firm A's, with the intruder's values. Testing i == 0
    // first keeps at(i - 1) from being evaluated for the first entry.
    if (i == 0 || ecritures.at(i - 1).forme != e.forme) r = requeteEssai(b, ligneEssai(a, true), e.forme);
    r.champs[0].second = e.action;
    appelerEssai(s, e.chemin, r);
    // Draining the log after each request ties a touched table to the request that touched it.
    // Failures are collected rather than asserted one by one, so a single run names every route
    // concerned.
    if (const QStringList tables = touchesEssai(s); !tables.isEmpty())
      fautes << QStringLiteral("%1 « %2 » (forme %3) : %4")
                    .arg(e.chemin, e.action)
                    .arg(int(e.forme))
                    .arg(tables.join(QStringLiteral(", ")));
  }
  EXPECT_TRUE(fautes.isEmpty()) << fautes.size() << " écritures sur la firme A :\n"
                                << fautes.join(QLatin1Char('\n')).toStdString();
}

// A body that is not a JSON object parses to an empty one, so its status reads as missing and the
// callers' comparisons fail instead of crashing.
QJsonObject reponseEssaiJson(const ReponseHttp& rep) { return QJsonDocument::fromJson(rep.corps).object(); }

// From now on, every row written, changed or deleted in any of the stand-in's own tables leaves the
// table's name in temp.ecrits_essai, whichever statement did it.
void observerToutesLesTables(ServeurEssai& s) {
  // Unlike observerLaFirme, these triggers have no WHEN condition and also cover tables without an
  // idm column, because a refused request must write nothing for anyone.
  s.avecBase([](ConnexionSqlite& b) {
    semis(b).execute(QStringLiteral("CREATE TEMP TABLE ecrits_essai (tbl TEXT)"));
    // SQLite's internal tables, such as sqlite_sequence, are filtered out because it does not
    // allow triggers on them.
    for (const Row& t : b.rawQuery(QStringLiteral(
             "SELECT name AS t FROM main.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))) {
      const QString table = t.value(QStringLiteral("t")).toString();
      for (const char* quand : {"INSERT", "UPDATE", "DELETE"})
        semis(b).execute(
            QStringLiteral("CREATE TEMP TRIGGER \"ecrit_%1_%2\" AFTER %2 ON main.\"%1\" BEGIN INSERT INTO "
                           "ecrits_essai VALUES ('%1'); END")
                .arg(table, QLatin1String(quand)));
    }
  });
}

// The tables written since the last call.
QStringList ecritsEssai(ServeurEssai& s) {
  // Reading also empties the log, so this has to be called after every request, including those
  // whose result is not in doubt.
  return s.avecBase([](ConnexionSqlite& b) {
    QStringList tables;
    for (const Row& t : b.rawQuery(QStringLiteral("SELECT DISTINCT tbl FROM ecrits_essai ORDER BY tbl")))
      tables << t.value(QStringLiteral("tbl")).toString();
    if (!tables.isEmpty()) b.execute(QStringLiteral("DELETE FROM ecrits_essai"));
    return tables;
  });
}

// Every route and action of the stand-in that stores a row of firm A's sound request, then the same
// request with one thing wrong: an amount that is no number or beyond any, a negative amount, a branch
// of firm B, a row naming firm B. Each is refused with its reason and writes nothing, in any table.
TEST_F(EssaiExpediteur, ToutesLesRoutesQuiEcriventRefusentLesValeursInsenseesEtLesAutresSuccursales) {
  ServeurEssai& s = serveurEssai();
  const FirmeEssai a = creerFirmeEssai(s, QStringLiteral("a@firme-a.cd"), QStringLiteral("Firme A"));
  const FirmeEssai b = creerFirmeEssai(s, QStringLiteral("b@firme-b.cd"), QStringLiteral("Firme B"));
  QStringList chemins;
  for (const QString& c : s.chemins())
    if (!c.contains(QLatin1Char(':')) && !c.contains(QLatin1Char('*'))) chemins << c;
  // Comes after both firms are created, so that their registration is not logged as the work of
  // the first route.
  observerToutesLesTables(s);

  struct Ecriture {
    QString chemin;
    QString action;
    FormeEssai forme;
  };
  QList<Ecriture> ecritures;
  // One path can appear several times in the list above, once per action and form that wrote; the
  // set counts distinct routes for the checks that follow.
  QSet<QString> cheminsQuiEcrivent;
  for (const FormeEssai forme : {FormeEssai::Simples, FormeEssai::Listes, FormeEssai::Objets}) {
    RequeteHttp r = requeteEssai(a, ligneEssai(a, false), forme);
    for (const QString& chemin : chemins)
      for (const QString& action : actionsDuChemin(chemin)) {
        r.champs[0].second = action;
        appelerEssai(s, chemin, r);
        // This call both answers whether the request wrote and clears the log for the next one.
        if (!ecritsEssai(s).isEmpty()) {
          ecritures.append({chemin, action, forme});
          cheminsQuiEcrivent.insert(chemin);
        }
      }
  }
  // The routes the expenses, cash supplies and sectors write through are among those walked.
  for (const char* c : {"/meruva/mob/sync_depenses.php", "/meruva/mob/api_depenses.php",
                        "/meruva/mob/sync_approvisionner_caisse.php",
                        "/meruva/mob/api_approvision_caisse.php", "/meruva/mob/sync_solde_caisse.php"})
    EXPECT_TRUE(cheminsQuiEcrivent.contains(QString::fromLatin1(c))) << c;
  ASSERT_GT(cheminsQuiEcrivent.size(), 40);

  // One way to spoil a sound request: changer edits firm A's valid row in place before the request
  // is built around it.
  struct Faute {
    const char* nom;
    std::function<void(QJsonObject&)> changer;
    // Puts firm B's branch in the session fields too. Session values win over the row's in
    // requeteEssai, so changing the row alone would leave firm A's branch in the plain form.
    bool brancheDeB = false;
    bool dansLesLignes = false;  // only rows carry it: the plain form's firm is the session's
  };
  // The returned function keeps its own copy of the value, because it is called after this
  // lambda's argument is gone. It spoils all four amount fields at once, whichever of them a route
  // reads.
  const auto montants = [](const QJsonValue& v) {
    return [v](QJsonObject& l) {
      for (const char* c : {"montant", "qte", "pv", "pa"}) l.insert(QLatin1String(c), v);
    };
  };
  // The senseless amounts are JSON strings because JSON has no number for nan or infinity. The
  // negative case touches montant alone: a negative qte is legitimate, as the table of cases in
  // the next test shows.
  const Faute fautes[] = {
      {"nan", montants(QStringLiteral("nan"))},
      {"abc", montants(QStringLiteral("abc"))},
      {"inf", montants(QStringLiteral("inf"))},
      {"1e400", montants(QStringLiteral("1e400"))},
      {"négatif", [](QJsonObject& l) { l.insert(QStringLiteral("montant"), -1000); }},
      {"succursale de B",
       [&b](QJsonObject& l) {
         l.insert(QStringLiteral("id_suc"), b.suc);
         l.insert(QStringLiteral("idsuc"), b.suc);
       },
       true},
      {"firme B dans la ligne", [&b](QJsonObject& l) { l.insert(QStringLiteral("idm"), b.idm); }, false,
       true},
  };
  QStringList echecs;
  for (const Faute& f : fautes) {
    QJsonObject ligne = ligneEssai(a, false);
    f.changer(ligne);
    // The firm and email stay firm A's, so in the branch case the branch is the only thing wrong
    // with the sender.
    const FirmeEssai expediteur{a.idm, f.brancheDeB ? b.suc : a.suc, a.email};
    RequeteHttp r;
    for (qsizetype i = 0; i < ecritures.size(); ++i) {
      const Ecriture& e = ecritures.at(i);
      // In the plain form idm comes from the session, which is firm A's here, so the request would
      // be sound and its refusal could not be expected.
      if (f.dansLesLignes && e.forme == FormeEssai::Simples) continue;
      // When the plain entries were skipped, the first one kept follows an entry of another form,
      // so the comparison still makes it build its request.
      if (r.champs.isEmpty() || i == 0 || ecritures.at(i - 1).forme != e.forme)
        r = requeteEssai(expediteur, ligne, e.forme);
      r.champs[0].second = e.action;
      // Starts empty for each request. A throw therefore leaves no status and is recorded as a
      // failure, whereas the previous test accepts it as a refusal.
      QJsonObject rep;
      try {
        rep = reponseEssaiJson(s.appeler(e.chemin, r));
      } catch (...) {
      }
      const QStringList tables = ecritsEssai(s);
      // Three things are required together: no table written, a status of "error", and a message
      // that is not empty. A refusal that wrote something first fails, and so does one that gives
      // no reason.
      if (!tables.isEmpty() || rep.value(QStringLiteral("status")) != QStringLiteral("error") ||
          rep.value(QStringLiteral("message")).toString().isEmpty())
        echecs << QStringLiteral("%1 « %2 » (forme %3, %4) : %5 ; écrit : %6")
                      .arg(e.chemin, e.action)
                      .arg(int(e.forme))
                      .arg(QString::fromUtf8(f.nom),
                           QString::fromUtf8(QJsonDocument(rep).toJson(QJsonDocument::Compact)).left(120),
                           tables.join(QStringLiteral(", ")));
    }
  }
  // The count covers all failures, but only the first 60 are printed, to keep the output readable
  // when one fault breaks many routes.
  EXPECT_TRUE(echecs.isEmpty()) << echecs.size() << " requêtes gardées ou sans motif :\n"
                                << echecs.mid(0, 60).join(QLatin1Char('\n')).toStdString();
}

// The door reads every value a request carries by its name, in plain fields, in the rows a field holds
// and in a JSON body: an amount that is no number is refused, a text that is no amount is left alone.
TEST(PorteEssai, LesValeursSontLuesParLeurNomOuQuIlsSoient) {
  // Stands for the lookup of another firm's branch: "SB" is foreign and any other value is not, so
  // the check runs without a database.
  const auto brancheDeB = [](const QString& branche) { return branche == QLatin1String("SB"); };
  // Each case is one field sent beside idm "A". Longer names such as montant_tranche or new_qte
  // are expected to count as amounts, while tva and status accept words. A field holding JSON is
  // searched inside, so a row's idm "B" clashes with the sender's "A", and "[oups", which only
  // looks like a list, passes as plain text.
  struct Cas {
    const char* nom;
    const char* valeur;
    const char* motif;  // empty: served
  } const cas[] = {
      {"montant", "12.50", ""},
      {"montant", "12,50", ""},  // a decimal comma is read
      {"montant", "1,2,5", "montant : valeur non numérique (1,2,5)"},
      {"montant_tranche", "abc", "montant_tranche : valeur non numérique (abc)"},
      {"prix_carte", "-5", "prix_carte : valeur négative (-5)"},
      {"new_qte", "inf", "new_qte : valeur hors bornes (inf)"},
      {"garantie_initiale", "1e400", "garantie_initiale : valeur non numérique (1e400)"},
      {"montant", "", ""},
      {"qte", "-3", ""},  // a stock movement goes both ways
      {"tva", "oui", ""},
      {"status", "actif", ""},
      {"id_chambre", "CH-1", ""},
      {"id_suc", "SB", "Ligne d'une autre succursale"},
      {"id_suc", "SA", ""},
      {"depenses", R"([{"montant":"nan"}])", "montant : valeur hors bornes (nan)"},
      {"depenses", R"([{"idm":"B","montant":5}])", "Ligne d'une autre entreprise"},
      {"depenses", R"([{"idm":"A","idsuc":"SB"}])", "Ligne d'une autre succursale"},
      {"depenses", R"([{"idm":"A","montant":5,"libelle":"abc"}])", ""},
      {"libelle", "[oups", ""},
  };
  for (const Cas& c : cas) {
    RequeteHttp r;
    r.champs = {{QStringLiteral("idm"), QStringLiteral("A")},
                {QString::fromLatin1(c.nom), QString::fromUtf8(c.valeur)}};
    EXPECT_EQ(garde_entreprise_essai::refusRequete(r, false, brancheDeB), QString::fromUtf8(c.motif))
        << c.nom << " = " << c.valeur;
  }
  // Here there are no form fields at all: both the firm and the faulty amount, nested in a list,
  // come from the JSON body.
  RequeteHttp corps;
  corps.corps = R"({"idm":"A","lignes":[{"pv":"abc"}]})";
  EXPECT_EQ(garde_entreprise_essai::refusRequete(corps, false, brancheDeB),
            "pv : valeur non numérique (abc)");
  // A route that answers for each row keeps its rows; its plain fields are still the door's.
  RequeteHttp lot;
  // The three checks build on each other. Passing true leaves the rows in data to the route, so
  // the first refusal comes from the plain id_suc. That field has to be last, since removeLast()
  // takes it off next.
  lot.champs = {{QStringLiteral("idm"), QStringLiteral("A")},
                {QStringLiteral("data"), QStringLiteral(R"([{"pv":"abc"}])")},
                {QStringLiteral("id_suc"), QStringLiteral("SB")}};
  EXPECT_EQ(garde_entreprise_essai::refusRequete(lot, true, brancheDeB), "Ligne d'une autre succursale");
  // Only the bad pv inside the row remains, and it goes through; the plain qte added afterwards is
  // refused again.
  lot.champs.removeLast();
  EXPECT_EQ(garde_entreprise_essai::refusRequete(lot, true, brancheDeB), "");
  lot.champs.append({QStringLiteral("qte"), QStringLiteral("beaucoup")});
  EXPECT_EQ(garde_entreprise_essai::refusRequete(lot, true, brancheDeB),
            "qte : valeur non numérique (beaucoup)");
}

// Unlike requeteEssai, this sends exactly the fields given, in order, so a field left out is
// really absent from the request.
RequeteHttp champsEssai(std::initializer_list<QPair<QString, QString>> champs) {
  RequeteHttp r;
  for (const auto& c : champs) r.champs.append(c);
  return r;
}

// The query must name its column v. Without a matching row the result is a null string, which
// cannot equal the non-empty texts the tests expect, so a deleted row shows up as a failure.
QString champEssai(ServeurEssai& s, const QString& sql, const QVariantList& args) {
  return s.avecBase([&](ConnexionSqlite& b) {
    const Rows l = b.rawQuery(sql, args);
    return l.isEmpty() ? QString() : l.first().value(QStringLiteral("v")).toString();
  });
}

// The routes seen overwriting or deleting another firm's money rows: firm B's post leaves firm A's row
// as it was and is refused.
TEST_F(EssaiExpediteur, LesRoutesDArgentNeTouchentPasLaLigneDUneAutreEntreprise) {
  ServeurEssai& s = serveurEssai();
  const FirmeEssai a = creerFirmeEssai(s, QStringLiteral("a@firme-a.cd"), QStringLiteral("Firme A"));
  const FirmeEssai b = creerFirmeEssai(s, QStringLiteral("b@firme-b.cd"), QStringLiteral("Firme B"));
  // Builds a list of one row as JSON text. The same wording goes under motif and libelle, because
  // the final checks read the expense by motif and the cash supply by libelle.
  const auto ligne = [](const FirmeEssai& f, const QString& iu, const QString& motif, double montant) {
    return QString::fromUtf8(
        QJsonDocument(QJsonArray{QJsonObject{{QStringLiteral("iu"), iu},
                                             {QStringLiteral("idm"), f.idm},
                                             {QStringLiteral("id_suc"), f.suc},
                                             {QStringLiteral("motif"), motif},
                                             {QStringLiteral("libelle"), motif},
                                             {QStringLiteral("devise"), QStringLiteral("USD")},
                                             {QStringLiteral("status"), QStringLiteral("0")},
                                             {QStringLiteral("montant"), montant}}})
            .toJson(QJsonDocument::Compact));
  };
  // Adds the sender's firm and branch after the given fields. They are independent of the firm
  // written in the rows, which is how firm B can post a row that claims to be firm A's.
  const auto idmEt = [](const FirmeEssai& f, std::initializer_list<QPair<QString, QString>> champs) {
    RequeteHttp r = champsEssai(champs);
    r.champs.append({QStringLiteral("idm"), f.idm});
    r.champs.append({QStringLiteral("id_suc"), f.suc});
    return r;
  };
  // Both of firm A's rows must be stored before the rest means anything, so a failure here ends
  // the test.
  ASSERT_EQ(
      reponseEssaiJson(s.appeler(QStringLiteral("/meruva/mob/sync_depenses.php"),
                                 idmEt(a, {{QStringLiteral("depenses"),
                                            ligne(a, QStringLiteral("D-1"), QStringLiteral("Loyer"), 500)}})))
          .value(QStringLiteral("status")),
      QStringLiteral("success"));
  ASSERT_EQ(reponseEssaiJson(
                s.appeler(QStringLiteral("/meruva/mob/sync_approvisionner_caisse.php"),
                          idmEt(a, {{QStringLiteral("approvisionnements"),
                                     ligne(a, QStringLiteral("E-1"), QStringLiteral("Apport"), 1000)}})))
                .value(QStringLiteral("status")),
            QStringLiteral("success"));
  // The id the online list gives the pushed expense.
  const QString depense = QString::number(s.avecBase([&](ConnexionSqlite& b) {
    // The row is pushed under its iu, but the update and delete requests below name it by a
    // numeric id, which has to be looked up first.
    return lignes_poussees_essai::idEnLigneDe(b, QStringLiteral("depenses_essai"), a.idm,
                                              QStringLiteral("D-1"))
        .value_or(0);
  }));
  const QString entree = QString::number(s.avecBase([&](ConnexionSqlite& b) {
    return lignes_poussees_essai::idEnLigneDe(b, QStringLiteral("approvision_essai"), a.idm,
                                              QStringLiteral("E-1"))
        .value_or(0);
  }));

  struct Cas {
    const char* chemin;
    RequeteHttp requete;
  };
  // The two sync cases reuse firm A's iu with other values, and the two after them aim at firm A's
  // ids while signed in as firm B. In the last case mid(1).chopped(1) strips the brackets, turning
  // "[{...}]" into the single object "{...}".
  const Cas cas[] = {
      {"/meruva/mob/sync_depenses.php",
       idmEt(b, {{QStringLiteral("depenses"),
                  ligne(a, QStringLiteral("D-1"), QStringLiteral("PIRATE"), 0.01)}})},
      {"/meruva/mob/sync_approvisionner_caisse.php",
       idmEt(b, {{QStringLiteral("approvisionnements"),
                  ligne(a, QStringLiteral("E-1"), QStringLiteral("PIRATE"), -1000)}})},
      {"/meruva/mob/api_depenses.php", idmEt(b, {{QStringLiteral("action"), QStringLiteral("update_status")},
                                                 {QStringLiteral("id"), depense},
                                                 {QStringLiteral("status"), QStringLiteral("1")}})},
      {"/meruva/mob/api_approvision_caisse.php",
       idmEt(b, {{QStringLiteral("action"), QStringLiteral("delete_approvision")},
                 {QStringLiteral("id"), entree}})},
      // Without a firm of its own the sender names nobody's row.
      {"/meruva/mob/api_depenses.php",
       champsEssai({{QStringLiteral("action"), QStringLiteral("update_status")},
                    {QStringLiteral("id"), depense},
                    {QStringLiteral("status"), QStringLiteral("1")}})},
      {"/meruva/mob/api_approvision_caisse.php",
       champsEssai({{QStringLiteral("action"), QStringLiteral("add_approvision")},
                    {QStringLiteral("data"),
                     ligne(a, QStringLiteral("E-1"), QStringLiteral("PIRATE"), 1).mid(1).chopped(1)}})},
  };
  // Every case runs before the rows are inspected, so the checks below cover the combined effect
  // of all six requests.
  for (const Cas& c : cas) {
    const QJsonObject rep = reponseEssaiJson(s.appeler(QString::fromLatin1(c.chemin), c.requete));
    EXPECT_EQ(rep.value(QStringLiteral("status")).toString(), QStringLiteral("error")) << c.chemin;
  }
  // Three stored values are joined into one text, so a change to any of them shows: an accepted
  // status update alone would give "Loyer 500 1". A missing value makes the SQL concatenation
  // NULL, which fails as well.
  EXPECT_EQ(
      champEssai(s,
                 QStringLiteral("SELECT json_extract(donnees, '$.motif') || ' ' || json_extract(donnees, "
                                "'$.montant') || ' ' || json_extract(donnees, '$.status') AS v FROM "
                                "auto_sync_lignes WHERE tbl = 'depenses' AND idm = ?"),
                 {a.idm}),
      QStringLiteral("Loyer 500 0"));
  EXPECT_EQ(
      champEssai(s,
                 QStringLiteral("SELECT json_extract(donnees, '$.libelle') || ' ' || json_extract(donnees, "
                                "'$.montant') || ' ' || json_extract(donnees, '$.status') AS v FROM "
                                "auto_sync_lignes WHERE tbl = 'approvisionner_caisse' AND idm = ?"),
                 {a.idm}),
      QStringLiteral("Apport 1000 0"));
  // Counts the expenses of all firms, so a copy of the row filed under firm B would also be
  // caught.
  EXPECT_EQ(
      champEssai(s, QStringLiteral("SELECT COUNT(*) AS v FROM auto_sync_lignes WHERE tbl = 'depenses'"), {}),
      QStringLiteral("1"));
}

// The push files a row under its sender: a row whose own text names another firm, or a branch of
// another firm, is refused with its reason; the sender's own rows beside it are kept.
TEST_F(EssaiExpediteur, LEnvoiRefuseUneLigneQuiNommeUneAutreEntreprise) {
  ServeurEssai& s = serveurEssai();
  const FirmeEssai a = creerFirmeEssai(s, QStringLiteral("a@firme-a.cd"), QStringLiteral("Firme A"));
  const FirmeEssai b = creerFirmeEssai(s, QStringLiteral("b@firme-b.cd"), QStringLiteral("Firme B"));
  // Firm B sends four rows: the first names firm A, the second names firm B but firm A's branch,
  // the third is wholly firm B's, and the fourth names no firm. Only the first two are to be
  // refused.
  const QJsonArray lot{QJsonObject{{QStringLiteral("_lid"), 1},
                                   {QStringLiteral("iu"), QStringLiteral("V-1")},
                                   {QStringLiteral("idm"), a.idm},
                                   {QStringLiteral("montant"), 5}},
                       QJsonObject{{QStringLiteral("_lid"), 2},
                                   {QStringLiteral("iu"), QStringLiteral("V-2")},
                                   {QStringLiteral("idm"), b.idm},
                                   {QStringLiteral("id_suc"), a.suc},
                                   {QStringLiteral("montant"), 5}},
                       QJsonObject{{QStringLiteral("_lid"), 3},
                                   {QStringLiteral("iu"), QStringLiteral("V-3")},
                                   {QStringLiteral("idm"), b.idm},
                                   {QStringLiteral("id_suc"), b.suc},
                                   {QStringLiteral("montant"), 5}},
                       QJsonObject{{QStringLiteral("_lid"), 4},
                                   {QStringLiteral("iu"), QStringLiteral("V-4")},
                                   {QStringLiteral("montant"), 5}}};
  const QJsonObject rep = reponseEssaiJson(s.appeler(
      QStringLiteral("/meruva/mob/api_auto_sync.php"),
      champsEssai(
          {{QStringLiteral("action"), QStringLiteral("sync_depenses")},
           {QStringLiteral("idm"), b.idm},
           {QStringLiteral("id_suc"), b.suc},
           {QStringLiteral("data"), QString::fromUtf8(QJsonDocument(lot).toJson(QJsonDocument::Compact))}})));
  // The answer names rows by their _lid. Row 4 is accepted because a row that names no firm
  // contradicts nothing, and two bad rows do not sink the batch.
  EXPECT_EQ(rep.value(QStringLiteral("acked")).toArray(), (QJsonArray{3, 4}));
  QStringList raisons;
  // A missing list reads as an empty array, so the comparison below fails cleanly. Each refusal
  // becomes "_lid reason", which checks that the right reason goes with the right row.
  for (const QJsonValue& v : rep.value(QStringLiteral("rejected")).toArray())
    raisons << QStringLiteral("%1 %2")
                   .arg(v[QStringLiteral("_lid")].toInt())
                   .arg(v[QStringLiteral("reason")].toString());
  EXPECT_EQ(raisons, (QStringList{QStringLiteral("1 Ligne d'une autre entreprise"),
                                  QStringLiteral("2 Ligne d'une autre succursale")}));
}

}  // namespace
