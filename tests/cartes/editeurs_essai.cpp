/*
 * Sets up a school-sector window over a test data folder, then finds an editor dialog by object
 * name, presses its buttons and can picture it. The theme is shared by the whole application, so
 * captures and teardown both put the light one back.
 */
#include "editeurs_essai.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "core/chemins.h"
#include "core/termes_secteur.h"
#include "ui/theme.h"

void TestEditeursCarte::SetUp() {
  TestDonnees::SetUp();
  TermesSecteur::setSecteur("ECOLE");
  chemins::setDossierDocuments(dossier() + "/Documents");
  ecran.resize(800, 700);
  ecran.show();
}

void TestEditeursCarte::TearDown() {
  theme::appliquer(false);
  TestDonnees::TearDown();
}

QDialog* TestEditeursCarte::dialogueEditeur(const QString& nom) {
  QDialog* trouve = nullptr;
  // The search is repeated until a match shows; on timeout the result stays null, which the caller
  // has to check.
  attendreQue([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == nom && d->isVisible()) trouve = d;
    return trouve != nullptr;
  });
  return trouve;
}

void TestEditeursCarte::cliquerEditeur(QDialog* d, const QString& bouton) {
  for (QPushButton* b : d->findChildren<QPushButton*>())
    if (b->objectName() == bouton) {
      b->click();
      // Leaving at once matters: the click may run code that deletes buttons still in the list.
      return;
    }
  ADD_FAILURE() << "no button " << bouton.toStdString();
}

void TestEditeursCarte::capturerEditeur(QDialog* d, const QString& nom) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty()) return;
  QDir().mkpath(dossier);
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    // Lets the theme change reach the widgets before the picture is taken.
    epuiserEvenements();
    d->grab().save(dossier + "/cartes_" + nom + (sombre ? "_sombre" : "_clair") + ".png");
    // The end of the content too, where it scrolls.
    if (auto* defile = d->findChild<QScrollArea*>(); defile && defile->verticalScrollBar()->maximum() > 0) {
      defile->verticalScrollBar()->setValue(defile->verticalScrollBar()->maximum());
      epuiserEvenements();
      d->grab().save(dossier + "/cartes_" + nom + "_bas" + (sombre ? "_sombre" : "_clair") + ".png");
      // Back to the top, so the dark pass does not start scrolled down.
      defile->verticalScrollBar()->setValue(0);
    }
  }
  theme::appliquer(false);
}
