#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QPointer>
#include <functional>
#include <optional>

#include "cartes/options_carte.h"

class QWidget;

namespace cartes {
// The card of one holder in a custom template: the template's pictures and font read once, recto and verso
// pages, then the options under "carte_" and the holder's number. Failures show "Erreur génération : ".
QCoro::Task<> genererPdfCustom(QPointer<QWidget> ecran, DemandePdfCarte demande, CustomTemplate modele,
                               DireCarte dire);

// The school's reference lists, each row with at least "code" and "nom".
struct ListesEcole {
  Rows sections, options, classes, annees;
};
// The name of a code in a list: the first row of that code, its "nom" (the code when it has none); the code
// itself when no row has it.
QString nameOf(const Rows& liste, const QString& code);

// One PDF of every holder of a list, in the screen's design.
struct DemandeMasse {
  DemandePdfCarte base;  // kind, the screen's own holder and context, design, picked photo and logo
  QList<Row> titulaires;
  std::optional<CustomTemplate> modele;
  // Pupils: the sections, options and classes that name each pupil's codes (years are not used: every card
  // keeps the screen's year). Throws on failure.
  std::function<QCoro::Task<ListesEcole>()> listes;
  // Told of each holder drawn, then of the screen's own holder and context once the run has ended.
  std::function<void(const Row& actif, const ContexteCarte& contexte)> actif;
};
// The run behind a progress dialog that "Annuler" stops before the next holder: "Génération annulée (n
// carte(s))." and no PDF; a failure "Erreur : " on red and no PDF; else the options dialog under "cartes_"
// (pupils, copies repeat the document) or "cartes_service_" (copies ignored) and the count.
QCoro::Task<> genererMasse(QPointer<QWidget> ecran, DemandeMasse demande, DireCarte dire);
}  // namespace cartes
