#pragma once

#include <QColor>
#include <QIcon>
#include <QSizeF>
#include <QWidget>
#include <functional>

class QPainter;

enum class IconeSaas {
  Recherche,
  Croix,
  Parents,
  Groupe,
  Campagne,
  Envoyer,
  Info,
  Cloche,
  Titre,
  Lien,
  Telephone,
  CercleMoins,
  CercleCoche,
  CercleCroix,
  Calendrier
};

// Line drawings of the staff console, in a box of the given size.
void dessinerIconeSaas(QPainter& p, IconeSaas icone, const QSizeF& taille, const QColor& couleur);
// Redrawn at each paint in the colour the function gives (the theme's muted text when none).
QIcon iconeSaas(IconeSaas icone, std::function<QColor()> couleur = {});

// The icon as a widget, redrawn at each paint so that a theme switch reaches it.
class IconeVueSaas : public QWidget {
 public:
  IconeVueSaas(IconeSaas icone, int taille, std::function<QColor()> couleur, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  IconeSaas _icone;
  std::function<QColor()> _couleur;
};
