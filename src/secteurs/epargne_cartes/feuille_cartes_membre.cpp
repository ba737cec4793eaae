/*
 * Builds a sheet with one tile per card and turns each tap into one of two signals. The
 * constructor lays out the tiles once, and _carteTile stores a copy of the row in both handlers,
 * so they don't depend on the caller's list. Both handlers close the sheet before they emit, so
 * the receiver acts once the sheet is no longer on screen.
 */
#include "secteurs/epargne_cartes/feuille_cartes_membre.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

#include "core/montants.h"
#include "depenses/feuille_saisie.h"
#include "secteurs/epargne_cartes/carnet_epargne.h"
#include "ui/bouton.h"
#include "ui/carte_touchable.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"

namespace feuilleCartesMembre {
namespace {
// A label the click passes through to its tile.
QLabel* inerte(const QString& t, QWidget* parent) {
  QLabel* l = libelle::simple(t, parent);
  l->setAttribute(Qt::WA_TransparentForMouseEvents);
  return l;
}
}  // namespace
}  // namespace feuilleCartesMembre

FeuilleCartesMembre::FeuilleCartesMembre(QWidget* parent, Row membre, const Rows& cartes)
    : QDialog(parent), _membre(std::move(membre)) {
  // The sheet destroys itself when closed, so a caller that keeps a pointer to it needs a guarded
  // one.
  setAttribute(Qt::WA_DeleteOnClose);
  // The trim drops the joining space when one of the two names is empty.
  const QString nom =
      (carnetEpargne::texte(_membre, "nom") + QLatin1Char(' ') + carnetEpargne::texte(_membre, "prenom"))
          .trimmed();
  QVBoxLayout* col = feuilleSaisie::charpente(this, QStringLiteral("feuilleCartes"),
                                              QStringLiteral("Cartes actives — ") + nom);
  for (const Row& c : cartes) {
    QWidget* tuile = _carteTile(col->parentWidget(), c);
    // The count is read before the tile is added, so only the tile that finds exactly one item in
    // the column gets the first focus. Adding another item above the loop would shift that count.
    if (col->count() == 1) clavier::premierFocus(this, tuile);
    col->addWidget(tuile);
  }
  col->addStretch(1);
}

QWidget* FeuilleCartesMembre::_carteTile(QWidget* parent, const Row& carte) {
  QPointer<FeuilleCartesMembre> self(this);
  // The whole surface is one button, for the mouse and the keyboard.
  auto* t = new CarteTouchable(
      [self, carte] {
        // Qt defers the deletion caused by close() to the event loop, so self is still alive for
        // the emit that follows.
        if (!self) return;
        self->close();
        Q_EMIT self->operer(carte);
      },
      parent, CarteTouchable::Touches::EntreeEtEspace);
  t->setObjectName(QStringLiteral("tuileCarte"));
  t->setProperty("role", "barre");
  t->setProperty("iu", carte.value(QStringLiteral("iu")));
  t->setAccessibleName(QStringLiteral("Carte N° ") + carnetEpargne::texte(carte, "numero"));
  // The selectors rely on the object names set here and on the button, so renaming either one
  // loses its style. The :focus borders show keyboard users where they are.
  t->setStyleSheet(QStringLiteral(
      "#tuileCarte { border-radius: 14px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
      "stop:0 #002060, stop:1 #1E4FA3); } #tuileCarte:focus { border: 3px solid #FFD54F; } "
      "#boutonCarnet { font-size: 13px; font-weight: 600; color: white; border: 1px solid rgba(255, 255, "
      "255, 160); "
      "border-radius: 8px; padding: 5px 14px; } #boutonCarnet:focus { border: 2px solid #FFD54F; }"));
  auto* l = disposition::colonne(t, {16, 14, 16, 14}, 4);
  auto* haut = new QHBoxLayout;
  auto* numero =
      feuilleCartesMembre::inerte(QStringLiteral("N° ") + carnetEpargne::texte(carte, "numero"), t);
  numero->setObjectName(QStringLiteral("numeroCarte"));
  QFont f = numero->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.25);
  numero->setFont(f);
  haut->addWidget(numero, 1);
  haut->addWidget(feuilleCartesMembre::inerte(QStringLiteral("💳"), t));
  l->addLayout(haut);
  const QString devise = carnetEpargne::texte(carte, "devise");
  auto* mise = feuilleCartesMembre::inerte(
      QStringLiteral("Mise : ") +
          montants::formatMontant(carnetEpargne::nombre(carte.value(QStringLiteral("mise"))), devise),
      t);
  mise->setObjectName(QStringLiteral("miseCarte"));
  l->addWidget(mise);
  l->addWidget(feuilleCartesMembre::inerte(QStringLiteral("Période : ") +
                                               carnetEpargne::texte(carte, "mois") + QLatin1Char(' ') +
                                               carnetEpargne::texte(carte, "annee"),
                                           t));
  auto* bas = new QHBoxLayout;
  auto* carnetB =
      bouton::simple(QStringLiteral("📖  Carnet"), t, "secondaire", QStringLiteral("boutonCarnet"));
  bas->addWidget(carnetB);
  bas->addStretch(1);
  auto* indice = feuilleCartesMembre::inerte(QStringLiteral("Toucher pour opérer"), t);
  indice->setProperty("role", "petit");
  bas->addWidget(indice);
  l->addLayout(bas);
  // Unlike the labels, this button keeps its mouse events and handles its own click.
  connect(carnetB, &QPushButton::clicked, this, [this, carte] {
    close();
    Q_EMIT carnet(carte);
  });
  return t;
}
