/*
 * Builds the bar of a sector home from an options struct: the title over its subtitle takes the
 * spare width, and the branch switcher, bell, conflict badge, logo and menu button follow it. The
 * returned pointers serve to fill or listen to widgets that live under the bar.
 */
#include "accueil/barre_accueil.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "notifications/notification_bell.h"
#include "succursales/succursale_switcher.h"
#include "ui/badge_conflits.h"
#include "ui/barre_titre.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/surface.h"

namespace barreAccueil {

BarreAccueil creer(QWidget* ecran, QBoxLayout* racine, const OptionsBarreAccueil& o) {
  BarreAccueil b{};
  b.barre = surface::cadre(ecran, "barre", o.nom);
  auto* lb = disposition::ligne(b.barre, o.marges);
  auto* titres = disposition::colonne(0);
  b.titre = libelle::simple(o.titre, b.barre, {}, o.nomTitre);
  QFont ft = b.titre->font();
  ft.setBold(true);
  ft.setPointSizeF(ft.pointSizeF() * o.echelleTitre);
  b.titre->setFont(ft);
  titres->addWidget(b.titre);
  titres->addWidget(libelle::simple(o.sousTitre, b.barre, o.roleSousTitre, o.nomSousTitre));
  lb->addLayout(titres, 1);
  // The callback is copied into the lambda because `o` is a reference that may be gone by the time
  // the user switches branch.
  lb->addWidget(new SuccursaleSwitcher(
      [changee = o.succursaleChangee](const QString&, const QString&) {
        if (changee) changee();
      },
      b.barre));
  if (o.cloche) lb->addWidget(new NotificationBell(b.barre, Qt::white));
  lb->addWidget(new BadgeConflits(b.barre));
  lb->addWidget(o.logo
                    ? o.logo(b.barre)
                    : new ImageTheme(QStringLiteral("assets/images/logomeruva.png"), QSize(46, 40), b.barre));
  b.menu = boutonMenu(b.barre, o.nomMenu);
  // An empty std::function would throw when called, hence the test. With the bar as context, the
  // connection ends with it.
  if (o.menuTouche) QObject::connect(b.menu, &QToolButton::clicked, b.barre, o.menuTouche);
  lb->addWidget(b.menu);
  racine->addWidget(b.barre);
  return b;
}

}  // namespace barreAccueil
