#pragma once

#include <memory>
#include <optional>

#include "secteurs/ecole/liste_ecole_screen.h"

class QComboBox;

// The catalogue of the fees a school charges besides each pupil's own school fee: amount and
// currency, and whom each applies to (new or re-enrolled pupils, some classes).
class FraisScreen : public ListeEcoleScreen {
  Q_OBJECT
 public:
  explicit FraisScreen(QWidget* parent = nullptr);

  static const QStringList& devises();  // USD, FC, EURO, FCFA
  QString derniereDevise() const { return _derniereDevise; }

  void ouvrirAjout() override;
  void ouvrirModification(const Row& ligne) override;
  QCoro::Task<bool> addFrais(QString nom, QString code, QString devise, QString portee, QString publicCible,
                             double montant);
  QCoro::Task<> updateFrais(qint64 id, QString nom, QString devise, QString portee, QString publicCible,
                            double montant);

  // The codes a dialog has ticked, in the order they were ticked.
  using Selection = std::shared_ptr<QStringList>;
  // The targeting fields of both dialogs; gives the "Concerne" list.
  QComboBox* _champsCiblage(Dialogue& d, Selection selection, QString publicCible);
  QCoro::Task<> _choisirClasses(Selection selection, std::function<void()> apres);
  void _showCategoryModal(QPointer<QLineEdit> devise);
  // "Toutes les classes", or how many are ticked.
  static QString texteCiblage(const QStringList& codes);
  // A stored class scope as the dialog's selection: pieces trimmed, empty ones dropped.
  static QStringList decouperPortee(const QString& portee);

 protected:
  QList<CelluleEcole> cellules(const Row& ligne) const override;
  CarteEcole carte(const Row& ligne) const override;
  int dureeSucces() const override { return 4000; }

 private:
  void ouvrirFeuilleClasses(const Rows& classes, Selection selection, std::function<void()> apres);
  bool montantLisible(QLineEdit* champ, double* montant) const;
  QString _derniereDevise;
};
