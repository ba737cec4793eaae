#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/types.h"
#include "secteurs/taxes/taxes_donnees.h"
#include "ui/declarations_widgets.h"

// What a tax register screen shows and says; the list, search, menu, sheet, deletion question,
// export and import are shared.
struct VueRegistreTaxes {
  const RegistreTaxes* registre;
  QString titre;
  QString indication;  // search hint
  QString vide;        // empty list
  QString prefixeChargement;
  QString questionSuppression;
  QString supprime;  // green toast after a deletion
};

class RegistreTaxesScreen : public QWidget {
  Q_OBJECT
 public:
  RegistreTaxesScreen(VueRegistreTaxes vue, QWidget* parent = nullptr);

  const Rows& affichees() const { return _affichees; }
  bool occupe() const { return _occupe; }
  const ContexteTaxes& contexte() const { return _ctx; }

  // The add form (no row) or the edit form of a row.
  void ouvrirFormulaire(const std::optional<Row>& ligne = std::nullopt);
  QCoro::Task<> supprimer(QString iu);
  QCoro::Task<> exporter();
  QCoro::Task<> importer();
  QCoro::Task<> charger();

 protected:
  // The card's first line and the small lines under it.
  virtual QString titreCarte(const Row& l) const = 0;
  virtual QStringList detailsCarte(const Row& l) const = 0;
  virtual QWidget* badge(const Row& l) { return nullptr; }
  // Fills the sheet; gives the save (false: refused, the sheet stays). Throws on a failure.
  virtual void remplirFormulaire(QVBoxLayout* corps, QDialog* feuille, const std::optional<Row>& ligne) = 0;
  virtual QCoro::Task<bool> enregistrer(std::optional<QString> iu) = 0;
  // The green toast of a save.
  virtual QString enregistre(bool ajout) const = 0;
  // The form's check before busy: an empty text when it may be saved, else the red toast.
  virtual QString verifier(bool ajout) const = 0;
  QCoro::Task<> sauver(QPointer<QDialog> feuille, std::optional<QString> iu);

  void resizeEvent(QResizeEvent* e) override;

 private:
  void dessiner();
  void ajouterCartes();
  void setOccupe(bool oui);

  VueRegistreTaxes _vue;
  ContexteTaxes _ctx;
  Rows _toutes, _affichees;
  bool _occupe = false;
  int _generation = 0;
  int _dessinees = 0;  // cards drawn of the shown list
  QLineEdit* _recherche = nullptr;
  QStackedWidget* _pile = nullptr;
  QVBoxLayout* _cartes = nullptr;
  QLabel* _vide = nullptr;
  QWidget* _voile = nullptr;
  QPushButton* _ajouter = nullptr;
};
