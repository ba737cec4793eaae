/*
 * Exercises the savings card service on real rows: members, cards, deposits with their fee,
 * pay-outs, history and expenses. The EpargneDeuxCotes tests run twice, once on the local database
 * and once through the test server, and must give the same results on both. The EpargneTest ones
 * cover duplicates, identifiers and the transport's errors and form fields. The last fixture adds
 * a simulated clock to follow local writes until the push service has sent them. Most balances
 * rest on one rule: a card's first deposit also records a fee of one stake.
 */
#include <QJsonDocument>

#include "core/montants.h"
#include "epargne_fixture.h"
#include "secteurs/epargne_cartes/feuille_historique_epargne.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "support/delai_depasse.h"
#include "support/semis_essai.h"

namespace {
// A missing key or a text that is not a number reads as 0.
double reel(const Row& r, const char* cle) { return r.value(QLatin1String(cle)).toDouble(); }
// Writes each operation as "kind:amount/boxes", so that one list comparison checks the kind,
// figures and order together. A deposit of three boxes at 500 gives "depot:1500/3".
QStringList genres(const Rows& ops) {
  QStringList g;
  for (const Row& o : ops)
    g << o.value(QStringLiteral("operation")).toString() + QLatin1Char(':') +
             QString::number(o.value(QStringLiteral("montant")).toDouble()) + QLatin1Char('/') +
             o.value(QStringLiteral("nombre_case")).toString();
  return g;
}
}  // namespace

TEST_P(EpargneDeuxCotes, PremierDepotFraisEtSolde) {
  const QString c = carte(membre(QStringLiteral("Mukendi")));
  depot(c, 3);
  Rows ops = attendre(service().getOperationsCarte(c));
  EXPECT_EQ(genres(ops), QStringList({"depot:1500/3", "frais:500/1"}));
  ASSERT_EQ(ops.size(), 2);
  const QString iuDepot = ops.at(0).value(QStringLiteral("iu")).toString();
  // The fee takes its deposit's identifier plus an F, which ties the two rows together.
  EXPECT_EQ(ops.at(1).value(QStringLiteral("iu")).toString(), iuDepot + QLatin1Char('F'));
  Row s = attendre(service().getSolde(c));
  EXPECT_EQ(reel(s, "depot"), 1500);
  EXPECT_EQ(reel(s, "frais"), 500);
  // 1500 deposited less the fee of 500.
  EXPECT_EQ(reel(s, "solde"), 1000);

  // A second deposit: no fee.
  depot(c, 2);
  EXPECT_EQ(genres(attendre(service().getOperationsCarte(c))),
            QStringList({"depot:1500/3", "frais:500/1", "depot:1000/2"}));
  // 1500 + 1000 - 500: the fee is taken once, whatever the number of deposits.
  EXPECT_EQ(reel(attendre(service().getSolde(c)), "solde"), 2000);

  // Deleting the deposits takes the fee with the first; the next deposit is a first one again.
  for (const Row& o : attendre(service().getOperationsCarte(c)))
    if (o.value(QStringLiteral("operation")) == QStringLiteral("depot"))
      attendre(service().deleteOperation(o.value(QStringLiteral("iu")).toString()));
  EXPECT_TRUE(attendre(service().getOperationsCarte(c)).isEmpty());
  // Deleted deposits no longer count here, which is why the next one is charged a fee again.
  EXPECT_FALSE(attendre(service().hasDepot(c)));
  depot(c, 1);
  EXPECT_EQ(genres(attendre(service().getOperationsCarte(c))), QStringList({"depot:500/1", "frais:500/1"}));
  // The only box, 500, is taken whole by the fee of 500.
  EXPECT_EQ(reel(attendre(service().getSolde(c)), "solde"), 0);  // a one-box card
  // Two fees were recorded in all, but only the second still has status 0.
  EXPECT_EQ(tenues(distant(), QStringLiteral("operations_epargne_carte"),
                   {{"operation", "frais"}, {"status", "0"}}),
            1);
}

TEST_P(EpargneDeuxCotes, VenteDeCarteSelonLePrix) {
  const QString m = membre(QStringLiteral("Mukendi"));
  // Same stake and currency as the next card; only the price differs, and a price of 0 records no
  // sale.
  const QString sansPrix = carte(m, 500, QStringLiteral("FC"), 0);
  const QString enDollars = carte(m, 500, QStringLiteral("FC"), 2, QStringLiteral("USD"));
  const Rows ventes =
      attendre(service().getOperationsPeriode("2025-03-01", "2025-03-31", QStringLiteral("carte")));
  ASSERT_EQ(ventes.size(), 1);
  EXPECT_EQ(ventes.first().value(QStringLiteral("iu_carte")).toString(), enDollars);
  // The sale is in the currency of the price, not in the card's own, which is FC.
  EXPECT_EQ(ventes.first().value(QStringLiteral("devise")).toString(), "USD");
  EXPECT_EQ(reel(ventes.first(), "montant"), 2);
  EXPECT_EQ(ventes.first().value(QStringLiteral("numero")).toString(), "C-02");
  EXPECT_EQ(attendre(service().getCartes(m)).size(), 2);
  Q_UNUSED(sansPrix);
  // A sale adds nothing to the savings, but its currency shows with 0.
  const QVariantList epargne =
      attendre(service().getStats()).value(QStringLiteral("epargne_par_devise")).toList();
  // The currencies come from the operations, not from the cards: both cards are in FC, yet only
  // the sale's USD is listed.
  ASSERT_EQ(epargne.size(), 1);
  EXPECT_EQ(epargne.first().toMap().value(QStringLiteral("devise")).toString(), "USD");
  EXPECT_EQ(epargne.first().toMap().value(QStringLiteral("solde")).toDouble(), 0);
}

TEST_P(EpargneDeuxCotes, RetraitClotureEtArchives) {
  const QString m = membre(QStringLiteral("Mukendi"));
  const QString c = carte(m);
  depot(c, 4, 500, QStringLiteral("2025-03-02"));
  // Pays out all that the card holds: 4 x 500 = 2000, less the fee of 500, leaves 1500. This
  // closes the card, which leaves the member's list for the archives.
  attendre(service().addRetrait("2025-03-05", "FC", c, m, "Mukendi Jean", 500, 1500));
  EXPECT_TRUE(attendre(service().getCartes(m)).isEmpty());
  EXPECT_EQ(reel(attendre(service().getSolde(c)), "solde"), 0);
  // The dates filter only when both are given: from 1 April with no end, the card paid out in
  // March is still found.
  const struct {
    const char* debut;
    const char* fin;
    int attendues;
  } periodes[] = {
      {"2025-03-01", "2025-03-31", 1}, {"2025-04-01", "2025-04-30", 0}, {"2025-04-01", "", 1}, {"", "", 1}};
  for (const auto& p : periodes) {
    const Rows a = attendre(service().getCartesArchivees(p.debut, p.fin, {}));
    ASSERT_EQ(a.size(), p.attendues) << p.debut << ".." << p.fin;
    if (a.isEmpty()) continue;
    EXPECT_EQ(a.first().value(QStringLiteral("date_retrait")).toString(), "2025-03-05");
    EXPECT_EQ(a.first().value(QStringLiteral("membre")).toString(), "Mukendi Jean");
  }
  // The search finds a piece from the middle of the member's name.
  EXPECT_EQ(attendre(service().getCartesArchivees({}, {}, QStringLiteral("ukend"))).size(), 1);
  EXPECT_TRUE(attendre(service().getCartesArchivees({}, {}, QStringLiteral("Zola"))).isEmpty());
}

// Once the card is paid out, its deposits and fee stay: deleting one would leave more paid than it held.
TEST_P(EpargneDeuxCotes, UnDepotDUneCartePayeeNeSeSupprimePlus) {
  const QString m = membre(QStringLiteral("Mukendi"));
  const QString c = carte(m);
  depot(c, 4, 500, QStringLiteral("2025-03-02"));
  attendre(service().addRetrait("2025-03-05", "FC", c, m, "Mukendi Jean", 500, 1500));
  QString iuRetrait;
  for (const Row& o : attendre(service().getOperationsCarte(c))) {
    const QString genre = o.value(QStringLiteral("operation")).toString();
    // Remembers the pay-out while the loop tries the other rows; it is not deleted here, since its
    // presence is what causes the refusals.
    if (genre == QLatin1String("retrait")) iuRetrait = o.value(QStringLiteral("iu")).toString();
    if (genre != QLatin1String("depot") && genre != QLatin1String("frais")) continue;
    try {
      attendre(service().deleteOperation(o.value(QStringLiteral("iu")).toString()));
      ADD_FAILURE() << genre.toStdString() << " supprimé";
    } catch (const std::exception& e) {
      // The text is compared whole, so both sides must refuse with the same words.
      EXPECT_EQ(QString::fromUtf8(e.what()),
                "Suppression refusée : la carte a déjà été payée, ses dépôts restent.");
    }
  }
  // The deposit, its fee and the pay-out are all still there after the two refusals.
  EXPECT_EQ(genres(attendre(service().getOperationsCarte(c))).size(), 3);
  EXPECT_EQ(reel(attendre(service().getSolde(c)), "solde"), 0);
  // The pay-out itself deleted, nothing depends on the deposit any more.
  ASSERT_FALSE(iuRetrait.isEmpty());
  // The order matters: the pay-out goes first, and only then can the deposit be deleted, taking
  // its fee along.
  attendre(service().deleteOperation(iuRetrait));
  for (const Row& o : attendre(service().getOperationsCarte(c)))
    if (o.value(QStringLiteral("operation")) == QStringLiteral("depot"))
      attendre(service().deleteOperation(o.value(QStringLiteral("iu")).toString()));
  EXPECT_TRUE(attendre(service().getOperationsCarte(c)).isEmpty());
}

TEST_P(EpargneDeuxCotes, VueLimiteeDeLUtilisateur) {
  // Another agent's member, card and deposit.
  pref("email", "autre@exemple.cd");
  // Rows belong to the user whose email is set when they are written, so the preference changes
  // before each agent's writes.
  const QString mAutre = membre(QStringLiteral("Kalala"));
  depot(carte(mAutre), 2);
  pref("email", "agent@exemple.cd");
  const QString mien = membre(QStringLiteral("Kabongo"));
  depot(carte(mien), 1);

  pref("ec_voir_tous_membres", "non");
  pref("ec_voir_toutes_operations", "non");
  EXPECT_EQ(attendre(service().getMembres({})).size(), 1);
  EXPECT_TRUE(attendre(service().getCartes(mAutre)).isEmpty());
  // Whatever user the caller names, a limited agent gets his own operations.
  const Rows ops =
      attendre(service().getOperationsPeriode("2025-03-07", "2025-03-07", {}, "autre@exemple.cd"));
  // The agent's single deposit and its fee; the other agent's two rows stay out although the call
  // asks for them.
  ASSERT_EQ(ops.size(), 2);
  for (const Row& o : ops) EXPECT_EQ(o.value(QStringLiteral("user")).toString(), "agent@exemple.cd");
  const Row s = attendre(service().getStats());
  // The figures follow the same limits: two members and two cards exist, one of each is counted.
  EXPECT_EQ(s.value(QStringLiteral("membres")).toInt(), 1);
  EXPECT_EQ(s.value(QStringLiteral("cartes")).toInt(), 1);
  // One box of 500 less the fee of 500. The other agent's deposit would have brought it to 500.
  EXPECT_EQ(s.value(QStringLiteral("epargne_par_devise")).toList().first().toMap().value("solde").toDouble(),
            0);

  pref("ec_voir_toutes_operations", "oui");
  // With the operations right restored, the user named by the caller is obeyed, even though the
  // members are still limited.
  EXPECT_EQ(
      attendre(service().getOperationsPeriode("2025-03-07", "2025-03-07", {}, "autre@exemple.cd")).size(), 2);
  // Without a user: two deposits, each with its fee.
  EXPECT_EQ(attendre(service().getOperationsPeriode("2025-03-07", "2025-03-07")).size(), 4);
  EXPECT_EQ(attendre(service().getUsers()), QStringList({"agent@exemple.cd", "autre@exemple.cd"}));
}

TEST_P(EpargneDeuxCotes, MembresRechercheEtSuppression) {
  membre(QStringLiteral("Kabongo"), QStringLiteral("Ali"));
  membre(QStringLiteral("mukendi"), QStringLiteral("Kasa"));
  const QString zola = membre(QStringLiteral("Zola"), QStringLiteral("Béa"));
  const auto noms = [&](const QString& q) {
    QStringList n;
    for (const Row& r : attendre(service().getMembres(q))) n << r.value(QStringLiteral("nom")).toString();
    return n;
  };
  // "ka" matches the start of Kabongo and, for mukendi, the first name Kasa: both names are
  // searched, whatever the case.
  EXPECT_EQ(noms(QStringLiteral("ka")), QStringList({"Kabongo", "mukendi"}));
  // A search made of spaces counts as no search.
  EXPECT_EQ(noms(QStringLiteral("   ")).size(), 3);
  // Only the phone is given, and the name must survive: the next line finds Zola by the new
  // number.
  attendre(service().updateMembre(zola, Row{{"telephone", "0811"}}));
  EXPECT_EQ(noms(QStringLiteral("0811")), QStringList({"Zola"}));
  const QString c = carte(zola);
  attendre(service().deleteMembre(zola));
  EXPECT_EQ(noms({}), QStringList({"Kabongo", "mukendi"}));
  // The member's cards stay, and count.
  EXPECT_EQ(attendre(service().getStats()).value(QStringLiteral("cartes")).toInt(), 1);
  EXPECT_EQ(tenues(distant(), QStringLiteral("cartes_membres"), {{"iu", c}, {"status", "0"}}), 1);
}

TEST_P(EpargneDeuxCotes, EchecAuDeuxiemeEcritNeLaisseRien) {
  const QString c = carte(membre(QStringLiteral("Mukendi")));
  // Makes the second write of a first deposit fail: the deposit row goes in, then the fee is
  // aborted. Both must share one transaction, or a deposit without its fee would remain.
  executer(
      distant(),
      "CREATE TRIGGER panne_frais BEFORE INSERT ON operations_epargne_carte WHEN NEW.operation = 'frais' "
      "BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
  EXPECT_TRUE(echec([&] { depot(c, 3); }).contains(QStringLiteral("disque plein")));
  // Counts the raw rows whatever their status, so a deposit merely marked as deleted would show up
  // too.
  EXPECT_EQ(compte(distant(), "SELECT COUNT(*) FROM operations_epargne_carte"), 0);
  EXPECT_EQ(tenues(distant(), QStringLiteral("operations_epargne_carte"), {{"iu_carte", c}}), 0);
  executer(distant(), "DROP TRIGGER panne_frais");
}

TEST_P(EpargneDeuxCotes, DepensesDeLaPeriodeParDevise) {
  // The first three rows count. Each 999 fails on a single point, in turn the status, the branch
  // and the date, so a forgotten condition shows in a total. The first row carries a time and the
  // second falls on the last day of the period, which is included.
  const struct {
    const char* suc;
    double montant;
    const char* devise;
    const char* jour;
    const char* status;
  } lignes[] = {{"S1", 100.5, "FC", "2025-03-02 10:00:00", "0"},
                {"S1", 50, "FC", "2025-03-31", "0"},
                {"S1", 20, "USD", "2025-03-15", "0"},
                {"S1", 999, "USD", "2025-03-15", "1"},
                {"S2", 999, "USD", "2025-03-15", "0"},
                {"S1", 999, "FC", "2025-04-01", "0"}};
  int n = 0;
  for (const auto& l : lignes) {
    Row ligne{{QStringLiteral("iu"), QStringLiteral("DP%1").arg(++n)},
              {QStringLiteral("montant"), l.montant},
              {QStringLiteral("devise"), QLatin1String(l.devise)},
              {QStringLiteral("date_operation"), QLatin1String(l.jour)},
              {QStringLiteral("status"), QLatin1String(l.status)}};
    // Online, the expenses the firm's devices pushed.
    if (distant()) {
      // The server side takes the firm and branch beside the row, whereas the local table below
      // holds them as columns.
      serveurEssai().avecBase([&](ConnexionSqlite& b) {
        lignes_poussees_essai::deposerLigne(b, QStringLiteral("depenses_essai"), QStringLiteral("M1"),
                                            QLatin1String(l.suc), ligne);
      });
    } else {
      ligne.insert(QStringLiteral("idm"), QStringLiteral("M1"));
      ligne.insert(QStringLiteral("id_suc"), QLatin1String(l.suc));
      semis(DatabaseService::instance()).insert(QStringLiteral("depenses"), ligne);
    }
  }
  const Rows r = attendre(service().getDepensesPeriode("2025-03-01", "2025-03-31"));
  ASSERT_EQ(r.size(), 2);
  EXPECT_EQ(r.at(0).value("devise").toString(), "FC");
  // 100.5 + 50 = 150.5, compared in whole cents to stay clear of floating-point differences.
  EXPECT_EQ(montants::centimes(r.at(0).value("total").toDouble()), 15050);
  EXPECT_EQ(r.at(1).value("devise").toString(), "USD");
  EXPECT_EQ(montants::centimes(r.at(1).value("total").toDouble()), 2000);
}

// The parameter chooses the side, false for local and true for online, and names the test after
// it.
INSTANTIATE_TEST_SUITE_P(Cotes, EpargneDeuxCotes, ::testing::Values(false, true), [](const auto& i) {
  return i.param ? std::string("EnLigne") : std::string("Local");
});

// Money is paid against a member and a card number: a second of either is refused.
TEST_F(EpargneTest, MembreEtNumeroDeCarteEnDoubleRefuses) {
  const QString m = membre(QStringLiteral("Mukendi"));
  // Returns the refusal's message, or an empty text if the call goes through. The task is moved
  // because a coroutine task cannot be copied. Another kind of exception is not caught and fails
  // the test.
  const auto refus = [](QCoro::Task<QString> t) -> QString {
    try {
      attendre(std::move(t));
    } catch (const ErreurMeruva& e) {
      return e.message();
    }
    return {};
  };
  // Outer spaces and case differ from the stored member, and it is still the same person.
  const Row meme{{"nom", " mukendi "}, {"prenom", "JEAN"}, {"telephone", "0990001122"}};
  EXPECT_EQ(refus(service().addMembre(meme)), "Un membre avec ce nom et ce téléphone existe déjà.");
  // Another first name or phone is another person; an edit of the member herself is no duplicate.
  const QString autre = membre(QStringLiteral("Mukendi"), QStringLiteral("Paul"));
  const Row jean{{"nom", "Mukendi"}, {"prenom", "Jean"}, {"telephone", "0990001122"}};
  // The search for duplicates must leave out the row being edited, or saving a member unchanged
  // would be refused.
  EXPECT_NO_THROW(attendre(service().updateMembre(m, jean)));
  try {
    attendre(service().updateMembre(autre, jean));
    ADD_FAILURE() << "edit into a duplicate accepted";
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), "Un membre avec ce nom et ce téléphone existe déjà.");
  }

  const Row c{{"iu_membre", m},
              {"date_operation", "2025-03-07"},
              {"mise", 500},
              {"devise", "FC"},
              {"numero", "48213"}};
  attendre(service().addCarte(c, {}, QStringLiteral("Mukendi Jean"), 0));
  // The price of 1000 would record a sale. The refusal has to leave neither a second card nor that
  // operation, as the two counts below check.
  EXPECT_EQ(refus(service().addCarte(c, {}, QStringLiteral("Mukendi Jean"), 1000)),
            "Ce numéro de carte existe déjà.");
  EXPECT_EQ(compte(false, "SELECT COUNT(*) FROM cartes_membres WHERE numero = '48213'"), 1);
  EXPECT_EQ(compte(false, "SELECT COUNT(*) FROM operations_epargne_carte"), 0);
}

TEST_F(EpargneTest, IdentitesUniquesSurLAppareil) {
  // A frozen clock: the millisecond gives no new microsecond, the counter does.
  QSet<QString> vus;
  for (int i = 0; i < 50; ++i) {
    const QString iu = EpargneCarteService::genIu();
    // The last four characters are cut off before comparing, so the part before them has to be
    // unique by itself.
    EXPECT_FALSE(vus.contains(iu.chopped(4))) << iu.toStdString();
    vus.insert(iu.chopped(4));
  }
  // The two are generated in the order they are declared, which the +1 below relies on.
  const QString a = EpargneCarteService::genIu(), b = EpargneCarteService::genIu();
  EXPECT_NE(a.chopped(4), b.chopped(4));
  EXPECT_EQ(a.chopped(4).toLongLong() + 1, b.chopped(4).toLongLong());
}

TEST_F(EpargneTest, TransportEnLigneEtSesErreurs) {
  enLigne(true);
  const QString html = QStringLiteral("<!DOCTYPE html><html><head><title>Erreur</title></head><body>") +
                       QString(200, QLatin1Char('x')) + QStringLiteral("</body></html>");
  // A reply without a status, or a bare list, is accepted; only an explicit error status is
  // refused, with a general text when no message comes with it. A page that is not JSON is quoted
  // up to 120 characters: here 61 of markup, then 59 of the 200 x.
  const struct {
    int statut;
    QByteArray corps;
    QString erreur;
  } cas[] = {
      {500, "{}", "HTTP 500"},
      {200, html.toUtf8(), "Réponse non-JSON: " + html.left(120)},
      {200, R"({"status":"error"})", "Erreur serveur"},
      {200, R"({"status":"error","message":"Firme suspendue"})", "Firme suspendue"},
      {200, R"({"data":[{"nom":"Sans statut"}]})", "<réussi>"},
      {200, R"([{"nom":"Liste nue"}])", "<réussi>"},
  };
  for (const auto& c : cas) {
    comportement(c.statut, c.corps);
    EXPECT_EQ(echec([&] { attendre(service().getMembres({})); }), c.erreur) << c.corps.left(40).constData();
  }
  comportement(200, R"({"data":[{"nom":"Sans statut"}]})");
  EXPECT_EQ(attendre(service().getMembres({})).first().value("nom").toString(), "Sans statut");

  // Removes the forced reply, so that the test server handles the following requests itself.
  serveurEssai().effacerComportements();
  {
    // The block bounds the life of the simulated timeout, which must be over before the writes
    // below.
    DelaiDepasse pendu(serveurEssai(), QString::fromLatin1(EpargneCarteService::kChemin));
    const QString delai = echec([&] { attendre(service().getStats()); });
    EXPECT_TRUE(delai.contains(QStringLiteral("Délai"))) << delai.toStdString();
  }

  // The form: the firm, branch and user fields, the stake as a real.
  const QString m = membre(QStringLiteral("Mukendi"));
  depot(carte(m), 2);
  // The deposit is the last call made, after the member and the card, so its form is the last
  // request.
  const RequeteHttp r = requetes().last();
  EXPECT_EQ(r.valeur("action"), "add_depot");
  EXPECT_EQ(r.valeur("idm"), "M1");
  EXPECT_EQ(r.valeur("id_suc"), "S1");
  EXPECT_EQ(r.valeur("premier"), "oui");
  // A whole stake still travels with its decimal part, "500.0" and not "500".
  EXPECT_EQ(r.valeur("mise"), "500.0");
  EXPECT_EQ(r.valeur("user"), "agent@exemple.cd");
}

// The history's read filters on the local side what the sheet filters after the server's answer:
// both give the rows the sheet's own filter keeps from the whole period, in the same order.
TEST_P(EpargneDeuxCotes, HistoriqueFiltreCommeLaFeuille) {
  // The names and numbers are picked to trip a database search: an accented capital, which
  // SQLite's own LIKE does not fold, and the % and _ signs, which LIKE takes as wildcards.
  const struct {
    const char* nom;
    const char* numero;
  } titulaires[] = {{"Élodie Kasa", "C-07"}, {"KABILA Ali", "x50%9"}, {"Zola Mbuyi", "N_12"}};
  for (const auto& t : titulaires) {
    const QString m = membre(QString::fromUtf8(t.nom));
    const QString c = attendre(service().addCarte(Row{{"iu_membre", m},
                                                      {"date_operation", "2025-03-07"},
                                                      {"mise", 500},
                                                      {"devise", "FC"},
                                                      {"numero", t.numero},
                                                      {"mois", "Mars"},
                                                      {"annee", "2025"}},
                                                  {}, QString::fromUtf8(t.nom), 0));
    attendre(service().addDepot("2025-03-07", "FC", c, m, QString::fromUtf8(t.nom), 500, 2));
  }
  const auto ius = [](const Rows& r) {
    QStringList l;
    for (const Row& o : r) l << o.value(QStringLiteral("iu")).toString();
    return l;
  };
  const Rows periode = attendre(service().getOperationsPeriode("2025-03-01", "2025-03-31"));
  // Three cards, each with a deposit and its fee; the price of 0 adds no sale.
  ASSERT_EQ(periode.size(), 6);
  // Each holder has two rows, so a match on a name or number keeps 2, and one on the kind of
  // operation keeps 3. "%" and "_" must match only the number that contains them, and a blank
  // search keeps all 6.
  const struct {
    const char* recherche;
    qsizetype gardees;
  } cas[] = {{"ÉLO", 2}, {"élo", 2}, {" kab ", 2}, {"DEP", 3}, {"frais", 3},
             {"c-0", 2}, {"%", 2},   {"_", 2},     {"zz", 0},  {"  ", 6}};
  for (const auto& k : cas) {
    const QString q = QString::fromUtf8(k.recherche);
    // The sheet's filter is applied again to what the service returns. The service may therefore
    // return too many rows, but must never drop one the sheet would keep.
    const Rows lues = historiqueEpargne::filtrer(
        attendre(service().getHistoriquePeriode("2025-03-01", "2025-03-31", q)), q);
    EXPECT_EQ(lues.size(), k.gardees) << k.recherche;
    EXPECT_EQ(ius(lues), ius(historiqueEpargne::filtrer(periode, q))) << k.recherche;
  }
  // What the list shows travels with each row.
  Row r;
  // Keeps the deposit rather than the fee; if none is found, r stays empty and the checks below
  // fail.
  for (const Row& o : historiqueEpargne::filtrer(
           attendre(service().getHistoriquePeriode("2025-03-01", "2025-03-31", "kab")), "kab"))
    if (o.value("operation") == QStringLiteral("depot")) r = o;
  EXPECT_EQ(r.value("numero").toString(), "x50%9");
  EXPECT_EQ(r.value("date_operation").toString(), "2025-03-07");
  EXPECT_EQ(r.value("devise").toString(), "FC");
  // Two boxes at 500.
  EXPECT_EQ(reel(r, "montant"), 1000);
}

// The card's writes wake the push themselves: a card sold, a deposit and a pay-out that closes it
// reach the server at the next short pass, not at the ten-minute tick.
class EpargnePousse : public EpargneTest {
 protected:
  void SetUp() override {
    EpargneTest::SetUp();
    // A fatal failure in the base set-up only leaves that function, so it has to be tested here
    // before going on.
    if (HasFatalFailure()) return;
    reglerPreferences({"secteur=EPARGNE A LA CARTE", "internet_only=non"});
    // From here the delays follow the simulated clock, and the test decides to the millisecond
    // when a pass is due.
    horloge::simulerDelais(true);
    AutoSyncService::instance().reinitialiser();
    AutoSyncService::reprendreEnvoi();
    avancerHorloge(2000);  // the kick of the resumed sending, with nothing to send
    // The start-up pass must be over before a test counts passes, or it would be taken for the one
    // the writes trigger.
    ASSERT_TRUE(attendreQue([] { return !AutoSyncService::instance().passeEnCours(); }));
  }
  void TearDown() override {
    // Waits for a running pass before the service is reset. An EXPECT lets the rest of the
    // clean-up run even if the wait fails.
    EXPECT_TRUE(attendreQue([] { return !AutoSyncService::instance().passeEnCours(); }));
    AutoSyncService::instance().reinitialiser();
    EpargneTest::TearDown();
  }
  // Counts the rows still marked as not sent in the three savings tables. A COUNT query returns
  // one row even on an empty table, so first() has something to read.
  static int aEnvoyer() {
    int n = 0;
    for (const char* t : {"membres_epargnes_cartes", "cartes_membres", "operations_epargne_carte"})
      n += DatabaseService::instance()
               .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM ") + QString::fromLatin1(t) +
                         QStringLiteral(" WHERE etat = 'no'"))
               .first()
               .value(QStringLiteral("n"))
               .toInt();
    return n;
  }
};

TEST_F(EpargnePousse, LesOperationsDUneCarteVontAuServeurAuProchainEnvoi) {
  enLigne(false);
  const QString m = membre(QStringLiteral("Mukendi"));
  // The price of 1000 FC makes the sale an operation to send as well.
  const QString c = carte(m, 500, QStringLiteral("FC"), 1000, QStringLiteral("FC"));
  depot(c, 5);
  // 5 x 500 = 2500, less the fee of 500, leaves the 2000 paid out here.
  attendre(service().addRetrait("2025-03-07", "FC", c, m, "Mukendi Jean", 500, 2000));
  ASSERT_GT(aEnvoyer(), 0);
  const int passes = AutoSyncService::instance().passesLancees();
  // One millisecond short of the 2000 ms delay: no pass may have started yet. The single
  // millisecond that follows starts it.
  avancerHorloge(1999);
  EXPECT_EQ(AutoSyncService::instance().passesLancees(), passes) << "2 s after the last write";
  avancerHorloge(1);
  // Both conditions are needed: the absence of a running pass could also mean that it has not
  // begun, and an empty queue shows that it did its work.
  ASSERT_TRUE(attendreQue([] { return !AutoSyncService::instance().passeEnCours() && aEnvoyer() == 0; }));
  EXPECT_EQ(auto_sync_essai::lignes(serveurEssai(), QStringLiteral("cartes_membres")), 1);
  // The sale of the card, the deposit and the pay-out.
  EXPECT_GE(auto_sync_essai::lignes(serveurEssai(), QStringLiteral("operations_epargne_carte")), 3);
}
