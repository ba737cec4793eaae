#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QJsonObject>
#include <QLayout>
#include <QList>
#include <QPixmap>
#include <QString>
#include <functional>

class QFrame;
class QLabel;

// Pieces drawn the same on every guide screen.

inline constexpr QColor kBleuGuide{0x00, 0x20, 0x60};
inline constexpr QColor kRougeGuide{0xE4, 0x32, 0x2B};
inline constexpr QColor kVertGuide{0x15, 0x73, 0x47};

// The pictures of the guide, drawn in a colour: a lesson's medium ("video", "audio", "pdf", "image",
// anything else a numbered list) and the few symbols of its screens.
enum class IconeGuide {
  Video,
  Audio,
  Pdf,
  Image,
  Etapes,
  Loupe,
  Micro,
  Arret,
  Croix,
  SansReseau,
  Ecole,
  Casque,
  Actualiser,
  Grille,
  Dossier,
  Etincelle,
  Lecture
};
IconeGuide iconeDuMedia(const QString& type);
QPixmap pixmapGuide(IconeGuide icone, int taille, const QColor& couleur);
QIcon iconeGuide(IconeGuide icone, const QColor& couleur);

// The brand title bar of every guide screen: back arrow, white title, the screen's actions, the logo.
QFrame* _barreMeruva(QWidget* ecran, const QString& titre);

// A whole row that acts as one button: its labels pass clicks through; hover and focus tint it.
class BoutonLigneGuide : public QAbstractButton {
 public:
  explicit BoutonLigneGuide(QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
};

// A lesson row: the medium's icon in red, the title, and the subtitle when not empty.
BoutonLigneGuide* ligneLeconGuide(QWidget* parent, const QString& id, const QString& typeMedia,
                                  const QString& titre, const QString& sousTitre);

// Chips that wrap onto as many lines as the width needs.
class DispositionPucesGuide : public QLayout {
 public:
  explicit DispositionPucesGuide(QWidget* parent = nullptr, int espace = 8);
  ~DispositionPucesGuide() override;
  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override;
  void setGeometry(const QRect& rect) override;
  Qt::Orientations expandingDirections() const override { return {}; }

 private:
  int disposer(const QRect& rect, bool appliquer) const;
  QList<QLayoutItem*> _elements;
  int _espace;
};

// A label of plain text at a pixel size, bold or not, in the hint colour when `discret`.
QLabel* texteGuide(QWidget* parent, const QString& texte, double taillePx, bool gras = false,
                   bool discret = false);
// The brand blue as it reads on the current theme's background.
QColor bleuIconeGuide();
// The muted text colour of the current theme.
QColor couleurDiscreteGuide();

// What the category pages need of the guide that opened them.
struct RappelsGuide {
  std::function<int(const QJsonObject&)> compter;
  std::function<void(const QJsonObject&)> surChoix;
  std::function<void(const QString& id)> ouvrirLecon;
};
Q_DECLARE_METATYPE(RappelsGuide)
