#pragma once

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QTest>

#include "support/fixtures.h"
#include "ui/navigateur.h"
#include "vente/dialogue_modifier_produit.h"

// Shift+Enter on what the search holds opens the quantity editor, the cursor in its quantity; closed
// here without saving.
inline void editeurAuClavierFerme(QWidget* ecran, QLineEdit* champ) {
  QTest::keyClick(champ, Qt::Key_Return, Qt::ShiftModifier);
  DialogueModifierProduit* d = nullptr;
  ASSERT_TRUE(
      attendreQue([&] { return (d = ecran->findChild<DialogueModifierProduit*>()) && d->isVisible(); }));
  EXPECT_EQ(d->focusWidget(), d->findChild<QLineEdit*>("champQuantite"));
  d->reject();
  epuiserEvenements();
}

// Ctrl+Enter in the search opens the basket's preview in place of the screen.
inline void apercuAuClavier(QWidget* ecran, QLineEdit* champ, const Navigateur& nav) {
  champ->setFocus();
  QTest::keyClick(champ, Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(attendreQue([&] { return nav.courant() != ecran; }));
}
