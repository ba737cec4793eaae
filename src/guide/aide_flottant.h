#pragma once

#include <QString>
#include <QStringList>
#include <QToolButton>

class QDialog;

// The help and about sheet of the login and sign-up pages: five tabs, the second the parents'
// sign-in. The parents' tab comes from the page registry ("_ParentTabView"), so the guide needs
// no part of the portal. The sheet deletes itself when closed.
QDialog* showAideSheet(QWidget* page);

// What the sheet's header and "À propos" tab show, apart from their widgets.
namespace aideFlottant {
// "Version 1.4.0 (build 12)" from the running application; empty when it has no version.
QString ligneVersion();
// The database line for the schema version reached; empty for 0. Behind the build's own version
// (`cible`), it says the update is under way and reads in orange.
struct LigneBase {
  QString texte;
  bool enRetard = false;
};
LigneBase ligneBase(int atteinte, int cible);
// "Notre boutique" from 360 wide, "Boutique" below.
QString libelleBoutique(int largeurFenetre);
// The sector names of the chips, in their order.
const QStringList& secteurs();
}  // namespace aideFlottant

// The small floating button "Aide & à propos" that opens the sheet, kept at the page's bottom right.
class AideFab : public QToolButton {
  Q_OBJECT
 public:
  explicit AideFab(QWidget* page);

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void placer();
};
