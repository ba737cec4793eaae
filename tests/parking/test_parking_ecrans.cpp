/*
 * Drives the tariff and cash report screens as a user would, finding widgets by object name, then
 * checks the widgets, the database rows, the last notice and the PDF sent to print. Preferences
 * such as role and currency, and the seeded rows, are shared state that a screen reads, so they
 * are set before it is shown. Loading and saving finish later, so each step waits on a condition
 * before reading results. The report tests add a helper that carries a click through to the PDF,
 * and the last test builds that PDF straight from rows, with no screen.
 */
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolButton>

#include "documents_parking.h"
#include "parking_fixture.h"
#include "secteurs/parking/parking_rapport_caisse_screen.h"
#include "secteurs/parking/parking_tarifs_screen.h"
#include "secteurs/parking/rapport_caisse_parking.h"
#include "support/ecran_essai.h"
#include "support/spool_impression.h"
#include "ui/avis.h"

namespace testParkingEcrans {

// The parking screens in a window of their own.
class ParkingEcrans : public ParkingFenetreTest, protected OutilsEcran {
 protected:
  // Only pending events are processed here. A screen that loads data may still be busy on return,
  // so the tariff tests wait for enChargement() to turn false before reading its list.
  template <typename E>
  E* montrer(E* ecran) {
    nav->push(ecran);
    epuiserEvenements();
    return ecran;
  }
  // Reads the table itself rather than the screen's list, so rows marked as deleted are found too.
  // An unknown label gives an empty Row, whose values read as "" or 0.
  static Row tarifEnBase(const QString& libelle) {
    return base().rawQuery("SELECT * FROM parking_tarifs WHERE libelle = ?", {libelle}).value(0);
  }
  // PNGs of the window, and of the sheet over it when given, in both themes when MERUVA_CAPTURES is set.
  void capturer(const QString& nom, QWidget* feuille = nullptr) {
    capturerImageDeuxThemes([&] { return imageAvec(nav, feuille, 90); }, QStringLiteral("parking_") + nom);
  }
  // Fills the open tariff form and saves it.
  QDialog* remplir(const QString& libelle, const QString& prix,
                   const QString& tranche = QStringLiteral("60")) {
    // Fills three fields and leaves the form open; the caller clicks "enregistrerTarif". The
    // result is null when the form never appears, so callers assert on it before use.
    QDialog* f = attendreDialogue("formulaireTarif");
    if (!f) return nullptr;
    enfant<QLineEdit>(f, "champLibelle")->setText(libelle);
    enfant<QLineEdit>(f, "champPrix")->setText(prix);
    enfant<QLineEdit>(f, "champTranche")->setText(tranche);
    return f;
  }
};

TEST_F(ParkingEcrans, TarifsTableauOuCartesSelonLaLargeur) {
  tarif("Moto heure", {{"mode", "horaire"},
                       {"prix", 500},
                       {"devise", "FC"},
                       {"unite", "heure"},
                       {"tranche_minutes", 60},
                       {"franchise_minutes", 15},
                       {"plafond_jour", 12.5}});
  tarif("Camion jour",
        {{"mode", "forfait_jour"}, {"prix", 25000}, {"devise", "FC"}, {"type_vehicule", "Camion"}});
  // "mensuel" is not a mode the screen knows. The row must still be listed, shown as hourly, and
  // open in the form.
  tarif("Ancien", {{"mode", "mensuel"}, {"prix", 3}, {"devise", "USD"}});
  tarif("Autre succursale", {{"id_suc", "S2"}});
  // 820 is the smallest width that shows the table; at 819, further down, the cards take over.
  // Both sides of the limit are tested one pixel apart.
  nav->resize(820, 700);
  auto* e = montrer(new ParkingTarifsScreen);
  ASSERT_TRUE(attendreQue([&] { return !e->enChargement(); }));
  // Three of the four seeded tariffs: the one of branch S2 is left out.
  EXPECT_EQ(e->tarifs().size(), 3);
  auto* table = enfant<QTableWidget>(e, "tableauTarifs");
  EXPECT_TRUE(enfant<QScrollArea>(e, "defileTableau")->isVisible());
  EXPECT_FALSE(enfant<QScrollArea>(e, "listeCartes")->isVisible());
  ASSERT_EQ(table->rowCount(), 3);
  // Sorted by label: Ancien, Camion jour, Moto heure.
  EXPECT_EQ(table->item(0, 2)->text(), "Horaire");
  // A flat day rate has no slice and this one has no cap, so both cells show a dash rather than 0.
  EXPECT_EQ(table->item(1, 5)->text(), "—");
  EXPECT_EQ(table->item(1, 7)->text(), "—");
  // Two different blanks: a narrow no-break space between thousands and an ordinary no-break space
  // before the currency. Typing a normal space here would make the comparison fail.
  EXPECT_EQ(table->item(1, 3)->text(), "25\u202F000,00\u00a0FC");
  EXPECT_EQ(table->item(2, 5)->text(), "60 min");
  // The table keeps two decimals, while the card below rounds the same 12.5 to a whole "13".
  EXPECT_EQ(table->item(2, 7)->text(), "12,50");
  capturer("tarifs_tableau");

  nav->resize(819, 700);
  epuiserEvenements();
  EXPECT_FALSE(enfant<QScrollArea>(e, "defileTableau")->isVisible());
  const auto cartes = e->findChildren<QFrame*>("carteTarif");
  ASSERT_EQ(cartes.size(), 3);
  const auto details = e->findChildren<QLabel*>("detailHoraire");
  ASSERT_EQ(details.size(), 2);  // "Ancien" reads as hourly; the flat rate has none
  EXPECT_TRUE(std::any_of(details.begin(), details.end(), [](QLabel* l) {
    return l->text() == "Tranche 60 min · Franchise 15 min · Plafond 13";
  }));
  capturer("tarifs_cartes");

  // An unknown mode opens the form on "horaire".
  enfant<QPushButton>(cartes[0], "modifier")->click();
  // The cards follow the same label order as the table, so the first one is "Ancien", as its price
  // of 3 confirms.
  QDialog* f = attendreDialogue("formulaireTarif");
  ASSERT_TRUE(f);
  EXPECT_EQ(enfant<QComboBox>(f, "choixMode")->currentData().toString(), "horaire");
  // The field holds the editable form of the number, with a dot and no grouping, not the display
  // form used in the table.
  EXPECT_EQ(enfant<QLineEdit>(f, "champPrix")->text(), "3.0");
  capturer("tarifs_formulaire", f);
}

TEST_F(ParkingEcrans, TarifsSaisieVirguleRefusEtValeursParDefaut) {
  pref("devise", "");
  // With no currency left in preferences, the form must still offer "FC" first, as checked further
  // down.
  PreferencesStore::instance().remove("devise");
  auto* e = montrer(new ParkingTarifsScreen);
  ASSERT_TRUE(attendreQue([&] { return !e->enChargement(); }));
  EXPECT_TRUE(enfant<QLabel>(e, "aucunTarif")->isVisible());
  EXPECT_TRUE(enfant<QLabel>(e, "banniereTarifs")->isVisible());
  capturer("tarifs_vide");

  cliquer(e, "ajouter");
  // The label is only spaces, which must count as missing.
  QDialog* f = remplir("   ", "500");
  ASSERT_TRUE(f);
  cliquer(f, "enregistrerTarif");
  EXPECT_EQ(Avis::dernier(), "Libellé et prix sont obligatoires");
  enfant<QLineEdit>(f, "champLibelle")->setText("Moto");
  // A number that is not read is named, never taken as 0 nor called missing.
  struct Refus {
    const char* champ;
    const char* texte;
    const char* message;
  };
  // Each case breaks one field and expects the message for that field. The first price is the
  // digit 5 followed by two letters O, not zeros. A negative price has its own message, while a
  // negative "Franchise" is refused as not being a whole number of minutes.
  for (const Refus& r :
       {Refus{"champPrix", "5OO", "Libellé et prix sont obligatoires — Prix : « 5OO » n'est pas un nombre."},
        Refus{"champPrix", "-5",
              "Libellé et prix sont obligatoires — Prix : un montant ne peut pas être négatif."},
        Refus{"champPrix", "0,001", "Libellé et prix sont obligatoires — Prix : deux décimales au plus."},
        Refus{"champTranche", "une heure", "Tranche : saisissez un nombre entier de minutes."},
        Refus{"champTranche", "0", "Tranche : au moins 1 minute."},
        Refus{"champFranchise", "-5", "Franchise : saisissez un nombre entier de minutes."},
        Refus{"champPenalite", "cinq mille",
              "Pénalité perte de ticket : « cinq mille » n'est pas un nombre."}}) {
    SCOPED_TRACE(r.texte);
    // All four fields go back to valid values before one is broken, so the bad value of the
    // previous turn cannot cause this turn's message.
    enfant<QLineEdit>(f, "champPrix")->setText("500");
    enfant<QLineEdit>(f, "champTranche")->setText("60");
    enfant<QLineEdit>(f, "champFranchise")->setText("0");
    enfant<QLineEdit>(f, "champPenalite")->setText("0");
    enfant<QLineEdit>(f, r.champ)->setText(QString::fromUtf8(r.texte));
    cliquer(f, "enregistrerTarif");
    EXPECT_EQ(Avis::dernier(), QString::fromUtf8(r.message));
    // A refusal writes nothing and leaves the form open, which is why the same dialog can be
    // reused on the next turn.
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM parking_tarifs").toInt(), 0);
  }
  // The last case left "cinq mille" here; without this reset the save further down would be
  // refused.
  enfant<QLineEdit>(f, "champPenalite")->setText("0");
  capturer("tarifs_formulaire_refus", f);
  // The currency is one of the firm's, the signed-in one ("FC") first; the unit follows the mode.
  auto* devises = enfant<QComboBox>(f, "choixDevise");
  EXPECT_EQ(devises->currentText(), "FC");
  // findText() gives -1 when the text is absent, so 0 or more means the currency is offered.
  EXPECT_GE(devises->findText("USD"), 0);
  EXPECT_TRUE(enfant<QPushButton>(f, "enregistrerTarif")->icon().isNull());
  auto* mode = enfant<QComboBox>(f, "choixMode");
  // "horaire" comes last on purpose: the loop leaves the form in that mode, and the saved row is
  // expected to have it.
  for (const auto& [m, unite] :
       {std::pair{"forfait_jour", "jour"}, std::pair{"abonnement", "mois"}, std::pair{"horaire", "heure"}}) {
    mode->setCurrentIndex(mode->findData(QString::fromLatin1(m)));
    EXPECT_EQ(enfant<QComboBox>(f, "choixUnite")->currentText(), QString::fromLatin1(unite)) << m;
  }
  // A decimal comma is read; an empty slice is 60.
  enfant<QLineEdit>(f, "champPrix")->setText("1,5");
  // Empty and "0" are treated differently: "0" was refused above, while empty falls back to 60. An
  // empty "Franchise" becomes 0.
  enfant<QLineEdit>(f, "champTranche")->setText("");
  enfant<QLineEdit>(f, "champFranchise")->setText("");
  cliquer(f, "enregistrerTarif");
  // The form closing does not prove that the list has been reloaded, so both are awaited before
  // the row is read.
  ASSERT_TRUE(attendreQue([&] { return !dialogue("formulaireTarif") && e->tarifs().size() == 1; }));
  const Row t = tarifEnBase("Moto");
  EXPECT_DOUBLE_EQ(t.value("prix").toDouble(), 1.5);
  EXPECT_EQ(t.value("tranche_minutes").toInt(), 60);
  EXPECT_EQ(t.value("franchise_minutes").toInt(), 0);
  EXPECT_EQ(t.value("devise").toString(), "FC");
  EXPECT_EQ(t.value("id_suc").toString(), "S1");
  EXPECT_EQ(t.value("mode").toString(), "horaire");

  // Deletion asks first; only "Supprimer" goes on.
  nav->resize(1000, 700);
  // The new width is above the 820 limit, but the table replaces the cards only once the resize
  // has been processed; its button is clicked next.
  epuiserEvenements();
  cliquer(enfant<QTableWidget>(e, "tableauTarifs"), "supprimer");
  QDialog* c = attendreDialogue("confirmationSuppression");
  ASSERT_TRUE(c);
  cliquer(c, "oui");
  ASSERT_TRUE(attendreQue([&] { return e->tarifs().isEmpty(); }));
  // Deletion is a mark, not a removal: the row stays in the table with status "1" and only leaves
  // the screen's list.
  EXPECT_EQ(tarifEnBase("Moto").value("status").toString(), "1");
}

TEST_F(ParkingEcrans, TarifsSuccursalesSelectionEtModificationGardantLaSienne) {
  // Mixed case on purpose: the role must be recognised whatever its case, or the branch picker
  // would not open.
  pref("role", "aDmIn");
  tarif("S1 heure", {{"prix", 100}});
  tarif("S2 heure", {{"prix", 200}, {"id_suc", "S2"}});
  tarif("Sans succursale", {{"prix", 300}, {"id_suc", QVariant()}});
  auto* e = montrer(new ParkingTarifsScreen);
  ASSERT_TRUE(attendreQue([&] { return !e->enChargement(); }));
  auto* ligne = enfant<QToolButton>(e, "ligneSuccursale");
  EXPECT_EQ(ligne->text(), "Ma succursale  ▾");
  // Even an administrator starts on their own branch, so only "S1 heure" is listed at first.
  EXPECT_EQ(e->tarifs().size(), 1);
  ligne->click();
  QDialog* feuille = attendreDialogue("feuilleSuccursales");
  ASSERT_TRUE(feuille);
  auto* liste = enfant<QListWidget>(feuille, "listeSuccursales");
  // The first entry stands for all branches. The signal is emitted directly, in place of a user
  // activating the row.
  Q_EMIT liste->itemActivated(liste->item(0));
  // An empty idSuc() means every branch. The filter, the row count and the end of loading are
  // awaited together, so the table is not used halfway through a reload.
  ASSERT_TRUE(
      attendreQue([&] { return e->idSuc().isEmpty() && e->tarifs().size() == 3 && !e->enChargement(); }));
  EXPECT_EQ(ligne->text(), "Toutes les succursales  ▾");
  capturer("tarifs_toutes");

  // Every branch: editing keeps each tariff's own branch, an empty one too.
  for (int rang : {1, 2}) {
    epuiserEvenements();
    // By label the rows are "S1 heure", "S2 heure" and "Sans succursale", so 1 and 2 are the
    // tariffs outside the user's branch. Table and button are looked up again on each turn because
    // the previous save reloaded the list.
    auto* table = enfant<QTableWidget>(e, "tableauTarifs");
    cliquer(table->cellWidget(rang, 8), "modifier");
    QDialog* f = attendreDialogue("formulaireTarif");
    ASSERT_TRUE(f) << rang;
    enfant<QLineEdit>(f, "champPrix")->setText("999");
    cliquer(f, "enregistrerTarif");
    ASSERT_TRUE(attendreQue([&] { return !dialogue("formulaireTarif") && !e->enChargement(); })) << rang;
  }
  EXPECT_EQ(tarifEnBase("S2 heure").value("id_suc").toString(), "S2");
  EXPECT_EQ(tarifEnBase("S2 heure").value("prix").toDouble(), 999);
  // NULL and an empty text both read as "" here. What matters is that the edit did not give this
  // tariff the user's own branch.
  EXPECT_EQ(tarifEnBase("Sans succursale").value("id_suc").toString(), "");
  // The identifier is unchanged, so the edit updated the existing row.
  EXPECT_EQ(tarifEnBase("S2 heure").value("iu").toString(), "PKTS2 heure");

  // A plain user sees the branch line and no picker.
  pref("role", "User");
  // A new screen is built because the first one was opened under the administrator role.
  auto* u = montrer(new ParkingTarifsScreen);
  ASSERT_TRUE(attendreQue([&] { return !u->enChargement(); }));
  EXPECT_EQ(enfant<QToolButton>(u, "ligneSuccursale")->text(), "Ma succursale");
  enfant<QToolButton>(u, "ligneSuccursale")->click();
  epuiserEvenements();
  EXPECT_FALSE(dialogue("feuilleSuccursales"));
  // Only the choice of branch is withheld from a plain user; the button for adding a tariff is
  // still there.
  EXPECT_TRUE(enfant<QPushButton>(u, "ajouter"));
}

namespace {
void encaissement(const char* jour, const char* heure, const char* devise, double montant,
                  const char* libelle, const char* suc = "S1") {
  DatabaseService::instance().insert("parking_encaissements", {{"date_operation", jour},
                                                               {"heure", heure},
                                                               {"devise", devise},
                                                               {"montant", montant},
                                                               {"libelle", libelle},
                                                               {"plaque", "AB123"},
                                                               {"idm", "M1"},
                                                               {"id_suc", suc},
                                                               {"status", "0"}});
}
// No time is stored for an expense, which is why it sorts ahead of the day's cash-ins. Amount and
// reason are QVariants so that a test can pass text as an amount or NULL as a reason.
void depense(const char* jour, const char* devise, const QVariant& montant, const QVariant& motif,
             const char* suc = "S1") {
  semis(DatabaseService::instance())
      .insert("depenses", {{"date_operation", jour},
                           {"devise", devise},
                           {"montant", montant},
                           {"motif", motif},
                           {"beneficiaire", "SNEL"},
                           {"idm", "M1"},
                           {"id_suc", suc},
                           {"status", "0"}});
}
}  // namespace

class ParkingRapport : public ParkingEcrans {
 protected:
  // Generates, opens "Afficher / Imprimer" and gives the PDF the print dialog received.
  QByteArray generer(ParkingRapportCaisseScreen* e) {
    // Installed before the first click, so that the print dialog opened later is caught by it.
    auto spool = SpoolImpression::installer();
    cliquer(e, "genererRapport");
    QDialog* f = attendreDialogue("feuilleDocumentParking");
    // The empty result makes the caller's checks on the PDF fail, rather than dereferencing a null
    // dialog here.
    if (!f) return {};
    capturer("rapport_feuille", f);
    cliquer(f, "afficherImprimer");
    attendreQue([&] { return !spool->dialogues.empty(); });
    // The PDF can arrive while the screen is still busy; waiting here lets a test generate again
    // on the same screen.
    attendreQue([&] { return !e->occupe(); });
    return spool->dialogues.empty() ? QByteArray() : spool->dialogues.front().pdf;
  }
};

TEST_F(ParkingRapport, AgentDeSaSuccursaleDevisesSoldesEtLibellesParDefaut) {
  pref("role", "User");
  // Inserted before the 08:00 line and with an empty label, so the report has to sort by time and
  // supply "Encaissement parking" itself.
  encaissement("2025-03-02", "10:00:00", "USD", 20, "");
  encaissement("2025-03-02", "08:00:00", "FC", 5000, "Stationnement AB123");
  encaissement("2025-03-03", "09:00:00", "FC", 777, "Autre succursale", "S2");
  depense("2025-03-02", "USD", 50, QVariant());
  // Text with a decimal comma, which the report cannot read as a number: it counts as 0. The
  // tariff form, by contrast, accepts a comma.
  depense("2025-03-04", "FC", QStringLiteral("1500,5"), "Carburant");
  auto* e = montrer(new ParkingRapportCaisseScreen);
  EXPECT_FALSE(enfant<QFrame>(e, "carteSuccursale")->isVisible());
  // The default period runs from the first of the month to the current day of the test clock.
  EXPECT_EQ(enfant<QLineEdit>(e, "champDu")->text(), "2025-03-01");
  EXPECT_EQ(enfant<QLineEdit>(e, "champAu")->text(), "2025-03-07");
  capturer("rapport");
  const PdfParking pdf = lirePdfParking(generer(e), 110);
  ASSERT_EQ(pdf.pages.size(), 1u);
  const QString t = QString(pdf.texte()).replace(QChar(0x202f), u' ');
  EXPECT_TRUE(t.contains("Succursale : Ma succursale")) << t.toStdString();
  EXPECT_TRUE(t.contains(QRegularExpression("Période : 2025-03-01\\s+au\\s+2025-03-07")));
  EXPECT_FALSE(t.contains("Autre succursale"));
  // FC before USD; the expense (no time) before the day's cash-ins; default labels.
  EXPECT_LT(t.indexOf("Entrée FC"), t.indexOf("Entrée USD"));
  EXPECT_LT(t.indexOf("Dépense"), t.indexOf("Stationnement AB123"));
  EXPECT_LT(t.indexOf("Stationnement AB123"), t.indexOf("Encaissement parking"));
  // USD: -50 after the expense, repeated on the FC line, -30 after the cash-in, a negative total.
  EXPECT_GE(t.count("-50,00"), 2) << t.toStdString();
  // -50 + 20 = -30: once as the running balance after the USD cash-in and once in the totals.
  EXPECT_GE(t.count("-30,00"), 2);
  // An unreadable amount counts 0 and the line stays.
  EXPECT_TRUE(t.contains("Carburant"));
  EXPECT_TRUE(t.contains("TOTAUX"));
  enregistrerPng(pdf, "rapport_pdf");

  // A start after the end moves the end; an end before the start moves the start.
  e->choisirDate(false, QDate(2025, 3, 5));
  // The first argument selects the date: true for the start, false for the end. The end was the
  // 5th, so a start on the 10th pulls it to the 10th; the end set to the 8th then pulls the start
  // back to the 8th.
  e->choisirDate(true, QDate(2025, 3, 10));
  EXPECT_EQ(e->debut(), QDate(2025, 3, 10));
  EXPECT_EQ(e->fin(), QDate(2025, 3, 10));
  e->choisirDate(false, QDate(2025, 3, 8));
  EXPECT_EQ(e->debut(), QDate(2025, 3, 8));
}

TEST_F(ParkingRapport, AdministrateurToutesSuccursalesPeriodeVideEtEchec) {
  pref("role", "ADMIN");
  // The only operation belongs to another branch than the user's, so seeing it in the report
  // proves that all branches are read.
  encaissement("2025-03-02", "10:00:00", "FC", 1000, "Ticket S2", "S2");
  auto* e = montrer(new ParkingRapportCaisseScreen);
  EXPECT_TRUE(enfant<QFrame>(e, "carteSuccursale")->isVisible());
  // Unlike the tariff screen, the report starts on all branches for an administrator.
  EXPECT_EQ(enfant<QPushButton>(e, "choixSuccursale")->text(), "Toutes les succursales");
  capturer("rapport_admin");
  // Qt Pdf may give this page one glyph a line: compared without blanks.
  const QString toutes = lirePdfParking(generer(e), 72).texte().remove(QRegularExpression("\\s"));
  EXPECT_TRUE(toutes.contains("TicketS2")) << toutes.toStdString();

  e->choisirDate(false, QDate(2024, 1, 31));
  // The period is now January 2024. Moving the end there had pulled the start along to the 31st,
  // so the start is set back to the 1st.
  e->choisirDate(true, QDate(2024, 1, 1));
  const PdfParking vide = lirePdfParking(generer(e));
  ASSERT_EQ(vide.pages.size(), 1u);
  EXPECT_TRUE(vide.texte().contains("Aucune opération sur la période"));
  EXPECT_TRUE(vide.texte().contains("Succursale : Toutes les succursales"));
  EXPECT_FALSE(vide.texte().contains("TOTAUX"));
  enregistrerPng(vide, "rapport_vide");

  enLigne(true);
  // The test server now answers with an error, which must reach the user as a notice, with no
  // document sheet opened.
  comportement(500, "{}");
  auto* enLigneEcran = montrer(new ParkingRapportCaisseScreen);
  cliquer(enLigneEcran, "genererRapport");
  ASSERT_TRUE(attendreQue([&] { return !enLigneEcran->occupe(); }));
  EXPECT_EQ(Avis::dernier(), "Erreur lors de la génération : HTTP 500");
  EXPECT_FALSE(dialogue("feuilleDocumentParking"));
  // The server is shared between tests, so the forced answer must not remain for the next one.
  serveurEssai().effacerComportements();
}

TEST(ParkingRapportPdf, QuatreDevisesLisibles) {
  Rows enc, dep;
  const char* devises[] = {"CDF", "EUR", "FC", "USD"};
  // Dates run from the 1st to the 28th, then start again at the 1st for the last two rows. The
  // currency changes on each row, so USD gets rows 3, 7, 11, 15, 19, 23 and 27.
  for (int i = 0; i < 30; ++i)
    enc << Row{{"date_operation", QStringLiteral("2025-03-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'))},
               {"heure", "10:00:00"},
               {"libelle", QStringLiteral("Stationnement longue durée véhicule %1").arg(i)},
               {"plaque", "KN-1234-BC"},
               {"devise", devises[i % 4]},
               {"montant", 1234567.0 + i}};
  dep << Row{
      {"date_operation", "2025-03-15"}, {"devise", "USD"}, {"montant", 9999999.0}, {"motif", "Travaux"}};
  const auto rapport = rapportCaisseParking::construire(enc, dep, "FC");
  // The currencies come out in alphabetical order, which also sets the order of the columns.
  EXPECT_EQ(rapport.devises, (QStringList{"CDF", "EUR", "FC", "USD"}));
  const PdfParking pdf =
      lirePdfParking(rapportCaisseParking::_buildPdf(
                         rapport, {"PARKING", "", "", "2025-03-01", "2025-03-31", "Ma succursale"}),
                     110);
  enregistrerPng(pdf, "rapport_quatre_devises");
  ASSERT_FALSE(pdf.pages.empty());
  const QString t = QString(pdf.texte()).replace(QChar(0x202f), u' ');
  // Amounts stay on one line, every column title whole.
  EXPECT_TRUE(t.contains("1 234 567,00")) << t.toStdString();
  EXPECT_TRUE(t.contains("9 999 999,00"));
  // The final USD balance: seven cash-ins make 7 × 1 234 567 + 105 = 8 642 074, and taking off the
  // expense of 9 999 999 leaves -1 357 925. The sign must stay attached to the number even in a
  // narrow column.
  EXPECT_TRUE(t.contains("-1 357 925,00"));
  for (const char* d : devises) EXPECT_TRUE(t.contains(QStringLiteral("Solde ") + QLatin1String(d))) << d;
}

}  // namespace testParkingEcrans
