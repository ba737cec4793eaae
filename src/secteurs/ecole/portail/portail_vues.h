#pragma once

#include <QColor>
#include <QJsonObject>
#include <QLabel>
#include <QSize>
#include <QString>
#include <functional>

class QAbstractButton;
class QFrame;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// What the portal's screens share: the navy title bar with the logo at a given height, the
// floating 4 s messages in green, orange or red, the children's avatars and the amounts.
namespace portailVues {
enum class Ton { Succes, Attention, Erreur };
QColor couleur(Ton ton);
void snack(QWidget* ecran, const QString& texte, Ton ton);
QFrame* barre(QWidget* ecran, const QString& titre, int hauteurLogo, QHBoxLayout** droite = nullptr);
// The screen under its bar: the body, an empty column the screen fills with its view.
QWidget* page(QWidget* ecran, const QString& titre, int hauteurLogo, QHBoxLayout** droite = nullptr);
// The running bar of a view that loads.
QWidget* chargement(const char* nom);
// The large sign above an empty or failed view's message.
QLabel* grandSigne(const QString& signe);
// `action` once, when the screen is first shown (its loading starts there, not at construction).
void auPremierAffichage(QWidget* ecran, std::function<void()> action);
// `redessiner` on the next turn after the theme changes, once however many changes come together.
void suivreTheme(QWidget* ecran, std::function<void()> redessiner);
// The portal's plain-text label, breaking its lines, with the object name the tests find it by.
QLabel* texte(const QString& t, const char* nom = nullptr, const char* role = nullptr);
// A scrolling area whose content is one column, at most `largeur` wide and centred; gives the
// column's layout in `col`.
QScrollArea* colonneDefilante(const char* nom, QVBoxLayout** col, int largeur = 760, int espace = 10);
// The "Rafraîchir" button (F5) of a list that reloads.
QAbstractButton* boutonRafraichir(QWidget* ecran, QHBoxLayout* droite);
}  // namespace portailVues

// A child's round avatar: the photo at `photo_url` once it arrives, else the name's first letter.
class AvatarEnfant : public QLabel {
 public:
  AvatarEnfant(const QJsonObject& enfant, int rayon, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void charger(const QString& adresse);
  QString _initiale;
  QPixmap _photo;
  int _rayon;
};
