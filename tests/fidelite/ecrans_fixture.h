#pragma once

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "fidelite_fixture.h"
#include "support/ecran_essai.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

// The loyalty screens in a window of their own, over FidTest's database and stand-in server.
class FidEcrans : public FidTest, protected OutilsEcran {
 protected:
  void SetUp() override {
    FidTest::SetUp();
    if (HasFatalFailure()) return;
    _nav = ouvrirNavigateur(900, 760);
  }
  void TearDown() override {
    rejeterDialogues();
    epuiserEvenements();
    delete _nav;
    FidTest::TearDown();
  }

  // Accounts are opened with a telephone; an older one may have none.
  static void poserTelephone(CompteFidelite& c, const QString& tel) {
    base().rawUpdate(QStringLiteral("UPDATE fidelite_comptes SET telephone = ? WHERE iu = ?"), {tel, c.iu});
    c.telephone = tel;
  }

  template <typename E>
  E* montrer(E* ecran) {
    _nav->push(ecran);
    epuiserEvenements();
    return ecran;
  }

  static QString texte(QWidget* w, const QString& nom) {
    auto* l = enfant<QLabel>(w, nom);
    return l ? l->text() : QStringLiteral("<absent:%1>").arg(nom);
  }
  // Every label's text under the widget, shown or not, in creation order.
  static QStringList textes(QWidget* w) {
    QStringList t;
    for (QLabel* l : w->findChildren<QLabel*>()) t << l->text();
    return t;
  }
  // Picks a period in the open period dialog, as a user clicks its two ends, and confirms it.
  static void choisirDansLeDialogue(const QDate& debut, const QDate& fin) {
    QDialog* d = attendreDialogue(QStringLiteral("selecteurPeriode"));
    ASSERT_TRUE(d);
    auto* cal = enfant<QCalendarWidget>(d, QStringLiteral("calendrier"));
    ASSERT_TRUE(cal);
    Q_EMIT cal->clicked(debut);
    Q_EMIT cal->clicked(fin);
    auto* ok = enfant<QPushButton>(d, QStringLiteral("okDate"));
    EXPECT_EQ(ok->text(), QStringLiteral("Valider"));
    ok->click();
  }
  static QString barre(QWidget* ecran) {
    BarreMessage* b = BarreMessage::courante(ecran);
    return b ? b->text() : QString();
  }

  // PNGs of the window in both themes when MERUVA_CAPTURES is set.
  static void capturer(QWidget* w, const QString& nom) {
    capturerDeuxThemes(w, QStringLiteral("fidelite_") + nom);
  }

  Navigateur* _nav = nullptr;
};
