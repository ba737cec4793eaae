/*
 * Exercises the treasury movement writers of TresorerieService and reads back what they stored,
 * first in the local table, then through a test server. TresoMouvements calls the writers on two
 * accounts, then checks rows through mouvements(), lignesDe() and nombre(), and balances through
 * dispo(). TresoEnLigne switches to online mode first and looks at the requests received and the
 * rows pushed on the server instead. Transfers take the destination before the source, and the
 * reference they return is what later finds or cancels both halves.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>

#include "support/semis_essai.h"
#include "tresorerie_fixture.h"

namespace {

using TS = TresorerieService;
const QString kJour = QStringLiteral("2024-05-02");
const QString kUsd = QStringLiteral("USD");

class TresoMouvements : public TresoTest {
 protected:
  // A fatal assertion in the base SetUp only returns from that function, so the flag is tested
  // before the accounts are created on a fixture that may be half built.
  void SetUp() override {
    TresoTest::SetUp();
    if (HasFatalFailure()) return;
    a = compte(QStringLiteral("Coffre"));
    b = compte(QStringLiteral("Banque"));
  }
  // The condition is pasted into the SQL as it stands; variable values belong in args, bound to
  // the ? marks.
  static Rows lignesDe(const QString& where, const QVariantList& args = {}) {
    return base().rawQuery(QStringLiteral("SELECT * FROM mouvements_tresorerie WHERE ") + where, args);
  }
  // Counts cancelled rows too, which lets the tests tell a cancelled movement from a deleted one.
  static int nombre() { return entier(QStringLiteral("SELECT COUNT(*) FROM mouvements_tresorerie")); }
  QString a, b;
};

// The clock is fixed so that the time stamp inside the identifiers and the heure column can be
// predicted. The blank label of the withdrawal must fall back to the default text, and " Capital "
// must come back trimmed.
TEST_F(TresoMouvements, FormeDesLignesDeChaqueEcrivain) {
  horloge::fixer(QDateTime(QDate(2024, 5, 2), QTime(14, 3, 7)));
  attendre(TS::apport(a, kJour, kUsd, {}, 100));
  attendre(TS::retrait(a, false, kJour, kUsd, QStringLiteral("  "), 10));
  const QString ref = attendre(TS::transfert(b, a, false, kJour, kUsd, {}, 20));
  attendre(TS::depense(a, kJour, kUsd, {}, {}, QStringLiteral("DEP1"), 5));
  attendre(TS::sortiePourCaisse(QStringLiteral("k@exemple.cd"), QStringLiteral("Kiese"), a, false, kJour,
                                kUsd, 15, QStringLiteral("S7"), {}, QStringLiteral("TILL1")));
  attendre(TS::apport(b, kJour, QStringLiteral("FC"), QStringLiteral(" Capital "), 2500));

  // At 14:03:07 on 2 May 2024 an identifier starts with MT20240502140307, followed by three digits
  // and four characters from a set without I, O, 0 and 1. The end anchor is added by the users of
  // the pattern.
  const QString mt = QStringLiteral("^MT20240502140307\\d{3}[A-HJ-NP-Z2-9]{4}");
  // The iu member is a regular expression, while the other members are compared for equality.
  struct Attendu {
    QString type, iu, reference, sens, compte, contrepartieIu, contrepartieNom, caissier, libelle, idSuc;
    double montant;
  };
  // Six calls give seven rows, because the transfer writes an outgoing and an incoming half. The
  // entries must stay in the order in which mouvements() returns the rows, since they are paired
  // by index.
  const Attendu attendus[] = {
      {"APPORT", mt + "$", "", "entree", a, "", "", "", "Apport de fonds", "S1", 100},
      {"RETRAIT", mt + "$", "", "sortie", a, "", "", "", "Retrait de fonds", "S1", 10},
      {"TRANSFERT_OUT", "^" + ref + "O$", ref, "sortie", a, b, "Banque", "", "Transfert vers Banque", "S1",
       20},
      {"TRANSFERT_IN", "^" + ref + "I$", ref, "entree", b, a, "Coffre", "", "Transfert depuis Coffre", "S1",
       20},
      {"DEPENSE", mt + "$", "DEP1", "sortie", a, "", "", "caisse@exemple.cd", "Depense", "", 5},
      {"DOTATION_CAISSE", "^MTCTILL1$", "TILL1", "sortie", a, "k@exemple.cd", "Kiese", "k@exemple.cd",
       "Dotation de la caisse de Kiese", "S7", 15},
      {"APPORT", mt + "$", "", "entree", b, "", "", "", "Capital", "S1", 2500},
  };
  EXPECT_TRUE(QRegularExpression(mt + "$").match(ref).hasMatch()) << ref.toStdString();
  const Rows m = mouvements();
  // Fatal on purpose: the loop below indexes m by the size of the expected table.
  ASSERT_EQ(m.size(), std::size(attendus));
  for (size_t i = 0; i < std::size(attendus); ++i) {
    const Attendu& e = attendus[i];
    const Row& r = m[int(i)];
    SCOPED_TRACE(e.type.toStdString() + " " + std::to_string(i));
    // A null column also reads as an empty string here, so an expected "" does not tell null from
    // empty.
    const auto v = [&](const char* c) { return r.value(QString::fromLatin1(c)).toString(); };
    EXPECT_EQ(v("type"), e.type);
    EXPECT_TRUE(QRegularExpression(e.iu).match(v("iu")).hasMatch()) << v("iu").toStdString();
    EXPECT_EQ(v("reference"), e.reference);
    EXPECT_EQ(v("sens"), e.sens);
    EXPECT_EQ(v("compte_iu"), e.compte);
    EXPECT_EQ(v("compte_nom"), e.compte == a ? QStringLiteral("Coffre") : QStringLiteral("Banque"));
    EXPECT_EQ(v("contrepartie_iu"), e.contrepartieIu);
    EXPECT_EQ(v("contrepartie_nom"), e.contrepartieNom);
    EXPECT_EQ(v("caissier_iu"), e.caissier);
    EXPECT_EQ(v("libelle"), e.libelle);
    EXPECT_EQ(v("id_suc"), e.idSuc);
    EXPECT_EQ(r.value(QStringLiteral("montant")).toDouble(), e.montant);
    EXPECT_EQ(v("date_operation"), kJour);
    EXPECT_EQ(v("heure"), QStringLiteral("14:03:07"));
    EXPECT_EQ(v("user"), QStringLiteral("Awa"));
    EXPECT_EQ(v("idm"), QStringLiteral("M1"));
    EXPECT_EQ(v("status"), QStringLiteral("0"));
    EXPECT_EQ(v("etat"), QStringLiteral("no"));
  }
  // 100 - 10 - 20 - 5 - 15 leaves 50: the expense counts although its id_suc is empty. The 2500 FC
  // paid into the other account must not leak into its USD balance of 20.
  EXPECT_EQ(dispo(a, kUsd), 100.0 - 10 - 20 - 5 - 15);
  EXPECT_EQ(dispo(b, kUsd), 20.0);
}

TEST_F(TresoMouvements, ControleDesFonds) {
  struct Cas {
    double montant;
    bool controle;
    bool refuse;
  };
  // Compared in whole cents: under half a cent more is the balance itself, a cent more is refused.
  const Cas cas[] = {
      {100.004, true, false}, {100.01, true, true}, {100.004, false, false}, {100.01, false, false}};
  // Each case starts again from an empty table and one deposit of 100, so 100.004 comes to 10000
  // cents and passes, while 100.01 comes to 10001 and is one too many.
  for (const Cas& c : cas) {
    SCOPED_TRACE(testing::Message() << c.montant << (c.controle ? " avec contrôle" : " sans contrôle"));
    semis(base()).execute(QStringLiteral("DELETE FROM mouvements_tresorerie"));
    attendre(TS::apport(a, kJour, kUsd, {}, 100));
    // The three money-out writers, each on its own.
    const std::function<QCoro::Task<>()> ecrivains[] = {
        [&]() -> QCoro::Task<> { co_await TS::retrait(a, c.controle, kJour, kUsd, {}, c.montant); },
        [&]() -> QCoro::Task<> { co_await TS::transfert(b, a, c.controle, kJour, kUsd, {}, c.montant); },
        [&]() -> QCoro::Task<> {
          co_await TS::sortiePourCaisse(QStringLiteral("k@exemple.cd"), QStringLiteral("Kiese"), a,
                                        c.controle, kJour, kUsd, c.montant, QStringLiteral("S1"), {},
                                        QStringLiteral("T1"));
        },
    };
    for (const auto& ecrire : ecrivains) {
      // Taken afresh for each writer, because the rows of the previous writer stay in the table.
      const int avant = nombre();
      if (c.refuse) {
        try {
          attendre(ecrire());
          ADD_FAILURE() << "accepted";
        } catch (const FondsInsuffisants& f) {
          // The exception carries the balance and currency as values, apart from the formatted
          // text with its decimal comma and no-break space.
          EXPECT_EQ(f.disponible(), 100.0);
          EXPECT_EQ(f.devise(), kUsd);
          EXPECT_EQ(f.message(), QStringLiteral("Fonds insuffisants : disponible 100,00\u00a0USD"));
        }
        EXPECT_EQ(nombre(), avant) << "nothing written";
      } else {
        attendre(ecrire());
        // Not an exact count, since a transfer adds two rows and the others one.
        EXPECT_GT(nombre(), avant);
        // Cancelling what was just written brings the balance back to 100 for the next writer; the
        // deposit has to be spared for that.
        semis(base()).rawUpdate(
            QStringLiteral("UPDATE mouvements_tresorerie SET status = '1' WHERE type <> 'APPORT'"));
      }
    }
  }
  // Without the check a balance may go below zero.
  attendre(TS::retrait(a, false, kJour, kUsd, {}, 150));
  // Builds on what the last case left: the deposit of 100 is the one active movement, so
  // withdrawing 150 gives -50.
  EXPECT_EQ(dispo(a, kUsd), -50.0);
}

// refus gives the text of the refusal, or an empty string when the call goes through, which is how
// the two quiet cases further down are recognised.
TEST_F(TresoMouvements, SaisiesRefusees) {
  const QString introuvable = QStringLiteral("Compte de tresorerie introuvable");
  using Ecrire = std::function<QCoro::Task<>(QString compte, QString autre, double montant)>;
  struct Ecrivain {
    const char* nom;
    Ecrire ecrire;
  };
  // The first account is the one under test. For the transfer it is passed as the source, so an
  // unknown destination needs its own check below. The withdrawal runs with the funds check on,
  // and an unknown account must still be reported as not found rather than as short of funds.
  const Ecrivain ecrivains[] = {
      {"apport", [](QString c, QString, double m) { return TS::apport(c, kJour, kUsd, {}, m); }},
      {"retrait", [](QString c, QString, double m) { return TS::retrait(c, true, kJour, kUsd, {}, m); }},
      {"transfert",
       [](QString c, QString o, double m) -> QCoro::Task<> {
         co_await TS::transfert(o, c, false, kJour, kUsd, {}, m);
       }},
      {"depense", [](QString c, QString, double m) { return TS::depense(c, kJour, kUsd, {}, {}, {}, m); }},
  };
  for (const Ecrivain& e : ecrivains) {
    SCOPED_TRACE(e.nom);
    // NaN is in the list because every ordered comparison with it is false: a plain "m <= 0" test
    // would let it through.
    for (double m : {0.0, -3.0, std::nan("")})
      EXPECT_EQ(refus(e.ecrire(a, b, m)), QStringLiteral("Montant invalide"));
    EXPECT_EQ(refus(e.ecrire(QStringLiteral("CTinconnu"), b, 1)), introuvable);
  }
  EXPECT_EQ(refus(TS::transfert(b, QString(), false, kJour, kUsd, {}, 1)),
            QStringLiteral("Choisissez le compte de depart et le compte d'arrivee"));
  EXPECT_EQ(refus(TS::transfert(a, a, false, kJour, kUsd, {}, 1)),
            QStringLiteral("Le compte de depart et le compte d'arrivee sont les memes"));
  EXPECT_EQ(refus(TS::transfert(QStringLiteral("CTinconnu"), a, false, kJour, kUsd, {}, 1)), introuvable);
  EXPECT_EQ(
      refus(TS::sortiePourCaisse({}, {}, QStringLiteral("CTinconnu"), false, kJour, kUsd, 1, {}, {}, "R")),
      introuvable);
  // A till allocation without an amount or an account is no error and writes nothing.
  EXPECT_EQ(refus(TS::sortiePourCaisse({}, {}, a, true, kJour, kUsd, 0, {}, {}, "R")), QString());
  // An empty account is the quiet case; an unknown identifier, as tested above, is an error.
  EXPECT_EQ(refus(TS::sortiePourCaisse({}, {}, {}, true, kJour, kUsd, 5, {}, {}, "R")), QString());
  // Covers the whole series so far: no refused call left a row behind, not even half a transfer.
  EXPECT_EQ(nombre(), 0);

  // A removed account is still found.
  attendre(TS::supprimerCompte(b));
  attendre(TS::apport(b, kJour, kUsd, {}, 1));
  EXPECT_EQ(nombre(), 1);
}

TEST_F(TresoMouvements, TransfertLocalToutOuRien) {
  // The trigger fails the incoming half alone. RAISE(ABORT) undoes just the failing statement, so
  // an outgoing row inserted by an earlier one would remain unless the transfer rolls back as a
  // whole. A TEMP trigger is seen only by the connection that created it.
  semis(base()).execute(
      QStringLiteral("CREATE TEMP TRIGGER panne_entree BEFORE INSERT ON mouvements_tresorerie WHEN NEW.type "
                     "= 'TRANSFERT_IN' "
                     "BEGIN SELECT RAISE(ABORT, 'panne disque'); END"));
  EXPECT_TRUE(
      refus(TS::transfert(b, a, false, kJour, kUsd, {}, 20)).contains(QStringLiteral("panne disque")));
  EXPECT_EQ(nombre(), 0);
  semis(base()).execute(QStringLiteral("DROP TRIGGER panne_entree"));
  // The same call now succeeds, which shows that the trigger was the cause and that the failed
  // attempt left the connection usable.
  attendre(TS::transfert(b, a, false, kJour, kUsd, {}, 20));
  EXPECT_EQ(nombre(), 2);
}

TEST_F(TresoMouvements, Annulations) {
  attendre(TS::apport(a, kJour, kUsd, {}, 100));
  const QString t1 = attendre(TS::transfert(b, a, false, kJour, kUsd, {}, 30));
  const QString t2 = attendre(TS::transfert(b, a, false, kJour, kUsd, {}, 10));
  // Moves every row away from etat 'no', so that finding 'no' again after a cancellation proves
  // that annuler set it.
  semis(base()).rawUpdate(QStringLiteral("UPDATE mouvements_tresorerie SET etat = 'ok'"));

  // Cancelling by reference takes both halves: the source goes from 60 back to 90 and the
  // destination from 40 to 10.
  attendre(TS::annuler(t1));
  EXPECT_EQ(dispo(a, kUsd), 90.0);
  EXPECT_EQ(dispo(b, kUsd), 10.0);
  EXPECT_EQ(lignesDe(QStringLiteral("status = '1' AND etat = 'no' AND reference = ?"), {t1}).size(), 2);

  // Cancelling by identifier touches one row, so the destination drops to 0 while the source keeps
  // its outgoing 10.
  attendre(TS::annuler({}, t2 + QLatin1Char('I')));  // one half alone
  EXPECT_EQ(dispo(a, kUsd), 90.0);
  EXPECT_EQ(dispo(b, kUsd), 0.0);
  EXPECT_EQ(lignesDe(QStringLiteral("status = '1'")).size(), 3);

  // Two empty arguments must do nothing. The deposit has no reference, so an empty value used as a
  // filter could match it. An unknown reference and a second cancellation are harmless too.
  attendre(TS::annuler({}, {}));
  attendre(TS::annuler(QStringLiteral("inconnue")));
  attendre(TS::annuler(t1));
  EXPECT_EQ(lignesDe(QStringLiteral("status = '1'")).size(), 3);
  EXPECT_EQ(nombre(), 5) << "nothing is deleted";
}

// The identifier is built from the reference, CC42 giving MTCCC42, so the second call lands on the
// same row and replaces 40 with 55. The balance is then -55, not -95.
TEST_F(TresoMouvements, DotationRepeteeResteUneLigne) {
  for (double montant : {40.0, 55.0})
    attendre(TS::sortiePourCaisse(
        QStringLiteral("k@exemple.cd"), QStringLiteral("Kiese"), a, false, kJour, kUsd, montant,
        QStringLiteral("S1"), QStringLiteral("Solde initial de la caisse de Kiese"), QStringLiteral("CC42")));
  const Rows m = mouvements();
  ASSERT_EQ(m.size(), 1);
  EXPECT_EQ(m.first().value(QStringLiteral("iu")), QStringLiteral("MTCCC42"));
  EXPECT_EQ(m.first().value(QStringLiteral("montant")).toDouble(), 55.0);
  EXPECT_EQ(m.first().value(QStringLiteral("libelle")),
            QStringLiteral("Solde initial de la caisse de Kiese"));
  EXPECT_EQ(dispo(a, kUsd), -55.0);
}

class TresoEnLigne : public TresoTest {
 protected:
  // The mode is switched before the accounts are created, so compte() already works online.
  void SetUp() override {
    TresoTest::SetUp();
    if (HasFatalFailure()) return;
    enLigne(true);
    a = compte(QStringLiteral("Coffre"));
    b = compte(QStringLiteral("Banque"));
  }
  // Reads through the server's own connection; the local database plays no part.
  Rows lignesServeur() {
    return serveurEssai().avecBase([](ConnexionSqlite& s) {
      // What the routes wrote is a pushed row, which every device's reception carries.
      return s.rawQuery(
          QStringLiteral("SELECT * FROM auto_sync_lignes WHERE tbl = 'mouvements_tresorerie' ORDER BY iu"));
    });
  }
  QString a, b;
};

TEST_F(TresoEnLigne, EcrivainsEnLigne) {
  attendre(TS::apport(a, kJour, kUsd, {}, 100.5));
  // Relies on the write being the last request to this path: a read sent after it would be picked
  // up instead.
  const RequeteHttp ajout = serveurEssai().requetesRecues(kCheminTresoEssai).last();
  EXPECT_EQ(ajout.champ(QStringLiteral("action")), QStringLiteral("mouvement_ajouter"));
  EXPECT_EQ(ajout.champ(QStringLiteral("montant")), QStringLiteral("100.5"));
  EXPECT_EQ(ajout.champ(QStringLiteral("compte_nom")), QStringLiteral("Coffre"));
  // Presence is what is checked: the field is sent even though a deposit has no reference.
  EXPECT_TRUE(ajout.aChamp(QStringLiteral("reference")));

  const QString ref = attendre(TS::transfert(b, a, true, kJour, kUsd, QStringLiteral("Versement"), 40));
  const RequeteHttp t = serveurEssai().requetesRecues(kCheminTresoEssai).last();
  // The flag travels with the request, so the server can check the funds again after the client
  // has.
  EXPECT_EQ(t.champ(QStringLiteral("controler_fonds")), QStringLiteral("1"));
  EXPECT_EQ(t.champ(QStringLiteral("reference")), ref);
  // Each half is a JSON document inside a form field, and its amount must be a number there,
  // unlike the text field of the deposit.
  const QJsonObject sortie = QJsonDocument::fromJson(t.champ(QStringLiteral("sortie")).toUtf8()).object();
  EXPECT_TRUE(sortie.value(QStringLiteral("montant")).isDouble());
  EXPECT_EQ(sortie.value(QStringLiteral("iu")).toString(), ref + QLatin1Char('O'));
  EXPECT_EQ(dispo(a, kUsd), 60.5);
  EXPECT_EQ(dispo(b, kUsd), 40.0);

  // The client checks the funds from the server's balances before any write.
  EXPECT_EQ(refus(TS::retrait(a, true, kJour, kUsd, {}, 61)),
            QStringLiteral("Fonds insuffisants : disponible 60,50\u00a0USD"));
  attendre(TS::depense(a, kJour, kUsd, QStringLiteral("S1"), QStringLiteral("Dépense Loyer"),
                       QStringLiteral("DEP9"), 0.5));
  attendre(TS::sortiePourCaisse(QStringLiteral("k@exemple.cd"), QStringLiteral("Kiese"), a, true, kJour, kUsd,
                                10, QStringLiteral("S1"), {}, QStringLiteral("TILL1")));
  // 60.5 less the expense of 0.5 and the allocation of 10.
  EXPECT_EQ(dispo(a, kUsd), 50.0);
  // One deposit, two transfer halves, one expense and one allocation; the refused withdrawal of 61
  // left nothing.
  EXPECT_EQ(lignesServeur().size(), 5);

  attendre(TS::annuler(ref));
  EXPECT_EQ(dispo(a, kUsd), 90.0);
  EXPECT_EQ(dispo(b, kUsd), 0.0);
  attendre(TS::annuler({}, QStringLiteral("MTCTILL1")));
  // What remains is the deposit of 100.5 less the expense of 0.5.
  EXPECT_EQ(dispo(a, kUsd), 100.0);
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM mouvements_tresorerie")), 0)
      << "the local table is left alone";
}

TEST_F(TresoEnLigne, LeServeurRefuseUnTransfertFauteDeFonds) {
  attendre(TS::apport(a, kJour, kUsd, {}, 100));
  // Returning nullopt lets the server answer normally, so balance reads still show 100 and the
  // client's own check passes for 50. The refusal therefore comes from the reply, whose balance is
  // a string with a decimal comma.
  serveurEssai().setIntercepteur([](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.champ(QStringLiteral("action")) != QLatin1String("transfert")) return std::nullopt;
    return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("insufficient")},
                                         {QStringLiteral("solde"), QStringLiteral("12,5")}});
  });
  try {
    attendre(TS::transfert(b, a, true, kJour, kUsd, {}, 50));
    ADD_FAILURE() << "accepted";
  } catch (const FondsInsuffisants& f) {
    // 12.5 rather than 100 shows that the figure is taken from the reply.
    EXPECT_EQ(f.disponible(), 12.5);
    EXPECT_EQ(f.devise(), kUsd);
  }
  // An error status without a message must give the general text, not a funds error.
  serveurEssai().setIntercepteur([](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.champ(QStringLiteral("action")) != QLatin1String("transfert")) return std::nullopt;
    return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("error")}});
  });
  EXPECT_EQ(refus(TS::transfert(b, a, false, kJour, kUsd, {}, 50)), QStringLiteral("Erreur serveur"));
  // The interceptor has to go before the direct post below, or it would answer that request as
  // well.
  serveurEssai().effacerComportements();

  // The stand-in checks the funds itself when asked to.
  const QJsonObject sortie{{QStringLiteral("iu"), QStringLiteral("X1O")},
                           {QStringLiteral("compte_iu"), a},
                           {QStringLiteral("devise"), kUsd},
                           {QStringLiteral("sens"), QStringLiteral("sortie")},
                           {QStringLiteral("montant"), 100.01}};
  // Posts without going through TresorerieService, whose own check would stop 100.01 against a
  // balance of 100 before the server saw it. Both halves reuse one object, as the request is
  // expected to be refused.
  ReponseServeur r = attendre(ServeurClient::instance().postFormulaire(
      kCheminTresoEssai, {{QStringLiteral("action"), QStringLiteral("transfert")},
                          {QStringLiteral("idm"), QStringLiteral("M1")},
                          {QStringLiteral("controler_fonds"), QStringLiteral("1")},
                          {QStringLiteral("sortie"), QString::fromUtf8(QJsonDocument(sortie).toJson())},
                          {QStringLiteral("entree"), QString::fromUtf8(QJsonDocument(sortie).toJson())}}));
  ASSERT_TRUE(r.lireJson());
  EXPECT_EQ(r.json.value(QStringLiteral("status")).toString(), QStringLiteral("insufficient"));
  EXPECT_EQ(r.json.value(QStringLiteral("solde")).toDouble(), 100.0);
  // The deposit alone: none of the refused transfers stored a row.
  EXPECT_EQ(lignesServeur().size(), 1);
}

}  // namespace
