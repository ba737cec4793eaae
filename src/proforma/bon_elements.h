#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

class QLineEdit;
class QVBoxLayout;

// A sheet risen from the bottom of a screen over a dimmed backdrop; a press on the backdrop closes
// it. Its content scrolls, so a short window keeps every field reachable.
class FeuilleBon : public QWidget {
  Q_OBJECT
 public:
  FeuilleBon(QWidget* ecran, const QString& nom, int hauteurMax);
  QWidget* contenu() const { return _contenu; }
  QVBoxLayout* colonne() const { return _colonne; }
  void fermer();

 Q_SIGNALS:
  void fermee();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  void placer();
  QWidget* _panneau;
  QWidget* _contenu;
  QVBoxLayout* _colonne;
  int _hauteurMax;
};

// Small pieces the purchase-order screens share.
namespace elementsBon {
QIcon iconeRecherche();
// The filled search field under a title bar, with its icon before the text.
QLineEdit* champRecherche(QWidget* parent, const QString& nom, const QString& indication);
// An amount with two decimals and a point (150.00).
QString deuxDecimales(double v);
}  // namespace elementsBon
