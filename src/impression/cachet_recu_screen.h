#pragma once

#include <qcoro/qcorotask.h>
#include <QImage>
#include <QWidget>
#include <functional>

#include "impression/cachet_recu.h"
#include "ui/declarations_widgets.h"

// The sample receipt card of the stamp screen, 230 units wide, redrawn at every setting.
class ApercuCachet : public QWidget {
 public:
  explicit ApercuCachet(QWidget* parent = nullptr);
  struct Reglages {
    bool actif = false;
    QString chemin;
    double taille = 35;
    double opacite = 0.85;
    PositionCachet position = PositionCachet::basDroite;
    QString entreprise;
  };
  void setReglages(const Reglages& r);
  // Forgets the cached image (a new one was picked under the same name).
  void oublierImage();
  // The stamp's box in card units, or an empty box when no stamp is drawn.
  QRectF boiteCachet() const;
  // The card drawn at this scale (tests check the stamp's pixels).
  QImage rendre(double echelle) const;

  static constexpr double kLargeurCarte = 230;
  static constexpr double kMargeCarte = 10;
  static constexpr double kHauteurCarte = 276;
  static constexpr double kEchelleEcran = 1.3;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void dessinerCarte(QPainter& p) const;
  const QImage& imageCachet() const;
  Reglages _r;
  mutable QImage _image;
  mutable QString _cheminImage;
};

// The stamp settings: switch, image, size, opacity and position with a live preview.
class CachetRecuScreen : public QWidget {
  Q_OBJECT
 public:
  explicit CachetRecuScreen(QWidget* parent = nullptr);
  ~CachetRecuScreen() override;

  bool estCharge() const { return _charge; }
  // Tests replace the platform's image picker; it gives the chosen file or "".
  void setChoisisseurImage(std::function<QString()> choisir) { _choisirImage = std::move(choisir); }
  const ApercuCachet::Reglages& reglages() const { return _etat; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QCoro::Task<> ouvrir();
  QCoro::Task<> choisirImage();
  QCoro::Task<> enregistrer();
  void montrerEtat();
  void majLegendes();
  void majApercu();
  void direMessage(const QString& texte, bool erreur);
  void placerBoutonFlottant();

  ApercuCachet::Reglages _etat;
  bool _charge = false;
  std::function<QString()> _choisirImage;

  QCheckBox* _interrupteur = nullptr;
  ApercuCachet* _apercu = nullptr;
  QPushButton* _boutonImage = nullptr;
  QSlider* _curseurTaille = nullptr;
  QLabel* _legendeTaille = nullptr;
  QSlider* _curseurOpacite = nullptr;
  QLabel* _legendeOpacite = nullptr;
  QButtonGroup* _positions = nullptr;
  QPushButton* _boutonEnregistrer = nullptr;
  QFrame* _barreMessage = nullptr;
  QLabel* _texteMessage = nullptr;
};
