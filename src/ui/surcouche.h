#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class Navigateur;
class QWidget;

// One layer over a navigator's window, above its page stack: banners and full-window views that
// no page change covers or removes. It raises its entries again whenever the page changes.
class Surcouche : public QObject {
  Q_OBJECT
 public:
  enum class Place {
    Haut,   // a band across the top
    Bas,    // a band across the bottom
    Plein,  // the whole window; it alone takes the keyboard and the mouse while it is shown
    Libre,  // where the entry places itself (a floating button, a draggable pill); only raised
  };

  // The layer of the root navigator; null while there is none.
  static Surcouche* racine();
  static Surcouche* pour(Navigateur* navigateur);

  // The layer takes the entry (it deletes it on retirer or with the window).
  void inserer(QWidget* entree, Place place);
  void retirer(QWidget* entree);
  bool contient(const QWidget* entree) const;
  QWidget* hote() const { return _hote; }
  // Places and raises every entry again (page changes and resizes call it).
  void relever();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  Surcouche(Navigateur* navigateur, QWidget* hote);
  struct Entree {
    QPointer<QWidget> widget;
    Place place;
  };
  void nettoyer();
  bool bloqueParPlein(QObject* cible) const;
  QWidget* plein() const;
  void suivreFiltreApplication();

  QPointer<Navigateur> _navigateur;
  QPointer<QWidget> _hote;
  QList<Entree> _entrees;
  bool _filtreApplication = false;
};
