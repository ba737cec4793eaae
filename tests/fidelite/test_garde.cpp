/*
 * Drives the code gate that precedes spending points, and the sheet that picks a sponsor, through
 * their real widgets. Each is a coroutine that may have to wait for the user, so a test starts it,
 * lets the event loop run until an answer or a dialog appears, then types, clicks and reads the
 * result that the coroutine wrote into the fixture. The tests cover when the gate opens, how wrong
 * codes are counted, and which sponsors are offered or refused.
 */
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include "fidelite/fidelite_code_guard.h"
#include "fidelite/fidelite_parrain_picker.h"
#include "fidelite_fixture.h"
#include "ui/barre_message.h"
#include "ui/theme.h"

namespace {

// The screen with the dialog or sheet drawn where it stands, in the folder MERUVA_CAPTURES names.
void capturerGarde(QWidget* ecran, QWidget* dessus, const QString& nom) {
  // With the variable unset or empty the function ends here, so ordinary runs neither wait nor
  // write images.
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty()) return;
  QDir().mkpath(dossier);
  laisserPasserTempsReel(80);  // an image for review: fades end on real time, which no event marks
  QImage image = ecran->window()->grab().toImage();
  // Grabbing a window leaves out other top-level windows, so the dialog is painted on at its
  // offset: a window at (100, 100) and a dialog at (300, 150) put it at (200, 50).
  if (dessus) {
    QPainter p(&image);
    p.drawPixmap(dessus->mapToGlobal(QPoint(0, 0)) - ecran->window()->mapToGlobal(QPoint(0, 0)),
                 dessus->grab());
  }
  image.save(QDir(dossier).filePath(QStringLiteral("fidelite_") + nom + QStringLiteral(".png")));
}

// The strings are taken by value because the body goes on after the caller has returned. The
// reference must stay valid until the answer comes, which is why callers pass a fixture member.
QCoro::Task<> gardeEnCours(QWidget* ecran, QString iu, QString client, std::optional<bool>& sortie) {
  sortie = co_await FideliteCodeGuard::autoriser(ecran, iu, client);
}

// Sets sortie whichever way the sheet closes, so a filled optional means that the sheet is
// finished, not that a sponsor was chosen.
QCoro::Task<> feuilleEnCours(QWidget* ecran, QString filleul, QString titre,
                             std::optional<ChoixParrain>& sortie) {
  sortie = co_await choisirParrain(ecran, filleul, titre);
}

class FidGarde : public FidTest {
 protected:
  void SetUp() override {
    FidTest::SetUp();
    _ecran = std::make_unique<QWidget>();
    _ecran->setObjectName(QStringLiteral("caisseEssai"));
    _ecran->resize(1024, 600);
    _ecran->show();
    epuiserEvenements();
  }
  void TearDown() override {
    // A test that stopped early may leave one open. Closing it and running the events lets the
    // waiting coroutine finish before its screen is destroyed.
    if (auto* d = DialogueCodeFidelite::ouvert()) d->done(0);
    if (auto* f = FeuilleParrain::ouverte()) f->done(0);
    epuiserEvenements();
    _ecran.reset();
    theme::appliquer(false);
    FidTest::TearDown();
  }
  // Starts the gate; gives the dialog when one opened, or null once the gate answered without one.
  DialogueCodeFidelite* ouvrirGarde(const QString& iu) {
    // An answer left from an earlier gate would end the wait below at once.
    _reponse.reset();
    _tache.emplace(gardeEnCours(_ecran.get(), iu, QStringLiteral("Client saisi"), _reponse));
    attendreQue([&] { return _reponse.has_value() || DialogueCodeFidelite::ouvert(); });
    return _reponse ? nullptr : DialogueCodeFidelite::ouvert();
  }
  void saisir(DialogueCodeFidelite* d, const QString& code) {
    auto* champ = d->findChild<QLineEdit*>(QStringLiteral("champCodeFidelite"));
    champ->setText(code);
    QTest::keyClick(champ, Qt::Key_Return);
    // A blank code is turned away on the spot: a check started for it would show the dialog busy.
    if (code.trimmed().isEmpty()) {
      EXPECT_FALSE(d->occupe());
      return;
    }
    // A wrong code ends with the field emptied and the dialog idle, a right or last one with an
    // answer. The answer is tested first because the dialog and its field may be gone once it is
    // there.
    attendreQue([&] { return _reponse.has_value() || (!d->occupe() && champ->text().isEmpty()); });
  }
  FeuilleParrain* ouvrirFeuille(const QString& filleul, const QString& titre = kTitreChoixParrain) {
    _choix.reset();
    _tacheFeuille.emplace(feuilleEnCours(_ecran.get(), filleul, titre, _choix));
    // The sheet can be open while its list is still loading, so the rows can be read only when
    // both conditions hold.
    attendreQue([] { return FeuilleParrain::ouverte() && !FeuilleParrain::ouverte()->chargement(); });
    return FeuilleParrain::ouverte();
  }
  static QStringList lignes(FeuilleParrain* f) {
    QStringList l;
    auto* liste = f->findChild<QListWidget*>(QStringLiteral("listeParrains"));
    // An item's text spans two lines; Paul over 0801 is returned as Paul|0801.
    for (int i = 0; i < liste->count(); ++i)
      l << liste->item(i)->text().replace(QLatin1Char('\n'), QLatin1Char('|'));
    return l;
  }

  std::unique_ptr<QWidget> _ecran;
  // Empty while the gate waits, then true to let the points be used or false to refuse.
  std::optional<bool> _reponse;
  // Keeps the running coroutine alive, and is declared after _reponse so that it is destroyed
  // before the value it writes to.
  std::optional<QCoro::Task<>> _tache;
  std::optional<ChoixParrain> _choix;
  std::optional<QCoro::Task<>> _tacheFeuille;
};

TEST_F(FidGarde, ExigenceCompteEtCode) {
  const CompteFidelite avecCode = ouvrir(QStringLiteral("Ana"), QStringLiteral("0802"));
  const CompteFidelite sansCode =
      ouvrir(QString(QStringLiteral("Bo")), QStringLiteral("0803"), std::nullopt, true);
  struct Cas {
    bool exige;
    QString iu;
    bool dialogue;
    bool reponse;
    QString message;
  };
  const QString introuvable = QStringLiteral(
      "Compte de fidélité introuvable sur ce poste. Attendez la synchronisation, ou encaissez sans les "
      "points.");
  // With the setting off, a blank, unknown or code-less account passes without a dialog, yet an
  // account that has a code is still asked for it. With it on, those three are refused, each with
  // its own message, and only the account with a code gets the dialog.
  const Cas cas[] = {
      {false, QStringLiteral(" "), false, true, {}},
      {false, QStringLiteral("INCONNU"), false, true, {}},
      {false, sansCode.iu, false, true, {}},
      {false, avecCode.iu, true, true, {}},
      {true, QString(), false, false,
       QStringLiteral("Ce client n'a pas de compte de fidélité : ses points ne peuvent pas être utilisés.")},
      {true, QStringLiteral("INCONNU"), false, false, introuvable},
      {true, sansCode.iu, false, false,
       QStringLiteral(
           "Aucun code secret posé sur le compte de Bo. Posez-en un depuis Comptes de fidélité, puis "
           "recommencez.")},
      {true, avecCode.iu, true, true, {}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE((c.exige ? "exige " : "libre ") + c.iu.toStdString());
    pref(QStringLiteral("fid_code_exige"), c.exige ? QStringLiteral("oui") : QStringLiteral("non"));
    // Otherwise the message of the case before could be read as this one's.
    if (auto* b = BarreMessage::courante(_ecran.get())) b->hide();
    DialogueCodeFidelite* d = ouvrirGarde(c.iu);
    EXPECT_EQ(d != nullptr, c.dialogue);
    if (d) saisir(d, QStringLiteral("1234"));
    ASSERT_TRUE(_reponse.has_value());
    EXPECT_EQ(*_reponse, c.reponse);
    auto* barre = BarreMessage::courante(_ecran.get());
    EXPECT_EQ(barre && barre->isVisible() ? barre->text() : QString(), c.message);
  }
  capturerGarde(_ecran.get(), nullptr, QStringLiteral("garde_refus"));

  // A screen that is gone gets no dialog and no message, and no points.
  _ecran->hide();
  EXPECT_EQ(ouvrirGarde(avecCode.iu), nullptr);
  // An empty optional is not equal to false, so this also proves that an answer came.
  EXPECT_EQ(_reponse, false);
}

TEST_F(FidGarde, TroisEssais) {
  const CompteFidelite a = ouvrir(QStringLiteral("Ana Mbuyi"), QStringLiteral("0802"));
  DialogueCodeFidelite* d = ouvrirGarde(a.iu);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(
      d->findChild<QLabel*>(QStringLiteral("texteCodeFidelite"))->text(),
      QStringLiteral("Demandez son code à Ana Mbuyi, et laissez-le le saisir : ses points ne doivent être "
                     "dépensés que par lui."));
  // An empty code uses no attempt.
  saisir(d, QStringLiteral("   "));
  EXPECT_EQ(d->essaisRestants(), 3);
  // Three tries: 1111 leaves two, 2222 leaves one, and 1234 is still accepted on the last.
  saisir(d, QStringLiteral("1111"));
  EXPECT_EQ(BarreMessage::courante(d)->text(), QStringLiteral("Code incorrect. 2 essais restants."));
  saisir(d, QStringLiteral("2222"));
  EXPECT_EQ(BarreMessage::courante(d)->text(), QStringLiteral("Code incorrect. 1 essai restant."));
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    // Set for the image only; without Enter it is not checked and costs no try.
    d->findChild<QLineEdit*>(QStringLiteral("champCodeFidelite"))->setText(QStringLiteral("12"));
    capturerGarde(_ecran.get(), d, sombre ? QStringLiteral("code_sombre") : QStringLiteral("code_clair"));
  }
  saisir(d, QStringLiteral("1234"));
  EXPECT_EQ(_reponse, true);

  d = ouvrirGarde(a.iu);
  // A new dialog starts again from three tries, whatever the one before used, and the third wrong
  // code closes it with a refusal.
  for (const char* faux : {"1", "22", "333"}) saisir(d, QString::fromLatin1(faux));
  attendreQue([&] { return _reponse.has_value(); });
  EXPECT_EQ(_reponse, false);
  EXPECT_EQ(DialogueCodeFidelite::ouvert(), nullptr);

  d = ouvrirGarde(a.iu);
  QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("boutonAnnulerCode")), Qt::LeftButton);
  attendreQue([&] { return _reponse.has_value(); });
  EXPECT_EQ(_reponse, false);
}

TEST_F(FidGarde, FeuilleDuParrain) {
  const CompteFidelite x = ouvrir(QStringLiteral("Xavier"), QStringLiteral("0800"));
  const CompteFidelite p = ouvrir(QStringLiteral("Paul"), QStringLiteral("0801"), x);
  const CompteFidelite f = ouvrir(QStringLiteral("Fifi"), QStringLiteral("0809"), p);
  // With a blank phone, the sheet has to show Fifi's account number in its place.
  base().rawUpdate(QStringLiteral("UPDATE fidelite_comptes SET telephone = ' ' WHERE iu = ?"), {f.iu});
  ouvrir(QStringLiteral("Zoé"), QStringLiteral("0803"), std::nullopt, true);

  // Changing Xavier's sponsor: Xavier is never listed, and Fifi (under Paul, under Xavier) is refused.
  FeuilleParrain* feuille = ouvrirFeuille(x.iu, QStringLiteral("Parrain de Xavier"));
  ASSERT_NE(feuille, nullptr);
  EXPECT_EQ(lignes(feuille).join(QLatin1Char(';')),
            QStringLiteral("Fifi|numéro %1;Paul|0801;Zoé|0803").arg(f.numero));
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturerGarde(_ecran.get(), feuille,
                  sombre ? QStringLiteral("parrain_sombre") : QStringLiteral("parrain_clair"));
  }
  auto* liste = feuille->findChild<QListWidget*>(QStringLiteral("listeParrains"));
  // The first row is Fifi: giving her to Xavier as sponsor would close the ring Xavier, Fifi,
  // Paul, Xavier.
  QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualItemRect(liste->item(0)).center());
  attendreQue([&] { return _choix.has_value(); });
  ASSERT_TRUE(_choix);
  EXPECT_FALSE(_choix->compte);
  EXPECT_FALSE(_choix->aucunParrain);
  EXPECT_EQ(_choix->refus,
            QStringLiteral("Ce client est déjà parrainé, directement ou non, par celui que vous voulez "
                           "lui donner comme parrain. Les deux se renverraient l'un à l'autre."));

  // A new account: no loop check; the search narrows the list and an empty one says why.
  feuille = ouvrirFeuille(QString());
  auto* recherche = feuille->findChild<QLineEdit*>(QStringLiteral("rechercheParrain"));
  recherche->setText(QStringLiteral("080"));
  attendreQue([&] { return !feuille->chargement(); });
  // 080 begins the numbers of Xavier, Paul and Zoé; Fifi's was blanked above, so she drops out.
  EXPECT_EQ(lignes(feuille).size(), 3);
  recherche->setText(QStringLiteral("personne"));
  attendreQue([&] { return !feuille->chargement(); });
  EXPECT_TRUE(feuille->findChild<QLabel*>(QStringLiteral("aucunCompteParrain"))->isVisible());
  theme::appliquer(true);
  capturerGarde(_ecran.get(), feuille, QStringLiteral("parrain_vide_sombre"));
  theme::appliquer(false);
  recherche->setText(QStringLiteral("Fifi"));
  attendreQue([&] { return !feuille->chargement(); });
  liste = feuille->findChild<QListWidget*>(QStringLiteral("listeParrains"));
  QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualItemRect(liste->item(0)).center());
  attendreQue([&] { return _choix.has_value(); });
  ASSERT_TRUE(_choix->compte);
  // The same Fifi refused for Xavier is accepted here, since a new account has nobody under it.
  EXPECT_EQ(_choix->compte->iu, f.iu);

  feuille = ouvrirFeuille(x.iu);
  QTest::mouseClick(feuille->findChild<QPushButton*>(QStringLiteral("boutonAucunParrain")), Qt::LeftButton);
  attendreQue([&] { return _choix.has_value(); });
  EXPECT_TRUE(_choix->aucunParrain);
  EXPECT_FALSE(_choix->compte);

  feuille = ouvrirFeuille(x.iu);
  QTest::keyClick(feuille->findChild<QLineEdit*>(QStringLiteral("rechercheParrain")), Qt::Key_Escape);
  attendreQue([&] { return _choix.has_value(); });
  // Escape gives an answer with nothing in it, while the button above sets a flag, so the caller
  // can tell giving up from choosing no sponsor.
  EXPECT_FALSE(_choix->compte || _choix->aucunParrain || _choix->refus);
}

}  // namespace
