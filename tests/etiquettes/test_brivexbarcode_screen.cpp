#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "core/chemins.h"
#include "core/connexion_sqlite.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "etiquettes/brivexbarcode_echange.h"
#include "etiquettes/brivexbarcode_screen.h"
#include "etiquettes/brivexbarcode_service.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"
#include "support/spool_impression.h"
#include "tableur/export_excel_ecran.h"
#include "tableur/export_excel_service.h"
#include "ui/avis.h"
#include "ui/erreur_champ.h"
#include "ui/theme.h"

namespace {
// Only visible windows count, so a dialog that is closed but not yet destroyed reads as gone. The
// first match wins: two open dialogs of the same name cannot be told apart. Gives null as well
// when the window found is not a QDialog.
QDialog* dialogueBrxS(const char* nom) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == QLatin1String(nom)) return qobject_cast<QDialog*>(w);
  return nullptr;
}

void capturerBrxS(QWidget* w, const QString& nom) {
  capturerDeuxThemes(w, QStringLiteral("brivexbarcode_") + nom);
}

class EcranBrivex : public TestServeurEssai {
 protected:
  // The service is a single instance that outlives each test, so it is closed both before and
  // after, and one test does not work on what another left open.
  void SetUp() override {
    TestServeurEssai::SetUp();
    BrivexBareCodeService::instance().fermer();
  }
  // The order matters: dialogs first, then the screen, then the background push, and only then the
  // service and the server. A test stopped by a failed ASSERT can leave dialogs open, and pending
  // events are run after each closing so that what waited on the dialog can go on while the screen
  // still exists.
  void TearDown() override {
    for (const char* n : {"formulaireBrx", "imprimerEtiquette", "supprimerProduit", "panneauEtiquette"})
      while (QDialog* d = dialogueBrxS(n)) d->done(QDialog::Rejected), epuiserEvenements();
    ecran.reset();
    // A push may outlast the screen that started it. Closing the service or the server while it
    // runs would take away what it works with.
    attendreQue([] { return !BrivexBareCodeService::instance().pousseeEnCours(); }, 60000);
    BrivexBareCodeService::instance().fermer();
    TestServeurEssai::TearDown();
  }
  // Returns once the first load has ended, whether it succeeded or not, so tests can read the
  // cards at once. Calling it again replaces the screen.
  BrivexBareCodeScreen& ouvrir() {
    ecran = std::make_unique<BrivexBareCodeScreen>();
    ecran->resize(900, 700);
    ecran->show();
    EXPECT_TRUE(attendreQue([&] { return !ecran->chargement(); }));
    return *ecran;
  }
  // Searches at all depths by name and type, and gives null when nothing fits both. Without a
  // parent it searches the screen, so ouvrir() must have run first.
  template <typename T = QWidget>
  T* trouver(const char* nom, QWidget* dans = nullptr) {
    return (dans ? dans : ecran.get())->findChild<T*>(QLatin1String(nom));
  }
  // Fills and confirms the add form; gives the form once confirmed.
  void ajouter(const QString& nom, const QString& prix, const QString& code) {
    // Returns right after the click on "valider", without judging the outcome: the form either
    // stays open with an error or gives way to the offer to print. The caller must check which,
    // and close it. A failed ASSERT here leaves only this helper, not the test.
    trouver<QPushButton>("nouveauProduit")->click();
    ASSERT_TRUE(attendreQue([] { return dialogueBrxS("formulaireBrx"); }));
    QDialog* d = dialogueBrxS("formulaireBrx");
    trouver<QLineEdit>("nom", d)->setText(nom);
    trouver<QLineEdit>("prix", d)->setText(prix);
    trouver<QLineEdit>("code", d)->setText(code);
    trouver<QPushButton>("valider", d)->click();
  }
  std::unique_ptr<BrivexBareCodeScreen> ecran;
};

TEST_F(EcranBrivex, PriceTextOfTheLabel) {
  // A decimal comma becomes a point, thousands are grouped with a space, and at most two decimals
  // are kept: 0.125 gives 0.13, while 12.5 gets no padding zero. Zero, a negative, an empty text
  // or one that is no number gives an empty string without the currency. "1 5OO" is written with
  // two letters O.
  const struct {
    const char* prix;
    const char* attendu;
  } cas[] = {{"12,5", "12.5 USD"},
             {"1234.5", "1 234.5 USD"},
             {"1 500", "1 500 USD"},  // kept so by an earlier version
             {"1 5OO", ""},
             {"1234567", "1 234 567 USD"},
             {"0.125", "0.13 USD"},
             {"0", ""},
             {"-3", ""},
             {"abc", ""},
             {"", ""}};
  for (const auto& c : cas)
    EXPECT_EQ(BrivexBareCodeScreen::textePrix(QLatin1String(c.prix), QStringLiteral("USD")),
              QLatin1String(c.attendu))
        << c.prix;
}

TEST_F(EcranBrivex, FormAddsCardsAndOffersTheLabel) {
  auto& e = ouvrir();
  EXPECT_EQ(trouver<QLabel>("videTitre")->text(), QStringLiteral("Aucun produit pour l'instant"));
  capturerBrxS(&e, QStringLiteral("vide"));

  // A name made only of spaces counts as missing.
  ajouter(QStringLiteral("  "), {}, {});
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Le nom du produit est obligatoire."));
  QDialog* d = dialogueBrxS("formulaireBrx");
  ASSERT_TRUE(d) << "the sheet stays open";
  trouver<QPushButton>("plusDeChamps", d)->click();
  capturerBrxS(d, QStringLiteral("formulaire"));
  // Twenty letters are cut to thirteen as soon as they are set, so the card below holds the
  // shortened code.
  trouver<QLineEdit>("code", d)->setText(QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
  EXPECT_EQ(trouver<QLineEdit>("code", d)->text(), QStringLiteral("ABCDEFGHIJKLM"));
  // The name is given with spaces around it and the price with a comma; the stored card must hold
  // "Savon" and "12.5".
  trouver<QLineEdit>("nom", d)->setText(QStringLiteral(" Savon "));
  trouver<QLineEdit>("prix", d)->setText(QStringLiteral("12,5"));
  trouver<QPushButton>("type_1", d)->click();
  trouver<QPushButton>("valider", d)->click();
  ASSERT_TRUE(attendreQue([] { return dialogueBrxS("imprimerEtiquette"); }));
  {
    QStringList textes;
    for (QLabel* l : dialogueBrxS("imprimerEtiquette")->findChildren<QLabel*>()) textes << l->text();
    EXPECT_TRUE(textes.contains(QStringLiteral("Imprimer l'étiquette ?")));
    EXPECT_TRUE(textes.contains(QStringLiteral("ABCDEFGHIJKLM — Savon")));
  }
  capturerBrxS(dialogueBrxS("imprimerEtiquette"), QStringLiteral("imprimer"));
  // Declining the label does not undo the addition: the card is expected in the list afterwards.
  trouver<QPushButton>("non", dialogueBrxS("imprimerEtiquette"))->click();
  ASSERT_TRUE(attendreQue([] { return !dialogueBrxS("imprimerEtiquette"); }));
  ASSERT_EQ(e.cartes().size(), 1);
  const Row c = e.cartes().first();
  EXPECT_EQ(c.value(QStringLiteral("nom")).toString(), QStringLiteral("Savon"));
  EXPECT_EQ(c.value(QStringLiteral("prix")).toString(), QStringLiteral("12.5"));
  EXPECT_EQ(c.value(QStringLiteral("code")).toString(), QStringLiteral("ABCDEFGHIJKLM"));
  EXPECT_EQ(c.value(QStringLiteral("type_code")).toString(), QStringLiteral("qr"));

  // A price typed with its groups is the label's price; one that is no number is refused by name.
  for (const auto& [saisi, refus] : {std::pair{"1 5OO", "Prix : « 1 5OO » n'est pas un nombre."},
                                     std::pair{"-5", "Prix : un montant ne peut pas être négatif."}}) {
    ajouter(QStringLiteral("Sucre"), QString::fromUtf8(saisi), {});
    QDialog* f = dialogueBrxS("formulaireBrx");
    ASSERT_TRUE(f) << saisi;
    ASSERT_TRUE(erreurChamp::etiquette(trouver<QLineEdit>("prix", f))) << saisi;
    EXPECT_EQ(erreurChamp::etiquette(trouver<QLineEdit>("prix", f))->text(), QString::fromUtf8(refus));
    // The refused form must be gone before the next ajouter(), since dialogueBrxS would otherwise
    // find this one again.
    f->reject();
    ASSERT_TRUE(attendreQue([] { return !dialogueBrxS("formulaireBrx"); }));
  }
  EXPECT_EQ(e.cartes().size(), 1);
  ajouter(QStringLiteral("Sucre"), QStringLiteral("1 500"), {});
  ASSERT_TRUE(attendreQue([] { return dialogueBrxS("imprimerEtiquette"); }));
  trouver<QPushButton>("non", dialogueBrxS("imprimerEtiquette"))->click();
  ASSERT_TRUE(attendreQue([] { return !dialogueBrxS("imprimerEtiquette"); }));
  ASSERT_EQ(e.cartes().size(), 2);
  for (const Row& r : e.cartes())
    if (r.value(QStringLiteral("nom")) == QStringLiteral("Sucre")) {
      // The spaces between groups are taken out for storage and come back only when the label text
      // is made.
      EXPECT_EQ(r.value(QStringLiteral("prix")).toString(), QStringLiteral("1500"));
      EXPECT_EQ(BrivexBareCodeScreen::textePrix(r.value(QStringLiteral("prix")).toString(), "FC"),
                "1 500 FC");
    }

  // Thirteen digits on a bar code: the check digit must be right (4006381333931 is a valid EAN-13).
  ajouter(QStringLiteral("Huile"), QStringLiteral("10"), QStringLiteral("4006381333932"));
  {
    QDialog* f = dialogueBrxS("formulaireBrx");
    ASSERT_TRUE(f);
    ASSERT_TRUE(erreurChamp::etiquette(trouver<QLineEdit>("code", f)));
    // The check digit of 400638133393: the digits in odd places add up to 20, those in even places
    // to 23, which count three times, so 20 + 69 = 89. It takes 1 to reach 90, hence "1 attendu"
    // where 2 was typed.
    EXPECT_EQ(erreurChamp::etiquette(trouver<QLineEdit>("code", f))->text(),
              QStringLiteral("Code : le chiffre de contrôle de ce code EAN-13 est faux (1 attendu)."));
    f->reject();
    ASSERT_TRUE(attendreQue([] { return !dialogueBrxS("formulaireBrx"); }));
  }
  EXPECT_EQ(e.cartes().size(), 2);

  // The code is left empty: the card must receive one by itself, thirteen digits starting with 2,
  // as checked below.
  ajouter(QStringLiteral("Riz"), QStringLiteral("1234.5"), {});
  ASSERT_TRUE(attendreQue([] { return dialogueBrxS("imprimerEtiquette"); }));
  trouver<QPushButton>("oui", dialogueBrxS("imprimerEtiquette"))->click();
  ASSERT_TRUE(attendreQue([] { return dialogueBrxS("panneauEtiquette"); }));
  QDialog* panneau = dialogueBrxS("panneauEtiquette");
  // The panel has several lines named "texte", so all are gathered and the price is looked for
  // among them, already formatted for the label.
  const auto lignes = panneau->findChildren<QLineEdit*>(QStringLiteral("texte"));
  QStringList textes;
  for (QLineEdit* l : lignes) textes << l->text();
  EXPECT_TRUE(textes.contains(QStringLiteral("1 234.5 USD"))) << textes.join(QLatin1Char('|')).toStdString();
  panneau->reject();
  // The latest card comes first in the list, so this is the one just added.
  const Row riz = e.cartes().first();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^2\\d{12}$"))
                  .match(riz.value(QStringLiteral("code")).toString())
                  .hasMatch());
  capturerBrxS(&e, QStringLiteral("produits"));

  // Each card has its own copy button under the same name, so the search is first narrowed to the
  // card, whose object name carries its id.
  const QByteArray carteRiz = "carte_" + riz.value(QStringLiteral("id")).toString().toLatin1();
  trouver<QAbstractButton>("copier", trouver(carteRiz.constData()))->click();
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Code copié."));
  EXPECT_EQ(QApplication::clipboard()->text(), riz.value(QStringLiteral("code")).toString());

  // An empty list has two titles: one when there are no products, another when the search finds
  // none.
  trouver<QLineEdit>("recherche")->setText(QStringLiteral("introuvable"));
  EXPECT_EQ(trouver<QLabel>("videTitre")->text(), QStringLiteral("Aucun résultat pour cette recherche"));
  trouver<QLineEdit>("recherche")->clear();
  EXPECT_EQ(e.cartes().size(), 3);
}

TEST_F(EcranBrivex, FailedFirstLoadEndsWithAnEmptyListAndTheErrorInRed) {
  // A folder where the tool's file should be: the store cannot open.
  ASSERT_TRUE(QDir().mkpath(chemins::dossierBases() + QStringLiteral("/brivexbarcode.db")));
  // ouvrir() waits for loading to end, so a failed load that left the screen loading would already
  // show up there.
  auto& e = ouvrir();
  EXPECT_FALSE(e.chargement());
  EXPECT_TRUE(e.cartes().isEmpty());
  EXPECT_EQ(trouver<QLabel>("videTitre")->text(), QStringLiteral("Aucun produit pour l'instant"));
  const QString message = Avis::dernier();
  // "Erreur : " is nine characters long, so a size above 9 means that some detail follows it.
  EXPECT_TRUE(message.startsWith(QStringLiteral("Erreur : ")) && message.size() > 9) << message.toStdString();
  bool rouge = false;
  // Several notices may be on the screen at once; one label must have both this text and the red
  // background.
  for (QLabel* a : e.findChildren<QLabel*>(QStringLiteral("avis")))
    rouge = rouge || (a->text() == message && a->property("fond").toString() == QStringLiteral("#c62828"));
  EXPECT_TRUE(rouge);
}

TEST_F(EcranBrivex, ProfileChecksAndBackupMessages) {
  auto& e = ouvrir();
  BrivexBareCodeService::instance().enregistrer(
      {{"code", "123"}, {"nom", "Sel"}, {"prix", ""}, {"devise", "USD"}, {"type_code", "barres"}});
  // Saving a card starts a push by itself. It must be over before the server's record is cleared,
  // or its requests would be mistaken for those of the two calls below.
  attendreQue([] { return !BrivexBareCodeService::instance().pousseeEnCours(); });
  serveurEssai().oublierRequetes();
  attendre(e._envoyer());
  EXPECT_EQ(Avis::dernier(),
            QStringLiteral("Renseignez votre e-mail ou votre numéro WhatsApp dans l'onglet Profil "
                           "pour sauvegarder vos fiches."));
  attendre(e._recuperer());
  EXPECT_TRUE(Avis::dernier().endsWith(QStringLiteral("pour récupérer vos fiches.")));
  // With neither e-mail nor WhatsApp number in the profile, sending and fetching both stop before
  // contacting the server.
  EXPECT_TRUE(serveurEssai().requetesRecues().isEmpty());

  trouver<QTabWidget>("onglets")->setCurrentIndex(1);
  capturerBrxS(&e, QStringLiteral("profil"));
  trouver<QLineEdit>("email")->setText(QStringLiteral("caisse@exemple"));
  attendre(e._enregistrerProfil());
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Adresse e-mail incorrecte."));
  // A refused address must not reach the preferences, even though the field still shows it.
  EXPECT_EQ(PreferencesStore::instance().texte(QStringLiteral("brx_email")), QString());
  trouver<QLineEdit>("email")->clear();
  attendre(e._enregistrerProfil());
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Profil enregistré."))
      << "empty e-mail and WhatsApp are accepted";
  trouver<QLineEdit>("email")->setText(QStringLiteral("caisse@exemple.cd"));
  attendre(e._enregistrerProfil());
  attendreQue([] { return !BrivexBareCodeService::instance().pousseeEnCours(); });

  // 1 is the id of the only card saved so far. The push of this first edit is waited for; the
  // second edit is not, so _envoyer() can start while that push is still under way.
  BrivexBareCodeService::instance().modifier(1, {{"nom", "Sel fin"}});
  attendreQue([] { return !BrivexBareCodeService::instance().pousseeEnCours(); });
  BrivexBareCodeService::instance().modifier(1, {{"nom", "Sel gros"}});
  serveurEssai().setComportement(QStringLiteral("/meruva/mob/api_brivexbarcode.php"), {300});
  // The task is kept instead of awaited so the screen can be looked at midway: it must already be
  // busy, with the add button disabled, when the call returns.
  auto envoi = e._envoyer();
  EXPECT_TRUE(e.occupe());
  EXPECT_FALSE(trouver<QPushButton>("nouveauProduit")->isEnabled());
  attendre(std::move(envoi));
  EXPECT_FALSE(e.occupe());
  // It waited for the background push of the edit, then sent what was left: nothing stays unsent.
  EXPECT_TRUE(BrivexBareCodeService::instance()
                  .base()
                  .rawQuery(QStringLiteral("SELECT id FROM brx_produits WHERE envoye <> 'oui'"))
                  .isEmpty());
  EXPECT_TRUE(Avis::dernier().endsWith(QStringLiteral("en ligne."))) << Avis::dernier().toStdString();
  // The server answers with HTTP status 200 but reports an error in the JSON body, so the refusal
  // and its message have to be read from the body.
  serveurEssai().setComportement(
      QStringLiteral("/meruva/mob/api_brivexbarcode.php"),
      {0, 200, R"({"status":"error","message":"Compte bloqué"})", "application/json"});
  attendre(e._recuperer());
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Récupération impossible : Compte bloqué"));
  // Back to the server's ordinary answers: the one card sent earlier is what comes back.
  serveurEssai().effacerComportements();
  attendre(e._recuperer());
  EXPECT_EQ(Avis::dernier(), QStringLiteral("1 fiche(s) récupérée(s)."));
}
// Adds import and export to the screen's tests: file choices are replaced by functions that answer
// at once, so no system dialog has to be driven.
class EchangeBrivex : public EcranBrivex {
 protected:
  // These replacements are static and would carry over to later tests, so they are removed here,
  // which also covers a test that stopped early.
  void TearDown() override {
    BrivexBareCodeScreen::definirChoixFichier({});
    ExportExcelEcran::definirChoixChemin({});
    ExportExcelService::definirOuverture({});
    EcranBrivex::TearDown();
  }
  // The file is closed when f goes out of scope, so its content is written out before the caller
  // gets the path.
  QString fichier(const QString& nom, const QByteArray& contenu) {
    const QString chemin = QDir(dossier()).filePath(nom);
    QFile f(chemin);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenu);
    return chemin;
  }
  // The path is captured by copy because the chooser stays installed after this call returns. By
  // the end the import is finished and the screen free again.
  void importer(BrivexBareCodeScreen& e, const QString& chemin) {
    BrivexBareCodeScreen::definirChoixFichier([chemin](QWidget*) { return chemin; });
    attendre(e._importer());
    EXPECT_FALSE(e.occupe());
  }
};

TEST_F(EchangeBrivex, ImportAddsUpdatesAndSkips) {
  auto& e = ouvrir();
  // The first row is taken as headings even though it holds a number: of four rows, two are added,
  // one without a name is skipped and the first is not counted. Cells are read by position: name,
  // price, currency, code, and the description in the eighth.
  const QString xlsx =
      fichier(QStringLiteral("cartes.xlsx"),
              SpreadsheetReader::buildXlsxBytes(
                  {{"Prix spécial", "3"},
                   {"Savon", "1,5", "", "ABCDEFGHIJKLMNOPQRST", "Hygiène", "pièce", "R1", "Doux"},
                   {"", "2"},
                   {"Riz"}},
                  QStringLiteral("Feuille")));
  importer(e, xlsx);
  EXPECT_EQ(Avis::dernier(),
            QStringLiteral("Import terminé : 2 ajouté(s), 0 mis à jour, 1 ligne(s) sans nom ignorée(s)."));
  ASSERT_EQ(e.cartes().size(), 2);
  // The last row imported comes first. Riz has no cells after its name, so its price stays empty
  // and its code is generated.
  const Row riz = e.cartes().at(0), savon = e.cartes().at(1);
  EXPECT_EQ(savon.value(QStringLiteral("code")).toString(), QStringLiteral("ABCDEFGHIJKLM"));
  EXPECT_EQ(savon.value(QStringLiteral("prix")).toString(), QStringLiteral("1.5"));
  EXPECT_EQ(savon.value(QStringLiteral("devise")).toString(), QStringLiteral("USD")) << "the Profil tab's";
  EXPECT_EQ(savon.value(QStringLiteral("description")).toString(), QStringLiteral("Doux"));
  EXPECT_TRUE(riz.value(QStringLiteral("code")).toString().startsWith(QLatin1Char('2')));
  EXPECT_EQ(riz.value(QStringLiteral("prix")).toString(), QString());

  // Again: the coded row updates its card, even deleted; the uncoded one comes back under a new code.
  BrivexBareCodeService::instance().supprimer(savon.value(QStringLiteral("id")).toLongLong());
  importer(e, xlsx);
  EXPECT_EQ(Avis::dernier(),
            QStringLiteral("Import terminé : 1 ajouté(s), 1 mis à jour, 1 ligne(s) sans nom ignorée(s)."));
  // The two cards are both Riz, one per import, since a row without a code cannot be matched to an
  // earlier card. Savon was updated but remains deleted.
  EXPECT_EQ(e.cartes().size(), 2) << "the deleted card stays out of the list";

  // Semicolons separate the cells, so "2,5" is one price. The heading has only two columns, yet
  // the currency and code in the third and fourth cells are still read.
  importer(e, fichier(QStringLiteral("cartes.csv"), "Article;Prix\nSucre;2,5;FC;777\n"));
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Import terminé : 1 ajouté(s), 0 mis à jour."));
  EXPECT_EQ(e.cartes().first().value(QStringLiteral("devise")).toString(), QStringLiteral("FC"));

  // A price that is no number refuses the file with the row the spreadsheet shows (a blank line
  // counted), before any card is written.
  const int avant = int(e.cartes().size());
  importer(e, fichier(QStringLiteral("prix.csv"), "Nom;Prix\nThé;2\n\nCafé;douze\n"));
  EXPECT_EQ(Avis::dernier(),
            QStringLiteral("Ligne 4 : « Prix » doit être un nombre positif ou nul (« douze »)."));
  EXPECT_EQ(e.cartes().size(), avant);

  importer(e, fichier(QStringLiteral("ancien.xls"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)));
  // The exact wording is left free; the notice must only be there and not look like an import
  // summary.
  EXPECT_FALSE(Avis::dernier().startsWith(QStringLiteral("Import"))) << Avis::dernier().toStdString();
  EXPECT_FALSE(Avis::dernier().isEmpty());
}

TEST_F(EchangeBrivex, ExcelExportHasEveryLiveCard) {
  auto& e = ouvrir();
  // Opening the exported file is replaced by a function that does nothing, so no spreadsheet
  // program is launched.
  ExportExcelService::definirOuverture([](const QString&) {});
  attendre(e._exporterExcel());
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Aucun produit à exporter."));

  auto& svc = BrivexBareCodeService::instance();
  svc.enregistrer(
      {{"code", "111"}, {"nom", "Savon"}, {"prix", "12.5"}, {"devise", "USD"}, {"type_code", "qr"}});
  svc.enregistrer({{"code", "222"}, {"nom", "Riz"}, {"prix", "abc"}, {"cree_le", "pas une date"}});
  // The creation date is set directly in the table to give a known value, expected as 04/03/2026
  // in the file. The other card's date cannot be read as one and must come out as the text it is.
  svc.base().execute(
      QStringLiteral("UPDATE brx_produits SET cree_le = '2026-03-04T10:11:12.345' WHERE code = '111'"));
  // The search matches only one of the two cards and stays in place during the export.
  trouver<QLineEdit>("recherche")->setText(QStringLiteral("Savon"));
  const QString cible = QDir(dossier()).filePath(QStringLiteral("export.xlsx"));
  ExportExcelEcran::definirChoixChemin([cible](QWidget*, const QString&) {
    return ChoixEnregistrement{ChoixEnregistrement::Issue::Chemin, cible, {}};
  });
  // The export does not end until its dialog is closed, so the task is held, the dialog dismissed,
  // and only then is the task awaited. Awaiting it first would block.
  auto exportation = e._exporterExcel();
  ASSERT_TRUE(attendreQue([] { return dialogueBrxS("dialogueFichierExcel"); }));
  capturerBrxS(dialogueBrxS("dialogueFichierExcel"), QStringLiteral("excel"));
  dialogueBrxS("dialogueFichierExcel")->reject();
  attendre(std::move(exportation));
  // The file is read back to check what was really written: headings, then the latest card first.
  // Riz was saved without a code type and comes out as "Code-barres"; its price "abc" leaves an
  // empty cell.
  const LignesTableur t = SpreadsheetReader::readRows(cible);
  ASSERT_EQ(t.size(), 3) << "the search does not filter the export";
  EXPECT_EQ(t[0].value(10), QStringLiteral("Créé le"));
  EXPECT_EQ(t[1].mid(1, 3), (QStringList{"Riz", "222", "Code-barres"}));
  EXPECT_EQ(t[1].value(4), QString());
  EXPECT_EQ(t[1].value(10), QStringLiteral("pas une date"));
  EXPECT_EQ(t[2].mid(1, 3), (QStringList{"Savon", "111", "QR"}));
  EXPECT_EQ(t[2].value(10), QStringLiteral("04/03/2026"));
}
TEST_F(EchangeBrivex, PdfListOverSeveralPages) {
  auto& e = ouvrir();
  attendre(e._exporterPdf());
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Aucun produit à exporter."));
  // These cards go straight to listePdf and are never stored. 120 are enough to need more than one
  // page, and the page count it reports must agree with the one read from the PDF.
  Rows cartes;
  for (int i = 0; i < 120; ++i)
    cartes.append(
        {{"nom", QStringLiteral("Produit %1").arg(i)}, {"code", QString::number(2000 + i)}, {"prix", "1.5"}});
  int pages = 0;
  const QByteArray pdf = brx_echange::listePdf(cartes, {}, QDateTime(QDate(2026, 3, 4), QTime(9, 5)), &pages);
  ASSERT_GT(pages, 1);
  EXPECT_EQ(nombrePagesPdf(pdf), pages);
  // Sends the exported list to the test's own folder, where the files are counted at the end.
  chemins::setDossierDocuments(dossier());
  BrivexBareCodeService::instance().enregistrer({{"code", "111"}, {"nom", "Savon"}});
  auto exportation = e._exporterPdf();
  ASSERT_TRUE(attendreQue([] { return dialogueBrxS("listePdf"); }));
  capturerBrxS(dialogueBrxS("listePdf"), QStringLiteral("liste_pdf"));
  dialogueBrxS("listePdf")->reject();
  attendre(std::move(exportation));
  // Dismissing the dialog does not discard the list: exactly one file is expected to remain.
  EXPECT_EQ(QDir(dossier() + QStringLiteral("/BrivexBareCode"))
                .entryList({QStringLiteral("produits_*.pdf")})
                .size(),
            1);
}
}  // namespace
