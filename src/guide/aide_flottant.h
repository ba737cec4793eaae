#pragma once

#include <QToolButton>

class QDialog;

// The help and about sheet of the login and sign-up pages: five tabs, the second the parents'
// sign-in. The parents' tab comes from the page registry ("_ParentTabView"), so the guide needs
// no part of the portal. The sheet deletes itself when closed.
QDialog* showAideSheet(QWidget* page);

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
