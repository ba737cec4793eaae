/*
 * Checks a guest's stay file on screen, in its PDF and through the share and save dialog. Each
 * test seeds a stay, and consumptions where needed, opens the screen on the row read back from the
 * database, then compares each card's lines as "label=value" strings. The PDF is tested through
 * its extracted text and through the colours of the rendered page. The export test breaks the
 * folders on purpose and restores them between steps, so its order matters.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "core/chemins.h"
#include "documents/fichiers_temporaires.h"
#include "hotel_fixture.h"
#include "impression/aide_pdf.h"
#include "profil/logo_profil.h"
#include "secteurs/hotel/hotel_fiche_client_screen.h"
#include "support/page_pdf.h"
#include "support/partages_essai.h"
#include "ui/avis.h"
#include "ui/partage.h"

// The client file of stays of firm M1, opened on its own page.
class HotelFicheClient : public HotelDocuments {
 protected:
  // Seeds a closed stay of 2.5 nights at 40 FC, hence 100 FC before consumptions. The row is read
  // back rather than returned as built, because the insert gives it the id that conso() needs.
  static Row sejour(const Row& plus) {
    Row r{{"iu", "HSE1"},
          {"chambre_numero", "12"},
          {"client_nom", "Kabila"},
          {"client_tel", "0990"},
          {"date_entree", "2025-03-04T09:00:00.000000"},
          {"date_sortie_prevue", "2025-03-06T09:00:00.000000"},
          {"mode_tarif", "nuitee"},
          {"prix_unitaire", 40.0},
          {"nb_unites", 2.5},
          {"devise", "FC"},
          {"statut", "cloture"},
          {"idm", "M1"},
          {"id_suc", "S1"}};
    for (auto it = plus.begin(); it != plus.end(); ++it) r.insert(it.key(), it.value());
    semis().insert("hotel_sejours", r);
    return base().rawQuery("SELECT * FROM hotel_sejours WHERE iu = ?", {r.value("iu")}).first();
  }
  // The iu is derived from the label, so two consumptions with the same label in one test would
  // share it. The montant is the price of the whole line, not of one unit.
  static void conso(const Row& s, const QString& libelle, double qte, double montant, const QString& devise) {
    semis().insert("hotel_consommations", {{"iu", "HCO" + libelle},
                                           {"id_sejour", s.value("id")},
                                           {"libelle", libelle},
                                           {"qte", qte},
                                           {"montant", montant},
                                           {"devise", devise},
                                           {"date_conso", "2025-03-05T20:30:00.000000"},
                                           {"idm", "M1"},
                                           {"id_suc", "S1"}});
  }
  // Pending events are run after the load so that the cards are laid out before they are read.
  HotelFicheClientScreen* ouvrir(const Row& s) {
    auto* f = montrer(new HotelFicheClientScreen(s));
    attendreQue([&] { return !f->enChargement(); });
    epuiserEvenements();
    return f;
  }
  // Turns each row of a card into its label texts joined by "=", such as "Nom=Kabila"; a
  // consumption row has three parts. A card that is absent gives an empty list, which fails the
  // comparison instead of crashing.
  static QStringList lignes(QWidget* w, const QString& carte) {
    QStringList r;
    QWidget* c = w->findChild<QWidget*>(carte);
    if (!c) return r;
    for (QWidget* l : c->findChildren<QWidget*>()) {
      if (l->objectName() != "ligneKv" && l->objectName() != "ligneTotal" && l->objectName() != "ligneConso")
        continue;
      QStringList t;
      for (QLabel* x : l->findChildren<QLabel*>()) t << x->text();
      r << t.join("=");
    }
    return r;
  }
  static QString sansBlancs(QString t) {
    t.removeIf([](QChar c) { return c.isSpace(); });
    return t;
  }
  // Looks at one pixel in two both ways and accepts a gap of up to 7 per channel, which absorbs
  // slight shifts in rendering. That suits filled boxes; a line one pixel wide could fall between
  // the samples.
  static bool contientCouleur(const QImage& image, QColor c) {
    for (int y = 0; y < image.height(); y += 2)
      for (int x = 0; x < image.width(); x += 2) {
        const QColor p = image.pixelColor(x, y);
        if (std::abs(p.red() - c.red()) < 8 && std::abs(p.green() - c.green()) < 8 &&
            std::abs(p.blue() - c.blue()) < 8)
          return true;
      }
    return false;
  }
};

TEST_F(HotelFicheClient, SocieteIdentiteEtTotaux) {
  // The JSON holds an unknown key and an empty value, both of which must be left out, as must the
  // empty company name. Its keys are also out of order: rep_nom comes first here but last on the
  // card, so the screen sets the order.
  const Row s = sejour(
      {{"client_type", "societe"},
       {"societe", ""},
       {"montant_paye", 0.0},
       {"infos_json",
        R"J({"rep_nom":"Ilunga","inconnu":"x","email":"a@b.cd","soc_rccm":"","nationalite":"RDC"})J"}});
  conso(s, "Eau", 1.5, 3, "FC");
  // Two meals with a montant of 20 must count as 20 USD and not 40; the water adds 3 to the 100 FC
  // of the stay, giving 103.
  conso(s, "Repas", 2, 20, "USD");
  HotelFicheClientScreen* f = ouvrir(s);
  EXPECT_EQ(f->_identiteLignes(),
            (QList<QPair<QString, QString>>{{"Email", "a@b.cd"},
                                            {QString::fromUtf8("Nationalité"), "RDC"},
                                            {QString::fromUtf8("Représentant"), "Ilunga"}}));
  EXPECT_EQ(lignes(f, "carteClient"),
            QStringList({"Nom=Kabila", QString::fromUtf8("Type=Société"), QString::fromUtf8("Téléphone=0990"),
                         "Email=a@b.cd", QString::fromUtf8("Nationalité=RDC"),
                         QString::fromUtf8("Représentant=Ilunga")}));
  const QStringList sej = lignes(f, "carteSejour");
  EXPECT_TRUE(sej.contains(QString::fromUtf8("Durée facturée=2,5 nuit(s)")));
  EXPECT_TRUE(sej.contains(QString::fromUtf8("Entrée=2025-03-04")));
  EXPECT_TRUE(sej.contains(QString::fromUtf8("Statut=Clôturé")));
  const QStringList act = lignes(f, "carteActivite");
  // Whole quantities print without decimals, "×2", and others with a comma, "×1,5".
  EXPECT_TRUE(act.contains(QString::fromUtf8("Repas ×2=05/03/2025 20:30=20,00\u00a0USD")))
      << act.join("|").toStdString();
  EXPECT_TRUE(act.contains(QString::fromUtf8("Eau ×1,5=05/03/2025 20:30=3,00\u00a0FC")));
  // Two currencies: every line names its own; nothing paid, no "Déjà payé".
  EXPECT_EQ(lignes(f, "carteTotaux"),
            QStringList({"Total (FC)=103,00\u00a0FC", "Total (USD)=20,00\u00a0USD",
                         "Reste (FC)=103,00\u00a0FC", "Reste (USD)=20,00\u00a0USD"}));
  capturer("fiche_client");
}

TEST_F(HotelFicheClient, UneDeviseDejaPayeEtRienARegler) {
  // In each case the stay comes to 100 FC. Paying 30 leaves 70; paying 150 leaves 0 and not -50;
  // in the last case 60 is kept out of a deposit of 100, so 100 paid less 40 handed back leaves 40
  // due.
  const struct {
    double paye;
    QStringList totaux;
    double acompte = 0;
  } cas[] = {
      {30,
       {QString::fromUtf8("TOTAL GÉNÉRAL=100,00\u00a0FC"), QString::fromUtf8("Déjà payé=- 30,00\u00a0FC"),
        QString::fromUtf8("RESTE À PAYER=70,00\u00a0FC")}},
      {150,
       {QString::fromUtf8("TOTAL GÉNÉRAL=100,00\u00a0FC"), QString::fromUtf8("Déjà payé=- 150,00\u00a0FC"),
        QString::fromUtf8("RESTE À PAYER=0,00\u00a0FC")}},
      // 40 of a 100 deposit handed back at check-out: its own line, and the lines add up.
      {60,
       {QString::fromUtf8("TOTAL GÉNÉRAL=100,00\u00a0FC"), QString::fromUtf8("Déjà payé=- 100,00\u00a0FC"),
        QString::fromUtf8("Remboursé au départ=+ 40,00\u00a0FC"),
        QString::fromUtf8("RESTE À PAYER=40,00\u00a0FC")},
       100},
  };
  int n = 0;
  for (const auto& c : cas) {
    // Each pass gets its own iu, since the row is read back by it. The unreadable infos_json must
    // give an empty identity and not stop the page from opening.
    const Row s = sejour({{"iu", "HSEX" + QString::number(n++)},
                          {"montant_paye", c.paye},
                          {"acompte", c.acompte},
                          {"infos_json", "pas du json"}});
    HotelFicheClientScreen* f = ouvrir(s);
    EXPECT_EQ(lignes(f, "carteTotaux"), c.totaux);
    EXPECT_TRUE(f->_identiteLignes().isEmpty());
    // No client_type is seeded here, and the card falls back to a private guest.
    EXPECT_EQ(lignes(f, "carteClient").value(1), "Type=Particulier");
    // With no consumption the total is still printed, at zero and in the stay's currency.
    EXPECT_TRUE(lignes(f, "carteActivite").contains("Total consommations=0,00\u00a0FC"));
    nav->back();
    epuiserEvenements();
  }
}

TEST_F(HotelFicheClient, PdfBlocsCouleursEtLogo) {
  pref("entreprise", "Hôtel du Lac");
  pref("adresse", "Av. du Port 3");
  const Row s = sejour({{"client_type", "societe"},
                        {"societe", "Bralima"},
                        {"montant_paye", 20.0},
                        {"infos_json", R"J({"piece_numero":"OP-77"})J"}});
  conso(s, "Eau", 1, 3, "FC");
  HotelFicheClientScreen* f = ouvrir(s);
  // Gets the bytes directly, without the dialog or a temporary file.
  const QByteArray sansLogo = f->_genererPdf();
  const QString t = textePdf(sansLogo, BlancsPdf::Otes);
  for (const char* attendu :
       {"HÔTEL DU LAC", "Av. du Port 3", "FICHE CLIENT", "Édité le 07/03/2025 11:00", "IDENTITÉ (SOCIÉTÉ)",
        "Société", "Bralima", "N° de pièce", "OP-77", "SÉJOUR", "Mode / tarif", "nuit(s) · 40,00 FC",
        "ACTIVITÉS & CONSOMMATIONS", "Eau x1  (05/03/2025 20:30)", "Total consommations (FC)",
        "TOTAL GÉNÉRAL", "Déjà payé", "RESTE À PAYER"})
    EXPECT_TRUE(t.contains(sansBlancs(QString::fromUtf8(attendu)))) << attendu;
  // The line belongs to the card on screen and is left out of the PDF.
  EXPECT_FALSE(t.contains(sansBlancs(QString::fromUtf8("Durée facturée"))));
  // At 72 dots per inch one pixel stands for one point, which is enough to find filled areas.
  const QImage page = rendrePagesPdf(sansLogo, 72).at(0);
  EXPECT_TRUE(contientCouleur(page, QColor(0x0D, 0x47, 0xA1)));  // the totals box
  EXPECT_TRUE(contientCouleur(page, QColor(0xE3, 0xF2, 0xFD)));  // the title box
  // The red of the logo used below must be absent at this stage, or finding it later would prove
  // nothing.
  EXPECT_FALSE(contientCouleur(page, QColor(0xE5, 0x39, 0x35)));

  // The profile's logo heads the page.
  QImage rouge(64, 64, QImage::Format_RGB32);
  rouge.fill(QColor(0xE5, 0x39, 0x35));
  const QString fichier = QDir(chemins::dossierDonnees()).filePath("logo_essai.png");
  ASSERT_TRUE(rouge.save(fichier));
  ASSERT_TRUE(LogoProfil::enregistrerLocal(fichier));
  // The logo was saved while the first page was open, so the file is opened afresh before the
  // second PDF.
  nav->back();
  f = ouvrir(s);
  const QByteArray avecLogo = f->_genererPdf();
  EXPECT_TRUE(contientCouleur(rendrePagesPdf(avecLogo, 72).at(0), QColor(0xE5, 0x39, 0x35)));
  if (!qEnvironmentVariable("MERUVA_CAPTURES").isEmpty())
    ::capturer(rendrePagesPdf(avecLogo, 100).at(0), "hotel_fiche_client_pdf");
}

TEST_F(HotelFicheClient, ExportPartageSauvegardeEtEchecs) {
  HotelFicheClientScreen* f = ouvrir(sejour({}));
  // No company name is set in this test, so the fallback "Entreprise" is used, and it shows in the
  // subject of the share as well.
  EXPECT_EQ(f->nomEntreprise(), "Entreprise");
  QList<Partage> partages;
  garderPartages(partages);
  cliquer(f, "boutonGenererPdf");
  QDialog* d = attendreDialogue("dialogueFicheGeneree");
  ASSERT_TRUE(d);
  capturer("fiche_generee", d);
  const QStringList tmp = QDir(fichiersTemporaires::dossier()).entryList({"fiche_client_*.pdf"});
  ASSERT_EQ(tmp.size(), 1);
  EXPECT_TRUE(QRegularExpression("^fiche_client_\\d{13}\\.pdf$").match(tmp[0]).hasMatch());
  cliquer(d, "boutonPartager");
  ASSERT_EQ(partages.size(), 1);
  EXPECT_EQ(partages[0].sujet, "Fiche client - Entreprise");
  // The recording action writes to the local list, so it is removed once the share has been
  // checked.
  partage::setAction({});

  cliquer(f, "boutonGenererPdf");
  cliquer(attendreDialogue("dialogueFicheGeneree"), "boutonSauvegarder");
  const QString copie = QDir(chemins::dossierDocuments("Quovane")).filePath("fiche_250307_110000.pdf");
  ASSERT_TRUE(attendreQue([&] { return QFile::exists(copie); }));
  ASSERT_TRUE(attendreQue([&] { return nav->courant() && nav->courant()->objectName() == "LirePDF"; }));
  nav->back();
  epuiserEvenements();

  // A documents folder that cannot be made; a temporary folder that cannot be written.
  const QString bloque = QDir(chemins::dossierDonnees()).filePath("bloque");
  // A plain file now sits where a folder would be needed, so "bloque/docs" cannot be created
  // whatever the rights of the account.
  QFile(bloque).open(QIODevice::WriteOnly);
  chemins::setDossierDocuments(bloque + "/docs");
  cliquer(f, "boutonGenererPdf");
  cliquer(attendreDialogue("dialogueFicheGeneree"), "boutonSauvegarder");
  ASSERT_TRUE(attendreQue([&] { return Avis::dernier().startsWith("Erreur sauvegarde : "); }));
  // The documents folder is put back first, leaving the temporary folder as the one cause of the
  // next failure.
  chemins::setDossierDocuments(QDir(chemins::dossierDonnees()).filePath(QStringLiteral("Documents")));
  const QString tmpDir = fichiersTemporaires::dossier();
  // Same method for the temporary folder: it is removed and a file takes its name, so nothing can
  // be written beneath it.
  QDir(tmpDir).removeRecursively();
  QFile(tmpDir).open(QIODevice::WriteOnly);
  cliquer(f, "boutonGenererPdf");
  ASSERT_TRUE(attendreQue([&] { return Avis::dernier().startsWith("Erreur PDF : "); }));
  // The PDF is written before the dialog opens, so this failure shows a notice alone, and the
  // button must be usable again for another try.
  EXPECT_FALSE(dialogue("dialogueFicheGeneree"));
  EXPECT_TRUE(enfant<QPushButton>(f, "boutonGenererPdf")->isEnabled());
  // Frees the name so that the temporary folder can be created again.
  QFile::remove(tmpDir);
}

TEST_F(HotelFicheClient, EchecDeLectureAvecReessayer) {
  // Online with a server that answers 500, the load fails; the stay is known by its iu alone.
  enLigne(true);
  comportement(500, "{}");
  auto* f = montrer(new HotelFicheClientScreen(Row{{"iu", "HSE9"}}));
  ASSERT_TRUE(attendreQue([&] { return !enfant<QLabel>(f, "texteErreurChargement")->text().isEmpty(); }));
  EXPECT_TRUE(enfant<QLabel>(f, "texteErreurChargement")->text().startsWith("Erreur : "));
  // The page does not pass for loaded after the failure: it stays in its loading state with the
  // error shown.
  EXPECT_TRUE(f->enChargement());
}

// The stay paid through its invoice: the file and its PDF show every deduction and nothing left.
TEST_F(HotelFicheClient, SejourPayeParSaFacture) {
  HotelFicheClientScreen* f = ouvrir(sejourPayeParFacture());
  // 213 less the discount of 13 and the 200 paid leaves 0; each deduction has its own line, so the
  // column adds up.
  EXPECT_EQ(lignes(f, "carteTotaux"),
            QStringList({QString::fromUtf8("TOTAL GÉNÉRAL=213,00\u00a0USD"),
                         QString::fromUtf8("Remise sur facture=- 13,00\u00a0USD"),
                         QString::fromUtf8("Payé sur facture (USD)=- 200,00\u00a0USD"),
                         QString::fromUtf8("RESTE À PAYER=0,00\u00a0USD")}));
  const QString t = textePdf(f->_genererPdf(), BlancsPdf::Otes);
  // These phrases are written without blanks to match the text as extracted, and each joins a
  // label to its amount to prove that the two stand together.
  for (const char* attendu : {"TOTALGÉNÉRAL213,00USD", "Remisesurfacture-13,00USD",
                              "Payésurfacture(USD)-200,00USD", "RESTEÀPAYER0,00USD"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu;
}
