#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include "ui/declarations_widgets.h"

struct BarreProforma;
class QAbstractItemModel;
class QPainter;
class QPen;
class QRect;

// A sheet risen from the bottom of a screen over a dimmed backdrop; a press on the backdrop closes
// it. Its content scrolls, so a short window keeps every field reachable.
class FeuilleBon : public QWidget {
  Q_OBJECT
 public:
  FeuilleBon(QWidget* ecran, const QString& nom, int hauteurMax);
  QWidget* contenu() const { return _contenu; }
  QVBoxLayout* colonne() const { return _colonne; }
  void fermer();
  // A labelled line field added to the column.
  QLineEdit* champ(const QString& libelle, const QString& nom, const QString& texte);
  // The sheet's tall action button, added to the column.
  QPushButton* bouton(const QString& texte, const QString& nom, const char* role);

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

// Small pieces the purchase-order and pro-forma screens share.
namespace elementsBon {
QIcon iconeRecherche();
// The filled search field under a title bar, with its icon before the text.
QLineEdit* champRecherche(QWidget* parent, const QString& nom, const QString& indication);

struct EntreeMenu {
  QString texte;
  QString page;
  QVariantMap args;
  QVariant valeur = {};  // the action's data
};
// The "⋮" menu at the right of a title bar; each entry opens its page with its arguments.
QMenu* menuBarre(QWidget* ecran, const BarreProforma& b, const QString& nom,
                 const QList<EntreeMenu>& entrees);

// A list card's rounded face, lighter under the mouse, with its border.
void peindreCarte(QPainter* p, const QRect& carte, bool survol, const QPen& bord);

// A basket screen's page stack, its loading ring as the first page.
QStackedWidget* pileChargement(QWidget* parent);
// A basket screen's product list: scrolled by the pixel, hovered rows, no selection.
QListView* listeProduits(QWidget* parent, const QString& nom, QAbstractItemModel* modele);

// A print screen's body under its title bar (no back arrow): the reprint hint centred between two
// stretches. The caller adds its buttons below it.
QVBoxLayout* corpsImpression(QWidget* ecran, const QString& nomBarre, const QString& titre,
                             const QString& nomTexte, int taillePolice);
// One of a print screen's tall buttons.
void boutonImpression(QVBoxLayout* corps, QPushButton* b, const QString& nom, const char* role);
}  // namespace elementsBon
