#pragma once

#include <QColor>
#include <QLabel>

// The message card of a screen, in the theme's default colours or a colour the caller gives; drawn
// and placed like the floating messages (both forms look the same), on a spot where it covers none
// of the screen's controls. One bar per screen: a new message replaces the one shown. It closes by
// itself after its duration.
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
  // Finds new spots for the bars and messages of a window once a sheet opened or closed over it.
  static void replacer(QWidget* fenetre);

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
