#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "accueil/dashboard_entry_hook.h"

// The home's entry steps put aside for a screen test: each only writes its name in `journal` when
// one is given; `synchro`, when given, runs in place of the first.
inline void remplacerEtapesAccueil(QStringList* journal = nullptr, std::function<void()> synchro = {}) {
  const auto note = [journal](const char* nom) {
    if (journal) *journal << QString::fromLatin1(nom);
  };
  DashboardEntryHook::Etapes e;
  e.synchro = synchro ? synchro : std::function<void()>([note] { note("synchro"); });
  e.options = [note] { note("options"); };
  e.positions = [note](QPointer<QWidget>) { note("positions"); };
  e.antivol = [note] { note("antivol"); };
  e.email = [note](QPointer<QWidget>) { note("email"); };
  e.ecarts = [note](QPointer<QWidget>) { note("ecarts"); };
  DashboardEntryHook::setEtapes(e);
}
