/*
 * Builds and opens the frameless dialog in which a waiter's name is picked out of the given rows.
 * Typing refills the list through a filter; choosing a name writes it to the shared `choix` and
 * accepts the dialog, while the cancel button rejects it and leaves `choix` as it was. The call
 * returns while the dialog is still open, so `choix` is only worth reading once the dialog has
 * ended.
 */
#include "secteurs/restaurant/feuille_serveurs.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/bouton.h"
#include "ui/cadre_planche.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/voile.h"

namespace feuilleServeurs {
QDialog* creer(QWidget* parent, const Options& options, const Rows& serveurs,
               std::shared_ptr<std::optional<QString>> choix, const QWidget* fen) {
  auto* feuille = new QDialog(parent);
  feuille->setObjectName(QStringLiteral("feuilleServeurs"));
  feuille->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  if (options.fondPeint) feuille->setAttribute(Qt::WA_StyledBackground);
  feuille->setProperty("role", "feuille");
  auto* l = disposition::colonne(feuille, {20, 14, 20, 16});
  if (options.espacement >= 0) l->setSpacing(options.espacement);
  auto* titre = libelle::simple(options.titre, feuille, {}, options.nomTitre);
  QFont f = titre->font();
  f.setBold(true);
  f.setPointSize(11);
  titre->setFont(f);
  l->addWidget(titre);
  auto* recherche = planche::champ(options.indication, "rechercheServeur", feuille, options.hauteurChamp);
  recherche->addAction(planche::loupe(), QLineEdit::LeadingPosition);
  l->addWidget(recherche);
  auto* liste = new QListWidget(feuille);
  liste->setObjectName(QStringLiteral("listeServeurs"));
  l->addWidget(liste);
  liste->setSpacing(3);
  // The rows are captured by value because the filter still runs after this function has returned.
  // An empty text is contained in every name, so it lists them all.
  const auto remplir = [liste, serveurs](const QString& texte) {
    liste->clear();
    for (const Row& s : serveurs) {
      const QString nom = s.value(QStringLiteral("nom")).toString();
      if (nom.toLower().contains(texte.toLower())) liste->addItem(nom);
    }
  };
  remplir({});
  QObject::connect(recherche, &QLineEdit::textChanged, feuille, remplir);
  // The height is set once, from the unfiltered list, so it stays put while one types. With 5
  // names and a row hint of 20, a row counts 26 and the list gets 26 * 5 + 8 = 138; no name gives
  // 8, raised to 60.
  const int ligne = liste->count() ? liste->sizeHintForRow(0) + 6 : 24;
  liste->setFixedHeight(std::clamp(ligne * int(liste->count()) + 8, 60, 320));
  // The name is stored before accept(), so whoever hears the dialog's end finds it already there.
  const auto choisir = [choix, feuille](QListWidgetItem* it) {
    *choix = it->text();
    feuille->accept();
  };
  QObject::connect(liste, &QListWidget::itemActivated, feuille, choisir);
  QObject::connect(liste, &QListWidget::itemClicked, feuille, choisir);
  auto* annuler =
      bouton::simple(QStringLiteral("Annuler"), feuille, "discret", QStringLiteral("annulerServeur"));
  QObject::connect(annuler, &QPushButton::clicked, feuille, &QDialog::reject);
  l->addWidget(annuler, 0, Qt::AlignRight);
  const int largeur = std::min(fen->width(), 520);
  feuille->adjustSize();
  feuille->resize(largeur, std::min(feuille->sizeHint().height(), fen->height()));
  // Centred on the width and resting on the bottom edge: in a window 800 wide the sheet is 520
  // wide and starts at x = 140.
  feuille->move(fen->mapToGlobal(QPoint((fen->width() - largeur) / 2, fen->height() - feuille->height())));
  clavier::retour(feuille);
  poserVoile(feuille);
  feuille->open();
  recherche->setFocus();
  return feuille;
}
}  // namespace feuilleServeurs
