#pragma once

#include <QString>
#include <QWidget>

class MoteurWeb;
class QProgressBar;
class QStackedWidget;

// An embedded page (the maker's shop in the sign-in help sheet) with its own thin progress bar over
// its top edge and its own error view; "Réessayer" builds the engine again. Without the web engine
// the address goes to the system browser and the view says so.
class _VueWeb : public QWidget {
  Q_OBJECT
 public:
  explicit _VueWeb(QString adresse, QWidget* parent = nullptr);

  double progression() const { return _progression; }
  bool erreur() const { return _erreur; }
  bool barreVisible() const;
  bool barreIndeterminee() const;
  MoteurWeb* moteur() const { return _moteur; }
  void reessayer();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void creerMoteur();
  void majVue();

  QString _adresse;
  double _progression = 0;
  bool _erreur = false;
  MoteurWeb* _moteur = nullptr;
  QStackedWidget* _pile = nullptr;
  QWidget* _zone = nullptr;
  QProgressBar* _barre = nullptr;
};
