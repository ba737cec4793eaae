/*
 * Styles a small coloured button and turns a click made while idle into a task that holds the
 * inherited busy state from before the action starts until it has ended or failed.
 */
#include "secteurs/ecole/bouton_mini_occupe.h"

#include <QDebug>
#include <QPointer>

#include "core/erreur.h"
#include "core/taches.h"

AsyncMiniButton::AsyncMiniButton(const QString& texte, const QColor& couleur, Action action, int hauteur,
                                 int marge, QWidget* parent)
    : BoutonOccupe(texte, parent), _action(std::move(action)) {
  setMinimumWidth(0);
  setFixedHeight(hauteur);
  QColor attente = couleur;
  attente.setAlphaF(0.6);
  // The disabled fill is the same colour at 60 % opacity, written as #AARRGGBB: #1565C0 gives
  // #991565c0.
  setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-size: 12pt; border: none; "
                               "border-radius: 4px; padding: 0 %2px; }"
                               "QPushButton:disabled { background: %3; color: white; }"
                               "QPushButton:focus { border: 2px solid palette(highlight); }")
                    .arg(couleur.name(), QString::number(marge), attente.name(QColor::HexArgb)));
  connect(this, &QPushButton::clicked, this, [this] {
    if (estOccupe()) return;
    lancerTache(executer(), QStringLiteral("AsyncMiniButton"));
  });
}

QCoro::Task<> AsyncMiniButton::executer() {
  // The button may be destroyed while the action is awaited, so self is tested before the busy
  // state is released. A standard exception is logged and still reaches that release.
  QPointer<AsyncMiniButton> self(this);
  setOccupe(true);
  try {
    if (_action) co_await _action();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Action échouée : ") + texteErreur(e);
  }
  if (self) self->setOccupe(false);
}
