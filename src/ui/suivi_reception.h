#pragma once

//! `suiviReception::suivre(écran, tables, relire)`, l'appel par lequel un écran qui montre des tables
//! synchronisées les relit quand une réception les nomme (aussitôt s'il est affiché, à son retour s'il est
//! couvert). Un widget partagé (sélecteur, registre, liste commune) suit pour tous ses écrans.

#include <qcoro/qcorotask.h>
#include <QStringList>
#include <functional>
#include <type_traits>

class QWidget;

// How a screen follows what the pulls bring: it names the synced tables it shows and how it reads
// them again, and a reception naming one of them reloads it. A screen under another page reloads
// when it is shown again; receptions that come while it reloads give one more reload after it, never
// two at once. Ends with the screen.
namespace suiviReception {
void suivre(QWidget* ecran, QStringList tables, std::function<QCoro::Task<>()> recharger);

QCoro::Task<> faite();
// The same for a screen that reads its rows at once.
template <typename F>
requires std::is_void_v<std::invoke_result_t<F&>>
void suivre(QWidget* ecran, QStringList tables, F recharger) {
  suivre(ecran, std::move(tables), std::function<QCoro::Task<>()>([recharger]() mutable {
           recharger();
           return faite();
         }));
}
}  // namespace suiviReception
