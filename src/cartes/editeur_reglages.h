#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QPointer>

#include "cartes/cadre_editeur.h"
#include "cartes/modeles_carte.h"
#include "cartes/profil_carte.h"

class CurseurCompact;
class PreferencesStore;
class QPushButton;
struct EtatCarte;

// The size tweaks of one preset style, on a copy shown live on both faces.
class EditeurReglages : public CadreEditeurCarte {
 public:
  EditeurReglages(QWidget* ecran, const EtatCarte& etat, DonneesCarte donnees);
  const PresetTweak& copie() const { return _copie; }

 private:
  void rafraichir();
  PresetTweak _copie;
  DonneesCarte _donnees;
  int _style;
  int _palette;
  QList<CurseurCompact*> _curseurs;
  QList<double PresetTweak::*> _champs;
  QPushButton* _reinitialiser;
};

namespace cartes {
// Opens the editor for the screen's style; after "Appliquer" stores the copy in its place (or drops a
// neutral one) and writes the kind's tweaks key. Gives whether it was applied.
QCoro::Task<bool> openPresetTweakEditor(QPointer<QWidget> ecran, EtatCarte* etat, DonneesCarte donnees,
                                        PreferencesStore* prefs);
}  // namespace cartes
