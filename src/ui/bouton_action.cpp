/*
 * Makes a row's flat icon button, with one test on the action choosing its default name, tip and
 * drawing.
 */
#include "ui/bouton_action.h"

#include <QPushButton>

#include "ui/icone_theme.h"
#include "ui/icones_action.h"
#include "ui/theme.h"

QPushButton* boutonAction(ActionLigne action, QWidget* parent, const QString& nom, int cote) {
  const bool supprimer = action == ActionLigne::supprimer;
  auto* b = new QPushButton(parent);
  b->setObjectName(!nom.isEmpty() ? nom
                   : supprimer    ? QStringLiteral("supprimer")
                                  : QStringLiteral("modifier"));
  b->setToolTip(supprimer ? QStringLiteral("Supprimer") : QStringLiteral("Modifier"));
  b->setAccessibleName(b->toolTip());
  b->setFlat(true);
  // The colour goes in as a function, not a value, so iconeTheme decides when to read it from the
  // theme.
  b->setIcon(supprimer ? iconeTheme(&dessinerCorbeille, [] { return theme::couleurs().erreur; })
                       : iconeTheme(&dessinerCrayon, &theme::accent));
  b->setIconSize(QSize(20, 20));
  b->setFixedSize(cote, cote);
  return b;
}
