/*
 * Exercises the car park service, first on its pure rules (amount due, length of stay, subscriber
 * validity), then on its writes, lists, dashboard figures and error messages. Several tests run
 * the same steps twice, once against the local database and once against the test server, and
 * expect the same result apart from a few differences spelled out in the checks. Expected times
 * and keys rest on a clock pinned at 2025-03-07 11:00:00 and on firm M1, branch S1 and agent
 * Kahindo. The clock, the preferences and the scripted server answers are shared state, so a step
 * that changes one affects the steps after it.
 */
#include <QRegularExpression>
#include <QSet>

#include "core/comptes_paiement.h"
#include "core/executor.h"
#include "core/proprietaires.h"
#include "parking_fixture.h"
#include "support/delai_depasse.h"
#include "tresorerie/payment_mode_service.h"

namespace {
// Keeps the row order, so a single comparison checks content, order and count together. A row
// without the key adds an empty string instead of being skipped.
QStringList colonne(const Rows& r, const char* cle) {
  QStringList l;
  for (const Row& x : r) l << x.value(QLatin1String(cle)).toString();
  return l;
}
// Goes into SCOPED_TRACE, so that a failure inside a two-pass loop says which pass it came from.
const char* chemin(bool serveur) { return serveur ? "en ligne" : "local"; }
}  // namespace

TEST(ParkingRegles, TarifHoraireForfaitEtTranches) {
  // The grace period comes off before the slices are counted: 75 minutes leave 60, one slice, 500,
  // while 76 leave 61, two started slices, 1000.
  const Row horaire{{"mode", "horaire"},
                    {"prix", 500.0},
                    {"tranche_minutes", 60},
                    {"franchise_minutes", 15},
                    {"plafond_jour", 3000.0}};
  // A cap of 0 means no cap: 1441 minutes less 15 leave 1426, which start 24 slices and cost
  // 12000.
  Row sansPlafond = horaire;
  sansPlafond.insert("plafond_jour", 0);
  // No mode, no slice: billed by one-minute slices.
  const Row minute{{"prix", "10"}};
  // A day rate ignores both the grace period and the cap: 0 minutes still cost 2000 despite 600
  // free minutes and a cap of 1. Each started block of 1440 minutes counts as a day, so 1441
  // minutes make two and 2881 make three.
  const Row forfait{
      {"mode", "forfait_jour"}, {"prix", 2000}, {"franchise_minutes", 600}, {"plafond_jour", 1}};
  // A price that is no number counts as 0, and the unreadable slice does not make the call fail.
  const Row illisible{{"mode", "horaire"}, {"prix", "abc"}, {"tranche_minutes", "x"}};
  // The cap applies per started day, not per stay. At 1440 minutes the 24 started slices would
  // cost 12000 and are held to 3000; at 1441 a second day has begun and the ceiling rises to 6000.
  const struct {
    const Row* tarif;
    int minutes;
    double attendu;
  } cas[] = {{&horaire, 0, 0},       {&horaire, 15, 0},           {&horaire, 16, 500},
             {&horaire, 75, 500},    {&horaire, 76, 1000},        {&horaire, 1440, 3000},
             {&horaire, 1441, 6000}, {&sansPlafond, 1441, 12000}, {&minute, 7, 70},
             {&forfait, 0, 2000},    {&forfait, 1440, 2000},      {&forfait, 1441, 4000},
             {&forfait, 2881, 6000}, {&illisible, 90, 0},         {&horaire, -5, 0}};
  for (const auto& c : cas)
    EXPECT_DOUBLE_EQ(ParkingService::computeMontant(*c.tarif, c.minutes), c.attendu)
        << c.minutes << " " << c.tarif->value("mode").toString().toStdString();
}

TEST(ParkingRegles, DureeEnMinutesEtValiditeDesAbonnes) {
  const QString e = QStringLiteral("2025-03-07 10:00:00");
  // Minutes are whole and rounded down: 4 min 59 s give 4. An exit before the entry, or a text
  // that is no date, gives 0 rather than a negative stay.
  const struct {
    QString sortie;
    int attendu;
  } cas[] = {{"2025-03-07 10:00:59", 0},
             {"2025-03-07 10:01:00", 1},
             {"2025-03-07 10:04:59", 4},
             {"2025-03-07 09:00:00", 0},
             {"demain", 0},
             {"2025-03-08 10:00:00", 1440}};
  for (const auto& c : cas)
    EXPECT_EQ(ParkingService::dureeMinutes(e, c.sortie), c.attendu) << c.sortie.toStdString();
  // The entry side is covered too: an empty entry time gives 0 whatever the exit.
  EXPECT_EQ(ParkingService::dureeMinutes(QString(), e), 0);

  // One minute before midnight on the end date: the subscription still holds for the whole of that
  // day, and one that ended the day before is already out.
  horloge::fixer(QDateTime(QDate(2025, 3, 7), QTime(23, 59)));
  EXPECT_TRUE(ParkingService::abonneValide({{"statut", "actif"}, {"date_fin", "2025-03-07"}}));
  EXPECT_FALSE(ParkingService::abonneValide({{"statut", "actif"}, {"date_fin", "2025-03-06"}}));
  // The status outweighs the date: a suspended subscriber is refused even with years left.
  EXPECT_FALSE(ParkingService::abonneValide({{"statut", "suspendu"}, {"date_fin", "2030-01-01"}}));
  EXPECT_FALSE(ParkingService::abonneValide({{"statut", "suspendu"}}));
  // An empty row is valid: a missing status does not count as suspended, and a missing end date
  // sets no limit.
  EXPECT_TRUE(ParkingService::abonneValide({}));
  // A plain TEST has no fixture teardown to release the pinned clock, so it is released here for
  // the tests that follow.
  horloge::reinitialiser();
}

TEST_F(ParkingTest, EnregistrementsCompletesSurLesDeuxChemins) {
  for (bool serveur : {false, true}) {
    SCOPED_TRACE(chemin(serveur));
    enLigne(serveur);
    ParkingService s;
    // The three tariffs differ in what they leave out: this one has no branch, status or key, the
    // next brings its own branch and status, and the last has a key that is present but empty.
    attendre(s.saveTarif({{"libelle", "Moto"}, {"prix", 500.0}}));
    attendre(s.saveTarif({{"libelle", "bus"}, {"id_suc", "S2"}, {"status", "0"}}));
    attendre(s.saveTarif({{"libelle", "Camion"}, {"iu", ""}}));
    // The checks below go by index and count on the rows coming back in the order they were saved.
    Rows t = lignes("parking_tarifs", serveur);
    ASSERT_EQ(t.size(), 3);
    // What the caller left out is filled in: the firm, the current branch S1 and status 0. A
    // branch given by the caller, S2 below, is kept.
    EXPECT_EQ(t[0].value("idm").toString(), "M1");
    EXPECT_EQ(t[0].value("id_suc").toString(), "S1");
    EXPECT_EQ(t[0].value("status").toString(), "0");
    const QString iu = t[0].value("iu").toString();
    // The key is made of PKT, the firm M1, the time as 250307110000, a three-digit number from 100
    // up and a tail of four characters.
    EXPECT_TRUE(QRegularExpression("^PKTM1250307110000[1-9]\\d\\d.{4}$").match(iu).hasMatch())
        << iu.toStdString();
    EXPECT_EQ(t[1].value("id_suc").toString(), "S2");
    // Locally the write layer gives the row its key; the online route keeps what it was sent.
    EXPECT_EQ(t[2].value("iu").toString().startsWith("ZEV"), !serveur);
    // Two tariffs of one name in a branch cannot be told apart: refused, whatever the case.
    try {
      // The surrounding blanks are dropped before the comparison, and the message quotes the name
      // as typed, without them.
      attendre(s.saveTarif({{"libelle", " moto "}, {"prix", 700.0}}));
      ADD_FAILURE() << "a second tariff « Moto »";
    } catch (const ErreurMeruva& e) {
      EXPECT_EQ(e.message(), "Un tarif « moto » existe déjà.");
    }
    // An hourly slice of 0 minutes would bill every minute at the slice's price.
    try {
      // The same price with no slice at all was accepted above; it is the explicit 0 that is
      // refused.
      attendre(
          s.saveTarif({{"libelle", "Vélo"}, {"mode", "horaire"}, {"prix", 100.0}, {"tranche_minutes", 0}}));
      ADD_FAILURE() << "a slice of 0 minutes";
    } catch (const ErreurMeruva& e) {
      EXPECT_EQ(e.message(), "Tranche : au moins 1 minute.");
    }
    // Neither refusal left a row behind: the count is still the three saved at the start.
    EXPECT_EQ(lignes("parking_tarifs", serveur).size(), 3);

    // An edit keeps the merge key; a deletion only marks the row.
    const qint64 id = t[0].value("id").toLongLong();
    // The id as second argument turns the save into an edit of that row.
    attendre(s.saveTarif({{"libelle", "Moto 2"}, {"prix", 600.0}}, id));
    attendre(s.deleteTarif(t[2].value("id").toLongLong()));
    t = lignes("parking_tarifs", serveur);
    EXPECT_EQ(t[0].value("iu").toString(), iu);
    EXPECT_EQ(t[0].value("libelle").toString(), "Moto 2");
    EXPECT_EQ(t[2].value("status").toString(), "1");
    // Branch S1 alone, then every branch (empty id), both by label regardless of case.
    EXPECT_EQ(colonne(attendre(s.getTarifs("S1")), "libelle"), QStringList{"Moto 2"});
    // Camion is missing from both lists although its row still exists, because its status is now
    // 1. Comparing raw characters would put « Moto 2 » before « bus », so this order shows that
    // case is ignored.
    EXPECT_EQ(colonne(attendre(s.getTarifs("")), "libelle"), (QStringList{"bus", "Moto 2"}));

    attendre(s.saveAbonne({{"nom", "Amani"}, {"badge", ""}}));
    attendre(s.saveAbonne({{"nom", "Bora"}, {"badge", "B-77"}}));
    const Rows a = lignes("parking_abonnes", serveur);
    // An empty badge is replaced by a generated one: BADGE, the firm, the time to the second and
    // three more characters, 22 in all. A badge typed in, like B-77, is kept as it is.
    EXPECT_TRUE(a[0].value("badge").toString().startsWith("BADGEM1250307110000"));
    EXPECT_EQ(a[0].value("badge").toString().size(), 5 + 2 + 12 + 3);
    EXPECT_TRUE(a[0].value("iu").toString().startsWith("PKAM1"));
    EXPECT_EQ(a[1].value("badge").toString(), "B-77");

    attendre(s.savePlace({{"code_place", "A-01"}}));
    const qint64 place = lignes("parking_places", serveur)[0].value("id").toLongLong();
    // The third argument ends up in abonne_id, so the occupied place remembers whom it is held
    // for.
    attendre(s.setPlaceStatut(place, "occupe", "PKA1"));
    const Row p = lignes("parking_places", serveur)[0];
    EXPECT_EQ(p.value("statut").toString(), "occupe");
    EXPECT_EQ(p.value("abonne_id").toString(), "PKA1");
    EXPECT_TRUE(p.value("iu").toString().startsWith("PKPM1"));
  }
  // Online, the empty branch went as an empty field.
  const auto r = requetesParking();
  // An empty list would mean that the online pass did not reach the server, and the search below
  // would have nothing to look at.
  ASSERT_FALSE(r.isEmpty());
  // The field has to be present and empty; testing both keeps a request that drops id_suc
  // altogether from passing.
  EXPECT_TRUE(std::any_of(r.begin(), r.end(), [](const RequeteHttp& q) {
    return q.valeur("action") == "get_tarifs" && q.aChamp("id_suc") && q.valeur("id_suc").isEmpty();
  }));
}

TEST_F(ParkingTest, IdentifiantsEtCodesUniquesMemeAvecUnTirageQuiSeRepete) {
  // The draw now returns its lower bound each time. With the clock pinned as well, neither chance
  // nor time can make the keys differ, so the service has to do it by itself.
  ParkingService::setTirage([](int min, int) { return min; });
  ParkingService s;
  s.refresh();
  QSet<QString> corps;
  // The four-character tail is cut off before comparing, so that it cannot hide a repeat in the
  // rest of the key.
  for (int i = 0; i < 300; ++i) corps.insert(s._genIu("PKE").chopped(4));
  EXPECT_EQ(corps.size(), 300);

  QSet<QString> codes;
  for (int i = 0; i < 100; ++i) {
    // Each ticket gets its own plate, because a plate already inside would be refused.
    const Row t = attendre(s.creerEntree("FC", "", "", "AB" + QString::number(i), "", 0, "Moto"));
    const QString code = t.value("code_ticket").toString();
    // A code has 16 characters: PK, the date 250307, the hour 11, then the rest. The prefix check
    // stops at the first minute digit and leaves the remaining digits free to vary.
    EXPECT_EQ(code.size(), 16);
    EXPECT_TRUE(code.startsWith("PK250307110")) << code.toStdString();
    codes.insert(code);
  }
  // The codes are counted both as returned and as stored, so a code altered or repeated by the
  // write would show.
  EXPECT_EQ(codes.size(), 100);
  EXPECT_EQ(valeur("SELECT COUNT(DISTINCT code_ticket) FROM parking_tickets").toInt(), 100);
}

TEST_F(ParkingTest, TicketsEntreeSortieEtRecherche) {
  for (bool serveur : {false, true}) {
    SCOPED_TRACE(chemin(serveur));
    enLigne(serveur);
    ParkingService s;
    const Row t = attendre(s.creerEntree("FC", "Cash", "A-01", "AB123", "7", 2000, "Voiture"));
    // The id is needed to close the ticket further down, so the test stops here without it.
    ASSERT_TRUE(t.contains("id"));
    EXPECT_EQ(t.value("etat").toString(), "en_cours");
    EXPECT_EQ(t.value("heure_entree").toString(), "2025-03-07 11:00:00");
    EXPECT_EQ(t.value("agent_entree").toString(), "Kahindo");
    EXPECT_TRUE(t.value("iu").toString().startsWith("PKTKM1250307110000"));
    // Moves on 95 minutes: the second car enters after the first, which settles the order of the
    // list, and the exit below falls at 12:35:00.
    horloge::avancer(95 * 60 * 1000);
    const Row u = attendre(s.creerEntree("FC", "", "", "CD456", "", 0, "Moto"));
    // A plate already inside is refused, however it is typed.
    try {
      attendre(s.creerEntree("FC", "", "", " ab123 ", "", 0, "Voiture"));
      ADD_FAILURE() << "a second stay of AB123";
    } catch (const ErreurMeruva& e) {
      EXPECT_EQ(e.message(), "Le véhicule AB123 est déjà dans le parking (ticket " +
                                 t.value("code_ticket").toString() + ").");
    }
    // Newest entry first. The refused second stay of AB123 has added no ticket.
    EXPECT_EQ(colonne(attendre(s.getTicketsEnCours("S1")), "plaque"), (QStringList{"CD456", "AB123"}));

    if (!serveur) {
      const proprietaires::PorteeEssai essai;
      // The row is marked as already sent, so that the later check for 'no' proves that closing
      // the ticket queues it again. Without this step the mark left by the entry could satisfy the
      // check.
      base().execute("UPDATE parking_tickets SET etat_sync = 'yes'");
    }
    // Minutes, payment mode and amount are stored as the caller gives them; the exit time comes
    // from the clock.
    attendre(s.cloturerSortie(95, "Airtel Money", t.value("id").toLongLong(), 1000));
    const Row ferme = lignes("parking_tickets", serveur)[0];
    EXPECT_EQ(ferme.value("etat").toString(), "paye");
    EXPECT_EQ(ferme.value("heure_sortie").toString(), "2025-03-07 12:35:00");
    EXPECT_EQ(ferme.value("duree_minutes").toInt(), 95);
    EXPECT_EQ(ferme.value("montant_paye").toDouble(), 1000);
    EXPECT_EQ(ferme.value("mode_paiement").toString(), "Airtel Money");
    if (!serveur) {
      EXPECT_EQ(ferme.value("etat_sync").toString(), "no");
    }
    // The empty branch id asks for all branches; the paid ticket has left the list and CD456
    // remains.
    EXPECT_EQ(colonne(attendre(s.getTicketsEnCours("")), "plaque"), QStringList{"CD456"});

    // The code finds the closed ticket too; an unknown code finds nothing.
    const auto trouve = attendre(s.getTicketByCode(t.value("code_ticket").toString()));
    // The result is dereferenced just below, so an empty one must stop the test here.
    ASSERT_TRUE(trouve);
    EXPECT_EQ(trouve->value("etat").toString(), "paye");
    EXPECT_FALSE(attendre(s.getTicketByCode("PK000")));
    EXPECT_NE(u.value("code_ticket"), t.value("code_ticket"));
    // The next pass expects an entry at 11:00:00 and keys stamped 110000 again.
    horloge::fixer(QDateTime(QDate(2025, 3, 7), QTime(11, 0)));
  }
}

TEST_F(ParkingTest, ComptesEncaissementsEtTableauDeBordSurUneSemaineMixte) {
  // The firm's accounts as this device makes them, a nameless one an older version left among them, then
  // pushed: online, the car park offers what the device pushed.
  {
    ParkingService s;
    // Cash is a fallback for a firm with no account to offer. Once a named account exists, as in
    // the loop below, Cash is no longer in the list.
    EXPECT_EQ(attendre(s.getComptes()), QStringList{"Cash"});
    auto& modes = PaymentModeService::instance();
    // The account without a name is not offered and does not count as an account either, so the
    // fallback still applies.
    base().insert("compte_tresorerie", comptesPaiement::ligne("", "M1"));
    EXPECT_EQ(attendre(s.getComptes()), QStringList{"Cash"});
    EXPECT_EQ(attendre(modes.ajouterCompte("Ancien", "M1", false)), std::nullopt);
    EXPECT_EQ(attendre(modes.ajouterCompte("Caisse USD", "M1", false)), std::nullopt);
    // Deleting takes the row's id as well as its name, so the id is looked up first.
    const Rows ancien = base().rawQuery("SELECT id FROM compte_tresorerie WHERE compte = 'Ancien'");
    ASSERT_EQ(ancien.size(), 1);
    EXPECT_EQ(attendre(modes.supprimerCompte(ancien[0].value("id").toLongLong(), "M1", false, "Ancien")),
              std::nullopt);
    // The device's own push, the fixture's pause of it lifted for this pass only.
    AutoSyncService::instance().reinitialiser();
    attendre(AutoSyncService::instance().syncNow({.force = true, .ignoreMode = true}));
    AutoSyncService::instance().reinitialiser();
    attendre(AutoSyncService::pauserEnvoi());
    // The online pass reads what the server holds; a row still waiting at 'no' would make that
    // pass fail for a reason unrelated to the car park.
    ASSERT_EQ(base().rawQuery("SELECT id FROM compte_tresorerie WHERE etat = 'no'").size(), 0);
  }
  for (bool serveur : {false, true}) {
    SCOPED_TRACE(chemin(serveur));
    enLigne(serveur);
    ParkingService s;
    // Both passes leave out the deleted account and the nameless one.
    EXPECT_EQ(attendre(s.getComptes()), QStringList{"Caisse USD"});

    // The currency is left empty here and becomes FC; the next call names USD and keeps it.
    attendre(s.enregistrerEncaissement("Stationnement AB1", "Cash", "AB1", "ticket", 5000, "PK1", "", "3"));
    attendre(s.enregistrerEncaissement("Pénalité", "Cash", "AB2", "penalite", 10, "", "USD"));
    const Row e = lignes("parking_encaissements", serveur)[0];
    EXPECT_EQ(e.value("devise").toString(), "FC");
    EXPECT_EQ(e.value("heure").toString(), "11:00:00");
    EXPECT_EQ(e.value("user").toString(), "Kahindo");
    EXPECT_EQ(e.value("ticket_id").toString(), "3");
    EXPECT_TRUE(e.value("iu").toString().startsWith("PKEM1"));
    // Earlier in the week, another branch, a deletion and last week.
    const auto enc = [&](const char* jour, const char* devise, double montant, const char* suc = "S1",
                         const char* status = "0") {
      // The rows are put straight into the table, which allows past dates, another branch and a
      // deleted status that the service would not write by itself.
      deposer("parking_encaissements",
              {{"date_operation", jour},
               {"devise", devise},
               {"montant", montant},
               {"type_operation", "ticket"},
               {"id_suc", suc},
               {"status", status}},
              serveur);
    };
    // The week is seven days including today, so 1 March is its first day and 28 February, added
    // below, falls just outside.
    enc("2025-03-01", "FC", 1000);
    enc("2025-03-01", "USD", 2);
    enc("2025-03-07", "FC", 700);
    enc("2025-03-07", "FC", 99, "S2");
    enc("2025-03-07", "FC", 99, "S1", "1");
    enc("2025-02-28", "FC", 99);
    // A car that entered on 1 March and is still inside counts as present, but not among the
    // tickets of the day.
    deposer("parking_tickets", {{"etat", "en_cours"}, {"date_operation", "2025-03-01"}}, serveur);
    // The dashboard counts subscribers by status alone: this one ended in 2020 and is counted, the
    // suspended one is not. That is a looser test than abonneValide, which also looks at the date.
    deposer("parking_abonnes", {{"statut", "actif"}, {"date_fin", "2020-01-01"}}, serveur);
    deposer("parking_abonnes", {{"statut", "suspendu"}}, serveur);

    const Row stats = attendre(s.statsDashboard());
    EXPECT_EQ(stats.value("presents").toInt(), 1);
    EXPECT_EQ(stats.value("ticketsJour").toInt(), 0);
    EXPECT_EQ(stats.value("abonnesActifs").toInt(), 1);
    // The francs are 5000 + 700; the three amounts of 99 stay out because of their branch, their
    // deleted status and their date. The 10 dollars keep their own entry.
    EXPECT_EQ(stats.value("recetteJour").toMap(), (QVariantMap{{"FC", 5700.0}, {"USD", 10.0}}));
    const Rows semaine = attendre(s.recette7Jours());
    // There is one row per day and currency with takings, oldest day first; the days in between
    // give no row at all, so a chart has to fill them in.
    EXPECT_EQ(colonne(semaine, "date_operation"),
              (QStringList{"2025-03-01", "2025-03-01", "2025-03-07", "2025-03-07"}));
    EXPECT_EQ(colonne(semaine, "devise"), (QStringList{"FC", "USD", "FC", "USD"}));
    EXPECT_EQ(colonne(semaine, "total"), (QStringList{"1000", "2", "5700", "10"}));
    // Francs and dollars of one type stay apart.
    const Rows rep = attendre(s.repartitionJour());
    EXPECT_EQ(colonne(rep, "type_operation"), (QStringList{"penalite", "ticket"}));
    EXPECT_EQ(colonne(rep, "devise"), (QStringList{"USD", "FC"}));
    EXPECT_EQ(colonne(rep, "total"), (QStringList{"10", "5700"}));
  }
}

TEST_F(ParkingTest, TableauDeBordSansEncaissementEtSansSuccursale) {
  // Without a current branch the figures cover all branches, which is why the tickets of S1 and S2
  // add up to 2 at the end.
  pref("idsuc", "");
  ParkingService s;
  const Row vide = attendre(s.statsDashboard());
  // A day without takings gives an empty map, not a currency with a total of 0.
  EXPECT_TRUE(vide.value("recetteJour").toMap().isEmpty());
  EXPECT_TRUE(attendre(s.repartitionJour()).isEmpty());
  deposer("parking_tickets", {{"etat", "en_cours"}, {"id_suc", "S1"}}, false);
  deposer("parking_tickets", {{"etat", "en_cours"}, {"id_suc", "S2"}}, false);
  EXPECT_EQ(attendre(s.statsDashboard()).value("presents").toInt(), 2);
}

TEST_F(ParkingTest, EchecsDuServeur) {
  enLigne(true);
  ParkingService s;
  // The HTTP status comes first: a 500 fails even if its body claims success. The server's own
  // message is used when there is one, a missing status counts as a failure, and an array at the
  // top level is invalid even if its element looks right.
  const struct {
    int statut;
    const char* corps;
    const char* erreur;
  } cas[] = {
      {500, R"({"status":"success"})", "HTTP 500"},
      {200, R"({"status":"error","message":"Tarif introuvable"})", "Tarif introuvable"},
      {200, R"({"status":"error"})", "Erreur serveur"},
      {200, R"({"data":[]})", "Erreur serveur"},
      {200, R"([{"status":"success"}])", "Réponse invalide"},
  };
  for (const auto& c : cas) {
    comportement(c.statut, c.corps);
    // A read and a write are both tried, since they must report a failure in the same words.
    EXPECT_EQ(echec([&] { attendre(s.getTarifs("S1")); }), QString::fromUtf8(c.erreur)) << c.corps;
    EXPECT_EQ(echec([&] { attendre(s.cloturerSortie(1, "Cash", 1, 0)); }), QString::fromUtf8(c.erreur))
        << c.corps;
  }
  // A body that is not JSON gets a longer message of its own, distinct from the one for JSON of
  // the wrong shape.
  comportement(200, "<html>pas du json</html>");
  EXPECT_EQ(echec([&] { attendre(s.getComptes()); }),
            "Réponse du serveur invalide. Réessayez dans un instant ou contactez le support.");
  // `data` that is no list reads as an empty list.
  comportement(200, R"({"status":"success","data":{"a":1}})");
  EXPECT_TRUE(attendre(s.getPlaces("S1")).isEmpty());

  // A server that hangs past the 25 s: the shortened wait ends on the time-out.
  serveurEssai().effacerComportements();
  {
    // The hanging route lasts as long as this object, hence the inner block: the next check needs
    // a server that answers.
    DelaiDepasse pendu(serveurEssai(), QStringLiteral("/meruva/mob/api_parking_mobile.php"));
    const QString delai = echec([&] { attendre(s.getTicketsEnCours("S1")); });
    EXPECT_TRUE(delai.contains(QStringLiteral("Délai"))) << delai.toStdString();
  }
  // ...and not on a shorter one (the hotel's 10 s, 2 s here, would have failed): the answer has
  // nearly 3 s to spare before the parking's own limit.
  horloge::setFacteurDelais(0.2);
  // At a factor of 0.2 the 25 s become 5 s, so an answer held back for 2200 ms is late for a 2 s
  // limit and in time for this one.
  comportement(200, R"({"status":"success","data":[]})", 2200);
  EXPECT_EQ(echec([&] { attendre(s.getTicketsEnCours("S1")); }), "<réussi>");
  // The factor belongs to the clock and not to this service, so leaving it at 0.2 would shorten
  // the waits of whatever runs next.
  horloge::setFacteurDelais(1);
  serveurEssai().effacerComportements();
}

TEST_F(ParkingTest, SortieAuGuichetEnUneTransaction) {
  ParkingService s;
  const Row t = attendre(s.creerEntree("FC", "", "", "AB123", "1", 0, "Moto"));
  const qint64 id = t.value("id").toLongLong();
  {
    const proprietaires::PorteeEssai essai;
    // Marked as sent beforehand, so that 'paye/no' at the end can come only from the close.
    base().execute("UPDATE parking_tickets SET etat_sync = 'yes'");
  }
  // A failure after the close takes the close back with it.
  EXPECT_THROW(base().transaction([&](Executor& tx) {
    // The overloads that take tx write inside the caller's transaction instead of on their own;
    // that is what lets the throw below undo both writes.
    s.cloturerSortie(tx, 30, "Cash", id, 500);
    s.enregistrerEncaissement(tx, "Stationnement AB123", "Cash", "AB123", "ticket", 500, "PK1", "", "1");
    throw ErreurMeruva("coupure");
  }),
               ErreurMeruva);
  EXPECT_EQ(valeur("SELECT etat FROM parking_tickets").toString(), "en_cours");
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM parking_encaissements").toInt(), 0);

  // The same two writes without the throw. They can succeed because the rollback left the ticket
  // open.
  base().transaction([&](Executor& tx) {
    s.cloturerSortie(tx, 30, "Cash", id, 500);
    s.enregistrerEncaissement(tx, "Stationnement AB123", "Cash", "AB123", "ticket", 500,
                              t.value("code_ticket").toString(), "", QString::number(id));
  });
  EXPECT_EQ(valeur("SELECT etat || '/' || etat_sync FROM parking_tickets").toString(), "paye/no");
  EXPECT_EQ(valeur("SELECT code_ticket FROM parking_encaissements").toString(),
            t.value("code_ticket").toString());
  // In this table etat is the sending mark. A ticket uses etat for the stay itself, which is why
  // its mark sits in etat_sync.
  EXPECT_EQ(valeur("SELECT etat FROM parking_encaissements").toString(), "no");
}

// Online, a ticket's exit and its takings are one call: a retry after a cut finds it done, and another
// device's exit of the cashed ticket is refused, its takings with it.
TEST_F(ParkingTest, SortieEnLigneEnUnAppelUneFois) {
  enLigne(true);
  // The ticket is placed directly on the server, so this test depends on the exit call and not on
  // creerEntree.
  deposer("parking_tickets",
          {{"code_ticket", "T1"}, {"plaque", "AB123"}, {"etat", "en_cours"}, {"iu", "PK1"}}, true);
  const qint64 id = lignes("parking_tickets", true).first().value("id").toLongLong();
  ParkingService s;
  ParkingService::SortieEnLigne sortie;
  sortie.minutes = 95;
  sortie.modePaiement = "Cash";
  // The exit time travels with the request instead of being read at each attempt, so a retry
  // describes the same exit.
  sortie.heureSortie = "2025-03-07 12:35:00";
  sortie.libelle = "Stationnement AB123";
  sortie.plaque = "AB123";
  sortie.codeTicket = "T1";
  sortie.devise = "FC";
  sortie.ticketId = id;
  sortie.montant = 1000;
  // Counting from here leaves out earlier requests: the exit and its takings must add exactly one.
  const int avant = requetesParking().size();
  attendre(s.sortieEnLigne(sortie));
  ASSERT_EQ(requetesParking().size(), avant + 1);
  EXPECT_EQ(requetesParking().last().valeur("action"), "operation");
  EXPECT_EQ(lignes("parking_tickets", true).first().value("etat"), "paye");
  ASSERT_EQ(lignes("parking_encaissements", true).size(), 1);

  attendre(s.sortieEnLigne(sortie));  // the same device again, as after a cut
  EXPECT_EQ(lignes("parking_encaissements", true).size(), 1);

  // The same exit now comes from another device. What passed as a repeat a moment ago is refused,
  // and the takings stay at one row.
  pref("poste_une_fois", QStringLiteral("AUTRE"));
  EXPECT_EQ(echec([&] { attendre(s.sortieEnLigne(sortie)); }), "Ticket déjà encaissé sur un autre poste.");
  EXPECT_EQ(lignes("parking_encaissements", true).size(), 1);
}
