#pragma once
#include <QIcon>
#include <QString>
#include <QWidget>

enum class IconeImprimante {
  recu,
  document,
  qr,
  imprimante,
  imprimanteBarree,
  wifi,
  rechercheWifi,
  imprimer,
  avancer,
  reglage,
  ajouter,
  rafraichir,
  retirer,
  fermer
};

enum class TeinteIcone { discret, vert, orange };

// Line icons of the printer screens, drawn at each paint in a colour of the current theme.
QIcon iconeImprimante(IconeImprimante icone, TeinteIcone teinte = TeinteIcone::discret);
// The name tests read from a card's icon.
QString nomIcone(IconeImprimante icone);

// The icon at the head of a card. Its properties "icone" (name) and "vert" tell what it shows.
class IconeCarte : public QWidget {
 public:
  IconeCarte(IconeImprimante icone, TeinteIcone teinte, QWidget* parent = nullptr, int taille = 30);
  QSize sizeHint() const override { return QSize(_taille, _taille); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QIcon _icone;
  int _taille;
};
