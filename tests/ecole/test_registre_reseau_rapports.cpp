// The local-network register's class reports, read from the post's own database: the pupil list and
// the recovery report, their filters, selections, PDFs and the two actions on them.
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>

#include "core/chemins.h"
#include "core/taches.h"
#include "registre_reseau_support.h"
#include "secteurs/ecole/dialogue_filtres_reseau.h"
#include "secteurs/ecole/registre_local_service.h"
#include "secteurs/ecole/registre_reseau_screen.h"
#include "support/page_pdf.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/partage.h"

// The tests follow a report from the selection rule, through the query that gathers pupils and
// totals, to the filter dialog, the PDF and the buttons that show or share it. They all rely on
// the four pupils and five payments seeded in SetUp, so changing one of these amounts shifts the
// expected rows and totals in several tests. The PDF is checked through its text with blanks
// removed, where the cells of a row run together.
class RapportsRegistreReseau : public TestRegistreReseau {
 protected:
  void SetUp() override {
    TestRegistreReseau::SetUp();
    auto& p = PreferencesStore::instance();
    p.setString("entreprise", "Lycée Umoja");
    p.setString("devise", "USD");
    // Sends saved copies into the test's own folder, which the expected path in the display test
    // starts with.
    chemins::setDossierDocuments(dossier() + "/Documents");
    Pages::enregistrer("ApprenantsServeurScreen",
                       [](const QVariantMap&) { return new ApprenantsServeurScreen; });
    Pages::enregistrer("LirePDF", [](const QVariantMap& a) {
      auto* w = new QWidget;
      w->setProperty("chemin", a.value("chemin"));
      return w;
    });
    ligne("sections", {{"code", "S-A"}, {"nom", "Scientifique"}});
    ligne("optionsEcole", {{"code", "O1"}, {"nom", "Biochimie"}, {"section", "S-A"}});
    ligne("classes", {{"code", "C1"}, {"nom", "1ère"}});
    ligne("anneescolaire", {{"code", "A26"}, {"nom", "2026-2027"}});
    ligne("fraisAutres", {{"code", "UNI"}, {"nom", "Uniforme"}, {"montant", 100.0}});
    // The pupils cover the edge cases: a lower-case name for the sort order, a sex that is neither
    // M nor F, a pupil who owes nothing, and one in another class who must not appear.
    eleve("amani", "Jean", "M", "E1", {{"tot_frais", 100.0}, {"paye", 100.0}});
    eleve("Zola", "Ruth", "F", "E2", {{"tot_frais", 100.0}, {"paye", 40.0}});
    eleve("Bahati", "Eli", "X", "E3", {{"tot_frais", 0.0}, {"paye", 0.0}});
    eleve("Autre", "Classe", "M", "E4", {{"classe", "C2"}});
    // Three parts add up to the fee of 100 and test the comparison of sums of decimal fractions.
    for (double m : {33.3, 33.3, 33.4}) paiement("E1", "UNI", m);
    paiement("E2", "UNI", 120);
    // This payment is for another year, so for 2026-2027 the pupil has paid nothing.
    paiement("E3", "UNI", 50, "2025-2026");
  }
  void TearDown() override {
    Pages::retirer("ApprenantsServeurScreen");
    Pages::retirer("LirePDF");
    partage::setAction({});
    TestRegistreReseau::TearDown();
  }
  RegistreReseauScreen* ouvrir(Navigateur& nav) {
    nav.resize(900, 700);
    nav.show();
    return qobject_cast<RegistreReseauScreen*>(nav.push("ApprenantsServeurScreen"));
  }
  // Clicks a button of the report's action dialog once it shows.
  static void agir(RegistreReseauScreen* e, const QString& bouton, const QString& capture = {}) {
    QDialog* d = nullptr;
    // The dialog appears only once the report is ready, so it is polled for. Hidden ones are
    // skipped, as an earlier report may have left its dialog under the same parent. A failed
    // ASSERT leaves only this helper, not the calling test.
    ASSERT_TRUE(attendreQue([&] {
      for (QDialog* c : e->findChildren<QDialog*>("rapportGenereReseau"))
        if (c->isVisible()) d = c;
      return d != nullptr;
    }));
    if (!capture.isEmpty()) capturer(d, capture);
    d->findChild<QPushButton*>("rapport_" + bouton)->click();
    // Lets the effects of the click finish before the caller checks them.
    epuiserEvenements();
  }
};

TEST_F(RapportsRegistreReseau, LaSelectionDuRecouvrementCompareEnCentimes) {
  const QString tout = "Ceux qui ont payé la totalité", partiel = "Ceux qui n ont pas payé la totalité",
                rien = "Ceux qui n ont rien payé";
  // Amounts are compared after rounding to cents: 0.004 becomes 0, so it counts as nothing paid.
  // The partial and nothing-paid selections overlap, so a pupil who paid nothing is in both.
  const struct {
    double du, paye;
    bool tout, partiel, rien;
  } cas[] = {{100, 33.3 + 33.3 + 33.4, true, false, false},
             // Nothing owed: in no list.
             {0, 0, false, false, false},
             {100, 120, true, false, false},
             {100, 40, false, true, false},
             // Nothing paid has not paid it all either.
             {100, 0.004, false, true, true},
             {100, 0, false, true, true}};
  for (const auto& c : cas) {
    EXPECT_EQ(registreLocal::retenuRecouvrement(tout, c.du, c.paye), c.tout) << c.du << "/" << c.paye;
    EXPECT_EQ(registreLocal::retenuRecouvrement(partiel, c.du, c.paye), c.partiel) << c.du << "/" << c.paye;
    EXPECT_EQ(registreLocal::retenuRecouvrement(rien, c.du, c.paye), c.rien) << c.du << "/" << c.paye;
  }
  // Any other selection is read as a minimum paid amount, with a decimal comma accepted. For 40,5
  // the limit is 4050 cents, so 40.50 is kept and 40.49 is not.
  EXPECT_TRUE(registreLocal::retenuRecouvrement("0", 100, 0));
  EXPECT_FALSE(registreLocal::retenuRecouvrement("0", 100, -1));
  EXPECT_TRUE(registreLocal::retenuRecouvrement("40,5", 100, 40.5));
  EXPECT_FALSE(registreLocal::retenuRecouvrement("40,5", 100, 40.49));
  // Text that is neither a known selection nor a number keeps nobody.
  EXPECT_FALSE(registreLocal::retenuRecouvrement("autre", 0, 0));

  // A catalogue fee: the first row of its code, the year's live payments; "FRSC": the pupil's own row.
  const auto noms = [](const registreLocal::Recouvrement& r) {
    QStringList n;
    for (const Row& l : r.eleves) n << l.value("code").toString() + ":" + l.value("paye").toString();
    return n;
  };
  auto r = registreLocal::recouvrement("M1", "S1", "O1", "S-A", "C1", tout, "UNI", "2026-2027");
  EXPECT_EQ(r.nomFrais, "Uniforme");
  EXPECT_EQ(r.nomClasse, "1ère");
  // More than the fee has paid it all.
  EXPECT_EQ(noms(r), (QStringList{"E2:120", "E1:100"}));
  // E3 owes 0 on the pupil row but is listed here, because for a catalogue fee the amount due is
  // the fee's 100. The 50 paid for 2025-2026 is not counted.
  r = registreLocal::recouvrement("M1", "S1", "O1", "S-A", "C1", rien, "UNI", "2026-2027");
  EXPECT_EQ(noms(r), QStringList{"E3:0"});
  r = registreLocal::recouvrement("M1", "S1", "O1", "S-A", "C1", partiel, "UNI", "2026-2027");
  EXPECT_EQ(noms(r), QStringList{"E3:0"});
  // The year matches no payment, yet the paid amounts are 0, 40 and 100: for the school fee they
  // come from the pupil rows and the year plays no part. A minimum of 0 also keeps the pupil who
  // owes nothing.
  r = registreLocal::recouvrement("M1", "S1", "O1", "S-A", "C1", "0", "FRSC", "1999-2000");
  EXPECT_EQ(r.nomFrais, "Frais Scolaire");
  // Byte order: capitals before small letters.
  EXPECT_EQ(noms(r), (QStringList{"E3:0", "E2:40", "E1:100"}));
  // An unknown fee code serves as its own name.
  r = registreLocal::recouvrement("M1", "S1", "O1", "S-A", "C1", "0", "XXX", "2026-2027");
  EXPECT_EQ(r.nomFrais, "XXX");
}

TEST_F(RapportsRegistreReseau, LeRecouvrementSeFiltreSImprimeEtSAffiche) {
  Navigateur nav;
  auto* e = ouvrir(nav);
  auto* d = qobject_cast<DialogueFiltresReseau*>(e->showRecouvrerAutreDialog());
  ASSERT_NE(d, nullptr);
  // Searching with nothing filled in is refused and leaves the dialog usable for the steps below.
  d->rechercher();
  EXPECT_EQ(BarreMessage::dernier(), "Veuillez renseigner tous les critères correctement!");
  // Each chooser's list is named after its field, which lets one loop fill all three.
  for (const char* champ : {"classe", "section", "optiona"}) {
    QDialog* f = d->choisir(champ);
    ASSERT_NE(f, nullptr) << champ;
    auto* l = f->findChild<QListWidget*>(QStringLiteral("feuille_") + champ + "_liste");
    l->itemClicked(l->item(0));
  }
  QDialog* frais = d->choisir("frais");
  auto* lf = frais->findChild<QListWidget*>("feuille_frais_liste");
  // No amount follows the school fee here, since it differs from pupil to pupil, whereas a
  // catalogue fee has a single price.
  EXPECT_EQ(lf->item(0)->text(), "Frais Scolaire :");
  EXPECT_EQ(lf->item(2)->text(), "UNI - Uniforme - Montant: 100,00\u00a0USD");
  capturer(frais, "recouvrement_frais");
  lf->itemClicked(lf->item(2));
  auto* annees = d->choisir("annee")->findChild<QListWidget*>("feuille_annee_liste");
  annees->itemClicked(annees->item(0));
  // By amount: a minimum that is no number is refused, then 0 keeps everyone.
  d->type()->setCurrentIndex(1);
  d->champ("minimum")->setText("abc");
  d->rechercher();
  EXPECT_EQ(BarreMessage::dernier(), "Veuillez renseigner tous les critères correctement!");
  d->champ("minimum")->setText("0");
  capturer(d, "recouvrement_filtres");
  d->rechercher();
  agir(e, "AFFICHER", "rapport_genere");
  const QString copie = e->derniereCopie();
  // Only the start of the path is compared, which leaves room for whatever follows the time stamp.
  EXPECT_TRUE(copie.startsWith(dossier() + "/Documents/Quovane/recouvrement_20261217_100000"))
      << copie.toStdString();
  EXPECT_EQ(BarreMessage::dernier(), "Fichier sauvegardé dans " + copie);
  EXPECT_EQ(nav.courant()->property("chemin").toString(), copie);
  const QString t = textePdf(copie, BlancsPdf::Otes);
  // Each row reads number, code, names, sex, phone, due, paid and remaining. E2 paid 120 of 100,
  // so 20 is shown as negative, and it lowers the total: 100 - 20 + 0 = 80, which is also 300 -
  // 220.
  for (const char* attendu :
       {"LycéeUmoja", "RapportdeRecouvrementUniforme", "Année:2026-2027",
        "Section:Scientifique/Option:Biochimie/Classe:1ère/Catégorie:0",
        "1E3BahatiPBahatiEliX0810000000100,000,00100,00", "2E2ZolaPZolaRuthF0810000000100,00120,00-20,00",
        "3E1amaniPamaniJeanM0810000000100,00100,000,00", "Totaux300,00220,0080,00"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu;
  nav.back();
  QString partage;
  partage::setAction([&](const Partage& p) {
    partage = p.texte;
    return true;
  });
  // The task is started without waiting for it, so that agir can then click the dialog it brings
  // up.
  lancerTache(e->_openRecouvrementReport(e, "O1", "S-A", "C1", "Ceux qui n ont pas payé la totalité", "FRSC",
                                         "2026-2027"),
              "essai");
  agir(e, "PARTAGER");
  EXPECT_EQ(partage, "Rapport de recouvrement");
  // The name carries 13 digits and may end in a counter, so the pattern accepts both forms.
  const QRegularExpression nomRecouvrement("^recouvrement_\\d{13}(_\\d+)?\\.pdf$");
  EXPECT_TRUE(nomRecouvrement.match(QFileInfo(e->dernierPdf()).fileName()).hasMatch())
      << e->dernierPdf().toStdString();
  // Zola is number 1 because nobody else qualifies: amani has paid the full 100 and Bahati owes
  // nothing.
  EXPECT_TRUE(
      textePdf(e->dernierPdf(), BlancsPdf::Otes).contains("1E2ZolaPZolaRuthF0810000000100,0040,0060,00"));
  // A share that does not open is said on the register.
  partage::setAction([](const Partage&) { return false; });
  lancerTache(e->_openRecouvrementReport(e, "O1", "S-A", "C1", "Ceux qui n ont pas payé la totalité", "FRSC",
                                         "2026-2027"),
              "essai");
  agir(e, "PARTAGER");
  EXPECT_EQ(BarreMessage::dernier(), "Erreur lors du partage: partage impossible");
  EXPECT_NE(BarreMessage::courante(e), nullptr);
}

TEST_F(RapportsRegistreReseau, LaListeCompteGarconsEtFillesEtMontreLesFraisSurDemande) {
  Navigateur nav;
  auto* e = ouvrir(nav);
  auto* d = qobject_cast<DialogueFiltresReseau*>(e->showListeDialog());
  EXPECT_EQ(d->windowTitle(), "Imprimer la liste des Apprenants");
  // The fields are filled directly here, as the choosers are covered by the recovery test.
  d->champ("classe")->setText("C1");
  d->champ("section")->setText("S-A");
  d->champ("optiona")->setText("O1");
  // This sheet's list does not follow the feuille_ plus field name pattern of the others, so its
  // name is written out.
  auto* oui = d->choisir("frais_oui")->findChild<QListWidget*>("feuilleFraisOui_liste");
  oui->itemClicked(oui->item(0));
  EXPECT_EQ(d->champ("frais_oui")->text(), "OUI");
  capturer(d, "liste_filtres");
  d->rechercher();
  agir(e, "PARTAGER");
  const QRegularExpression nomListe("^liste_apprenants_\\d{13}(_\\d+)?\\.pdf$");
  EXPECT_TRUE(nomListe.match(QFileInfo(e->dernierPdf()).fileName()).hasMatch())
      << e->dernierPdf().toStdString();
  QString t = textePdf(e->dernierPdf(), BlancsPdf::Otes);
  // The total is boys plus girls, 1 + 1 = 2, although three pupils are printed: Bahati, with sex
  // X, has a row but is in neither count.
  EXPECT_TRUE(t.contains("Garçons:1****Filles:1****TotalEffectif:2")) << t.left(300).toStdString();
  EXPECT_TRUE(t.contains("1E3BahatiPBahatiEliX08100000000,000,000,00"));
  EXPECT_TRUE(t.contains("3E1amaniPamaniJeanM0810000000100,00100,000,00"));
  // The totals cover all three rows: due 0 + 100 + 100, paid 0 + 40 + 100, remaining 0 + 60 + 0.
  EXPECT_TRUE(t.contains("Tot200,00140,0060,00"));
  // Without fees, and for a class without pupils.
  lancerTache(e->_openListeReport(e, "O1", "S-A", "C9", "NON"), "essai");
  agir(e, "PARTAGER");
  t = textePdf(e->dernierPdf(), BlancsPdf::Otes);
  EXPECT_TRUE(t.contains("Garçons:0****Filles:0****TotalEffectif:0"));
  // Without the fee columns the totals row has only its label, so the text ends there.
  EXPECT_TRUE(t.endsWith("Tot")) << t.right(40).toStdString();
  EXPECT_FALSE(t.contains("Totàpayer"));
}
