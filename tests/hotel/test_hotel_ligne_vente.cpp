// The money line each hotel payment leaves in `ventes`, column by column as SQLite stores it, and
// every other row the same event writes; cut at its last row, the event leaves nothing.
#include <QRegularExpression>
#include <functional>
#include <memory>
#include <tuple>

#include "hotel_fixture.h"
#include "secteurs/hotel/hotel_service.h"
#include "support/lignes_stockees.h"
#include "support/semis_essai.h"

namespace testHotelLigneVente {

using lignesStockees::Rangee;

namespace {

// Gives the text form SQLite's quote() shows. An apostrophe inside is not doubled, so the names
// and labels used here must not contain one.
QString texte(const QString& v) { return "'" + v + "'"; }

// What every hotel money line holds, written by Aline of branch S1 at 09:05 on 7 March 2025: one unit
// of nothing bought, at the amount received (`montant` as SQLite quotes it).
Rangee ligneHotel(const QString& produit, const QString& facture, const QString& client, const QString& tel,
                  const QString& mode, const QString& devise, const QString& montant, const QString& nature,
                  const QString& bordereau = {}) {
  // Numbers are compared as text, so a real keeps its decimal: "40.0" matches where "40" would
  // not. `iu` is absent because it is generated at each write; the test copies it in from the
  // stored row.
  return {{"produit", texte(produit)},
          {"id_produit", "''"},
          {"qte", "1.0"},
          {"qte_vente", "0.0"},
          {"pa", "0.0"},
          {"pv", montant},
          {"tot_pa", "0.0"},
          {"tot_pv", montant},
          {"remise", "0.0"},
          {"tva", "0.0"},
          {"facture", texte(facture)},
          {"client", texte(client)},
          {"tel_client", texte(tel)},
          {"date_operation", "'2025-03-07'"},
          {"journee", "'2025-03-07'"},  // the table's own, from the date
          {"heure", "'09:05'"},
          {"user", "'Aline'"},
          {"id_user", "'reception@exemple.cd'"},
          {"status", "'0'"},
          {"idm", "'M1'"},
          {"id_suc", "'S1'"},
          {"mode_paiement", texte(mode)},
          {"operation", "'Sortie'"},
          {"devise", texte(devise)},
          {"etat", "'no'"},
          {"nature", texte(nature)},
          // No slip typed leaves the table's default.
          {"num_bordereau", bordereau.isEmpty() ? lignesStockees::parDefaut("ventes").value("num_bordereau")
                                                : texte(bordereau)}};
}

// The invoice indexes `ventes` keeps itself by trigger.
bool indexDesFactures(const QString& table) {
  // Used only where the other tables' rows are counted. The test of the cut event does not filter
  // with it, so there even these index tables must stay unchanged.
  return table.startsWith("_meruva_") || table.startsWith("factures_recherche");
}

// A stay in progress from 5 to 7 March at 30 a night. The same row is either seeded straight into
// `hotel_sejours` or handed to `checkin` as its values. It holds no `id`: code that needs it reads
// the row back.
Row stay(const QString& iu, const QString& chambre, const QString& devise) {
  return {{"iu", iu},
          {"chambre_numero", chambre},
          {"client_nom", "Dupont"},
          {"client_tel", "0811"},
          {"date_entree", "2025-03-05T12:00:00.000000"},
          {"date_sortie_prevue", "2025-03-07T12:00:00.000000"},
          {"mode_tarif", "nuitee"},
          {"prix_unitaire", 30.0},
          {"devise", devise},
          {"statut", "en_cours"},
          {"idm", "M1"},
          {"id_suc", "S1"},
          {"status", "0"}};
}

// One hotel event that takes money: what it needs, what it does, the lines it leaves (in id order),
// how many rows of each other table it writes, and the statement that is its last row.
struct Paiement {
  const char* nom;
  // Runs before the snapshot, so what it inserts never counts as written by the event.
  std::function<void()> preparer;
  std::function<void(HotelService&)> faire;
  // A function rather than a ready list, because some expected values, such as a generated tenant
  // or rent key, exist only once `preparer` and `faire` have run.
  std::function<QList<Rangee>()> lignes;
  // Rows inserted or changed, by table, without `ventes` and its indexes. The reservation case has
  // one `hotel_chambres` row although it creates no room: the room from `preparer` is altered.
  QMap<QString, int> autres;
  // Three words split on spaces, verb, ON, table; the first and third build the trigger that fails
  // the event.
  QString derniere;
};

}  // namespace

// Each test runs all the cases one after another on the same database, so cases that seed rows use
// their own rooms and keys. A new case must do the same or it will meet the rows of an earlier
// one.
class EcritureVenteHotel : public HotelNotices {
 protected:
  void SetUp() override {
    HotelNotices::SetUp();
    // A fatal assertion in the base SetUp only returns from that function; without this check the
    // set-up would carry on after the failure.
    if (HasFatalFailure()) return;
    // Fixes the date and time that the expected lines spell out. The 7 seconds must not show:
    // `heure` is '09:05'.
    horloge::fixer(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 7)));
  }

  // Creates the tenant through the service and returns the generated key, which the rent and
  // guarantee lines then carry in `facture`. It runs in `preparer`, so the tenant's own row stays
  // out of the counts.
  static QString locataire() {
    HotelService s;
    return attendre(s.saveLocataire({{"nom", "Amani"},
                                     {"tel", "0990001"},
                                     {"loyer_mensuel", 450.0},
                                     {"date_debut_bail", "2025-01-01"},
                                     {"devise", "USD"}},
                                    0));
  }
  static Row lire(const QString& table, const QString& iu) { return ligne(table, "iu = ?", {iu}); }

  // Builds the list afresh at each call, so the two tests share no tenant key. The cases run in
  // the order they are added.
  QList<Paiement> paiements() {
    QList<Paiement> l;
    l << Paiement{"paiement de séjour",
                  [] {},
                  [](HotelService& s) {
                    // The slip is typed with spaces around it and expected as "BK 77": it is
                    // trimmed before it is stored.
                    attendre(s.enregistrerPaiementSejour("12", "Kabila", "0811", "USD", "Virement", 40,
                                                         " BK 77 ", "HSE9"));
                  },
                  [] {
                    return QList{ligneHotel("Séjour Ch. 12 - Kabila", "HSE9", "Kabila", "0811", "Virement",
                                            "USD", "40.0", "PAIEMENT SEJOUR HOTEL", "BK 77")};
                  },
                  {},
                  "INSERT ON ventes"};
    l << Paiement{"acompte sans chambre ni bordereau",
                  [] {},
                  [](HotelService& s) {
                    // With no room, the label loses its "Ch." part and reads "Acompte réservation
                    // - Kabila". The empty slip must leave the column at its default.
                    attendre(s.enregistrerAcompteVente("", "Kabila", "", "FC", "Cash", 25000, "", "HRE9"));
                  },
                  [] {
                    return QList{ligneHotel("Acompte réservation - Kabila", "HRE9", "Kabila", "", "Cash",
                                            "FC", "25000.0", "ACOMPTE HOTEL")};
                  },
                  {},
                  "INSERT ON ventes"};
    l << Paiement{"réservation et son acompte",
                  [] { chambre("12"); },
                  [](HotelService& s) {
                    // No currency is set on the deposit; its line is expected in USD, the currency
                    // of the reservation.
                    AcompteHotel a;
                    a.montant = 50;
                    a.modePaiement = "Airtel Money";
                    attendre(s.reserver({{"iu", "HRE1"},
                                         {"chambre_numero", "12"},
                                         {"chambre_iu", "HCH12S1"},
                                         {"client_nom", "Kabila Jean"},
                                         {"client_tel", "0811"},
                                         {"date_debut", "2025-03-08T00:00:00.000"},
                                         {"date_fin", "2025-03-09T00:00:00.000"},
                                         {"devise", "USD"},
                                         {"prix_unitaire", 30}},
                                        a));
                  },
                  [] {
                    return QList{ligneHotel("Acompte réservation Ch. 12 - Kabila Jean", "HRE1", "Kabila Jean",
                                            "0811", "Airtel Money", "USD", "50.0", "ACOMPTE HOTEL")};
                  },
                  {{"hotel_reservations", 1}, {"hotel_chambres", 1}},
                  "INSERT ON ventes"};
    l << Paiement{"arrivée payée",
                  [] {
                    chambre("14");
                    semis().insert("hotel_reservations", {{"iu", "HRE2"},
                                                          {"chambre_numero", "14"},
                                                          {"client_nom", "Dupont"},
                                                          {"statut", "reservee"},
                                                          {"idm", "M1"},
                                                          {"id_suc", "S1"}});
                  },
                  [](HotelService& s) {
                    // The two nights come to 60 but 40 is collected: the line must show the money
                    // received, not the price of the stay.
                    Row v = stay("HSE2", "14", "USD");
                    v.insert("paiement_timing", "checkin");
                    PaiementCheckinHotel p;
                    p.montant = 40;
                    p.modePaiement = "Carte";
                    p.numBordereau = "C-9";
                    attendre(s.checkin(v, "HCH14S1", "HRE2", p));
                  },
                  [] {
                    return QList{ligneHotel("Séjour Ch. 14 - Dupont", "HSE2", "Dupont", "0811", "Carte",
                                            "USD", "40.0", "PAIEMENT SEJOUR HOTEL", "C-9")};
                  },
                  {{"hotel_sejours", 1}, {"hotel_chambres", 1}, {"hotel_reservations", 1}},
                  "INSERT ON ventes"};
    l << Paiement{"consommations en deux devises",
                  [] {
                    semis().insert("hotel_sejours", stay("HSE3", "15", "USD"));
                    // Consumptions point to their stay by the numeric `id` the database gave it,
                    // not by `iu`, so it has to be read back after the insert.
                    const QVariant id = lire("hotel_sejours", "HSE3").value("id");
                    // Inserted dollars first, then francs. Read newest first, the FC line of 5000
                    // therefore gets the lower `ventes` id and is expected before the USD line of
                    // 24.5.
                    for (const auto& [iu, devise, montant] :
                         {std::tuple{"HCO1", "USD", 24.5}, std::tuple{"HCO2", "FC", 5000.0}})
                      semis().insert("hotel_consommations", {{"iu", iu},
                                                             {"id_sejour", id},
                                                             {"libelle", "Repas"},
                                                             {"montant", montant},
                                                             {"devise", devise},
                                                             {"idm", "M1"},
                                                             {"id_suc", "S1"},
                                                             {"status", "0"}});
                  },
                  [](HotelService& s) {
                    attendre(s.payerConsommations("Orange Money", "", lire("hotel_sejours", "HSE3")));
                  },
                  [] {
                    // One line per currency, in the order the stay's consumptions are read, newest first.
                    return QList{ligneHotel("Consommations Ch. 15 - Dupont", "HSE3", "Dupont", "0811",
                                            "Orange Money", "FC", "5000.0", "PAIEMENT CONSO HOTEL"),
                                 ligneHotel("Consommations Ch. 15 - Dupont", "HSE3", "Dupont", "0811",
                                            "Orange Money", "USD", "24.5", "PAIEMENT CONSO HOTEL")};
                  },
                  {{"hotel_consommations", 2}},
                  "UPDATE ON hotel_consommations"};
    // No payment mode is given at this check-out, and the line is expected as "Cash".
    l << Paiement{"départ payé",
                  [] {
                    chambre("16", "occupee");
                    semis().insert("hotel_sejours", stay("HSE4", "16", "USD"));
                  },
                  [](HotelService& s) {
                    ArgentCheckoutHotel argent;
                    argent.paiements = {{"USD", 90.0}};
                    attendre(s.cloturerSejour(lire("hotel_sejours", "HSE4"), "HCH16S1", 0, argent));
                  },
                  [] {
                    return QList{ligneHotel("Séjour Ch. 16 - Dupont", "HSE4", "Dupont", "0811", "Cash", "USD",
                                            "90.0", "PAIEMENT SEJOUR HOTEL")};
                  },
                  {{"hotel_sejours", 1}, {"hotel_chambres", 1}},
                  "INSERT ON ventes"};
    // The key is known only once `preparer` has run, after the lambdas are built. The three share
    // one string through the pointer, which also keeps it alive after `paiements()` returns; a
    // captured copy would stay empty.
    auto iuLoyer = std::make_shared<QString>();
    l << Paiement{"tranche de loyer",
                  [iuLoyer] { *iuLoyer = locataire(); },
                  [iuLoyer](HotelService& s) {
                    // Of a rent of 450, 300 is paid: the line carries the instalment, while the
                    // month's opening adds the one `hotel_loyers` row.
                    attendre(s.ajouterTrancheLoyer("Amani", "0990001", "USD", *iuLoyer, "Cash", 0, 450, 300,
                                                   "", "2025-03"));
                  },
                  [iuLoyer] {
                    // The rent row is looked up by its month alone, which holds as long as no
                    // other case opens 2025-03. If none is found, `value(0)` gives an empty row
                    // and the comparison fails without a crash.
                    Rangee l = ligneHotel("Loyer 2025-03 - Amani", *iuLoyer, "Amani", "0990001", "Cash",
                                          "USD", "300.0", "PAIEMENT LOYER");
                    // The month it opened is its event: the line falls with it.
                    l.insert("cle_evenement",
                             texte(base()
                                       .rawQuery("SELECT iu FROM hotel_loyers WHERE periode = '2025-03'")
                                       .value(0)
                                       .value("iu")
                                       .toString()));
                    return QList{l};
                  },
                  {{"hotel_loyers", 1}},
                  "INSERT ON ventes"};
    auto iuGarantie = std::make_shared<QString>();
    l << Paiement{"dépôt de garantie",
                  [iuGarantie] { *iuGarantie = locataire(); },
                  [iuGarantie](HotelService& s) {
                    OptionsGarantieHotel o;
                    o.clientNom = "Amani";
                    o.clientTel = "0990001";
                    o.enCaisse = true;
                    o.modePaiement = "Virement";
                    o.numBordereau = "V 12";
                    attendre(s.addGarantie(*iuGarantie, "depot", "USD", "Caution", 100, o));
                  },
                  [iuGarantie] {
                    return QList{ligneHotel("Garantie / caution - Amani", *iuGarantie, "Amani", "0990001",
                                            "Virement", "USD", "100.0", "GARANTIE LOCATAIRE", "V 12")};
                  },
                  {{"hotel_garanties", 1}},
                  "INSERT ON ventes"};
    return l;
  }
};

TEST_F(EcritureVenteHotel, ChaquePaiementLaLigneColonneParColonneEtRienDAutre) {
  // The quotes belong to the pattern because the stored values are compared in quoted form.
  const QRegularExpression cle("^'HAC[0-9]{12}[A-Z0-9]{4}'$");
  for (const Paiement& p : paiements()) {
    SCOPED_TRACE(p.nom);
    p.preparer();
    notices.clear();
    // Taken after `preparer` and before the service acts, so the difference between the two images
    // is the event alone.
    const lignesStockees::Image avant = lignesStockees::image();
    HotelService s;
    p.faire(s);
    const auto ecrits = lignesStockees::ecrits(avant, lignesStockees::image());
    // Read after the write: a line may name the row its payment opened.
    const QList<Rangee> attendues = p.lignes();

    const QList<Rangee> lignes = ecrits.value("ventes");
    // Fatal on purpose: the loop below indexes both lists by the same position.
    ASSERT_EQ(lignes.size(), attendues.size());
    for (qsizetype i = 0; i < lignes.size(); ++i) {
      const QString iu = lignes[i].value("iu");
      EXPECT_TRUE(cle.match(iu).hasMatch()) << iu.toStdString();
      Rangee attendu = attendues[i];
      attendu.insert("iu", iu);
      // Columns the expected line does not name must hold the table's defaults, so a stray value
      // in any column fails. An expected column unknown to the table would make the row longer,
      // which the size check catches.
      const Rangee complet = lignesStockees::surDefauts("ventes", attendu);
      ASSERT_EQ(complet.size(), lignes[i].size()) << "une colonne écrite que la table n'a pas";
      for (auto it = complet.begin(); it != complet.end(); ++it)
        EXPECT_EQ(lignes[i].value(it.key()), it.value()) << "ventes." << it.key().toStdString();
    }
    // One notice for each line written: the consumptions in two currencies must give two.
    EXPECT_EQ(notices.count("ventes"), attendues.size());
    // The hotel's own rows, and nothing else: no client record, no day-book line.
    QMap<QString, int> autres;
    for (auto it = ecrits.begin(); it != ecrits.end(); ++it)
      if (it.key() != "ventes" && !indexDesFactures(it.key())) autres.insert(it.key(), int(it->size()));
    EXPECT_EQ(autres, p.autres) << QStringList(autres.keys()).join(",").toStdString();
  }
}

TEST_F(EcritureVenteHotel, CoupeeASaDerniereLigneNeLaisseRien) {
  for (const Paiement& p : paiements()) {
    SCOPED_TRACE(p.nom);
    p.preparer();
    const QStringList instruction = p.derniere.split(' ');
    // Created after `preparer`, whose own inserts it would otherwise abort. For the consumptions
    // it fires on the UPDATE that ends the event, so the `ventes` lines inserted before it must be
    // rolled back too.
    semis().execute("CREATE TRIGGER panne BEFORE " + instruction[0] + " ON " + instruction[2] +
                    " BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
    notices.clear();
    const lignesStockees::Image avant = lignesStockees::image();
    HotelService s;
    EXPECT_THROW(p.faire(s), std::exception);
    EXPECT_EQ(lignesStockees::ecrits(avant, lignesStockees::image()), (QMap<QString, QList<Rangee>>{}));
    // A notice for a write that was rolled back would announce a row that does not exist.
    EXPECT_TRUE(notices.isEmpty()) << notices.join(",").toStdString();
    // The next case creates a trigger of the same name and seeds its rows first, so this one must
    // be gone. The checks above are non-fatal, so a failed one still reaches this line.
    semis().execute("DROP TRIGGER panne");
  }
}

}  // namespace testHotelLigneVente
