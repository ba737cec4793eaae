#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QPointer>
#include <optional>

#include "cartes/cadre_editeur.h"
#include "cartes/curseur_compact.h"
#include "cartes/modeles_carte.h"
#include "cartes/options_carte.h"
#include "cartes/profil_carte.h"
#include "ui/declarations_widgets.h"

class PreferencesStore;
struct EtatCarte;

// A custom template on a working copy, shown live on both faces; nothing reaches the screen before
// "Enregistrer".
class EditeurModele : public CadreEditeurCarte {
 public:
  EditeurModele(QWidget* ecran, CustomTemplate copie, bool nouveau, GenreCarte genre, DonneesCarte donnees,
                cartes::DireCarte dire);
  const CustomTemplate& copie() const { return _copie; }
  // The name field's text as typed.
  QString nomSaisi() const;

 private:
  struct CurseurPrincipal {
    QLabel* titre;
    QSlider* curseur;
    const char* libelle;
    double CustomTemplate::*champ;
    cartes::PasCurseur pas;
  };
  void ajouterFonds();
  void ajouterPolice();
  void ajouterCurseursPrincipaux();
  void ajouterCurseursDetailles(GenreCarte genre);
  void ajouterCasse();
  void ajouterElements(GenreCarte genre);
  void ajouterMarges();
  void ajouterCouleurs();
  void rafraichir();
  // A compact slider named after `nom` that writes the template's `champ` and redraws.
  void ajouterCompact(const QString& libelle, const char* nom, double CustomTemplate::*champ,
                      cartes::PasCurseur pas, CurseurCompact::Texte texte);
  // A click on `b` sets the template's `champ` to `valeur` and redraws.
  void choixAuClic(QAbstractButton* b, int CustomTemplate::*champ, int valeur);
  void rafraichirFond(bool recto);
  QCoro::Task<> pick(bool recto);

  CustomTemplate _copie;
  DonneesCarte _donnees;
  cartes::DireCarte _dire;
  QLineEdit* _nom = nullptr;
  QLabel* _vignette[2] = {};
  QString _cleVignette[2];
  QToolButton* _retirer[2] = {};
  QComboBox* _police = nullptr;
  QList<CurseurPrincipal> _principaux;
  QList<QPair<CurseurCompact*, double CustomTemplate::*>> _compacts;
  QList<QAbstractButton*> _casse;
  QAbstractButton* _entete = nullptr;
  QAbstractButton* _matriculeBas = nullptr;
  QPushButton* _reinitialiserMarges = nullptr;
  QAbstractButton* _texteSombre = nullptr;
  QAbstractButton* _texteClair = nullptr;
  QList<QAbstractButton*> _nuanciers;
};

namespace cartes {
// The editor of a template (none: a new one on the screen's palette). After "Enregistrer": the trimmed
// name ("Mon modèle" when blank), the template replaced in its place or appended, chosen, then the
// templates and the selection written. Gives whether it was saved.
QCoro::Task<bool> openTemplateEditor(QPointer<QWidget> ecran, EtatCarte* etat,
                                     std::optional<CustomTemplate> existing, DonneesCarte donnees,
                                     PreferencesStore* prefs, DireCarte dire);
// A picture from the gallery, shrunk to 1100 px and copied to "card_bg/bg_<ms>.jpg" in the documents
// folder; empty when cancelled or failed (then "Erreur image : " and the reason, on red).
QCoro::Task<QString> pickBackground(QPointer<QWidget> ecran, DireCarte dire);
}  // namespace cartes
