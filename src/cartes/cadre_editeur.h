#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QIcon>
#include <QPointer>

#include "cartes/apercus_carte.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace cartes {
inline constexpr double kLargeurApercuEditeur = 210;
// 520 from a 560-wide window, else 92 % of it.
double largeurEditeur(double fenetre);
// The two faces side by side from 460, else stacked.
bool facesCoteACote(double largeur);
// A screen face drawn at another width: the design is laid out for the main previews' 380.
DessinFace reduire(DessinFace dessin);
// Line icons of the editors, in the theme's colour.
QIcon iconeReinitialiser();
QIcon iconeGalerie();
QIcon iconeRetirer();
}  // namespace cartes

// The frame both card editors share: a title, the recto and verso previews, a content that scrolls when
// taller than the window, then "Annuler" and a filled confirming button.
class CadreEditeurCarte : public QDialog {
 public:
  CadreEditeurCarte(QWidget* ecran, const QString& nom, const QString& titre, const QString& confirmer,
                    const QString& nomConfirmer);
  double largeur() const { return _largeur; }
  QVBoxLayout* corps() const { return _corps; }
  FaceCarte* recto() const { return _recto; }
  FaceCarte* verso() const { return _verso; }
  QLabel* titreSection(const QString& texte);
  QLabel* note(const QString& texte);
  // Once the content is built: as tall as it, up to 90 % of the window, beyond which it scrolls.
  void ajusterHauteur();
  // Opens the dialog and waits for it to close; true only after the confirming button.
  static QCoro::Task<bool> attendre(QPointer<CadreEditeurCarte> d);

 private:
  double _largeur;
  int _hautFenetre;
  QScrollArea* _defile;
  QVBoxLayout* _corps;
  FaceCarte* _recto;
  FaceCarte* _verso;
};
