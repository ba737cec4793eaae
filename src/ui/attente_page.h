#pragma once

//! une page ouverte et attendue ; `attentePage::reprendreApres` pour l'écran qui se recharge quand elle se
//! ferme (au tour suivant, et seulement s'il lui a survécu), jamais un signal `destroyed`.

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

class Navigateur;

// A page that closes with a value: `repondre` keeps the value and leaves the navigator. Leaving it
// any other way (back, Escape, replaced) answers nothing.
class PageReponse : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  void repondre(const QVariant& valeur);

 Q_SIGNALS:
  void repondu(const QVariant& valeur);
};

namespace attentePage {
// Completes once the page has left its navigator and is gone (at once for a null page).
QCoro::Task<> fermeture(QPointer<QWidget> page);
// Pushes the named page on the navigator and completes when it closes.
QCoro::Task<> pousserEtAttendre(QPointer<Navigateur> nav, QString nom, QVariantMap args = {});
// For a screen that reloads once a page it opened has closed: completes at the turn after the page
// is gone, true when `proprietaire` outlived it. The page may go with the whole window, the screen
// with it; touching the screen from inside that teardown would rebuild it mid-destruction.
QCoro::Task<bool> reprendreApres(const QObject* proprietaire, QPointer<QWidget> page);
// Pushes the named page and completes with its answer: an invalid value when it closed without one
// or is no PageReponse.
QCoro::Task<QVariant> pousserEtAttendreReponse(QPointer<Navigateur> nav, QString nom, QVariantMap args = {});
}  // namespace attentePage
