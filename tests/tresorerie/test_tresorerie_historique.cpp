/*
 * Checks the two reads of the treasury ledger, the history list and the period statement, both
 * from the local database and through the test server. Rows are placed directly in the table with
 * poser, so dates, branches, statuses and even stored types are under the test's control. Expected
 * results are worked out from those rows: the order and limit of the history, and for a statement
 * the opening before the period, the movements within it and the closing. The formatting helpers
 * that turn a statement into table lines and currency totals are checked as well.
 */
#include "core/connexion_sqlite.h"
#include "core/montants.h"
#include "support/semis_essai.h"
#include "tresorerie/releve_tresorerie.h"
#include "tresorerie_fixture.h"

namespace {

using TS = TresorerieService;

// Movements written straight into the ledger, with the fields the history and the statement read.
class TresoHistorique : public TresoTest {
 protected:
  // One movement to write, filled by position. Fields left out take the defaults below: a live row
  // of branch S1, at 10:00, of type APPORT.
  struct M {
    QString compte, devise, sens;
    double montant;
    QString date, heure = QStringLiteral("10:00:00"), libelle = {}, status = QStringLiteral("0"),
                  idSuc = QStringLiteral("S1"), type = QStringLiteral("APPORT"), contrepartie = {};
  };
  static void poser(const M& m) {
    // The counter is static and so runs on across tests, giving every row of the process its own
    // iu: H1, H2 and so on.
    static int n = 0;
    semis(base()).insert(QStringLiteral("mouvements_tresorerie"),
                         {{QStringLiteral("iu"), QStringLiteral("H%1").arg(++n)},
                          {QStringLiteral("compte_iu"), m.compte},
                          {QStringLiteral("compte_nom"), m.compte + QStringLiteral(" nom")},
                          {QStringLiteral("devise"), m.devise},
                          {QStringLiteral("sens"), m.sens},
                          {QStringLiteral("montant"), m.montant},
                          {QStringLiteral("type"), m.type},
                          {QStringLiteral("libelle"), m.libelle},
                          {QStringLiteral("contrepartie_nom"), m.contrepartie},
                          {QStringLiteral("date_operation"), m.date},
                          {QStringLiteral("heure"), m.heure},
                          {QStringLiteral("status"), m.status},
                          {QStringLiteral("idm"), QStringLiteral("M1")},
                          {QStringLiteral("id_suc"), m.idSuc}});
  }
  // The labels identify the rows, so comparing this list checks both which rows came back and in
  // what order.
  static QStringList libelles(const Rows& r) {
    QStringList l;
    for (const Row& m : r) l << m.value(QStringLiteral("libelle")).toString();
    return l;
  }
};

// The history returns the 300 most recent live rows. Of 303 live ones, the two of 2025 come first,
// followed by the 298 rows from J300 down to J3; J2, J1 and J0 fall off the end.
TEST_F(TresoHistorique, LesTroisCentsPlusRecentsDansLOrdre) {
  // 301 live rows on distinct days, then two rows sharing a moment: the larger id first.
  for (int i = 0; i < 301; ++i)
    poser({QStringLiteral("A"), QStringLiteral("FC"), QStringLiteral("entree"), 1,
           QDate(2023, 1, 1).addDays(i).toString(Qt::ISODate), QStringLiteral("08:00:00"),
           QStringLiteral("J%1").arg(i)});
  poser({QStringLiteral("A"), QStringLiteral("FC"), QStringLiteral("entree"), 1, QStringLiteral("2025-01-01"),
         QStringLiteral("09:00:00"), QStringLiteral("premier")});
  poser({QStringLiteral("A"), QStringLiteral("FC"), QStringLiteral("entree"), 1, QStringLiteral("2025-01-01"),
         QStringLiteral("09:00:00"), QStringLiteral("second")});
  // Cancelled, and dated later than all others: if status were ignored it would head the list. The
  // explicit {} gives an empty hour, not the default 10:00:00.
  poser({QStringLiteral("A"),
         QStringLiteral("FC"),
         QStringLiteral("entree"),
         1,
         QStringLiteral("2026-01-01"),
         {},
         QStringLiteral("annulé"),
         QStringLiteral("1")});
  const Rows r = attendre(TS::historique({}, {}, {}));
  ASSERT_EQ(r.size(), 300);
  EXPECT_EQ(libelles(r).mid(0, 3), (QStringList{"second", "premier", "J300"}));
  EXPECT_EQ(r.last().value(QStringLiteral("libelle")), QStringLiteral("J3"));
}

// Each filter is tried alone on three rows, and results are expected newest first. The search
// ignores case and surrounding blanks, and looks in the label, the counterpart's name and the
// currency.
TEST_F(TresoHistorique, FiltresDeCompteDeSuccursaleEtDeRecherche) {
  poser({"A", "FC", "entree", 1, "2024-01-01", "10:00:00", "Loyer", "0", "S1"});
  poser({"A", "USD", "sortie", 1, "2024-01-02", "10:00:00", "Frais", "0", "S2"});
  poser(
      {"B", "FC", "entree", 1, "2024-01-03", "10:00:00", "Autre", "0", "S1", "TRANSFERT_IN", "Coffre loyer"});
  // An empty field means that filter is not applied.
  struct Cas {
    const char* nom;
    QString compte, suc, recherche;
    QStringList attendus;
  };
  // " LOYER " finds one row by its label and another by its counterpart "Coffre loyer". Blanks
  // alone amount to no search and return everything.
  const Cas cas[] = {{"tout", {}, {}, {}, {"Autre", "Frais", "Loyer"}},
                     {"un compte", "A", {}, {}, {"Frais", "Loyer"}},
                     {"une succursale", {}, "S1", {}, {"Autre", "Loyer"}},
                     {"recherche sans casse, contrepartie comprise", {}, {}, " LOYER ", {"Autre", "Loyer"}},
                     {"devise", {}, {}, "usd", {"Frais"}},
                     {"des blancs seulement", {}, {}, "   ", {"Autre", "Frais", "Loyer"}}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(libelles(attendre(TS::historique(c.compte, c.suc, c.recherche))), c.attendus);
  }
}

// The lookup ignores case, as "retrait" shows. A type it does not know comes back unchanged, and
// an empty one stays empty.
TEST_F(TresoHistorique, LibellesDesTypes) {
  const std::pair<const char*, const char*> cas[] = {{"APPORT", "Apport de fonds"},
                                                     {"retrait", "Retrait de fonds"},
                                                     {"TRANSFERT_OUT", "Transfert (sortie)"},
                                                     {"TRANSFERT_IN", "Transfert (entree)"},
                                                     {"DOTATION_CAISSE", "Dotation a une caisse"},
                                                     {"RETOUR_CAISSE", "Retour d'une caisse"},
                                                     {"DEPENSE", "Depense"},
                                                     {"AJUSTEMENT", "Ajustement"},
                                                     {"bonus", "bonus"},
                                                     {"", ""}};
  for (const auto& [type, libelle] : cas)
    EXPECT_EQ(TS::typeFr(QString::fromUtf8(type)), QString::fromUtf8(libelle));
}

// Online, the search text is sent with its blanks, where the local read trims it; the server does
// the matching.
TEST_F(TresoHistorique, HistoriqueEnLigneEnvoieLaRechercheTelleQuelle) {
  enLigne(true);
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    // Written into the server's own table, since the online read must not depend on local rows.
    b.execute(
        QStringLiteral("INSERT INTO tresorerie_mouvements_essai (idm, iu, compte_iu, devise, sens, montant, "
                       "date_operation, heure, libelle, id_suc, status) VALUES ('M1', 'X1', 'A', 'FC', "
                       "'entree', 5, '2024-01-01', '10:00:00', 'Vente', 'S1', '0')"));
  });
  const Rows r =
      attendre(TS::historique(QStringLiteral("A"), QStringLiteral("S1"), QStringLiteral(" vente ")));
  ASSERT_EQ(r.size(), 1);
  EXPECT_EQ(r.first().value(QStringLiteral("libelle")), QStringLiteral("Vente"));
  const RequeteHttp q = serveurEssai().requetesRecues(kCheminTresoEssai).last();
  EXPECT_EQ(q.valeur(QStringLiteral("action")), QStringLiteral("historique"));
  EXPECT_EQ(q.valeur(QStringLiteral("recherche")), QStringLiteral(" vente "));
  EXPECT_EQ(q.valeur(QStringLiteral("compte_iu")), QStringLiteral("A"));
  EXPECT_EQ(q.valeur(QStringLiteral("id_suc")), QStringLiteral("S1"));
  // The same limit of 300 as the local read, passed on so that both modes return as many rows.
  EXPECT_EQ(q.valeur(QStringLiteral("limite")), QStringLiteral("300"));

  // A refusal without a message falls back to a general text.
  serveurEssai().setIntercepteur([](const RequeteHttp&) {
    return std::optional<ReponseHttp>(
        ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("error")}}));
  });
  EXPECT_EQ(refus(TS::historique({}, {}, {})), QStringLiteral("Erreur serveur"));
}

// 100 FC before the period, +50 and -30 within it: running balances 150 and 120.
TEST_F(TresoHistorique, ReleveDUnComptePeriodeEtSoldesCourants) {
  poser({"A", "FC", "entree", 100, "2024-02-28"});
  poser({"A", "FC", "entree", 50, "2024-03-01", "09:00:00", "Apport"});
  poser({"A", "FC", "sortie", 30, "2024-03-31", "18:00:00", "Retrait", "0", "S1", "RETRAIT", "Banque"});
  // Falls inside the period but is cancelled, so its 999 must appear neither among the movements
  // nor in the balances.
  poser({"A", "FC", "entree", 999, "2024-03-10", "10:00:00", "annulé", "1"});
  // Dated after the period, so USD is absent from the March statement, then forms part of the
  // opening in May.
  poser({"A", "USD", "entree", 7, "2024-04-01"});
  poser({"B", "FC", "entree", 5, "2024-03-02"});

  const RapportTresorerie r = attendre(
      TS::rapport(QStringLiteral("A"), QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), {}));
  // Comparing the whole map also proves that no other currency slipped in.
  EXPECT_EQ(r.ouverture, (QMap<QString, double>{{QStringLiteral("FC"), 100.0}}));
  ASSERT_EQ(r.mouvements.size(), 2);
  EXPECT_EQ(r.cloture(), (QMap<QString, double>{{QStringLiteral("FC"), 120.0}}));
  EXPECT_FALSE(r.estVide());
  const QList<QStringList> lignes = releveTreso::lignesTableau(r);
  // Columns run: number, date, hour, type in words, label, counterpart, currency, amount in,
  // amount out, running balance. The amount fills one of the two columns and the other stays
  // empty; the first balance is 100 + 50 = 150.
  EXPECT_EQ(lignes.at(0), (QStringList{"1", "2024-03-01", "09:00:00", "Apport de fonds", "Apport", "", "FC",
                                       "50", "", "150"}));
  EXPECT_EQ(lignes.at(1), (QStringList{"2", "2024-03-31", "18:00:00", "Retrait de fonds", "Retrait", "Banque",
                                       "FC", "", "30", "120"}));

  // A period without movement keeps the opening; a branch filter counts in the opening too.
  const RapportTresorerie calme = attendre(
      TS::rapport(QStringLiteral("A"), QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31"), {}));
  EXPECT_TRUE(calme.mouvements.isEmpty());
  // Currencies come from the opening as well as from movements, otherwise this quiet period would
  // list none.
  EXPECT_EQ(calme.devises(), (QStringList{"FC", "USD"}));
  EXPECT_EQ(calme.cloture(),
            (QMap<QString, double>{{QStringLiteral("FC"), 120.0}, {QStringLiteral("USD"), 7.0}}));
  // No row belongs to S9. If the branch were applied to the period alone, the opening of 100 would
  // remain and the statement would not be empty.
  EXPECT_TRUE(
      attendre(TS::rapport(QStringLiteral("A"), "2024-03-01", "2024-03-31", QStringLiteral("S9"))).estVide());
  EXPECT_TRUE(attendre(TS::rapport(QStringLiteral("Z"), "2024-03-01", "2024-03-31", {})).estVide());
}

// A long statement is read in place, its repeated texts shared: every field must still be the row's
// own, whatever repeats, whatever changes between two rows, whatever the stored type.
TEST_F(TresoHistorique, ReleveLongFideleALaBase) {
  const QString libelles[] = {
      "Loyer",   "Frais",     "Dépôt à la banque",
      "Apport",  "Achat",     "Salaire",
      "Facture", "Transport", "Ménage",
      "Eau",     "Courant",   "Un libellé bien plus long que ce que l'on garde en mémoire, répété",
      "Retour"};
  // The moduli differ so that fields repeat at different rhythms: account every 2 rows, currency
  // every 4, direction every 5, counterpart every 10, label every 13. Neighbouring rows therefore
  // change some fields and keep others. The dates run from 1 to 9 March, all inside the period.
  for (int i = 0; i < 60; ++i)
    poser({i % 2 ? QStringLiteral("B") : QStringLiteral("A"),
           i % 4 ? QStringLiteral("FC") : QStringLiteral("USD"),
           i % 5 ? QStringLiteral("entree") : QStringLiteral("sortie"), 1.5 + i,
           QDate(2024, 3, 1).addDays(i / 7).toString(Qt::ISODate),
           QStringLiteral("10:%1:00").arg(i % 9, 2, 10, QLatin1Char('0')), libelles[i % 13], "0", "S1",
           i % 2 ? QStringLiteral("APPORT") : QStringLiteral("RETRAIT"),
           QStringLiteral("Tiers %1").arg(i % 10)});
  // Values of another type than the column's usual one, as an older device may have written them.
  semis(base()).execute(
      QStringLiteral("UPDATE mouvements_tresorerie SET montant = '12,5' WHERE libelle = 'Eau'"));
  // Stored as a number where the other rows hold text; the statement must give the same text as a
  // plain read, "930".
  semis(base()).execute(
      QStringLiteral("UPDATE mouvements_tresorerie SET heure = 930 WHERE libelle = 'Frais'"));
  semis(base()).execute(
      QStringLiteral("UPDATE mouvements_tresorerie SET contrepartie_nom = NULL WHERE libelle = 'Achat'"));

  // Z has no movement and sits in the middle on purpose: reports must come back in the order
  // asked, with an empty one in its place rather than a shift.
  const QStringList comptes{"A", "Z", "B"};
  const QList<RapportTresorerie> rapports =
      attendre(TS::rapports(comptes, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), {}));
  ASSERT_EQ(rapports.size(), 3);
  EXPECT_TRUE(rapports.at(1).estVide());
  for (int k : {0, 2}) {
    SCOPED_TRACE(comptes.at(k).toStdString());
    // The reference is a generic read of the same rows with a full order. Ending on id settles
    // rows that share a date and an hour, so the two lists can be compared index by index.
    const Rows attendus = base().rawQuery(
        QStringLiteral("SELECT * FROM mouvements_tresorerie WHERE compte_iu = ? ORDER BY date_operation, "
                       "heure, id"),
        {comptes.at(k)});
    const QList<MouvementReleve>& lus = rapports.at(k).mouvements;
    ASSERT_EQ(lus.size(), attendus.size());
    for (qsizetype i = 0; i < lus.size(); ++i) {
      const Row& a = attendus.at(i);
      const auto texte = [&a](const char* nom) { return a.value(QLatin1String(nom)).toString(); };
      const MouvementReleve& m = lus.at(i);
      // A NULL counterpart becomes an empty text on the reference side, and the statement must
      // agree.
      EXPECT_EQ(
          QStringList({m.devise, m.sens, m.type, m.libelle, m.contrepartieNom, m.dateOperation, m.heure}),
          QStringList({texte("devise"), texte("sens"), texte("type"), texte("libelle"),
                       texte("contrepartie_nom"), texte("date_operation"), texte("heure")}))
          << "ligne " << i;
      // Compared as whole hundredths, which avoids failing on the last bits of a double. enDouble
      // makes the reference amount from whatever type the row stores, the text '12,5' included.
      EXPECT_EQ(montants::centimes(m.montant),
                montants::centimes(TS::enDouble(a.value(QStringLiteral("montant")))));
    }
  }
  // The statement of one account is the same read.
  const RapportTresorerie seul = attendre(TS::rapport(QStringLiteral("B"), "2024-03-01", "2024-03-31", {}));
  EXPECT_EQ(seul.mouvements.size(), rapports.at(2).mouvements.size());
  EXPECT_EQ(seul.cloture(), rapports.at(2).cloture());
  // Label 9 falls on rows 9, 22, 35 and 48; the even ones belong to account A, so the search is
  // made in its report.
  const auto eau = std::find_if(rapports.at(0).mouvements.cbegin(), rapports.at(0).mouvements.cend(),
                                [](const MouvementReleve& m) { return m.libelle == QStringLiteral("Eau"); });
  // Guards the dereference below, as find_if returns the end when nothing matches.
  ASSERT_NE(eau, rapports.at(0).mouvements.cend());
  EXPECT_EQ(eau->montant, 12.5);
}

TEST_F(TresoHistorique, LigneDesDevisesEtMontants) {
  // The second argument sets the order, not the map, which would give the same result here.
  // Thousands are split by a narrow no-break space, decimals appear only when the amount is not
  // whole, and an ordinary no-break space precedes the currency.
  EXPECT_EQ(releveTreso::ligneDevises({{"USD", 5}, {"FC", 1234.5}}, {"FC", "USD"}),
            QStringLiteral("1\u202f234,50\u00a0FC   |   5\u00a0USD"));
  EXPECT_EQ(releveTreso::ligneDevises({}, {}), QStringLiteral("0"));
  // A currency listed without an amount counts as 0 instead of being left out.
  EXPECT_EQ(releveTreso::ligneDevises({}, {"FC"}), QStringLiteral("0\u00a0FC"));
  // Documents use a plain hyphen for negative amounts, unlike the tiles of the history.
  EXPECT_EQ(montants::formatMontantDocument(-12.5), QStringLiteral("-12,50"));
  EXPECT_EQ(montants::formatMontantDocument(0.004),
            QStringLiteral("0,00"));  // whole is decided on the value, as stored
}

// The same figures as the local statement, now computed from the server's answer: 100 before
// March, then 50 in and 30 out, which closes at 120.
TEST_F(TresoHistorique, ReleveEnLigne) {
  enLigne(true);
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    // Each text is one VALUES row whose four fields fill the last four columns through the star,
    // while the constant columns come first.
    for (const char* v : {"('X1', 'entree', 100, '2024-02-01')", "('X2', 'entree', 50, '2024-03-01')",
                          "('X3', 'sortie', 30, '2024-03-02')"})
      b.execute(QStringLiteral(
                    "INSERT INTO tresorerie_mouvements_essai (idm, compte_iu, devise, status, id_suc, iu, "
                    "sens, montant, date_operation) SELECT 'M1', 'A', 'FC', '0', 'S1', * FROM (VALUES ") +
                QString::fromLatin1(v) + QLatin1Char(')'));
  });
  const RapportTresorerie r = attendre(TS::rapport(QStringLiteral("A"), "2024-03-01", "2024-03-31", {}));
  EXPECT_EQ(r.ouverture, (QMap<QString, double>{{QStringLiteral("FC"), 100.0}}));
  EXPECT_EQ(r.mouvements.size(), 2);
  EXPECT_EQ(r.cloture().value(QStringLiteral("FC")), 120.0);

  // An amount of the answer that is no number refuses the statement; a missing one counts 0.
  const struct {
    const char *solde, *montant, *erreur;
    double cloture;
  } cas[] = {{R"("abc")", "1", "« solde » n'est pas un nombre : « abc »", 0},
             {"5", R"({"v":1})", "« montant » n'est pas un nombre : « ? »", 0},
             {"null", R"("12,5")", "", 12.5}};
  for (const auto& c : cas) {
    // The body is glued together as text so that a case can put any JSON value in place, be it a
    // string, an object or null.
    serveurEssai().setComportement(
        kCheminTresoEssai,
        {0, 200,
         QByteArray(R"({"status":"success","ouverture":[{"devise":"FC","solde":)") + c.solde +
             R"(}],"mouvements":[{"devise":"FC","sens":"entree","montant":)" + c.montant + "}]}",
         "application/json"});
    // Stays empty when the read succeeds, so one comparison covers both outcomes: a missing
    // refusal fails just as an unexpected one does.
    QString erreur;
    RapportTresorerie lu;
    try {
      lu = attendre(TS::rapport(QStringLiteral("A"), "2024-03-01", "2024-03-31", {}));
    } catch (const std::exception& e) {
      erreur = texteErreur(e);
    }
    EXPECT_EQ(erreur, QString::fromUtf8(c.erreur)) << c.solde << ' ' << c.montant;
    // After a refusal lu is still the default report, so its closing means nothing and is not
    // read.
    if (!*c.erreur) {
      EXPECT_EQ(lu.cloture().value(QStringLiteral("FC")), c.cloture);
    }
  }
}

}  // namespace
