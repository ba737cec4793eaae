/*
 * Checks the financial letter from the amount in words up to the finished PDF and PNG. The first
 * tests call the word writer and the letter generator directly; the last one opens the composer
 * from the settings section, fills its form and exports. Solid red and blue images stand for the
 * signature and the stamp, so counting pixels near those colours tells whether they were drawn.
 * The screen tests depend on process-wide settings such as the theme, the image picker and the
 * preferences, which the fixture sets before the window exists and restores after it is gone.
 */
#include <QBuffer>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "core/copie_travail.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "documents/selecteur_image.h"
#include "impression/cachet_recu.h"
#include "profil/reglages_profil.h"
#include "profil/section_recus_comptabilite.h"
#include "secteurs/messagerie_financiere/lettre_financiere.h"
#include "secteurs/messagerie_financiere/messagerie_financiere_screen.h"
#include "secteurs/messagerie_financiere/montant_en_lettres.h"
#include "secteurs/messagerie_financiere/raccordement_messagerie_financiere.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/page_pdf.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace testMessagerieFinanciere {

namespace {

// The buffer writes straight into o, so the PNG bytes are ready as soon as save returns.
QByteArray pngUni(QColor couleur, QSize taille = QSize(200, 100)) {
  QImage i(taille, QImage::Format_RGB32);
  i.fill(couleur);
  QByteArray o;
  QBuffer b(&o);
  b.open(QIODevice::WriteOnly);
  i.save(&b, "PNG");
  return o;
}

// Pixels of the rendered first page close to a pure colour.
int pixelsProches(const QImage& page, QColor c) {
  // A pixel counts when each channel is less than 40 away, which leaves room for blended edges.
  // For red (230, 20, 20), a pixel (200, 50, 50) counts but (190, 20, 20) doesn't, its red being
  // exactly 40 off.
  int n = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QColor p = page.pixelColor(x, y);
      if (std::abs(p.red() - c.red()) < 40 && std::abs(p.green() - c.green()) < 40 &&
          std::abs(p.blue() - c.blue()) < 40)
        ++n;
    }
  return n;
}

// Captures the whole window around the widget, and does nothing for a null one.
void capturer(QWidget* w, const QString& nom) {
  if (w) capturerWidget(w->window(), QStringLiteral("messagerie_") + nom);
}

TEST(MontantEnLettres, NombresEtDevises) {
  struct Cas {
    double montant;
    const char* devise;
    const char* attendu;
  };
  // The cases pin French spelling rules. 80 and 200 take an "s" that they lose before another
  // number or "mille" (81, 201, 80000) but keep before "millions". "de" follows "million" only
  // when nothing comes between it and the currency, so 1000000 has it and 2500000.50 doesn't. 0
  // and 1 leave the currency singular, and a code without a French name, such as GBP, is written
  // as it is.
  const Cas cas[] = {
      {0, "FC", "zéro franc congolais"},
      {1, "USD", "un dollar américain"},
      {21, "USD", "vingt et un dollars américains"},
      {71, "FC", "soixante et onze francs congolais"},
      {80, "FC", "quatre-vingts francs congolais"},
      {81, "FC", "quatre-vingt-un francs congolais"},
      {91, "EUR", "quatre-vingt-onze euros"},
      {100, "USD", "cent dollars américains"},
      {200, "USD", "deux cents dollars américains"},
      {201, "USD", "deux cent un dollars américains"},
      {1000, "USD", "mille dollars américains"},
      {2000, "USD", "deux mille dollars américains"},
      {80000, "FC", "quatre-vingt mille francs congolais"},
      {200000, "FC", "deux cent mille francs congolais"},
      {1000000, "USD", "un million de dollars américains"},
      {200000000, "CDF", "deux cents millions de francs congolais"},
      {2500000.50, "FC", "deux millions cinq cent mille francs congolais et cinquante centimes"},
      {1001.01, "FCFA", "mille un francs CFA et un centime"},
      {12.5, "GBP", "douze GBP et cinquante centimes"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.montant);
    // The amount goes through centimes first: 1001.01 has no exact double, yet it must end in "un
    // centime".
    EXPECT_EQ(montantEnLettres::ecrire(montants::centimes(c.montant), QString::fromUtf8(c.devise)),
              QString::fromUtf8(c.attendu));
  }
  EXPECT_EQ(montantEnLettres::nombre(1000000000), "un milliard");
  EXPECT_EQ(montantEnLettres::nombre(99), "quatre-vingt-dix-neuf");
  // 77 is joined with hyphens, while 71 above takes "et".
  EXPECT_EQ(montantEnLettres::nombre(77), "soixante-dix-sept");
}

class LettreFinanciereTest : public TestDonnees {
 protected:
  // Signature and stamp are left out, so a test that needs them adds them to its own copy.
  static LettreFinanciere exemple() {
    LettreFinanciere l;
    l.entreprise = "Kivu Change";
    l.adresse = "12, avenue du Lac, Goma";
    l.telephone = "+243 970 000 111";
    l.logo = pngUni(QColor(0, 32, 96), QSize(120, 120));
    l.banque = "Banque du Lac";
    l.lieu = "Goma";
    l.date = QDate(2026, 12, 16);
    l.objet = "Attestation de dépôt";
    l.corps = "Nous attestons avoir déposé la somme ci-dessous sur notre compte.";
    l.montant = 2500000.50;
    l.devise = "FC";
    l.signataire = "Amani Kasongo";
    l.fonction = "Directeur général";
    return l;
  }
};

// The amount in words starts with a capital in the letter, although the word writer itself gives
// lower case. The raw bytes are searched for the font key, while the texts are looked up in the
// extracted text.
TEST_F(LettreFinanciereTest, LePdfPorteEnTeteMontantsEtSignataire) {
  const QByteArray pdf = lettreFinanciere::pdf(exemple());
  EXPECT_TRUE(pdf.contains("/FontFile2"));  // the font travels with the letter
  const QString t = textePdf(pdf, QStringLiteral("\n"), BlancsPdf::Ordinaires);
  for (const char* attendu :
       {"Kivu Change", "12, avenue du Lac, Goma", "Tél : +243 970 000 111", "Goma, le 16 décembre 2026",
        "Banque du Lac", "Objet : Attestation de dépôt", "Montant : 2 500 000,50 FC",
        "Soit : Deux millions cinq cent mille francs congolais et cinquante centimes", "Directeur général",
        "Amani Kasongo"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
}

TEST_F(LettreFinanciereTest, SignatureEtCachetDessinesEtImageA300Dpi) {
  LettreFinanciere l = exemple();
  l.logo.clear();
  const QColor rouge(230, 20, 20), bleu(20, 40, 230);
  // At 72 dpi one pixel stands for one point of the page.
  const auto page = [](const LettreFinanciere& x) {
    return QImage::fromData(lettreFinanciere::png(lettreFinanciere::pdf(x), 72));
  };
  // The page without images must hold neither colour, otherwise the counts below would prove
  // nothing.
  const QImage sans = page(l);
  EXPECT_EQ(pixelsProches(sans, rouge), 0);
  EXPECT_EQ(pixelsProches(sans, bleu), 0);
  l.signature = pngUni(rouge);
  l.cachet = pngUni(bleu, QSize(100, 100));
  // A full opacity keeps the stamp's colour. At 0.5 over white, (20, 40, 230) would turn to about
  // (137, 147, 242), outside the tolerance of 40.
  l.opaciteCachet = 1;
  const QImage avec = page(l);
  EXPECT_GT(pixelsProches(avec, rouge), 500);
  EXPECT_GT(pixelsProches(avec, bleu), 500);

  // 595 x 300 / 72 gives 2479 and 842 x 300 / 72 gives 3508, fractions dropped. 300 dots per inch
  // of 0.0254 m make 11811 per metre, which the PNG has to carry for it to print at its true size.
  const QImage haute = QImage::fromData(lettreFinanciere::png(lettreFinanciere::pdf(l), 300));
  EXPECT_EQ(haute.width(), 2479);  // A4 (595 x 842 whole points) at 300 dpi
  EXPECT_EQ(haute.height(), 3508);
  EXPECT_EQ(haute.dotsPerMeterX(), 11811);
  EXPECT_EQ(haute.dotsPerMeterY(), 11811);
}

class EcranMessagerie : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    auto& p = PreferencesStore::instance();
    reglerPreferences({"entreprise=Kivu Change", "adresse=Goma", "telephone=0970000111"});
    p.setString("devise", "usd");  // as the profile may keep it
    CachetRecu::setDossierDocuments(dossier());
    // Must come before the settings button is clicked, since the button finds the composer by its
    // registered name.
    raccorderMessagerieFinanciere();
    nav = std::make_unique<Navigateur>();
    nav->resize(1200, 760);
    nav->push(new QWidget);
    nav->show();
  }
  // The window and its pages go first, while the settings they use are still in place, and the
  // base fixture is closed last.
  void TearDown() override {
    nav.reset();
    selecteurImage::setChoix({});
    theme::appliquer(false);
    TestDonnees::TearDown();
  }
  std::unique_ptr<Navigateur> nav;
};

TEST_F(EcranMessagerie, OuvertDepuisLesReglagesApercuEtExports) {
  // The firm's stamp, saved with the receipts' stamp left off.
  const QString tampon = QDir(dossier()).filePath("cachet.png");
  {
    // The inner block closes the file, so its bytes are on disk before the path is saved as the
    // stamp.
    QFile c(tampon);
    ASSERT_TRUE(c.open(QIODevice::WriteOnly));
    c.write(pngUni(QColor(20, 40, 230), QSize(100, 100)));
  }
  attendre(CachetRecu::enregistrer({.actif = false, .chemin = tampon, .opacite = 1.0}));
  // The firm settings' button opens the composer by name.
  ReglagesProfil r;
  r.secteurChangeOuMobileMoney = true;
  r.interrupteurs.insert("messagerie_financiere_active", true);
  auto* section = new SectionRecusComptabilite(r, [](const QString&) {});
  nav->push(section);
  section->findChild<QPushButton*>("boutonGenererMessagerie")->click();
  // The composer must now be the navigator's current page. The rest of the test uses this pointer,
  // hence the assertion that stops on null.
  auto* e = qobject_cast<MessagerieFinanciereScreen*>(nav->courant());
  ASSERT_NE(e, nullptr);

  // A signature picked from a file; the stamp is offered and pressed by default.
  const QString fichier = QDir(dossier()).filePath("signature.png");
  QFile f(fichier);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(pngUni(QColor(230, 20, 20)));
  f.close();
  // The captured path lives in the lambda object and not in the coroutine's frame, so the stored
  // choice must stay in place until choisirSignature has finished.
  selecteurImage::setChoix([fichier](QWidget*) -> QCoro::Task<QString> { co_return fichier; });
  attendre(e->choisirSignature());
  ASSERT_TRUE(attendreQue([e] { return e->findChild<QCheckBox*>("apposerCachet")->isChecked(); }));
  EXPECT_TRUE(e->findChild<QLabel*>("etatSignature")->text().contains("signature.png"));

  e->findChild<QLineEdit*>("banque")->setText("Banque du Lac");
  e->findChild<QLineEdit*>("lieu")->setText("Goma");
  e->findChild<QLineEdit*>("objet")->setText("Attestation de dépôt");
  e->findChild<QPlainTextEdit*>("corps")->setPlainText("Nous attestons le dépôt ci-dessous.");
  e->findChild<QLineEdit*>("signataire")->setText("Amani Kasongo");
  e->findChild<QLineEdit*>("fonction")->setText("Gérant");
  auto* montant = e->findChild<QLineEdit*>("montant");
  montant->setText("dix");
  // The label that normally shows the words gives the reason when the amount can't be read.
  EXPECT_EQ(e->findChild<QLabel*>("montantEnLettres")->text(), "Montant : « dix » n'est pas un nombre.");
  // Refused before anything is generated, with the field and the reason.
  for (const auto& [saisi, refus] :
       {std::pair{"dix", "Montant : « dix » n'est pas un nombre."},
        std::pair{"-45,5", "Montant : un montant ne peut pas être négatif."},
        std::pair{"0,001", "Montant : deux décimales au plus."}, std::pair{"", "Montant : montant requis."},
        std::pair{"0", "Montant : le montant doit dépasser zéro."}}) {
    montant->setText(QString::fromUtf8(saisi));
    e->findChild<QPushButton*>("boutonPdf")->click();
    epuiserEvenements();
    EXPECT_EQ(BarreMessage::dernier(), QString::fromUtf8(refus));
    // findChild also sees hidden dialogs, so null means no report dialog exists under the window
    // at all.
    EXPECT_EQ(e->window()->findChild<QDialog*>("RapportGenere"), nullptr) << saisi;
  }
  montant->setText("1500,5");  // a decimal comma is read
  EXPECT_EQ(e->findChild<QLabel*>("montantEnLettres")->text(),
            "Mille cinq cents dollars américains et cinquante centimes");

  // The preview follows the form a moment after the typing.
  const int avant = e->nombreApercus();
  ASSERT_TRUE(attendreQue([&] { return e->nombreApercus() > avant; }));
  EXPECT_GT(pixelsProches(e->apercu(), QColor(230, 20, 20)), 100);
  EXPECT_GT(pixelsProches(e->apercu(), QColor(20, 40, 230)), 100);
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturer(e, "composition");
  }
  theme::appliquer(false);

  const LettreFinanciere l = e->lettre();
  EXPECT_EQ(l.entreprise, "Kivu Change");
  EXPECT_DOUBLE_EQ(l.montant, 1500.5);
  // The preference was stored as "usd"; the letter carries it in capitals.
  EXPECT_EQ(l.devise, "USD");
  EXPECT_FALSE(l.signature.isEmpty());
  EXPECT_FALSE(l.cachet.isEmpty());
  // The box decides when the letter is built, so the stamp leaves the next letter and is there
  // again for the exports once the box is ticked.
  e->findChild<QCheckBox*>("apposerCachet")->setChecked(false);
  EXPECT_TRUE(e->lettre().cachet.isEmpty());
  e->findChild<QCheckBox*>("apposerCachet")->setChecked(true);

  for (const char* bouton : {"boutonPdf", "boutonImage"}) {
    SCOPED_TRACE(bouton);
    // The margin of one second allows for coarse file times: a file written at 10.7 s but stamped
    // 10.0 s still passes, the limit being about 9.7 s.
    const qint64 depuis = QDateTime::currentMSecsSinceEpoch() - 1000;
    e->findChild<QPushButton*>(bouton)->click();
    QDialog* d = nullptr;
    // A dialog rejected in the first pass may still exist hidden, so only a visible one is taken.
    ASSERT_TRUE(attendreQue([&] {
      for (auto* x : e->window()->findChildren<QDialog*>("RapportGenere"))
        if (x->isVisible()) d = x;
      return d != nullptr;
    }));
    const bool pdf = QLatin1String(bouton) == QLatin1String("boutonPdf");
    // QDir::Time sorts the newest first, so first() is the copy just made.
    const QFileInfoList copies =
        QDir(copieTravail::dossier())
            .entryInfoList({pdf ? "messagerie_financiere_*.pdf" : "messagerie_financiere_*.png"}, QDir::Files,
                           QDir::Time);
    ASSERT_FALSE(copies.isEmpty());
    EXPECT_GE(copies.first().lastModified().toMSecsSinceEpoch(), depuis);
    // The PDF has no pixel density to read, so only the image is checked for 300 dpi.
    if (!pdf) {
      EXPECT_EQ(QImage(copies.first().filePath()).dotsPerMeterX(), 11811);
    }
    d->reject();
    epuiserEvenements();
    QFile::remove(copies.first().filePath());
  }
}

}  // namespace

}  // namespace testMessagerieFinanciere
