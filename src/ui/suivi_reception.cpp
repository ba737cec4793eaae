/*
 * Reloads a screen when a reception names one of its tables. Each request goes through demander(),
 * which puts it off while the screen is covered, merges it into a running reload, or starts one.
 * Three flags carry that state: _auRetour waits for the next Show, _enCours marks a reload under
 * way, and _encore asks for one more turn.
 */
#include "ui/suivi_reception.h"

#include <QDebug>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "core/avis_reception.h"
#include "core/erreur.h"
#include "core/taches.h"

namespace suiviReception {
namespace {
class Suivi : public QObject {
 public:
  Suivi(QWidget* ecran, QStringList tables, std::function<QCoro::Task<>()> recharger)
      : QObject(ecran), _ecran(ecran), _tables(std::move(tables)), _recharger(std::move(recharger)) {
    connect(&AvisReception::instance(), &AvisReception::recues, this, [this](const QStringList& recues) {
      // One request per reception, even when it names several of the tables.
      for (const QString& t : recues)
        if (_tables.contains(t)) return demander();
    });
    ecran->installEventFilter(this);
  }

  bool eventFilter(QObject* objet, QEvent* e) override {
    if (objet == _ecran && e->type() == QEvent::Show && _auRetour) {
      _auRetour = false;
      demander();
    }
    return false;
  }

 private:
  void demander() {
    // Hidden by the page stack (another page over it): read again when it comes back. A screen
    // never shown yet (built, not yet in its window) reloads at once.
    if (_ecran->isHidden() && _ecran->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
      _auRetour = true;
      return;
    }
    if (_enCours) {
      _encore = true;
      return;
    }
    lancerTache(recharger(), QStringLiteral("[Réception] ") + _ecran->objectName());
  }

  QCoro::Task<> recharger() {
    QPointer<Suivi> self(this);
    _enCours = true;
    do {
      // Cleared before reading, so that a reception arriving during the read earns another turn;
      // three of them still earn only one.
      _encore = false;
      // An error that left the loop would keep _enCours true, and later receptions would never
      // start a reload.
      try {
        co_await _recharger();
      } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("[Réception] ") + _ecran->objectName() +
                                    QStringLiteral(" non relu : ") + texteErreur(e);
      }
      if (!self) co_return;
    } while (_encore);
    _enCours = false;
  }

  QWidget* _ecran;
  QStringList _tables;
  std::function<QCoro::Task<>()> _recharger;
  bool _auRetour = false;
  bool _enCours = false;
  bool _encore = false;
};
}  // namespace

QCoro::Task<> faite() { co_return; }

void suivre(QWidget* ecran, QStringList tables, std::function<QCoro::Task<>()> recharger) {
  // The screen is the parent and deletes it.
  new Suivi(ecran, std::move(tables), std::move(recharger));
}
}  // namespace suiviReception
