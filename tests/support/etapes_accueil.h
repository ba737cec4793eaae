#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "accueil/dashboard_entry_hook.h"
#include "support/fixtures.h"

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

// At such a test's end: the visible dialogs answered "rejected", the window deleted, the home's own
// steps back.
inline void fermerSansEtapes(QWidget* fenetre) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->done(QDialog::Rejected);
  epuiserEvenements();
  delete fenetre;
  DashboardEntryHook::setEtapes({});
}
