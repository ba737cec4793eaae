#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

#include "ui/feuille_actions.h"

namespace {

// Each button closes the sheet before its action runs; one without an action only closes it; the
// sheet is gone once closed.
TEST(FeuilleActions, UnBoutonFermeLaFeuillePuisAgit) {
  for (const char* bouton : {"documentPartager", "documentFermer"}) {
    QWidget ecran;
    ecran.show();
    QStringList journal;
    QPointer<QDialog> d;
    FeuilleActions f;
    f.nom = QStringLiteral("dialogueDocument");
    f.titre = QStringLiteral("Document généré");
    f.actions = {
        {QStringLiteral("Partager"), "documentPartager", "secondaire",
         [&] { journal << (d && d->isVisible() ? QStringLiteral("ouverte") : QStringLiteral("fermée")); }},
        {QStringLiteral("Fermer"), "documentFermer", "discret", {}}};
    d = ouvrirFeuilleActions(&ecran, f);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->objectName(), QLatin1String("dialogueDocument"));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("titreDialogue"))->text(), f.titre);
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("texteDialogue"))->text(),
              QLatin1String("Choisissez une action"));
    auto* partager = d->findChild<QPushButton*>(QStringLiteral("documentPartager"));
    ASSERT_TRUE(partager);
    EXPECT_EQ(partager->property("role").toString(), QLatin1String("secondaire"));
    QSignalSpy fin(d.data(), &QDialog::finished);
    d->findChild<QPushButton*>(QLatin1String(bouton))->click();
    const bool agit = QLatin1String(bouton) == QLatin1String("documentPartager");
    EXPECT_EQ(journal, agit ? QStringList{QStringLiteral("fermée")} : QStringList()) << bouton;
    ASSERT_EQ(fin.size(), 1);
    EXPECT_EQ(fin.at(0).at(0).toInt(), agit ? QDialog::Accepted : QDialog::Rejected);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(d) << bouton;
  }
}

}  // namespace
