/*
 * Checks what the scanner page gives back to the code that pushed it. A coroutine pushes the page
 * and waits for its answer while the test types a code or leaves by one of two buttons; the answer
 * then comes through a shared optional. The page is tested in its state without a camera, where a
 * text field takes the input of a handheld scanner.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "documents/pages_documents.h"
#include "documents/scanner_screen.h"
#include "outils_documents.h"
#include "ui/attente_page.h"
#include "ui/navigateur.h"

namespace {

// An empty optional means no answer yet; one holding an invalid QVariant means the page closed
// without a code. A plain QVariant couldn't tell these apart.
QCoro::Task<> reponseScanner(QPointer<Navigateur> nav, std::shared_ptr<std::optional<QVariant>> r) {
  *r = co_await attentePage::pousserEtAttendreReponse(nav, QStringLiteral("ScannerScreen"));
}

class Scanner : public ::testing::Test {
 protected:
  void SetUp() override {
    enregistrerPagesDocuments();
    nav.resize(800, 600);
    nav.push(new QWidget);
    nav.show();
  }
  void TearDown() override { theme::appliquer(false); }
  Navigateur nav;
  // Holds the tasks until the test ends. Being declared after nav, they are destroyed before it.
  std::vector<QCoro::Task<>> taches;
};

TEST_F(Scanner, LeCodeDeLaDouchetteRevientEtFermerNeRendRien) {
  enum class Sortie { code, fermer, retour };
  for (const Sortie sortie : {Sortie::code, Sortie::fermer, Sortie::retour}) {
    auto r = std::make_shared<std::optional<QVariant>>();
    taches.push_back(reponseScanner(&nav, r));
    auto* s = qobject_cast<ScannerScreen*>(nav.courant());
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(attendreQue([&] { return s->etat() == ScannerScreen::Etat::indisponible; }));
    EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("titreScanner"))->text(),
              QStringLiteral("Pas de scan par caméra sur ce poste"));
    auto* champ = s->findChild<QLineEdit*>(QStringLiteral("champScanner"));
    // A handheld scanner types into whatever has the focus, while QTest sends its keys straight to
    // the field, so the focus needs a check of its own.
    ASSERT_TRUE(attendreQue([&] { return champ->hasFocus(); }));
    switch (sortie) {
      case Sortie::code: {
        // Enter on nothing read is refused and the page stays.
        QTest::keyClick(champ, Qt::Key_Return);
        // Depth 2 is the empty widget plus the scanner page, still open.
        EXPECT_EQ(nav.profondeur(), 2);
        // A handheld scanner types fast, with blanks around, and ends with Enter.
        for (const QChar c : QStringLiteral(" 6001234567890 ")) QTest::keyClick(champ, c.toLatin1(), {}, 0);
        QTest::keyClick(champ, Qt::Key_Return);
        break;
      }
      case Sortie::fermer:
        s->findChild<QPushButton*>(QStringLiteral("fermerScanner"))->click();
        break;
      case Sortie::retour:
        s->findChild<QToolButton*>(QStringLiteral("retour"))->click();
        break;
    }
    libererPages();
    ASSERT_TRUE(attendreQue([&] { return r->has_value(); }));
    // The 15 characters typed come back as 13, without the outer blanks and as text, not as a
    // number.
    EXPECT_EQ(r->value(), sortie == Sortie::code ? QVariant(QStringLiteral("6001234567890")) : QVariant());
    EXPECT_EQ(nav.profondeur(), 1);
  }
}

TEST_F(Scanner, Captures) {
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    // No answer is needed here, so the page is pushed directly, without the coroutine.
    auto* s = qobject_cast<ScannerScreen*>(nav.push(QStringLiteral("ScannerScreen")));
    ASSERT_TRUE(attendreQue([&] { return s->etat() == ScannerScreen::Etat::indisponible; }));
    epuiserEvenements();
    capturerDocuments(nav, QStringLiteral("scanner"));
    nav.back();
    libererPages();
  }
}

}  // namespace
