// What happens to a closed sale later (a line taken back, credit written off, a deposit withdrawn, an
// invoice moved to another day) is the writer's: it passes the owners' check of every table and changes
// only the lines it names.
#include <gtest/gtest.h>

#include <functional>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/proprietaires.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "vente/ecriture_vente.h"

namespace {

// Each test starts from the same nine sale lines and two payments, unmarked (etat "ok"), with the
// owners' check switched on once they are laid. The tests then change them through the writer
// inside a transaction and read the tables back. Rows are named by iu, a short key such as "L1",
// which also gives the order of the lists compared.
class ChangementsDeVente : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    db = ouvrirBaseAu(QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
    const proprietaires::PorteeEssai essai;
    // iu, invoice, barcode, client, nature, status
    const QList<QStringList> lignes{
        {"L1", "F1", "B1", "Kabila", "Produit", "5"},     {"L2", "F1", "B2", "Kabila", "Produit", "5"},
        {"L3", "F2", "B1", "Kabila", "Produit", "5"},     {"L4", "F1", "B1", "Kabila", "Produit", "0"},
        {"L5", "F3", "B1", "Mwana", "Produit", "5"},      {"L6", "F1", "B1", "Kabila", "Produit", "3"},
        {"A1", "R1", "", "Kabila", "ACOMPTE HOTEL", "0"}, {"A2", "R1", "", "Kabila", "Service", "0"},
        {"A3", "R1", "", "Kabila", "ACOMPTE HOTEL", "1"}};
    for (const QStringList& l : lignes)
      semis(db).insert(QStringLiteral("ventes"), {{"iu", l[0]},
                                                  {"facture", l[1]},
                                                  {"barcode", l[2]},
                                                  {"client", l[3]},
                                                  {"nature", l[4]},
                                                  {"status", l[5]},
                                                  {"idm", "M1"},
                                                  {"id_suc", "S1"},
                                                  {"date_operation", "2026-05-01"},
                                                  {"etat", "ok"}});
    // Two payments of the same invoice that differ in key and status only: J1 is live at 0, J2 is
    // at 1. Moving the invoice must take the first and leave the second.
    db->insert(
        QStringLiteral("journaliers"),
        {{"iu", "J1"}, {"facture", "F1"}, {"status", "0"}, {"etat", "ok"}, {"idm", "M1"}, {"id_suc", "S1"}});
    db->insert(
        QStringLiteral("journaliers"),
        {{"iu", "J2"}, {"facture", "F1"}, {"status", "1"}, {"etat", "ok"}, {"idm", "M1"}, {"id_suc", "S1"}});
    // Switched on only after the rows above are in. From here on a plain insert can be refused, as
    // the last test shows with a client.
    proprietaires::exigerToutes(true);
  }
  void TearDown() override {
    // The setting is not a member of the fixture and would outlive it, so it is put back before
    // the rest is torn down.
    proprietaires::exigerToutes(false);
    TestDonnees::TearDown();
  }

  // Each line's status, and which of them are marked to send, in key order ("L1:1*": changed).
  QStringList etats(const QString& table = QStringLiteral("ventes")) {
    QStringList s;
    for (const Row& r : db->rawQuery(
             QStringLiteral("SELECT iu, status, etat, date_operation FROM %1 ORDER BY iu").arg(table)))
      s << r.value("iu").toString() + QLatin1Char(':') + r.value("status").toString() +
               (r.value("etat").toString() == QLatin1String("no") ? QStringLiteral("*") : QString());
    return s;
  }
  // A row that does not exist gives an empty string, because value() falls back to a default. The
  // column and table names are put into the text of the query, since a placeholder can stand only
  // for a value; the key is bound.
  QString colonne(const QString& iu, const char* c, const QString& table = QStringLiteral("ventes")) {
    return db
        ->rawQuery(QStringLiteral("SELECT %1 AS v FROM %2 WHERE iu = ?").arg(QLatin1String(c), table), {iu})
        .value(0)
        .value("v")
        .toString();
  }

  Executor* db = nullptr;
};

// Runs each change in its own transaction and compares the whole table with what is expected, not
// just the lines named, so that a change reaching too far shows up.
TEST_F(ChangementsDeVente, ChacunNeChangeQueLesLignesQuIlNomme) {
  struct Cas {
    const char* nom;
    std::function<void(Executor&)> changer;
    QStringList attendu;
  };
  // The lines as SetUp lays them, in key order. No star, since none is marked to send.
  const QStringList avant{"A1:0", "A2:0", "A3:1", "L1:5", "L2:5", "L3:5", "L4:0", "L5:5", "L6:3"};
  // Starts from avant and swaps in the entries with the same key, the part before the colon:
  // sauf({"L4:1*"}) turns "L4:0" into "L4:1*" and leaves the other eight as they were.
  const auto sauf = [&](const QStringList& changes) {
    QStringList l = avant;
    for (const QString& c : changes)
      for (QString& x : l)
        if (x.section(':', 0, 0) == c.section(':', 0, 0)) x = c;
    return l;
  };
  // The seeded lines include near misses for each change. For the credit of article B1 on F1 only
  // L1 fits: L2 has another article, L3 another invoice, L4 is at status 0 and L6 at 3. For the
  // debts of Kabila, L5 belongs to another client. For the deposits of R1, A2 has another nature
  // and A3 is already at 1.
  const QList<Cas> cas{
      {"une ligne reprise",
       [](Executor& t) {
         // The writer takes the id of the row and not its iu, so the id is looked up first, in the
         // same transaction.
         ecritureVente::supprimerLigne(
             t, t.rawQuery("SELECT id FROM ventes WHERE iu = 'L4'").first().value("id"), "Ana",
             "2026-05-04 à 09:00");
       },
       sauf({"L4:1*"})},
      {"les lignes à crédit d'un article d'une facture",
       [](Executor& t) { EXPECT_EQ(ecritureVente::supprimerLignesACredit(t, "M1", "S1", "F1", "B1"), 1); },
       sauf({"L1:1*"})},
      {"les dettes d'un client soldées", [](Executor& t) { ecritureVente::solderCredits(t, "M1", "Kabila"); },
       sauf({"L1:0*", "L2:0*", "L3:0*"})},
      {"les acomptes payés d'une réservation retirés",
       [](Executor& t) { ecritureVente::retirerLignesPayees(t, "M1", "R1", "ACOMPTE HOTEL"); },
       sauf({"A1:1*"})},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_NO_THROW(DatabaseService::instance().transaction([&](Executor& t) { c.changer(t); }));
    EXPECT_EQ(etats(), c.attendu);
    // The owners' check is still on, so the lines are put back by hand under a test scope like the
    // one in SetUp.
    const proprietaires::PorteeEssai essai;
    // Each case has to start from avant again. "L4:0" is cut at the colon into status "0" for the
    // key "L4", and etat goes back to "ok" to remove the star. Other columns a change may have
    // filled are not restored; etats() does not show them.
    for (const QString& l : avant)
      semis(db).rawUpdate(QStringLiteral("UPDATE ventes SET status = ?, etat = 'ok' WHERE iu = ?"),
                          {l.section(':', 1), l.section(':', 0, 0)});
  }
}

TEST_F(ChangementsDeVente, UneLigneRepriseDeuxFoisGardeSonPremierAuteur) {
  const QVariant id = db->rawQuery("SELECT id FROM ventes WHERE iu = 'L4'").first().value("id");
  // The transaction hands back what its function returns, so the answer checked here is the
  // writer's own.
  EXPECT_TRUE(DatabaseService::instance().transaction(
      [&](Executor& t) { return ecritureVente::supprimerLigne(t, id, "Ana", "2026-05-04 à 09:00"); }));
  // The line is already taken back: the second call must answer false and leave the first name and
  // time in place, which the two checks below read.
  EXPECT_FALSE(DatabaseService::instance().transaction(
      [&](Executor& t) { return ecritureVente::supprimerLigne(t, id, "Bob", "2026-05-04 à 10:00"); }));
  EXPECT_EQ(colonne("L4", "delete_user"), QStringLiteral("Ana"));
  EXPECT_EQ(colonne("L4", "delete_time"), QStringLiteral("2026-05-04 à 09:00"));
}

TEST_F(ChangementsDeVente, UneFactureRedateeEmporteSesPaiementsVivants) {
  DatabaseService::instance().transaction(
      [&](Executor& t) { ecritureVente::redaterFacture(t, "M1", "S1", "F1", "2026-04-30"); });
  // Its live and credit lines move; the open basket and other invoices stay.
  for (const char* iu : {"L1", "L2", "L4"}) {
    // The month and the year are columns of their own and must follow the date: "2026-04-30" gives
    // "04" and "2026".
    EXPECT_EQ(colonne(iu, "date_operation"), "2026-04-30") << iu;
    EXPECT_EQ(colonne(iu, "mois"), "04") << iu;
    EXPECT_EQ(colonne(iu, "annee"), "2026") << iu;
  }
  for (const char* iu : {"L3", "L6"}) EXPECT_EQ(colonne(iu, "date_operation"), "2026-05-01") << iu;
  EXPECT_EQ(colonne("J1", "date_operation", "journaliers"), "2026-04-30");
  // J2 was laid without a date, so the check is only that it did not receive the new one. Its
  // missing star, below, shows that it was not marked to send either.
  EXPECT_NE(colonne("J2", "date_operation", "journaliers"), "2026-04-30");
  EXPECT_EQ(etats("journaliers"), (QStringList{"J1:0*", "J2:1"}));
}

TEST_F(ChangementsDeVente, UnVersementEtUneFicheSEcriventSousLeCrible) {
  PreferencesVente p;
  p.email = "ana@essai";
  p.nom = "Ana";
  p.idm = "M1";
  p.idSuc = "S1";
  SaisieVente s;
  s.client = "Kabila";
  s.modePaiement = "Mobile";
  MontantsVente m;
  m.devise = "FC";
  m.recu = 1500.5;
  DatabaseService::instance().transaction([&](Executor& t) {
    // "JCR1" here and "C1" below become the iu of the new rows, by which they are read back.
    ecritureVente::ecrireVersement(t, p, s, m, "2026-05-04", "F1", "JCR1");
    ecritureVente::inscrireClient(t, "Mwana", "M1", "S1", "C1", {{"tel", "0990"}});
  });
  // Should the row be missing, value(0) gives an empty one, and the comparison fails with readable
  // texts. The user is written twice: the email in iduser, the name in user. The new payment is
  // live, status "0", and marked to send, etat "no".
  const Row v = db->rawQuery("SELECT * FROM journaliers WHERE iu = 'JCR1'").value(0);
  EXPECT_EQ(
      QStringList(
          {v.value("client").toString(), v.value("facture").toString(), v.value("mode_paiement").toString(),
           v.value("iduser").toString(), v.value("user").toString(), v.value("devise").toString(),
           v.value("date_operation").toString(), v.value("status").toString(), v.value("etat").toString()}),
      QStringList({"Kabila", "F1", "Mobile", "ana@essai", "Ana", "FC", "2026-05-04", "0", "no"}));
  EXPECT_DOUBLE_EQ(v.value("montant").toDouble(), 1500.5);
  // The phone number comes from the list of extra columns passed to inscrireClient; the firm and
  // branch come from its own arguments.
  const Row c = db->rawQuery("SELECT * FROM clients WHERE iu = 'C1'").value(0);
  EXPECT_EQ(QStringList({c.value("client").toString(), c.value("tel").toString(), c.value("idm").toString(),
                         c.value("id_suc").toString(), c.value("status").toString()}),
            QStringList({"Mwana", "0990", "M1", "S1", "0"}));
  // Written by hand, the same rows are refused.
  EXPECT_THROW(db->insert(QStringLiteral("clients"), {{"client", "Bis"}, {"iu", "C2"}}), ErreurMeruva);
}

}  // namespace
