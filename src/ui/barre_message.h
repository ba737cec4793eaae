#pragma once

#include <QColor>
#include <QLabel>

// The message bar at the bottom of a screen: full width in the theme's default colours, or
// floating (rounded, with margins) in a colour the caller gives. One bar per screen: a new
// message replaces the one shown. It closes by itself after its duration.
class BarreMessage : public QLabel {
  Q_OBJECT
 public:
  enum class Forme { Pleine, Flottante };

  static BarreMessage* montrer(QWidget* ecran, const QString& texte, int dureeMs = 4000,
                               const QColor& fond = QColor(), Forme forme = Forme::Pleine);
  // The bar shown on the screen, or null.
  static BarreMessage* courante(QWidget* ecran);
  // The last message shown on any screen (tests read it).
  static QString dernier();

  int duree() const { return _dureeMs; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent*) override;

 private:
  BarreMessage(QWidget* ecran, const QString& texte, int dureeMs, const QColor& fond, Forme forme);
  void placer(bool entree);
  void fermer();

  QWidget* _ecran;
  QColor _fond;
  Forme _forme;
  int _dureeMs;
  bool _fermeture = false;
};
