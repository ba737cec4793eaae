// Hotel operations online that were several posts: the consumption payment, a deposit's cancellation, a
// tenant's guarantee with its money, a tenant's departure with the room. Their first write loses its
// answer (done by the server or not, once or on every try): the server holds all of it or none of it, and
// the retry leaves it whole, never twice.
#include <functional>

#include "core/operation_unique.h"
#include "hotel_fixture.h"
#include "support/semis_essai.h"

namespace {

class HotelOperationsCoupees : public HotelTest {
 protected:
  // Live rows of a table on the stand-in, and one column of one of them.
  int vivantes(const char* table, const QString& condition = QStringLiteral("1")) {
    // The table name is bound but the condition is pasted into the SQL, so it must be a literal of
    // this file. A row without a status counts as live, which the seeded tenants and reservation
    // rely on. The comparison is with the text '0': a status stored as the JSON number 0 would not
    // count.
    return serveurEssai().avecBase([&](ConnexionSqlite& b) {
      return b
          .rawQuery(
              QStringLiteral("SELECT COUNT(*) AS n FROM ") + lignesServeur() +
                  QStringLiteral(" WHERE tbl = ? AND COALESCE(json_extract(donnees, '$.status'), '0') = "
                                 "'0' AND ") +
                  condition,
              {QString::fromLatin1(table)})
          .value(0)
          .value(QStringLiteral("n"))
          .toInt();
    });
  }
  QString champ(const char* table, const char* iu, const char* colonne) {
    // No status filter here, so a row marked deleted is still read. A missing row or column gives
    // an empty string, not an error.
    return serveurEssai().avecBase([&](ConnexionSqlite& b) {
      return b
          .rawQuery(QStringLiteral("SELECT json_extract(donnees, '$.%1') AS v FROM %2 WHERE tbl = ? AND "
                                   "json_extract(donnees, '$.iu') = ?")
                        .arg(QLatin1String(colonne), lignesServeur()),
                    {QString::fromLatin1(table), QString::fromLatin1(iu)})
          .value(0)
          .value(QStringLiteral("v"))
          .toString();
    });
  }
  double somme(const char* table, const char* colonne) {
    // Sums every row of the table, live or not, so a payment recorded twice shows up whatever its
    // status. An empty table gives 0, not NULL, and the cast also accepts amounts stored as text.
    return serveurEssai().avecBase([&](ConnexionSqlite& b) {
      return b
          .rawQuery(
              QStringLiteral("SELECT COALESCE(SUM(CAST(json_extract(donnees, '$.%1') AS REAL)), 0) AS s "
                             "FROM %2 WHERE tbl = ?")
                  .arg(QLatin1String(colonne), lignesServeur()),
              {QString::fromLatin1(table)})
          .value(0)
          .value(QStringLiteral("s"))
          .toDouble();
    });
  }
  void viderServeur() {
    serveurEssai().avecBase([](ConnexionSqlite& b) {
      b.execute(QStringLiteral("DELETE FROM import_branche_lignes"));
      b.execute(QStringLiteral("DELETE FROM auto_sync_lignes"));
      semis(b).execute(QStringLiteral("DROP TABLE IF EXISTS operations_uniques"));
      // What the server keeps of the once-only events goes with the rows it kept them by.
      b.execute(QStringLiteral("DELETE FROM une_fois_prises"));
    });
  }

  // One operation as data: preparer seeds the start, faire does the operation, etat sums up the
  // server's rows as text. That text must equal entier or rien exactly, so a half-done state such
  // as "paiements 1, lignes réglées 2" matches neither. Each faire builds its own HotelService, so
  // a retry cannot lean on something kept in the first object.
  struct Flux {
    const char* nom;
    QStringList ecritures;  // the flow's first post before it was one call, and the call
    std::function<void()> preparer, faire;
    std::function<QString()> etat;
    QString entier, rien;
  };
  // The lambdas that capture this call the fixture's helpers, so the list must not outlive the
  // running test.
  QList<Flux> flux() {
    return {
        {"règlement des consommations",
         {"enregistrer_acompte", "operation"},
         [this] {
           // Two unpaid lines of one stay in two currencies, 10 USD and 5000 FC: settling them
           // must leave two payments and two settled lines.
           deposer("hotel_consommations", {QJsonObject{{"iu", "HCO1"},
                                                       {"iu_sejour", "HSE1"},
                                                       {"montant", 10},
                                                       {"devise", "USD"},
                                                       {"status", "0"}},
                                           QJsonObject{{"iu", "HCO2"},
                                                       {"iu_sejour", "HSE1"},
                                                       {"montant", 5000},
                                                       {"devise", "FC"},
                                                       {"status", "0"}}});
         },
         [] {
           HotelService h;
           attendre(h.payerConsommations("Cash", {},
                                         {{"iu", "HSE1"}, {"devise", "FC"}, {"client_nom", "Dupont"}}));
         },
         [this] {
           // The lines are seeded without paye, so the cast gives NULL, NULL > 0 is not true, and
           // they count as unsettled until an amount is written.
           return QStringLiteral("paiements %1, lignes réglées %2")
               .arg(vivantes("hotel_acomptes"))
               .arg(vivantes("hotel_consommations", "CAST(json_extract(donnees, '$.paye') AS REAL) > 0"));
         },
         "paiements 2, lignes réglées 2",
         "paiements 0, lignes réglées 0"},
        {"annulation d'un acompte",
         {"annuler_acompte", "operation"},
         [this] {
           // The 5000 stands in two places, on the reservation and in its own hotel_acomptes row
           // tied by reservation_iu. Cancelling must clear both: one payment left with the
           // reservation at 0, or the reverse, fits neither expected text.
           deposer("hotel_reservations", {QJsonObject{{"iu", "HRE9"},
                                                      {"client_nom", "Dupont"},
                                                      {"acompte", 5000},
                                                      {"devise", "FC"},
                                                      {"statut", "reservee"}}});
           deposer("hotel_acomptes", {QJsonObject{{"iu", "HAC9"},
                                                  {"reservation_iu", "HRE9"},
                                                  {"nature", "ACOMPTE HOTEL"},
                                                  {"montant", 5000}}});
         },
         [] {
           HotelService h;
           attendre(h.annulerAcompteVente("HRE9"));
         },
         [this] {
           // Read as a number, so that 0 compares the same whether it is stored as a number or as
           // text.
           return QStringLiteral("acomptes %1, acompte de la réservation %2")
               .arg(vivantes("hotel_acomptes"))
               .arg(champ("hotel_reservations", "HRE9", "acompte").toDouble());
         },
         "acomptes 0, acompte de la réservation 0",
         "acomptes 1, acompte de la réservation 5000"},
        {"garantie versée en caisse",
         {"add_garantie", "operation"},
         [this] {
           deposer("hotel_locataires", {QJsonObject{{"iu", "HLC1"}, {"nom", "Faida"}}});
         },
         [] {
           HotelService h;
           HotelService::OptionsGarantie o;
           o.clientNom = "Faida";
           // This option is what adds a cash row in hotel_acomptes beside the guarantee's
           // movement. The next flow seeds its guarantee without it and starts from "encaissements
           // 0".
           o.enCaisse = true;
           attendre(h.addGarantie("HLC1", "depot", "USD", "Caution", 50, o));
         },
         [this] {
           return QStringLiteral("mouvements %1, encaissements %2")
               .arg(vivantes("hotel_garanties"))
               .arg(vivantes("hotel_acomptes"));
         },
         "mouvements 1, encaissements 1",
         "mouvements 0, encaissements 0"},
        {"tranche de loyer prise en partie sur la garantie",
         {"payer_tranche_loyer", "operation"},
         [this] {
           deposer("hotel_locataires", {QJsonObject{{"iu", "HLC1"}, {"nom", "Faida"}, {"devise", "USD"}}});
           HotelService h;
           // Goes through the service, so it writes to the server itself: it has to run before
           // answers start being lost, or the seed would fail instead of the rent payment.
           attendre(h.addGarantie("HLC1", "depot", "USD", "Caution", 100));
         },
         [] {
           HotelService h;
           // The call must leave three traces together: 30 in montant_paye, one deduction from the
           // guarantee and one cash receipt. Done twice, it would read "payé 60".
           attendre(h.ajouterTrancheLoyer("Faida", "", "USD", "HLC1", "Cash", 20, 100, 30, "", "2025-03"));
         },
         [this] {
           return QStringLiteral("payé %1, déductions %2, encaissements %3")
               .arg(somme("hotel_loyers", "montant_paye"))
               .arg(vivantes("hotel_garanties", "json_extract(donnees, '$.type') = 'deduction'"))
               .arg(vivantes("hotel_acomptes"));
         },
         "payé 30, déductions 1, encaissements 1",
         "payé 0, déductions 0, encaissements 0"},
        {"départ d'un locataire",
         {"supprimer_locataire", "operation"},
         [this] {
           deposer("hotel_locataires", {QJsonObject{{"iu", "HLC1"}, {"nom", "Faida"}}});
           deposer("hotel_chambres", {QJsonObject{{"iu", "HCH7S1"}, {"numero", "7"}, {"statut", "occupee"}}});
         },
         [] {
           HotelService h;
           // The tenant and the room are named in one call, so the server must both retire HLC1
           // and free HCH7S1, or leave the tenant live and the room "occupee".
           attendre(h.supprimerLocataire("HLC1", "HCH7S1"));
         },
         [this] {
           return QStringLiteral("locataires %1, chambre %2")
               .arg(vivantes("hotel_locataires"))
               .arg(champ("hotel_chambres", "HCH7S1", "statut"));
         },
         "locataires 0, chambre libre",
         "locataires 1, chambre occupee"},
    };
  }
};

TEST_F(HotelOperationsCoupees, UneReponsePerdueNeLaisseRienDeMoitieNiDeuxFois) {
  enLigne(true);
  const QList<CoupureReponse> coupures = coupuresReponse();
  for (const Flux& f : flux()) {
    // perdues is how many answers are lost and faite whether the server did the work before its
    // answer vanished. The order of a round matters: clear the server, seed, then arm the losses.
    for (const auto& c : coupures) {
      SCOPED_TRACE(std::string(f.nom) + " / " + c.nom);
      viderServeur();
      f.preparer();
      perdreReponses(f.ecritures, c.perdues, c.faite);
      // Above one loss the device's own retry fails too, so faire must throw. With a single loss
      // this block is skipped and the call further down is the first and only one.
      if (c.perdues > 1) {
        try {
          f.faire();
          ADD_FAILURE() << "a lost answer taken for a success";
        } catch (const ErreurMeruva& e) {
          // The message must be the one for a missing answer: another ErreurMeruva would mean the
          // server refused the work, which is a different outcome for the user.
          EXPECT_EQ(e.message(), QString::fromUtf8(operationUnique::kSansReponse));
        }
        // The caller got an error in both cases, but the server's state depends on faite: for the
        // guarantee, "mouvements 1, encaissements 1" if it was done, zeros if not.
        EXPECT_EQ(f.etat(), c.faite ? f.entier : f.rien);
        // Answers must come back before the user's retry, otherwise it would be lost as well.
        serveurEssai().effacerComportements();
      }
      // Asked again, by the device itself after one lost answer, else by the user.
      EXPECT_NO_THROW(f.faire());
      // Needed after a single loss, where the block above did not run: a leftover behaviour could
      // hit the seeding of the next round.
      serveurEssai().effacerComportements();
      EXPECT_EQ(f.etat(), f.entier);
    }
  }
}

// Offline a tenant's departure and its room are one transaction: the room's write failing keeps the
// tenant as it was, and the retry does both.
TEST_F(HotelOperationsCoupees, DepartLocalDUnLocataireEnUneTransaction) {
  chambre("7", "occupee");
  // Starts with etat "ok", so the change to "no" at the end can only come from the departure.
  semis().insert(
      "hotel_locataires",
      {{"iu", "HLC1"}, {"nom", "Faida"}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "0"}, {"etat", "ok"}});
  const auto etat = [] {
    return QStringLiteral("locataire %1/%2, chambre %3/%4")
        .arg(valeur("SELECT status FROM hotel_locataires WHERE iu = 'HLC1'").toString(),
             valeur("SELECT etat FROM hotel_locataires WHERE iu = 'HLC1'").toString(),
             valeur("SELECT statut FROM hotel_chambres WHERE iu = 'HCH7S1'").toString(),
             valeur("SELECT COALESCE(etat, '') FROM hotel_chambres WHERE iu = 'HCH7S1'").toString());
  };
  const QString avant = etat();
  // Lets the tenant's update through and fails only the room's. In SQLite, ABORT undoes the
  // failing statement alone and keeps the transaction open, so the tenant returns to its former
  // state only if the whole transaction is rolled back.
  semis().execute(
      "CREATE TRIGGER panne_chambre BEFORE UPDATE ON hotel_chambres BEGIN SELECT RAISE(ABORT, 'disque "
      "plein'); "
      "END");
  HotelService h;
  EXPECT_THROW(attendre(h.supprimerLocataire("HLC1", "HCH7S1")), std::exception);
  // A tenant's write that stayed would show here as status 1 instead of 0.
  EXPECT_EQ(etat(), avant);
  // Must go before the retry, which updates the same room.
  semis().execute("DROP TRIGGER panne_chambre");
  attendre(h.supprimerLocataire("HLC1", "HCH7S1"));
  // Both marked to send.
  EXPECT_EQ(etat(), "locataire 1/no, chambre libre/no");
}

}  // namespace
