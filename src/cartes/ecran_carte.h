#pragma once

#include <qcoro/qcorotask.h>
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "cartes/etat_carte.h"
#include "cartes/paquet_modeles.h"
#include "cartes/production_carte.h"
#include "ui/declarations_widgets.h"

class Anneau;
class ApercusCarte;
class PhotoPickerAvatar;

// The card designer of one holder, the same screen for the three kinds: photo, live recto and verso,
// the design picker, and the PDF of the shown card or of a whole list. The kinds differ in their
// title, holder fields, preference keys and photo store.
class EcranCarte : public QWidget {
 public:
  ~EcranCarte() override;

  const EtatCarte& etat() const { return _etat; }
  // The screen's holder, with the photo stored here written into it.
  const Row& titulaire() const { return _titulaire; }
  const Row& actif() const { return _actif; }
  int nombreTitulaires() const { return int(_titulaires.size()); }
  bool chargement() const { return _loading; }
  bool occupe() const { return _busy; }
  bool enregistrementPhoto() const { return _savingPhoto; }
  const QString& photoChoisie() const { return _pickedPhoto; }
  bool afficherPhoto() const { return _showPhoto; }

  // The design operations the controls call.
  void _selectPreset(int index);
  void _selectCustom(const QString& id);
  void choisirPalette(int index);
  QCoro::Task<> dupliquer();
  QCoro::Task<> reinitialiserTailles();
  QCoro::Task<> _genererPdf();
  QCoro::Task<> _genererMasse();
  QCoro::Task<> _onPhotoPicked(QString fichier);
  // A short message at the bottom of the window, once the screen is still open.
  void _dire(const QString& texte, std::optional<QColor> couleur = std::nullopt);
  // Rebuilds every part of the screen from the fields.
  void redessiner();

  // What the faces draw for the current holder.
  DonneesCarte donneesActives() const;

  // Where the screens reach the firm's saved template bundles (the school data service plugs in).
  static void setServeurPaquets(cartes::ServeurPaquets serveur);

 protected:
  EcranCarte(GenreCarte genre, const QString& titre, const QString& legendePhoto, Row titulaire,
             QList<Row> titulaires, QWidget* parent);
  // Starts the loading; called by each kind once it is built.
  void demarrer();
  // After the stored design and the logo: the kind's own reads.
  virtual QCoro::Task<> completerChargement();
  // The kind's store of a picked photo: writes `photo` and `photo_url` into the holder, throws the
  // reason of a failure.
  virtual QCoro::Task<> stockerPhoto(QString fichier) = 0;
  virtual ContexteCarte contexte() const;
  // The pupils' reference lists for a bulk run.
  virtual std::function<QCoro::Task<cartes::ListesEcole>()> listesMasse() const;
  // Only the pupil screen, after a bulk run.
  virtual void apresMasse() {}
  // The kind's rows under the picker (the worker's date switches).
  virtual void ajouterInformations(class QVBoxLayout* colonne);
  virtual void redessinerInformations() {}
  void redessinerApercus();

  Row _titulaire;
  QList<Row> _titulaires;
  Row _actif;
  EtatCarte _etat;
  bool _showPhoto = true;
  QString _legendePhoto;

 private:
  QCoro::Task<> _init();
  QCoro::Task<> chargerPhotoApercu();
  QCoro::Task<> modifierModele(std::optional<CustomTemplate> existant);
  QCoro::Task<> supprimerModele();
  QCoro::Task<> reglerTailles();
  void menuModeles(const QString& valeur);
  cartes::DemandePdfCarte demandePdf() const;
  cartes::DireCarte dire();
  void construireCorps();
  void reconstruirePuces();
  void setOccupe(bool oui);

  GenreCarte _genre;
  QString _logoFile;
  QImage _logo;
  QImage _photoApercu;
  int _demandePhoto = 0;
  bool _loading = true;
  bool _busy = false;
  bool _savingPhoto = false;
  QString _pickedPhoto;
  QString _clePuces;  // the templates the chip row was built for

  QStackedWidget* _pile = nullptr;
  PhotoPickerAvatar* _avatar = nullptr;
  QLabel* _aidePhoto = nullptr;
  Anneau* _anneauPhoto = nullptr;
  QCheckBox* _switchPhoto = nullptr;
  ApercusCarte* _apercus = nullptr;
  QWidget* _puces = nullptr;
  QHBoxLayout* _lignePuces = nullptr;
  QList<QPushButton*> _boutonsPuces;
  QWidget* _actionsModele = nullptr;
  QWidget* _actionsTailles = nullptr;
  QPushButton* _reinitialiser = nullptr;
  QLabel* _titreCouleurs = nullptr;
  QWidget* _nuanciers = nullptr;
  QList<QAbstractButton*> _boutonsNuanciers;
  QPushButton* _boutonMasse = nullptr;
  QLabel* _noteMasse = nullptr;
  QPushButton* _boutonPdf = nullptr;
  Anneau* _anneauMasse = nullptr;
  Anneau* _anneauPdf = nullptr;
};

namespace cartes {
// A holder's row as a screen argument: a map, else none.
Row ligneArgument(const QVariant& valeur);
QList<Row> listeArgument(const QVariant& valeur);
}  // namespace cartes
