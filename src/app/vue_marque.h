#pragma once

#include <QPixmap>
#include <QWidget>

class Anneau;

// The brand look of the splash screen and the home router: the logo centred on the page, an
// optional small ring under it, and a two-line footer naming the maker and the year.
class VueMarque : public QWidget {
  Q_OBJECT
 public:
  explicit VueMarque(bool avecAnneau, QWidget* parent = nullptr);
  static int currentYear();
  static QString ligneAuteur();

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  QRect zoneLogo() const;
  Anneau* _anneau = nullptr;
  QPixmap _logo;
  QString _cleLogo;
};
