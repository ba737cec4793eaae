#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QHash>
#include <QPointer>

#include "core/types.h"

class ApprenantsScreen;
class PhotoPickerAvatar;
class QLabel;
class QLineEdit;
class QPushButton;
class SectionOptionClasseSelector;

// The pupil form: a sheet over the register, nine tenths of its height, adding a pupil or editing
// one. It saves through the register; it closes only once the pupil is written.
class FormulaireApprenant : public QDialog {
  Q_OBJECT
 public:
  FormulaireApprenant(ApprenantsScreen* registre, const std::optional<Row>& apprenant);

  bool edition() const { return _edition; }
  QLineEdit* champ(const QString& colonne) const { return _champs.value(colonne); }
  PhotoPickerAvatar* avatar() const { return _avatar; }
  SectionOptionClasseSelector* selecteur() const { return _selecteur; }
  // The values as the save builds them, before the photo; none (with the message shown) when the
  // form cannot be saved yet.
  std::optional<Row> valeurs();

  // The picture the avatar picked, stored only by the save.
  void choisirPhoto(const QString& fichier) { _photoChoisie = fichier; }
  void choisirGenre();
  QCoro::Task<> choisirDate(QString colonne);
  QCoro::Task<> choisirAnneeEntree();
  QCoro::Task<> enregistrer();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  QLineEdit* ajouterChamp(const QString& colonne, const QString& libelle, bool lectureSeule = false);
  void majInitiales();

  QPointer<ApprenantsScreen> _registre;
  Row _ligne;
  bool _edition;
  QString _photoChoisie;
  bool _anneesEnCours = false;
  bool _enregistrement = false;
  QHash<QString, QLineEdit*> _champs;
  PhotoPickerAvatar* _avatar = nullptr;
  SectionOptionClasseSelector* _selecteur = nullptr;
  QLabel* _erreur = nullptr;
  QPushButton* _enregistrer = nullptr;
};
