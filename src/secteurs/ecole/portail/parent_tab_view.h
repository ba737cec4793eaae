#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The parents' sign-in tab of the help sheet: a telephone or an e-mail address, or the saved
// sign-in. It closes the sheet before it opens a portal screen over the page below the sheet.
class ParentTabView : public QWidget {
  Q_OBJECT
 public:
  explicit ParentTabView(QWidget* parent = nullptr);

  bool modeEmail() const { return _email; }
  QString telephoneEnregistre() const { return _telEnregistre; }

  void _loadSaved();
  void _continue();
  void _continueEmail();
  void _continueSaved();

 private:
  void choisirMode(bool email);
  void redessiner();
  void ouvrir(const QString& page, const QVariantMap& args);

  bool _email = false;
  QString _telEnregistre;
  QFrame* _boiteEnregistree;
  QLabel* _texteEnregistre;
  QPushButton* _puceTel;
  QPushButton* _puceEmail;
  QWidget* _blocTel;
  QWidget* _blocEmail;
  QLineEdit* _tel;
  QLineEdit* _adresse;
};
