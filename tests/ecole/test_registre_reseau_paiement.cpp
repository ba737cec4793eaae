// The local-network register's fee payment on the serving post: the choosers, the checks, the row and
// the paid total, the receipt hand-over and the history PDF.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

#include "core/copie_travail.h"
#include "registre_reseau_support.h"
#include "secteurs/ecole/dialogue_paiement_reseau.h"
#include "secteurs/ecole/registre_reseau_screen.h"
#include "support/ecran_essai.h"
#include "support/page_pdf.h"
#include "support/semis_essai.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/lecteur_son.h"
#include "ui/navigateur.h"
#include "ui/partage.h"

// Each test opens the payment dialog from the first row of a real register screen, drives its
// fields and choosers by object name, then reads the result back from the database, the
// preferences, the message bar or the PDF text. SetUp seeds one pupil, two catalogue fees and two
// school years. Each test adds its own payments before calling ouvrir(), because the dialog takes
// its history and paid total as it opens. Pages and the share action are registered globally, so
// TearDown has to undo them.
class PaiementRegistreReseau : public TestRegistreReseau {
 protected:
  // The base fixture runs first because the preferences and rows below are written into what it
  // prepares. The currency, name and e-mail set here come back in the fee labels and in the
  // devise, user and id_user columns of a saved payment.
  void SetUp() override {
    TestRegistreReseau::SetUp();
    reglerPreferences({"devise=USD", "nom=Caissière", "email=caisse@ecole.cd"});
    Pages::enregistrer("ApprenantsServeurScreen",
                       [](const QVariantMap&) { return new ApprenantsServeurScreen; });
    // A bare widget stands in for the receipt page, so a test can check that navigation reached it
    // without drawing a receipt.
    Pages::enregistrer("ImprimerScreen", [](const QVariantMap&) { return new QWidget; });
    // The pupil owes 100 and has a guardian, whose name the dialog offers as the payer. The
    // returned id is kept for reading the paye column later.
    _id = eleve("Amani", "Jean", "M", "260101000001", {{"tot_frais", 100.0}, {"tutaire", "Papa Amani"}});
    ligne("fraisAutres", {{"code", "UNI"}, {"nom", "Uniforme"}, {"montant", 150.0}});
    // This row shares the code FRSC with the built-in school fee, so the chooser holds two entries
    // with one code that must behave differently when picked.
    ligne("fraisAutres", {{"code", "FRSC"}, {"nom", "Minerval"}, {"montant", 80.0}});
    ligne("anneescolaire", {{"code", "A26"}, {"nom", "2026-2027"}});
    ligne("anneescolaire", {{"code", "A25"}, {"nom", "2025-2026"}});
  }
  void TearDown() override {
    Pages::retirer("ApprenantsServeurScreen");
    Pages::retirer("ImprimerScreen");
    // The share action may hold references to a test's local variables, so it is emptied before
    // another test could trigger it.
    partage::setAction({});
    TestRegistreReseau::TearDown();
  }
  // Shows the window, pushes the register and lets pending events run before asking for the first
  // row's dialog. The screen is kept in _ecran so that a test can open a second dialog from it.
  // The check is an EXPECT because a gtest ASSERT cannot be used in a function that returns a
  // value.
  DialoguePaiementReseau* ouvrir(Navigateur& nav) {
    nav.resize(900, 760);
    nav.show();
    _ecran = qobject_cast<RegistreReseauScreen*>(nav.push("ApprenantsServeurScreen"));
    epuiserEvenements();
    auto* d =
        qobject_cast<DialoguePaiementReseau*>(attendre(_ecran->showPaymentDialog(_ecran->rows().value(0))));
    EXPECT_NE(d, nullptr);
    return d;
  }
  // Emits the list's itemClicked signal directly instead of simulating a mouse click, so the
  // result does not depend on layout or scrolling. The rank must exist, since item() returns null
  // outside the list.
  static void choisir(QDialog* feuille, const char* liste, int rang) {
    auto* l = feuille->findChild<QListWidget*>(QString::fromLatin1(liste));
    l->itemClicked(l->item(rang));
  }
  qint64 _id = 0;
  RegistreReseauScreen* _ecran = nullptr;
  EnregistreurSons _sons;
};

TEST_F(PaiementRegistreReseau, LesChoixProposentLeFraisScolaireLeCatalogueEtLesAnnees) {
  // Only the first of these three payments counts towards the paid total: the second belongs to
  // another school year, and the third is for another fee and has status 1. The total is therefore
  // 40, not 65 or 75.
  paiement("260101000001", "FRSC", 40);
  paiement("260101000001", "FRSC", 25, "2025-2026");
  paiement("260101000001", "UNI", 10, "2026-2027", {{"status", 1}});
  Navigateur nav;
  DialoguePaiementReseau* d = ouvrir(nav);
  // The paid total follows this year's live school-fee payments at every opening.
  EXPECT_DOUBLE_EQ(sql("SELECT paye FROM apprenants WHERE id = ?", {_id}).value(0).value("paye").toDouble(),
                   40);
  // The history is wider than the paid total: it keeps the 25 from 2025-2026 and drops only the
  // row with status 1.
  EXPECT_EQ(d->historique().size(), 2);
  EXPECT_EQ(d->champ("payeParPaiementReseau")->text(), "Papa Amani");
  EXPECT_EQ(d->champ("datePaiementReseau")->text(), "2026-12-17");
  // The year starts empty and has to be chosen, unlike the payer and the date, which are filled
  // in.
  EXPECT_TRUE(d->champ("anneePaiementReseau")->text().isEmpty());
  EXPECT_EQ(d->modes()->count(), 5);
  EXPECT_EQ(d->modes()->itemText(4), "Airtel money");

  // An amount is typed before any fee is picked, to show which choices keep it. The school fee
  // leaves 12 in place, Uniforme replaces it with 150.0, and the catalogue row coded FRSC clears
  // it.
  d->champ("montantPaiementReseau")->setText("12");
  QDialog* f = d->choisirFrais();
  auto* liste = f->findChild<QListWidget*>("listeFraisReseau");
  EXPECT_EQ(liste->item(0)->text(), "Frais Scolaire : 100.0USD");
  // Catalogue amounts use a decimal comma and a no-break space before the currency, while the
  // school fee line above shows the plain number 100.0.
  EXPECT_EQ(liste->item(2)->text(), "UNI - Uniforme - Montant: 150,00\u00a0USD");
  capturer(f, "paiement_frais");
  choisir(f, "listeFraisReseau", 0);
  EXPECT_EQ(d->champ("fraisPaiementReseau")->text(), "Frais Scolaire");
  EXPECT_EQ(d->champ("codeFraisPaiementReseau")->text(), "FRSC");
  EXPECT_EQ(d->champ("montantPaiementReseau")->text(), "12");
  choisir(d->choisirFrais(), "listeFraisReseau", 2);
  EXPECT_EQ(d->champ("montantPaiementReseau")->text(), "150.0");
  choisir(d->choisirFrais(), "listeFraisReseau", 3);  // a catalogue fee under the school fee's code
  EXPECT_TRUE(d->champ("montantPaiementReseau")->text().isEmpty());
  QDialog* a = d->choisirAnnee();
  capturer(a, "paiement_annees");
  choisir(a, "listeAnneesReseau", 1);
  EXPECT_EQ(d->champ("anneePaiementReseau")->text(), "2025-2026");
  capturer(d, "paiement");

  // Status 1 takes rows out of both choosers. With nothing left to offer, each returns null and
  // leaves a message instead of opening an empty sheet.
  DatabaseService::instance().execute("UPDATE fraisAutres SET status = 1");
  DatabaseService::instance().execute("UPDATE anneescolaire SET status = 1");
  EXPECT_EQ(d->choisirFrais(), nullptr);
  EXPECT_EQ(BarreMessage::dernier(), "Aucun frais disponible.");
  EXPECT_EQ(d->choisirAnnee(), nullptr);
  EXPECT_EQ(BarreMessage::dernier(), "Aucune année d'entrée disponible.");
  // A list that cannot be read says so; it is not shown as an empty one.
  semis(DatabaseService::instance()).execute("DROP TABLE fraisAutres");
  EXPECT_EQ(d->choisirFrais(), nullptr);
  EXPECT_TRUE(BarreMessage::dernier().startsWith("Erreur : ")) << BarreMessage::dernier().toStdString();
  d->reject();
}

TEST_F(PaiementRegistreReseau, LesControlesRefusentSansRienEcrire) {
  Navigateur nav;
  DialoguePaiementReseau* d = ouvrir(nav);
  // Picking the school fee fills the fee and its code, so only the amount and the year vary
  // between the cases.
  choisir(d->choisirFrais(), "listeFraisReseau", 0);
  // The order of the checks shows in the messages: 0,004 has three decimals like 12,345, yet it is
  // refused as not above zero, so that test comes before the one on decimals.
  const struct {
    const char* montant;
    const char* annee;
    const char* message;
  } cas[] = {{"50", "", "Veuillez remplir tous les champs correctement."},
             {"cinquante", "2026-2027", "Montant : « cinquante » n'est pas un nombre."},
             {"12,345", "2026-2027", "Montant : deux décimales au plus."},
             {"0", "2026-2027", "Montant doit être supérieur à 0"},
             {"0,004", "2026-2027", "Montant doit être supérieur à 0"},
             {"-5", "2026-2027", "Montant doit être supérieur à 0"}};
  for (const auto& c : cas) {
    d->champ("montantPaiementReseau")->setText(c.montant);
    d->champ("anneePaiementReseau")->setText(c.annee);
    attendre(d->enregistrer());
    EXPECT_EQ(BarreMessage::dernier(), c.message) << c.montant;
    // A refusal keeps the dialog open so the entry can be corrected.
    EXPECT_TRUE(d->isVisible());
  }
  EXPECT_TRUE(sql("SELECT id FROM ventes").isEmpty());
  d->reject();
}

TEST_F(PaiementRegistreReseau, UnPaiementEcritSaLigneLePayeLaRemiseEtOuvreLeRecu) {
  // With this preference set before opening, the date typed below reaches date_operation.
  PreferencesStore::instance().setString("modifier_date", "oui");
  // The sound is made to fail to prove that the payment, the receipt data and the navigation do
  // not depend on it.
  _sons.refuser("pas de sortie audio");
  Navigateur nav;
  DialoguePaiementReseau* d = ouvrir(nav);
  choisir(d->choisirFrais(), "listeFraisReseau", 0);
  d->champ("montantPaiementReseau")->setText("33,3");
  d->champ("datePaiementReseau")->setText("2026-11-30");
  d->champ("anneePaiementReseau")->setText("2026-2027");
  d->modes()->setCurrentText("Mpesa");
  // Later than any payment stamp of the program's other tests: the device's stamps only move forward.
  horloge::fixer(QDateTime(QDate(2030, 3, 7), QTime(9, 5, 7)));
  // The dialog may be deleted once the payment is saved, so a guarded pointer is used: either it
  // is gone or it is hidden.
  QPointer<DialoguePaiementReseau> garde(d);
  attendre(d->enregistrer());
  EXPECT_TRUE(!garde || !garde->isVisible());
  const Rows l = sql("SELECT * FROM ventes");
  // Fatal on purpose, because first() below needs a row.
  ASSERT_EQ(l.size(), 1);
  const Row& v = l.first();
  // Two dates meet in this row. mois, annee and facture follow the clock, so 2030-03-07 09:05:07
  // gives 03, 2030 and FS20300307090507, while date_operation keeps the typed 2026-11-30. Several
  // columns carry school data under sales names: barcode holds the pupil's code, serveur the
  // payer, operation the school year, print_rired the class and tableid the section.
  const QHash<QString, QString> attendu{{"produit", "Frais Scolaire"},
                                        {"id_produit", "FRSC"},
                                        {"mois", "03"},
                                        {"annee", "2030"},
                                        {"facture", "FS20300307090507"},
                                        {"id_categorie", "FRSC"},
                                        {"qte", "1"},
                                        {"pv", "33.3"},
                                        {"date_operation", "2026-11-30"},
                                        {"idm", "M1"},
                                        {"id_suc", "S1"},
                                        {"status", "0"},
                                        {"tot_pv", "33.3"},
                                        {"devise", "USD"},
                                        {"operation", "2026-2027"},
                                        {"id_user", "caisse@ecole.cd"},
                                        {"barcode", "260101000001"},
                                        {"tableid", "S-A"},
                                        {"serveur", "Papa Amani"},
                                        {"print_rired", "C1"},
                                        {"nature", "PAIEMENT FRAIS"},
                                        {"client", "Amani PAmani Jean"},
                                        {"tel_client", "0810000000"},
                                        {"mode_paiement", "Mpesa"},
                                        {"user", "Caissière"}};
  for (auto it = attendu.constBegin(); it != attendu.constEnd(); ++it)
    EXPECT_EQ(v.value(it.key()).toString(), it.value()) << it.key().toStdString();
  // The identifier is the 14-digit time stamp followed by a suffix, hence the length check.
  EXPECT_TRUE(v.value("iu").toString().startsWith("20300307090507"));
  EXPECT_GT(v.value("iu").toString().size(), 14);
  EXPECT_DOUBLE_EQ(sql("SELECT paye FROM apprenants WHERE id = ?", {_id}).value(0).value("paye").toDouble(),
                   33.3);
  // The receipt page gets its data through these preferences, so they must match the saved row.
  auto& p = PreferencesStore::instance();
  EXPECT_EQ(p.texte("facture"), "FS20300307090507");
  EXPECT_EQ(p.texte("client"), "Amani PAmani Jean");
  EXPECT_EQ(p.texte("modepai"), "Mpesa");
  EXPECT_EQ(p.texte("ann"), "2026-2027");
  // The sound request is recorded even though playback was refused, and the refusal appears as a
  // notice.
  EXPECT_EQ(_sons.sons(), QStringList{sons::kLivechat});
  EXPECT_EQ(Avis::dernier(), "Erreur son : pas de sortie audio");
  EXPECT_EQ(nav.courant()->objectName(), "ImprimerScreen");

  // A second one in the same second gets its own invoice; a catalogue fee leaves the paid total.
  nav.back();
  // The clock has not moved since the first payment, so both would get the same invoice number if
  // it came from the time alone.
  d = qobject_cast<DialoguePaiementReseau*>(attendre(_ecran->showPaymentDialog(_ecran->rows().value(0))));
  EXPECT_EQ(d->historique().size(), 1);
  // No amount is typed here, because picking Uniforme fills in 150.
  choisir(d->choisirFrais(), "listeFraisReseau", 2);
  d->champ("anneePaiementReseau")->setText("2026-2027");
  attendre(d->enregistrer());
  EXPECT_EQ(sql("SELECT DISTINCT facture FROM ventes").size(), 2);
  EXPECT_DOUBLE_EQ(sql("SELECT paye FROM apprenants WHERE id = ?", {_id}).value(0).value("paye").toDouble(),
                   33.3);
}

TEST_F(PaiementRegistreReseau, LHistoriqueSImprimeSurAutantDePagesQuIlFaut) {
  // Even turns pay the school fee and odd turns the uniform, with amounts from 10 to 69. The
  // sixtieth payment (i = 59) is therefore UNI for 69, the row looked for on the second page.
  for (int i = 0; i < 60; ++i) paiement("260101000001", i % 2 ? "UNI" : "FRSC", 10 + i);
  Navigateur nav;
  DialoguePaiementReseau* d = ouvrir(nav);
  EXPECT_EQ(d->findChild<QTableWidget*>("historiquePaiementReseau")->rowCount(), 60);
  // The variable has the same name as the namespace. partage::setAction still resolves, because a
  // name before :: is looked up among namespaces and types only.
  QString partage;
  partage::setAction([&](const Partage& p) {
    partage = p.fichier;
    return true;
  });
  // The returned path and the one given to the share action must be the same file, inside the
  // working-copy folder.
  const QString chemin = d->imprimerHistorique();
  EXPECT_EQ(partage, chemin);
  EXPECT_EQ(chemin, QDir(copieTravail::dossier()).filePath("historique_paiementApprenant.pdf"));
  const PdfLu pdf(chemin);
  ASSERT_TRUE(pdf.ouvert());
  EXPECT_EQ(pdf.pages(), 2);
  // The text comes back glyph by glyph.
  const auto texte = [&](int page) { return pdf.texte(page, BlancsPdf::Otes); };
  EXPECT_TRUE(texte(0).contains("Classe/Section:C1/S-A"));
  EXPECT_TRUE(texte(1).contains("Date")) << "l'entête repris";
  EXPECT_TRUE(texte(1).contains("2026-12-01UNI69")) << texte(1).right(100).toStdString();
  d->reject();
}
