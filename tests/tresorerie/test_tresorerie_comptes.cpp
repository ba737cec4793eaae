/*
 * Checks the treasury accounts of TresorerieService: balances summed from movements, saving and
 * removing accounts, free codes, number reading and new identifiers. Most tests work on the local
 * database, where rows are planted directly and then read or changed through the service. After
 * enLigne(true) the same calls go to a fake server, whose scripted answers and recorded requests
 * are checked instead. The clock, and for identifiers the random source, are fixed wherever a test
 * expects an exact code, date or identifier, so they must be set before the call under test.
 * Refused operations are compared by their message, often followed by a check that the stored rows
 * did not change.
 */
#include <QRegularExpression>

#include "support/semis_essai.h"
#include "tresorerie_fixture.h"

namespace {

using TS = TresorerieService;

// Movements are planted here without going through the service, so a test can create rows such as
// a cancelled one, one of another idm or one without an account.
class TresoComptes : public TresoTest {
 protected:
  // A movement written straight into the ledger.
  static void mouvement(const QString& compteIu, const QString& devise, const QString& sens, double montant,
                        const QString& status = QStringLiteral("0"),
                        const QString& idm = QStringLiteral("M1"),
                        const QString& idSuc = QStringLiteral("S1")) {
    // The counter is shared by all calls in the process, so no two planted rows get the same iu:
    // X1, X2 and so on.
    static int n = 0;
    semis(base()).insert(QStringLiteral("mouvements_tresorerie"),
                         {{QStringLiteral("iu"), QStringLiteral("X%1").arg(++n)},
                          {QStringLiteral("compte_iu"), compteIu},
                          {QStringLiteral("devise"), devise},
                          {QStringLiteral("sens"), sens},
                          {QStringLiteral("montant"), montant},
                          {QStringLiteral("status"), status},
                          {QStringLiteral("idm"), idm},
                          {QStringLiteral("id_suc"), idSuc}});
  }
  static QString codeDe(const QString& iu) {
    return attendre(TS::compte(iu))->value(QStringLiteral("code")).toString();
  }
};

TEST_F(TresoComptes, SoldesSurLesLignesVivantesDeToutesLesSuccursales) {
  const QString a = compte(QStringLiteral("Coffre")), b = compte(QStringLiteral("Banque"));
  // Entries add and exits subtract: 1000 - 250 = 750 FC. The exit is recorded in branch S2 and
  // still counts, because balances cover all branches.
  mouvement(a, QStringLiteral("FC"), QStringLiteral("entree"), 1000);
  mouvement(a, QStringLiteral("FC"), QStringLiteral("sortie"), 250, QStringLiteral("0"), QStringLiteral("M1"),
            QStringLiteral("S2"));
  mouvement(a, QStringLiteral("FC"), QStringLiteral("entree"), 5000, QStringLiteral("1"));  // cancelled
  // This row carries another idm, so account a shows no USD balance at all, not even a zero.
  mouvement(a, QStringLiteral("USD"), QStringLiteral("entree"), 7, QStringLiteral("0"), QStringLiteral("M2"));
  // Nothing prevents a balance from going below zero: a lone exit of 40 reads as -40.
  mouvement(b, QStringLiteral("USD"), QStringLiteral("sortie"), 40);
  // A movement without an account must not create an entry under an empty key.
  mouvement(QString(), QStringLiteral("USD"), QStringLiteral("entree"), 9);

  const SoldesTresorerie s = attendre(TS::soldesParCompte());
  EXPECT_EQ(s,
            (SoldesTresorerie{{a, {{QStringLiteral("FC"), 750.0}}}, {b, {{QStringLiteral("USD"), -40.0}}}}));
  EXPECT_EQ(attendre(TS::soldesCompte(a)), (QMap<QString, double>{{QStringLiteral("FC"), 750.0}}));
  // An unknown account yields an empty map, not a failure.
  EXPECT_TRUE(attendre(TS::soldesCompte(QStringLiteral("inconnu"))).isEmpty());
  EXPECT_EQ(dispo(a, QStringLiteral("FC")), 750.0);
  // A currency without movements is absent from the map of balances, but dispo gives 0 for it.
  EXPECT_EQ(dispo(a, QStringLiteral("USD")), 0.0);
  EXPECT_EQ(dispo(b, QStringLiteral("USD")), -40.0);

  // Without an idm the service answers with nothing; it does not fall back to the rows of every
  // idm.
  PreferencesStore::instance().remove(QStringLiteral("idm"));
  EXPECT_TRUE(attendre(TS::soldesParCompte()).isEmpty());
  EXPECT_TRUE(attendre(TS::comptes()).isEmpty());
}

TEST_F(TresoComptes, EnregistrementEtNoms) {
  // The fixed time, down to the millisecond, becomes the middle of the identifier: 2024-05-02
  // 09:30:01.042 gives 20240502093001042.
  horloge::fixer(QDateTime(QDate(2024, 5, 2), QTime(9, 30, 1, 42)));
  // The name is trimmed before it is checked, so two spaces count as no name.
  EXPECT_EQ(refus(TS::enregistrerCompte({}, QStringLiteral("  "), {}, {}, {}, {}, {}, {}, {}, {})),
            QStringLiteral("Le nom du compte est obligatoire"));
  const QString coffre =
      attendre(TS::enregistrerCompte({}, QStringLiteral(" Coffre "), {}, QStringLiteral("Coffre"),
                                     QStringLiteral(" Rawbank "), {}, QStringLiteral("USD;FC"), {}, {}, {}));
  // After the time come four drawn characters. Their alphabet leaves out I, O, 0 and 1.
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("^CT20240502093001042[A-HJ-NP-Z2-9]{4}$")).match(coffre).hasMatch())
      << coffre.toStdString();
  const Row r = *attendre(TS::compte(coffre));
  EXPECT_EQ(r.value(QStringLiteral("nom")), QStringLiteral("Coffre"));
  EXPECT_EQ(r.value(QStringLiteral("institution")), QStringLiteral("Rawbank"));
  // No code was passed for this new account, so it received the first free one.
  EXPECT_EQ(r.value(QStringLiteral("code")), QStringLiteral("CPT001"));
  EXPECT_EQ(r.value(QStringLiteral("date_creation")), QStringLiteral("2024-05-02"));
  EXPECT_EQ(r.value(QStringLiteral("user")), QStringLiteral("Awa"));
  EXPECT_EQ(r.value(QStringLiteral("id_suc")), QStringLiteral("S1"));
  EXPECT_EQ(r.value(QStringLiteral("etat")), QStringLiteral("no"));

  // Names are compared without regard to case, so "coffre" clashes with "Coffre". The message
  // repeats the name as it was typed.
  EXPECT_EQ(refus(TS::enregistrerCompte({}, QStringLiteral("coffre"), {}, {}, {}, {}, {}, {}, {}, {})),
            QStringLiteral("Un compte porte deja ce nom : coffre"));
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM comptes_tresorerie")), 1);

  // Saving an account again under its own name is no clash; clearing its code stores none.
  base().rawUpdate(QStringLiteral("UPDATE comptes_tresorerie SET etat = 'ok'"));
  // The clock moves on a month to show that an edit keeps the first creation date. The etat was
  // just forced to "ok", so finding "no" afterwards proves that saving resets it.
  horloge::fixer(QDateTime(QDate(2024, 6, 1), QTime(8, 0)));
  EXPECT_EQ(attendre(TS::enregistrerCompte(coffre, QStringLiteral("COFFRE"), QStringLiteral(" "), {}, {}, {},
                                           {}, {}, {}, {})),
            coffre);
  const Row edite = *attendre(TS::compte(coffre));
  // On an existing account a blank code is stored as empty. No new code is assigned, unlike at the
  // first save.
  EXPECT_EQ(edite.value(QStringLiteral("code")), QString());
  EXPECT_EQ(edite.value(QStringLiteral("nom")), QStringLiteral("COFFRE"));
  EXPECT_EQ(edite.value(QStringLiteral("date_creation")), QStringLiteral("2024-05-02"));
  EXPECT_EQ(edite.value(QStringLiteral("etat")), QStringLiteral("no"));

  // A removed account's name is free again; the removed account is still found.
  attendre(TS::supprimerCompte(coffre));
  const QString neuf = compte(QStringLiteral("coffre"));
  EXPECT_NE(neuf, coffre);
  // Removal only sets status to 1 and keeps the row. comptes() leaves such rows out, while
  // comptes(true) returns them too, hence 1 and 2.
  EXPECT_EQ(attendre(TS::comptes()).size(), 1);
  EXPECT_EQ(attendre(TS::comptes(true)).size(), 2);
  EXPECT_EQ(attendre(TS::compte(coffre))->value(QStringLiteral("status")), QStringLiteral("1"));
  EXPECT_FALSE(attendre(TS::compte(QString())).has_value());
}

TEST_F(TresoComptes, CodeLibre) {
  struct Cas {
    const char* nom;
    QStringList pris;
    QString attendu;
  };
  // The lowest free number wins, so a gap is filled before the series grows. A code in lower case
  // still takes its number: with cpt002 present, the next free code is CPT004.
  const Cas cas[] = {
      {"aucun", {}, QStringLiteral("CPT001")},
      {"un trou", {"CPT001", "CPT003"}, QStringLiteral("CPT002")},
      {"casse ignorée", {"CPT001", "cpt002", "CPT003"}, QStringLiteral("CPT004")},
      {"au-delà de 999", {}, QStringLiteral("CPT1000")},
  };
  horloge::fixer(QDateTime(QDate(2024, 5, 2), QTime(14, 5, 9)));
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // The cases share one database, so the codes left by the previous case must go first.
    base().execute(QStringLiteral("DELETE FROM comptes_tresorerie"));
    QStringList pris = c.pris;
    // Fills CPT001 to CPT999, padded to three digits. The next code simply grows to four digits.
    if (c.attendu == QLatin1String("CPT1000"))
      for (int n = 1; n <= 999; ++n) pris << QStringLiteral("CPT%1").arg(n, 3, 10, QLatin1Char('0'));
    // A single transaction covers the whole batch, so the rows are not committed one by one.
    base().transaction([&](Executor& e) {
      // Odd rows are removed accounts and even rows live ones. In the gap case CPT001 belongs to a
      // removed account and is still not given out again.
      int i = 0;
      for (const QString& code : pris)  // removed accounts keep their code
        e.insert(QStringLiteral("comptes_tresorerie"),
                 {{QStringLiteral("iu"), QStringLiteral("C%1").arg(++i)},
                  {QStringLiteral("code"), code},
                  {QStringLiteral("idm"), QStringLiteral("M1")},
                  {QStringLiteral("status"), i % 2 ? QStringLiteral("1") : QStringLiteral("0")}});
    });
    EXPECT_EQ(attendre(TS::codeLibre()), c.attendu);
  }
  // The last case left CPT001 to CPT999 in the table, so these rows take all the remaining numbers
  // up to 9999. The code then falls back on the time of day: 14:05:09 gives CPT140509.
  base().transaction([&](Executor& e) {
    for (int n = 1000; n <= 9999; ++n)
      e.insert(QStringLiteral("comptes_tresorerie"),
               {{QStringLiteral("code"), QStringLiteral("CPT%1").arg(n)},
                {QStringLiteral("idm"), QStringLiteral("M1")}});
  });
  EXPECT_EQ(attendre(TS::codeLibre()), QStringLiteral("CPT140509"));
}

TEST_F(TresoComptes, RetraitDUnCompteSelonSesSoldes) {
  const QString a = compte(QStringLiteral("Coffre"));
  mouvement(a, QStringLiteral("USD"), QStringLiteral("sortie"), 5);
  mouvement(a, QStringLiteral("FC"), QStringLiteral("entree"), 12.5);
  // A negative balance blocks the removal just as a positive one does. The currencies are listed
  // in alphabetical order, not in the order of the movements, with a decimal comma and a no-break
  // space before the currency.
  EXPECT_EQ(refus(TS::supprimerCompte(a)),
            QStringLiteral("Ce compte porte encore un solde (12,50\u00a0FC, -5,00\u00a0USD). Transferez-le "
                           "avant de le retirer."));
  // The refusal must leave the account live.
  EXPECT_EQ(attendre(TS::compte(a))->value(QStringLiteral("status")), QStringLiteral("0"));

  semis(base()).rawUpdate(QStringLiteral("UPDATE mouvements_tresorerie SET status = '1'"));
  // With the earlier movements cancelled, only 0.00005 USD is left. So small a remainder does not
  // block the removal.
  mouvement(a, QStringLiteral("USD"), QStringLiteral("entree"), 0.00005);
  attendre(TS::supprimerCompte(a));
  EXPECT_EQ(attendre(TS::compte(a))->value(QStringLiteral("status")), QStringLiteral("1"));
  EXPECT_TRUE(attendre(TS::comptes()).isEmpty());
  EXPECT_EQ(dispo(a, QStringLiteral("USD")), 0.00005) << "its movements still count";
}

TEST_F(TresoComptes, LectureDesNombres) {
  struct Cas {
    QVariant valeur;
    double attendu;
  };
  // Null, empty and unreadable values all read as 0 without an error. Text may use a comma or a
  // dot for the decimals, and spaces around or inside the number are dropped: "1 234,5" gives
  // 1234.5.
  const Cas cas[] = {{QVariant(), 0},
                     {QVariant(12.5), 12.5},
                     {QVariant(3), 3},
                     {QStringLiteral("12,5"), 12.5},
                     {QStringLiteral(" 7.25 "), 7.25},
                     {QStringLiteral("1 234,5"), 1234.5},
                     {QStringLiteral("-4"), -4},
                     {QStringLiteral("douze"), 0},
                     {QStringLiteral(""), 0}};
  // Exact comparison works here because the expected values, such as 12.5 and 7.25, have an exact
  // binary form.
  for (const Cas& c : cas) EXPECT_EQ(TS::enDouble(c.valeur), c.attendu) << c.valeur.toString().toStdString();
}

TEST_F(TresoComptes, ReponsesDuServeur) {
  enLigne(true);
  // The page is 6 + 300 = 306 characters long, more than the 200 that the error message quotes, so
  // the cut is tested too.
  const QString page = QStringLiteral("<html>") + QString(300, QLatin1Char('x'));
  const QString nonJson = QStringLiteral(
      "Reponse non-JSON du serveur (api_tresorerie.php absent ou en erreur). Debut de la reponse : ");
  struct Cas {
    const char* nom;
    ComportementEssai comportement;
    QString message;
  };
  // The cases follow the order of the checks. The HTTP status comes first: a 500 fails even though
  // its body says success. A body that is not JSON is quoted after trimming. The list [1] is valid
  // JSON but not the expected object, and gets the same general message as a refusal without text.
  const Cas cas[] = {
      {"HTTP 500",
       {.statut = 500, .corps = "{\"status\":\"success\"}"},
       QStringLiteral("Serveur indisponible (HTTP 500). Verifiez que api_tresorerie.php est bien deploye.")},
      {"page HTML", {.statut = 200, .corps = page.toUtf8()}, nonJson + page.left(200)},
      {"court et blancs",
       {.statut = 200, .corps = "  \n Fatal error"},
       nonJson + QStringLiteral("Fatal error")},
      {"refus",
       {.statut = 200, .corps = "{\"status\":\"error\",\"message\":\"Non\"}"},
       QStringLiteral("Non")},
      {"refus muet", {.statut = 200, .corps = "{\"status\":\"error\"}"}, QStringLiteral("Erreur serveur")},
      {"liste", {.statut = 200, .corps = "[1]"}, QStringLiteral("Erreur serveur")},
      {"solde illisible",
       {.statut = 200,
        .corps = R"({"status":"success","data":[{"compte_iu":"A","devise":"USD","solde":"abc"}]})"},
       QStringLiteral("« solde » n'est pas un nombre : « abc »")},
      {"sans réponse", {.delaiMs = 600000}, QStringLiteral("Délai d’attente de la requête dépassé")},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    serveurEssai().setComportement(kCheminTresoEssai, c.comportement);
    // The hang meets its limit on the fake clock: a real short limit raced the server's answer when
    // a loaded machine held the event loop longer than the server's delay.
    horloge::simulerDelais(c.comportement.delaiMs > 0);
    // The reading is started but not awaited yet, because in the case without an answer the fake
    // clock has to be moved on while the request is still pending.
    auto lecture = TS::soldesParCompte();
    if (c.comportement.delaiMs > 0) {
      EXPECT_TRUE(expirerRequetes(20000));
    }
    EXPECT_EQ(refus(std::move(lecture)), c.message);
  }
  // Real delays and the server's normal answers come back before the next part, which must not
  // inherit the last scripted case.
  horloge::simulerDelais(false);
  serveurEssai().effacerComportements();

  // Balances read from the server: a text balance with a decimal comma, a null one 0, rows missing a key
  // skipped.
  serveurEssai().setComportement(
      kCheminTresoEssai,
      {.statut = 200,
       .corps =
           "{\"status\":\"success\",\"data\":[{\"compte_iu\":\"A\",\"devise\":\"FC\",\"solde\":\"12,5\"},"
           "{\"compte_iu\":\"A\",\"devise\":\"USD\",\"solde\":null},{\"compte_iu\":\"\",\"devise\":\"FC\","
           "\"solde\":1},{\"compte_iu\":\"B\",\"devise\":\"FC\",\"solde\":-3}]}",
       .fois = 1});
  // The null USD balance is kept as 0.0, whereas the text "abc" above made the whole reading fail.
  // The row with an empty compte_iu leaves no trace in the map.
  EXPECT_EQ(
      attendre(TS::soldesParCompte()),
      (SoldesTresorerie{{QStringLiteral("A"), {{QStringLiteral("FC"), 12.5}, {QStringLiteral("USD"), 0.0}}},
                        {QStringLiteral("B"), {{QStringLiteral("FC"), -3.0}}}}));
  const RequeteHttp r = serveurEssai().requetesRecues(kCheminTresoEssai).last();
  EXPECT_EQ(r.champ(QStringLiteral("action")), QStringLiteral("soldes"));
  EXPECT_EQ(r.champ(QStringLiteral("idm")), QStringLiteral("M1"));
  // Presence is tested apart from the value, to tell a field sent empty from a field not sent. The
  // empty branch goes with balances that cover all branches.
  EXPECT_TRUE(r.aChamp(QStringLiteral("id_suc")));
  EXPECT_EQ(r.champ(QStringLiteral("id_suc")), QString());
}

TEST_F(TresoComptes, ComptesEnLigne) {
  enLigne(true);
  const QString a = attendre(TS::enregistrerCompte({}, QStringLiteral("Banque"), {}, QStringLiteral("Banque"),
                                                   {}, QStringLiteral("0012"), {}, {}, {}, {}));
  const QString b = compte(QStringLiteral("Airtel"));
  // The last request received is the saving of the second account. Its code is CPT002 because the
  // first account, saved without a code, already holds CPT001 on the server.
  const RequeteHttp envoi = serveurEssai().requetesRecues(kCheminTresoEssai).last();
  EXPECT_EQ(envoi.champ(QStringLiteral("action")), QStringLiteral("compte_enregistrer"));
  EXPECT_EQ(envoi.champ(QStringLiteral("code")), QStringLiteral("CPT002"));
  EXPECT_EQ(envoi.champ(QStringLiteral("status")), QStringLiteral("0"));
  EXPECT_EQ(envoi.champ(QStringLiteral("date_creation")),
            horloge::maintenant().toString(QStringLiteral("yyyy-MM-dd")));

  // Airtel was created second but comes first, since the list is sorted by name.
  const Rows c = attendre(TS::comptes());
  ASSERT_EQ(c.size(), 2);
  EXPECT_EQ(c.first().value(QStringLiteral("iu")), b) << "ordered by name";
  // The name clash is found among the accounts on the server, with the same message as offline and
  // again without regard to case.
  EXPECT_EQ(refus(TS::enregistrerCompte({}, QStringLiteral("banque"), {}, {}, {}, {}, {}, {}, {}, {})),
            QStringLiteral("Un compte porte deja ce nom : banque"));
  attendre(TS::supprimerCompte(a));
  EXPECT_EQ(attendre(TS::comptes()).size(), 1);
  // The removed account can still be read by its iu. Its number is kept as text, so the leading
  // zeros of "0012" survive.
  EXPECT_EQ(attendre(TS::compte(a))->value(QStringLiteral("numero_compte")), QStringLiteral("0012"));
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM comptes_tresorerie")), 0)
      << "the local table is left alone";
}

// Identifiers from a fixed clock and a scripted random source.
class IdentifiantsTreso : public TresoComptes {
 protected:
  void SetUp() override {
    TresoComptes::SetUp();
    // With the time frozen, two identifiers differ only in their four drawn characters. Each
    // character takes one draw, so the first four calls, which return 0, spell AAAA and the later
    // ones, which return 1, spell B.
    horloge::fixer(QDateTime(QDate(2024, 5, 2), QTime(9, 30, 1, 42)));
    // "AAAA" for the first draw, "BBBB" for the next.
    TS::setTirage([n = 0](quint32) mutable { return quint32(n++ < 4 ? 0 : 1); });
  }
  // Must match the time set in SetUp, since the tests build the expected identifiers from it.
  const QString stamp = QStringLiteral("20240502093001042");
};

TEST_F(IdentifiantsTreso, UnIdentifiantNeufDejaPrisEstTireDeNouveau) {
  // Takes in advance the very identifier that the first draw will produce, which forces a second
  // draw.
  base().insert(QStringLiteral("comptes_tresorerie"),
                {{QStringLiteral("iu"), QStringLiteral("CT") + stamp + "AAAA"},
                 {QStringLiteral("nom"), QStringLiteral("Ancien")},
                 {QStringLiteral("idm"), QStringLiteral("M1")}});
  EXPECT_EQ(compte(QStringLiteral("Coffre")), QStringLiteral("CT") + stamp + "BBBB");
  // The planted account still has its name: the clash led to a new identifier and not to an
  // overwrite.
  EXPECT_EQ(attendre(TS::compte(QStringLiteral("CT") + stamp + "AAAA"))->value(QStringLiteral("nom")),
            QStringLiteral("Ancien"));
}

TEST_F(IdentifiantsTreso, UnMouvementExistantNEstJamaisEcrase) {
  const QString ancien = QStringLiteral("MT") + stamp + "AAAA";
  base().insert(QStringLiteral("comptes_tresorerie"), {{QStringLiteral("iu"), QStringLiteral("C1")},
                                                       {QStringLiteral("nom"), QStringLiteral("Coffre")},
                                                       {QStringLiteral("idm"), QStringLiteral("M1")}});
  // This movement already holds the identifier that the next one would get first. Its amount and
  // its etat are distinctive, so an overwrite would show.
  semis(base()).insert(QStringLiteral("mouvements_tresorerie"),
                       {{QStringLiteral("iu"), ancien},
                        {QStringLiteral("compte_iu"), QStringLiteral("C1")},
                        {QStringLiteral("devise"), QStringLiteral("USD")},
                        {QStringLiteral("sens"), QStringLiteral("entree")},
                        {QStringLiteral("montant"), 70.0},
                        {QStringLiteral("type"), QStringLiteral("APPORT")},
                        {QStringLiteral("idm"), QStringLiteral("M1")},
                        {QStringLiteral("etat"), QStringLiteral("ok")}});
  attendre(TS::apport(QStringLiteral("C1"), QStringLiteral("2024-05-02"), QStringLiteral("USD"), {}, 5));
  const Rows m = mouvements();
  ASSERT_EQ(m.size(), 2);
  // The old row keeps both its amount and its etat, and the new one is stored beside it under the
  // second draw.
  EXPECT_EQ(m[0].value(QStringLiteral("montant")).toDouble(), 70.0);
  EXPECT_EQ(m[0].value(QStringLiteral("etat")), QStringLiteral("ok"));
  EXPECT_EQ(m[1].value(QStringLiteral("iu")), QStringLiteral("MT") + stamp + "BBBB");
  // Both movements count: 70 + 5 = 75.
  EXPECT_EQ(dispo(QStringLiteral("C1"), QStringLiteral("USD")), 75.0);
}

TEST_F(IdentifiantsTreso, UneReferenceDeTransfertDejaPriseEstTireeDeNouveau) {
  const QString a = compte(QStringLiteral("A")), b = compte(QStringLiteral("B"));  // take AAAA, BBBB
  // A new source restarts the count, since creating the two accounts used up the first one. Value
  // 2 stands for C, so the second reference can be told from the identifiers of the accounts.
  TS::setTirage([n = 0](quint32) mutable { return quint32(n++ < 4 ? 0 : 2); });    // AAAA, then CCCC
  // The planted iu is the reference AAAA plus a final O, so no row bears the bare reference. The
  // transfer must still treat AAAA as taken, because the rows of a transfer extend its reference
  // with a letter.
  semis(base()).insert(QStringLiteral("mouvements_tresorerie"),
                       {{QStringLiteral("iu"), QStringLiteral("MT") + stamp + "AAAAO"},
                        {QStringLiteral("montant"), 1.0},
                        {QStringLiteral("idm"), QStringLiteral("M1")}});
  EXPECT_EQ(attendre(TS::transfert(b, a, false, QStringLiteral("2024-05-02"), QStringLiteral("USD"), {}, 3)),
            QStringLiteral("MT") + stamp + "CCCC");
  // The planted row and the two rows written by the transfer make three.
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM mouvements_tresorerie")), 3);
  // The planted row still has its amount of 1, so the transfer of 3 did not write over it.
  EXPECT_EQ(entier(QStringLiteral("SELECT montant FROM mouvements_tresorerie WHERE iu = ?"),
                   {QStringLiteral("MT") + stamp + "AAAAO"}),
            1);
}

}  // namespace
