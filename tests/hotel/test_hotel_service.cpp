/*
 * Runs HotelService in both of its modes: against the local database, seeded through semis(), and
 * against a test server whose tables are filled by deposer(). enLigne() switches the mode, and
 * attendre() waits for the result of an asynchronous call before anything is checked. The tests
 * compare rows, error texts and the form fields recorded by the server, so many expectations
 * depend on exact wording. The last two tests also post forms directly through ServeurClient,
 * which checks the test server's own rules for reads and check-outs. Expected values combine the
 * seeds with the fixture's clock and its firm and branch preferences.
 */
#include <QJsonArray>
#include <QSet>

#include "core/erreur.h"
#include "hotel_fixture.h"
#include "secteurs/hotel/hotel_service.h"

namespace {
// Keeps the order of the rows, so comparing the result with a list checks sorting as well as
// content.
QStringList numeros(const Rows& r) {
  QStringList n;
  for (const Row& l : r) n << l.value(QStringLiteral("numero")).toString();
  return n;
}
// Turns the outcome of a call into one comparable string: the user-facing text of the exception,
// or the marker "<réussi>" when nothing was thrown. An exception that does not derive from
// std::exception passes through and fails the test.
QString echec(std::function<void()> f) {
  try {
    f();
  } catch (const std::exception& e) {
    return texteErreur(e);
  }
  return QStringLiteral("<réussi>");
}
}  // namespace

// One service instance is kept throughout while the preferences change under it, so a value cached
// at construction would make the later checks fail.
TEST_F(HotelTest, PreferencesReluesAChaqueAppelEtEntrepriseZeroSansIdm) {
  HotelService s;
  EXPECT_EQ(s.idm(), "0");
  EXPECT_EQ(s.idSuc(), "0");
  EXPECT_FALSE(s.online());
  chambre("7");
  EXPECT_EQ(numeros(attendre(s.getChambres())), QStringList{"7"});
  EXPECT_EQ(s.user(), "reception@exemple.cd");

  // The next call of the same instance goes to the server.
  enLigne(true);
  // Room 7 is still in the local database, so getting only S9 shows that the read used the server
  // and did not merge the two sources.
  deposer("hotel_chambres", {{{"iu", "HCHS"}, {"numero", "S9"}, {"statut", "libre"}}});
  EXPECT_EQ(numeros(attendre(s.getChambres())), QStringList{"S9"});
  // Exactly one request: the earlier local read sent nothing to the server.
  ASSERT_EQ(requetesHotel().size(), 1);
  EXPECT_EQ(requetesHotel().first().valeur("action"), "get_chambres");
  EXPECT_EQ(requetesHotel().first().valeur("id_suc"), "S1");

  // No firm id: reads and writes as firm "0".
  enLigne(false);
  PreferencesStore::instance().remove(QStringLiteral("idm"));
  attendre(s.saveChambre({{"numero", "Z1"}}));
  EXPECT_EQ(valeur("SELECT idm FROM hotel_chambres WHERE numero = 'Z1'").toString(), "0");
  // Room 7 disappears from the list because it was created under the previous firm id; only Z1 was
  // written as firm "0".
  EXPECT_EQ(numeros(attendre(s.getChambres())), QStringList{"Z1"});
}

// An identifier is a three-letter prefix, twelve characters that must differ from call to call,
// then four more, 19 in all.
TEST_F(HotelTest, IdentifiantsDistinctsSousUneHorlogeFigee) {
  QSet<QString> vus;
  for (int i = 0; i < 500; ++i) {
    const QString iu = HotelService::_iu(QStringLiteral("HAC"));
    EXPECT_TRUE(iu.startsWith("HAC")) << iu.toStdString();
    EXPECT_EQ(iu.size(), 3 + 12 + 4) << iu.toStdString();
    // Only the twelve middle characters are collected. A difference in the last four therefore
    // cannot hide a repeat in the part under test.
    vus.insert(iu.mid(3, 12));
  }
  // The frozen clock gives one millisecond; every key still has its own digits.
  EXPECT_EQ(vus.size(), 500);
}

TEST_F(HotelTest, ConfigurationParDefautEtLaPlusRecenteDeLEntreprise) {
  HotelService s;
  // With no row stored, the read still gives a complete configuration, and its empty iu tells it
  // apart from a saved one.
  const Row d = attendre(s.getConfig());
  EXPECT_EQ(d, (Row{{"nuitee_type", "24h"},
                    {"heure_cutoff", "10:00"},
                    {"devise_defaut", "FC"},
                    {"entete_facture", ""},
                    {"pied_facture", ""},
                    {"iu", ""}}));
  // HCFG2 must win: it is the last row of firm M1 even though it belongs to branch S2, while HCFG3
  // is later still but belongs to firm M2. The choice goes by firm, not by branch.
  semis().execute(
      "INSERT INTO hotel_config (iu, idm, id_suc, nuitee_type, devise_defaut) VALUES "
      "('HCFG1', 'M1', 'S1', 'cutoff', 'USD'), ('HCFG2', 'M1', 'S2', 'cutoff', 'FCFA'), "
      "('HCFG3', 'M2', 'S1', '24h', 'FC')");
  const Row c = attendre(s.getConfig());
  EXPECT_EQ(c.value("iu"), "HCFG2");
  EXPECT_EQ(c.value("devise_defaut"), "FCFA");
  // The stored row has the same six keys as the default one, so the firm and branch columns are
  // not passed on.
  EXPECT_EQ(c.size(), 6);
  // The server may hold a null where the local schema cannot.
  enLigne(true);
  // The null cut-off hour is replaced by the default 10:00, while nuitee_type keeps the value sent
  // by the server.
  deposer("hotel_config", {{{"iu", "HCFGS"}, {"heure_cutoff", QJsonValue::Null}, {"nuitee_type", "cutoff"}}});
  const Row e = attendre(s.getConfig());
  EXPECT_EQ(e.value("heure_cutoff"), "10:00");
  EXPECT_EQ(e.value("nuitee_type"), "cutoff");
}

TEST_F(HotelTest, LecturesLocales) {
  HotelService s;
  // Inserted out of order on purpose. Numbers sort as text, so "10" comes before "2"; "b" drops
  // out through status 1 and "3" because it is in branch S2.
  for (const char* n : {"2", "10", "1", "b", "A"}) chambre(QString::fromLatin1(n));
  chambre("3", QStringLiteral("libre"), QStringLiteral("S2"));
  semis().execute("UPDATE hotel_chambres SET status = '1' WHERE numero = 'b'");
  EXPECT_EQ(numeros(attendre(s.getChambres())), (QStringList{"1", "10", "2", "A"}));

  // Zero padding gives Jus 00 to Jus 69, so text order matches numeric order and a search can
  // select an exact block of ten.
  for (int i = 0; i < 70; ++i)
    semis().insert("produits", {{"produit", QStringLiteral("Jus %1").arg(i, 2, 10, QLatin1Char('0'))},
                                {"barcode", QString::number(1000 + i)},
                                {"idm", "M1"},
                                {"id_suc", "S1"},
                                {"status", "0"}});
  semis().insert("produits",
                 {{"produit", "Eau"}, {"barcode", "9"}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "0"}});
  // The leading spaces are ignored and the text may match inside a name: "us 0" finds Jus 00 to
  // Jus 09, ten rows, and not Jus 10 or Eau.
  const Rows jus = attendre(s.getProduits(QStringLiteral("  us 0")));
  ASSERT_EQ(jus.size(), 10);
  EXPECT_EQ(jus.first().value("produit"), "Jus 00");
  EXPECT_EQ(jus.first().keys(), (QStringList{"devise", "id", "produit", "pv", "qte"}));
  // An empty search matches all 71 products, and the result is cut at 60.
  EXPECT_EQ(attendre(s.getProduits(QString())).size(), 60);

  // Consumptions of a stay by its local id; an unknown stay reads nothing.
  const qint64 sejour = semis().insert("hotel_sejours", {{"iu", "HSE1"}, {"idm", "M1"}, {"id_suc", "S1"}});
  // Consumptions are tied to the stay by its numeric local id, while callers pass the iu. HCO1
  // counts although its branch S9 differs from the stay's S1; HCO2 is left out by status 1. One
  // row remains.
  semis().insert("hotel_consommations",
                 {{"iu", "HCO1"}, {"id_sejour", sejour}, {"idm", "M1"}, {"id_suc", "S9"}});
  semis().insert("hotel_consommations",
                 {{"iu", "HCO2"}, {"id_sejour", sejour}, {"idm", "M1"}, {"status", "1"}});
  EXPECT_EQ(attendre(s.getConsommations("HSE1")).size(), 1);
  EXPECT_TRUE(attendre(s.getConsommations("HSEX")).isEmpty());
}

TEST_F(HotelTest, LecturesEnLigneEtEchecsDuServeur) {
  enLigne(true);
  HotelService s;
  // Stored as 2, 10, 1 and expected as 1, 10, 2: the online list has the same text order as the
  // local one, and the row with status 1 does not appear.
  deposer("hotel_chambres", {{{"iu", "H2"}, {"numero", "2"}},
                             {{"iu", "H10"}, {"numero", "10"}},
                             {{"iu", "H1"}, {"numero", "1"}},
                             {{"iu", "HX"}, {"numero", "0"}, {"status", "1"}}});
  EXPECT_EQ(numeros(attendre(s.getChambres())), (QStringList{"1", "10", "2"}));
  // When several configurations come back, the last one is used.
  deposer("hotel_config",
          {{{"iu", "HCFG1"}, {"nuitee_type", "cutoff"}}, {{"iu", "HCFG2"}, {"nuitee_type", "24h"}}});
  EXPECT_EQ(attendre(s.getConfig()).value("iu"), "HCFG2");
  // Called without an argument, the read asks the server for open reservations only.
  attendre(s.getReservations());
  EXPECT_EQ(requetesHotel().last().valeur("statut"), "reservee");

  // Each case pairs an HTTP status and body with the expected error text. A blank message falls
  // back to "Erreur serveur", just like an absent one. One element of data that is not an object,
  // here 3, rejects the whole answer, but data that is an object instead of an array reads as an
  // empty list. An answer without a status is accepted.
  const struct {
    int statut;
    const char* corps;
    const char* erreur;  // "" when the read gives an empty list
  } cas[] = {
      {500, "{}", "HTTP 500"},
      {200, R"({"status":"error","message":"Firme inconnue"})", "Firme inconnue"},
      {200, R"({"status":"error"})", "Erreur serveur"},
      {200, R"({"status":"echec","message":"  "})", "Erreur serveur"},
      {200, "[1, 2]", "Erreur serveur"},
      {200, R"({"status":"success","data":[{"numero":"1"}, 3]})",
       "Réponse du serveur invalide. Réessayez dans un instant ou contactez le support."},
      {200, R"({"status":"success","data":{"numero":"1"}})", ""},
      {200, R"({"data":[]})", ""},
  };
  for (const auto& c : cas) {
    comportement(c.statut, c.corps);
    // The inner check is evaluated only when the read succeeds; if it throws, echec returns the
    // error text and the next line judges it.
    const QString e = echec([&] { EXPECT_TRUE(attendre(s.getChambres()).isEmpty()) << c.corps; });
    EXPECT_EQ(e, *c.erreur ? QString::fromUtf8(c.erreur) : QStringLiteral("<réussi>")) << c.corps;
  }
  comportement(200, "pas du json");
  EXPECT_EQ(echec([&] { attendre(s.getTarifs()); }),
            "Réponse du serveur invalide. Réessayez dans un instant ou contactez le support.");

  // A hanging server: the wait ends on the time-out, met on the fake clock (a real shortened limit
  // raced the server's delayed answer on a loaded machine).
  horloge::simulerDelais(true);
  comportement(200, R"({"status":"success","data":[]})", 600000);
  const QString delai = echec([&] {
    // The order matters: the request must be under way before its time-out can be forced, and
    // waiting comes last. The server's answer is held back for 600000 ms, ten minutes, so it
    // cannot arrive first.
    auto lecture = s.getChambres();
    EXPECT_TRUE(expirerRequetes(HotelService::kDelaiMs));
    attendre(std::move(lecture));
  });
  EXPECT_TRUE(delai.contains(QStringLiteral("Délai"))) << delai.toStdString();
  // Reached even when the checks above fail, because echec catches the time-out error and EXPECT
  // does not stop the test.
  horloge::simulerDelais(false);
  serveurEssai().effacerComportements();
}

TEST_F(HotelTest, ProduitsEnLigneLimitesASoixante) {
  enLigne(true);
  QList<QJsonObject> p;
  for (int i = 0; i < 70; ++i) p << QJsonObject{{"produit", QStringLiteral("Jus %1").arg(i)}, {"pv", 2.5}};
  deposer("produits", p);
  HotelService s;
  EXPECT_EQ(attendre(s.getProduits(QStringLiteral("jus"))).size(), 60);
  EXPECT_EQ(requetesHotel().last().valeur("action"), "get_produits_conso");
  EXPECT_EQ(requetesHotel().last().valeur("q"), "jus");
}

TEST_F(HotelTest, ConflitDeChambreLocalEtEnLigne) {
  HotelService s;
  // Room 101 is reserved in two branches. Room 102 has only a cancelled reservation and a closed
  // stay, and room 103 an open stay planned to end on the 5th. One pair of dates carries
  // microseconds, the others do not.
  semis().execute(
      "INSERT INTO hotel_reservations (iu, chambre_numero, client_nom, date_debut, date_fin, statut, idm, "
      "id_suc) "
      "VALUES ('HRE1', '101', 'Mbala', '2025-03-10T12:00:00.000000', '2025-03-12T12:00:00.000000', "
      "'reservee', "
      "'M1', 'S1'), ('HRE2', '101', 'Autre', '2025-03-10T12:00:00', '2025-03-12T12:00:00', 'reservee', 'M1', "
      "'S2'), ('HRE3', '102', 'Annulée', '2025-03-10T12:00:00', '2025-03-12T12:00:00', 'annulee', 'M1', "
      "'S1')");
  semis().execute(
      "INSERT INTO hotel_sejours (iu, chambre_numero, client_nom, date_entree, date_sortie_prevue, statut, "
      "idm, "
      "id_suc) VALUES ('HSE1', '103', 'Kabila', '2025-03-01T12:00:00', '2025-03-05T12:00:00', 'en_cours', "
      "'M1', "
      "'S1'), ('HSE2', '102', 'Parti', '2025-03-01T12:00:00', '2025-03-20T12:00:00', 'cloture', 'M1', 'S1')");
  // The requested period runs from the 11th at midnight to the 13th at midnight. It overlaps the
  // reservation, which ends on the 12th at noon, by 36 hours.
  const QDateTime debut(QDate(2025, 3, 11), QTime(0, 0)), fin(QDate(2025, 3, 13), QTime(0, 0));
  EXPECT_EQ(attendre(s.conflitChambre("101", debut, fin)).value_or(""),
            "Réservation Mbala du 2025-03-10 au 2025-03-12");
  // The closed stay covers the whole period on paper, until the 20th, yet neither it nor the
  // cancelled reservation holds the room.
  EXPECT_FALSE(attendre(s.conflitChambre("102", debut, fin)));
  // Past its planned departure, the open stay still holds its room until now (11:00 on the 7th).
  const QDateTime avant(QDate(2025, 3, 6), QTime(0, 0));
  EXPECT_EQ(attendre(s.conflitChambre("103", avant, avant.addDays(1))).value_or(""),
            "Séjour en cours (Kabila)");
  // This period starts on the 11th, after the current time on the 7th, so the overdue stay no
  // longer counts.
  EXPECT_FALSE(attendre(s.conflitChambre("103", debut, fin)));

  enLigne(true);
  deposer("hotel_reservations", {{{"iu", "HRE9"},
                                  {"chambre_numero", "7"},
                                  {"client_nom", "Serveur"},
                                  {"statut", "reservee"},
                                  {"date_debut", "2025-03-10 12:00:00"},
                                  {"date_fin", "2025-03-12 12:00:00"}}});
  // Online, the message repeats the server's dates with their time, whereas the local message
  // above shows the day alone.
  EXPECT_EQ(attendre(s.conflitChambre("7", debut, fin)).value_or(""),
            "Réservation Serveur du 2025-03-10 12:00:00 au 2025-03-12 12:00:00");
  // The last argument names a reservation to ignore, so that one being edited does not conflict
  // with itself.
  EXPECT_FALSE(attendre(s.conflitChambre("7", debut, fin, "HRE9")));
}

// One store answers the screens' reads and the branch import's, which names no parent and pages.
TEST_F(HotelTest, ServeurDEssaiLecturesDeLImportEtDesEcrans) {
  deposer("hotel_consommations", {{{"iu", "HCO1"}, {"iu_sejour", "HSE1"}, {"libelle", "Eau"}},
                                  {{"iu", "HCO2"}, {"iu_sejour", "HSE2"}, {"libelle", "Jus"}},
                                  {{"iu", "HCO3"}, {"iu_sejour", "HSE1"}, {"status", "1"}}});
  // Posts a raw form, since the paging fields are not part of the service calls used here. The
  // list is taken by value, and action is prepended last so that it comes first.
  const auto lignes = [](ChampsFormulaire c) {
    c.prepend({"idm", "M1"});
    c.prepend({"action", "get_consommations"});
    ReponseServeur r = attendre(ServeurClient::instance().postFormulaire(HotelService::kChemin, c, 10000));
    EXPECT_TRUE(r.lireJson());
    return r.json.value("data").toArray().size();
  };
  // Without a parent, the rows of both stays come back, minus HCO3, which has status 1.
  EXPECT_EQ(lignes({}), 2);
  EXPECT_EQ(lignes({{"iu_sejour", "HSE1"}}), 1);
  // A parent that is sent but empty matches nothing, unlike a parent left out, which means no
  // filter.
  EXPECT_EQ(lignes({{"iu_sejour", ""}}), 0);
  // Paged, as the import reads: deleted rows travel too.
  EXPECT_EQ(lignes({{"offset", "0"}, {"limit", "2"}}), 2);
  // The second page holds only HCO3, the deleted row, so two pages give all three rows.
  EXPECT_EQ(lignes({{"offset", "2"}, {"limit", "2"}}), 1);

  enLigne(true);
  HotelService s;
  EXPECT_EQ(attendre(s.getConsommations("HSE2")).first().value("libelle"), "Jus");
}

// The stand-in takes a check-out's settlement of invoices whole or not at all: a refusal leaves the
// stay open and writes no instalment.
TEST_F(HotelTest, ServeurDEssaiReglementDesFacturesAuDepart) {
  deposer("hotel_sejours", {{{"iu", "HSE1"}, {"statut", "en_cours"}, {"devise", "USD"}}});
  const QString lignes = R"([{"libelle":"Chambre","montant":100.0,"devise":"USD"}])";
  deposer("hotel_factures",
          {{{"iu", "HFA1"},
            {"sejour_iu", "HSE1"},
            {"devise", "USD"},
            {"lignes_json", lignes},
            {"montant_total", 100},
            {"statut", "partiel"}},
           {{"iu", "HFA2"}, {"sejour_iu", "HSE2"}, {"devise", "USD"}, {"montant_total", 100}}});
  // An earlier instalment of 30 on the invoice of 100 leaves a balance of 70, the figure on which
  // the amounts below turn.
  deposer("hotel_paiements", {{{"iu", "HPA0"}, {"iu_facture", "HFA1"}, {"montant", 30}, {"devise", "USD"}}});
  // montant_paye is the running total after settlement, 30 + 70 = 100, not the amount paid at
  // check-out.
  const QString paye = R"([{"iu":"HFA1","montant_paye":100.0,"solde":0.0,"statut":"payee"}])";
  const auto paiement = [](const char* iu, const char* facture, double montant, const char* devise) {
    return QString(
               R"([{"iu":"%1","iu_facture":"%2","montant":%3,"devise":"%4","note":"Encaissé au check-out"}])")
        .arg(iu, facture, QString::number(montant), devise);
  };
  // Joins status and message with a space, so a success without a message reads "success " with
  // the space at the end.
  const auto poster = [](const QString& factures, const QString& paiements) {
    ChampsFormulaire c{{"action", "checkout_sejour"},
                       {"idm", "M1"},
                       {"id_suc", "S1"},
                       {"iu", "HSE1"},
                       {"remise", "0.0"},
                       {"montant_paye", "0.0"},
                       {"factures_reglees", factures},
                       {"paiements_factures", paiements}};
    ReponseServeur r = attendre(ServeurClient::instance().postFormulaire(HotelService::kChemin, c, 10000));
    EXPECT_TRUE(r.lireJson());
    return r.json.value("status").toString() + " " + r.json.value("message").toString();
  };
  // Each case departs from the valid request in one respect. For example, 70.01 exceeds the
  // balance of 70 by a cent, and HPA0 is the iu of the instalment already stored. QString(paye)
  // makes a copy because replace() changes the string in place.
  const struct {
    const char* cas;
    QString factures, paiements, reponse;
  } refus[] = {
      {"another stay's invoice", QString(paye).replace("HFA1", "HFA2"), paiement("HPA1", "HFA2", 70, "USD"),
       "error Facture introuvable"},
      {"over the balance", paye, paiement("HPA1", "HFA1", 70.01, "USD"),
       "error Le paiement dépasse le solde de la facture"},
      {"a currency not billed", paye, paiement("HPA1", "HFA1", 10, "FC"),
       "error Le paiement dépasse le solde de la facture"},
      {"an instalment stored already", paye, paiement("HPA0", "HFA1", 70, "USD"),
       "error Paiement déjà enregistré"},
      {"an invoice not settled", "[]", paiement("HPA1", "HFA1", 70, "USD"),
       "error Paiement de facture invalide"},
      {"nothing paid", paye, paiement("HPA1", "HFA1", 0, "USD"), "error Paiement de facture invalide"},
      {"a negative figure", QString(paye).replace("100.0", "-1"), "[]", "error Montant de facture invalide"},
      {"unreadable", "pas du json", "[]", "error Règlement des factures illisible"},
  };
  // The raw posts go to the server in either mode; the service must be online so that its reads
  // show the server's state and not the local database.
  enLigne(true);
  HotelService s;
  for (const auto& c : refus) {
    SCOPED_TRACE(c.cas);
    EXPECT_EQ(poster(c.factures, c.paiements), c.reponse);
    // Checked after each refusal, which also keeps the cases independent: the next one starts from
    // the same open stay and single instalment.
    EXPECT_EQ(attendre(s.getSejours("en_cours")).size(), 1);
    EXPECT_EQ(attendre(s.getPaiements("HFA1")).size(), 1);
  }
  // HPA1 was used in several refused requests and is accepted here, which confirms that none of
  // them stored it.
  EXPECT_EQ(poster(paye, paiement("HPA1", "HFA1", 70, "USD")), "success ");
  EXPECT_TRUE(attendre(s.getSejours("en_cours")).isEmpty());
  EXPECT_EQ(attendre(s.getPaiements("HFA1")).size(), 2);
  QStringList statuts;
  for (const Row& f : attendre(s.getFactures()))
    statuts << f.value("iu").toString() + "=" + f.value("statut").toString();
  // Sorted so that the check does not depend on the order in which invoices are returned. HFA2 was
  // stored without a statut and still has none, so the settlement touched only HFA1.
  statuts.sort();
  EXPECT_EQ(statuts, QStringList({"HFA1=payee", "HFA2="}));
}
