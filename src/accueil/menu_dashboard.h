#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "accueil/cartes_dashboard.h"

class QWidget;

// One entry of the home menu before the common ones: what it shows and the key its handler gets.
struct EntreeMenuDashboard {
  QString label;
  QString cle;
  QString description;
  QString icone;  // a glyph
};

namespace menuDashboard {
// The maker's own tenant id, an installation setting (preference "idm_editeur").
QString idmEditeur();
bool commerceVisible(const ReglagesDashboard& r);
// The entries of the blocks that depend on role, rights, sector and firm settings, in menu order;
// the common entries and the sign-out follow them.
QList<EntreeMenuDashboard> entrees(const ReglagesDashboard& r);
// The screen a key opens over the home ("" for keys with an action of their own).
QString pagePour(const QString& cle, const QString& secteur);

// The health sector's printed list of care to administer, which its own screens provide.
using BonsDeSortie = std::function<void(QWidget* ecran)>;
void setOpenBonsdeSortie(BonsDeSortie f);
void _openBonsdeSortie(QWidget* ecran);
}  // namespace menuDashboard
